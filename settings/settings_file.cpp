/*
 * Applies a settings file to process-wide state in one pass over its lines. Lines in sections
 * whose name contains "vxq" are gathered as text and posted to the bus after the last line. In
 * other named sections a line with '=' is tried against the key table, and the target of the first
 * match decides how the values are read and where they go. All value reads share the reader's one
 * position, so they must run in the order of the values on the line.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <variant>

#include "base/settings.h"
#include "base/trace.h"
#include "platform/saturating_int.h"
#include "scene/table/view_layouts.h"
#include "settings/settings_messages.h"
#include "settings/settings_reader.h"

namespace {

// `size` counts the terminating NUL, so a setting holds at most size - 1 characters.
struct TextSetting {
  char* buffer;
  int size;
};

// Lines whose values go somewhere other than one setting.
enum class LineAction { kScaleUnit, kClient, kWindow };

// What a matching key line sets; monostate: the key only takes the line.
using KeyTarget = std::variant<std::monostate, float*, std::int32_t*, std::uint8_t*, TextSetting,
                               LineAction>;

// Unused words are null and are skipped by the match. Words are lower case because the reader
// lowers the key text, and they match as substrings: "Window X Offset = 5" is taken by "win", "x",
// "off" and never reaches the "window" test at the end of the table.
struct KeyTest {
  const char* words[3];
  KeyTarget target;
};

// The key tests in their fixed order: the first whose words all occur in a line's key
// text takes the line, so the order decides between keys that share words.
const KeyTest kKeyTests[] = {
    {{"gr", "file", nullptr}, KeyTarget{}},
    {{"zbuffer", nullptr, nullptr}, KeyTarget{}},
    {{"float", "back", nullptr}, KeyTarget{}},
    {{"hor", "mov", nullptr}, &horMov},
    {{"interl", "mode", nullptr}, KeyTarget{}},
    {{"interl", "corr", nullptr}, KeyTarget{}},
    {{"float", "shad", nullptr}, KeyTarget{}},
    {{"mask", "mode", nullptr}, KeyTarget{}},
    {{"byte", "pixel", nullptr}, KeyTarget{}},
    {{"fara", "mode", nullptr}, KeyTarget{}},
    {{"fara", "in", nullptr}, KeyTarget{}},
    {{"fara", "out", nullptr}, KeyTarget{}},
    {{"light", "mid", nullptr}, KeyTarget{}},
    {{"light", "con", nullptr}, KeyTarget{}},
    {{"text", "interp", nullptr}, KeyTarget{}},
    {{"text", "shad", nullptr}, KeyTarget{}},
    {{"text", "corr", nullptr}, KeyTarget{}},
    {{"text", "256", nullptr}, KeyTarget{}},
    {{"dispersion", nullptr, nullptr}, KeyTarget{}},
    {{"check", "speed", nullptr}, KeyTarget{}},
    {{"timer", "time", nullptr}, KeyTarget{}},
    {{"track", "time", nullptr}, KeyTarget{}},
    {{"stereo", "mode", nullptr}, KeyTarget{}},
    {{"stereo", "fast", nullptr}, KeyTarget{}},
    {{"stereo", "base", nullptr}, KeyTarget{}},
    {{"fog", "mode", nullptr}, KeyTarget{}},
    {{"fog", "red", nullptr}, KeyTarget{}},
    {{"fog", "green", nullptr}, KeyTarget{}},
    {{"fog", "blue", nullptr}, KeyTarget{}},
    {{"fog", "far", nullptr}, KeyTarget{}},
    {{"fog", "near", nullptr}, KeyTarget{}},
    {{"tavix", "mode", nullptr}, KeyTarget{}},
    {{"tavix", "width", nullptr}, KeyTarget{}},
    {{"tavix", "height", nullptr}, KeyTarget{}},
    {{"tavix", "file", nullptr}, KeyTarget{}},
    {{"tavix", "info", nullptr}, KeyTarget{}},
    {{"tavix", "refresh", nullptr}, KeyTarget{}},
    {{"tavix", "fog", nullptr}, KeyTarget{}},
    {{"tavix", "sync", nullptr}, KeyTarget{}},
    {{"forward", "mode", nullptr}, KeyTarget{}},
    {{"net", "user", nullptr}, KeyTarget{}},
    {{"net", "group", nullptr}, KeyTarget{}},
    {{"net", "type", nullptr}, KeyTarget{}},
    {{"net", "mode", nullptr}, &netMode},
    {{"net", "enable", nullptr}, &netEnable},
    {{"net", "extra", nullptr}, KeyTarget{}},
    {{"net", "global", "track"}, KeyTarget{}},
    {{"net", "syncro", "track"}, KeyTarget{}},
    {{"net", "syncro", "timeout"}, KeyTarget{}},
    {{"net", "syncro", "chan"}, KeyTarget{}},
    {{"auto", "play", "mode"}, &autoPlayMode},
    {{"background", "mode", nullptr}, KeyTarget{}},
    {{"fullscreen", "mode", nullptr}, &fullscreenMode},
    {{"vga", "mode", nullptr}, KeyTarget{}},
    {{"vga", "x", "off"}, KeyTarget{}},
    {{"vga", "y", "off"}, KeyTarget{}},
    {{"vga", "x", "siz"}, KeyTarget{}},
    {{"vga", "y", "siz"}, KeyTarget{}},
    {{"ogl", "raster", nullptr}, KeyTarget{}},
    {{"win", "x", "off"}, KeyTarget{}},
    {{"win", "y", "off"}, KeyTarget{}},
    {{"win", "x", "siz"}, KeyTarget{}},
    {{"win", "y", "siz"}, KeyTarget{}},
    {{"joy", "mode", nullptr}, KeyTarget{}},
    {{"inertia", nullptr, nullptr}, &inertia},
    {{"mouse", "visib", nullptr}, &mouseVisib},
    {{"mouse", "enabl", nullptr}, &mouseEnabl},
    {{"mouse", "sens", nullptr}, &mouseSens},
    {{"joy", "sens", "rot"}, KeyTarget{}},
    {{"joy", "sens", "mov"}, KeyTarget{}},
    {{"velo", "step", nullptr}, &veloStep},
    {{"adj", "store", nullptr}, KeyTarget{}},
    {{"extern", "rast", nullptr}, KeyTarget{}},
    {{"first", "frame", nullptr}, KeyTarget{}},
    {{"last", "frame", nullptr}, KeyTarget{}},
    {{"main", "bar", nullptr}, &barMain},
    {{"play", "bar", nullptr}, &barPlay},
    {{"stat", "bar", nullptr}, &barStat},
    {{"fram", "bar", nullptr}, &barFram},
    {{"menu", "bar", nullptr}, &barMenu},
    {{"scr", "bar", nullptr}, KeyTarget{}},
    {{"opt", "menu", nullptr}, KeyTarget{}},
    {{"split", "width", nullptr}, &splitWidth},
    {{"split", "scr", nullptr}, &splitScr},
    {{"debug", "scr", nullptr}, &debugScr},
    {{"demo", "mode", nullptr}, KeyTarget{}},
    {{"game", "mode", nullptr}, KeyTarget{}},
    {{"intro", "show", nullptr}, &introShow},
    {{"intro", "time1", nullptr}, &introTime1},
    {{"intro", "time2", nullptr}, KeyTarget{}},
    {{"intro", "time3", nullptr}, KeyTarget{}},
    {{"intro", "name1", nullptr}, KeyTarget{}},
    {{"intro", "name2", nullptr}, KeyTarget{}},
    {{"intro", "name3", nullptr}, KeyTarget{}},
    {{"ground", "name", nullptr}, KeyTarget{}},
    {{"data", "file", nullptr}, TextSetting{dataFile, kSettingsPathSize}},
    {{"help", "file", nullptr}, TextSetting{helpFile, kSettingsPathSize}},
    {{"local", "mode", nullptr}, &localMode},
    {{"fast", "mode", nullptr}, KeyTarget{}},
    {{"scale", "unit", nullptr}, LineAction::kScaleUnit},
    {{"enabl", "key", nullptr}, &keyEnabl},
    {{"debug", "key", nullptr}, &keyDebug},
    {{"dump", nullptr, nullptr}, KeyTarget{}},
    {{"save", "expand", nullptr}, &saveExpand},
    {{"3d", "archiv", nullptr}, KeyTarget{}},
    {{"priority", nullptr, nullptr}, KeyTarget{}},
    {{"activity", nullptr, nullptr}, &activity},
    {{"trace", "mode", nullptr}, &g_traceLevel},
    {{"client", nullptr, nullptr}, LineAction::kClient},
    {{"window", nullptr, nullptr}, LineAction::kWindow},
};

// "window" lines beyond this are ignored: the renderer draws at most 16 viewports, and a
// port puts its whole-port item in front of the named items of the settings.
constexpr std::size_t kMaxWindowLines = 15;

// A plain cast of a float outside the integer's range is undefined in C++, hence the saturating
// conversion.
std::int32_t ToInt32(float value) { return SaturatingInt<std::int32_t>(value); }

// The low byte of the number cut toward zero (held within the 64-bit range first).
std::uint8_t ToByte(float value) {
  // 300 is 0x12C and gives 0x2C, which is 44; -1 gives 255.
  return static_cast<std::uint8_t>(static_cast<std::uint64_t>(SaturatingInt<std::int64_t>(value)) & 0xFF);
}

// Takes two texts in order, the stream name and then the library file. A missing text leaves its
// field an empty string, and the record is added all the same.
void ReadClientLine(CSettingsReader& reader) {
  CClientRecord& record = g_clients.emplace_back(CClientRecord{});
  reader.ReadText(record.streamName, sizeof record.streamName);
  reader.ReadText(record.libraryFile, sizeof record.libraryFile);
}

// Takes left, top, right, bottom, camera and mirror in that order. "window = 0,0,320,200,cam1,1"
// gives the rectangle 0, 0, 320, 200 with camera "cam1" and mirror 1; numbers left out at the end
// become 0.
void ReadWindowLine(CSettingsReader& reader) {
  // ApplySettingsFile empties the list before reading, so this counts the lines of the current
  // file. The sixteenth window line ends here with its values unread.
  if (g_viewItems.size() >= kMaxWindowLines) {
    TraceMessage("ReadSettingsFile: window line ignored, at most %zu viewports\n",
                 kMaxWindowLines);
    return;
  }
  CViewItem& item = g_viewItems.emplace_back();
  // The new item is already counted in the size, so names run from "1".
  std::snprintf(item.name, sizeof item.name, "%d", static_cast<int>(g_viewItems.size()));
  // Each read moves the reader's position, so these statements can't be reordered or merged into
  // one call's arguments.
  item.left = ToInt32(reader.ReadNumber(0));
  item.top = ToInt32(reader.ReadNumber(0));
  item.right = ToInt32(reader.ReadNumber(0));
  item.bottom = ToInt32(reader.ReadNumber(0));
  // Copies at most 10 characters and the NUL.
  reader.ReadText(item.camera, 11);
  item.cameraIndex = -1;
  item.mirror = static_cast<std::int16_t>(ToInt32(reader.ReadNumber(0)));
}

// std::visit picks the overload by the type the target holds, so a new alternative in KeyTarget
// needs an overload here.
struct ApplyValue {
  CSettingsReader& reader;

  void operator()(std::monostate) const {}
  // The current value is the fallback, so a key with nothing after its '=' leaves the setting
  // unchanged.
  void operator()(float* setting) const { *setting = reader.ReadNumber(*setting); }
  // The number passes through float, which holds every integer exactly only up to 16,777,216.
  void operator()(std::int32_t* setting) const {
    *setting = ToInt32(reader.ReadNumber(static_cast<float>(*setting)));
  }
  void operator()(std::uint8_t* setting) const {
    *setting = ToByte(reader.ReadNumber(*setting));
  }
  // Unlike the numeric overloads, a missing value empties the setting instead of keeping it.
  void operator()(TextSetting setting) const { reader.ReadText(setting.buffer, setting.size); }
  void operator()(LineAction action) const {
    switch (action) {
      // The fallback is 1 here, not the current value.
      case LineAction::kScaleUnit: scaleUnit = reader.ReadNumber(1.0f); break;
      case LineAction::kClient: ReadClientLine(reader); break;
      case LineAction::kWindow: ReadWindowLine(reader); break;
    }
  }
};

// A line that no test matches changes nothing. Match leaves the position at the first value, so
// the visitor has to run before anything else moves it.
void ApplyKeyLine(CSettingsReader& reader) {
  for (const KeyTest& test : kKeyTests) {
    if (reader.Match(test.words[0], test.words[1], test.words[2])) {
      std::visit(ApplyValue{reader}, test.target);
      return;
    }
  }
}

}  // namespace

// View items are replaced by those of this file, while client lines are added to whatever
// g_clients already holds.
void ApplySettingsFile(CSettingsReader& reader, SettingsSource source, IVXQManager* bus) {
  g_viewItems.clear();
  std::string messageText;
  while (const char* line = reader.NextLine()) {
    // Section names arrive in lower case, so "[VXQ]" counts too, as does a longer name that
    // contains the word.
    if (reader.SectionContains("vxq")) {
      // NextLine prepared the section line before this call, so raw mode starts with the line
      // after it. Text behind the ']' is collected as well, but with its part before '=' in lower
      // case and any ';' comment cut off.
      reader.SetRaw(1);
      messageText += reader.position;
      messageText += '\n';
    } else if (!reader.SectionContains(nullptr) && std::strchr(line, '=')) {
      // Lines without '=' carry no value and are ignored.
      ApplyKeyLine(reader);
    }
  }
  // Posting comes after the loop, so every setting of the file is in place before the first
  // message goes out. The sections form one text because a message's path is read against the
  // context left by those before it. Without a bus the messages are dropped.
  if (bus && !messageText.empty()) PostSettingsMessages(messageText.c_str(), source, *bus);
}

int ReadSettingsFile(const char* path, const char* extension, SettingsSource source,
                     IVXQManager* bus) {
  // The reader is local, so the file stays open until the messages are posted and is closed on
  // return.
  CSettingsReader reader;
  if (!reader.Open(path, extension)) return 0;
  ApplySettingsFile(reader, source, bus);
  return 1;
}
