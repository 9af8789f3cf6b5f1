#include "app/dialogs/link_static.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "base/trace.h"
#include "platform/window_messages.h"
#include "ui/input_state.h"

extern char** environ;

bool SpawnDetached(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::vector<std::string> arguments = argv;
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, pointers[0], nullptr, nullptr, pointers.data(), environ) != 0) return false;
  // The opener may wait for the browser: it is reaped in the background.
  std::thread([child] { waitpid(child, nullptr, 0); }).detach();
  return true;
}

CLinkStatic::CLinkStatic() {
  AddMessage(WM_SETCURSOR, [](WPARAM, LPARAM) -> LRESULT {
    SetCursor(LoadCursor(nullptr, IDC_HAND));
    return 1;
  });
  AddMessage(WM_LBUTTONDOWN, [this](WPARAM, LPARAM) -> LRESULT {
    OpenLink();
    return 0;
  });
}

void CLinkStatic::OpenLink() {
  if (link_.empty()) return;
  // The address is one argument of the opener: nothing in it reaches a shell.
  if (!launcher || !launcher({"xdg-open", link_})) TraceMessage("CLinkStatic: can't open %s\n", link_.c_str());
}
