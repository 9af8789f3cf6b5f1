/*
 * Holds the offscreen windows, the foreground choice and the key states in one table, and
 * implements the global window and keyboard queries. A window's handle is the address of its own
 * record, and its image is sized from its client rectangle in screen coordinates. IsWindow,
 * GetClientRect and ClientToScreen all rest on WindowClientOnScreen, while GetForegroundWindow
 * asks the table first and the registered backend second.
 */
#include "gfx/offscreen_windows.h"

#include <array>
#include <map>
#include <memory>

#include "gfx/gfx_world.h"
#include "gfx/window_backend.h"

namespace gfx {
namespace {

struct OffscreenWindow {
  RECT client{};
  WindowImage image;
};

struct WindowTable {
  std::map<HWND, std::unique_ptr<OffscreenWindow>> windows;
  HWND foreground = nullptr;
  std::array<bool, 256> keys{};
  int desktopTag = 0;  // its address is the desktop window's handle
};

WindowTable& Table() {
  static WindowTable table;
  return table;
}

int DesktopBytesPerPixel() {
  const World& world = CurrentWorld();
  if (world.drivers.empty()) return 4;
  const DWORD bits = world.drivers.front().desktop.bits;
  return bits == 16 ? 2 : bits == 8 ? 1 : 4;
}

// Inverted rectangles count as empty. A client of {10, 10, 110, 60} on a 32-bit desktop gives 100
// x 50 pixels and 20000 zeroed bytes. The desktop depth is read only here, so a later change of
// world leaves existing images in their old format.
void SizeImage(OffscreenWindow& window) {
  WindowImage& image = window.image;
  image.width = std::max<LONG>(0, window.client.right - window.client.left);
  image.height = std::max<LONG>(0, window.client.bottom - window.client.top);
  image.bytesPerPixel = DesktopBytesPerPixel();
  image.pixels.assign(static_cast<size_t>(image.width) * image.height * image.bytesPerPixel, 0);
}

}  // namespace

HWND CreateOffscreenWindow(const RECT& clientOnScreen) {
  auto window = std::make_unique<OffscreenWindow>();
  window->client = clientOnScreen;
  SizeImage(*window);
  // Taken before the move below, which leaves window empty.
  HWND handle = window.get();
  Table().windows.emplace(handle, std::move(window));
  return handle;
}

void DestroyOffscreenWindow(HWND window) {
  WindowTable& table = Table();
  table.windows.erase(window);
  // Keeps GetForegroundWindow from returning the handle of a destroyed window.
  if (table.foreground == window) table.foreground = nullptr;
}

void PlaceOffscreenWindow(HWND window, const RECT& clientOnScreen) {
  auto it = Table().windows.find(window);
  if (it == Table().windows.end()) return;
  const RECT old = it->second->client;
  it->second->client = clientOnScreen;
  // A plain move keeps the pixels; only a changed width or height reallocates and clears them.
  if (old.right - old.left != clientOnScreen.right - clientOnScreen.left ||
      old.bottom - old.top != clientOnScreen.bottom - clientOnScreen.top)
    SizeImage(*it->second);
}

// The handle is stored unchecked. Null hands the answer of GetForegroundWindow back to the
// backend.
void SetForegroundOffscreenWindow(HWND window) { Table().foreground = window; }

// The pointer lasts until the window is destroyed; a resize may also move the pixel storage inside
// it.
WindowImage* OffscreenWindowImage(HWND window) {
  auto it = Table().windows.find(window);
  return it == Table().windows.end() ? nullptr : &it->second->image;
}

bool OffscreenClientOnScreen(HWND window, RECT* out) {
  WindowTable& table = Table();
  // The desktop has no entry in the map, so it is answered separately; without drivers its
  // rectangle is empty but the call still succeeds.
  if (window == &table.desktopTag) {
    const World& world = CurrentWorld();
    const DisplayModeConfig desktop = world.drivers.empty() ? DisplayModeConfig{} : world.drivers.front().desktop;
    *out = RECT{0, 0, static_cast<LONG>(desktop.width), static_cast<LONG>(desktop.height)};
    return true;
  }
  auto it = table.windows.find(window);
  if (it == table.windows.end()) return false;
  *out = it->second->client;
  return true;
}

void SetKeyDown(int virtualKey, bool down) {
  if (virtualKey >= 0 && virtualKey < 256) Table().keys[static_cast<size_t>(virtualKey)] = down;
}

}  // namespace gfx

BOOL IsWindow(HWND window) {
  RECT ignored;
  return window && gfx::WindowClientOnScreen(window, &ignored);
}

// The result is relative to the client area itself: {10, 20, 110, 70} on screen becomes {0, 0,
// 100, 50}.
BOOL GetClientRect(HWND window, RECT* out) {
  RECT onScreen;
  if (!out || !gfx::WindowClientOnScreen(window, &onScreen)) return 0;
  *out = RECT{0, 0, onScreen.right - onScreen.left, onScreen.bottom - onScreen.top};
  return 1;
}

BOOL ClientToScreen(HWND window, POINT* point) {
  RECT onScreen;
  if (!point || !gfx::WindowClientOnScreen(window, &onScreen)) return 0;
  point->x += onScreen.left;
  point->y += onScreen.top;
  return 1;
}

HWND GetDesktopWindow() { return &gfx::Table().desktopTag; }

HWND GetForegroundWindow() {
  if (HWND offscreen = gfx::Table().foreground) return offscreen;
  const gfx::WindowBackend& backend = gfx::RegisteredWindowBackend();
  return backend.foreground ? backend.foreground() : nullptr;
}

std::int16_t GetAsyncKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey >= 256) return 0;
  // The cast makes a pressed key negative, so callers can test the sign or bit 15.
  return gfx::Table().keys[static_cast<size_t>(virtualKey)] ? static_cast<std::int16_t>(0x8000) : 0;
}
