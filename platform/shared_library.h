// Run-time loaded libraries. Relative names are made absolute against the program
// folder, so a plug-in is never looked up through the system's search path.
#pragma once

#include <string>

class SharedLibrary {
 public:
  SharedLibrary() = default;
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  SharedLibrary(SharedLibrary&& other) noexcept;
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;

  // Loads the library; false (with LastError set) when it cannot be loaded.
  bool Load(const std::string& name);
  void Unload();
  bool IsLoaded() const { return handle_ != nullptr; }
  // The exported symbol, or null.
  void* Symbol(const char* name) const;
  const std::string& LastError() const { return error_; }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

// The absolute path a library name resolves to (against the program folder).
std::string ResolveLibraryPath(const std::string& name);
