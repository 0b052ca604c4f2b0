/*
 * Grabs the X screen through command-line tools, compares what it shows with decoded pictures, and
 * steers the mouse pointer until an expected screen appears. Grabs and texture files both become
 * tightly packed RGB pictures, and a failed load or grab is passed on as an empty one. Region
 * checks sample a fixed grid, fit a brightness factor and judge what is left over. Clicking builds
 * on this: the pointer is sent to the corner and then to its target, a settled grab is kept as
 * reference, and the button is pressed. Further grabs are then polled, and the click is repeated
 * only while the screen still matches that reference.
 */
#include "picture.h"

#include "process.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <filesystem>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace e2e {

Picture LoadPicture(const std::string& path) {
  Picture p;
  int channels = 0;
  // The last argument makes stb_image deliver 3 channels whatever the file holds, which the rgb
  // layout relies on; channels only receives the file's own count.
  unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 3);
  // A fresh Picture keeps Empty() true, whatever the decoder left in p's sizes.
  if (data == nullptr) return Picture{};
  p.rgb.assign(data, data + static_cast<size_t>(p.width) * p.height * 3);
  stbi_image_free(data);
  return p;
}

namespace {

constexpr int kGrid = 24;

// Calls fn 576 times with the cell centre as a fraction and as a pixel. With left 0 and right 126,
// the inner span is 120, so x runs from 0 + 3 + 2 = 5 to 0 + 3 + 117 = 120. Pixels are not checked
// against the screen; the callbacks do that.
template <typename Fn>
void ForGrid(int left, int top, int right, int bottom, Fn fn) {
  for (int j = 0; j < kGrid; ++j) {
    for (int i = 0; i < kGrid; ++i) {
      // Cell centres, kept a few pixels off the edges of the region.
      const float fx = (i + 0.5f) / kGrid;
      const float fy = (j + 0.5f) / kGrid;
      fn(fx, fy, left + 3 + static_cast<int>(fx * (right - left - 6)),
         top + 3 + static_cast<int>(fy * (bottom - top - 6)));
    }
  }
}

}  // namespace

// Fits one factor for all three channels by least squares, so a faded picture still matches while
// a tinted one leaves a residual. Screen values 50 and 100 against picture values 100 and 200 give
// sp = 25000, pp = 50000, alpha 0.5 and residual 0.
Match CompareRegion(const Picture& screen, int left, int top, int right, int bottom,
                    const Picture& picture) {
  Match m;
  if (screen.Empty() || picture.Empty()) {
    m.residual = 255;
    return m;
  }
  std::vector<std::pair<float, float>> pairs;
  ForGrid(left, top, right, bottom, [&](float fx, float fy, int sx, int sy) {
    // The position is worked out again from the whole pixel, since sx was truncated and inset and
    // no longer sits exactly at fx. The half addresses the pixel's centre.
    const float px = (sx + 0.5f - left) / (right - left) * picture.width;
    const float py = (sy + 0.5f - top) / (bottom - top) * picture.height;
    const int ix = std::clamp(static_cast<int>(px), 0, picture.width - 1);
    const int iy = std::clamp(static_cast<int>(py), 0, picture.height - 1);
    (void)fx;
    (void)fy;
    if (sx < 0 || sy < 0 || sx >= screen.width || sy >= screen.height) return;
    for (int c = 0; c < 3; ++c) {
      pairs.emplace_back(screen.At(sx, sy)[c], picture.At(ix, iy)[c]);
    }
  });
  double sp = 0, pp = 0;
  for (auto [s, p] : pairs) {
    sp += s * p;
    pp += p * p;
  }
  // An all-black picture has pp 0; alpha then stays 0 and the residual becomes the screen's own
  // mean level.
  m.alpha = pp > 0 ? static_cast<float>(sp / pp) : 0.0f;
  double sum = 0;
  for (auto [s, p] : pairs) sum += std::fabs(s - m.alpha * p);
  // With every sample off the screen there is nothing to average, and 255 makes the region count
  // as a mismatch.
  m.residual = pairs.empty() ? 255.0f : static_cast<float>(sum / pairs.size());
  return m;
}

// Uses the same grid as CompareRegion, so it is a sampled mean. Points off the screen are left out
// of both sum and count; if none remain, the result is 0.
float MeanLevel(const Picture& screen, int left, int top, int right, int bottom) {
  double sum = 0;
  int n = 0;
  ForGrid(left, top, right, bottom, [&](float, float, int sx, int sy) {
    if (sx < 0 || sy < 0 || sx >= screen.width || sy >= screen.height) return;
    for (int c = 0; c < 3; ++c) sum += screen.At(sx, sy)[c];
    n += 3;
  });
  return n > 0 ? static_cast<float>(sum / n) : 0.0f;
}

Picture Crop(const Picture& picture, const Rect& whole, const Rect& part) {
  Picture out;
  if (picture.Empty()) return out;
  // Maps a screen x to a picture column. With whole spanning 0 to 1024 and a picture 512 wide, x =
  // 770 gives 385 and x = 1000 gives 500, so that part is 115 columns wide. whole must not have
  // zero width or height, as both mappings divide by it.
  auto px = [&](int x) {
    return std::clamp((x - whole.left) * picture.width / (whole.right - whole.left), 0,
                      picture.width - 1);
  };
  auto py = [&](int y) {
    return std::clamp((y - whole.top) * picture.height / (whole.bottom - whole.top), 0,
                      picture.height - 1);
  };
  const int l = px(part.left), r = px(part.right), t = py(part.top), b = py(part.bottom);
  // A part thinner than one picture pixel still yields one column. As l and r are both clamped to
  // the last column, l plus this width never passes the picture's edge in the row copies below.
  out.width = std::max(1, r - l);
  out.height = std::max(1, b - t);
  out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
  for (int y = 0; y < out.height; ++y) {
    std::memcpy(&out.rgb[static_cast<size_t>(y) * out.width * 3], picture.At(l, t + y),
                static_cast<size_t>(out.width) * 3);
  }
  return out;
}

Match CompareShown(const Picture& screen, const Picture& picture, const Rect& whole,
                   const Rect& part) {
  return CompareRegion(screen, part.left, part.top, part.right, part.bottom,
                       Crop(picture, whole, part));
}

Picture InterfacePicture(const std::string& runFolder, const std::string& name) {
  return LoadPicture(
      (std::filesystem::path(runFolder) / "data" / "textures" / "interface" / name).string());
}

Picture GrabScreen(const std::string& file, const std::string& display) {
  using namespace std::chrono_literals;
  std::vector<std::string> argv;
  if (!display.empty()) argv = {"env", "DISPLAY=" + display};
  argv.insert(argv.end(), {"import", "-window", "root", file});
  // A starved X server can be slow to answer, and a grab cut short leaves
  // nothing to compare with: one that fails is tried once more.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Both a missing exit code and a nonzero one count as a failed grab, so a file left from an
    // earlier grab is not loaded in its place.
    const auto code = RunCommand(argv, 30s);
    if (!code || *code != 0) continue;
    Picture p = LoadPicture(file);
    if (p.width == 1024 && p.height == 768) return p;
  }
  return {};
}

// *last is overwritten before shows and between run, so between may read it as the current grab.
// The limit is tested only between rounds, so a slow grab or a long between can overrun it. If the
// program has already ended, *last is left untouched.
bool WaitForScreen(Process& app, const std::string& file,
                   const std::function<bool(const Picture&)>& shows, std::chrono::seconds limit,
                   const std::function<void()>& between, Picture* last) {
  using namespace std::chrono_literals;
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end && app.Running()) {
    *last = GrabScreen(file);
    if (!last->Empty() && shows(*last)) return true;
    if (between) between();
    std::this_thread::sleep_for(250ms);
  }
  return false;
}

bool PointerInCorner(const Picture& screen) {
  int light = 0;
  for (int y = 0; y < 28; ++y) {
    for (int x = 0; x < 24; ++x) {
      const uint8_t* p = screen.At(x, y);
      // A pixel is light when its channels add up to more than 300: (101, 100, 100) counts, (100,
      // 100, 100) does not.
      light += p[0] + p[1] + p[2] > 300 ? 1 : 0;
    }
  }
  return light >= 25;
}

// Compares exactly, byte for byte, so one changed pixel in a compared row means motion. The
// default skip band from 0 to 0 is empty and leaves out no row.
bool AtRest(const Picture& a, const Picture& b, const Rect& r, int skipTop, int skipBottom) {
  if (a.Empty() || b.Empty() || a.width != b.width || a.height != b.height) return false;
  for (int y = r.top; y < r.bottom; ++y) {
    if (y >= skipTop && y < skipBottom) continue;
    if (!std::equal(a.At(r.left, y), a.At(r.right, y), b.At(r.left, y))) return false;
  }
  return true;
}

ClickAgain::ClickAgain(std::function<bool(const Picture&)> still, Rect rest,
                       std::chrono::milliseconds pause)
    : still_(std::move(still)),
      rest_(rest),
      pause_(pause),
      next_(std::chrono::steady_clock::now() + pause) {}

// Expects successive grabs, as it compares this one with that of the previous call. The first call
// returns false because previous_ is still empty.
bool ClickAgain::Due(const Picture& grab) {
  const bool resting = AtRest(previous_, grab, rest_);
  // Stored even when no click is due, and only after the comparison above, which needs the older
  // grab.
  previous_ = grab;
  if (std::chrono::steady_clock::now() < next_ || !resting || !still_(grab)) return false;
  next_ = std::chrono::steady_clock::now() + pause_;
  // Forgetting the grab means that two new ones must agree after the repeated click. With a 4 s
  // pause, a click due at 4.1 s can be followed by another at 8.1 s at the earliest.
  previous_ = Picture{};
  return true;
}

// When the limit passes, the latest grab is returned even if it was still moving or is empty, so
// callers cannot take the result as proof of rest.
Picture SettledScreen(const std::string& file, const Rect& rest, std::chrono::seconds limit,
                      const std::string& display) {
  using namespace std::chrono_literals;
  const auto end = std::chrono::steady_clock::now() + limit;
  Picture last = GrabScreen(file, display);
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(200ms);
    Picture now = GrabScreen(file, display);
    if (AtRest(last, now, rest)) return now;
    last = std::move(now);
  }
  return last;
}

bool ClickUntil(Pointer& pointer, int x, int y, Process& app, const std::string& file,
                const std::function<bool(const Picture&)>& shows, std::chrono::seconds limit,
                Picture* last, const Rect& rest) {
  if (!pointer.GoTo(x, y)) return false;
  // Taken after the pointer has arrived, so the pointer itself is part of the reference and does
  // not count as a change later.
  const Picture before = SettledScreen(file, rest);
  if (!pointer.Press()) return false;
  // An empty reference makes this false for any grab, and then the click is not repeated.
  auto unchanged = [&](const Picture& now) { return AtRest(before, now, rest, y + 10, y + 90); };
  ClickAgain again(unchanged, rest);
  return WaitForScreen(
      app, file, shows, limit,
      [&] {
        if (!again.Due(*last)) return;
        // A stalled program may still hold the first click in its queue. It
        // reads input in order: once it has drawn the pointer in its corner
        // and back on the spot, it has read that click too, so the button is
        // pressed again only if the screen still shows no sign of it.
        if (!pointer.GoTo(x, y)) return;
        const Picture now = SettledScreen(file, rest);
        // unchanged comes first because it is false for an empty grab, which keeps shows from
        // being handed one.
        if (unchanged(now) && !shows(now)) pointer.Press();
      },
      last);
}

bool Shows(const Picture& screen, const Picture& picture, const Rect& whole, const Rect& part,
           bool strict) {
  const Match m = CompareShown(screen, picture, whole, part);
  // A picture drawn at 0.9 of its brightness with residual 10 passes the loose test below but
  // fails here. Empty input has residual 255 and fails both.
  if (strict) return m.alpha > 0.93f && m.alpha < 1.07f && m.residual < 5.0f;
  return m.alpha > 0.8f && m.alpha < 1.2f && m.residual < 20.0f;
}

// Looks at one pixel in 16 and reads without bounds checks, so r must lie inside s. Green must
// lead both others by more than 20: (40, 90, 50) counts, (75, 90, 50) does not.
float ClothShare(const Picture& s, const Rect& r) {
  int green = 0, all = 0;
  for (int y = r.top; y < r.bottom; y += 4) {
    for (int x = r.left; x < r.right; x += 4) {
      const uint8_t* p = s.At(x, y);
      green += p[1] > p[0] + 20 && p[1] > p[2] + 20 ? 1 : 0;
      ++all;
    }
  }
  return all > 0 ? static_cast<float>(green) / all : 0.0f;
}

// Samples every second pixel of every second row; r must lie inside both pictures.
float Difference(const Picture& a, const Picture& b, const Rect& r) {
  if (a.Empty() || b.Empty()) return 0.0f;
  double sum = 0;
  int n = 0;
  for (int y = r.top; y < r.bottom; y += 2) {
    for (int x = r.left; x < r.right; x += 2) {
      const uint8_t* p = a.At(x, y);
      const uint8_t* q = b.At(x, y);
      for (int c = 0; c < 3; ++c) sum += std::abs(p[c] - q[c]);
      n += 3;
    }
  }
  return n > 0 ? static_cast<float>(sum / n) : 0.0f;
}

bool Pointer::Run(const std::vector<std::string>& argv) {
  using namespace std::chrono_literals;
  std::vector<std::string> all;
  if (!display_.empty()) all = {"env", "DISPLAY=" + display_};
  all.insert(all.end(), argv.begin(), argv.end());
  return RunCommand(all, 10s) == 0;
}

bool Pointer::Move(int dx, int dy) {
  // The double dash ends option parsing, so a negative offset is not taken for an option.
  return Run({"xdotool", "mousemove_relative", "--", std::to_string(dx), std::to_string(dy)});
}

// 2000 exceeds both screen sides, so the corner is reached from anywhere: x = 1023 would land at
// -977 and is clamped.
bool Pointer::Home() { return Move(-2000, -2000); }

bool Pointer::AwaitHome(bool home) {
  using namespace std::chrono_literals;
  if (grabFile_.empty()) {
    std::this_thread::sleep_for(500ms);
    return true;
  }
  // Only the corner is grabbed: a whole screen costs a loaded machine
  // seconds, and this runs twice a click.
  std::vector<std::string> argv;
  if (!display_.empty()) argv = {"env", "DISPLAY=" + display_};
  // The 32 x 32 crop covers the 24 x 28 pixels that PointerInCorner reads.
  argv.insert(argv.end(), {"import", "-window", "root", "-crop", "32x32+0+0", "+repage", grabFile_});
  const auto end = std::chrono::steady_clock::now() + 6s;
  while (std::chrono::steady_clock::now() < end) {
    const auto code = RunCommand(argv, 10s);
    const Picture corner = code && *code == 0 ? LoadPicture(grabFile_) : Picture{};
    // A failed or short grab says neither home nor away, so it is simply polled again.
    if (corner.width >= 24 && corner.height >= 28 && PointerInCorner(corner) == home) return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

// True means that the moves were sent, not that the pointer was seen to arrive: after three misses
// it still carries on. A watched target should lie outside the corner area, or the pointer never
// counts as gone from it. The pointer ends at (x + 1, y).
bool Pointer::GoTo(int x, int y, Shown shown) {
  using namespace std::chrono_literals;
  const bool watch = shown == Shown::kDrawn;
  // A move read in the same frame as the way home is clamped with it and the
  // pointer stays in the corner: when it is not seen to leave, it goes home
  // again and moves after a pause long enough for a slow frame.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!Home()) return false;
    if (watch) {
      // The result is not needed; whether the pointer then leaves the corner decides on another
      // attempt.
      AwaitHome(true);
    } else {
      std::this_thread::sleep_for(500ms);
    }
    if (attempt > 0) std::this_thread::sleep_for(1s);
    if (!Move(x, y)) return false;
    if (!watch) {
      std::this_thread::sleep_for(500ms);
      break;
    }
    if (AwaitHome(false)) break;
  }
  if (!Move(1, 0)) return false;
  std::this_thread::sleep_for(150ms);
  return true;
}

bool Pointer::Press(int button) {
  using namespace std::chrono_literals;
  if (!Run({"xdotool", "click", std::to_string(button)})) return false;
  // Gives the program time to read the click before the caller's next input.
  std::this_thread::sleep_for(250ms);
  return true;
}

}  // namespace e2e
