// Pictures for the end-to-end checks: decoding files and asking whether a
// screen region shows a picture, possibly faded towards black.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

class Pointer;
class Process;

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel, top row first
  bool Empty() const { return width == 0; }
  const uint8_t* At(int x, int y) const { return &rgb[(y * width + x) * 3]; }
};

// PNG, JPEG, TGA; empty when it cannot be read.
Picture LoadPicture(const std::string& path);

// How a screen region compares with a picture stretched over it.
struct Match {
  float alpha = 0;     // best factor screen = alpha x picture
  float residual = 0;  // mean absolute difference per channel after that factor
};

// Samples a grid inside (left, top)-(right, bottom) of screen and the same
// relative places of picture.
Match CompareRegion(const Picture& screen, int left, int top, int right, int bottom,
                    const Picture& picture);

// A screen rect in pixels, right and bottom outside.
struct Rect {
  int left, top, right, bottom;
};

// The part of picture that falls on part when the picture is stretched over
// whole; empty when picture is.
Picture Crop(const Picture& picture, const Rect& whole, const Rect& part);

// How the screen inside part compares with picture stretched over whole.
Match CompareShown(const Picture& screen, const Picture& picture, const Rect& whole,
                   const Rect& part);

// A picture of the run folder's interface textures.
Picture InterfacePicture(const std::string& runFolder, const std::string& name);

// The whole X screen (display ":N", or "" for the one in the environment),
// written to file on the way; empty unless it is 1024 x 768.
Picture GrabScreen(const std::string& file, const std::string& display = "");

// The column of the menus' buttons, where a screen's buttons slide in.
constexpr Rect kButtonColumn{770, 80, 1000, 540};
constexpr Rect kWholeScreen{0, 0, 1024, 768};

// Whether r is the same in both grabs: nothing moves there. False when
// either is empty.
bool AtRest(const Picture& a, const Picture& b, const Rect& r = kButtonColumn);

// When to give again a click that a busy program may not have taken: only
// while the screen still shows what it showed before that click (`still`)
// and nothing moves in `rest` between two grabs in a row, so no click lands
// on a panel that slides or on the next screen; and at most every `pause`,
// so a click that was taken has time to show. Made right after the click.
class ClickAgain {
 public:
  explicit ClickAgain(std::function<bool(const Picture&)> still, Rect rest = kWholeScreen,
                      std::chrono::milliseconds pause = std::chrono::seconds(4));
  // With each grab that did not show what is waited for: true when the
  // click is due now (and the pause starts again).
  bool Due(const Picture& grab);

 private:
  std::function<bool(const Picture&)> still_;
  Rect rest_;
  std::chrono::milliseconds pause_;
  std::chrono::steady_clock::time_point next_;
  Picture previous_;
};

// Grabs the screen into file every 250 ms until shows holds, the program
// ends or limit passes; between runs after each miss. The last grab is left
// in *last.
bool WaitForScreen(Process& app, const std::string& file,
                   const std::function<bool(const Picture&)>& shows, std::chrono::seconds limit,
                   const std::function<void()>& between, Picture* last);

// Grabs the screen (of display, as GrabScreen) until `rest` is the same in
// two grabs in a row, at most for `limit`; the last grab.
Picture SettledScreen(const std::string& file, const Rect& rest = kWholeScreen,
                      std::chrono::seconds limit = std::chrono::seconds(10),
                      const std::string& display = "");

// Clicks at (x, y) through pointer, then waits as WaitForScreen until
// `shows` holds. While `rest` still shows what it showed with the pointer
// on the spot just before the button, the whole click is given again, as
// ClickAgain allows.
bool ClickUntil(Pointer& pointer, int x, int y, Process& app, const std::string& file,
                const std::function<bool(const Picture&)>& shows, std::chrono::seconds limit,
                Picture* last, const Rect& rest = kWholeScreen);

// Mean of all channels over a region.
float MeanLevel(const Picture& screen, int left, int top, int right, int bottom);

// Does the game's screen show `picture` (stretched over `whole`) inside
// `part`? `strict` for pictures drawn as they are, where a near miss is
// another picture.
bool Shows(const Picture& screen, const Picture& picture, const Rect& whole, const Rect& part,
           bool strict = false);

// Share of the pixels in r whose green clearly leads: the cloth.
float ClothShare(const Picture& s, const Rect& r);

// Mean absolute difference of two pictures over r (0..255); 0 when either
// is empty.
float Difference(const Picture& a, const Picture& b, const Rect& r);

}  // namespace e2e
