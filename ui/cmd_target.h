// Command routing. A command (a menu item, a toolbar button, an accelerator, a posted
// WM_COMMAND) carries its id; each target looks in its own table and then hands the
// command to the targets behind it: view -> document -> document template -> frame ->
// application. The same route answers update requests, which enable, check or name the
// item before it is shown.
#pragma once

#include <functional>
#include <string>
#include <vector>


constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;

class CCmdTarget;

// The state of one command item (menu item, toolbar button, status pane) as an update
// handler sets it. The base records the calls; the window code shows them.
class CCmdUI {
 public:
  explicit CCmdUI(unsigned id) : m_nID(id) {}
  virtual ~CCmdUI() = default;

  virtual void Enable(bool on = true);
  virtual void SetCheck(int state = 1);  // 0 clear, 1 checked, 2 indeterminate
  virtual void SetRadio(bool on = true);
  virtual void SetText(const std::string& text);

  // Asks `target` (and its route) for the item's state. When no update handler answers
  // and `disableIfNoHandler` is set, an item that no command handler takes is disabled.
  // True when an update handler answered.
  bool DoUpdate(CCmdTarget* target, bool disableIfNoHandler);

  unsigned m_nID;
  // The menu and position of a menu item being updated (null for other items).
  class wxMenu* m_pMenu = nullptr;
  int m_nIndex = -1;
  bool m_bEnabled = true;
  int m_nCheck = 0;
  bool m_bEnableChanged = false;
};

class CCmdTarget {
 public:
  virtual ~CCmdTarget() = default;

  // Offers a command to this target and the ones routed behind it. CN_COMMAND runs the
  // first handler found (with `query` set it only reports that one exists);
  // CN_UPDATE_COMMAND_UI runs the first update handler found with `ui`. True when taken.
  virtual bool OnCmdMsg(unsigned id, int code, CCmdUI* ui, bool query = false);

 protected:
  using CommandHandler = std::function<void(unsigned id)>;
  using UpdateHandler = std::function<void(CCmdUI* ui)>;

  // The class's own table, looked up in the order entries were added (the first match
  // wins), before the framework's defaults.
  void AddCommand(unsigned id, std::function<void()> handler);
  void AddCommandRange(unsigned first, unsigned last, CommandHandler handler);
  void AddUpdate(unsigned id, UpdateHandler handler);
  void AddUpdateRange(unsigned first, unsigned last, UpdateHandler handler);
  // The framework's default handlers of a target, looked up after the table above.
  void AddDefaultCommandRange(unsigned first, unsigned last, CommandHandler handler);
  void AddDefaultUpdateRange(unsigned first, unsigned last, UpdateHandler handler);

  // This target's own tables only.
  bool HandleOwnCommand(unsigned id, int code, CCmdUI* ui, bool query);

 private:
  struct Entry {
    unsigned first;
    unsigned last;
    CommandHandler command;
    UpdateHandler update;
  };
  static bool Lookup(const std::vector<Entry>& entries, unsigned id, int code, CCmdUI* ui, bool query);

  std::vector<Entry> entries_;
  std::vector<Entry> defaults_;
};
