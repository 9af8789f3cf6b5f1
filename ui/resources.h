// Per-module resource files. A module (the program, each plug-in) keeps its dialogs,
// menus, string table and accelerator tables in one XRC file; every resource is named by
// its number ("128"), and so are controls and menu items, which keep their ids. Besides
// the toolkit's own objects the file holds the layer's tables:
//   <object class="stringtable"><string id="61440">Open</string>...</object>
//   <object class="accelerators" name="128">
//     <accel id="4008" key="0x0D" flags="ALT"/>   (key: a VK number or one character;
//   </object>                                        flags: any of CONTROL, ALT, SHIFT)
// Strings and accelerators are read without a display; dialogs and menus need one.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>


class wxIcon;
class wxXmlDocument;
class wxXmlNode;
class wxXmlResource;

// An icon of a resource file; it lives as long as the file.
using HICON = const wxIcon*;

constexpr std::uint8_t FCONTROL = 0x08;
constexpr std::uint8_t FALT = 0x10;
constexpr std::uint8_t FSHIFT = 0x04;

struct ACCEL {
  std::uint8_t fVirt;  // FCONTROL | FALT | FSHIFT
  std::uint32_t key;   // virtual key
  std::uint32_t cmd;
};

class CResourceFile {
 public:
  CResourceFile();
  ~CResourceFile();
  CResourceFile(const CResourceFile&) = delete;
  CResourceFile& operator=(const CResourceFile&) = delete;

  // Reads the file's tables; false when it cannot be read or parsed.
  bool Load(const std::string& path);
  const std::string& Path() const { return path_; }

  // The string of `id`, empty when the table has none (`found` tells them apart).
  std::string String(unsigned id, bool* found = nullptr) const;
  // The accelerator table `id` (empty when missing).
  std::vector<ACCEL> Accelerators(unsigned id) const;
  // The toolkit's view of the file (dialogs); null without a display.
  wxXmlResource* Xrc();
  // The icon `id` (an XRC wxIcon or wxBitmap object named by the number); null without
  // a display or when the file has none.
  HICON Icon(unsigned id);
  // The top-level object of `className` named `id`, null when missing.
  const wxXmlNode* FindObject(const char* className, unsigned id) const;
  // The window styles the controls of dialog or panel `id` carry (<winstyle>, see
  // window_styles.h), by control id; a name the layer does not know is traced and left
  // out. `found` tells whether the file has that dialog or panel.
  std::map<unsigned, std::uint32_t> ControlStyles(unsigned id, bool* found = nullptr) const;

 private:
  std::string path_;
  std::map<unsigned, std::string> strings_;
  std::map<unsigned, std::vector<ACCEL>> accelerators_;
  std::unique_ptr<wxXmlDocument> document_;
  std::unique_ptr<wxXmlResource> xrc_;
  std::map<unsigned, std::unique_ptr<wxIcon>> icons_;
};

// The resource file dialogs and frames of the running code use: the program sets its
// own at start-up; a plug-in sets its file around the windows it makes (ResourceScope).
CResourceFile* AfxGetResourceFile();
CResourceFile* AfxSetResourceFile(CResourceFile* file);  // returns the previous

class ResourceScope {
 public:
  explicit ResourceScope(CResourceFile* file) : previous_(AfxSetResourceFile(file)) {}
  ~ResourceScope() { AfxSetResourceFile(previous_); }
  ResourceScope(const ResourceScope&) = delete;
  ResourceScope& operator=(const ResourceScope&) = delete;

 private:
  CResourceFile* previous_;
};

// A string of the current resource file (empty when missing).
std::string AfxLoadString(unsigned id);
// An icon of the current resource file (null when missing).
HICON AfxLoadIcon(unsigned id);
