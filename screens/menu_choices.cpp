/*
 * Turns what the player picked on a screen into valid fields of the settings record. Each Apply
 * function reads a plain struct and writes the record it is given, with no widget or shared state
 * involved. Slider positions and typed numbers are forced into range on the way, while a choice
 * that leads nowhere leaves the related stored field alone.
 */
#include "screens/menu_choices.h"

#include <cctype>
#include <climits>

namespace screens {

void ApplyPlayerChoices(const PlayerChoices& choices, core::ConfigRecord* record) {
  record->NamePlayer1 = choices.firstName;
  record->ComputerPlays = choices.humanChecked ? 0 : 1;
  // With no level box set the stored level stays; with several set the last test wins, so expert
  // and novichek together give 3.
  if (choices.expert) record->ComputerLevel = 1;
  if (choices.master) record->ComputerLevel = 2;
  if (choices.novichek) record->ComputerLevel = 3;
  record->NamePlayer2 = choices.secondName;
  if (record->ComputerPlays) {
    // The typed name is kept apart before the level's caption replaces NamePlayer2. With master
    // chosen, NamePlayer2 becomes masterCaption and NamePlayer2Human holds the typed text.
    record->NamePlayer2Human = choices.secondName;
    if (record->ComputerLevel == 1) record->NamePlayer2 = choices.expertCaption;
    if (record->ComputerLevel == 2) record->NamePlayer2 = choices.masterCaption;
    if (record->ComputerLevel == 3) record->NamePlayer2 = choices.novichekCaption;
  }
}

namespace {

// Slider values outside their track would make the record unreadable.
float OnTrack(float slider) { return !(slider >= 0.0f) ? 0.0f : slider > 10000.0f ? 10000.0f : slider; }

}  // namespace

// The result runs from 5000 down to -5000: slider 0 gives 5000, 7500 gives -2500, and 12000 is
// first cut to 10000. A NaN counts as 0.
int SoundVolumeFromSlider(float slider) { return 5000 - static_cast<int>(OnTrack(slider)); }

void ApplyOptionsChoices(const OptionsChoices& choices, core::ConfigRecord* record,
                         void (*selectMode)(int row, core::ConfigRecord* record)) {
  if (choices.modeRow >= 0 && selectMode != nullptr) selectMode(choices.modeRow, record);
  record->Quality = choices.quality ? 1 : 0;
  record->SoundOn = choices.soundOn ? 1 : 0;
  record->SoundVolume = SoundVolumeFromSlider(choices.soundSlider);
  record->MusicVolume = static_cast<int>(OnTrack(choices.musicSlider));
}

int TextAsNumber(const char* text) {
  if (text == nullptr) return 0;
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  long long value = 0;
  while (std::isdigit(static_cast<unsigned char>(*text))) {
    value = value * 10 + (*text++ - '0');
    // Capping after each digit keeps the next multiplication well inside long long, however many
    // digits follow. The negative limit is therefore -INT_MAX.
    if (value > INT_MAX) value = INT_MAX;
  }
  return static_cast<int>(negative ? -value : value);
}

void ApplySelectGameChoices(const SelectGameChoices& choices, const GameCatalog& catalog,
                            core::ConfigRecord* record) {
  // The rows are stored even when the catalog has no entry for them; only the module and table id
  // depend on the lookup.
  record->GameFamily = choices.familyRow;
  record->GameListIndex = choices.gameRow;
  record->TableListIndex = choices.tableRow;
  if (const GameEntry* entry = catalog.Entry(choices.familyRow, choices.gameRow)) {
    record->RuleModule = entry->pluginIndex;
    if (choices.tableRow >= 0 && choices.tableRow < entry->tableCount)
      record->TableType = entry->tableIds[choices.tableRow];
  }
  // The boxes turn 0 into 1 when their input ends; a stored 0 or less would
  // make the settings file unreadable.
  int frames = TextAsNumber(choices.framesText.CStr());
  int points = TextAsNumber(choices.pointsText.CStr());
  // Empty text, "abc", "0" and "-3" all end as 1 here.
  record->Frames = frames > 0 ? frames : 1;
  record->Points = points > 0 ? points : 1;
}

// A row past the end goes to the first row, not the last: row 7 of 5 gives 0.
int ClampRow(int row, int count) {
  if (count <= 0) return -1;
  return row >= 0 && row < count ? row : 0;
}

}  // namespace screens
