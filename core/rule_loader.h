#pragma once

// The rule-module loader: every loadable Games/*.so that exports all sixteen
// Game_* functions becomes one RulePlugin, and the table is sorted by the
// modules' game names ("NN_key"), not by file name. The index in the table is
// what the settings and the LAN lobby store as the chosen game, so both ends
// of a LAN game need the same modules. Main thread only.

#include <filesystem>
#include <functional>
#include <string>

#include "rules/common/contract.h"

namespace core {

using RulePlugin = rules::RulePlugin;

// What the program reports when LoadRulePlugins finds no module.
inline constexpr const char* kNoRuleModulesMessage = "Error initialize games subsystem";

// Receives one line per skipped file (the error log).
using RuleLoaderLog = std::function<void(const std::string&)>;

// ---- Globals ---------------------------------------------------------------

// Sorted by game name; owned by the loader, valid until FreeRulePlugins.
extern RulePlugin* RulePluginTable;
extern int RulePluginCount;

// ---- Loading ---------------------------------------------------------------

// Where skipped files are reported; an empty function drops the lines.
void SetRuleLoaderLog(RuleLoaderLog log);

// Builds the table from "Games" in the current folder. 1 when at least one
// module loaded, 0 otherwise (the caller ends with "Error initialize games
// subsystem"). An earlier table is freed first.
int LoadRulePlugins();
// The same from a given folder.
int LoadRulePluginsFrom(const std::filesystem::path& folder);

// Number of files matching Games/*.so that load as libraries.
int CountRulePlugins();

// Loads Games/<fileName> into record: 1 when it loaded and exports all
// sixteen functions; 0 otherwise (record's module null, nothing kept loaded).
int LoadRulePlugin(const char* fileName, RulePlugin* record);
// The same for a path.
int LoadRulePluginFile(const std::filesystem::path& path, RulePlugin* record);

// strcmp-style order of the two modules' game names.
int CompareRulePlugins(const RulePlugin* a, const RulePlugin* b);

// Unloads every module and empties the table.
void FreeRulePlugins();

// ---- Reading ---------------------------------------------------------------

int GetRulePluginCount();

// 1 and a copy of record index with a null module handle (copies never
// unload a module); 0 and nothing written for a bad index or a null out.
int GetRulePlugin(int index, RulePlugin* out);

// The module's game name ("" when it has none).
std::string RulePluginGameName(const RulePlugin& plugin);

}  // namespace core
