// Pellux: shows the splash pictures, starts the game and waits for it.
#include "launcher/pellux_app.h"

int main() {
  launcher::CPelluxApp app;
  app.InitInstance();
  return 0;
}
