/*
 * Converts between 8-bit text and wxString through one process-wide converter, which starts as
 * Windows-1252 and is replaced by SetACP. Both directions fall back to a byte-for-byte conversion
 * when the converter yields nothing.
 */
#include "platform/ui/text_codepage.h"

#include <memory>

#include <wx/strconv.h>

namespace {

struct CodePageState {
  int codePage = 1252;
  std::unique_ptr<wxCSConv> conv = std::make_unique<wxCSConv>("windows-1252");
};

CodePageState& State() {
  static CodePageState state;
  return state;
}

}  // namespace

wxString WxFromAnsi(const std::string& text) {
  wxString converted(text.data(), *State().conv, text.size());
  // Bytes the code page leaves undefined are shown one for one.
  return converted.empty() && !text.empty() ? wxString::From8BitData(text.data(), text.size())
                                            : converted;
}

std::string AnsiFromWx(const wxString& text) {
  const wxCharBuffer bytes = text.mb_str(*State().conv);
  // An empty result counts as a failure only if the text was not empty.
  if (bytes.data() && (bytes.length() > 0 || text.empty())) return std::string(bytes.data(), bytes.length());
  return std::string(text.To8BitData().data());
}

int GetACP() { return State().codePage; }

bool SetACP(int codePage) {
  const bool windows = codePage == 874 || (codePage >= 1250 && codePage <= 1258);
  if (!windows) return false;
  // The new converter is tried before the state changes, so a refused code page leaves the old
  // number and converter paired.
  auto conv = std::make_unique<wxCSConv>(wxString::Format("windows-%d", codePage));
  if (!conv->IsOk()) return false;
  State().conv = std::move(conv);
  State().codePage = codePage;
  return true;
}
