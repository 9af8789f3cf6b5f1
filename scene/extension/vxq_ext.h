// The extension message stream of a scene table: bus messages kept in the table's
// extension entry (1024-byte blocks) and posted again when the table is loaded. Each
// record is a u8 path length, the path, an i32 payload size and the payload; a path
// length of 0 (the zero fill after the stream) ends it.
#pragma once

#include <cstdint>

class CDskTbl;
class IVXQManager;

class CVXQExt {
 public:
  CVXQExt() = default;
  ~CVXQExt() { reset(); }
  CVXQExt(const CVXQExt&) = delete;
  CVXQExt& operator=(const CVXQExt&) = delete;

  // Finishes an open record, clears every field and works on `tableIn` from now on.
  void attach(CDskTbl* tableIn);
  // Finishes an open record, then clears every field, the table included.
  void reset();
  // Opens a new record for the path formatted from `format`, after finishing the open
  // one. 0, writing nothing, when the path is longer than 255 characters or cannot be
  // stored; 1 otherwise.
  int post(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Writes n bytes at `position`, or at the stream's end when it is negative (the end
  // then moves on by n). Makes or grows the extension entry as needed, keeping its data.
  // The bytes written: n, or 0 when n <= 0 or the entry cannot hold them.
  std::int32_t put(const void* bytes, std::int32_t n, std::int32_t position);
  // Reads up to n bytes from `position`, or from the read position when it is negative
  // (which then moves on). Cut at the entry's end; the bytes read.
  std::int32_t get(void* dest, std::int32_t n, std::int32_t position);
  // Posts the stored messages onto `bus` from outside any stream, admitting only what a
  // scene may send (the scene rule of settings files); others are skipped with a trace
  // line. 1 when the stream ended normally, 0 when it is missing or a record is damaged
  // (what was posted before stays posted).
  int replay(IVXQManager& bus);

  CDskTbl* table = nullptr;
  std::int32_t readOffset = 0;
  std::int32_t writeOffset = 0;
  std::int32_t openSize = 0;  // position of the open record's size field

 private:
  void FinishRecord();
  // The extension entry's data and size, or null when the table has none.
  std::uint8_t* Data(std::uint32_t& bytes) const;
};

// Starts the table's extension stream empty, then, when the setting saveExpand is on,
// stores ":DATA.NODE.<name>.POS" with position, rotation and scale for every node that
// was moved. 0 when a record could not be stored (the stream is then empty).
int StoreMovedNodes(CDskTbl& table);

// A loaded table's stream replayed onto `bus` (CVXQExt::replay), then its entry freed
// and the table's extension slot set to none. The replay's result.
int ReplayAndDropExtension(CDskTbl& table, IVXQManager& bus);
