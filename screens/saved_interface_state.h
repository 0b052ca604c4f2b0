// The interface state kept across a device reset: "Save\saveint.si", forty
// bytes, ten little-endian 32-bit values, no header. Only the interface
// manager writes it (just before a reset) and reads it (just after), but the
// file is outside input all the same: a reader refuses anything that this
// program could not have written.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

namespace screens {

struct SavedInterfaceState {
  int32_t currentMenu = 0;     // a MenuId
  int32_t targetMenu = 0;      // a MenuId
  int32_t menuTransition = 0;  // -1, 0, 1
  float slideTime = 0.0f;      // the current screen's, 0 when it names no screen
  int32_t exitShown = 0;       // the exit question's visible field
  int32_t exitYes = 0;         // its Yes button highlighted
  int32_t exitNo = 0;          // its No button highlighted
  int32_t mp3Shown = 0;        // the MP3 player window's visible field
  int32_t loadGameRow = -1;    // load-game list selection, -1 none
  int32_t hostRow = -1;        // network host list selection, -1 none
};

inline constexpr size_t kSavedInterfaceStateSize = 40;
static_assert(std::endian::native == std::endian::little, "the file is little-endian");
static_assert(sizeof(SavedInterfaceState) == kSavedInterfaceStateSize);
static_assert(offsetof(SavedInterfaceState, slideTime) == 12);
static_assert(offsetof(SavedInterfaceState, mp3Shown) == 28);
static_assert(offsetof(SavedInterfaceState, hostRow) == 36);

// The file's name as the program spells it, below the start folder.
inline constexpr const char* kSavedInterfaceStateFile = "Save\\saveint.si";

// The forty bytes of the record.
void EncodeInterfaceState(const SavedInterfaceState& state, uint8_t out[kSavedInterfaceStateSize]);
// True and *out filled when data is exactly one record whose values this
// program can write: menu ids 0-7, 9-12, 14-16; a transition of -1, 0 or 1;
// a finite slide time 0..1000; 0/1 flags; rows of -1 or more. Otherwise
// false and *out untouched.
bool DecodeInterfaceState(const uint8_t* data, size_t size, SavedInterfaceState* out);

// Reads and decodes the file at path (a resolved file name); false when it
// is missing, shorter or longer than one record, or refused by the decoder.
bool ReadInterfaceStateFile(const char* path, SavedInterfaceState* out);
// Writes the record beside path under a temporary name and renames it over
// path, so a failed write keeps the old file and a link at path is replaced,
// not written through. False on any failure, with the reason in *error.
bool WriteInterfaceStateFile(const char* path, const SavedInterfaceState& state,
                             std::string* error = nullptr);

}  // namespace screens
