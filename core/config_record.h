#pragma once
// The settings record and the settings file: one raw 1636-byte record,
// little-endian, in the start folder under the name ConfigFileName. Every
// user loads a local record, changes its own fields and writes it all back.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "core/value_types.h"

namespace core {

// Name of the settings file: "config.bin" until the caption is known, then
// "<caption>.bin" (SetConfigFileName). Defined here; the application sets it.
extern char ConfigFileName[32];
// Full path of the start folder, where the settings file lives; set by the
// engine start-up. Empty means the current folder.
extern char StartDirectory[260];

// Sets ConfigFileName from the window caption: the caption is cut to 27
// bytes so ".bin" always fits, and '/', '\' and ':' become '_' so the file stays
// inside the start folder.
void SetConfigFileName(const char* caption);

struct ConfigRecord {
  // The display mode (same layout as a D3DDISPLAYMODE).
  uint32_t DisplayWidth;        // pixels
  uint32_t DisplayHeight;       // pixels
  uint32_t DisplayRefreshRate;  // Hz
  uint32_t DisplayFormat;       // D3DFORMAT code; default 22 (X8R8G8B8)
  int32_t Reserved16;           // passed to the Direct3D interface's Init; never changed
  int32_t Quality;              // quality check box, 0 or 1
  int32_t SoundOn;              // 1: game and menu sounds play
  int32_t SoundVolume;          // 5000 - sound slider (hundredths of a dB)
  int32_t MusicVolume;          // music slider 0..10000; default 5000
  FixedString NamePlayer1;
  FixedString NamePlayer2;  // or the computer level's caption
  FixedString NameNetHost;
  FixedString NameNetJoiner;
  FixedString NamePlayer2Human;  // typed second name, kept while the computer plays
  FixedString NameNetOwn;
  int32_t RuleModule;      // index into the rule-module table
  int32_t GameFamily;      // game-family list row
  int32_t ComputerPlays;   // 1: second player is the computer
  int32_t ComputerLevel;   // 1 Expert, 2 Master, 3 Novichek; default 3
  int32_t GameListIndex;   // game list row
  int32_t Points;          // points to win a frame; default 20
  int32_t Frames;          // frames to play; default 3
  int32_t TableType;       // 0..8
  int32_t TableListIndex;  // table list row
  int32_t Reserved1632;    // never interpreted

  ConfigRecord();             // every field zero, names empty
  ~ConfigRecord() = default;  // the name slots zero-fill themselves

  // Reads the settings file. When it is missing, or not a sound record
  // (wrong size, a name without terminator, a value out of its range),
  // fills the defaults with these names and writes them. True when the
  // record came from the file as it was. Otherwise *note, when given, says
  // what became of a file that was there (empty when there was none).
  bool LoadOrDefaults(const FixedString& firstName, const FixedString& secondName,
                      std::string* note = nullptr);
  // Writes the whole record. False when the file cannot be written (the
  // old file then stays as it was), with the reason in *error; the record
  // is then kept as UnwrittenSettings until a later write succeeds.
  bool Write(std::string* error = nullptr) const;
  // Reads the settings file as LoadOrDefaults("Player1", "Player2") does.
  bool Read();

  // Every field its default, names as given.
  void SetDefaults(const FixedString& firstName, const FixedString& secondName);
  // True when the record could have been written by this program.
  bool IsSound() const;
};

// The record of the last write that failed (a full disk during Options >
// Apply), or null once a write succeeds. A device reset goes on with it, so
// the run keeps the player's settings while the file keeps the old ones.
const ConfigRecord* UnwrittenSettings();

static_assert(std::endian::native == std::endian::little, "the file is little-endian");
static_assert(std::is_standard_layout_v<ConfigRecord>);
static_assert(sizeof(ConfigRecord) == 1636);
static_assert(offsetof(ConfigRecord, DisplayFormat) == 12);
static_assert(offsetof(ConfigRecord, Reserved16) == 16);
static_assert(offsetof(ConfigRecord, Quality) == 20);
static_assert(offsetof(ConfigRecord, SoundOn) == 24);
static_assert(offsetof(ConfigRecord, SoundVolume) == 28);
static_assert(offsetof(ConfigRecord, MusicVolume) == 32);
static_assert(offsetof(ConfigRecord, NamePlayer1) == 36);
static_assert(offsetof(ConfigRecord, NamePlayer2) == 296);
static_assert(offsetof(ConfigRecord, NameNetHost) == 556);
static_assert(offsetof(ConfigRecord, NameNetJoiner) == 816);
static_assert(offsetof(ConfigRecord, NamePlayer2Human) == 1076);
static_assert(offsetof(ConfigRecord, NameNetOwn) == 1336);
static_assert(offsetof(ConfigRecord, RuleModule) == 1596);
static_assert(offsetof(ConfigRecord, GameFamily) == 1600);
static_assert(offsetof(ConfigRecord, ComputerPlays) == 1604);
static_assert(offsetof(ConfigRecord, ComputerLevel) == 1608);
static_assert(offsetof(ConfigRecord, GameListIndex) == 1612);
static_assert(offsetof(ConfigRecord, Points) == 1616);
static_assert(offsetof(ConfigRecord, Frames) == 1620);
static_assert(offsetof(ConfigRecord, TableType) == 1624);
static_assert(offsetof(ConfigRecord, TableListIndex) == 1628);
static_assert(offsetof(ConfigRecord, Reserved1632) == 1632);

}  // namespace core
