#include "app/states.h"

#include <array>

#include "core/globals.h"

namespace app {
namespace {

std::array<StateRow, core::GameState::Count>& Table() {
  static std::array<StateRow, core::GameState::Count> table;
  return table;
}

// Filled on the first lookup, so no row depends on the order in which
// static objects are built.
void EnsureInstalled() {
  static bool installed = false;
  if (!installed) {
    installed = true;
    InstallStateRows();
  }
}

}  // namespace

void RegisterState(int state, const StateRow& row) {
  if (state < 0 || state >= core::GameState::Count) return;
  EnsureInstalled();
  Table()[static_cast<size_t>(state)] = row;
}

const StateRow& StateRowOf(int state) {
  static const StateRow empty;
  EnsureInstalled();
  if (state < 0 || state >= core::GameState::Count) return empty;
  return Table()[static_cast<size_t>(state)];
}

}  // namespace app
