/*
 * Builds the list of games from numbered settings keys and the loaded rule modules, and answers
 * lookups in it. BuildGameCatalog reads the family names first, because a module is accepted only
 * if its family number has a row, then pairs the Level keys with the modules, then reads the table
 * names. All reading goes through the function pointers of a CatalogSource, so the same code can
 * run on other data than the real settings and modules.
 */
#include "screens/game_catalog.h"

#include <cstdio>
#include <string>

#include "core/globals.h"
#include "core/settings_tree.h"

namespace screens {

namespace {

// For group and item "Level" and number 3 the key ends in ".Level.Level3".
std::string NumberedKey(const char* group, const char* item, int number) {
  return std::string(kSelectGameKey) + "." + group + "." + item + std::to_string(number);
}

void Log(const CatalogSource& source, const std::string& line) {
  if (source.log != nullptr) source.log(line.c_str());
}

}  // namespace

// The pointer leads into the catalog's own vectors, so it is good only while the catalog lives and
// its lists are unchanged.
const GameEntry* GameCatalog::Entry(int familyRow, int gameRow) const {
  if (familyRow < 0 || familyRow >= static_cast<int>(families.size())) return nullptr;
  const std::vector<GameEntry>& games = families[static_cast<size_t>(familyRow)];
  if (gameRow < 0 || gameRow >= static_cast<int>(games.size())) return nullptr;
  return &games[static_cast<size_t>(gameRow)];
}

core::FixedString GameCatalog::TableName(int tableId) const {
  if (tableId < 0 || tableId >= static_cast<int>(tableNames.size())) return core::FixedString();
  return tableNames[static_cast<size_t>(tableId)];
}

CatalogSource DefaultCatalogSource() {
  CatalogSource source;
  // These lambdas capture nothing, which is what lets them convert to the plain function pointers
  // of CatalogSource.
  source.getName = [](const char* key, core::FixedString* out) {
    return core::GetMenuString(key, "Name", out);
  };
  source.getPlugin = [](int index, core::RulePlugin* out) { return core::GetRulePlugin(index, out); };
  source.log = [](const char* line) { core::LogError(line); };
  return source;
}

GameCatalog BuildGameCatalog(const CatalogSource& source) {
  GameCatalog catalog;
  if (source.getName == nullptr) return catalog;
  core::FixedString name;
  // The loops stop at the first missing key; the bounds only guard a
  // settings tree with absurdly many numbered keys.
  for (int k = 1; k <= 64 && source.getName(NumberedKey("Type", "Type", k).c_str(), &name); ++k)
    catalog.familyNames.push_back(name);
  // One list for each family, even if it stays empty, so a family number can index families and
  // familyNames alike.
  catalog.families.resize(catalog.familyNames.size());
  if (catalog.familyNames.empty()) return catalog;

  for (int i = 0; i < 1024; ++i) {
    // Keys count from 1 and modules from 0. A module that is left out still uses up its number: if
    // module 2 is skipped, Level4 still belongs to module 3.
    if (!source.getName(NumberedKey("Level", "Level", i + 1).c_str(), &name)) break;
    core::RulePlugin plugin;
    if (source.getPlugin == nullptr || !source.getPlugin(i, &plugin)) break;
    if (plugin.Game_GetGameType == nullptr || plugin.Game_GetTables == nullptr ||
        plugin.Game_GetOchkFol == nullptr) {
      Log(source, "Game list: module " + std::to_string(i) + " lacks its descriptors; left out");
      continue;
    }
    int family = plugin.Game_GetGameType();
    if (family < 0 || family >= static_cast<int>(catalog.families.size())) {
      Log(source, "Game list: module " + std::to_string(i) + " has family " +
                      std::to_string(family) + " without a Type key; left out");
      continue;
    }
    GameEntry entry;
    entry.name = name;
    entry.pluginIndex = i;
    uint8_t points = 0, fouls = 0;
    // Only the target score is kept; points and fouls are there because the call fills all three.
    plugin.Game_GetOchkFol(&points, &fouls, &entry.targetScore);
    int32_t ids[16] = {};
    int32_t count = 0;
    plugin.Game_GetTables(&count, ids);
    if (count < 0) count = 0;
    if (count > 9) count = 9;
    // A bad id becomes table 0 instead of being dropped, so the count stays the same: 2, 12, 5 is
    // stored as 2, 0, 5.
    for (int t = 0; t < count; ++t) entry.tableIds[t] = ids[t] >= 0 && ids[t] <= 8 ? ids[t] : 0;
    entry.tableCount = count;
    catalog.families[static_cast<size_t>(family)].push_back(entry);
    ++catalog.gameCount;
  }

  for (int t = 1; t <= 64 && source.getName(NumberedKey("Table", "Table", t).c_str(), &name); ++t)
    catalog.tableNames.push_back(name);
  return catalog;
}

// Pictures count from 1, so module 0 uses picture 1.
int GamePictureNumber(int pluginIndex) { return pluginIndex + 1; }

}  // namespace screens
