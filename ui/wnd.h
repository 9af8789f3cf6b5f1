// CWnd: a window of the layer. Its handle (HWND) is the CWnd itself, valid from Create
// until the window is destroyed. The toolkit's input and window events become window
// messages with Windows numbers: input (keys, characters, mouse) is posted to the
// UI-thread queue and reaches WindowProc through the message loop; size, move,
// activation, focus, paint and close are sent at once.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/cmd_target.h"
#include "platform/win_types.h"

class wxTopLevelWindow;
class wxWindow;
class wxEvent;

// Show commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

// WM_SIZE kinds and WM_ACTIVATE states.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;
constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;

// Where a top-level window lies when it is not minimised or maximised, and how it shows.
struct WINDOWPLACEMENT {
  std::uint32_t length = sizeof(WINDOWPLACEMENT);
  std::uint32_t flags = 0;
  std::uint32_t showCmd = 1;
  POINT ptMinPosition{-1, -1};
  POINT ptMaxPosition{-1, -1};
  RECT rcNormalPosition{};
};

// The tracking limits a window answers in WM_GETMINMAXINFO (lParam points to it).
struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};

// The files of a WM_DROPFILES (wParam), valid while the message is handled.
using HDROP = const std::vector<std::string>*;
unsigned DragQueryFileCount(HDROP drop);
std::string DragQueryFile(HDROP drop, unsigned index);

// GetWindow relations and SetWindowPos flags.
constexpr unsigned GW_HWNDFIRST = 0;
constexpr unsigned GW_HWNDLAST = 1;
constexpr unsigned GW_HWNDNEXT = 2;
constexpr unsigned GW_HWNDPREV = 3;
constexpr unsigned GW_OWNER = 4;
constexpr unsigned GW_CHILD = 5;
constexpr unsigned SWP_NOSIZE = 0x0001;
constexpr unsigned SWP_NOMOVE = 0x0002;
constexpr unsigned SWP_NOZORDER = 0x0004;
constexpr unsigned SWP_NOREDRAW = 0x0008;
constexpr unsigned SWP_NOACTIVATE = 0x0010;
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(1);

// The head of every WM_NOTIFY a control sends its parent (lParam points to it; wParam is
// the control id). Codes are negative numbers carried as unsigned, as in the messages.
struct NMHDR {
  HWND hwndFrom;
  std::uintptr_t idFrom;
  std::uint32_t code;
};
// Notification codes common to the controls.
constexpr std::uint32_t NM_CLICK = 0u - 2u;
constexpr std::uint32_t NM_DBLCLK = 0u - 3u;
constexpr std::uint32_t NM_RCLICK = 0u - 5u;
constexpr std::uint32_t NM_SETFOCUS = 0u - 7u;
constexpr std::uint32_t NM_KILLFOCUS = 0u - 8u;

class CWnd : public CCmdTarget {
 public:
  using NotifyHandler = std::function<void(NMHDR* header, LRESULT* result)>;

  CWnd();
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  // The handle, null while no window exists.
  HWND GetSafeHwnd() const;
  // The live window of a handle, null for a destroyed or unknown one.
  static CWnd* FromHandle(HWND hwnd);
  wxWindow* GetWxWindow() const { return wx_; }

  // Message handling: WindowProc looks in the message table, WM_COMMAND goes to the
  // command route, everything else to DefWindowProc.
  virtual LRESULT WindowProc(std::uint32_t message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(std::uint32_t message, WPARAM wParam, LPARAM lParam);
  // Offered every queued message for this window or its children before dispatch;
  // true when the message was taken (then it is not dispatched).
  virtual bool PreTranslateMessage(MSG* msg);
  virtual bool OnCommand(WPARAM wParam, LPARAM lParam);
  // WM_NOTIFY from a control: the handler of its id and code (AddNotifyHandler) sets
  // `result`; false when none takes it.
  virtual bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);

  LRESULT SendMessage(std::uint32_t message, WPARAM wParam = 0, LPARAM lParam = 0);
  bool PostMessage(std::uint32_t message, WPARAM wParam = 0, LPARAM lParam = 0);

  virtual bool DestroyWindow();
  bool ShowWindow(int showCommand);
  bool IsWindowVisible() const;
  bool IsIconic() const;
  bool IsZoomed() const;
  void UpdateWindow();
  void Invalidate();
  void MoveWindow(int x, int y, int width, int height, bool repaint = true);
  void MoveWindow(const RECT& rect, bool repaint = true);
  RECT GetWindowRect() const;  // screen coordinates
  RECT GetClientRect() const;  // origin 0, 0
  POINT ClientToScreen(POINT point) const;
  POINT ScreenToClient(POINT point) const;
  void SetWindowText(const std::string& text);
  std::string GetWindowText() const;
  bool EnableWindow(bool enable = true);
  bool IsWindowEnabled() const;
  void SetFocus();
  CWnd* GetParent() const;
  int GetDlgCtrlID() const;
  // Takes over the control `id` of `parent` (a dialog's control from its resource): its
  // messages come to this window's WindowProc from now on, and its mouse buttons and
  // WM_PAINT are sent here before the toolkit sees them (a handler that wants the
  // control's own handling calls DefWindowProc; a WM_PAINT handler draws with CPaintDC);
  // the pointer moving over it sends WM_SETCURSOR. False when `parent` has no such
  // control or this window has one.
  bool SubclassDlgItem(int id, CWnd* parent);
  void DragAcceptFiles(bool accept = true);
  bool GetWindowPlacement(WINDOWPLACEMENT& placement) const;
  bool SetWindowPlacement(const WINDOWPLACEMENT& placement);
  // Asks WM_GETMINMAXINFO for the smallest and largest size the user may drag to.
  void UpdateTrackingLimits();
  // The window's styles: those of its template (window_styles.h) and those given since;
  // SS_CENTER of a static text and BS_ICON of a button follow the toolkit window.
  std::uint32_t GetStyle() const;
  bool ModifyStyle(std::uint32_t remove, std::uint32_t add);
  bool SetForegroundWindow();
  static CWnd* GetForegroundWindow();

  // Lightweight child windows: windows of the layer inside a parent's client area that
  // have no toolkit window (the view stays one surface). Siblings keep a z-order: the
  // first created lies on top, later ones below; SetWindowPos moves one directly below
  // `insertAfter` (or to the top or bottom). Mouse input of the parent goes to the
  // topmost visible child under the pointer (or the capture), keys to the focused one.
  bool CreateChild(CWnd* parent, const std::string& text, const RECT& rect, unsigned id = 0);
  bool IsLightweight() const { return lightParent_ != nullptr; }
  // Siblings and children in z-order (lightweight ones, or the toolkit's children).
  CWnd* GetWindow(unsigned relation) const;
  bool SetWindowPos(HWND insertAfter, int x, int y, int width, int height, unsigned flags);
  // The nearest toolkit window: this one's, or the host of a lightweight window.
  wxWindow* GetHostWx() const;

 protected:
  using MessageHandler = std::function<LRESULT(WPARAM wParam, LPARAM lParam)>;
  // Message table entries; the first entry for a message wins.
  void AddMessage(std::uint32_t message, MessageHandler handler);
  // A control's notification (WM_COMMAND with a code other than 0, e.g. CBN_CLOSEUP).
  void AddNotify(unsigned controlId, unsigned code, std::function<void()> handler);
  // A control's WM_NOTIFY of `code` (NM_RCLICK, TVN_SELCHANGED, UDN_DELTAPOS...); the
  // handler may set the result (a veto, for the codes that ask).
  void AddNotifyHandler(unsigned controlId, std::uint32_t code, NotifyHandler handler);

  // Takes over a toolkit window: its events become messages from now on. Without
  // `postInput` its keys and mouse stay with the toolkit (dialogs and their controls).
  void AttachWx(wxWindow* window, bool postInput = true);
  // Lets go of the toolkit window without destroying it (its parent will).
  void DetachWx();
  // Called when SubclassDlgItem took over a control, or a stand-in was made for it;
  // controls set themselves up here (the template's styles are known by then).
  virtual void PreSubclassWindow() {}
  // Makes this window the stand-in of a control no class has taken over yet.
  void AttachStandIn(wxWindow* window, std::uint32_t style);
  // Called after WM_NCDESTROY; frames and views delete themselves here.
  virtual void PostNcDestroy() {}

 private:
  void HookEvents(bool postInput);
  // WM_DESTROY / WM_NCDESTROY for this window and its children; only the window the
  // caller destroys is handed to the toolkit for deletion (its children go with it).
  void DestroySequence(bool deleteToolkitWindow);
  friend void DestroyChildWindows(wxWindow* window);
  void OnWxDestroyed();
  void PostInput(std::uint32_t message, WPARAM wParam, LPARAM lParam);
  void HookSubclassInput();
  // A top-level window's rectangle while it is neither minimised nor maximised: kept
  // on every move and size in that state, and where restoring takes it back to.
  void NoteNormalRect();
  void RestoreNormalRect(wxTopLevelWindow* top);

  // Lightweight windows.
  CWnd* LightHost();
  CWnd* ChildAt(POINT& point);  // `point` becomes the child's client point
  void RouteMouse(std::uint32_t message, WPARAM wParam, int x, int y);
  CWnd* KeyTarget();
  void DestroyLightweight();
  void RegisterLightweight();
  void UnregisterLightweight();
  void DestroyLightChildren();

  CWnd* lightParent_ = nullptr;
  RECT lightRect_{};
  bool lightVisible_ = true;
  std::string lightText_;
  unsigned lightId_ = 0;
  std::vector<CWnd*> lightChildren_;  // top of the z-order first
  CWnd* lightFocus_ = nullptr;        // in a host: its focused lightweight window
  std::uint32_t style_ = 0;
  bool standIn_ = false;  // made by WrapWx: gives way to SubclassDlgItem
  RECT normalRect_{};
  bool restoringNormal_ = false;  // asked to leave the maximised state, not out yet
  bool leavingNormal_ = false;    // asked to minimise or maximise, not there yet

  wxWindow* wx_ = nullptr;
  std::unordered_map<std::uint32_t, MessageHandler> messages_;
  struct Notify {
    unsigned controlId;
    unsigned code;
    std::function<void()> handler;
  };
  std::vector<Notify> notifies_;
  struct NotifyEntry {
    unsigned controlId;
    std::uint32_t code;
    NotifyHandler handler;
  };
  std::vector<NotifyEntry> notifyHandlers_;
  bool defaulted_ = false;  // DefWindowProc saw the mouse or paint message being sent
};

// The window of a toolkit window, null when the layer does not know it.
CWnd* WndFromWx(wxWindow* window);
// The window of a toolkit window, made for it when the layer did not know it yet (a
// control of a dialog, with the styles of its template); it lives as long as the
// toolkit window.
CWnd* WrapWx(wxWindow* window, std::uint32_t templateStyle = 0);

// Window styles the layer can read and change.
constexpr std::uint32_t SS_CENTER = 0x0001;  // a static text centred
