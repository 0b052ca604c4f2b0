// A game of the real program on a private 1024 x 768 X server, driven with
// xdotool: from the main menu a one-frame nine-ball match against the
// computer, a stroke with the mouse, the computer's turns, the pause menu,
// the help page, the result panel and back to the menus. Each step polls
// the screen with a bound; the pictures stay in the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "picture.h"
#include "process.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using e2e::Rect;
using e2e::Shows;
using e2e::ClothShare;
using e2e::Difference;

constexpr Rect kMenuPanel{57, 81, 659, 683};
constexpr Rect kResultPanel{312, 100, 712, 500};
// Without the replay entry (against the computer's upper levels).
constexpr Rect kPausePanel{362, 209, 662, 559};
// The near half of the cloth: still while the balls rest (the room has a
// fire that never does).
constexpr Rect kClothAtRest{200, 450, 824, 640};
// Inside the help window's panel.
constexpr Rect kHelpBody{300, 200, 724, 600};
// Where the player's clicks land. The Continue button slides down this
// column to rest at y 410..470, so a click above that can close the panel
// before it has come to rest and been seen.
constexpr int kStrokeX = 512;
constexpr int kStrokeY = 520;
// No pointer is drawn over the bare table.
constexpr auto kOnTable = e2e::Pointer::Shown::kHidden;

fs::path BuildFolder() { return fs::path(TARNVIK_TEST_TMP).parent_path(); }

e2e::Picture Interface(const std::string& name) {
  return e2e::InterfacePicture(TARNVIK_RUN_DIR, name);
}

class GameEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(TARNVIK_TEST_TMP) / "e2e_game";
    fs::remove_all(root_);
    fs::create_directories(root_);
    run_ = root_ / "run";
    pointer_ = e2e::Pointer("", (root_ / "pointer.png").string());
    e2e::CopyRunFolder(TARNVIK_RUN_DIR, run_.string());
    main_ = Interface("panel001.jpg");
    player_ = Interface("panel003.jpg");
    result_ = Interface("panel004.jpg");
    pause_ = Interface("panel005.jpg");
    firstGame_ = Interface("game1.jpg");
    ASSERT_FALSE(main_.Empty() || player_.Empty() || result_.Empty() || pause_.Empty() || firstGame_.Empty());
  }
  void TearDown() override {
    app_.Kill();
    std::error_code ec;
    if (!HasFailure()) fs::remove_all(root_, ec);
  }

  bool Start() {
    return app_.Start({(run_ / "tarnvik.dat").string()}, run_.string(),
                      e2e::QuietProgramEnvironment(), (root_ / "app").string());
  }

  e2e::Picture Grab() { return e2e::GrabScreen((root_ / "grab.bmp").string()); }

  void Keep(const std::string& name) {
    std::error_code ec;
    fs::copy_file(root_ / "grab.bmp", BuildFolder() / ("game-" + name + ".bmp"), fs::copy_options::overwrite_existing,
                  ec);
  }

  // Polls the screen until `shows` holds; `between` runs after each miss.
  bool WaitFor(const std::string& name, const std::function<bool(const e2e::Picture&)>& shows,
               std::chrono::seconds limit = 60s, const std::function<void()>& between = nullptr) {
    if (!e2e::WaitForScreen(app_, (root_ / "grab.bmp").string(), shows, limit, between, &last_)) {
      Keep(name + "-missed");  // what showed instead, for whoever reads the failure
      return false;
    }
    Keep(name);
    return true;
  }

  // Clicks (x, y) and waits as WaitFor; a click the busy program did not
  // take is given again while the screen is as it was.
  bool ClickFor(int x, int y, const std::string& name, const std::function<bool(const e2e::Picture&)>& shows,
                std::chrono::seconds limit = 60s) {
    if (!e2e::ClickUntil(pointer_, x, y, app_, (root_ / "grab.bmp").string(), shows, limit, &last_)) {
      Keep(name + "-missed");
      return false;
    }
    Keep(name);
    return true;
  }

  void Run(std::vector<std::string> argv) { ASSERT_EQ(e2e::RunCommand(argv, 10s), 0) << argv[0] << " " << argv[1]; }

  void Click(int x, int y, int button = 1, e2e::Pointer::Shown shown = e2e::Pointer::Shown::kDrawn) {
    ASSERT_TRUE(pointer_.Click(x, y, button, shown));
  }

  void Key(const std::string& key) {
    Run({"xdotool", "key", key});
    std::this_thread::sleep_for(150ms);
  }

  // Presses key and waits as WaitFor. A key the busy program did not take
  // is given again, but only while `still` shows and nothing moves in `rest`.
  bool KeyFor(const std::string& key, const std::string& name, const std::function<bool(const e2e::Picture&)>& shows,
              const std::function<bool(const e2e::Picture&)>& still, const Rect& rest) {
    Key(key);
    e2e::ClickAgain again(still, rest);
    return WaitFor(name, shows, 30s, [&] {
      if (again.Due(last_)) Key(key);
    });
  }

  bool MainMenu(const e2e::Picture& s) { return Shows(s, main_, kMenuPanel, {70, 600, 640, 670}); }
  bool PlayerMenu(const e2e::Picture& s) { return Shows(s, player_, kMenuPanel, {70, 510, 640, 670}); }
  bool Table(const e2e::Picture& s) { return ClothShare(s, {200, 250, 824, 650}) > 0.25f; }
  // The panel at rest, by its side edges (the texts cover its middle).
  bool ResultPanel(const e2e::Picture& s) {
    return Shows(s, result_, kResultPanel, {316, 200, 336, 470}, true) &&
           Shows(s, result_, kResultPanel, {690, 200, 708, 470}, true);
  }
  bool PauseMenu(const e2e::Picture& s) { return Shows(s, pause_, kPausePanel, {375, 214, 650, 236}); }

  // The player's part of a turn: place a cue ball in hand (left button),
  // then strike (right button). Clicks outside the player's turn do nothing,
  // but a left click on the result panel's Continue button closes it; the
  // spot lies below the button's whole slide. `dy` lowers the spot.
  void PlayerMoves(int dy = 0) {
    Click(kStrokeX, kStrokeY + dy, 1, kOnTable);
    std::this_thread::sleep_for(1200ms);
    Click(kStrokeX, kStrokeY + dy, 3, kOnTable);
  }

  fs::path root_, run_;
  e2e::Process app_;
  e2e::Pointer pointer_;
  e2e::Picture main_, player_, result_, pause_, firstGame_, last_;
};

}  // namespace

TEST_F(GameEndToEnd, NineBallAgainstTheComputerToTheResultAndBack) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(WaitFor("main", [&](auto& s) { return MainMenu(s); }, 90s))
      << e2e::ReadFile((root_ / "app.err").string());

  // Players: the computer as player B, at the Expert level.
  ASSERT_TRUE(ClickFor(883, 122, "players", [&](auto& s) { return PlayerMenu(s); }));
  Click(120, 329);
  Click(225, 385);
  // Game selection: nine-ball (third game of the pool family), one frame.
  // The selection shows the first game's picture in its frame.
  ASSERT_TRUE(ClickFor(883, 122, "selection", [&](auto& s) {
    return Shows(s, firstGame_, {125, 265, 275, 415}, {130, 270, 270, 410}, true);
  }));
  std::this_thread::sleep_for(1500ms);
  Click(198, 539);
  Click(315, 620);
  for (int i = 0; i < 3; ++i) Key("BackSpace");
  Key("1");
  Key("Return");
  // Start: through the loading screen onto the table.
  ASSERT_TRUE(ClickFor(883, 122, "table", [&](auto& s) { return Table(s); }, 90s));
  // Aiming a long way round: the cue ball placed, seven moves of 250 counts
  // to the left, far past the screen's edge; the view turns with every one.
  Click(512, 400, 1, kOnTable);
  std::this_thread::sleep_for(1200ms);
  // The way up to the corner tilted the view steeply down, where a turn
  // changes little of the picture; a move down tilts it back to about the
  // middle of its range (a longer one can reach the other end).
  ASSERT_TRUE(pointer_.Move(0, 600));
  std::this_thread::sleep_for(1200ms);
  e2e::Picture before = Grab();
  for (int move = 0; move < 7; ++move) {
    ASSERT_TRUE(pointer_.Move(-250, 0));
    ASSERT_TRUE(WaitFor("aim", [&](auto& s) { return Difference(before, s, {0, 100, 1024, 650}) > 4.0f; }, 30s))
        << "the aim stopped turning after move " << move;
    std::this_thread::sleep_for(300ms);
    before = Grab();
  }
  const e2e::Picture start = Grab();

  // A stroke with the mouse: the balls move and the overlay changes. The
  // way to the spot turns the aim, so the table is compared with the
  // picture just before the right button.
  bool moved = false;
  for (int attempt = 0; attempt < 20 && !moved; ++attempt) {
    Click(kStrokeX, kStrokeY, 1, kOnTable);
    std::this_thread::sleep_for(1200ms);
    ASSERT_TRUE(pointer_.GoTo(kStrokeX, kStrokeY, kOnTable));
    std::this_thread::sleep_for(1200ms);
    const e2e::Picture aimed = Grab();
    ASSERT_TRUE(pointer_.Press(3));
    std::this_thread::sleep_for(2s);
    moved = Difference(aimed, Grab(), {0, 100, 1024, 768}) > 4.0f;
  }
  ASSERT_TRUE(moved) << "nothing moved on the table";
  // The players' panels: the turn, the fouls or the frames change.
  ASSERT_TRUE(WaitFor("shot", [&](auto& s) { return Difference(start, s, {0, 650, 260, 768}) > 1.0f ||
                                                    Difference(start, s, {764, 650, 1024, 768}) > 1.0f; },
                      90s, [&] { PlayerMoves(); }))
      << "the overlay did not change";

  // The pause menu by Escape, and Escape closes it.
  auto pause = [&](const e2e::Picture& s) { return PauseMenu(s); };
  auto noPause = [&](const e2e::Picture& s) { return !PauseMenu(s); };
  ASSERT_TRUE(KeyFor("Escape", "pause", pause, noPause, kClothAtRest));
  ASSERT_TRUE(KeyFor("Escape", "pause-closed", noPause, pause, kPausePanel));

  // The help window by F1 covers the middle of the screen; F1 closes it.
  constexpr Rect kHelpArea{200, 100, 824, 700};
  const e2e::Picture beforeHelp = Grab();
  auto helpShown = [&](const e2e::Picture& s) { return Difference(beforeHelp, s, kHelpArea) > 25.0f; };
  ASSERT_TRUE(KeyFor("F1", "help", helpShown, [&](auto& s) { return !helpShown(s); }, kClothAtRest));
  const e2e::Picture help = last_;
  auto helpGone = [&](const e2e::Picture& s) { return Difference(help, s, kHelpArea) > 25.0f; };
  ASSERT_TRUE(KeyFor("F1", "help-closed", helpGone, [&](auto& s) { return !helpGone(s); }, kHelpBody));

  // Play on, the computer taking its turns, until the result panel. Every
  // other turn clicks 60 pixels lower: a cue ball in hand that the referee
  // put on a taken spot moves on 120 mm and can be placed.
  int turn = 0;
  ASSERT_TRUE(WaitFor("result", [&](auto& s) { return ResultPanel(s); }, 420s,
                      [&] { PlayerMoves(turn++ % 2 * 60); }))
      << "no result panel";
  // Closing it after the match leaves for the menus.
  std::this_thread::sleep_for(1500ms);
  Key("Return");
  ASSERT_TRUE(WaitFor("menus-again", [&](auto& s) { return MainMenu(s); }, 60s));
}
