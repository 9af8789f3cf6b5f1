// What the scene file stream needs from the program's windows and document: the status
// window shown while loading, the scene tree window, and the document's path name and
// recent-file list. The program installs an implementation once those exist; without
// one (batch runs, tests of the stream alone) these steps are left out.
#pragma once

#include <memory>
#include <string>

// An open status window; destroying the object closes the window.
class IFileStatusWindow {
 public:
  virtual ~IFileStatusWindow() = default;
};

class IFileInpHost {
 public:
  IFileInpHost() = default;
  IFileInpHost(const IFileInpHost&) = delete;
  IFileInpHost& operator=(const IFileInpHost&) = delete;
  virtual ~IFileInpHost() = default;

  // Opens the status window with a text ("Loading scene.vxq..."); null when none is shown.
  virtual std::unique_ptr<IFileStatusWindow> OpenStatusWindow(const std::string& text) = 0;
  // Empties the scene tree window before a new scene arrives.
  virtual void ClearSceneTree() = 0;
  // Makes `file` the document's path name and the first entry of the recent-file list,
  // then saves the list to the profile section "Recent File List" ("File1" to "File9").
  virtual void RegisterRecentFile(const std::string& file) = 0;
};
