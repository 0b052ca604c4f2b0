#pragma once
// Window titles for the desktop, which takes UTF-8 only: the program's texts
// are Windows-1252 bytes, and a title that is not valid UTF-8 made the X
// library lose memory on every call.

#include <string>

namespace platform {

// `text` as UTF-8: valid UTF-8 stays as it is; anything else is read as
// Windows-1252 (bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, unused there, become
// U+FFFD). Control characters become spaces; null gives "".
std::string WindowTitleText(const char* text);

}  // namespace platform
