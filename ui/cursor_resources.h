// Cursors that a module brings as pictures of its own, loaded by name as the system's
// cursors are loaded by number, and shown through the input state's SetCursor.
#pragma once

#include <cstddef>

#include "ui/input_state.h"

// A cursor picture in XPM form (a colour "None" is the see-through part) and the pixel
// of it that lies at the pointer's position.
struct CursorResource {
  const char* name;
  const char* const* xpm;
  int hotspotX;
  int hotspotY;
};

// Makes the picture loadable under its name; it is kept by pointer, so it must live as
// long as the process (built-in data). A name added again keeps its first picture.
void AddCursorResource(const CursorResource& resource);

// The cursor of the resource `name` (names compared exactly), made when first loaded and
// kept for the life of the process; null for a name nobody added, a picture that cannot
// be read, or before the toolkit runs.
HCURSOR LoadCursor(std::nullptr_t instance, const char* name);
