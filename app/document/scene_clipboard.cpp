/*
 * Moves a scene between its table and the clipboard as one block of bytes, written and read by the
 * table's own Save and Load. The clipboard is held open only for the exchange itself: copying
 * saves the table before opening it, and pasting loads the table after closing it.
 */
#include "app/document/scene_clipboard.h"

#include <cstdint>
#include <utility>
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
  // A copy would close the clipboard a second time.
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
  bool IsOpen() const { return open_; }

 private:
  bool open_;
};

}  // namespace

bool CopySceneToClipboard(CDskTbl& table, unsigned format, HWND owner, std::string& failure) {
  std::vector<std::uint8_t> block;
  // Saving comes first, so a table that cannot be saved leaves the clipboard's old content in
  // place.
  if (!table.Save("", &block) || block.empty()) {
    failure = kWriteClipboardFailed;
    return false;
  }
  OpenedClipboard clipboard(owner);
  if (!clipboard.IsOpen()) {
    failure = kOpenClipboardFailed;
    return false;
  }
  if (!EmptyClipboard() || !SetClipboardData(format, std::move(block))) {
    failure = kWriteClipboardFailed;
    return false;
  }
  return true;
}

bool PasteSceneFromClipboard(CDskTbl& table, unsigned format, HWND owner, std::string& failure) {
  ClipboardBlock block;
  {
    OpenedClipboard clipboard(owner);
    if (!clipboard.IsOpen()) {
      failure = kOpenClipboardFailed;
      return false;
    }
    block = ShareClipboardData(format);
  }
  // `failure` is not touched here, so the caller must pass it in empty to tell "nothing to paste"
  // from an error.
  if (!block) return false;
  if (!table.Load("", block.get())) {
    failure = kReadClipboardFailed;
    return false;
  }
  return true;
}
