/*
 * Starts openbox in a child process and polls the root window until a window manager has announced
 * itself or five seconds have passed. running_ becomes true only on that announcement, while pid_
 * is kept for as long as there is a child to end. The destructor therefore also stops an openbox
 * that ran but missed the deadline.
 */
#include "ui/window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace gui_test {
namespace {

// A window manager announces itself with this property on the root window.
bool ScreenIsManaged(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                        XA_WINDOW, &type, &format, &count, &after, &data);
  // A missing property still returns Success, with type None, so the status alone proves nothing.
  const bool managed = status == Success && type == XA_WINDOW && count == 1;
  if (data) XFree(data);
  return managed;
}

}  // namespace

TestWindowManager::TestWindowManager() {
  Display* display = XOpenDisplay(std::getenv("DISPLAY"));
  if (!display) return;
  pid_ = fork();
  if (pid_ == 0) {
    // Goes with the test process, however that ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    _exit(127);
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (pid_ > 0 && std::chrono::steady_clock::now() < end) {
    if (ScreenIsManaged(display)) {
      running_ = true;
      break;
    }
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      // waitpid has already collected the child; clearing the pid keeps the destructor from
      // signalling a number that may be in use again.
      pid_ = -1;  // it could not start
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  XCloseDisplay(display);
}

TestWindowManager::~TestWindowManager() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

}  // namespace gui_test
