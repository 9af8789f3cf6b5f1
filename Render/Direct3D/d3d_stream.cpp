// The render object as a bus stream: the RENDER messages, the single-letter keyboard
// switches of the render settings, and the video-memory box.
#include <cstdio>
#include <cstring>

#include "Render/Direct3D/d3d_render.h"
#include "Render/Direct3D/render_settings.h"
#include "Render/Direct3D/render_step.h"
#include "base/trace.h"
#include "gfx/offscreen_windows.h"
#include "platform/message_box.h"
#include "platform/virtual_keys.h"
#include "vxq/bus_manager.h"

namespace {

// Any nonzero value counts as on, so a field holding 3 goes to 0 and then to 1, not back to 3.
template <class Field>
void Toggle(Field& field) {
  field = field == 0 ? 1 : 0;
}

// One line of the memory box: used and total megabytes and the used share, whose
// product with 100 is taken in 64 bits so cards past 42 MB do not overflow it.
void MemoryLine(IDirectDraw4* directDraw, DWORD caps, const char* format, char* line, std::size_t size) {
  // Emptied first, so a failed memory query leaves a blank line in the box instead of
  // uninitialised characters.
  line[0] = '\0';
  DDSCAPS2 query{caps, 0, 0, 0};
  DWORD total = 0, available = 0;
  if (FAILED(directDraw->GetAvailableVidMem(&query, &total, &available))) return;
  const std::uint64_t used = static_cast<std::uint64_t>(total) - available;
  // With 8 MB in total and 6 MB free, used is 2 MB and the line shows 2/8Mb (25%). A total of 0
  // gives a share of 0 instead of a division by zero.
  const double share = total == 0 ? 0.0 : static_cast<double>(used * 100) / static_cast<double>(total);
  std::snprintf(line, size, format, static_cast<int>(used >> 20), static_cast<int>(total >> 20), share);
}

}  // namespace

int ID3DRender::init(const char* name, HWND) {
  streamName = name ? name : "";
  return 0;
}

// Path element 0 must equal the stream name and element 1 selects the command. Messages for other
// streams and unknown commands are ignored, and the result is 0 in every case.
int ID3DRender::onMessage() {
  if (!manager || !manager->path) return 0;
  if (std::strcmp(manager->path->get(0, MessagePath::kAbsolute), streamName.c_str()) != 0) return 0;
  const char* command = manager->path->get(1, MessagePath::kAbsolute);
  if (std::strcmp(command, "MIPMAP") == 0) {
    g_textureSettings.mipMapping = manager->getByte();
    ApplyStates();
  } else if (std::strcmp(command, "MORPH") == 0) {
    CSceneStuff* group = Find(0);
    if (!group) return 0;
    // Separate statements fix the reading order as target, source, seconds; as arguments of one
    // call their evaluation order would be unspecified.
    const std::string target = manager->getString();
    const std::string source = manager->getString();
    const float seconds = manager->getFloat();
    CD3DResult result = group->Morph(target.c_str(), source.c_str(), seconds);
    // A failed morph is traced and the last error is then reset, so it does not linger as the
    // render object's error.
    if (Failed(result)) {
      TraceMessage("%s", result.text.c_str());
      g_renderLastError = CD3DResult();
    }
  }
  return 0;
}

// Acts on key presses without Ctrl. For letters the virtual key code equals the capital's
// character code, so Shift and Caps Lock make no difference.
int ID3DRender::systemMessage(MSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN || GetAsyncKeyState(static_cast<int>(VK_CONTROL)) != 0) return 0;
  const unsigned key = static_cast<unsigned>(msg->wParam);
  TraceMessage("ID3DRender::systemMessage WM_KEYDOWN %X(%c)\n", key, static_cast<char>(key & 0xFF));
  switch (key & 0xFF) {
    case 'A': Toggle(g_renderSettings.antialias); break;
    case 'E': Toggle(g_renderSettings.sendToExternalTarget); break;
    case 'F': Toggle(g_environmentSettings.fogEnable); break;
    case 'N': Toggle(g_renderSettings.renderOff); break;
    case 'P': Toggle(g_textureSettings.perspectiveCorrect); break;
    case 'Q': ShowMemoryInfo(); break;
    case 'S': Toggle(g_renderSettings.specular); break;
    case 'W': g_renderSettings.fillMode = g_renderSettings.fillMode <= 2 ? 3 : 2; break;
    case 'X': Toggle(g_renderSettings.textures); break;
    case 'Z': Toggle(g_renderSettings.zBuffer); break;
    // Other keys leave here, so they do not cause the states to be applied again.
    default: return 0;
  }
  ApplyStates();
  return 0;
}

void ID3DRender::ShowMemoryInfo() {
  if (!directDraw_) return;
  char texture[128], local[128], system[128];
  MemoryLine(directDraw_, DDSCAPS_TEXTURE, "Texture memory usage: %d/%dMb (%0.0f%%)", texture, sizeof texture);
  MemoryLine(directDraw_, DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM, "Video (local) memory usage: %d/%dMb (%0.0f%%)",
             local, sizeof local);
  MemoryLine(directDraw_, DDSCAPS_VIDEOMEMORY | DDSCAPS_NONLOCALVIDMEM,
             "Video (system) memory usage: %d/%dMb (%0.0f%%)", system, sizeof system);
  char text[400];
  // Three lines of at most 127 characters, two line breaks and the terminator need 384 bytes,
  // which fit in 400.
  std::snprintf(text, sizeof text, "%s\n%s\n%s", texture, local, system);
  ShowMessageBox(GetForegroundWindow(), text, "Memory Info", MB_ICONWARNING);
}
