// Saved games in the real program on a private 1024 x 768 X server, driven
// with xdotool: a game is started and struck, saved under a name in the
// save window (F2), left with "Save and leave", resumed with Continue,
// left again, loaded by name from the main menu's Load Game, and its last
// shot replayed from the pause menu; a game kept by "Save and leave" is
// continued after Exit and a new start; and one damaged before Continue is
// refused in a message box. Each step polls the screen with a bound; the
// pictures stay in the build folder.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core_font.h"
#include "picture.h"
#include "process.h"
#include "window_close.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using e2e::Rect;
using e2e::Shows;
using e2e::ClothShare;
using e2e::Difference;

constexpr Rect kMenuPanel{57, 81, 659, 683};
// The save window's panel, centred; the strip below its list is bare.
constexpr Rect kSavePanel{162, 84, 862, 684};
constexpr Rect kSaveBare{170, 560, 290, 676};
// The pause menu with the replay entry (against the computer's first level).
constexpr Rect kPausePanel{362, 174, 662, 594};
// The near half of the cloth: still while the balls rest (the room has a
// fire that never does).
constexpr Rect kClothAtRest{200, 450, 824, 640};
// The chosen game's picture in its frame on the game selection.
constexpr Rect kGameFrame{125, 265, 275, 415};
constexpr Rect kGamePicture{130, 270, 270, 410};
// The main menu's Continue button, below the column of the others.
constexpr Rect kContinueButton{785, 545, 983, 603};

fs::path BuildFolder() { return fs::path(TARNVIK_TEST_TMP).parent_path(); }

class SavedGameEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(TARNVIK_TEST_TMP) / "e2e_saved_games";
    fs::remove_all(root_);
    fs::create_directories(root_);
    run_ = root_ / "run";
    pointer_ = e2e::Pointer("", (root_ / "pointer.png").string());
    e2e::CopyRunFolder(TARNVIK_RUN_DIR, run_.string());
    main_ = e2e::InterfacePicture(TARNVIK_RUN_DIR, "panel001.jpg");
    player_ = e2e::InterfacePicture(TARNVIK_RUN_DIR, "panel003.jpg");
    firstGame_ = e2e::InterfacePicture(TARNVIK_RUN_DIR, "game1.jpg");
    list_ = e2e::InterfacePicture(TARNVIK_RUN_DIR, "panel002.jpg");
    pause_ = e2e::InterfacePicture(TARNVIK_RUN_DIR, "panel005.jpg");
    ASSERT_FALSE(main_.Empty() || player_.Empty() || firstGame_.Empty() || list_.Empty() || pause_.Empty());
  }
  void TearDown() override {
    app_.Kill();
    std::error_code ec;
    if (!HasFailure()) fs::remove_all(root_, ec);
  }

  e2e::Picture Grab() { return e2e::GrabScreen((root_ / "grab.bmp").string()); }
  void Keep(const std::string& name) {
    std::error_code ec;
    fs::copy_file(root_ / "grab.bmp", BuildFolder() / ("saved-" + name + ".bmp"), fs::copy_options::overwrite_existing,
                  ec);
  }
  bool WaitFor(const std::string& name, const std::function<bool(const e2e::Picture&)>& shows,
               std::chrono::seconds limit = 60s, const std::function<void()>& between = nullptr) {
    if (!e2e::WaitForScreen(app_, (root_ / "grab.bmp").string(), shows, limit, between, &last_)) {
      Keep(name + "-missed");  // what showed instead, for whoever reads the failure
      return false;
    }
    Keep(name);
    return true;
  }
  bool WaitForFile(const fs::path& p, std::chrono::seconds limit = 30s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      std::error_code ec;
      if (fs::is_regular_file(p, ec) && fs::file_size(p, ec) == 48052u) return true;
      std::this_thread::sleep_for(250ms);
    }
    return false;
  }
  void Click(int x, int y, int button = 1) { ASSERT_TRUE(pointer_.Click(x, y, button)); }
  // Clicks (x, y) and waits as WaitFor; a click the busy program did not
  // take is given again while `rest` is as it was.
  bool ClickFor(int x, int y, const std::string& name, const std::function<bool(const e2e::Picture&)>& shows,
                std::chrono::seconds limit = 60s, const Rect& rest = e2e::kWholeScreen) {
    if (!e2e::ClickUntil(pointer_, x, y, app_, (root_ / "grab.bmp").string(), shows, limit, &last_, rest)) {
      Keep(name + "-missed");
      return false;
    }
    Keep(name);
    return true;
  }
  void Key(const std::string& key) {
    ASSERT_EQ(e2e::RunCommand({"xdotool", "key", key}, 10s), 0) << key;
    std::this_thread::sleep_for(150ms);
  }
  void Type(const std::string& text) {
    ASSERT_EQ(e2e::RunCommand({"xdotool", "type", "--delay", "60", text}, 20s), 0);
  }

  bool MainMenu(const e2e::Picture& s) { return Shows(s, main_, kMenuPanel, {70, 600, 640, 670}); }
  bool PlayerMenu(const e2e::Picture& s) { return Shows(s, player_, kMenuPanel, {70, 510, 640, 670}); }
  bool LoadScreen(const e2e::Picture& s) { return Shows(s, list_, kMenuPanel, {66, 640, 640, 676}); }
  bool SaveWindow(const e2e::Picture& s) { return Shows(s, list_, kSavePanel, kSaveBare); }
  bool PauseMenu(const e2e::Picture& s) { return Shows(s, pause_, kPausePanel, {375, 180, 650, 200}); }
  bool Table(const e2e::Picture& s) { return ClothShare(s, {200, 250, 824, 650}) > 0.25f; }
  bool TableAlone(const e2e::Picture& s) { return Table(s) && !PauseMenu(s) && !SaveWindow(s); }

  // Presses key and waits as WaitFor. A key the busy program did not take
  // is given again, but only while `still` shows and nothing moves in `rest`.
  bool KeyFor(const std::string& key, const std::string& name, const std::function<bool(const e2e::Picture&)>& shows,
              const std::function<bool(const e2e::Picture&)>& still, const Rect& rest = kClothAtRest) {
    Key(key);
    e2e::ClickAgain again(still, rest);
    return WaitFor(name, shows, 30s, [&] {
      if (again.Due(last_)) Key(key);
    });
  }
  // Escape opens the pause menu.
  bool OpenPause(const std::string& name) {
    return KeyFor("Escape", name, [&](auto& s) { return PauseMenu(s); }, [&](auto& s) { return TableAlone(s); });
  }

  void LeaveWithSave() {
    ASSERT_TRUE(OpenPause("pause"));
    // Save and leave: the third entry of the tall panel.
    ASSERT_TRUE(ClickFor(512, 385, "left", [&](auto& s) { return MainMenu(s); }, 90s, kPausePanel));
    ASSERT_TRUE(WaitForFile(run_ / "Save" / "savec.sav"));
  }

  bool StartProgram(const std::string& output, bool boxes = false) {
    std::map<std::string, std::string> env = e2e::QuietProgramEnvironment();
    if (boxes) env["TARNVIK_NO_MESSAGE_BOX"] = "";
    return app_.Start({(run_ / "tarnvik.dat").string()}, run_.string(), env, (root_ / output).string());
  }

  // Places the cue ball in hand (left button), then strikes (right button)
  // until the table moves. The pointer's way to the table turns the aim: the
  // picture just before the right button, left in *aimed, is the table at
  // the strike.
  bool Strike(e2e::Picture* aimed) {
    for (int attempt = 0; attempt < 20; ++attempt) {
      // No pointer is drawn over the bare table.
      if (!pointer_.Click(512, 400, 1, e2e::Pointer::Shown::kHidden)) return false;
      std::this_thread::sleep_for(1200ms);
      if (!pointer_.GoTo(512, 400, e2e::Pointer::Shown::kHidden)) return false;
      std::this_thread::sleep_for(1500ms);
      *aimed = Grab();
      if (!pointer_.Press(3)) return false;
      std::this_thread::sleep_for(2s);
      if (Difference(*aimed, Grab(), {0, 100, 1024, 768}) > 4.0f) return true;
    }
    return false;
  }

  // From the main menu through New Game to the table, with the settings as
  // they are (the computer at its first level). The pictures' names begin
  // with prefix; output is the program's, as StartProgram was given it.
  void NewGame(const std::string& prefix, const std::string& output) {
    ASSERT_TRUE(WaitFor(prefix + "main", [&](auto& s) { return MainMenu(s); }, 90s))
        << e2e::ReadFile((root_ / (output + ".err")).string());
    ASSERT_TRUE(ClickFor(883, 122, prefix + "players", [&](auto& s) { return PlayerMenu(s); }));
    ASSERT_TRUE(ClickFor(883, 122, prefix + "selection",
                         [&](auto& s) { return Shows(s, firstGame_, kGameFrame, kGamePicture, true); }));
    ASSERT_TRUE(ClickFor(883, 122, prefix + "table", [&](auto& s) { return Table(s); }, 90s));
  }

  fs::path root_, run_;
  e2e::Process app_;
  e2e::Pointer pointer_;
  e2e::Picture main_, player_, firstGame_, list_, pause_, last_;
};

TEST_F(SavedGameEndToEnd, SaveLeaveContinueLoadAndReplay) {
  ASSERT_TRUE(StartProgram("app"));
  ASSERT_NO_FATAL_FAILURE(NewGame("", "app"));

  // A strike: place the cue ball in hand, then the right button.
  e2e::Picture aimed;
  ASSERT_TRUE(Strike(&aimed)) << "nothing moved on the table";
  std::this_thread::sleep_for(6s);

  // Saved under a name in the save window.
  auto saveWindow = [&](const e2e::Picture& s) { return SaveWindow(s); };
  auto tableAlone = [&](const e2e::Picture& s) { return TableAlone(s); };
  ASSERT_TRUE(KeyFor("F2", "save-window", saveWindow, tableAlone));
  Click(734, 219);
  Type("e2e match");
  Click(734, 289);
  ASSERT_TRUE(WaitForFile(run_ / "Save" / "e2e match.sav"));
  ASSERT_TRUE(KeyFor("Escape", "save-closed", tableAlone, saveWindow, kSavePanel));
  std::this_thread::sleep_for(1500ms);
  const e2e::Picture kept = Grab();

  // Save and leave, then Continue: the same table comes back.
  LeaveWithSave();
  ASSERT_TRUE(ClickFor(883, 575, "continued", [&](auto& s) { return TableAlone(s); }, 90s));
  std::this_thread::sleep_for(1500ms);
  const e2e::Picture resumed = Grab();
  EXPECT_LT(Difference(kept, resumed, {0, 100, 1024, 650}), 12.0f) << "the resumed table differs";

  // Another strike (a resumed game has no shot to replay), then the pause
  // menu's replay entry puts the table back as it was at that strike.
  ASSERT_TRUE(Strike(&aimed)) << "the resumed game took no strike";
  std::this_thread::sleep_for(8s);
  const e2e::Picture afterShot = Grab();
  ASSERT_TRUE(OpenPause("pause-replay"));
  ASSERT_TRUE(ClickFor(512, 245, "replayed", [&](auto& s) { return TableAlone(s); }, 30s, kPausePanel));
  std::this_thread::sleep_for(1500ms);
  const e2e::Picture replayed = Grab();
  Keep("replayed");
  const float fromStrike = Difference(aimed, replayed, {0, 100, 1024, 650});
  EXPECT_LT(fromStrike, 12.0f) << "the replay is not the table at the strike";
  EXPECT_LT(fromStrike, Difference(afterShot, replayed, {0, 100, 1024, 650})) << "the replay left the table as it was";

  // Leave again and load the named game from the main menu.
  LeaveWithSave();
  ASSERT_TRUE(ClickFor(883, 274, "load-screen", [&](auto& s) { return LoadScreen(s); }, 30s));
  std::this_thread::sleep_for(1000ms);
  Click(300, 240);
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(ClickFor(883, 122, "loaded", [&](auto& s) { return TableAlone(s); }, 90s));
  EXPECT_TRUE(app_.Running());
}

// Save and leave, Exit, a new start: Continue is offered and gives back the
// table as it was left; once resumed, the kept game is gone from Save, so a
// later start cannot offer it again.
TEST_F(SavedGameEndToEnd, AKeptGameComesBackAfterARestart) {
  ASSERT_TRUE(StartProgram("first"));
  ASSERT_NO_FATAL_FAILURE(NewGame("restart-", "first"));
  const e2e::Picture start = last_;
  e2e::Picture aimed;
  ASSERT_TRUE(Strike(&aimed)) << "nothing moved on the table";
  std::this_thread::sleep_for(6s);
  const e2e::Picture kept = Grab();
  Keep("restart-kept");
  LeaveWithSave();

  // Exit, and Yes in the question; again when a click was lost.
  std::optional<int> code;
  for (int attempt = 0; attempt < 5 && !code; ++attempt) {
    Click(883, 498);
    std::this_thread::sleep_for(2500ms);
    Click(412, 424);
    code = app_.Wait(30s);
  }
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  ASSERT_TRUE(fs::is_regular_file(run_ / "Save" / "savec.sav"));

  ASSERT_TRUE(StartProgram("second"));
  ASSERT_TRUE(WaitFor("restart-main-again", [&](auto& s) { return MainMenu(s); }, 90s))
      << e2e::ReadFile((root_ / "second.err").string());
  ASSERT_TRUE(ClickFor(883, 575, "restart-continued", [&](auto& s) { return TableAlone(s); }, 90s))
      << "no Continue after the restart";
  std::this_thread::sleep_for(1500ms);
  const e2e::Picture resumed = Grab();
  Keep("restart-resumed");
  const float fromKept = Difference(kept, resumed, {0, 100, 1024, 650});
  EXPECT_LT(fromKept, 12.0f) << "the resumed table differs";
  EXPECT_LT(fromKept, Difference(start, resumed, {0, 100, 1024, 650})) << "a new rack, not the kept table";
  EXPECT_FALSE(fs::exists(run_ / "Save" / "savec.sav")) << "a resumed game is still kept";
  EXPECT_TRUE(app_.Running());
}

// A kept game damaged on disk while the menu offers it: Continue tells the
// player why in a message box on the screen; OK goes back to the main
// menu, without Continue now, and the program goes on.
TEST_F(SavedGameEndToEnd, ARefusedContinueIsToldInAMessageBox) {
  const std::string line = "The saved game cannot be played: not the size of a saved game.";
  // SDL draws its box's text with a 12-point core font of the X server.
  const std::vector<e2e::InkLine> lines = e2e::DrawWithCoreFonts(line, "-*-*-medium-r-*--*-120-*-*-*-*-*-*");
  ASSERT_FALSE(lines.empty()) << "no 12-point core font on the X server to draw the line with";
  ASSERT_TRUE(StartProgram("box", true));
  ASSERT_NO_FATAL_FAILURE(NewGame("box-", "box"));
  ASSERT_NO_FATAL_FAILURE(LeaveWithSave());
  const e2e::Picture offered = e2e::SettledScreen((root_ / "grab.bmp").string(), e2e::kButtonColumn);
  // Damaged on disk meanwhile: a byte more than a saved game.
  std::ofstream(run_ / "Save" / "savec.sav", std::ios::binary | std::ios::app) << 'x';

  std::optional<e2e::Dialog> box;
  auto boxShows = [&](const e2e::Picture& s) {
    box = e2e::FindDialog("Tarnvik");
    return box && e2e::LineIn(e2e::Crop(s, e2e::kWholeScreen, box->rect), lines).has_value();
  };
  ASSERT_TRUE(ClickFor(883, 575, "box", boxShows, 60s))
      << "no box with the line \"" << line << "\"; the program said:\n"
      << e2e::ReadFile((root_ / "box.err").string());
  EXPECT_NE(e2e::ReadFile((root_ / "box.err").string()).find(line), std::string::npos);

  // OK by its key, given again while the box stays as it was.
  const unsigned long window = box->window;
  auto pressOk = [&] {
    e2e::RunCommand({"xdotool", "key", "--window", std::to_string(window), "Return"}, 10s);
  };
  pressOk();
  e2e::ClickAgain again(boxShows, box->rect);
  ASSERT_TRUE(WaitFor(
      "box-answered",
      [&](const e2e::Picture& s) {
        return !e2e::FindDialog("Tarnvik") && MainMenu(s) && e2e::AtRest(offered, s, e2e::kButtonColumn) &&
               Difference(offered, s, kContinueButton) > 20.0f;
      },
      60s,
      [&] {
        if (again.Due(last_)) pressOk();
      }))
      << "not back at the main menu without Continue";
  std::this_thread::sleep_for(1s);
  ASSERT_TRUE(app_.Running()) << e2e::ReadFile((root_ / "box.err").string());
  app_.Signal(SIGTERM);
  const auto code = app_.Wait(30s);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0) << e2e::ReadFile((root_ / "box.err").string());
}

}  // namespace
