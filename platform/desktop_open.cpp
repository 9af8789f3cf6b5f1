/*
 * Starts xdg-open through posix_spawnp, with file actions that set the child's folder, and leaves
 * waiting for it to a detached thread.
 */
#include "platform/desktop_open.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

bool OpenWithDesktop(const std::string& path, const std::string& workingFolder) {
  char opener[] = "xdg-open";
  std::string argument = path;
  char* argv[] = {opener, argument.data(), nullptr};
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  bool ready = true;
  // A folder action that cannot be added skips the spawn, yet the actions are still destroyed
  // below.
  if (!workingFolder.empty()) ready = posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str()) == 0;
  pid_t child = 0;
  const bool started = ready && posix_spawnp(&child, opener, &actions, nullptr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!started) return false;
  // The opener may wait for the viewer: it is reaped in the background.
  std::thread([child] { waitpid(child, nullptr, 0); }).detach();
  return true;
}
