/*
 * Defines the document's two shared path strings, both initially empty.
 */
#include "scene/doc_paths.h"

std::string g_docFolder;
std::string g_docFileName;
