// The pictures the image chooser lists while the user browses: single pictures read
// header-only, the map pictures of saved objects and projects (a saved object's frames
// cut from its one strip picture), and the numbered series a chosen picture starts.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "authoring/image_record.h"
#include "imaging/image/image_buf.h"
#include "vxq/export.h"

// Most files a series walk takes, and most names it tries.
inline constexpr int kSeriesWalkFiles = 64;
inline constexpr int kSeriesWalkNames = 128;
// Pictures of one series taken further apart than this (EXIF dates, seconds) belong to
// different series.
inline constexpr double kSeriesTimeGap = 120.0;

class VXQ_EXPORT ChooserImages {
 public:
  ChooserImages() = default;
  ChooserImages(const ChooserImages&) = delete;
  ChooserImages& operator=(const ChooserImages&) = delete;

  // Empties the list and drops the strip picture.
  void Clear();
  // Lists the picture `name` (relative to `folder`; a link stands for its target):
  // saved objects and projects (".vxq", ".vxp") list their map pictures. 1 when a
  // picture was listed, 0 for ".avi" or a file that is no readable picture.
  int AddImage(const std::string& name);
  // Lists the map pictures of a saved object or project: the number listed (0 when its
  // records cannot be opened). A listed object's turn becomes `rotation`.
  int AddArchiveImages(const std::string& path);
  // The picture of record `index` to draw (its pixels loaded on first use); null when
  // there is none or it cannot be loaded.
  CImageBuf* RecordImage(std::size_t index);
  // The frames of a loaded strip picture, 0 when none is loaded.
  int StripFrames() const { return stripFrames_; }

  std::string folder;  // the folder names are relative to, ending in '/'
  ImageRecords records;
  int rotation = 0;    // quarter turns of the last object listed

 private:
  // Appends a record for `path` with its header read; false (nothing appended) when it
  // cannot be read.
  bool AppendPicture(const std::string& path);
  // Loads the one listed picture whole as a strip of `frames` frames and lists each
  // frame instead. The number of records then listed.
  int SplitStrip(int frames);

  CImageBuf strip_;
  int stripFrames_ = 0;
};

// The files of the numbered series that `path` (a picture) starts: its trailing digits
// counted up (with the letters before them when the next name of both exists), missing
// names skipped, at most kSeriesWalkFiles files among kSeriesWalkNames names. With
// `byDate` the walk ends before a picture whose EXIF date lies more than kSeriesTimeGap
// from the one before; without, it ends after the first file. Empty when `path` does
// not exist.
VXQ_EXPORT std::vector<std::string> NumberedSeriesFiles(const std::string& path, bool byDate);
