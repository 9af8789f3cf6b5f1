// What a window is, for code that treats windows by kind without the toolkit: controls
// that hold data rather than texts of the program, and the top-level windows.
#pragma once

#include <vector>

class CWnd;

// A combo box or choice list.
bool IsComboBoxWindow(const CWnd* window);
// A text entry (also one with a spin button).
bool IsEditWindow(const CWnd* window);
// The top-level windows the layer knows, in the toolkit's order.
std::vector<CWnd*> TopLevelWindows();
