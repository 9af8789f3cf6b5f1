// The profile store: the per-user settings of a program, an INI-like text file
// $XDG_CONFIG_HOME/CORVANE/<program base name>.ini (default ~/.config). Sections and keys
// compare without case (the first spelling is kept); keys may hold any character but a
// line break (paths are common keys); values are kept as the bytes written, without line
// breaks; every change is written atomically. One store per program base name,
// shared by the program and its plug-ins, and by every process of the program at once:
// a change rewrites only its own key in the file as it is on disk (under a lock file
// beside it), and keeps comments and lines it does not understand. VXQ_PROFILE_DIR
// points it elsewhere (tests).
#pragma once

#include <string>
#include <vector>

// Reads a text value; `fallback` when section or key is missing.
std::string ProfileGetString(const std::string& section, const std::string& key,
                             const std::string& fallback = {});
// Reads an integer value; `fallback` when missing or not a number.
int ProfileGetInt(const std::string& section, const std::string& key, int fallback);
// Writes a value and saves the store; false when the file could not be written (the
// store then keeps the old value) or a text holds a line break.
bool ProfileWriteString(const std::string& section, const std::string& key,
                        const std::string& value);
bool ProfileWriteInt(const std::string& section, const std::string& key, int value);
// Removes one key, or a whole section with its keys; false only when the file could not
// be written (a missing key or section needs no change).
bool ProfileDeleteKey(const std::string& section, const std::string& key);
bool ProfileDeleteSection(const std::string& section);
// The keys of a section in the order they were first written.
std::vector<std::string> ProfileSectionKeys(const std::string& section);

// The file backing the store of the current program.
std::string ProfileFilePath();
// Forgets the cached store, so the next call reads the file again (the cache is also
// read again by itself whenever the file changed on disk).
void ProfileReload();
