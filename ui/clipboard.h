// The clipboard: blocks of bytes under registered format names. With the toolkit
// running it is the desktop's clipboard (other programs see the format by its name);
// without a display it is a clipboard inside the process. A block comes back with its
// true size. Blocks pass through as bytes; their readers check them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win_types.h"

// The id of a named format (the same id for the same name, from 0xC000 up); 0 for an
// empty name.
unsigned RegisterClipboardFormat(const std::string& name);

bool OpenClipboard(HWND owner);
bool CloseClipboard();
// Drops every block (the clipboard must be open).
bool EmptyClipboard();
// Puts a block under a registered format (the clipboard must be open). The block is kept
// as given: pass it with std::move to spare a copy.
bool SetClipboardData(unsigned format, std::vector<std::uint8_t> block);
// A block as the clipboard holds it, shared rather than copied.
using ClipboardBlock = std::shared_ptr<const std::vector<std::uint8_t>>;

// The block of a format, or nothing (the clipboard must be open).
std::optional<std::vector<std::uint8_t>> GetClipboardData(unsigned format);
// The same block without a copy (null when there is none): a block this process put on
// the clipboard is handed out as it is kept.
ClipboardBlock ShareClipboardData(unsigned format);
bool IsClipboardFormatAvailable(unsigned format);
