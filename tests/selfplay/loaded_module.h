#pragma once
// A built rule module loaded from the run folder for the length of a test.

#include <dlfcn.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/rule_loader.h"

namespace selfplay {

struct LoadedModule {
  rules::RulePlugin plugin;
  bool ok = false;
  explicit LoadedModule(const std::string& name) {
    const std::string path = std::string(TARNVIK_RUN_DIR) + "/Games/" + name + ".so";
    ok = core::LoadRulePluginFile(path, &plugin) == 1;
  }
  ~LoadedModule() {
    if (plugin.module != nullptr) {
      dlclose(plugin.module);
    }
  }
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;
  // The table types the module allows, in its own order.
  std::vector<int> Tables() const {
    int32_t count = 0;
    int32_t ids[16] = {};
    plugin.Game_GetTables(&count, ids);
    std::vector<int> tables;
    for (int32_t k = 0; k < count && k < 16; ++k) {
      tables.push_back(ids[k]);
    }
    return tables;
  }
  int FirstTable() const {
    const std::vector<int> tables = Tables();
    return tables.empty() ? 0 : tables[0];
  }
};

}  // namespace selfplay
