/*
 * Planner tests call a game's rules through the function pointers held here. The constructor opens
 * the library and looks up each export, leaving pointers null on failure instead of reporting it.
 * Callers therefore assert Loaded() before they use a pointer or FirstTable(), which calls through
 * one.
 */
#pragma once
// Opens one built rule module (Games/<name>.so) for a test and binds its
// exports by name. The handle is closed with the object.

#include <dlfcn.h>

#include <string>

#include "rules/common/contract.h"
#include "physics/table_catalog.h"

namespace planner_test {

struct RuleModule {
  void* handle = nullptr;
  rules::GameStartPosFn StartPos = nullptr;
  rules::GameSetPosBitokFn SetPosBitok = nullptr;
  rules::GameGetDirFn GetDir = nullptr;
  rules::GameIsChooseSharLusaFn IsChooseSharLusa = nullptr;
  rules::GameRecalcFn Recalc = nullptr;
  rules::GameIsEndFn IsEnd = nullptr;
  rules::GameGetCountSharFn GetCountShar = nullptr;
  rules::GameGetRadiusFn GetRadius = nullptr;
  rules::GameGetTablesFn GetTables = nullptr;

  explicit RuleModule(const std::string& name) {
    const std::string path = std::string(TARNVIK_RUN_DIR) + "/Games/" + name + ".so";
    // RTLD_NOW makes an unresolved function fail here, not in the middle of a test; RTLD_LOCAL
    // keeps the identical export names of different modules apart.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      return;
    }
    StartPos = Bind<rules::GameStartPosFn>("Game_StartPos");
    SetPosBitok = Bind<rules::GameSetPosBitokFn>("Game_SetPosBitok");
    GetDir = Bind<rules::GameGetDirFn>("Game_GetDir");
    IsChooseSharLusa = Bind<rules::GameIsChooseSharLusaFn>("Game_IsChooseSharLusa");
    Recalc = Bind<rules::GameRecalcFn>("Game_Recalc");
    IsEnd = Bind<rules::GameIsEndFn>("Game_IsEnd");
    GetCountShar = Bind<rules::GameGetCountSharFn>("Game_GetCountShar");
    GetRadius = Bind<rules::GameGetRadiusFn>("Game_GetRadius");
    GetTables = Bind<rules::GameGetTablesFn>("Game_GetTables");
  }
  ~RuleModule() {
    if (handle != nullptr) {
      dlclose(handle);
    }
  }
  // A copy would close the same handle a second time.
  RuleModule(const RuleModule&) = delete;
  RuleModule& operator=(const RuleModule&) = delete;

  bool Loaded() const {
    // An open handle is not enough: dlsym gives null for a missing export.
    return handle != nullptr && StartPos && SetPosBitok && GetDir && IsChooseSharLusa && Recalc && IsEnd &&
           GetCountShar && GetRadius && GetTables;
  }

  // The first table type the game may be played on.
  rules::TableGeometry FirstTable() const {
    int32_t count = 0;
    int32_t ids[3] = {0, 0, 0};
    GetTables(&count, ids);
    rules::TableGeometry table;
    // A module that reports no tables gets table type 0.
    rules::TableCatalog().GetGeometry(count > 0 ? ids[0] : 0, &table);
    return table;
  }

  template <typename F>
  F Bind(const char* name) {
    return reinterpret_cast<F>(dlsym(handle, name));
  }
};

}  // namespace planner_test
