// What each screen stores: the choices read off its widgets, and the step
// that puts them into the settings record. Each Apply function changes only
// its own screen's fields.
#pragma once

#include "core/config_record.h"
#include "core/value_types.h"
#include "screens/game_catalog.h"

namespace screens {

// ---- Player menu ----
struct PlayerChoices {
  core::FixedString firstName;
  core::FixedString secondName;   // the second name box's text
  int humanChecked = 1;           // the second player is a person
  int expert = 0, master = 0, novichek = 0;        // level boxes
  core::FixedString expertCaption, masterCaption, novichekCaption;  // level labels
};
void ApplyPlayerChoices(const PlayerChoices& choices, core::ConfigRecord* record);

// ---- Options ----
struct OptionsChoices {
  int modeRow = -1;               // -1: keep the stored display mode
  int quality = 0;
  int soundOn = 1;
  float soundSlider = 5000.0f;    // 0..10000, top to bottom
  float musicSlider = 5000.0f;    // 0..10000
};
// selectMode puts display mode `row` into the record's first 16 bytes.
void ApplyOptionsChoices(const OptionsChoices& choices, core::ConfigRecord* record,
                         void (*selectMode)(int row, core::ConfigRecord* record));
// 5000 - slider, the stored and played sound volume.
int SoundVolumeFromSlider(float slider);

// ---- Game selection ----
struct SelectGameChoices {
  int familyRow = 0;
  int gameRow = 0;
  int tableRow = 0;
  core::FixedString framesText;
  core::FixedString pointsText;
};
// The entry at the rows gives the module index and the table id; rows that
// lead nowhere leave those two as stored.
void ApplySelectGameChoices(const SelectGameChoices& choices, const GameCatalog& catalog,
                            core::ConfigRecord* record);
// The decimal number a text begins with (blanks and a sign allowed), else 0.
int TextAsNumber(const char* text);

// A stored row, usable as an index into count rows: row itself when it is in
// 0..count-1, else 0, or -1 when there are no rows.
int ClampRow(int row, int count);

}  // namespace screens
