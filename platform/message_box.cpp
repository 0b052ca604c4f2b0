#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

bool BoxesWanted() {
  const char* off = std::getenv("TARNVIK_NO_MESSAGE_BOX");
  if (off && std::strcmp(off, "0") != 0 && off[0] != '\0') {
    return false;
  }
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (display && display[0]) || (wayland && wayland[0]);
}

Uint32 BoxFlags(MessageBoxIcon icon) {
  switch (icon) {
    case MessageBoxIcon::Error:
      return SDL_MESSAGEBOX_ERROR;
    case MessageBoxIcon::Warning:
      return SDL_MESSAGEBOX_WARNING;
    case MessageBoxIcon::Information:
      return SDL_MESSAGEBOX_INFORMATION;
    case MessageBoxIcon::None:
      break;
  }
  return 0;
}

void TellNoBox() {
  std::fprintf(stderr, "No message box could be shown: %s\n", SDL_GetError());
  std::fflush(stderr);
}

}  // namespace

void ShowMessageBox(const char* text, const char* caption, MessageBoxIcon icon) {
  const char* shownText = text ? text : "";
  const char* shownCaption = caption ? caption : "";
  std::fprintf(stderr, "%s: %s\n", shownCaption, shownText);
  std::fflush(stderr);
  if (!BoxesWanted()) {
    return;
  }
  // SDL shows its box itself when video can start. When it cannot (a
  // display without the fonts the box needs, one that is gone), the line
  // above is all the player gets, so SDL's reason goes with it.
  bool startedVideo = false;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      TellNoBox();
      return;
    }
    startedVideo = true;
  }
  // A game window holding the pointer would leave no pointer to press OK with.
  SDL_SetRelativeMouseMode(SDL_FALSE);
  if (SDL_ShowSimpleMessageBox(BoxFlags(icon), shownCaption, shownText, nullptr) != 0) {
    TellNoBox();
  }
  if (startedVideo) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

}  // namespace platform
