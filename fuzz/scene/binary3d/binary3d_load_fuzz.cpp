// Binary 3D record streams from the input loaded from memory. Every input that loads is
// saved to memory and must load again; that table saved once more must give the same
// bytes, so a load keeps nothing that a save and a second load would change.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/quiet_message_boxes.h"
#include "vxq/dsk_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  AnswerMessageBoxesQuietly();
  std::vector<std::uint8_t> input(data, data + size);
  CDskTbl table;
  if (!table.Load("", &input)) return 0;
  std::vector<std::uint8_t> first;
  // A save adds up to three tag entries at the end; a table whose last indices are taken
  // has no room for them, and the save reports that.
  constexpr unsigned kTagEntries = 3;
  if (!table.Save("", &first)) {
    if (table.count + kTagEntries > kNoIndex) return 0;
    std::abort();
  }
  CDskTbl again;
  if (!again.Load("", &first)) std::abort();
  std::vector<std::uint8_t> second;
  if (!again.Save("", &second)) std::abort();
  CDskTbl third;
  if (!third.Load("", &second)) std::abort();
  std::vector<std::uint8_t> last;
  if (!third.Save("", &last) || last != second) std::abort();
  return 0;
}
