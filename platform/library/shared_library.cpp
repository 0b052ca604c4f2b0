/*
 * Wraps a dlopen handle with a single owner: Open acquires it, a move or Release passes it on and
 * leaves null behind, and the destructor closes what is still held.
 */
#include "platform/library/shared_library.h"

#include <dlfcn.h>

#include <utility>

namespace platform {

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  // Without this test a self-move would close the library and lose its handle. For other objects,
  // closing first keeps the old library from staying loaded with no owner.
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, nullptr);
    error_ = std::move(other.error_);
  }
  return *this;
}

SharedLibrary::~SharedLibrary() { Close(); }

bool SharedLibrary::Open(const std::string& path) {
  Close();
  error_.clear();
  if (path.empty()) {
    error_ = "empty library name";
    return false;
  }
  // dlopen looks a name without a slash up in the library path: keep the folder.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    // Reading dlerror also clears it, so it is called once and the result kept.
    const char* why = dlerror();
    error_ = why != nullptr ? why : "unknown error";
    return false;
  }
  return true;
}

void SharedLibrary::Close() {
  CloseHandle(handle_);
  handle_ = nullptr;
}

void* SharedLibrary::Find(const char* name) const { return FindIn(handle_, name); }

void* SharedLibrary::Release() { return std::exchange(handle_, nullptr); }

void SharedLibrary::CloseHandle(void* handle) {
  if (handle != nullptr) dlclose(handle);
}

void* SharedLibrary::FindIn(void* handle, const char* name) {
  if (handle == nullptr || name == nullptr) return nullptr;
  return dlsym(handle, name);
}

}  // namespace platform
