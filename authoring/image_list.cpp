#include "authoring/image_list.h"

#include <fnmatch.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "authoring/path_functions.h"
#include "authoring/plugin_state.h"
#include "authoring/vxq_main.h"
#include "imaging/archive_path.h"
#include "platform/ascii_case.h"
#include "platform/path_names.h"
#include "platform/profile.h"
#include "scene/record_file/file_inp_register.h"
#include "vxq/bus_status.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
int QuarterTurns(long turns) { return static_cast<int>(((turns % 4) + 4) % 4); }

// Whether the neighbours a, b of the wildcard list are exchanged: a is not shorter and
// does not sort below b without case; names equal but for case are ordered by bytes.
bool SwapsWith(const std::string& a, const std::string& b) {
  if (a.size() < b.size()) return false;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const unsigned char x = static_cast<unsigned char>(AsciiLower(a[i])), y = static_cast<unsigned char>(AsciiLower(b[i]));
    if (x != y) return x > y;
  }
  // Equal without case (a is no shorter): a longer a sorts after; an equal one by bytes.
  return a.size() > b.size() || a > b;
}

// The files of `path`'s folder whose names match its wildcard name, in list order.
std::vector<std::string> MatchWildcard(const std::string& path) {
  const std::string folder = PathFolder(path);
  const std::string pattern = path.substr(folder.size());
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, error)) {
    if (!entry.is_regular_file(error)) continue;
    const std::string name = entry.path().filename().string();
    if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) names.push_back(name);
  }
  // Passes over neighbours until one swaps nothing (bounded: the order need not be total).
  for (std::size_t pass = 0; pass <= names.size(); ++pass) {
    bool swapped = false;
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
      if (SwapsWith(names[i], names[i + 1])) {
        std::swap(names[i], names[i + 1]);
        swapped = true;
      }
    }
    if (!swapped) break;
  }
  return names;
}

// The names a list text places: each item without "=" in order; items with "=" set the
// rotation or the reverse flag.
std::vector<std::string> ListedNames(const std::vector<std::string>& items, std::size_t count, int& rotation,
                                     int& reverse) {
  std::vector<std::string> names;
  for (std::string item : items) {
    if (names.size() >= count) break;
    item.erase(0, item.find_first_not_of(' '));
    const std::size_t equals = item.find('=');
    if (equals == std::string::npos) {
      names.push_back(item);
      continue;
    }
    int value = 0;
    std::sscanf(item.c_str() + equals + 1, "%d", &value);
    if (item.rfind("rotate", 0) == 0) rotation = QuarterTurns(value / 90);
    else if (item.rfind("reverse", 0) == 0) reverse = value;
  }
  return names;
}

// The pictures of a numbered series on disk, from `cut` + `extension` on.
std::vector<std::string> NumberedSeries(const std::string& cut, const std::string& extension, std::size_t count) {
  std::vector<std::string> found;
  const std::size_t n = cut.size();
  const std::size_t c = SeriesCounterStart(cut);
  const std::string first = cut + extension;
  if (!CVXQmain::FileExists(first)) return found;
  // A two-part series: its letter part steps with its number. A name that ends in
  // letters (c = n) is a letter series: its letters are the counter and step once.
  const std::string stepped = NextSeriesName(first, n);
  const bool lettersStep = c < n && !stepped.empty() && CVXQmain::FileExists(NextSeriesName(stepped, c));
  std::string name = first;
  for (std::size_t attempts = 0; found.size() < count && attempts < 2 * count && !name.empty(); ++attempts) {
    if (CVXQmain::FileExists(name)) found.push_back(name);
    std::string next = lettersStep ? NextSeriesName(name, c) : name;
    if (!next.empty()) next = NextSeriesName(next, n);
    // A name that does not step would find the same file again.
    if (next == name) break;
    name = next;
  }
  return found;
}

}  // namespace

std::vector<std::string> SplitImageList(const std::string& text, std::size_t count, int& rotation, int& reverse) {
  return ListedNames(SplitRecentFileData(text), count, rotation, reverse);
}

std::size_t SeriesCounterStart(const std::string& cut) {
  std::size_t i = cut.size();
  while (i > 0 && IsDigit(cut[i - 1])) --i;
  while (i > 0 && cut[i - 1] == '_') --i;
  return i > 0 && IsLetter(cut[i - 1]) ? i : 0;
}

std::string NextSeriesName(const std::string& name, std::size_t end) {
  std::string out = name;
  if (end == 0 || end > out.size()) end = out.size();
  if (end == 0) return out;
  std::size_t i = end - 1;
  const bool digits = IsDigit(out[i]);
  if (!digits && !IsLetter(out[i])) return out;
  for (;;) {
    char& c = out[i];
    if (digits ? c < '9' : (c != 'z' && c != 'Z')) {
      ++c;
      return out;
    }
    c = digits ? '0' : (c == 'z' ? 'a' : 'A');
    if (i == 0) return out;
    if (digits ? !IsDigit(out[i - 1]) : !IsLetter(out[i - 1])) return {};
    --i;
  }
}

int ParseImageList(const std::string& path, ImageRecords& records, int& rotation, int& reverse) {
  records.clear();
  std::size_t count = 0;
  std::string cut = path;
  std::vector<std::string> matched;
  bool fromWildcard = false;

  if (path.find('*') != std::string::npos) {
    matched = MatchWildcard(path);
    count = matched.size();
    fromWildcard = true;
  } else {
    // The mark is looked for in the file name only: a folder may hold '#' or '.'.
    const std::size_t nameStart = PathFolder(path).size();
    std::size_t mark = path.rfind('#');
    if (mark == std::string::npos || mark < nameStart) mark = path.rfind('.');
    if (mark != std::string::npos && mark > nameStart) {
      cut = path.substr(0, mark);
      if (mark + 1 < path.size() && IsDigit(path[mark + 1])) {
        count = std::strtoul(path.c_str() + mark + 1, nullptr, 10);
        if (count > static_cast<std::size_t>(kMaxSeriesImages) + 1) count = kMaxSeriesImages + 1;
      } else {
        count = 1;
      }
    }
  }
  if (count == 0 || count > static_cast<std::size_t>(kMaxSeriesImages)) return BUS_E_READ;

  const std::string folder = PathFolder(path);
  const std::string extension = PathExt(path);
  std::vector<std::string> paths;
  if (fromWildcard) {
    // The wildcard's file names are all pictures, "=" or not: options come only from a
    // list text.
    for (const std::string& name : matched) paths.push_back(folder + name);
  } else {
    if (!g_vorlex.batch) {
      rotation = 0;
      reverse = 0;
      const std::string registered = ProfileGetString(kRecentFileDataSection, path);
      int listedRotation = 0, listedReverse = 0;
      const std::vector<std::string> names = SplitImageList(registered, count, listedRotation, listedReverse);
      // A registration that names fewer pictures than the series holds is stale.
      if (!names.empty() && names.size() == count) {
        rotation = listedRotation;
        reverse = listedReverse;
        for (const std::string& name : names) paths.push_back(folder + name);
      }
    }
    if (paths.empty()) {
      paths = NumberedSeries(cut, extension, count);
      if (paths.empty() && !CVXQmain::FileExists(cut + extension)) return BUS_E_READ;
    }
  }
  if (paths.empty()) paths.assign(count, path);
  if (reverse) std::reverse(paths.begin(), paths.end());

  records.resize(paths.size());
  for (std::size_t k = 0; k < paths.size(); ++k) {
    records[k].path = paths[k];
    records[k].name = PathBaseName(paths[k]);
  }
  return 0;
}

int IsPanoramaShape(const ImageRecord& record, int rotation) {
  const CImageBuf* picture = record.fullPicture && record.fullPicture->pixels ? record.fullPicture.get()
                                                                            : record.reducedPicture.get();
  return picture && IsPanoramaSize(picture->width, picture->height, rotation) ? 1 : 0;
}

bool IsPanoramaSize(int width, int height, int rotation) {
  if (width <= 0 || height <= 0) return false;
  const double w = rotation & 1 ? height : width;
  const double h = rotation & 1 ? width : height;
  return w > h * 1.7;
}

double ExifDateToSeconds(const char* text) {
  std::string date = text ? text : "";
  while (!date.empty() && (date.front() == '"' || date.front() == '\'')) date.erase(0, 1);
  while (!date.empty() && (date.back() == '"' || date.back() == '\'')) date.pop_back();
  short year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (std::sscanf(date.c_str(), "%hd:%hd:%hd %hd:%hd:%hd", &year, &month, &day, &hour, &minute, &second) != 6) {
    return 0.0;
  }
  if (year < 70) year = static_cast<short>(year + 2000);
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (year < 1601 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      second < 0 || second > 59) {
    return 0.0;
  }
  if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return 0.0;
  // Days from 1601-01-01 by the proleptic Gregorian calendar.
  const long y = month <= 2 ? year - 1 : year;
  const long era = y / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const long daysFromCivilEpoch = era * 146097 + doe - 719468;  // days since 1970-01-01
  const long daysFrom1601 = daysFromCivilEpoch + 134774;
  return static_cast<double>(daysFrom1601 * 86400L + hour * 3600L + minute * 60L + second);
}
