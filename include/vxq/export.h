// Marks the classes, functions and data that a shared library built with hidden symbols
// exports to the modules that link or load it.
#pragma once

#define VXQ_EXPORT __attribute__((visibility("default")))
