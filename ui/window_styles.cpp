/*
 * Turns style text into bits and carries two of those bits to and from toolkit windows. Parsing
 * splits the text at the bars and resolves each part by name first, then as a number. For static
 * texts and buttons the toolkit's own flag is the authority when styles are read, and is rewritten
 * when they are applied; other bits pass through untouched.
 */
#include "ui/window_styles.h"

#include <wx/anybutton.h>
#include <wx/stattext.h>

#include "ui/animate_ctrl.h"
#include "ui/button.h"
#include "ui/spin_button_ctrl.h"
#include "ui/wnd.h"

namespace {

struct NamedStyle {
  const char* name;
  std::uint32_t value;
};

// The styles the layer's controls act on.
constexpr NamedStyle kNames[] = {
    {"SS_CENTER", SS_CENTER},         {"BS_ICON", BS_ICON},
    {"UDS_WRAP", UDS_WRAP},           {"UDS_SETBUDDYINT", UDS_SETBUDDYINT},
    {"UDS_AUTOBUDDY", UDS_AUTOBUDDY}, {"UDS_HORZ", UDS_HORZ},
    {"ACS_CENTER", ACS_CENTER},       {"ACS_TRANSPARENT", ACS_TRANSPARENT},
    {"ACS_AUTOPLAY", ACS_AUTOPLAY},
};

bool ParsePart(const std::string& part, std::uint32_t* value) {
  for (const NamedStyle& named : kNames) {
    if (part == named.name) {
      *value = named.value;
      return true;
    }
  }
  unsigned long number = 0;
  // Base 0 takes the base from the prefix: "0x10" gives 16, "010" gives 8. The upper bound matters
  // where unsigned long has 64 bits, as the cast would drop the high ones.
  if (!part.empty() && wxString(part).ToULong(&number, 0) && number <= 0xFFFFFFFFu) {
    *value = static_cast<std::uint32_t>(number);
    return true;
  }
  return false;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// GTK shows the text of a button beside its image; a button with BS_ICON keeps its text
// (GetWindowText, translations) and shows the icon alone. The toolkit draws no text
// while the button has wxBU_NOTEXT, but keeps what it drew before: the drawn text is
// emptied first.
void ShowButtonText(wxAnyButton* button, bool show) {
  if (show == !button->HasFlag(wxBU_NOTEXT)) return;
  const wxString text = button->GetLabel();
  if (show) {
    button->SetWindowStyleFlag(button->GetWindowStyleFlag() & ~wxBU_NOTEXT);
  } else {
    // The label is emptied while the button still draws text; the copy taken above is put back
    // once the flag is set.
    button->SetLabel(wxString());
    button->SetWindowStyleFlag(button->GetWindowStyleFlag() | wxBU_NOTEXT);
  }
  button->SetLabel(text);
  button->InvalidateBestSize();
  button->Refresh();
}

}  // namespace

bool ParseWindowStyle(const std::string& text, std::uint32_t* style) {
  bool known = true;
  std::size_t start = 0;
  // With "UDS_WRAP|0x4" the bar is at 8, the next part starts at 9 and ends at the size, 12, and
  // start becomes 13, which ends the loop. Because start may equal the size, empty text or a
  // trailing bar yields an empty part and the result is false. Bits are added to *style, never
  // cleared.
  while (start <= text.size()) {
    const std::size_t bar = std::min(text.find('|', start), text.size());
    std::uint32_t value = 0;
    if (ParsePart(Trimmed(text.substr(start, bar - start)), &value)) {
      *style |= value;
    } else {
      known = false;
    }
    start = bar + 1;
  }
  return known;
}

// The toolkit's flag overrides the bit in `style` both ways, setting or clearing it. A null window
// fails both casts and returns `style` unchanged.
std::uint32_t StyleWithToolkit(const wxWindow* window, std::uint32_t style) {
  if (auto* label = dynamic_cast<const wxStaticText*>(window)) {
    return label->HasFlag(wxALIGN_CENTRE_HORIZONTAL) ? style | SS_CENTER : style & ~SS_CENTER;
  }
  if (auto* button = dynamic_cast<const wxAnyButton*>(window)) {
    return button->HasFlag(wxBU_NOTEXT) ? style | BS_ICON : style & ~BS_ICON;
  }
  return style;
}

void ApplyStyleToToolkit(wxWindow* window, std::uint32_t style) {
  if (auto* label = dynamic_cast<wxStaticText*>(window)) {
    // All alignment bits go first so that centring never combines with another alignment; without
    // SS_CENTER the text ends up left-aligned.
    long flags = label->GetWindowStyleFlag() & ~(wxALIGN_LEFT | wxALIGN_CENTRE_HORIZONTAL | wxALIGN_RIGHT);
    if (style & SS_CENTER) flags |= wxALIGN_CENTRE_HORIZONTAL;
    label->SetWindowStyleFlag(flags);
    label->Refresh();
  } else if (auto* button = dynamic_cast<wxAnyButton*>(window)) {
    ShowButtonText(button, !(style & BS_ICON));
  }
}
