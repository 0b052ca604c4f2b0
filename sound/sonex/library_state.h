#pragma once
// Inside Sonex: the per-process state the exports share, and the sets of
// live handles that let every export ignore a handle already deleted.

#include <memory>
#include <mutex>
#include <set>

#include "platform/com/com.h"
#include "sound/sonex/output_device.h"

namespace sonex {

struct LibraryState {
  HWND window = nullptr;
  std::shared_ptr<OutputDevice> device;
  bool primary = false;   // the primary buffer (global volume)
  bool listener = false;  // the 3D listener
};

LibraryState& State();

// Pointers handed out and not yet deleted. Contains answers false for null.
class HandleSet {
 public:
  void Add(const void* p) {
    std::lock_guard lock(mutex_);
    live_.insert(p);
  }
  // True when p was live; it is not any more.
  bool Remove(const void* p) {
    std::lock_guard lock(mutex_);
    return live_.erase(p) == 1;
  }
  // Every live pointer, none live afterwards.
  std::set<const void*> TakeAll() {
    std::lock_guard lock(mutex_);
    std::set<const void*> all;
    all.swap(live_);
    return all;
  }
  bool Contains(const void* p) {
    if (p == nullptr) return false;
    std::lock_guard lock(mutex_);
    return live_.count(p) == 1;
  }

 private:
  std::mutex mutex_;
  std::set<const void*> live_;
};

HandleSet& LiveSounds();
HandleSet& LiveStreams();

}  // namespace sonex
