/*
 * Keeps one shared library and the target obtained from it in a single function-local state that
 * all functions here use. Loading comes first; the target pointer is null until then and after
 * either way of unloading.
 */
#include "Render/Direct3D/forward_receiver.h"

#include "platform/program_paths.h"
#include "platform/shared_library.h"

namespace {

struct Receiver {
  SharedLibrary library;
  ForwardTarget* target = nullptr;
};

Receiver& State() {
  static Receiver receiver;
  return receiver;
}

}  // namespace

bool LoadForwardReceiver() {
  Receiver& receiver = State();
  if (!receiver.library.IsLoaded() && !receiver.library.Load(ProgramFolder() + kForwardLibraryName)) return false;
  auto describe = reinterpret_cast<GetForwardDescFunction>(receiver.library.Symbol(kGetForwardDescExport));
  if (!describe) {
    receiver.library.Unload();
    return false;
  }
  ForwardDesc* desc = describe();
  receiver.target = desc ? desc->GetTarget() : nullptr;
  return true;
}

ForwardTarget* ForwardReceiverTarget() { return State().target; }

bool ForwardTargetOpen() { return State().target != nullptr; }

void ForgetForwardReceiver() {
  State().target = nullptr;
  State().library.Unload();
}

void CloseForwardReceiver() {
  // Close has to come before the unload, since the target's code belongs to the library.
  if (State().target) State().target->Close();
  ForgetForwardReceiver();
}
