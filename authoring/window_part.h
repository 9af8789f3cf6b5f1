// The plug-in's windows - the image chooser, the options dialog, the interactive message
// box and the wait cursor - live in a part of their own, "VXQVorlex.dlw" beside the
// program, the only part that links the window toolkit. The plug-in loads it the first
// time a window is needed, so a batch run never maps the toolkit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "vxq/export.h"

// What the image chooser is opened with.
struct ChooserRequest {
  bool open = true;          // an open chooser, else a save chooser
  bool multiSelect = false;  // lists series and returns the pictures listed
  bool mustExist = false;    // only existing files can be chosen
  std::string defaultExtension;
  std::string fileName;               // where it starts
  std::optional<std::string> folder;  // the folder it starts in instead of `fileName`'s
  std::string filter;                 // "name|pattern|...||"; empty: the picture types
  std::string hint;                   // replaces the panel's prompt when not empty
  const char* viewKey = "";           // the profile key that keeps the view mode
  int rotation = 0;
  int reverse = 0;
  std::vector<std::string> preselection;
};

// How the image chooser ended.
struct ChooserAnswer {
  int result = IDCANCEL;            // IDOK or IDCANCEL (also when it could not be shown)
  std::vector<std::string> chosen;  // the files chosen (a series in list order)
  std::string pathName;             // the chooser's path
  int filterIndex = 0;              // the filter pair chosen, 1-based
  int rotation = 0;
  int reverse = 0;
};

class AuthoringWindows {
 public:
  virtual ~AuthoringWindows() = default;
  virtual ChooserAnswer RunImageChooser(const ChooserRequest& request) = 0;
  // Edits the output settings; IDOK, IDCANCEL or -1 when the dialog could not be shown.
  virtual std::intptr_t RunOptionsDialog() = 0;
  // Asks the user while the toolkit runs and nobody watches the boxes, else shows the
  // box where the boxes are watched; the button pressed.
  virtual int ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags) = 0;
  virtual void BeginWaitCursor() = 0;
  virtual void EndWaitCursor() = 0;
};

// The window part's file and its one exported entry.
inline constexpr const char* kWindowPartFile = "VXQVorlex.dlw";
inline constexpr const char* kWindowPartEntry = "GetAuthoringWindows";
extern "C" VXQ_EXPORT AuthoringWindows* GetAuthoringWindows();

// The window part, loaded on the first call; null (with a trace line) when it cannot be
// loaded.
AuthoringWindows* Windows();
// The window part when it is loaded already, else null: what needs no window (a batch
// run's message box, the wait cursor) asks it only then.
AuthoringWindows* LoadedWindows();
// Uses a window part linked into the process instead of loading one.
void UseLinkedWindows(AuthoringWindows* windows);

// The chooser run by the window part; cancelled when the part cannot be loaded.
ChooserAnswer RunImageChooser(const ChooserRequest& request);

// The hourglass for the length of a scope, while the window part is loaded.
class PartWaitCursor {
 public:
  PartWaitCursor() : windows_(LoadedWindows()) {
    if (windows_) windows_->BeginWaitCursor();
  }
  ~PartWaitCursor() {
    if (windows_) windows_->EndWaitCursor();
  }
  PartWaitCursor(const PartWaitCursor&) = delete;
  PartWaitCursor& operator=(const PartWaitCursor&) = delete;

 private:
  AuthoringWindows* windows_;
};
