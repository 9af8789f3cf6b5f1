/*
 * Converts between 8-bit text and wxString through one code page shared by the whole process. The
 * page first comes from the language of the environment and SetACP can replace it, which affects
 * later conversions only. One language table serves the lookup by locale name, the lookup by
 * identifier and the list of supported locales.
 */
#include "ui/text_codepage.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include <wx/strconv.h>

namespace {

struct Language {
  const char* code;  // ISO 639-1, as locale names start
  std::uint32_t lcid;
  int codePage;
};

// Entries with the same identifier must stay next to each other, as SupportedLocales compares an
// entry only with the last one it kept: "nb" and "no" share 0x0414 and give one locale.
constexpr Language kLanguages[] = {
    {"ar", 0x0401, 1256}, {"bg", 0x0402, 1251}, {"ca", 0x0403, 1252}, {"zh", 0x0804, 936},
    {"cs", 0x0405, 1250}, {"da", 0x0406, 1252}, {"de", 0x0407, 1252}, {"el", 0x0408, 1253},
    {"en", 0x0409, 1252}, {"es", 0x0C0A, 1252}, {"fi", 0x040B, 1252}, {"fr", 0x040C, 1252},
    {"he", 0x040D, 1255}, {"hu", 0x040E, 1250}, {"is", 0x040F, 1252}, {"it", 0x0410, 1252},
    {"ja", 0x0411, 932},  {"ko", 0x0412, 949},  {"nl", 0x0413, 1252}, {"nb", 0x0414, 1252},
    {"no", 0x0414, 1252}, {"pl", 0x0415, 1250}, {"pt", 0x0816, 1252}, {"ro", 0x0418, 1250},
    {"ru", 0x0419, 1251}, {"hr", 0x041A, 1250}, {"sk", 0x041B, 1250}, {"sq", 0x041C, 1250},
    {"sv", 0x041D, 1252}, {"th", 0x041E, 874},  {"tr", 0x041F, 1254}, {"id", 0x0421, 1252},
    {"uk", 0x0422, 1251}, {"be", 0x0423, 1251}, {"sl", 0x0424, 1250}, {"et", 0x0425, 1257},
    {"lv", 0x0426, 1257}, {"lt", 0x0427, 1257}, {"vi", 0x042A, 1258}, {"eu", 0x042D, 1252},
};

bool KnownCodePage(int codePage) {
  return codePage == 874 || codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 ||
         (codePage >= 1250 && codePage <= 1258);
}

// The number and the converter describe the same code page and have to change together.
struct CodePageState {
  CodePageState() {
    const int system = LocaleAnsiCodePage(GetSystemDefaultLangID());
    codePage = system ? system : 1252;
    conv = std::make_unique<wxCSConv>(wxString::Format("windows-%d", codePage));
  }
  int codePage;
  std::unique_ptr<wxCSConv> conv;
};

CodePageState& State() {
  // Built at first use, so a conversion made during static initialisation also finds it ready.
  static CodePageState state;
  return state;
}

}  // namespace

const std::vector<LocaleInfo>& SupportedLocales() {
  static const std::vector<LocaleInfo> locales = [] {
    std::vector<LocaleInfo> list;
    for (const Language& language : kLanguages) {
      if (list.empty() || list.back().lcid != language.lcid) list.push_back({language.lcid, language.codePage});
    }
    return list;
  }();
  return locales;
}

int LocaleAnsiCodePage(std::uint32_t lcid) {
  for (const Language& language : kLanguages) {
    // The low ten bits are the primary language, so 0x040A and 0x0C0A both reduce to 0x00A and
    // answer 1252.
    if ((language.lcid & 0x3FF) == (lcid & 0x3FF)) return language.codePage;
  }
  return 0;
}

std::uint32_t GetSystemDefaultLangID() {
  const char* name = nullptr;
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // The first variable that is not empty decides alone: LC_ALL=C gives US English even when LANG
    // names German.
    if (value && *value) {
      name = value;
      break;
    }
  }
  if (name) {
    for (const Language& language : kLanguages) {
      const std::size_t n = std::strlen(language.code);
      // The code must be the whole language part of the name: "de" and "de_DE.UTF-8" match "de",
      // while "deu" does not.
      if (std::strncmp(name, language.code, n) == 0 && (name[n] == '\0' || name[n] == '_' || name[n] == '.' || name[n] == '@')) {
        return language.lcid;
      }
    }
  }
  return 0x0409;
}

wxString WxFromAnsi(const std::string& text) {
  // A failed conversion gives an empty string, so an empty result for text that is not empty sends
  // the whole text, not just the bad bytes, to the one-for-one fallback.
  wxString converted(text.data(), *State().conv, text.size());
  // Bytes the code page leaves undefined are shown one for one.
  return converted.empty() && !text.empty() ? wxString::From8BitData(text.data(), text.size())
                                            : converted;
}

std::string AnsiFromWx(const wxString& text) {
  const wxCharBuffer bytes = text.mb_str(*State().conv);
  // An empty result counts as success only for an empty text. The explicit length keeps zero bytes
  // inside the text.
  if (bytes.data() && (bytes.length() > 0 || text.empty())) return std::string(bytes.data(), bytes.length());
  return std::string(text.To8BitData().data());
}

int GetACP() { return State().codePage; }

bool SetACP(int codePage) {
  if (!KnownCodePage(codePage)) return false;
  // The new converter is made and tested before the state is touched, so a refused code page
  // leaves the old one working.
  auto conv = std::make_unique<wxCSConv>(wxString::Format("windows-%d", codePage));
  if (!conv->IsOk()) return false;
  State().conv = std::move(conv);
  State().codePage = codePage;
  return true;
}
