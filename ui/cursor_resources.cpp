#include "ui/cursor_resources.h"

#include <map>
#include <memory>
#include <string>

#include <wx/bitmap.h>
#include <wx/cursor.h>
#include <wx/image.h>

#include "ui/display.h"

namespace {

struct CursorEntry {
  CursorResource resource;
  std::unique_ptr<wxCursor> cursor;  // made on the first load
};

// Never destroyed, as the toolkit's stock cursors are not: a cursor may still be shown
// while the process ends, after static objects are gone.
std::map<std::string, CursorEntry>& Entries() {
  static auto* const entries = new std::map<std::string, CursorEntry>;
  return *entries;
}

std::unique_ptr<wxCursor> MakeCursor(const CursorResource& resource) {
  wxImage image = wxBitmap(resource.xpm).ConvertToImage();
  if (!image.IsOk()) return nullptr;
  image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, resource.hotspotX);
  image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, resource.hotspotY);
  auto cursor = std::make_unique<wxCursor>(image);
  return cursor->IsOk() ? std::move(cursor) : nullptr;
}

}  // namespace

void AddCursorResource(const CursorResource& resource) {
  if (!resource.name || !resource.xpm) return;
  Entries().try_emplace(resource.name, CursorEntry{resource, nullptr});
}

HCURSOR LoadCursor(std::nullptr_t, const char* name) {
  if (!name || !GuiStarted()) return nullptr;
  const auto found = Entries().find(name);
  if (found == Entries().end()) return nullptr;
  CursorEntry& entry = found->second;
  if (!entry.cursor) entry.cursor = MakeCursor(entry.resource);
  return entry.cursor.get();
}
