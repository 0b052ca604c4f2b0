// A library in Games/ that is not a full rule module: two of the sixteen.
extern "C" __attribute__((visibility("default"))) int Game_GetVersion() { return 0; }

extern "C" __attribute__((visibility("default"))) int Game_GetGameName(char* buffer) {
  buffer[0] = '0';
  buffer[1] = '0';
  buffer[2] = '\0';
  return 2;
}
