#include "ui/clipboard.h"

#include <map>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "ui/display.h"

namespace {

constexpr unsigned kFirstRegisteredFormat = 0xC000;

struct ClipboardState {
  std::vector<std::string> names;  // index + 0xC000 = format id
  std::map<unsigned, std::vector<std::uint8_t>> blocks;  // the in-process clipboard
  bool open = false;
  bool toolkitOpen = false;
};

ClipboardState& State() {
  static ClipboardState state;
  return state;
}

const std::string* FormatName(unsigned format) {
  const auto& names = State().names;
  if (format < kFirstRegisteredFormat || format - kFirstRegisteredFormat >= names.size()) return nullptr;
  return &names[format - kFirstRegisteredFormat];
}

bool UseToolkit() { return State().toolkitOpen; }

}  // namespace

unsigned RegisterClipboardFormat(const std::string& name) {
  if (name.empty()) return 0;
  auto& names = State().names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return kFirstRegisteredFormat + static_cast<unsigned>(i);
  }
  names.push_back(name);
  return kFirstRegisteredFormat + static_cast<unsigned>(names.size() - 1);
}

bool OpenClipboard(HWND) {
  ClipboardState& state = State();
  if (state.open) return false;
  if (GuiStarted()) {
    if (!wxTheClipboard->Open()) return false;
    state.toolkitOpen = true;
  }
  state.open = true;
  return true;
}

bool CloseClipboard() {
  ClipboardState& state = State();
  if (!state.open) return false;
  if (state.toolkitOpen) wxTheClipboard->Close();
  state.open = false;
  state.toolkitOpen = false;
  return true;
}

bool EmptyClipboard() {
  ClipboardState& state = State();
  if (!state.open) return false;
  if (UseToolkit()) {
    wxTheClipboard->Clear();
  } else {
    state.blocks.clear();
  }
  return true;
}

bool SetClipboardData(unsigned format, const std::vector<std::uint8_t>& block) {
  ClipboardState& state = State();
  const std::string* name = FormatName(format);
  if (!state.open || !name) return false;
  if (!UseToolkit()) {
    state.blocks[format] = block;
    return true;
  }
  auto* data = new wxCustomDataObject(wxDataFormat(wxString::FromUTF8(*name)));
  data->SetData(block.size(), block.data());
  return wxTheClipboard->SetData(data);
}

std::optional<std::vector<std::uint8_t>> GetClipboardData(unsigned format) {
  ClipboardState& state = State();
  const std::string* name = FormatName(format);
  if (!state.open || !name) return std::nullopt;
  if (!UseToolkit()) {
    const auto found = state.blocks.find(format);
    if (found == state.blocks.end()) return std::nullopt;
    return found->second;
  }
  wxCustomDataObject data(wxDataFormat(wxString::FromUTF8(*name)));
  if (!wxTheClipboard->IsSupported(data.GetFormat()) || !wxTheClipboard->GetData(data)) return std::nullopt;
  const auto* bytes = static_cast<const std::uint8_t*>(data.GetData());
  return std::vector<std::uint8_t>(bytes, bytes + data.GetSize());
}

bool IsClipboardFormatAvailable(unsigned format) {
  const std::string* name = FormatName(format);
  if (!name) return false;
  if (!GuiStarted()) return State().blocks.count(format) != 0;
  const bool wasOpen = State().toolkitOpen;
  if (!wasOpen && !wxTheClipboard->Open()) return false;
  const bool available = wxTheClipboard->IsSupported(wxDataFormat(wxString::FromUTF8(*name)));
  if (!wasOpen) wxTheClipboard->Close();
  return available;
}
