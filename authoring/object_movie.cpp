/*
 * Turns a strip of stacked RGB frames into a QuickTime VR object movie. WriteObjectMovie has
 * BuildFrameMovie cut the strip into JPEG samples of a video track; MakeObjectMovie then assembles
 * a second movie around a copy of that track and writes it out, committing the file only after a
 * complete write. The assembled movie holds the video, VR and object tracks in that order, and the
 * references between them are computed from it. The functions that handle pixels return 1 for
 * success, while the movie steps return a status whose success value is 0, so the results must be
 * tested differently.
 */
#include "authoring/object_movie.h"

#include <algorithm>
#include <cmath>

#include "base/trace.h"
#include "imaging/jpeg/jpeg_writer.h"
#include "platform/replacing_file.h"

namespace {

// Counts what JpegDescription emits, this size field included: 16 bytes of header, 8 of version
// and vendor, 8 of qualities, 4 of frame size, 14 from the resolution to the frame count, 32 of
// name and 4 of depth and colour table. A field added there changes this number.
constexpr std::uint32_t kImageDescriptionBytes = 86;
// The part shared by the 'obje' and 'qtvr' sample descriptions: size, type and 8 further bytes.
constexpr std::uint32_t kSampleHeaderBytes = 16;

// The 86-byte 'jpeg' image description of frames of width x height.
std::vector<std::uint8_t> JpegDescription(int width, int height, int quality) {
  std::vector<std::uint8_t> bytes;
  BigEndianBytes out(bytes);
  out.U32(kImageDescriptionBytes).U32(FourCC("jpeg")).Zeros(6).U16(1);  // data reference 1
  out.U16(0).U16(0).U32(0);                                             // version, revision, vendor
  // The 1-100 quality is stretched to QuickTime's 0-1023 in integer arithmetic: 100 gives 1023, 50
  // gives 511.
  out.U32(0).U32(std::uint32_t(quality * 1023 / 100));                  // temporal, spatial quality
  out.U16(std::uint32_t(width)).U16(std::uint32_t(height));
  out.U32(72u << 16).U32(72u << 16).U32(0).U16(1);  // 72 dpi, data size 0, one frame a sample
  // The name fills a fixed 32-byte field: a length byte of 12, the 12 characters without their
  // terminator, then 19 zeros.
  static const char kName[] = "Photo - JPEG";
  out.U8(sizeof kName - 1);
  for (const char c : kName) {
    if (c) out.U8(std::uint8_t(c));
  }
  out.Zeros(31 - (sizeof kName - 1));
  out.U16(24).U16(0xFFFF);  // depth 24, no colour table
  return bytes;
}

// Packs the first `leadingShorts` values as 16 bits and the rest as 32 bits, all big-endian. Seven
// values with two leading shorts take 2 * 2 + 5 * 4 = 24 bytes.
std::vector<std::uint8_t> Words(std::initializer_list<std::uint32_t> values, std::size_t leadingShorts) {
  std::vector<std::uint8_t> bytes;
  BigEndianBytes out(bytes);
  std::size_t i = 0;
  for (std::uint32_t v : values) {
    if (i++ < leadingShorts) out.U16(v);
    else out.U32(v);
  }
  return bytes;
}

}  // namespace

int AddFrameSamples(QtTrack& media, const std::uint8_t* pixels, int bytesPerPixel, int stripWidth, int frameHeight,
                    int frames, int quality) {
  // Frames are found by offset alone, so `pixels` must hold width * height * 3 bytes for each
  // frame, with no padding between rows or frames.
  if (!pixels || bytesPerPixel != 3 || stripWidth <= 0 || frameHeight <= 0 || frames <= 0 ||
      stripWidth > kMaxJpegSide || frameHeight > kMaxJpegSide) {
    return 0;
  }
  // Clamped before its first use, so the description and the encoder work from the same quality.
  quality = std::clamp(quality, 1, 100);
  media.description = JpegDescription(stripWidth, frameHeight, quality);
  const std::size_t frameBytes = std::size_t(stripWidth) * std::size_t(frameHeight) * 3;
  JpegPicture picture;
  picture.width = stripWidth;
  picture.height = frameHeight;
  picture.quality = quality;
  std::vector<std::uint8_t> jpeg;
  for (int i = 0; i < frames; ++i) {
    picture.pixels = pixels + frameBytes * std::size_t(i);
    if (!EncodeJpeg(picture, &jpeg)) {
      TraceMessage("AddFrameSamples: frame %d can't be compressed\n", i);
      // Samples added before the failure stay in `media`. BuildFrameMovie passes a local track and
      // drops it in that case.
      return 0;
    }
    media.AddSample(jpeg.data(), jpeg.size(), kFrameDuration);
  }
  return 1;
}

int BuildFrameMovie(QtMovie& movie, const std::uint8_t* pixels, int bytesPerPixel, int stripWidth, int stripHeight,
                    int movieWidth, int movieHeight, int frames, int quality) {
  // The last test refuses a strip with fewer rows than frames, whose frame height would be 0.
  if (stripWidth <= 0 || stripHeight <= 0 || frames <= 0 || !pixels || stripHeight / frames == 0) return 0;
  // Rows left over by the division are not used: 1000 rows for 36 frames make frames 27 high and
  // leave the last 28 rows out.
  const int frameHeight = stripHeight / frames;
  QtTrack track;
  track.mediaType = FourCC("vide");
  track.timeScale = kMovieTimeScale;
  track.volume = 0;
  track.width = std::uint32_t(movieWidth > 0 ? movieWidth : stripWidth);
  track.height = std::uint32_t(movieHeight > 0 ? std::max(16, movieHeight - 16) : frameHeight);
  if (!AddFrameSamples(track, pixels, bytesPerPixel, stripWidth, frameHeight, frames, quality)) return 0;
  // The caller's movie is replaced only once every frame is compressed; until then it keeps its
  // contents.
  movie = QtMovie();
  movie.timeScale = kMovieTimeScale;
  movie.tracks.push_back(std::move(track));
  return 1;
}

int CopyVideoTrack(const QtMovie& source, QtMovie& destination, std::size_t* newTrack) {
  const auto video = std::find_if(source.tracks.begin(), source.tracks.end(),
                                  [](const QtTrack& t) { return t.mediaType == FourCC("vide"); });
  if (video == source.tracks.end()) return kQtParamErr;
  destination.tracks.push_back(*video);
  // References name tracks by their place in a movie, so those of the source would point at the
  // wrong tracks here.
  destination.tracks.back().references.clear();
  if (newTrack) *newTrack = destination.tracks.size() - 1;
  return kQtNoErr;
}

// Both containers carry `nodeType`, the world in 'nloc' and the node information in 'ndhd', and
// the two must agree. The nesting is vrnp > vrni > nloc, with one 'impn' atom for motion and one
// for static display under 'imgp'.
int BuildVRWorld(std::vector<std::uint8_t>& world, std::vector<std::uint8_t>& nodeInfo, std::uint32_t nodeType) {
  // Imaging properties: mode (2 motion, 1 static), valid flags, correction, quality,
  // direct draw, six imaging properties and two reserved words.
  const auto imaging = [](std::uint32_t mode, std::uint32_t directDraw) {
    return Words({2, 0, mode, 7, 2, 768, directDraw, 0, 0, 0, 0, 0, 0, 0, 0}, 2);
  };
  const QtAtom vrsc{FourCC("vrsc"), 1, Words({2, 0, 0, 1, 0, 0, 0}, 2), {}};
  const QtAtom imgp{FourCC("imgp"), 1, {}, {{FourCC("impn"), 1, imaging(2, 1), {}},
                                            {FourCC("impn"), 2, imaging(1, 0), {}}}};
  const QtAtom nloc{FourCC("nloc"), 1, Words({2, 0, nodeType, 0, 0, 0, 0}, 2), {}};
  const QtAtom vrnp{FourCC("vrnp"), 1, {}, {{FourCC("vrni"), 1, {}, {nloc}}}};
  world = QtAtomContainer({vrsc, imgp, vrnp});
  nodeInfo = QtAtomContainer({{FourCC("ndhd"), 1, Words({2, 0, nodeType, 1, 0, 0, 0, 0}, 2), {}}});
  return kQtNoErr;
}

// Views are counted along a row first, then row by row. A unit or view length of 0 selects the
// first view instead of dividing by it.
void ObjectViewAngles(long time, long unit, int columns, int rows, int perView, float startPan, float endPan,
                      float startTilt, float endTilt, float* pan, float* tilt) {
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  const long frame = unit > 0 && perView > 0 ? time / unit / perView : 0;
  const long column = frame % columns, row = frame / columns;
  const float range = endPan - startPan;
  // A full turn is divided by the column count, because its end is its start again: 36 columns
  // over 0-360 step by 10 and stop at 350. An open range includes both ends: 19 columns over 0-180
  // also step by 10 but reach 180.
  if (columns == 1) *pan = startPan;
  else if (range == 360.0f) *pan = startPan + range / float(columns) * float(column);
  else *pan = startPan + range / float(columns - 1) * float(column);
  *tilt = rows == 1 ? startTilt : startTilt - (startTilt - endTilt) / float(rows - 1) * float(row);
}

int BuildObjectSample(const QtMovie& frames, QtTrack& objectTrack, int count, float zoom) {
  // One duration stands for all views, taken from the first sample of the first video track that
  // has any; frames from AddFrameSamples give 300.
  std::uint32_t viewDuration = 0;
  for (const QtTrack& track : frames.tracks) {
    if (track.mediaType == FourCC("vide") && !track.sampleDurations.empty()) {
      viewDuration = track.sampleDurations.front();
      break;
    }
  }
  // A frames movie just written stands at time 0.
  float pan = 0.0f, tilt = 0.0f;
  ObjectViewAngles(0, 60, count, 1, 1, 0.0f, 360.0f, 90.0f, -20.0f, &pan, &tilt);

  std::vector<std::uint8_t> obji;
  BigEndianBytes out(obji);
  out.U16(2).U16(0).U16(1).U16(1).U16(1).U16(1);  // version, movie type, view states
  out.U32(viewDuration).U32(std::uint32_t(count)).U32(1);
  out.F32(180.0f).F32(0.0f).F32(360.0f).F32(pan);  // mouse scale, pan range, default pan
  // The tilt range runs from 90 down to -20, minimum above maximum, as viewers expect it.
  out.F32(90.0f).F32(-20.0f).F32(tilt);
  // The narrowest field of view comes from the zoom: 2 gives 90 degrees. A zoom of 0 or less
  // counts as 1 and gives the full 180.
  out.F32(180.0f / (zoom > 0.0f ? zoom : 1.0f)).F32(180.0f).F32(180.0f);  // fields of view
  out.F32(0.0f).F32(0.0f).F32(1.0f).F32(1.0f);     // view centre, view rate, frame rate
  out.U32(0).U32(0x45);                            // animation and control settings
  const std::vector<std::uint8_t> container = QtAtomContainer({{FourCC("obji"), 1, obji, {}}});

  const std::uint64_t duration = frames.Duration();
  // A sample's duration is passed as 32 bits, so a longer movie is refused here, before the track
  // is touched.
  if (duration == 0 || duration > 0xFFFFFFFFu) return kQtParamErr;
  objectTrack.description.clear();
  BigEndianBytes(objectTrack.description).U32(kSampleHeaderBytes).U32(FourCC("obje")).Zeros(8);
  objectTrack.AddSample(container.data(), container.size(), std::uint32_t(duration));
  return kQtNoErr;
}

int SetControllerType(QtMovie* movie, std::uint32_t code) {
  if (!movie) return kQtParamErr;
  std::vector<std::uint8_t> data;
  BigEndianBytes(data).U32(code);
  // An existing entry is overwritten, so repeated calls do not pile up 'ctyp' entries.
  auto item = std::find_if(movie->userData.begin(), movie->userData.end(),
                           [](const auto& entry) { return entry.first == FourCC("ctyp"); });
  if (item != movie->userData.end()) item->second = data;
  else movie->userData.emplace_back(FourCC("ctyp"), data);
  return kQtNoErr;
}

int AssembleObjectMovie(QtMovie& work, const QtMovie& frames, int, int, int count, float zoom) {
  work = QtMovie();
  work.timeScale = frames.timeScale;
  std::size_t videoIndex = 0;
  if (const int status = CopyVideoTrack(frames, work, &videoIndex); status != kQtNoErr) return status;
  // This reference points into work.tracks and goes stale when the vector grows. The other two
  // tracks are therefore built as locals and pushed only after its last use.
  const QtTrack& video = work.tracks[videoIndex];
  const std::uint64_t duration = video.Duration();
  if (duration == 0 || duration > 0xFFFFFFFFu) return kQtParamErr;

  QtTrack vr;
  vr.mediaType = FourCC("qtvr");
  vr.width = video.width;
  vr.height = video.height;
  vr.volume = 256;
  vr.timeScale = video.timeScale;
  std::vector<std::uint8_t> world, nodeInfo;
  if (const int status = BuildVRWorld(world, nodeInfo, FourCC("obje")); status != kQtNoErr) return status;
  BigEndianBytes(vr.description)
      .U32(std::uint32_t(kSampleHeaderBytes + world.size()))
      .U32(FourCC("qtvr"))
      .Zeros(6)
      .U16(0)
      .Append(world);
  // A single sample spans the whole video, as the one node applies to all of its frames.
  vr.AddSample(nodeInfo.data(), nodeInfo.size(), std::uint32_t(duration));

  QtTrack object;
  object.mediaType = FourCC("obje");
  object.width = video.width;
  object.height = video.height;
  object.volume = 0;
  object.timeScale = video.timeScale;
  if (const int status = BuildObjectSample(frames, object, count, zoom); status != kQtNoErr) return status;

  // Track ids count from 1: with the video at index 0 they are video 1, VR 2, object 3. The pushes
  // below must keep that order, or the references name the wrong tracks.
  const std::uint32_t videoId = std::uint32_t(videoIndex + 1);
  const std::uint32_t objectId = videoId + 2;  // after the VR track
  vr.references.emplace_back(FourCC("obje"), objectId);
  object.references.emplace_back(FourCC("imgt"), videoId);
  work.tracks.push_back(std::move(vr));
  work.tracks.push_back(std::move(object));
  return SetControllerType(&work, FourCC("qtvr"));
}

int MakeObjectMovie(const QtMovie& frames, const char* target, int pageWidth, int pageHeight, int count, float zoom) {
  QtMovie work;
  const int status = AssembleObjectMovie(work, frames, pageWidth, pageHeight, count, zoom);
  if (status != kQtNoErr) return status;
  ReplacingFile file(target);
  if (!file.Open() || !WriteMovieFile(work, file.Stream()) || !file.Commit()) return kQtWriteErr;
  return kQtNoErr;
}

int WriteObjectMovie(const char* path, const std::uint8_t* strip, int stripWidth, int stripHeight, int pageWidth,
                     int pageHeight, int frames, int quality, float zoom) {
  if (!path || !*path || frames <= 0) return 0;
  const int frameHeight = stripHeight / frames;
  // The frames keep their proportions inside the page: o is their shape against the page's.
  int movieWidth = 0, movieHeight = 0;
  if (pageWidth > 0 && pageHeight > 0 && frameHeight > 0 && stripWidth > 0) {
    // Frames of 400 x 400 on a page of 800 x 600 give o = 0.75 and a movie of 600 x 600; frames of
    // 800 x 300 give o = 2 and 800 x 300. Without a usable page both sizes stay 0 and
    // BuildFrameMovie takes the strip's own.
    const float o = float(stripWidth) * float(pageHeight) / float(frameHeight) / float(pageWidth);
    movieWidth = o >= 1.0f ? pageWidth : int(float(pageWidth) * o);
    movieHeight = o > 1.0f ? int(float(pageHeight) / o) : pageHeight;
  }
  QtMovie movie;
  if (!BuildFrameMovie(movie, strip, 3, stripWidth, stripHeight, movieWidth, movieHeight, frames, quality)) return 0;
  const int status = MakeObjectMovie(movie, path, pageWidth, pageHeight, frames, zoom);
  if (status != kQtNoErr) TraceMessage("WriteObjectMovie: %s failed with status %d\n", path, status);
  return status == kQtNoErr ? 1 : 0;
}
