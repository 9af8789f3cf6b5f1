#include "translation/lang_translator.h"

#include "translation/lang_system.h"
#include "translation/lang_text.h"
#include "xnode/xnode.h"

namespace {

// Passes over a static text's line ends, at most.
constexpr int kMaxBlankPasses = 100;

// Replaces `from` by `to` pass after pass while a pass replaced anything.
void ReplaceRepeatedly(std::string& text, const std::string& from, const std::string& to) {
  for (int pass = 0; pass < kMaxBlankPasses; ++pass) {
    bool replaced = false;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
      replaced = true;
    }
    if (!replaced) break;
  }
}

// A static text's translation: blanks off its ends and off its line ends.
std::string StaticText(std::string text) {
  const std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return {};
  text = text.substr(begin, text.find_last_not_of(' ') - begin + 1);
  ReplaceRepeatedly(text, " \n", "\n");
  ReplaceRepeatedly(text, "\n ", "\n");
  return text;
}

}  // namespace

struct CLangTranslator::Path {
  XNode src;  // the mirror's node of the table, in source texts
  XNode tgt;  // the language's node of the table, in source texts
};

CLangTranslator::CLangTranslator(LangWindow target) { Translate(target); }

CLangTranslator::CLangTranslator(LangMenu popup) { Translate(popup); }

void CLangTranslator::Load(const std::string& extra) {
  convert_ = static_cast<const char*>(DB["SYS.LANGUAGE.CONVERT"])[0] != '\0' ? 1 : 0;
  language_ = static_cast<const char*>(DB["SYS.LANGUAGE"]);
  if (!language_.empty()) rootKey_ = JoinKey("LANGUAGE." + language_, extra);
}

bool CLangTranslator::Resolve(const std::string& prefix, Path* path) {
  XNode table = DB[rootKey_.c_str()][prefix.c_str()];
  const int level = table.level();
  if (level < 2) return false;
  XNode language = table;
  for (int i = level; i > 1; --i) language = language["."];
  path->src = DB["LANG_SRC"];
  path->tgt = language;
  // Each component that shows a translation is led back to its source text.
  for (int i = 2; i <= level; ++i) {
    const std::string source = SourceKey(path->src, UnquoteKey(table.name(i)));
    path->src = path->src[MirrorKey(source).c_str()];
    path->tgt = path->tgt[QuoteKey(source).c_str()];
  }
  return true;
}

std::string CLangTranslator::SourceText(const std::string& text, const std::string& prefix) {
  Path path;
  if (!Resolve(prefix, &path)) return text;
  return SourceKey(path.src, text);
}

std::string CLangTranslator::Lookup(const std::string& text, const std::string& prefix) {
  std::string source = TrimmedText(text);
  if (source.empty()) return source;
  Path path;
  if (!Resolve(prefix, &path)) return source;
  source = SourceKey(path.src, source);
  // The last entry in sorted order whose name occurs in the text: Save As before Save.
  std::string translation;
  for (int i = path.tgt.count() - 1; i >= 0; --i) {
    XNode entry = path.tgt[i];
    if (source.find(UnquoteKey(entry.name(-1))) != std::string::npos) {
      translation = static_cast<const char*>(entry);
      break;
    }
  }
  if (convert_) translation = Transliterate(translation, language_);
  if (translation.empty()) return source;
  if (translation != source) path.src[MirrorKey(source).c_str()] = translation.c_str();
  return translation;
}

void CLangTranslator::Translate(LangWindow target) {
  Load("");
  if (!target) return;
  ILangWindows& windows = LangWindows();
  if (windows.IsFrameWindow(target) && TranslateMenu(windows.GetMenuBar(target), "MENU")) {
    windows.DrawMenuBar(target);
  }
  // The titles of the enclosing windows name the table; the outermost one (the main
  // frame, or the dialog itself) is not part of it.
  std::string chain;
  for (LangWindow w = target, up; (up = windows.GetParentOrOwner(w)) != nullptr; w = up) {
    chain = JoinKey(QuoteKey(WindowTextTrimmed(w)), chain);
  }
  rootKey_ += ".DIALOG." + chain;
  TranslateWindow(target, ".");
  for (LangWindow w = windows.GetFirstOfLevel(target); w; w = windows.GetNextWindow(w)) {
    if (windows.GetParentOrOwner(w) == target) TranslateWindow(w, "");
  }
}

void CLangTranslator::Translate(LangMenu popup) {
  Load("");
  TranslateMenu(popup, "MENU.POPUP");
}

int CLangTranslator::TranslateMenu(LangMenu menu, const std::string& prefix) {
  if (!menu) return 0;
  ILangWindows& windows = LangWindows();
  for (int p = 0; p < windows.GetMenuItemCount(menu); ++p) {
    const std::string translation = Lookup(windows.GetMenuItemText(menu, p), prefix);
    if (translation.empty()) continue;
    if (LangMenu submenu = windows.GetSubMenu(menu, p)) {
      TranslateMenu(submenu, JoinKey(prefix, QuoteKey(translation)));
    }
    const bool checked = windows.IsMenuItemChecked(menu, p);
    windows.SetMenuItemText(menu, p, translation);
    windows.CheckMenuItem(menu, p, checked);
  }
  return 1;
}

int CLangTranslator::TranslateWindow(LangWindow window, const std::string& prefix) {
  ILangWindows& windows = LangWindows();
  // Combo boxes and edits hold data (names, values), not texts of the program.
  if (!window || windows.IsComboBox(window) || windows.IsEdit(window)) return 0;
  const std::string text = WindowTextTrimmed(window);
  if (text.empty()) return 0;
  std::string translation = Lookup(text, prefix);
  if (windows.GetControlId(window) == kStaticTextId && translation.find('\t') == std::string::npos) {
    windows.SetStyle(window, windows.GetStyle(window) | kCentredTextStyle);
    windows.SetWindowText(window, StaticText(translation));
  } else if (translation != text) {
    windows.SetWindowText(window, translation);
  }
  const std::string childPrefix = JoinKey(prefix, QuoteKey(text));
  if (windows.IsPropertySheet(window)) {
    for (int tab = 0; tab < windows.GetTabCount(window); ++tab) {
      const std::string tabText = windows.GetTabText(window, tab).substr(0, 256);
      const std::string tabTranslation = Lookup(tabText, childPrefix);
      if (!tabText.empty() && !tabTranslation.empty()) windows.SetTabText(window, tab, tabTranslation);
    }
  }
  for (LangWindow child = windows.GetFirstChild(window); child; child = windows.GetNextWindow(child)) {
    TranslateWindow(child, childPrefix);
  }
  return 1;
}

std::string TranslateBoxText(const std::string& prefix, const std::string& text) {
  CLangTranslator translator;
  translator.Load(prefix);
  if (translator.RootKey().empty()) return {};
  const std::string translation = translator.Lookup(text, "");
  return translation == TrimmedText(text) ? std::string() : translation;
}
