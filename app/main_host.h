// What the MAIN stream needs from the program's document, view and main window. The GUI
// installs an implementation once those exist; without one (batch runs) MAIN handles the
// messages the windowless way.
#pragma once

#include <string>

class CDskTbl;

class IMainHost {
 public:
  IMainHost() = default;
  IMainHost(const IMainHost&) = delete;
  IMainHost& operator=(const IMainHost&) = delete;
  virtual ~IMainHost() = default;

  // Hands a freshly loaded scene table to the document; false when there is no document
  // (the caller then keeps the table).
  virtual bool AttachTable(CDskTbl* table) = 0;
  // Marks the view changed; nothing without a view.
  virtual void RedrawView() = 0;
  // Posts the Exit command to the main window; false when there is none.
  virtual bool PostExitCommand() = 0;
  // Shows a status text in the main window's status bar, or else in the status window;
  // false when neither exists.
  virtual bool ShowStatusText(const std::string& text) = 0;
  // The description of display device 0 and the screen size in pixels; false without a
  // display.
  virtual bool DescribeDisplay(std::string& description, int& width, int& height) = 0;
};
