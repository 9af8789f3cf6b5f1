#include "app/document/scene_clipboard.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "ui/clipboard.h"
#include "vxq/dsk_table.h"

namespace {

// Closes the clipboard however the exchange ends.
class OpenedClipboard {
 public:
  explicit OpenedClipboard(HWND owner) : open_(OpenClipboard(owner)) {}
  ~OpenedClipboard() {
    if (open_) CloseClipboard();
  }
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
  bool IsOpen() const { return open_; }

 private:
  bool open_;
};

}  // namespace

bool CopySceneToClipboard(CDskTbl& table, unsigned format, HWND owner, std::string& failure) {
  std::vector<std::uint8_t> block;
  if (!table.Save("", &block) || block.empty()) {
    failure = kWriteClipboardFailed;
    return false;
  }
  OpenedClipboard clipboard(owner);
  if (!clipboard.IsOpen()) {
    failure = kOpenClipboardFailed;
    return false;
  }
  if (!EmptyClipboard() || !SetClipboardData(format, block)) {
    failure = kWriteClipboardFailed;
    return false;
  }
  return true;
}

bool PasteSceneFromClipboard(CDskTbl& table, unsigned format, HWND owner, std::string& failure) {
  std::optional<std::vector<std::uint8_t>> block;
  {
    OpenedClipboard clipboard(owner);
    if (!clipboard.IsOpen()) {
      failure = kOpenClipboardFailed;
      return false;
    }
    block = GetClipboardData(format);
  }
  if (!block) return false;
  if (!table.Load("", &*block)) {
    failure = kReadClipboardFailed;
    return false;
  }
  return true;
}
