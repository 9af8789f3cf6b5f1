/*
 * Keeps one dlopen handle for as long as its object lives. Load drops the library held before,
 * turns the name into a path with a slash and stores an error text on failure; Symbol then looks
 * names up in the handle.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

#include <utility>

#include "platform/program_paths.h"

std::string ResolveLibraryPath(const std::string& name) {
  if (!name.empty() && name.front() == '/') return name;
  return ProgramFolder() + name;
}

SharedLibrary::~SharedLibrary() { Unload(); }

// The source is left with a null handle, so its destructor does not close the library the new
// object now holds.
SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  if (this != &other) {
    Unload();
    handle_ = std::exchange(other.handle_, nullptr);
    error_ = std::move(other.error_);
  }
  return *this;
}

bool SharedLibrary::Load(const std::string& name) {
  Unload();
  error_.clear();
  if (name.empty()) {
    error_ = "no library name";
    return false;
  }
  // The path always holds a '/', so dlopen never searches the system's library path.
  const std::string path = ResolveLibraryPath(name);
  // RTLD_NOW makes a library with unresolved functions fail here instead of at a later call.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = dlerror();
    error_ = why ? why : ("cannot load " + path);
    return false;
  }
  return true;
}

void SharedLibrary::Unload() {
  if (handle_) {
    dlclose(handle_);
    handle_ = nullptr;
  }
}

void* SharedLibrary::Symbol(const char* name) const {
  if (!handle_ || !name) return nullptr;
  return dlsym(handle_, name);
}
