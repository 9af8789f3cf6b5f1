// Windows on the test's X display (xvfb-run sets DISPLAY), driven as a user would: found
// through xdotool, seen through ImageMagick's screenshot of the window, given keys, mouse
// motion, clicks and wheel turns through the XTest extension (xdotool without --window,
// after moving the focus or the pointer to the window). Window ids are X ids in decimal.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/rgb_image.h"

namespace xdisplay {

// The standard output of a shell command; empty when it cannot run.
inline std::string CommandOutput(const std::string& command) {
  std::string out;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[512];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// Runs xdotool with `arguments`; true when it succeeds. A step that cannot finish (a
// focus or motion waited for on a window that went away) fails after 10 s.
inline bool Xdotool(const std::string& arguments) {
  return std::system(("timeout 10 xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

inline std::vector<unsigned long> WindowIds(const std::string& searchArguments) {
  std::vector<unsigned long> ids;
  std::istringstream out(CommandOutput("xdotool search " + searchArguments + " 2>/dev/null"));
  for (unsigned long id; out >> id;) ids.push_back(id);
  return ids;
}

// The visible windows of process `pid` (those that carry its id as _NET_WM_PID, as
// toolkit windows do), in stacking order.
inline std::vector<unsigned long> WindowsOf(pid_t pid) {
  return WindowIds("--onlyvisible --pid " + std::to_string(pid));
}

// The visible windows whose title matches the regular expression `title`.
inline std::vector<unsigned long> WindowsNamed(const std::string& title) {
  return WindowIds("--onlyvisible --name '" + title + "'");
}

// Polls `find` until it gives windows or `limit` passes: the last window it gave, 0 when
// none came.
template <typename Find>
unsigned long WaitForWindow(Find find, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const std::vector<unsigned long> ids = find();
    if (!ids.empty()) return ids.back();
    if (std::chrono::steady_clock::now() > deadline) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;  // on the screen
};

inline Geometry WindowGeometry(unsigned long window) {
  Geometry g;
  const std::string id = std::to_string(window);
  std::istringstream out(CommandOutput("xdotool getwindowgeometry --shell " + id + " 2>/dev/null"));
  for (std::string line; std::getline(out, line);) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    const int value = std::atoi(line.c_str() + equals + 1);
    if (key == "X") g.x = value;
    if (key == "Y") g.y = value;
    if (key == "WIDTH") g.width = value;
    if (key == "HEIGHT") g.height = value;
  }
  return g;
}

inline std::string WindowTitle(unsigned long window) {
  std::string title = CommandOutput("xdotool getwindowname " + std::to_string(window) + " 2>/dev/null");
  if (!title.empty() && title.back() == '\n') title.pop_back();
  return title;
}

// What the window shows now, as the X server holds it (its children included).
inline RgbImage Screenshot(unsigned long window) {
  return ReadPpmFrom("import -window " + std::to_string(window) + " -depth 8 ppm:- 2>/dev/null");
}

// Screenshots of the window every 50 ms until `shows` (bool of an RgbImage) holds for one
// or `limit` passes: the last one taken, for the test to judge with its messages. A view
// draws after the event that changed it; this waits for the drawing.
template <typename Shows>
RgbImage WaitForScreenshot(unsigned long window, Shows shows,
                           std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    RgbImage shot = Screenshot(window);
    if ((!shot.Empty() && shows(shot)) || std::chrono::steady_clock::now() > deadline) return shot;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// Gives the window the keyboard focus and presses `keys` through XTest, xdotool's key
// names separated by blanks ("ctrl+o", "Escape", "Left Left", "a").
inline bool PressKeys(unsigned long window, const std::string& keys) {
  return Xdotool("windowfocus --sync " + std::to_string(window)) && Xdotool("key --delay 20 " + keys);
}

// Types `text` into the window through XTest.
inline bool TypeText(unsigned long window, const std::string& text) {
  return Xdotool("windowfocus --sync " + std::to_string(window)) && Xdotool("type --delay 20 '" + text + "'");
}

// Moves the pointer to (x, y) of the window.
inline bool MoveMouse(unsigned long window, int x, int y) {
  return Xdotool("mousemove --sync --window " + std::to_string(window) + " " + std::to_string(x) + " " +
                 std::to_string(y));
}

// Clicks button 1 (left), 2 (middle) or 3 (right) at (x, y) of the window; `count` 2
// double-clicks.
inline bool Click(unsigned long window, int x, int y, int button = 1, int count = 1) {
  return MoveMouse(window, x, y) &&
         Xdotool("click --repeat " + std::to_string(count) + " --delay 80 " + std::to_string(button));
}

// Turns the wheel at (x, y) of the window by `notches`: positive away from the user
// (button 4), negative toward the user (button 5).
inline bool Wheel(unsigned long window, int x, int y, int notches) {
  if (notches == 0) return MoveMouse(window, x, y);
  return MoveMouse(window, x, y) && Xdotool("click --repeat " + std::to_string(std::abs(notches)) +
                                            " --delay 30 " + (notches > 0 ? "4" : "5"));
}

// Presses `button` at (x0, y0) of the window, moves the pointer to (x1, y1) in `steps`
// steps and lets go there.
inline bool Drag(unsigned long window, int x0, int y0, int x1, int y1, int button = 1, int steps = 8) {
  if (!MoveMouse(window, x0, y0) || !Xdotool("mousedown " + std::to_string(button))) return false;
  bool moved = true;
  for (int i = 1; i <= steps && moved; ++i) {
    moved = MoveMouse(window, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
  }
  return Xdotool("mouseup " + std::to_string(button)) && moved;
}

}  // namespace xdisplay
