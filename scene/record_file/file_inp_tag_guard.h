// Keeps a replayed scene file inside the bus context its load entered: follows the
// contexts that the file's records enter and leave, and refuses tags that would reach
// outside (absolute tags, dots past the load's own context, paths the bus cannot parse
// or hold) and the live edits that name files (a texture's MAP and SAVE), which are no
// records of a scene. A scene file is outside input: it must not be able to post
// commands or write files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ReplayTagGuard {
 public:
  // Components a bus path context holds.
  static constexpr int kContextCapacity = 16;

  // Starts a load into the client context `client` (":DATA").
  void Reset(const std::string& client);
  // Whether a record with this tag (taken up to its first NUL, as the bus takes it) may
  // be posted; `entersContext` for a record without data, whose components stay pushed.
  // An admitted tag updates the followed depth; a refused one changes nothing and sets
  // `reason`.
  bool Admit(const std::string& tag, bool entersContext);

  // Components entered below the client context.
  int depth() const { return depth_; }
  const char* reason() const { return reason_; }

 private:
  int clientDepth_ = 0;
  int depth_ = 0;
  // The components of the context the records are posted in: the client's, then those
  // the records entered.
  std::vector<std::string> context_;
  const char* reason_ = "";
};
