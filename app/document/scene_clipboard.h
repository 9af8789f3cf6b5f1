// Whole scenes on the clipboard: a scene table saved as a binary 3D file into one block
// under the private format, and read back from it.
#pragma once

#include <string>

#include "platform/win_types.h"

class CDskTbl;

// Texts of the failures, shown in an error box by the caller.
inline constexpr char kOpenClipboardFailed[] = "Open Clipboard failed";
inline constexpr char kWriteClipboardFailed[] = "Write Data to Clipboard failed!";
inline constexpr char kReadClipboardFailed[] = "Read Data from Clipboard failed!";

// Puts `table` on the clipboard as the only block, under `format`. False with `failure`
// set when the table could not be saved, the clipboard did not open or refused the block.
bool CopySceneToClipboard(CDskTbl& table, unsigned format, HWND owner, std::string& failure);

// Reads the block of `format` into `table`. False when there is none (`failure` empty:
// nothing to paste) or with `failure` set when the clipboard did not open or the block
// is no readable scene (the table is then cleared).
bool PasteSceneFromClipboard(CDskTbl& table, unsigned format, HWND owner, std::string& failure);
