/*
 * Keeps one table of callbacks, indexed by Overlay, and hands a frame's input to the windows whose
 * visible hook returns true. The order of each list passed to Route is the priority, and its alone
 * flag decides whether the first shown window shuts out the rest.
 */
#include "ui/overlay_input.h"

#include <array>
#include <cstddef>
#include <initializer_list>

namespace ui {
namespace {

std::array<OverlayHooks, static_cast<size_t>(Overlay::Count)> Hooks;

const OverlayHooks* HooksOf(Overlay which) {
  const int i = static_cast<int>(which);
  // Count itself is rejected too, being the table's size and not an entry.
  if (i < 0 || i >= static_cast<int>(Overlay::Count)) return nullptr;
  return &Hooks[static_cast<size_t>(i)];
}

// Gives the input to the shown overlays of order: only the first when alone.
bool Route(std::initializer_list<Overlay> order, bool alone) {
  bool any = false;
  for (Overlay which : order) {
    if (!OverlayVisible(which)) continue;
    any = true;
    // Cannot be null here, since OverlayVisible has just accepted the same value.
    const OverlayHooks* hooks = HooksOf(which);
    if (hooks->takeInput != nullptr) hooks->takeInput();
    if (alone) break;
  }
  return any;
}

}  // namespace

void RegisterOverlay(Overlay which, const OverlayHooks& hooks) {
  const int i = static_cast<int>(which);
  if (i < 0 || i >= static_cast<int>(Overlay::Count)) return;
  Hooks[static_cast<size_t>(i)] = hooks;
}

bool OverlayVisible(Overlay which) {
  const OverlayHooks* hooks = HooksOf(which);
  return hooks != nullptr && hooks->visible != nullptr && hooks->visible();
}

bool RouteInterfaceOverlayInput() {
  return Route({Overlay::ExitQuestion, Overlay::MP3Player}, true);
}

bool RouteGameOverlayInput() {
  return Route({Overlay::MP3Player, Overlay::ExitQuestion, Overlay::PauseMenu, Overlay::HelpScreen},
               false);
}

}  // namespace ui
