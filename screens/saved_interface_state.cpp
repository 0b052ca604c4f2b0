/*
 * Turns the interface state into a fixed-size record and back. Writing encodes the state and
 * replaces the file; reading fetches the bytes and hands them to the decoder, which accepts them
 * only after the size and all ten fields pass.
 */
#include "screens/saved_interface_state.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files/safe_file.h"

namespace screens {

namespace {

// The gaps count: 8 and 13 are refused, like negative values and those above 16.
bool IsMenuValue(int32_t v) { return (v >= 0 && v <= 7) || (v >= 9 && v <= 12) || (v >= 14 && v <= 16); }

bool IsFlag(int32_t v) { return v == 0 || v == 1; }

}  // namespace

void EncodeInterfaceState(const SavedInterfaceState& state, uint8_t out[kSavedInterfaceStateSize]) {
  // Ten four-byte fields leave no padding, so the struct's memory is the record. Values are not
  // checked on this side.
  std::memcpy(out, &state, kSavedInterfaceStateSize);
}

bool DecodeInterfaceState(const uint8_t* data, size_t size, SavedInterfaceState* out) {
  if (data == nullptr || out == nullptr || size != kSavedInterfaceStateSize) return false;
  // Checked in a local copy, so a refusal leaves the caller's state alone. Copying also means data
  // needs no particular alignment.
  SavedInterfaceState s;
  std::memcpy(&s, data, kSavedInterfaceStateSize);
  bool sound = IsMenuValue(s.currentMenu) && IsMenuValue(s.targetMenu) && s.menuTransition >= -1 &&
               s.menuTransition <= 1 && std::isfinite(s.slideTime) && s.slideTime >= 0.0f &&
               s.slideTime <= 1000.0f && IsFlag(s.exitShown) && IsFlag(s.exitYes) &&
               IsFlag(s.exitNo) && IsFlag(s.mp3Shown) && s.loadGameRow >= -1 && s.hostRow >= -1;
  if (!sound) return false;
  *out = s;
  return true;
}

bool ReadInterfaceStateFile(const char* path, SavedInterfaceState* out) {
  if (path == nullptr) return false;
  // Regular files only, read without blocking; one byte more than a record
  // is enough to refuse a long file.
  std::string bytes;
  if (!platform::ReadRegularFile(path, kSavedInterfaceStateSize + 1, &bytes)) return false;
  return DecodeInterfaceState(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
}

bool WriteInterfaceStateFile(const char* path, const SavedInterfaceState& state, std::string* error) {
  if (path == nullptr) return false;
  uint8_t bytes[kSavedInterfaceStateSize];
  EncodeInterfaceState(state, bytes);
  return platform::ReplaceFile(path, bytes, sizeof bytes, error);
}

}  // namespace screens
