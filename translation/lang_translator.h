// One act of translation: the texts of a window with its controls, or of a menu, looked
// up in the current language's tables of the tree database (LANGUAGE.<language>), below
// a key path saying where they are shown (MENU, MENU.POPUP, DIALOG.<titles>). The mirror
// LANG_SRC keeps the source text behind each translation shown, so shown texts can be
// translated again, into the same or another language.
#pragma once

#include <string>

#include "vxq/export.h"
#include "vxq/lang_windows.h"

class VXQ_EXPORT CLangTranslator {
 public:
  // A translator over no target: Load() gives it the current language.
  CLangTranslator() = default;
  // Translates a window (a frame with its menu bar) or a popup menu at once.
  explicit CLangTranslator(LangWindow target);
  explicit CLangTranslator(LangMenu popup);

  // Takes the current language; `extra` is a key path below the language's node.
  void Load(const std::string& extra);
  // The translation of `text` in the table at the root key and `prefix`; the source text
  // when there is none.
  std::string Lookup(const std::string& text, const std::string& prefix);
  // The source text behind a shown `text`.
  std::string SourceText(const std::string& text, const std::string& prefix);
  // A frame's menu bar and then, as any window, its texts and those of its children and
  // owned windows. Null does nothing.
  void Translate(LangWindow target);
  // A popup menu (table MENU.POPUP).
  void Translate(LangMenu popup);
  // The items of `menu` and its submenus; 0 without a menu.
  int TranslateMenu(LangMenu menu, const std::string& prefix);
  // `window` and its children; 0 when it was left alone (no window, a combo box or an
  // edit, which hold data, or no text).
  int TranslateWindow(LangWindow window, const std::string& prefix);

  const std::string& RootKey() const { return rootKey_; }

 private:
  struct Path;
  // The table node for `prefix` and, led back to source texts, where its entries are.
  bool Resolve(const std::string& prefix, Path* path);

  std::string rootKey_;
  std::string language_;
  int convert_ = 0;
};

// The translation of a plug-in box's format `text` under `prefix` ("DIALOG." and the
// caption); empty when the language has none for it.
VXQ_EXPORT std::string TranslateBoxText(const std::string& prefix, const std::string& text);
