// The games the game selection offers: the family names, the games of each
// family in rule-module order, and the table names, built from menu.xml's
// numbered keys and the loaded rule modules. The n-th "Level" key names the
// module of index n - 1, so the list, the modules and the stored settings
// agree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/rule_loader.h"
#include "core/value_types.h"

namespace screens {

struct GameEntry {
  core::FixedString name;     // "Name" of its numbered Level key
  int pluginIndex = 0;        // index in the rule-module table; also its picture
  uint8_t targetScore = 0;    // played to a number of points chosen before the game
  int32_t tableIds[9] = {};   // table types 0-8 of Game_GetTables
  int32_t tableCount = 0;     // 0..9
};

struct GameCatalog {
  std::vector<core::FixedString> familyNames;     // row k names family k
  std::vector<std::vector<GameEntry>> families;   // the games of each family
  std::vector<core::FixedString> tableNames;      // row t names table id t
  int gameCount = 0;

  // The entry at (family row, game row), or null when either is outside.
  const GameEntry* Entry(int familyRow, int gameRow) const;
  // The name of table id, or "" when it has none.
  core::FixedString TableName(int tableId) const;
};

// Where the catalog reads from: a menu.xml name getter and the module table.
struct CatalogSource {
  // 1 and *out := the "Name" attribute of key, else 0.
  int (*getName)(const char* key, core::FixedString* out) = nullptr;
  int (*getPlugin)(int index, core::RulePlugin* out) = nullptr;
  void (*log)(const char* line) = nullptr;
};

// menu.xml through GetMenuString, the loaded modules, the error log.
CatalogSource DefaultCatalogSource();

// Families from "...Type.TypeN", games from "...Level.LevelN" matched to
// module N-1 until either runs out, tables from "...Table.TableN". A module
// whose family has no Type key, or without the three entry points, is left
// out with a log line; table counts and ids out of range are cut.
GameCatalog BuildGameCatalog(const CatalogSource& source);

// The key prefix of the game selection's entries in menu.xml.
inline constexpr const char* kSelectGameKey = "Interface.NewGame.PlayerMenu.SelectGameMenu";

// Picture number of the game at pluginIndex: "game<n>.jpg", one picture
// for each module (eight-ball and nine-ball rack differently).
int GamePictureNumber(int pluginIndex);

}  // namespace screens
