// Posts the bus messages of a settings file's "vxq" sections, with the rule that keeps a
// scene's settings file to the messages a scene may send.
#pragma once

#include "settings/settings_reader.h"

class IVXQManager;

// Whether a scene's settings file may post a message to the absolute path `path` (its
// components joined by '.').
bool IsSceneMessageAllowed(const char* path);
// Whether the absolute path `path` is a live edit of the scene that names a file to load
// or write (a texture's MAP and SAVE): never a record of a scene, refused from all of a
// scene's input.
bool IsSceneFileEdit(const char* path);

// Parses `text` as a parameter text and posts its items in order through `bus`, as the
// caller's sender. Items of a scene's file that the scene rule refuses are left out (with
// a trace line). Posting stops at the first item the bus refuses, since the items after
// it would be read against a different path context.
void PostSettingsMessages(const char* text, SettingsSource source, IVXQManager& bus);
