#include "platform/events/events.h"

#include <SDL.h>

namespace platform {
namespace {

RawEventListener Listener = nullptr;

bool AsksToQuit(const SDL_Event& event) {
  if (event.type == SDL_QUIT) return true;
  return event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE &&
         (SDL_GetModState() & KMOD_ALT) == 0;
}

bool Deliver(const SDL_Event& event, bool* quit) {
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
