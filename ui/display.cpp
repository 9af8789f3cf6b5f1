#include "ui/display.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <string>

#include <wx/app.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/xrc/xmlres.h>

#include "ui/ui_trace.h"

namespace {

// The toolkit's application object. The layer's own loop runs the events, so this
// object only hosts wx's process-wide state.
class LayerApp : public wxApp {
 public:
  bool OnInit() override { return true; }
  // Frames destroyed by a handler are deleted here, outside any of their handlers.
  void DeleteDestroyedWindows() {
    if (!wxPendingDelete.empty()) DeletePendingObjects();
  }
};

// A failed toolkit check is a trace line, never a dialog that waits for an answer.
void TraceAssert(const wxString& file, int line, const wxString&, const wxString& condition,
                 const wxString& message) {
  UiTrace("wx check failed at " + file.ToStdString() + ":" + std::to_string(line) + ": " +
          condition.ToStdString() + " " + message.ToStdString());
}

// The toolkit's log messages become trace lines: its own target would show them in a
// message box that waits for an answer (at the latest when the toolkit ends).
class TraceLog : public wxLog {
 protected:
  void DoLogRecord(wxLogLevel, const wxString& text, const wxLogRecordInfo&) override {
    UiTrace("wx: " + std::string(text.utf8_str()));
  }
};

struct GuiState {
  wxGUIEventLoop* loop = nullptr;
};

GuiState& State() {
  static GuiState state;
  return state;
}

}  // namespace

bool display_detail::toolkitRunning = false;

bool DisplayAvailable() {
  if (GuiStarted()) return true;
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return false;
  Display* display = XOpenDisplay(name);
  if (!display) return false;
  XCloseDisplay(display);
  return true;
}

bool EnsureGui(const char* purpose) {
  if (GuiStarted()) return true;
  if (!DisplayAvailable()) {
    UiTrace(std::string("No display: ") + purpose + " refused");
    return false;
  }
  static int argc = 1;
  static char program[] = "vxq";
  static char* argv[] = {program, nullptr};
  wxSetAssertHandler(TraceAssert);
  wxApp::SetInstance(new LayerApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    UiTrace(std::string("The GUI toolkit did not start: ") + purpose + " refused");
    return false;
  }
  delete wxLog::SetActiveTarget(new TraceLog);
  GuiState& state = State();
  state.loop = new wxGUIEventLoop;
  wxEventLoopBase::SetActive(state.loop);
  // Idle and update events only for windows that ask: the layer runs its own update route.
  wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
  wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
  wxInitAllImageHandlers();
  wxXmlResource::Get()->InitAllHandlers();
  display_detail::toolkitRunning = true;
  return true;
}

void ShutdownGui() {
  if (!GuiStarted()) return;
  GuiState& state = State();
  wxTheApp->ProcessPendingEvents();
  static_cast<LayerApp*>(wxTheApp)->DeleteDestroyedWindows();
  wxEventLoopBase::SetActive(nullptr);
  delete state.loop;
  state.loop = nullptr;
  wxTheApp->OnExit();
  wxEntryCleanup();
  display_detail::toolkitRunning = false;
}

void DispatchGuiEvents(int timeoutMs) {
  if (!GuiStarted()) return;
  GuiState& state = State();
  bool dispatched = false;
  while (state.loop->Pending()) {
    state.loop->Dispatch();
    dispatched = true;
  }
  if (!dispatched && timeoutMs > 0) state.loop->DispatchTimeout(timeoutMs);
  wxTheApp->ProcessPendingEvents();
  static_cast<LayerApp*>(wxTheApp)->DeleteDestroyedWindows();
}

DisplayFacts PrimaryDisplayFacts() {
  DisplayFacts facts{};
  if (GuiStarted()) {
    facts.monitors = static_cast<int>(wxDisplay::GetCount());
    const wxDisplay primary(0u);
    const wxVideoMode mode = primary.GetCurrentMode();
    const wxRect geometry = primary.GetGeometry();
    facts.width = mode.GetWidth() > 0 ? mode.GetWidth() : geometry.width;
    facts.height = mode.GetHeight() > 0 ? mode.GetHeight() : geometry.height;
    facts.bitsPerPixel = mode.GetDepth() > 0 ? mode.GetDepth() : wxDisplayDepth();
    facts.refreshHz = mode.GetRefresh();
    return facts;
  }
  if (!DisplayAvailable()) return facts;
  Display* display = XOpenDisplay(std::getenv("DISPLAY"));
  if (!display) return facts;
  const int screen = DefaultScreen(display);
  facts.monitors = 1;
  facts.width = DisplayWidth(display, screen);
  facts.height = DisplayHeight(display, screen);
  facts.bitsPerPixel = DefaultDepth(display, screen);
  XCloseDisplay(display);
  return facts;
}
