/*
 * Parses one XRC file and answers lookups in it by number. Load copies strings and accelerators
 * into maps and keeps the XML document, which FindObject and ControlStyles search later. The
 * toolkit's resource object is made on the first call of Xrc once the GUI has started, and Icon
 * builds on it and caches its results. A single process-wide pointer names the current file for
 * the Afx functions; it does not own the file.
 */
#include "ui/resources.h"

#include <cstdlib>

#include <wx/icon.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include "ui/display.h"
#include "ui/text_codepage.h"
#include "ui/ui_trace.h"
#include "ui/window_styles.h"

namespace {

unsigned Number(const wxString& text) {
  unsigned long value = 0;
  // Base 0 accepts both notations: "128" gives 128 and "0x0D" gives 13. A leading zero means
  // octal, and text that is no number gives 0.
  if (text.ToULong(&value, 0)) return static_cast<unsigned>(value);
  return 0;
}

std::uint8_t AccelFlags(const wxString& text) {
  std::uint8_t flags = 0;
  const wxString upper = text.Upper();
  if (upper.Contains("CONTROL")) flags |= FCONTROL;
  if (upper.Contains("ALT")) flags |= FALT;
  if (upper.Contains("SHIFT")) flags |= FSHIFT;
  return flags;
}

std::uint32_t AccelKey(const wxString& text) {
  // One character is taken as the key itself, even a digit: "9" gives 57, the code of the
  // character, not 9. Letters become upper case, as virtual key codes have them.
  if (text.length() == 1) return static_cast<std::uint32_t>(wxToupper(text[0]));
  return Number(text);
}

}  // namespace

CResourceFile::CResourceFile() = default;
CResourceFile::~CResourceFile() = default;

bool CResourceFile::Load(const std::string& path) {
  auto document = std::make_unique<wxXmlDocument>();
  // Parsing goes into a local document, so a failed load leaves the earlier contents in place.
  if (!document->Load(wxString::FromUTF8(path)) || !document->GetRoot()) return false;
  path_ = path;
  document_ = std::move(document);
  strings_.clear();
  accelerators_.clear();
  // Icons and the toolkit's object belong to the previous contents and are made again on demand.
  // Icon pointers handed out before this end here.
  icons_.clear();
  xrc_.reset();
  for (wxXmlNode* object = document_->GetRoot()->GetChildren(); object; object = object->GetNext()) {
    if (object->GetType() != wxXML_ELEMENT_NODE) continue;
    const wxString kind = object->GetAttribute("class");
    if (kind == "stringtable") {
      for (wxXmlNode* entry = object->GetChildren(); entry; entry = entry->GetNext()) {
        if (entry->GetName() != "string") continue;
        // When an id occurs twice, the later string replaces the earlier one.
        strings_[Number(entry->GetAttribute("id"))] = AnsiFromWx(entry->GetNodeContent());
      }
    } else if (kind == "accelerators") {
      // Tables with the same number are joined, in file order.
      std::vector<ACCEL>& table = accelerators_[Number(object->GetAttribute("name"))];
      for (wxXmlNode* entry = object->GetChildren(); entry; entry = entry->GetNext()) {
        if (entry->GetName() != "accel") continue;
        table.push_back({AccelFlags(entry->GetAttribute("flags")), AccelKey(entry->GetAttribute("key")),
                         Number(entry->GetAttribute("id"))});
      }
    }
  }
  return true;
}

std::string CResourceFile::String(unsigned id, bool* found) const {
  const auto entry = strings_.find(id);
  if (found) *found = entry != strings_.end();
  return entry == strings_.end() ? std::string() : entry->second;
}

std::vector<ACCEL> CResourceFile::Accelerators(unsigned id) const {
  const auto entry = accelerators_.find(id);
  return entry == accelerators_.end() ? std::vector<ACCEL>() : entry->second;
}

const wxXmlNode* CResourceFile::FindObject(const char* className, unsigned id) const {
  if (!document_) return nullptr;
  for (wxXmlNode* object = document_->GetRoot()->GetChildren(); object; object = object->GetNext()) {
    // Only direct children of the root are compared. Names are compared as numbers, so one that is
    // not numeric counts as 0.
    if (object->GetType() == wxXML_ELEMENT_NODE && object->GetAttribute("class") == className &&
        Number(object->GetAttribute("name")) == id) {
      return object;
    }
  }
  return nullptr;
}

namespace {

void CollectControlStyles(const wxXmlNode* object, const std::string& path,
                          std::map<unsigned, std::uint32_t>& styles) {
  for (const wxXmlNode* child = object->GetChildren(); child; child = child->GetNext()) {
    if (child->GetType() != wxXML_ELEMENT_NODE) continue;
    if (child->GetName() == "winstyle") {
      // Styles belong to controls with a number; others cannot be found again.
      const unsigned id = Number(object->GetAttribute("name"));
      // Only this style is skipped. Nested objects are still visited, so controls inside an
      // unnumbered sizer item are found.
      if (id == 0) continue;
      std::uint32_t style = 0;
      if (!ParseWindowStyle(AnsiFromWx(child->GetNodeContent()), &style)) {
        UiTrace(path + ": control " + std::to_string(id) + " has unknown styles \"" +
                AnsiFromWx(child->GetNodeContent()) + "\"");
      }
      // Several style elements of one control add up. The dialog or panel where the search starts
      // is treated the same way, under its own number.
      styles[id] |= style;
    } else if (child->GetName() == "object") {
      CollectControlStyles(child, path, styles);
    }
  }
}

}  // namespace

std::map<unsigned, std::uint32_t> CResourceFile::ControlStyles(unsigned id, bool* found) const {
  std::map<unsigned, std::uint32_t> styles;
  const wxXmlNode* object = FindObject("wxDialog", id);
  if (!object) object = FindObject("wxPanel", id);
  if (object) CollectControlStyles(object, path_, styles);
  if (found) *found = object != nullptr;
  return styles;
}

wxXmlResource* CResourceFile::Xrc() {
  if (!xrc_ && !path_.empty() && GuiStarted()) {
    xrc_ = std::make_unique<wxXmlResource>(wxXRC_USE_LOCALE);
    xrc_->InitAllHandlers();
    // After a failed load the pointer is null again, so the next call makes a new attempt.
    if (!xrc_->Load(wxString::FromUTF8(path_))) xrc_.reset();
  }
  return xrc_.get();
}

HICON CResourceFile::Icon(unsigned id) {
  const auto known = icons_.find(id);
  // Repeated calls return the same pointer; the map holds each icon through its own allocation, so
  // adding others does not move it.
  if (known != icons_.end()) return known->second.get();
  wxXmlResource* xrc = Xrc();
  if (!xrc) return nullptr;
  const wxString name = std::to_string(id);
  wxIcon icon;
  // The document is searched first, so the toolkit is asked only for objects the file has. An icon
  // wins over a bitmap of the same number.
  if (FindObject("wxIcon", id)) {
    icon = xrc->LoadIcon(name);
  } else if (FindObject("wxBitmap", id)) {
    icon.CopyFromBitmap(xrc->LoadBitmap(name));
  }
  if (!icon.IsOk()) return nullptr;
  return icons_.emplace(id, std::make_unique<wxIcon>(icon)).first->second.get();
}

namespace {

// Returns a reference to the pointer, so that the setter can exchange it in place.
CResourceFile*& Current() {
  static CResourceFile* current = nullptr;
  return current;
}

}  // namespace

CResourceFile* AfxGetResourceFile() { return Current(); }

// The returned previous file is what ResourceScope puts back, which lets scopes nest. Null is
// accepted, and lookups then give empty results.
CResourceFile* AfxSetResourceFile(CResourceFile* file) { return std::exchange(Current(), file); }

std::string AfxLoadString(unsigned id) {
  CResourceFile* file = AfxGetResourceFile();
  return file ? file->String(id) : std::string();
}

HICON AfxLoadIcon(unsigned id) {
  CResourceFile* file = AfxGetResourceFile();
  return file ? file->Icon(id) : nullptr;
}
