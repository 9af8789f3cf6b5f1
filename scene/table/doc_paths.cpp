/*
 * Defines the two shared path strings, both empty at program start.
 */
#include "scene/table/doc_paths.h"

std::string g_docFolder;
std::string g_docFileName;
