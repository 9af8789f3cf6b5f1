// Finding the pictures of a series: wildcards, numbered series on disk and the lists a
// series was registered with; series names; picture shape and EXIF dates.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "authoring/image_record.h"

// Most pictures a series may hold: the preview's faces name their material in one byte.
inline constexpr int kMaxSeriesImages = 256;

// Finds the picture files that `path` names: a wildcard ("*"), a numbered series
// ("obj0001#36.jpg": 36 pictures from obj0001.jpg on), or one picture. Outside a batch
// run a list registered for the path (its picture names, "rotate=" and "reverse=")
// takes precedence. Fills `records` with paths and names; rotation and reverse are
// read and updated. Returns 0 or BUS_E_READ.
int ParseImageList(const std::string& path, ImageRecords& records, int& rotation, int& reverse);
// The picture names a registered list text places (its items split as the recent-file
// data stores them), at most `count`; items "rotate=<degrees>" and "reverse=<n>" set the
// rotation (in quarter turns) and the reverse flag instead.
std::vector<std::string> SplitImageList(const std::string& text, std::size_t count, int& rotation, int& reverse);
// Where the counter of a numbered name (`cut`: the path without extension) starts to
// count: the end of the letters before its trailing digits and an optional '_'; 0 when
// no letter precedes them.
std::size_t SeriesCounterStart(const std::string& cut);
// The next name of a numbered series: the characters before `end` (0: the whole name)
// stepped like an odometer of digits or of letters; "" when the series cannot grow.
std::string NextSeriesName(const std::string& name, std::size_t end);
// Whether a picture of that size, turned by `rotation` quarter turns, is more than 1.7
// times wider than high (a panorama); false without a size.
bool IsPanoramaSize(int width, int height, int rotation);
// 1 when the record's picture is more than 1.7 times wider than high (higher than wide
// for an odd rotation); 0 without a picture.
int IsPanoramaShape(const ImageRecord& record, int rotation);
// Seconds since 1 January 1601 of an EXIF date ("2004:05:06 07:08:09", quotes allowed);
// 0.0 for an invalid date.
double ExifDateToSeconds(const char* text);
