// The outside frame receiver's library and target, kept for the whole plug-in: loaded by
// the settings step that finds the option on, freed when the option goes off, when the
// target cannot be opened, and when the engine ends.
#pragma once

#include "vxq/forward_target.h"

// Loads "Forward.dll" from the program folder by its absolute path (never from a search
// path) and asks its descriptor for the target. False, with nothing kept, when the library
// or its export is missing; true when the library is loaded, with or without a target.
bool LoadForwardReceiver();
// The target, null when none.
ForwardTarget* ForwardReceiverTarget();
bool ForwardTargetOpen();
// Frees the library and forgets the target without closing it (it was never opened).
void ForgetForwardReceiver();
// Closes the target when there is one, then frees the library and forgets both.
void CloseForwardReceiver();
