#include "platform/events/events.h"

#include <SDL.h>

namespace platform {
namespace {

RawEventListener Listener = nullptr;

// Alt as the key events delivered so far left it. SDL's own modifier state
// is that of the last event it read from the window system, which after a
// slow frame can be an Alt release queued behind the close request: Alt+F4
// would then end the program.
bool AltHeld = false;

void TrackAlt(const SDL_Event& event) {
  if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
    AltHeld = (event.key.keysym.mod & KMOD_ALT) != 0;
  } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
    AltHeld = false;
  }
}

bool AsksToQuit(const SDL_Event& event) {
  if (event.type == SDL_QUIT) return true;
  return event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE && !AltHeld;
}

bool Deliver(const SDL_Event& event, bool* quit) {
  TrackAlt(event);
  if (Listener != nullptr) Listener(event);
  if (quit != nullptr) *quit = AsksToQuit(event);
  return true;
}

}  // namespace

void SetRawEventListener(RawEventListener listener) { Listener = listener; }

void PrepareEventQueue() { SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0"); }

bool PollWindowEvent(bool* quit) {
  if (quit != nullptr) *quit = false;
  SDL_Event event;
  if (!SDL_PollEvent(&event)) return false;
  return Deliver(event, quit);
}

bool WaitWindowEvent(int timeoutMs, bool* quit) {
  if (quit != nullptr) *quit = false;
  SDL_Event event;
  if (!SDL_WaitEventTimeout(&event, timeoutMs)) return false;
  return Deliver(event, quit);
}

}  // namespace platform
