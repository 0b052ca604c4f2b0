// Pictures for the end-to-end checks: decoding files, asking whether a
// screen region shows a picture, possibly faded towards black, and the
// pointer that clicks on them.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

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
// written to file on the way; empty unless it is 1024 x 768. Name the file
// .bmp: compressing a whole screen to PNG costs about a CPU second, and the
// suites grab several times a second, often on a busy machine.
Picture GrabScreen(const std::string& file, const std::string& display = "");

// The program reads the mouse as motion alone while its window holds the
// pointer, so an absolute move of the X pointer tells it nothing; and a
// position followed here across screens drifts from the program's once a
// loaded frame lost a motion or clamped a sum of them. So every way to a
// place starts at home: a long move up and left, which the program clamps
// to its corner whatever it made of the moves before, then the way from
// there. The program clamps the sum of one frame's moves, so each must
// reach a frame of its own: where the program draws its pointer, the
// screen is watched until the pointer is seen in the corner and then gone
// from it; elsewhere (the bare table) a pause stands in. A move merged with
// the next one leaves the pointer in the corner, where a click hits nothing.
class Pointer {
 public:
  // display: ":N" for that X server, "" for the one in the environment;
  // grabFile: where the screen is grabbed to while watching the pointer.
  explicit Pointer(std::string display = "", std::string grabFile = "")
      : display_(std::move(display)), grabFile_(std::move(grabFile)) {}
  // Whether the program draws its pointer where the way goes.
  enum class Shown { kDrawn, kHidden };
  // Relative motion; false when xdotool failed.
  bool Move(int dx, int dy);
  // The long move into the corner.
  bool Home();
  // Home, then onto (x, y) and one pixel on, so the widget there sees the
  // pointer move over it.
  bool GoTo(int x, int y, Shown shown = Shown::kDrawn);
  // A click of the button (1 left, 3 right) where the pointer is.
  bool Press(int button = 1);
  // GoTo, then Press.
  bool Click(int x, int y, int button = 1, Shown shown = Shown::kDrawn) {
    return GoTo(x, y, shown) && Press(button);
  }

 private:
  bool Run(const std::vector<std::string>& argv);
  // Polls the screen (at most a few seconds) until the drawn pointer is in
  // the corner or, with home false, not there; a pause without a grab file.
  // False when the pointer was not seen so in time.
  bool AwaitHome(bool home);
  std::string display_;
  std::string grabFile_;
};

// Whether the program's drawn pointer (light, 12 x 18 pixels) is in the
// top left corner, where the screens are dark; screen is at least 24 x 28.
bool PointerInCorner(const Picture& screen);

// The column of the menus' buttons, where a screen's buttons slide in.
constexpr Rect kButtonColumn{770, 80, 1000, 540};
constexpr Rect kWholeScreen{0, 0, 1024, 768};

// Whether r is the same in both grabs: nothing moves there. Rows from
// skipTop up to skipBottom are not compared. False when either is empty.
bool AtRest(const Picture& a, const Picture& b, const Rect& r = kButtonColumn, int skipTop = 0,
            int skipBottom = 0);

// When to give again a click (or key) that a busy program may not have
// taken: only while the screen still shows what it showed before it
// (`still`) and nothing moves in `rest` between two grabs in a row, so no
// click lands on a panel that slides or on the next screen; and at most
// every `pause`, so one that was taken has time to show. Made right after
// the click.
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
// on the spot just before the button (but for the band under the pointer
// where a widget's hint appears after a second), the whole click is given
// again, as ClickAgain allows, once the program is seen to have read the
// input sent before it (its drawn pointer went home and back).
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
