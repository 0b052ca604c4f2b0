// The menus of the real program on a private 1024 x 768 X server, driven
// with xdotool at the screens' layout positions (design units are pixels at
// this size): main menu, players, game selection, options with a device
// re-creation, credits, the exit question by Escape and by its button, and
// the choices in the settings file afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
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

constexpr Rect kPanel{57, 81, 659, 683};
constexpr Rect kScreen{0, 0, 1024, 768};
constexpr Rect kExitPanel{312, 284, 712, 484};
constexpr char kSettingsFile[] = "Tarnvik.bin";

fs::path BuildFolder() { return fs::path(TARNVIK_TEST_TMP).parent_path(); }

e2e::Picture Interface(const std::string& name) {
  return e2e::InterfacePicture(TARNVIK_RUN_DIR, name);
}

// Does the screen show `picture` (stretched over `whole`) inside `part`?
// A picture drawn 1:1 as it is (the game and table pictures) must match
// closely: `exact` tightens the limit.
bool MenuShows(const e2e::Picture& screen, const e2e::Picture& picture, const Rect& whole,
           const Rect& part, bool exact = false) {
  const e2e::Match m = e2e::CompareShown(screen, picture, whole, part);
  if (exact) return m.alpha > 0.95f && m.alpha < 1.05f && m.residual < 5.0f;
  return m.alpha > 0.85f && m.alpha < 1.15f && m.residual < 16.0f;
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

int32_t IntAt(const std::vector<uint8_t>& b, size_t at) {
  int32_t v = 0;
  if (at + 4 <= b.size()) std::memcpy(&v, &b[at], 4);
  return v;
}

std::string TextAt(const std::vector<uint8_t>& b, size_t at) {
  if (at + 260 > b.size()) return "";
  return std::string(reinterpret_cast<const char*>(&b[at]),
                     strnlen(reinterpret_cast<const char*>(&b[at]), 260));
}

class MenusEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(TARNVIK_TEST_TMP) / "e2e_menus";
    fs::remove_all(root_);
    fs::create_directories(root_);
    run_ = root_ / "run";
    pointer_ = e2e::Pointer("", (root_ / "pointer.png").string());
    e2e::CopyRunFolder(TARNVIK_RUN_DIR, run_.string());
    main_ = Interface("panel001.jpg");
    player_ = Interface("panel003.jpg");
    other_ = Interface("panel002.jpg");
    background_ = Interface("fon001.jpg");
    question_ = Interface("yesno001.jpg");
    ASSERT_FALSE(main_.Empty() || player_.Empty() || other_.Empty() || background_.Empty() ||
                 question_.Empty());
  }
  void TearDown() override {
    app_.Kill();
    std::error_code ec;
    if (!HasFailure()) fs::remove_all(root_, ec);
  }

  bool Start() {
    fs::create_directories(root_ / "shots");
    std::map<std::string, std::string> env = e2e::QuietProgramEnvironment();
    env["TARNVIK_SCREENSHOT_DIR"] = (root_ / "shots").string();
    return app_.Start({(run_ / "tarnvik.dat").string()}, run_.string(), env,
                      (root_ / "app").string());
  }

  e2e::Picture Grab() { return e2e::GrabScreen((root_ / "grab.bmp").string()); }

  // Polls the screen until `shows` holds; the last picture is kept in the
  // build folder under `name`.
  bool WaitFor(const char* name, const std::function<bool(const e2e::Picture&)>& shows,
               std::chrono::seconds limit = 60s) {
    e2e::Picture shown;
    if (!e2e::WaitForScreen(app_, (root_ / "grab.bmp").string(), shows, limit, nullptr, &shown)) {
      return Missed(name);
    }
    Keep(name);
    return true;
  }
  // Clicks (x, y) and waits as WaitFor; a click the busy program did not
  // take is given again while the screen is as it was.
  bool ClickFor(int x, int y, const char* name,
                const std::function<bool(const e2e::Picture&)>& shows,
                std::chrono::seconds limit = 60s, const Rect& rest = e2e::kWholeScreen) {
    e2e::Picture shown;
    if (!e2e::ClickUntil(pointer_, x, y, app_, (root_ / "grab.bmp").string(), shows, limit,
                         &shown, rest)) {
      return Missed(name);
    }
    Keep(name);
    return true;
  }
  // What the screen showed instead, for whoever reads the failure; false.
  bool Missed(const char* name) {
    std::error_code ec;
    fs::copy_file(root_ / "grab.bmp", BuildFolder() / (std::string("menus-") + name + "-missed.bmp"),
                  fs::copy_options::overwrite_existing, ec);
    return false;
  }
  // A click while the buttons still slide is not taken: wait until they
  // rest (a loaded machine slides slowly), then keep the picture.
  void Keep(const char* name) {
    WaitForRest();
    fs::copy_file(root_ / "grab.bmp", BuildFolder() / (std::string("menus-") + name + ".bmp"),
                  fs::copy_options::overwrite_existing);
  }

  void Click(int x, int y) { ASSERT_TRUE(pointer_.Click(x, y)); }

  // Polls until the button column is the same in two grabs in a row: the
  // buttons have slid home, so keys reach the focused one. On a slow machine
  // the grab that shows a screen can come before its buttons settle.
  bool WaitForRest(std::chrono::seconds limit = 30s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    e2e::Picture last = Grab();
    while (std::chrono::steady_clock::now() < end && app_.Running()) {
      std::this_thread::sleep_for(300ms);
      e2e::Picture now = Grab();
      if (e2e::AtRest(last, now)) return true;
      last = std::move(now);
    }
    return false;
  }

  void Keys(std::vector<std::string> keys) {
    for (const std::string& k : keys) {
      ASSERT_EQ(e2e::RunCommand({"xdotool", "key", k}, 10s), 0);
      std::this_thread::sleep_for(120ms);
    }
  }
  // Presses keys and waits as WaitFor. Keys the busy program did not take
  // (a screen takes none while it slides) are given again, but only while
  // `still` shows and nothing moves on the screen.
  bool KeysFor(const std::vector<std::string>& keys, const char* name,
               const std::function<bool(const e2e::Picture&)>& shows,
               const std::function<bool(const e2e::Picture&)>& still, std::chrono::seconds limit = 60s) {
    Keys(keys);
    e2e::ClickAgain again(still);
    e2e::Picture shown;
    if (!e2e::WaitForScreen(
            app_, (root_ / "grab.bmp").string(), shows, limit,
            [&] {
              if (again.Due(shown)) Keys(keys);
            },
            &shown)) {
      return Missed(name);
    }
    Keep(name);
    return true;
  }

  // ---- What each screen shows ----
  bool MainMenu(const e2e::Picture& s) { return MenuShows(s, main_, kPanel, {70, 600, 640, 670}); }
  bool PlayerMenu(const e2e::Picture& s) {
    return MenuShows(s, player_, kPanel, {70, 510, 640, 670});
  }
  // The second button's place is empty on the credits screen.
  bool Credits(const e2e::Picture& s) {
    return MenuShows(s, other_, kPanel, {70, 662, 640, 680}) &&
           MenuShows(s, background_, kScreen, {780, 170, 990, 228});
  }
  // Options: panel between the two sliders.
  bool Options(const e2e::Picture& s) {
    return MenuShows(s, other_, kPanel, {166, 240, 216, 530}) &&
           !MenuShows(s, background_, kScreen, {780, 170, 990, 228});
  }
  // Game selection: the chosen game's picture in its frame.
  bool GameSelection(const e2e::Picture& s, const char* picture) {
    return MenuShows(s, Interface(picture), {125, 265, 275, 415}, {130, 270, 270, 410}, true);
  }
  bool TableShown(const e2e::Picture& s, const char* picture) {
    return MenuShows(s, Interface(picture), {420, 265, 570, 415}, {425, 270, 565, 410}, true);
  }
  // The first letter's place in the first player's name box: dark while
  // the box is empty (but for the caret), lit by a letter.
  static float FirstLetter(const e2e::Picture& s) { return e2e::MeanLevel(s, 448, 192, 464, 218); }
  bool ExitQuestion(const e2e::Picture& s) {
    return MenuShows(s, question_, kExitPanel, {332, 452, 692, 465}) &&
           MenuShows(s, question_, kExitPanel, {486, 395, 540, 448});
  }

  // The program's own frame of `state`, the first one written.
  fs::path FrameOfState(int state) {
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(root_ / "shots")) {
      int index = 0, s = 0;
      if (std::sscanf(entry.path().filename().c_str(), "frame%d-state%d.png", &index, &s) == 2 &&
          s == state)
        names.push_back(entry.path());
    }
    std::sort(names.begin(), names.end());
    return names.empty() ? fs::path() : names.front();
  }

  fs::path root_, run_;
  e2e::Process app_;
  e2e::Pointer pointer_;
  e2e::Picture main_, player_, other_, background_, question_;
};

}  // namespace

TEST_F(MenusEndToEnd, EveryScreenEveryChoiceAndQuitThroughTheQuestion) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(WaitFor("main", [&](auto& s) { return MainMenu(s); }, 90s))
      << e2e::ReadFile((root_ / "app.err").string());

  // The exit question by Escape, and Escape again closes it.
  auto mainAlone = [&](const e2e::Picture& s) { return MainMenu(s) && !ExitQuestion(s); };
  auto question = [&](const e2e::Picture& s) { return ExitQuestion(s); };
  ASSERT_TRUE(KeysFor({"Escape"}, "exit-question", question, mainAlone));
  ASSERT_TRUE(KeysFor({"Escape"}, "main-again", mainAlone, question));

  // Players: a new first name, the computer at the Master level.
  ASSERT_TRUE(ClickFor(883, 122, "players", [&](auto& s) { return PlayerMenu(s); }));
  Click(520, 205);
  auto nameEmpty = [&](const e2e::Picture& s) { return FirstLetter(s) < 35.0f; };
  ASSERT_TRUE(KeysFor(std::vector<std::string>(12, "BackSpace"), "name-cleared", nameEmpty,
                      [&](auto& s) { return !nameEmpty(s); }));
  // Shift and the letter within a few milliseconds, as a fast typist on a
  // slow machine: one frame may see both, or the frame that sees the letter
  // may also see Shift go up. The letters after it wait until it shows, so
  // no frame sees Shift with them.
  ASSERT_TRUE(KeysFor({"shift+a"}, "name-capital", [&](auto& s) { return FirstLetter(s) > 42.0f; }, nameEmpty));
  Keys({"n", "n", "a"});
  Keys({"Return"});
  Click(120, 329);
  ASSERT_TRUE(ClickFor(434, 425, "players-chosen", [&](auto& s) { return PlayerMenu(s); }));

  // Game selection: the pyramid family, its second game, second table, 5 frames.
  ASSERT_TRUE(ClickFor(883, 122, "game-selection-first",
                      [&](auto& s) { return GameSelection(s, "game1.jpg"); }));
  Click(335, 217);
  Click(198, 303);
  Click(198, 503);
  Click(475, 503);
  Click(315, 620);
  Keys({"BackSpace", "BackSpace", "BackSpace", "5", "Return"});
  // The pyramid's second table is table id 3.
  ASSERT_TRUE(WaitFor("game-selection", [&](auto& s) {
    return !GameSelection(s, "game1.jpg") && TableShown(s, "table4.jpg");
  }));
  // Back to the players and to the main menu: both store.
  ASSERT_TRUE(ClickFor(883, 198, "players-back", [&](auto& s) { return PlayerMenu(s); }));
  ASSERT_TRUE(ClickFor(883, 198, "main-from-players", [&](auto& s) { return MainMenu(s); }));

  // Options: pick the first display mode, switch quality on, apply: the
  // device is made again and the same screen comes back.
  ASSERT_TRUE(ClickFor(883, 348, "options", [&](auto& s) { return Options(s); }));
  Click(470, 274);
  Click(333, 629);
  const e2e::Picture chosen = Grab();
  Click(883, 122);
  std::this_thread::sleep_for(1s);
  // The rebuilt screen shows the same mode row, sliders and boxes.
  ASSERT_TRUE(WaitFor("options-after-apply", [&](auto& s) {
    return Options(s) && MenuShows(s, chosen, kScreen, {100, 230, 626, 660}, true);
  }));
  ASSERT_TRUE(ClickFor(883, 198, "main-from-options", [&](auto& s) { return MainMenu(s); }));

  // Credits and back.
  ASSERT_TRUE(ClickFor(883, 423, "credits", [&](auto& s) { return Credits(s); }));
  ASSERT_TRUE(ClickFor(883, 122, "main-from-credits", [&](auto& s) { return MainMenu(s); }));

  // The keyboard alone: the pointer rests on New game, Down three times
  // reaches Options, Enter opens it, Escape goes back.
  ASSERT_TRUE(ClickFor(883, 122, "players-by-mouse", [&](auto& s) { return PlayerMenu(s); }));
  ASSERT_TRUE(KeysFor({"Escape"}, "main-by-escape", [&](auto& s) { return MainMenu(s); },
                      [&](auto& s) { return PlayerMenu(s); }));
  ASSERT_TRUE(WaitForRest());
  // Again only while no key has shown: the pointer's hint below it aside,
  // the buttons are as they were.
  const e2e::Picture beforeKeys = Grab();
  ASSERT_TRUE(KeysFor({"Down", "Down", "Down", "Return"}, "options-by-keys", [&](auto& s) { return Options(s); },
                      [&](auto& s) { return MainMenu(s) && e2e::AtRest(beforeKeys, s, e2e::kButtonColumn, 132, 212); }));
  ASSERT_TRUE(KeysFor({"Escape"}, "main-from-options-by-escape", [&](auto& s) { return MainMenu(s); },
                      [&](auto& s) { return Options(s); }));

  // The exit button: No keeps the program, Yes ends it with code 1.
  ASSERT_TRUE(ClickFor(883, 498, "exit-by-button", [&](auto& s) { return ExitQuestion(s); }));
  ASSERT_TRUE(ClickFor(612, 424, "main-after-no", [&](auto& s) { return MainMenu(s) && !ExitQuestion(s); }));
  ASSERT_TRUE(ClickFor(883, 498, "exit-again", [&](auto& s) { return ExitQuestion(s); }));
  Click(412, 424);
  const auto code = app_.Wait(60s);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 1) << e2e::ReadFile((root_ / "app.err").string());

  const std::vector<uint8_t> s = ReadBytes(run_ / kSettingsFile);
  ASSERT_EQ(s.size(), 1636u);
  EXPECT_EQ(TextAt(s, 36), "Anna");
  EXPECT_EQ(IntAt(s, 1604), 1) << "the computer plays";
  EXPECT_EQ(IntAt(s, 1608), 2) << "at the Master level";
  EXPECT_EQ(TextAt(s, 296), "Master");
  EXPECT_EQ(IntAt(s, 1600), 1) << "pyramid family row";
  EXPECT_EQ(IntAt(s, 1612), 1) << "second game row";
  EXPECT_EQ(IntAt(s, 1628), 1) << "second table row";
  EXPECT_EQ(IntAt(s, 1620), 5) << "frames";
  EXPECT_EQ(IntAt(s, 1624), 3) << "the pyramid's second table";
  EXPECT_EQ(IntAt(s, 20), 1) << "quality on";
  EXPECT_GT(IntAt(s, 0), 0) << "a display mode stored";
}

// Play in the game selection passes through the loading screen (one frame
// of its own state) into the game.
TEST_F(MenusEndToEnd, PlayStartsTheGameThroughTheLoadingScreen) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(WaitFor("main-before-play", [&](auto& s) { return MainMenu(s); }, 90s))
      << e2e::ReadFile((root_ / "app.err").string());
  ASSERT_TRUE(ClickFor(883, 122, "players-before-play", [&](auto& s) { return PlayerMenu(s); }));
  ASSERT_TRUE(ClickFor(883, 122, "selection-before-play",
                      [&](auto& s) { return GameSelection(s, "game1.jpg"); }));
  Click(883, 122);
  constexpr int kLoadingState = 6, kGameState = 3;
  const auto end = std::chrono::steady_clock::now() + 90s;
  while (std::chrono::steady_clock::now() < end && app_.Running() &&
         FrameOfState(kGameState).empty())
    std::this_thread::sleep_for(250ms);
  ASSERT_FALSE(FrameOfState(kGameState).empty()) << e2e::ReadFile((root_ / "app.err").string());
  const fs::path loading = FrameOfState(kLoadingState);
  ASSERT_FALSE(loading.empty()) << "no loading screen frame";
  fs::copy_file(loading, BuildFolder() / "menus-loading.png", fs::copy_options::overwrite_existing);
  const e2e::Picture frame = e2e::LoadPicture(loading.string());
  // The whole-screen picture, and a caption in the band 600-700 across it.
  EXPECT_TRUE(MenuShows(frame, background_, kScreen, {20, 20, 1000, 580}));
  EXPECT_FALSE(MenuShows(frame, background_, kScreen, {300, 630, 724, 670}));
  EXPECT_TRUE(app_.Running());
}
