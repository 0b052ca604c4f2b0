// The application states as one table: one row of hooks per state. The
// frame driver (DoFrame, ChangeGameState) walks the row of the current state
// and never switches on the state itself, so a new state is one new row.
//
// Adding a state: give it a number in core::GameState, write its hooks in a
// file of app/ (see state_rows.cpp), and register the row in
// InstallStateRows. Every hook may be null, meaning "nothing to do".
//
// Who calls what, and when:
//   enter        ChangeGameState, after the previous state's leave and after
//                CurrentGameState holds the new state. Throws a text on
//                failure; ChangeGameState logs it and returns 0.
//   frame        DoFrame, once per frame after input and device checks, before
//                drawing. false ends the frame without drawing (quit, or a
//                state change that already drew). May call ChangeGameState.
//   draw         DoFrame, between BeginScene and EndScene. Throws a text on a
//                fatal drawing error.
//   leave        ChangeGameState before the next state's enter, the device
//                reset before the device objects go (when the row has no
//                resetLeave), and shut-down. Must be
//                safe on a partly built state.
//   resetLeave   the device reset instead of leave, when set: frees what
//                the device reset rebuilds and keeps what outlives it.
//   deviceLost   DoFrame when the device is lost or a save is requested, with
//                the start folder current: store what the reset rebuilds.
//   deviceReset  DoFrame after the device and its windows were re-created
//                (leave or resetLeave already ran): rebuild the state. Throws a text on
//                failure, which ends the program.
// Main thread only; hooks never run re-entrantly for the same state.
#pragma once

#include <cstdint>

namespace app {

struct StateRow {
  const char* name = "";
  void (*enter)() = nullptr;
  bool (*frame)() = nullptr;
  void (*draw)() = nullptr;
  void (*leave)() = nullptr;
  void (*resetLeave)() = nullptr;
  void (*deviceLost)() = nullptr;
  void (*deviceReset)() = nullptr;
  uint32_t background = 0xFF000000u;  // ARGB the frame is cleared to
};

// Puts row in the table for state (0 .. GameState::Count - 1); later calls
// replace earlier ones. Rows outside the range are ignored.
void RegisterState(int state, const StateRow& row);
// The row of state; an empty row (all hooks null) for an unknown state.
const StateRow& StateRowOf(int state);
// Registers the program's own rows (state_rows.cpp). Runs once, before the
// first table lookup; tests may register replacements after it.
void InstallStateRows();

}  // namespace app
