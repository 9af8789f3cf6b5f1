// Window styles of controls as dialog templates give them. A control's object in a
// resource file carries its styles beside the toolkit's own, as names or numbers joined
// by '|':
//   <object class="wxSpinButton" name="1115"><winstyle>UDS_AUTOBUDDY|UDS_SETBUDDYINT</winstyle>
// The control's window holds them from the moment the dialog is built (GetStyle), and a
// class that takes the control over keeps them. Styles with a toolkit counterpart are kept
// in step with it: SS_CENTER on static texts, BS_ICON on buttons (the text is kept but
// not shown).
#pragma once

#include <cstdint>
#include <string>

class wxWindow;

// The styles `text` names; false (with the known names still taken) when a part of it is
// neither a known name nor a number.
bool ParseWindowStyle(const std::string& text, std::uint32_t* style);

// `style` with the bits that have a toolkit counterpart read from `window`.
std::uint32_t StyleWithToolkit(const wxWindow* window, std::uint32_t style);
// Gives `window` the toolkit counterparts of `style`.
void ApplyStyleToToolkit(wxWindow* window, std::uint32_t style);
