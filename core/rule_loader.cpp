/*
 * Loads rule modules from shared libraries into one table of entry points, ordered by game name. A
 * module enters the table only when every expected export was found. g_table owns the records and
 * their library handles, while RulePluginTable and RulePluginCount are a view of it that is
 * published again after each load or free. Loading a folder first frees the table before it.
 */
#include "core/rule_loader.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/library/shared_library.h"

namespace core {

RulePlugin* RulePluginTable = nullptr;
int RulePluginCount = 0;

namespace {

const char* const kGamesFolder = "Games";
const char* const kModuleExtension = ".so";

std::vector<RulePlugin> g_table;
RuleLoaderLog g_log;

void Report(const std::string& line) {
  if (g_log) g_log(line);
}

// Module files of a folder in name order, so the result never depends on
// the order the file system lists them.
std::vector<std::filesystem::path> ModuleFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return files;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::filesystem::path& p = it->path();
    if (p.extension() != kModuleExtension) continue;
    std::error_code typeError;
    // Drops a folder whose name ends in .so; the error_code overload keeps an unreadable entry
    // from throwing.
    if (!std::filesystem::is_regular_file(p, typeError)) continue;
    files.push_back(p);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Binds every name of kExportNames into its slot; the first missing name, or
// null when all were found.
template <size_t... I>
const char* BindExports(const platform::SharedLibrary& library, RulePlugin* record,
                        std::index_sequence<I...>) {
  const char* missing = nullptr;
  auto bind = [&](const char* name, auto slot) {
    using Fn = std::remove_reference_t<decltype(record->*slot)>;
    void* address = library.Find(name);
    record->*slot = reinterpret_cast<Fn>(address);
    if (address == nullptr && missing == nullptr) missing = name;
  };
  (bind(rules::kExportNames[I], std::get<I>(rules::kExportSlots)), ...);
  return missing;
}

// Must follow every change of g_table, since growing or clearing the vector can leave the
// published pointer stale.
void PublishTable() {
  RulePluginTable = g_table.empty() ? nullptr : g_table.data();
  RulePluginCount = static_cast<int>(g_table.size());
}

}  // namespace

void SetRuleLoaderLog(RuleLoaderLog log) { g_log = std::move(log); }

// On failure the record stays cleared, as the entry points are gathered in a local one first. On
// success the caller holds the library handle in record->module.
int LoadRulePluginFile(const std::filesystem::path& path, RulePlugin* record) {
  if (record == nullptr) return 0;
  *record = RulePlugin{};
  platform::SharedLibrary library;
  if (!library.Open(path.string())) {
    Report("Rule module " + path.filename().string() + " not loaded: " + library.Error());
    return 0;
  }
  RulePlugin r;
  const char* missing = BindExports(
      library, &r, std::make_index_sequence<std::tuple_size_v<decltype(rules::kExportSlots)>>());
  if (missing != nullptr) {
    // A module with a missing entry point would be called through null later.
    Report("Rule module " + path.filename().string() + " skipped: no " + missing);
    return 0;
  }
  r.loaded = 1;
  // Takes the handle out of the local library object, so the module stays loaded after this
  // function returns.
  r.module = library.Release();
  *record = r;
  return 1;
}

int LoadRulePlugin(const char* fileName, RulePlugin* record) {
  if (fileName == nullptr || record == nullptr) return 0;
  // A name, never a path: nothing outside the Games folder is loaded.
  const std::filesystem::path name(fileName);
  if (name.empty() || name.has_parent_path() || name == "." || name == "..") return 0;
  return LoadRulePluginFile(std::filesystem::path(kGamesFolder) / name, record);
}

// Counts the files that open as libraries without checking their exports, so the result can be
// higher than GetRulePluginCount after a load.
int CountRulePlugins() {
  int count = 0;
  for (const std::filesystem::path& p : ModuleFiles(kGamesFolder)) {
    platform::SharedLibrary library;
    if (library.Open(p.string())) ++count;
  }
  return count;
}

std::string RulePluginGameName(const RulePlugin& plugin) {
  if (plugin.Game_GetGameName == nullptr) return std::string();
  char buffer[rules::kGameNameBytes] = {};
  plugin.Game_GetGameName(buffer);
  buffer[rules::kGameNameBytes - 1] = '\0';
  return std::string(buffer);
}

int CompareRulePlugins(const RulePlugin* a, const RulePlugin* b) {
  return std::strcmp(RulePluginGameName(*a).c_str(), RulePluginGameName(*b).c_str());
}

// Returns 0 with an empty table when no module loads; the previous modules are gone by then.
int LoadRulePluginsFrom(const std::filesystem::path& folder) {
  FreeRulePlugins();
  struct Entry {
    std::string name;
    RulePlugin plugin;
  };
  std::vector<Entry> loaded;
  for (const std::filesystem::path& p : ModuleFiles(folder)) {
    RulePlugin plugin;
    if (LoadRulePluginFile(p, &plugin) == 0) continue;
    loaded.push_back(Entry{RulePluginGameName(plugin), plugin});
  }
  if (loaded.empty()) return 0;
  // Byte order of the names, so "Zebra" sorts before "apple"; equal names keep their file order. A
  // module's index in the table follows from this sort.
  std::stable_sort(loaded.begin(), loaded.end(), [](const Entry& x, const Entry& y) {
    return std::strcmp(x.name.c_str(), y.name.c_str()) < 0;
  });
  g_table.reserve(loaded.size());
  for (const Entry& e : loaded) g_table.push_back(e.plugin);
  PublishTable();
  return 1;
}

int LoadRulePlugins() { return LoadRulePluginsFrom(kGamesFolder); }

// Entry points copied out earlier through GetRulePlugin must not be called after this, as their
// libraries are closed.
void FreeRulePlugins() {
  for (RulePlugin& plugin : g_table) {
    platform::SharedLibrary::CloseHandle(plugin.module);
    plugin.module = nullptr;
  }
  g_table.clear();
  PublishTable();
}

int GetRulePluginCount() { return RulePluginCount; }

int GetRulePlugin(int index, RulePlugin* out) {
  if (out == nullptr || index < 0 || index >= RulePluginCount) return 0;
  *out = RulePluginTable[index];
  // The table keeps the only handle, so the holder of a copy cannot close the library under it.
  out->module = nullptr;
  return 1;
}

}  // namespace core
