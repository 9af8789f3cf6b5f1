// The "Scene Options" sheet on a desk: its cameras, objects, nodes and timing on four
// pages, written back into the desk when the user closes the sheet with OK.
#pragma once

#include <cstdint>

class CDskTbl;
class CWnd;

// Runs the sheet modally over `owner` on `desk`, opening on the page that was active
// when it was last closed with OK. Only a desk that holds node records gets the sheet:
// otherwise nothing happens and the answer is IDCANCEL. The answer of the sheet
// otherwise (IDOK, IDCANCEL, or -1 when it could not be shown).
std::intptr_t RunSceneOptions(CWnd* owner, CDskTbl* desk);
