#pragma once
// What the load-game screen and the in-game save menu share: the list of
// saved games in the folder "Save", their previews, deleting one, the
// check of a typed name, and the list box both screens show. Main thread.

#include <string>
#include <vector>

#include "core/value_types.h"
#include "physics/saved_game.h"
#include "platform/d3d8/d3d8.h"

namespace ui {
class ListBox;
class ListBoxDesc;
}

namespace screens {

inline constexpr int kMaxSavedGameRows = 200;
// Game-name table: entry i names the game of rule-module index i - 1.
inline constexpr int kGameNameEntries = 20;

// "save" (device reset), "savec" (Continue) and "saveint" (the interface
// state) are the program's own: never listed, compared with letter case.
bool IsOwnSlot(const std::string& name);

// Names (without ".sav") of the regular files "*.sav" in Save, in the file
// system's order, at most 200; folders, links, FIFOs, devices and names a
// save could not use (a separator, "..") are left out and never opened.
// Creates Save when it is missing; empty when it cannot be read or is a link.
std::vector<std::string> ListSavedGameNames();

// Fills the list again from Save. The row of the name that was selected
// stays selected wherever it now stands; when that file is gone, the same
// row number, or the last row.
void RefillSavedGameList(ui::ListBox* list);

// A typed name the save may use: not empty, no path separator, no ".."
// or "." alone, no control byte, and short enough that "<name>.sav" is a
// file name the file system takes.
bool IsSaveNameAllowed(const std::string& name);

// "Save\" + name + ".sav".
std::string SavedGamePath(const std::string& name);

// Removes Save\fileName when it is a file or a link there (a link itself,
// never what it points at); false when nothing was removed. Folders and
// names that would leave Save are refused.
bool DeleteSavedGame(const std::string& fileName);

// The three preview lines of a saved game, from the record's second copies
// of the names and its game index; false (lines untouched, reason in
// *error) when the file cannot be read or is refused by the checks.
struct SavedGamePreview {
  std::string player;
  std::string opponent;
  std::string game;
};
bool PreviewSavedGame(const std::string& path, const core::FixedString* gameNames, game::SavedGameRecord* record,
                      SavedGamePreview* out, std::string* error);

// Entries 1..module count from the game-selection keys; entry 0 empty.
void ReadGameNames(core::FixedString (&names)[kGameNameEntries]);

// The list box of both screens: "lb001.tga", rows "sel001.tga", a scroll
// bar with both arrows, font and colour of propertyKey, rect in pixels.
void FillSavedGameList(ui::ListBoxDesc* desc, IDirect3DDevice8* device, const core::FloatRect& rect,
                       const char* propertyKey);

}  // namespace screens
