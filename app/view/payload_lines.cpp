/*
 * Turns a message's last payload into positioned text lines. MonitorLines takes the payload from
 * the node's child with the empty name, writes the header line and lets KindOf choose a one-letter
 * kind from the node's and its parent's names. PayloadLines::Decode then reads that kind's header,
 * works out how many elements the bytes and the lines allow, and passes them to Element; string
 * kinds go to Strings, and a payload without a kind goes to Dump. ElementSize and Element describe
 * the same layouts and must change together.
 */
#include "app/view/payload_lines.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/view/path_tree.h"
#include "scene/importer/imp_vxq_payload.h"

namespace {

constexpr int kLeft = 10;
constexpr int kHeaderTop = 30;
constexpr int kFirstLine = 90;
constexpr int kLineStep = 20;
// Thousandths beyond this are shown at it: the time format has room for no more.
constexpr double kLargestThousandths = 999999999999.0;

std::string Format(const char* format, auto... values) {
  char text[192];
  // Longer text is cut at 191 characters, which also limits each decoded string.
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

bool OneOf(std::string_view key, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names)
    if (key == name) return true;
  return false;
}

// The payload's kind by the node's parent and own names (see the table of kinds).
char KindOf(const PathTree& node) {
  const std::string parentName = node.parent ? node.parent->name : std::string();
  // Without a parent name the joined key stays empty and matches none of the two-part names.
  const std::string key2 = parentName.empty() ? std::string() : parentName + "." + node.name;
  const std::string& key1 = node.name;
  // The joined names must be tested before the single ones: INFO.NODE is 'S', with a count in
  // front of its strings, while OBJECT.NODE falls through to the plain 's'.
  if (OneOf(key2, {"INFO.MATERIAL", "INFO.LIGHT", "INFO.OBJECT", "INFO.NODE", "INFO.CAMERA"})) return 'S';
  if (OneOf(key2, {"INFO.TRACK", "CURRENT.FRAME"})) return '2';
  if (OneOf(key2, {"CURRENT.NODE", "CURRENT.CAMERA", "ENVIRONMENT.MAP"})) return 's';
  if (parentName == "LOCK") return '1';
  if (OneOf(key1, {"START", "RECT"})) return '4';
  if (OneOf(key1, {"HOTKEY", "OBJECT", "NODE", "CAMERA", "TARGET", "LOAD", "TYPE", "PARENT", "MAPNAME"})) return 's';
  if (OneOf(key1, {"AMBIENT", "DIFFUSE", "SPECULAR"})) return 'c';
  if (OneOf(key1, {"HIDE", "SELF", "REFLECT", "SMOOTH"})) return '1';
  if (OneOf(key1, {"FOV", "RANGE", "ANGLE", "MULT"})) return 'f';
  if (key1 == "LMAT") return 'm';
  if (OneOf(key1, {"PIVOT", "VEL", "POS", "POSE", "MOVE", "DMOV"})) return 'v';
  if (OneOf(key1, {"TROT", "TMOV", "TCSL"})) return 'T';
  if (key1 == "THIDE") return 'H';
  if (key1 == "FACE") return 'A';
  if (key1 == "FLINK") return 'L';
  if (key1 == "VERT") return 'V';
  if (key1 == "SVERT") return 'E';
  if (key1 == "UV") return 'U';
  if (key1 == "SUV") return 'W';
  if (key1 == "NORMAL") return 'N';
  return 0;
}

// Climbs to the root, putting each name in front, and leaves out the root itself: NODE under INFO
// under ROOT gives "INFO.NODE".
std::string PathOf(const PathTree& node) {
  std::string path;
  for (const PathTree* n = &node; n && n->parent; n = n->parent) path = path.empty() ? n->name : n->name + "." + path;
  return path;
}

// The lines of one payload, each element formatted by its kind, within `lines` lines.
class PayloadLines {
 public:
  // A view too low for any line gives a negative number; it becomes 0 because the budget is later
  // cast to an unsigned type, where a negative would turn huge.
  PayloadLines(std::vector<MonitorLine>& out, int lines) : out_(out), lines_(lines < 0 ? 0 : lines) {}

  void Decode(char kind, PayloadReader& in) {
    std::size_t count = 0;
    std::int32_t headerCount = 0;
    float scale = 1.0f;
    std::uint8_t tag = 0;
    switch (kind) {
      case 'S': case 'T': case 'H':
        headerCount = in.I16();
        break;
      case 'A': case 'L': case 'V': case 'U': case 'N':
        // The count is taken as unsigned and capped, so a stored -1 becomes 2147483647 and the
        // bytes present set the limit. The 16-bit counts above keep their sign, and a negative one
        // shows no elements.
        headerCount = static_cast<std::int32_t>(std::min<std::uint32_t>(static_cast<std::uint32_t>(in.I32()), static_cast<std::uint32_t>(INT32_MAX)));
        if (kind == 'L') tag = in.U8();
        break;
      case 'E': case 'W':
        headerCount = static_cast<std::int32_t>(std::min<std::uint32_t>(static_cast<std::uint32_t>(in.I32()), static_cast<std::uint32_t>(INT32_MAX)));
        scale = in.F32();
        break;
      default:
        break;
    }
    // The count also chooses the index width of an 'L' element: up to 255 gives three single
    // bytes, 256 and more gives three 16-bit values.
    const bool wideLinks = headerCount > 255;
    const std::size_t elementSize = ElementSize(kind, wideLinks);
    if (kind == 's' || kind == 'S') {
      Strings(in);
      return;
    }
    // Only whole elements count: 30 bytes left of a 'V' payload make two elements of 12, and the
    // last 6 bytes are ignored.
    count = in.Remaining() / elementSize;
    if (HasHeaderCount(kind)) count = std::min<std::size_t>(count, headerCount < 0 ? 0 : headerCount);
    const int perElement = kind == 'm' ? 4 : 1;
    int budget = lines_;
    // One line is set aside for "..." only when not everything fits. With 21 lines, 5 matrices of
    // 4 lines are all shown; 6 need 24, so the budget drops to 20, 5 are shown and "..." takes the
    // last line.
    if (count * perElement > static_cast<std::size_t>(budget)) budget -= 1;
    const std::size_t shown = std::min<std::size_t>(count, budget < 0 ? 0 : budget / perElement);
    int number = 1;
    for (std::size_t i = 0; i < shown; ++i) number = Element(kind, in, number, scale, tag, wideLinks);
    if (shown < count) Line("...");
  }

  // The raw payload, four bytes a line with their values as i32, f32 and characters.
  void Dump(const std::uint8_t* bytes, std::size_t size) {
    // Rounds up to whole groups of four, so 5 bytes make 2 lines. `size` must not be 0, or the
    // subtraction wraps; MonitorLines calls this only with a positive size.
    const std::size_t count = (size - 1) / 4 + 1;
    int budget = lines_;
    if (count > static_cast<std::size_t>(budget)) budget -= 1;
    const std::size_t shown = std::min<std::size_t>(count, budget < 0 ? 0 : budget);
    for (std::size_t i = 0; i < shown; ++i) {
      // Bytes past the payload's end stay 0 in the last group, and the two numbers are formed with
      // those zeros.
      std::uint8_t b[4] = {};
      for (std::size_t k = 0; k < 4 && i * 4 + k < size; ++k) b[k] = bytes[i * 4 + k];
      std::int32_t asInt;
      float asFloat;
      // Copying the bytes reads them as numbers without breaking the aliasing rules.
      std::memcpy(&asInt, b, 4);
      std::memcpy(&asFloat, b, 4);
      std::string chars;
      bool printable = false;
      for (std::uint8_t c : b) {
        printable = printable || c >= 32;
        chars += c < 32 ? '.' : static_cast<char>(c);
      }
      // A group made up of control bytes alone shows no characters rather than four dots.
      if (!printable) chars.clear();
      Line(Format("%04X.  %02X %02X %02X %02X  %010d  %04.4e  %s", static_cast<unsigned>(i * 4), b[0], b[1], b[2],
                  b[3], asInt, static_cast<double>(asFloat), chars.c_str()));
    }
    if (shown < count) Line("...");
  }

 private:
  static bool HasHeaderCount(char kind) { return std::strchr("THALVEUW", kind) != nullptr; }
  // Bytes that Element reads for one element, such as 14 for 'T': a 16-bit frame and three floats.
  // Decode divides by this, so it must not be 0.
  static std::size_t ElementSize(char kind, bool wideLinks) {
    switch (kind) {
      case '2': return 2;
      case '4': case 'c': case 'f': return 4;
      case 'm': return 48;
      case 'v': case 'V': return 12;
      case 'T': return 14;
      case 'H': return 3;
      case 'A': return 8;
      case 'L': return wideLinks ? 6 : 3;
      case 'E': return 6;
      case 'U': return 8;
      case 'W': return 4;
      default: return 1;  // '1', 'N'
    }
  }

  void Line(std::string text) {
    out_.push_back({kLeft, kFirstLine + kLineStep * written_, std::move(text)});
    ++written_;
  }

  void Strings(PayloadReader& in) {
    int number = 1;
    while (in.Remaining() > 0) {
      if (written_ >= lines_) {
        Line("...");
        return;
      }
      const std::string text = std::string(in.Str());
      Line(Format("%02d.  %s", number++, text.c_str()));
    }
  }

  // With `shorts` each value is a 16-bit integer times `scale`: 3 at scale 0.5 shows as 0001.500.
  // Otherwise floats are read and `scale` is not used.
  static std::string Times(PayloadReader& in, int n, float scale, bool shorts) {
    std::string text;
    for (int k = 0; k < n; ++k)
      text += MonitorTime(shorts ? static_cast<float>(in.I16()) * scale : in.F32());
    return text;
  }

  // Writes element `number`; answers the next element's number.
  int Element(char kind, PayloadReader& in, int number, float scale, std::uint8_t tag, bool wideLinks) {
    switch (kind) {
      case '1': case 'N':
        Line(Format("%02d.  %03d", number, in.U8()));
        break;
      case '2':
        Line(Format("%03d.  %03d", number, in.I16()));
        break;
      case '4':
        Line(Format("%02d.  %03d", number, in.I32()));
        break;
      case 'c': {
        // Each read moves the reader on, so the bytes are fetched in separate declarators, which
        // run in order; the order of function arguments is not fixed.
        const auto r = in.U8(), g = in.U8(), b = in.U8(),
                   a = in.U8();
        Line(Format("%02d.  %03d %03d %03d %03d", number, r, g, b, a));
        break;
      }
      case 'f':
        Line(Format("%02d.  %s", number, MonitorTime(in.F32()).c_str()));
        break;
      case 'v': case 'V':
        Line(Format("%02d. ", number) + Times(in, 3, 1.0f, false));
        break;
      case 'U':
        Line(Format("%02d. ", number) + Times(in, 2, 1.0f, false));
        break;
      case 'E':
        Line(Format("%02d. ", number) + Times(in, 3, scale, true));
        break;
      case 'W':
        Line(Format("%02d. ", number) + Times(in, 2, scale, true));
        break;
      case 'T': {
        // Read in its own statement because the operands of the + below may be evaluated in either
        // order, and the frame comes first in the payload.
        const std::int16_t frame = in.I16();
        Line(Format("%02d.  %03d ", number, frame) + Times(in, 3, 1.0f, false));
        break;
      }
      case 'H': {
        const std::int16_t frame = in.I16();
        Line(Format("%02d.  %03d %d", number, frame, in.U8()));
        break;
      }
      case 'A': {
        const auto a = in.U8(), b = in.U8();
        const auto i = in.I16(), j = in.I16(), k = in.I16();
        Line(Format("%02d.  %02d %d  %04d %04d %04d", number, a, b, i, j, k));
        break;
      }
      case 'L': {
        int v[3];
        for (int& value : v) value = wideLinks ? in.I16() : in.U8();
        Line(Format("%02d.  %02d  %04d %04d %04d", number, tag, v[0], v[1], v[2]));
        break;
      }
      case 'm':
        Line(Format("%02d.", number));
        for (int row = 0; row < 3; ++row) Line(Times(in, 4, 1.0f, false));
        // A matrix takes four lines, its number and three rows, and the numbering moves on by as
        // many: 1, 5, 9.
        return number + 4;
      default:
        break;
    }
    return number + 1;
  }

  std::vector<MonitorLine>& out_;
  int lines_;
  int written_ = 0;
};

}  // namespace

std::string MonitorTime(float value) {
  // NaN has to leave here, since converting it to an integer below is undefined.
  if (std::isnan(value)) return "  nan";
  const char sign = value < 0 ? '-' : ' ';
  // Rounding comes before the split so that a carry reaches the whole part: 0.9996 becomes 1000
  // thousandths and shows as 0001.000. The cap also makes infinity convertible.
  const double thousandths = std::min(std::round(std::fabs(static_cast<double>(value)) * 1000.0), kLargestThousandths);
  const auto ms = static_cast<long long>(thousandths);
  return Format(" %c%04lld.%03lld", sign, ms / 1000, ms % 1000);
}

std::vector<MonitorLine> MonitorLines(const PathTree& node, int height) {
  std::vector<MonitorLine> out;
  const PathTree* holder = node.findChild("");
  const bool hasPayload = holder && holder->data && holder->size > 0;
  std::string header = PathOf(node);
  if (hasPayload) header += Format("  (size=%d)", holder->size);
  out.push_back({kLeft, kHeaderTop, header});
  if (!hasPayload) return out;

  const auto* bytes = reinterpret_cast<const std::uint8_t*>(holder->data);
  const auto size = static_cast<std::size_t>(holder->size);
  // Lines for the payload, \"...\" included for counted elements: a height of 480 gives 23 - 2 =
  // 21.
  PayloadLines lines(out, (height - 10) / 20 - 2);
  if (const char kind = KindOf(node)) {
    PayloadReader in(std::span<const std::uint8_t>(bytes, size));
    lines.Decode(kind, in);
  } else {
    lines.Dump(bytes, size);
  }
  return out;
}
