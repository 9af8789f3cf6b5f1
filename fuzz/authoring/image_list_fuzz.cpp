// Registered picture lists and series names of any content: the list places at most the
// count asked for with the rotation in quarter turns, and a stepped series name keeps
// its length.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "authoring/image_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t count = data[0];
  const std::size_t end = data[1];
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::size_t newline = text.find('\n');
  const std::string list = text.substr(0, newline);
  const std::string name = newline == std::string::npos ? text : text.substr(newline + 1);

  int rotation = 0, reverse = 0;
  const auto names = SplitImageList(list, count, rotation, reverse);
  if (names.size() > count || rotation < 0 || rotation > 3) std::abort();

  std::string stepped = name;
  for (int i = 0; i < 4 && !stepped.empty(); ++i) {
    const std::string next = NextSeriesName(stepped, end);
    if (!next.empty() && next.size() != stepped.size()) std::abort();
    stepped = next;
  }
  return 0;
}
