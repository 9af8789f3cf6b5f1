// Connects the steps of the binary 3D file's save and load that live in other scene
// modules: ".vxq" saves go through the scene archive writer, and a loaded table's
// extension stream is replayed onto the program's bus.
#pragma once

class IVXQManager;

// Registers both steps; the replay posts onto `bus`, which must outlive the registration.
void RegisterSceneSaveHooks(IVXQManager& bus);
// Takes both steps back (before the bus goes): ".vxq" saves fail and loads drop the stream.
void UnregisterSceneSaveHooks();
