// The entry of a virtual operation in its class's table, read from a pointer to member
// (Itanium C++ ABI: the pointer holds 1 + the byte offset into the table); -1 for a
// non-virtual member. A virtual destructor takes two entries, so in a class whose
// destructor is slot 0 (the bus stream and the render object), slot k >= 1 is entry k + 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

template <typename MemberFunction>
int VirtualTableIndex(MemberFunction member) {
  struct Representation {
    std::uintptr_t pointer;
    std::ptrdiff_t adjustment;
  };
  static_assert(sizeof(MemberFunction) == sizeof(Representation));
  Representation r;
  std::memcpy(&r, &member, sizeof r);
  if ((r.pointer & 1) == 0) return -1;
  return static_cast<int>((r.pointer - 1) / sizeof(void*));
}

// The slot of an operation of a class whose slot 0 is its virtual destructor.
template <typename MemberFunction>
int VirtualSlotAfterDestructor(MemberFunction member) {
  const int index = VirtualTableIndex(member);
  return index < 2 ? -1 : index - 1;
}
