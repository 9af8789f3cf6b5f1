/*
 * Builds the list of pictures to show from plain files, saved objects and projects, and finds the
 * files of a numbered series. AddImage resolves a name and sends it either to the header-only
 * listing or to the record reader, which lists map pictures and can cut a single one into frames.
 * Those frames point into the pixels of `strip_`, so the strip must stay loaded while they are
 * listed. Pixels of the other pictures are loaded when RecordImage first asks for them. The series
 * walk uses none of this state.
 */
#include "authoring/chooser_images.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "base/trace.h"
#include "authoring/exif_info.h"
#include "authoring/image_list.h"
#include "authoring/path_functions.h"
#include "authoring/vxq_main.h"
#include "imaging/data_file.h"

namespace fs = std::filesystem;

namespace {

// The record file of a saved object or project, read record by record: u8 key length,
// key, s32 size, data.
class RecordReader {
 public:
  explicit RecordReader(CDataFile& file) : file_(file) {}
  // False at the end of the data or at a negative size.
  bool Next(std::string& key, std::string& data) {
    // The length byte limits a key to 255 characters. A short read at any field ends the reading,
    // and `key` may by then already hold the new key, so both outputs count only when the result
    // is true.
    std::uint8_t length = 0;
    if (file_.Read(&length, 1) != 1) return false;
    key.assign(length, '\0');
    if (length != 0 && file_.Read(key.data(), length) != length) return false;
    std::int32_t size = 0;
    if (file_.Read(&size, 4) != 4 || size < 0) return false;
    // A size beyond the data ends the reading as the data does.
    if (static_cast<std::uint32_t>(size) > file_.GetSize()) return false;
    data.assign(static_cast<std::size_t>(size), '\0');
    return size == 0 || file_.Read(data.data(), static_cast<std::uint32_t>(size)) == static_cast<std::uint32_t>(size);
  }

 private:
  CDataFile& file_;
};

// A file the name stands for: a link's target, else the name itself.
std::string LinkTarget(const std::string& path) {
  std::error_code error;
  // Only one level is followed, and an error gives the name back unchanged. A relative target is
  // taken from the link's own folder: "/pics/a.jpg" pointing to "../b.jpg" gives "/b.jpg".
  if (!fs::is_symlink(path, error)) return path;
  const fs::path target = fs::read_symlink(path, error);
  if (error) return path;
  return target.is_absolute() ? target.string() : (fs::path(path).parent_path() / target).lexically_normal().string();
}

// Seconds of the picture's EXIF date, 0 when it has none.
double PictureDate(const std::string& path) {
  CImageBuf header;
  // The 0.0 for a missing header, EXIF block or date is what the series walk tests for before it
  // compares two dates.
  if (!header.ReadHeaderOnly(path.c_str()) || !header.exif) return 0.0;
  CExifInfo exif(header.exif);
  const char* date = exif.GetValue("Date");
  return date ? ExifDateToSeconds(date) : 0.0;
}

}  // namespace

// The records go first because frames cut from a strip point into its pixels. `folder` and
// `rotation` keep their values.
void ChooserImages::Clear() {
  records.clear();
  strip_.Reset();
  stripFrames_ = 0;
}

bool ChooserImages::AppendPicture(const std::string& path) {
  ImageRecord record;
  record.path = path;
  record.name = PathBaseName(path);
  record.fullPicture = std::make_unique<CImageBuf>();
  if (!record.fullPicture->ReadHeaderOnly(path.c_str())) return false;
  records.push_back(std::move(record));
  return true;
}

int ChooserImages::AddImage(const std::string& name) {
  std::string path = name.empty() || name[0] != '/' ? folder + name : name;
  // The link is resolved before the extension is read, so the kind of the target decides: a link
  // "a.jpg" to "b.vxp" is read as a project.
  path = LinkTarget(path);
  const std::string ext = PathExtUpper(path);
  if (ext == ".VXP" || ext == ".VXQ") return AddArchiveImages(path);
  if (ext == ".AVI") return 0;
  return AppendPicture(path) ? 1 : 0;
}

int ChooserImages::AddArchiveImages(const std::string& path) {
  CDataFile data(path.c_str());
  if (!data.Open(path.c_str(), CDataFile::kModeRead)) return 0;
  std::string objectFolder = PathFolder(path);
  const bool archive = data.IsArchive() != 0;
  if (PathExtUpper(path) == ".VXQ" && !archive) {
    // An object saved as one picture beside its name.
    return AppendPicture(PathFolder(path) + PathBaseName(path) + ".jpg") ? 1 : 0;
  }
  // Declared outside the branch because the reader keeps only a reference to the file it reads; it
  // is opened for archives alone.
  CDataFile members((path + "/main.xql").c_str());
  CDataFile* recordFile = &data;
  if (archive) {
    // This sets the member, so relative names passed to AddImage later are looked up inside the
    // archive too.
    folder = path + "/";
    objectFolder = folder;
    if (!members.Open((path + "/main.xql").c_str(), CDataFile::kModeRead)) return 0;
    recordFile = &members;
  }
  RecordReader reader(*recordFile);
  int added = 0;
  float degrees = 0.0f;
  std::string key, value;
  while (reader.Next(key, value)) {
    if (value.empty()) continue;
    if (key == "ROTATE" && value.size() >= 4) {
      std::memcpy(&degrees, value.data(), 4);
    } else if (key == "FRAMES" && value.size() >= 4) {
      std::int32_t frames = 0;
      std::memcpy(&frames, value.data(), 4);
      TraceMessage("Vorlex %d frames\n", frames);
      // The split needs exactly one listed picture, so the map name has to come before the frame
      // count in the records. That picture is already counted: one map and 36 frames give 1 + 35 =
      // 36, and a failed split returns 1 and adds nothing.
      if (frames > 1 && records.size() == 1) added += SplitStrip(frames) - 1;
    } else if (key == "MAPNAME") {
      // The first byte is the name's length, and it exists because empty values were skipped
      // above. substr stops at the end of the data if the length claims more.
      const std::size_t length = static_cast<std::uint8_t>(value[0]);
      std::string map = value.substr(1, length);
      if (map.empty() || map[0] != '/') map = objectFolder + map;
      TraceMessage("%02d. %s\n", added + 1, map.c_str());
      if (AppendPicture(map)) ++added;
    }
  }
  if (added != 0) {
    const float turns = std::isfinite(degrees) ? std::trunc(degrees * (1.0f / 90.0f)) : 0.0f;
    // Reduced to 0..3 for negative angles as well: -90 degrees gives -1 turn, then -1 + 4 = 3. The
    // fmod comes before the cast so that a huge angle still fits the integer.
    rotation = static_cast<int>(((static_cast<long>(std::fmod(turns, 4.0f)) % 4) + 4) % 4);
  }
  return added;
}

int ChooserImages::SplitStrip(int frames) {
  // A copy, since clearing the records below destroys the string it comes from.
  const std::string path = records.front().path;
  strip_.Reset();
  // With fewer rows than frames each frame would be zero rows high. On failure the one listed
  // picture stays as it is.
  if (!strip_.LoadFromFile(path.c_str()) || !strip_.pixels || strip_.height < frames) {
    strip_.Reset();
    return 1;
  }
  records.clear();
  stripFrames_ = frames;
  // Rows left over by the division belong to no frame: 1000 rows in 36 frames give 27 each, and
  // the last 28 are not shown.
  const std::int32_t frameHeight = strip_.height / frames;
  const std::size_t frameBytes =
      static_cast<std::size_t>(frameHeight) * static_cast<std::size_t>(strip_.width) * static_cast<std::size_t>(strip_.bytesPerPixel);
  for (int i = 0; i < frames; ++i) {
    ImageRecord record;
    record.path = path;
    record.name = PathBaseName(path);
    // The frame shares the strip's pixels; without a codec it frees none of them.
    record.fullPicture = std::make_unique<CImageBuf>();
    CImageBuf& frame = *record.fullPicture;
    frame.width = strip_.width;
    frame.height = frameHeight;
    frame.bytesPerPixel = strip_.bytesPerPixel;
    frame.palette = strip_.palette;
    frame.pixels = strip_.pixels + frameBytes * static_cast<std::size_t>(i);
    records.push_back(std::move(record));
  }
  return frames;
}

CImageBuf* ChooserImages::RecordImage(std::size_t index) {
  if (index >= records.size()) return nullptr;
  ImageRecord& record = records[index];
  if (record.reducedPicture) return record.reducedPicture.get();
  if (!record.fullPicture) {
    record.fullPicture = std::make_unique<CImageBuf>();
    if (!record.fullPicture->ReadHeaderOnly(record.path.c_str())) return nullptr;
  }
  CImageBuf* picture = record.fullPicture.get();
  // Strip frames already have pixels and never reach this load, which would replace the frame with
  // the whole strip. The returned picture stays owned by its record.
  if (!picture->pixels && !picture->LoadFromFile(record.path.c_str())) return nullptr;
  return picture;
}

std::vector<std::string> NumberedSeriesFiles(const std::string& path, bool byDate) {
  std::vector<std::string> files;
  if (!CVXQmain::FileExists(path)) return files;
  const std::string cut = PathFolder(path) + PathBaseName(path);
  const std::size_t counterEnd = cut.size();
  const std::size_t stemEnd = SeriesCounterStart(cut);
  // A two-part name (letters and number) steps both when the next of both exists.
  const std::string counted = NextSeriesName(path, counterEnd);
  // Decided once, from the first step; every later step then follows the same pattern.
  const bool stemSteps = stemEnd > 0 && !counted.empty() && CVXQmain::FileExists(NextSeriesName(counted, stemEnd));
  std::string name = path;
  double lastDate = 0.0;
  // Missing names use up tries but not files, so a series survives gaps until 128 names have been
  // tried.
  for (int tried = 0; !name.empty() && static_cast<int>(files.size()) < kSeriesWalkFiles && tried < kSeriesWalkNames;
       ++tried) {
    if (CVXQmain::FileExists(name)) {
      // `path` was found to exist above, so without dates the result is that one file.
      if (!byDate) {
        files.push_back(name);
        break;
      }
      const double date = PictureDate(name);
      TraceMessage("image %s - %s %0.0f\n", name.c_str(), PathBaseName(name).c_str(), date);
      // Each date is compared with the picture just before, not with the first: 1000, 1100, 1250
      // keeps two files, as 150 exceeds 120. An undated picture is kept, and the one after it is
      // not compared either.
      if (date != 0.0 && lastDate != 0.0 && std::fabs(date - lastDate) > kSeriesTimeGap) break;
      lastDate = date;
      files.push_back(name);
    }
    std::string next = NextSeriesName(name, counterEnd);
    if (stemSteps && !next.empty()) next = NextSeriesName(next, stemEnd);
    // A name that no longer changes would otherwise be listed again and again until a limit is
    // reached.
    if (next == name) break;
    name = next;
  }
  return files;
}
