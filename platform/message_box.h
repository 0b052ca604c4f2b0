#pragma once
// A message box with a caption: always written to stderr, and shown by SDL
// when a display is available. Never blocks without a display; with
// TARNVIK_NO_MESSAGE_BOX=1 in the environment, stderr only.

namespace platform {

enum class MessageBoxIcon { None, Error, Warning, Information };

void ShowMessageBox(const char* text, const char* caption,
                    MessageBoxIcon icon = MessageBoxIcon::None);

}  // namespace platform
