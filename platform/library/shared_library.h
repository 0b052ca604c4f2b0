// Loading a shared library by file name and finding its exported functions:
// the rule modules and the two sound libraries. Any thread; a library stays
// loaded until every handle to it is closed.
#pragma once

#include <string>

namespace platform {

class SharedLibrary {
 public:
  SharedLibrary() = default;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  SharedLibrary(SharedLibrary&& other) noexcept;
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;
  ~SharedLibrary();

  // Loads path with every symbol resolved now and none shared with other
  // libraries. A name without a slash is taken from the current folder,
  // never from the system's library path. false with Error() set.
  bool Open(const std::string& path);
  // Unloads; safe when not open.
  void Close();
  bool IsOpen() const { return handle_ != nullptr; }
  // The exported symbol's address, or null when absent or not open.
  void* Find(const char* name) const;
  // Why the last Open failed.
  const std::string& Error() const { return error_; }
  // Gives up ownership: the library stays loaded; the handle is returned
  // for CloseHandle.
  void* Release();

  // Closes a handle given by Release; safe with null.
  static void CloseHandle(void* handle);
  // The symbol's address in a handle given by Release, or null.
  static void* FindIn(void* handle, const char* name);

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace platform
