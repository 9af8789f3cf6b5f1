// The program's own cursors: "CUR_CROSS" (flying), "CUR_DRAG" (flying in local mode) and
// "CUR_LR" (flying in horizontal mode).
#pragma once

// Makes them loadable by name through the UI layer (LoadCursor); repeated calls add
// nothing.
void AddControlCursors();
