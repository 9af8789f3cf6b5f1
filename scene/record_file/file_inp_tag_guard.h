// Keeps a replayed scene file inside the bus context its load entered: follows the
// contexts that the file's records enter and leave, and refuses tags that would reach
// outside (absolute tags, dots past the load's own context, paths the bus cannot parse
// or hold). A scene file is outside input: it must not be able to post commands.
#pragma once

#include <cstdint>
#include <string>

class ReplayTagGuard {
 public:
  // Components a bus path context holds.
  static constexpr int kContextCapacity = 16;

  // Starts a load whose client context (":DATA") has `clientDepth` components.
  void Reset(int clientDepth);
  // Whether a record with this tag (taken up to its first NUL, as the bus takes it) may
  // be posted; `entersContext` for a record without data, whose components stay pushed.
  // An admitted tag updates the followed depth; a refused one changes nothing and sets
  // `reason`.
  bool Admit(const std::string& tag, bool entersContext);

  // Components entered below the client context.
  int depth() const { return depth_; }
  const char* reason() const { return reason_; }

  // Components of a client path, after its leading ':' and '.'.
  static int ComponentCount(const std::string& path);

 private:
  int clientDepth_ = 0;
  int depth_ = 0;
  const char* reason_ = "";
};
