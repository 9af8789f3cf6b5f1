/*
 * Turns the Exif block of a photo into readable text of "name = value" lines and looks single
 * values up in it. GetValue calls GetText, which calls Parse; the work is done on the first
 * request and its outcome kept in Body. Parse checks the header, fixes the byte order and has
 * ProcessDirectory walk the linked directories. That walk prints some entries at once and stores
 * others in Body, from which Parse then writes the summary lines. All reads go through the
 * byte-order helpers, so the order must be set before a number is read.
 */
#include "authoring/exif_info.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "platform/ascii_case.h"
#include "platform/heap.h"
#include "platform/int_or_zero.h"

namespace {

// Indexed by the entry's type code, 1 to 12; index 0 only fills the place of a code that does not
// exist.
constexpr int kBytesPerComponent[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
// Sub-directories and next-directory links both add one, so a chain from the first directory
// (level 0) is followed down to level 4.
constexpr int kMaxNesting = 4;
// The TIFF structure starts after the length bytes and "Exif\0\0".
constexpr std::size_t kTiffStart = 8;
// Length bytes, "Exif\0\0", the byte order, 42 and the first IFD's offset.
constexpr std::size_t kSmallestBlock = 16;

enum Type { kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kSByte = 6, kUndefined = 7,
            kSShort = 8, kSLong = 9, kSRational = 10, kFloat = 11, kDouble = 12 };

enum Tag : std::uint16_t {
  kOrientation = 274, kThumbnailOffset = 513, kThumbnailLength = 514, kExposureTime = 33434, kFNumber = 33437,
  kExifOffset = 34665, kExposureProgram = 34850, kIsoSpeed = 34855, kShutterSpeed = 37377, kApertureValue = 37378,
  kExposureBias = 37380, kMaxAperture = 37381, kSubjectDistance = 37382, kMeteringMode = 37383,
  kLightSource = 37384, kFlash = 37385, kFocalLength = 37386, kUserComment = 37510, kExifImageWidth = 40962,
  kExifImageLength = 40963, kInteropOffset = 40965, kFocalPlaneXResolution = 41486,
  kFocalPlaneYResolution = 41487, kFocalPlaneUnit = 41488,
};

// Indexed by the orientation value, which ProcessDirectory holds to 0 to 8; Parse prints from 2 up
// only.
const char* const kOrientationNames[] = {"Undefined", "Normal", "flip horizontal", "rotate 180", "flip vertical",
                                         "transpose", "rotate 90", "transverse", "rotate 270"};

// The name table ends at tag 0. Null for an unnamed tag, which makes ProcessDirectory leave the
// entry out of the text.
const char* TagName(std::uint16_t tag) {
  for (const ExifTagName* t = ExifTagNames; t->tag != 0; ++t) {
    if (t->tag == tag) return t->name;
  }
  return nullptr;
}

}  // namespace

struct CExifInfo::Body {
  // The caller's block, neither copied nor freed here: it has to stay alive until the first Parse
  // is over.
  const std::uint8_t* block = nullptr;
  std::size_t captured = 0;
  // Set as soon as a parse is tried, while hasText is set only when it succeeded; together they
  // keep a failed block from being parsed again.
  bool parsed = false;
  std::string text;
  bool hasText = false;
  bool motorola = true;
  std::size_t segmentLength = 0;
  // The TIFF structure and how many of its bytes may be read.
  const std::uint8_t* data = nullptr;
  // Counted from `data`, not from the block; each offset in the directories is checked against it.
  std::size_t length = 0;
  std::set<std::size_t> walked;  // directory offsets already walked

  // Zero stands for "not given" in the fields below, and Parse leaves out the line of such a
  // value; only the flash line is written either way.
  int orientation = 0, flash = 0;
  float focalLength = 0, exposureTime = 0, aperture = 0, focusDistance = 0, exposureBias = 0, ccdWidth = 0;
  int lightSource = 0, meteringMode = 0, exposureProgram = 0, isoEquivalent = 0;
  std::string comment;
  // Pixels per unit, and the unit's length in millimetres.
  double sensorXResolution = 0, sensorUnit = 0;
  int largestDimension = 0;
  // GetValue's result, overwritten by its next successful call.
  char value[256] = {};
};

CExifInfo::CExifInfo(const std::uint8_t* block, std::size_t captured) : body_(std::make_unique<Body>()) {
  body_->block = block;
  body_->captured = block ? captured : 0;
}

CExifInfo::CExifInfo(const std::uint8_t* block) : CExifInfo(block, HeapBlockSize(block)) {}

CExifInfo::~CExifInfo() = default;

// Gives 0 to 65535; signed shorts are narrowed by the callers.
int CExifInfo::Get16(const std::uint8_t* p) const {
  return body_->motorola ? (p[0] << 8) | p[1] : (p[1] << 8) | p[0];
}

std::uint32_t CExifInfo::Get32u(const std::uint8_t* p) const {
  if (body_->motorola) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
  }
  return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

std::int32_t CExifInfo::Get32s(const std::uint8_t* p) const { return static_cast<std::int32_t>(Get32u(p)); }

// Adds at most 4095 characters a call and never lets the text grow beyond kMaxText; what doesn't
// fit is dropped. vsnprintf returns the length the whole piece would have had, hence the limit to
// the buffer's size.
void CExifInfo::Append(const char* format, ...) {
  char piece[4096];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(piece, sizeof piece, format, args);
  va_end(args);
  if (n <= 0 || body_->text.size() >= kMaxText) return;
  body_->text.append(piece, std::min<std::size_t>({static_cast<std::size_t>(n), sizeof piece - 1,
                                                   kMaxText - body_->text.size()}));
}

// Reads the first component only, whatever the entry's count. The caller must have checked that
// the component's bytes lie within the block.
double CExifInfo::ConvertValue(const std::uint8_t* p, int type) const {
  switch (type) {
    case kByte: return p[0];
    case kShort: return Get16(p);
    case kLong: return Get32u(p);
    case kRational:
    case kSRational: {
      // Both kinds of fraction are read as signed, so a numerator of 0xFFFFFFFF over 1 gives -1,
      // which Parse relies on for an infinite distance. A zero denominator gives 0, that is "not
      // given".
      const std::int32_t num = Get32s(p), den = Get32s(p + 4);
      return den == 0 ? 0.0 : static_cast<double>(num) / den;
    }
    case kSByte: return static_cast<std::int8_t>(p[0]);
    case kSShort: return static_cast<std::int16_t>(Get16(p));
    case kSLong: return Get32s(p);
    case kFloat: {
      const std::uint32_t bits = Get32u(p);
      float f;
      std::memcpy(&f, &bits, sizeof f);
      return f;
    }
    case kDouble: {
      // The byte order also decides which half comes first; Get32u then orders the bytes within
      // each half.
      const std::uint64_t high = Get32u(body_->motorola ? p : p + 4), low = Get32u(body_->motorola ? p + 4 : p);
      const std::uint64_t bits = high << 32 | low;
      double d;
      std::memcpy(&d, &bits, sizeof d);
      return d;
    }
    default: return 0.0;
  }
}

// Numbers are printed from their first component; byteCount matters to the text types alone, whose
// zero bytes are dropped.
void CExifInfo::FormatValue(const std::uint8_t* p, int type, std::size_t byteCount) {
  switch (type) {
    case kByte:
    case kSByte: Append("%02x", p[0]); break;
    case kShort: Append("%d", Get16(p)); break;
    case kLong:
    case kSLong: Append("%d", Get32s(p)); break;
    case kRational:
    case kSRational: Append("%0.5g", static_cast<double>(static_cast<float>(Get32s(p))) / Get32s(p + 4)); break;
    case kSShort: Append("%hd", static_cast<short>(Get16(p))); break;
    case kFloat:
    case kDouble: Append("%g", ConvertValue(p, type)); break;
    case kAscii:
    case kUndefined: {
      std::string quoted = "\"";
      for (std::size_t i = 0; i < byteCount && body_->text.size() + quoted.size() < kMaxText; ++i) {
        if (p[i] != 0) quoted += static_cast<char>(p[i]);
      }
      quoted += '"';
      Append("%s", quoted.c_str());
      break;
    }
    default: Append("Unknown format %d:", type); break;
  }
}

// Walks one directory: a 16-bit entry count, entries of 12 bytes (tag, type, count, value or
// offset), then the offset of the next directory. `directory` is relative to the TIFF structure.
// In the switch, `continue` ends an entry that is stored or ignored, while `break` sends it on to
// be printed under its name.
void CExifInfo::ProcessDirectory(std::size_t directory, int nesting) {
  Body& b = *body_;
  if (nesting > kMaxNesting) return;
  // A directory is walked once, however many links lead to it.
  if (!b.walked.insert(directory).second) return;
  // Subtracting after the first test keeps the comparison from wrapping around.
  if (directory > b.length || b.length - directory < 2) return;
  const std::uint8_t* dir = b.data + directory;
  const int entries = Get16(dir);
  // The size test below also proves that all entries lie within the data, so the loop reads them
  // unchecked. With a length of 100 and a directory at 8, 7 entries put the link at 94 and it
  // fits; 8 entries would put it at 106 and the directory is refused. Data ending right after the
  // entries, or two bytes later, is accepted without a link.
  const std::size_t linkAt = directory + 2 + 12 * static_cast<std::size_t>(entries);
  const bool linkFits = linkAt + 4 <= b.length;
  if (!linkFits && linkAt != b.length && linkAt + 2 != b.length) return;  // illegally sized directory

  for (int e = 0; e < entries; ++e) {
    const std::uint8_t* entry = dir + 2 + 12 * e;
    const int tag = Get16(entry);
    const int type = Get16(entry + 2);
    const std::uint64_t count = Get32u(entry + 4);
    if (type < 1 || type > kDouble || count == 0) continue;  // illegal number format, or no value
    // In 64 bits neither this product nor the later sum with the offset can overflow.
    const std::uint64_t byteCount = count * static_cast<std::uint64_t>(kBytesPerComponent[type]);
    const std::uint8_t* value = entry + 8;
    // Up to four bytes are held in the entry itself; anything longer lies at an offset. As the
    // count is at least 1, a whole component is readable either way.
    if (byteCount > 4) {
      const std::uint64_t offset = Get32u(entry + 8);
      if (offset + byteCount > b.length) continue;  // illegal value pointer
      value = b.data + offset;
    }
    switch (tag) {
      case kOrientation: {
        b.orientation = IntOrZero(ConvertValue(value, type));
        if (b.orientation < 1 || b.orientation > 8) b.orientation = 0;
        continue;
      }
      case kThumbnailOffset:
      case kThumbnailLength:
      case kFocalPlaneYResolution: continue;
      case kExposureTime: b.exposureTime = static_cast<float>(ConvertValue(value, type)); continue;
      case kFNumber: b.aperture = static_cast<float>(ConvertValue(value, type)); continue;
      case kExifOffset:
      case kInteropOffset: {
        // Compared as a double, so a negative or oversized target is dropped before the cast.
        const double target = ConvertValue(value, type);
        if (target >= 0 && target < static_cast<double>(b.length)) {
          ProcessDirectory(static_cast<std::size_t>(target), nesting + 1);
        }
        continue;
      }
      case kExposureProgram: b.exposureProgram = IntOrZero(ConvertValue(value, type)); continue;
      case kIsoSpeed: {
        // Small numbers are taken as a factor of 200: 2 becomes 400, while 100 stays 100.
        const double iso = ConvertValue(value, type);
        b.isoEquivalent = IntOrZero(iso < 50 ? iso * 200 : iso);
        continue;
      }
      case kShutterSpeed:
        // The value is a power of two: 7 gives 1/128 s. It only fills a gap, whereas kExposureTime
        // overwrites whatever is there, so the order of the entries doesn't matter.
        if (b.exposureTime == 0) b.exposureTime = static_cast<float>(1.0 / std::exp2(ConvertValue(value, type)));
        continue;
      case kApertureValue:
      case kMaxAperture:
        // 4 gives 2^(4/2), f/4. Of these two tags the first non-zero one stays, and kFNumber
        // overrides both.
        if (b.aperture == 0) b.aperture = static_cast<float>(std::exp2(ConvertValue(value, type) / 2));
        continue;
      case kExposureBias: b.exposureBias = static_cast<float>(ConvertValue(value, type)); continue;
      case kSubjectDistance: b.focusDistance = static_cast<float>(ConvertValue(value, type)); continue;
      case kMeteringMode: b.meteringMode = IntOrZero(ConvertValue(value, type)); continue;
      case kLightSource: b.lightSource = IntOrZero(ConvertValue(value, type)); continue;
      // Only the lowest bit counts: 25 is flash used, 16 is not.
      case kFlash: b.flash = IntOrZero(ConvertValue(value, type)) % 2 != 0; continue;
      case kFocalLength: b.focalLength = static_cast<float>(ConvertValue(value, type)); continue;
      case kUserComment: {
        // Trailing spaces go first, so that a comment of blanks alone ends up empty.
        std::size_t end = static_cast<std::size_t>(byteCount);
        while (end > 0 && value[end - 1] == ' ') --end;
        std::size_t from = 0;
        if (end >= 5 && std::memcmp(value, "ASCII", 5) == 0) {
          // The text starts at the first byte from 5 to 9 that is neither zero nor a space: in
          // "ASCII", three zeros, "Hi" that is 8. If there is none, `from` stays at the end and
          // the comment is empty.
          from = end;
          for (std::size_t a = 5; a < 10 && a < end; ++a) {
            if (value[a] != 0 && value[a] != ' ') {
              from = a;
              break;
            }
          }
        }
        b.comment.clear();
        for (std::size_t i = from; i < end && value[i] != 0 && b.comment.size() < 199; ++i) {
          b.comment += static_cast<char>(value[i]);
        }
        continue;
      }
      case kFocalPlaneXResolution: b.sensorXResolution = ConvertValue(value, type); continue;
      case kFocalPlaneUnit: {
        // Millimetres per unit; an unknown code keeps the earlier value.
        switch (IntOrZero(ConvertValue(value, type))) {
          case 1:
          case 2: b.sensorUnit = 25.4; break;
          case 3: b.sensorUnit = 10; break;
          case 4: b.sensorUnit = 1; break;
          case 5: b.sensorUnit = 0.001; break;
          default: break;
        }
        continue;
      }
      case kExifImageWidth:
      case kExifImageLength: {
        const int dimension = IntOrZero(ConvertValue(value, type));
        // The longer side over all directories walked, later set against the resolution for the
        // sensor's width; the entry is printed as well.
        if (dimension > b.largestDimension) b.largestDimension = dimension;
        break;
      }
      default: break;
    }
    if (const char* name = TagName(static_cast<std::uint16_t>(tag))) {
      Append("%s  = ", name);
      FormatValue(value, type, static_cast<std::size_t>(byteCount));
      Append("\n");
    }
  }

  if (linkFits) {
    const std::uint32_t next = Get32u(b.data + linkAt);
    if (next != 0 && next < b.length) ProcessDirectory(next, nesting + 1);
  }
}

// Returns 1 when the text is ready, 0 when the block is no usable Exif block. Later calls repeat
// the first outcome without reading the block again.
int CExifInfo::Parse() {
  Body& b = *body_;
  if (!b.block) return 0;
  if (b.hasText) return 1;
  if (b.parsed) return 0;
  b.parsed = true;
  b.sensorXResolution = b.sensorUnit = 0;
  b.largestDimension = 0;
  // The length bytes are big-endian whatever order the TIFF structure uses, so this has to be set
  // before they are read.
  b.motorola = true;
  if (b.captured < kSmallestBlock) return 0;
  b.segmentLength = static_cast<std::size_t>(Get16(b.block));
  if (std::memcmp(b.block + 2, "Exif\0\0", 6) != 0) return 0;
  if (b.block[8] == 'I' && b.block[9] == 'I') b.motorola = false;
  else if (!(b.block[8] == 'M' && b.block[9] == 'M')) return 0;
  if (Get16(b.block + 10) != 42) return 0;
  // The segment may be longer than what was captured, or the reverse; the smaller bounds all
  // reads. A segment of 500 with 300 captured leaves 292 bytes of TIFF data.
  const std::size_t available = std::min(b.segmentLength, b.captured);
  if (available < kSmallestBlock) return 0;
  b.data = b.block + kTiffStart;
  b.length = available - kTiffStart;
  // The printed entries therefore come before the summary lines and use up kMaxText first.
  ProcessDirectory(Get32u(b.block + 12), 0);

  if (b.sensorXResolution != 0) {
    // Pixels times millimetres per unit over pixels per unit: 4000 pixels at 2000 per centimetre
    // make 20 mm. Without a unit the width is 0.
    b.ccdWidth = static_cast<float>(b.largestDimension * b.sensorUnit / b.sensorXResolution);
  }
  if (b.orientation > 1) Append("Orientation  = %s\n", kOrientationNames[b.orientation]);
  Append("FlashUsed   = %s\n", b.flash ? "Yes" : "No");
  if (b.focalLength != 0) {
    // With a known sensor width the length is converted to its equivalent on a 36 mm wide frame:
    // 10 mm on a 20 mm sensor shows as 18.0 mm. Otherwise it is shown as stored.
    Append("FocalLength  = %0.1f mm\n", b.ccdWidth != 0 ? b.focalLength * 36 / b.ccdWidth : b.focalLength);
  }
  if (b.exposureTime != 0) {
    // Below a millisecond three decimals could round to nothing, so 0.0005 gets a fourth.
    Append(b.exposureTime >= 0.001f ? "ExposureTime = %0.3f s\n" : "ExposureTime = %0.4f s\n", b.exposureTime);
  }
  if (b.aperture != 0) Append("Aperture     = %3.1f\n", b.aperture);
  if (b.focusDistance > 0) Append("FocusDistance  = %4.2f m\n", b.focusDistance);
  else if (b.focusDistance < 0) Append("FocusDistance  = Infinite\n");
  if (b.isoEquivalent != 0) Append("ISO equiv.   = %2d\n", b.isoEquivalent);
  if (b.exposureBias != 0) Append("Exposure bias = %4.2f\n", b.exposureBias);
  switch (b.lightSource) {
    case 0: break;
    case 1: Append("Whitebalance = sunny\n"); break;
    case 2: Append("Whitebalance = fluorescent\n"); break;
    case 3: Append("Whitebalance = incandescent\n"); break;
    default: Append("Whitebalance = cloudy\n"); break;
  }
  switch (b.meteringMode) {
    case 2: Append("Metering Mode= center weight\n"); break;
    case 3: Append("Metering Mode= spot\n"); break;
    case 5: Append("Metering Mode= matrix\n"); break;
    default: break;
  }
  switch (b.exposureProgram) {
    case 2: Append("Exposure     = program (auto)\n"); break;
    case 3: Append("Exposure     = aperture priority (semi-auto)\n"); break;
    case 4: Append("Exposure     = shutter priority (semi-auto)\n"); break;
    default: break;
  }
  if (!b.comment.empty()) {
    std::string lines = "Comment      = ";
    for (std::size_t i = 0; i < b.comment.size() && i < 2000; ++i) {
      const char c = b.comment[i];
      // Each further line of the comment gets its own label, with a colon in place of the equals
      // sign; a newline at the very end is kept as it is.
      if (c == '\n' && i + 1 < b.comment.size()) lines += "\nComment      : ";
      else lines += c;
    }
    Append("%s\n", lines.c_str());
  }
  Append("\n");
  b.hasText = true;
  return 1;
}

// Null when the block can't be parsed. The pointer refers to the object's own text and lasts no
// longer than the object.
const char* CExifInfo::GetText() {
  if (!Parse()) return nullptr;
  return body_->text.c_str();
}

// Searches the text line by line, ignoring case and leading spaces. Only the start of a line is
// compared, so a short name takes the first line that begins with it. "flashused" finds "FlashUsed
// = No" and gives "No". Null without text or a matching line; a matching line without an equals
// sign gives an empty string.
const char* CExifInfo::GetValue(const char* name) {
  const char* text = GetText();
  if (!text) return nullptr;
  const std::size_t nameLength = std::strlen(name);
  for (const char* line = text; *line;) {
    const char* end = std::strchr(line, '\n');
    if (!end) end = line + std::strlen(line);
    const char* start = line;
    while (start < end && *start == ' ') ++start;
    // The length test keeps the comparison within the line.
    if (static_cast<std::size_t>(end - start) >= nameLength && AsciiEqualNoCase(std::string_view(start, nameLength), name)) {
      const char* equals = static_cast<const char*>(std::memchr(start, '=', end - start));
      std::size_t n = 0;
      if (equals) {
        const char* value = equals + 1;
        while (value < end && *value == ' ') ++value;
        const char* last = end;
        while (last > value && last[-1] == ' ') --last;
        // Longer values are cut to leave room for the terminating zero.
        n = std::min<std::size_t>(last - value, sizeof body_->value - 1);
        std::memcpy(body_->value, value, n);
      }
      body_->value[n] = '\0';
      return body_->value;
    }
    // Steps over the newline, or stays on the final zero, which ends the loop.
    line = *end ? end + 1 : end;
  }
  return nullptr;
}
