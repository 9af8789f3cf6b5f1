// The application title: the name the program shows in box captions and the trace log.
#pragma once

#include <string>

// Sets the title (the start-up code sets it from the version data). An empty title
// restores the default.
void SetApplicationTitle(const std::string& title);
// The title set last, else the program base name.
std::string ApplicationTitle();
