/*
 * Hands out ids for format names and moves blocks of bytes in and out of one of two stores: a map
 * inside the process or the toolkit's clipboard. OpenClipboard picks the store by whether the GUI
 * has started, and the choice holds until CloseClipboard. Setting, reading and emptying work only
 * in between, and only for ids that RegisterClipboardFormat gave out. Blocks are shared and
 * constant, so one can sit in the store and with several readers at once. All of it hangs on a
 * single state object.
 */
#include "ui/clipboard.h"

#include <cstring>
#include <map>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "ui/display.h"

namespace {

constexpr unsigned kFirstRegisteredFormat = 0xC000;

class OwnBlock;

struct ClipboardState {
  std::vector<std::string> names;  // index + 0xC000 = format id
  std::map<unsigned, ClipboardBlock> blocks;  // the in-process clipboard
  // The blocks this process put on the desktop clipboard, while the toolkit holds them.
  std::map<unsigned, const OwnBlock*> ownBlocks;
  bool open = false;
  // Set only along with `open`: the toolkit's clipboard is held as well and must be closed with
  // ours.
  bool toolkitOpen = false;
};

// Never destroyed: the toolkit may delete its blocks at its own shutdown, late in the exit.
ClipboardState& State() {
  static ClipboardState* state = new ClipboardState;
  return *state;
}

// A block this process put on the desktop clipboard. The toolkit serves other programs
// from it and deletes it when the clipboard passes to another owner or is emptied; until
// then a read by this process takes the bytes from here, without their way through the
// display server.
class OwnBlock : public wxDataObjectSimple {
 public:
  OwnBlock(const wxDataFormat& format, unsigned id, ClipboardBlock bytes)
      : wxDataObjectSimple(format), id_(id), bytes_(std::move(bytes)) {
    // A newer block of the same format takes over the entry.
    State().ownBlocks[id_] = this;
  }
  ~OwnBlock() override {
    auto& own = State().ownBlocks;
    const auto found = own.find(id_);
    // When a block is replaced, its successor may have registered before the old one is deleted;
    // the comparison keeps the successor's entry in place.
    if (found != own.end() && found->second == this) own.erase(found);
  }
  size_t GetDataSize() const override { return bytes_->size(); }
  bool GetDataHere(void* buffer) const override {
    // The data pointer of an empty vector may be null, which memcpy must not be given even for
    // zero bytes.
    if (!bytes_->empty()) std::memcpy(buffer, bytes_->data(), bytes_->size());
    return true;
  }
  // The bytes are fixed when the block is made, so the toolkit cannot write into it.
  bool SetData(size_t, const void*) override { return false; }
  const ClipboardBlock& Bytes() const { return bytes_; }

 private:
  unsigned id_;
  ClipboardBlock bytes_;
};

// Null for an id that was never handed out. With two names registered 0xC001 gives the second and
// 0xC002 gives null. The lower bound is tested first so that the unsigned subtraction cannot wrap.
// The pointer holds until the next new name is registered, which may move the list.
const std::string* FormatName(unsigned format) {
  const auto& names = State().names;
  if (format < kFirstRegisteredFormat || format - kFirstRegisteredFormat >= names.size()) return nullptr;
  return &names[format - kFirstRegisteredFormat];
}

// Asks how the clipboard was opened, not whether the GUI runs now, so one session stays with one
// store.
bool UseToolkit() { return State().toolkitOpen; }

}  // namespace

unsigned RegisterClipboardFormat(const std::string& name) {
  if (name.empty()) return 0;
  auto& names = State().names;
  // Names are compared exactly and never removed, so an id stays good for the life of the process.
  // The first name gets 0xC000, the next 0xC001.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return kFirstRegisteredFormat + static_cast<unsigned>(i);
  }
  names.push_back(name);
  return kFirstRegisteredFormat + static_cast<unsigned>(names.size() - 1);
}

// Does not nest: a second open fails until the first is closed. If the toolkit's clipboard cannot
// be had, the state stays closed.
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

bool SetClipboardData(unsigned format, std::vector<std::uint8_t> block) {
  ClipboardState& state = State();
  const std::string* name = FormatName(format);
  if (!state.open || !name) return false;
  auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(block));
  if (!UseToolkit()) {
    state.blocks[format] = std::move(shared);
    return true;
  }
  // The toolkit owns the new block from here on and deletes it.
  return wxTheClipboard->SetData(new OwnBlock(wxDataFormat(wxString::FromUTF8(*name)), format, std::move(shared)));
}

// Looks in the in-process map, or else first among this process's own blocks and then at what
// another program offers. Only that last case copies the bytes, since the toolkit's object ends
// with this call.
ClipboardBlock ShareClipboardData(unsigned format) {
  ClipboardState& state = State();
  const std::string* name = FormatName(format);
  if (!state.open || !name) return nullptr;
  if (!UseToolkit()) {
    const auto found = state.blocks.find(format);
    return found == state.blocks.end() ? nullptr : found->second;
  }
  if (const auto own = state.ownBlocks.find(format); own != state.ownBlocks.end()) return own->second->Bytes();
  wxCustomDataObject data(wxDataFormat(wxString::FromUTF8(*name)));
  if (!wxTheClipboard->IsSupported(data.GetFormat()) || !wxTheClipboard->GetData(data)) return nullptr;
  const auto* bytes = static_cast<const std::uint8_t*>(data.GetData());
  return std::make_shared<const std::vector<std::uint8_t>>(bytes, bytes + data.GetSize());
}

// Always a copy the caller may change. An empty block comes back as an empty vector, a missing one
// as nullopt.
std::optional<std::vector<std::uint8_t>> GetClipboardData(unsigned format) {
  const ClipboardBlock block = ShareClipboardData(format);
  if (!block) return std::nullopt;
  return *block;
}

bool IsClipboardFormatAvailable(unsigned format) {
  const std::string* name = FormatName(format);
  if (!name) return false;
  if (!GuiStarted()) return State().blocks.count(format) != 0;
  // Works with the clipboard open or closed: it is opened just for the question if need be, and
  // closed again only in that case, so a caller's open session survives. A clipboard that cannot
  // be opened counts as not having the format.
  const bool wasOpen = State().toolkitOpen;
  if (!wasOpen && !wxTheClipboard->Open()) return false;
  const bool available = wxTheClipboard->IsSupported(wxDataFormat(wxString::FromUTF8(*name)));
  if (!wasOpen) wxTheClipboard->Close();
  return available;
}
