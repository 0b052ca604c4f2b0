#include "core/rule_loader.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <system_error>
#include <vector>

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
    if (!std::filesystem::is_regular_file(p, typeError)) continue;
    files.push_back(p);
  }
  std::sort(files.begin(), files.end());
  return files;
}

template <typename Fn>
bool Bind(void* module, const char* name, Fn* slot) {
  void* address = dlsym(module, name);
  *slot = reinterpret_cast<Fn>(address);
  return address != nullptr;
}

void PublishTable() {
  RulePluginTable = g_table.empty() ? nullptr : g_table.data();
  RulePluginCount = static_cast<int>(g_table.size());
}

}  // namespace

void SetRuleLoaderLog(RuleLoaderLog log) { g_log = std::move(log); }

int LoadRulePluginFile(const std::filesystem::path& path, RulePlugin* record) {
  if (record == nullptr) return 0;
  *record = RulePlugin{};
  // dlopen takes a name without a slash from the library path: keep the folder.
  const std::string file = path.has_parent_path() ? path.string() : "./" + path.string();
  void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* why = dlerror();
    Report("Rule module " + path.filename().string() + " not loaded: " + (why ? why : "unknown error"));
    return 0;
  }
  RulePlugin r;
  r.module = module;
  bool all = true;
  const char* missing = nullptr;
  auto bind = [&](const char* name, auto* slot) {
    if (!Bind(module, name, slot) && all) {
      all = false;
      missing = name;
    }
  };
  bind("Game_GetVersion", &r.Game_GetVersion);
  bind("Game_GetGameName", &r.Game_GetGameName);
  bind("Game_GetGameType", &r.Game_GetGameType);
  bind("Game_GetRadius", &r.Game_GetRadius);
  bind("Game_GetTypeShar", &r.Game_GetTypeShar);
  bind("Game_GetCountShar", &r.Game_GetCountShar);
  bind("Game_GetTables", &r.Game_GetTables);
  bind("Game_GetOchkFol", &r.Game_GetOchkFol);
  bind("Game_StartPos", &r.Game_StartPos);
  bind("Game_GetBall", &r.Game_GetBall);
  bind("Game_SetPosBitok", &r.Game_SetPosBitok);
  bind("Game_IsTab", &r.Game_IsTab);
  bind("Game_IsChooseSharLusa", &r.Game_IsChooseSharLusa);
  bind("Game_GetDir", &r.Game_GetDir);
  bind("Game_Recalc", &r.Game_Recalc);
  bind("Game_IsEnd", &r.Game_IsEnd);
  if (!all) {
    // A module with a missing entry point would be called through null later.
    Report("Rule module " + path.filename().string() + " skipped: no " + missing);
    dlclose(module);
    return 0;
  }
  r.loaded = 1;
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

int CountRulePlugins() {
  int count = 0;
  for (const std::filesystem::path& p : ModuleFiles(kGamesFolder)) {
    const std::string file = p.string();
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) continue;
    ++count;
    dlclose(module);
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
  std::stable_sort(loaded.begin(), loaded.end(), [](const Entry& x, const Entry& y) {
    return std::strcmp(x.name.c_str(), y.name.c_str()) < 0;
  });
  g_table.reserve(loaded.size());
  for (const Entry& e : loaded) g_table.push_back(e.plugin);
  PublishTable();
  return 1;
}

int LoadRulePlugins() { return LoadRulePluginsFrom(kGamesFolder); }

void FreeRulePlugins() {
  for (RulePlugin& plugin : g_table) {
    if (plugin.module != nullptr) dlclose(plugin.module);
    plugin.module = nullptr;
  }
  g_table.clear();
  PublishTable();
}

int GetRulePluginCount() { return RulePluginCount; }

int GetRulePlugin(int index, RulePlugin* out) {
  if (out == nullptr || index < 0 || index >= RulePluginCount) return 0;
  *out = RulePluginTable[index];
  out->module = nullptr;
  return 1;
}

}  // namespace core
