#pragma once
// Gives the game session the windows the application owns (the quit
// question and the MP3 player). Called once by the engine start-up.

namespace app {

void InstallWindowHost();

}  // namespace app
