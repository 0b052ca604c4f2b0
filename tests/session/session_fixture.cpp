/*
 * Brings up once per suite what a session needs: the run folder, menu texts, rule modules, a
 * headless device and a fake clock. Each test then starts a game through Start, which passes its
 * choices to InitGame by writing a settings record first. Input helpers fill global lists that the
 * next Frame consumes and clears. The globals outlive a test, so SetUp and TearDown put clock
 * step, input and player id back.
 */
#include "tests/session/session_fixture.h"

#include <cstring>
#include <memory>

#include "core/globals.h"
#include "core/settings_tree.h"
#include "core/config_record.h"
#include "core/input_state.h"
#include "core/rule_loader.h"
#include "platform/d3d8/device.h"

namespace session_test {

double SessionTest::frameSeconds = 0.05;

namespace {

IDirect3DDevice8* device = nullptr;
std::unique_ptr<test_support::RunFolder> runFolder;
core::XmlTree menu;

double FakeClock() { return SessionTest::frameSeconds; }

// The list ends at its first zero. Adding 31 to {30, 0} gives {30, 31, 0}. The loop stops one
// short of the end so the new terminator fits; a full list drops the key silently.
void Append(uint8_t* list, int scanCode) {
  for (int i = 0; i < core::kKeyListSize - 1; ++i) {
    if (list[i] == 0) {
      list[i] = static_cast<uint8_t>(scanCode);
      list[i + 1] = 0;
      return;
    }
  }
}

}  // namespace

// folder_ is declared before startFolder_, so it already exists when the old start directory is
// saved and replaced.
TestRunFolder::TestRunFolder() : startFolder_(core::StartDirectory) {
  std::strncpy(core::StartDirectory, Path().c_str(), sizeof(core::StartDirectory) - 1);
}

TestRunFolder::~TestRunFolder() {
  std::strncpy(core::StartDirectory, startFolder_.c_str(), sizeof(core::StartDirectory) - 1);
}

// Only the first underscore cuts, so "03_my_game" is found as "my_game". The result is the
// loader's own index, which Start writes into the record.
int ModuleIndex(const std::string& name) {
  for (int i = 0; i < core::GetRulePluginCount(); ++i) {
    rules::RulePlugin p;
    if (core::GetRulePlugin(i, &p) != 1 || p.Game_GetGameName == nullptr) continue;
    // Game names are "NN_file", the module's file name after the sort key.
    const std::string game = core::RulePluginGameName(p);
    const size_t cut = game.find('_');
    if (cut != std::string::npos && game.substr(cut + 1) == name) return i;
  }
  return -1;
}

void SessionTest::SetUpTestSuite() {
  // A run folder of the test program's own, its settings and saved games
  // too: suites that run side by side must not write each other's files.
  runFolder = std::make_unique<test_support::RunFolder>();
  // The in-game screens read their texts and layout from the menu file.
  ASSERT_TRUE(menu.Load(core::FixedString((std::string(TARNVIK_SOURCE_DIR) + "/data/menu.xml").c_str())));
  core::TheMenuXml = &menu;
  core::ScaleX = core::ScaleY = 1.0f;
  core::LoadRulePluginsFrom("Games");
  std::strncpy(core::StartDirectory, runFolder->Path().c_str(), sizeof(core::StartDirectory) - 1);
  device = platform::CreateHeadlessDevice(1024, 768);
  game::SetSessionDevice(device);
  game::SetFrameClock(FakeClock);
  core::ScreenWidth = 1024;
  core::ScreenHeight = 768;
}

void SessionTest::TearDownTestSuite() {
  // The game goes first, while the device, modules and menu it was started with are still in
  // place.
  game::FreeGame();
  game::SetSessionDevice(nullptr);
  game::SetFrameClock(nullptr);
  // A menu that fails to load ends the setup before a device is made, so null is possible here.
  if (device != nullptr) device->Release();
  device = nullptr;
  core::FreeRulePlugins();
  core::TheMenuXml = nullptr;
  core::StartDirectory[0] = '\0';
  runFolder.reset();
}

void SessionTest::SetUp() {
  core::ClearInputState();
  frameSeconds = 0.05;
}

void SessionTest::TearDown() {
  game::FreeGame();
  game::PlayerId = 1;
}

bool SessionTest::StartTwoPlayers(const std::string& game) {
  GameSettings s;
  s.game = game;
  s.computerPlays = 0;
  return Start(s);
}

bool SessionTest::Start(const GameSettings& s, int playerId) {
  const int index = ModuleIndex(s.game);
  if (index < 0) {
    ADD_FAILURE() << "no module " << s.game;
    return false;
  }
  rules::RulePlugin plugin;
  core::GetRulePlugin(index, &plugin);
  int table = s.table;
  // A module that reports ids {4, 5} gives table 4; one that reports none gives 0.
  if (table < 0) {
    int32_t count = 0, ids[9] = {};
    plugin.Game_GetTables(&count, ids);
    table = count > 0 ? ids[0] : 0;
  }
  core::ConfigRecord record;
  record.SetDefaults(core::FixedString("Ann"), core::FixedString("Bob"));
  record.RuleModule = index;
  record.ComputerPlays = s.computerPlays;
  record.ComputerLevel = s.computerLevel;
  record.TableType = table;
  record.Frames = s.frames;
  record.Points = s.points;
  record.SoundOn = 1;
  if (!record.Write()) {
    ADD_FAILURE() << "settings not written";
    return false;
  }
  game::PlayerId = playerId;
  return game::InitGame();
}

int SessionTest::Frame() {
  const int result = game::UpdateGame();
  game::RenderGame();
  // Clearing comes after both calls, so update and drawing see the same input and a press lasts
  // one frame.
  core::ClearFrameInput();
  core::MouseDelta[0] = core::MouseDelta[1] = core::MouseDelta[2] = 0;
  return result;
}

void SessionTest::PressKey(int scanCode) { Append(core::KeysPressed, scanCode); }
void SessionTest::HoldKey(int scanCode) { Append(core::KeysHeld, scanCode); }
void SessionTest::Mouse(int dx, int dy, int wheel) {
  core::MouseDelta[0] = dx;
  core::MouseDelta[1] = dy;
  core::MouseDelta[2] = wheel;
}
// 0x80 is the high bit DirectInput sets for a button that is down.
void SessionTest::PressButton(int button) { core::MouseButtonsPressed[button] = 0x80; }
void SessionTest::HoldButton(int button) { core::MouseButtonsHeld[button] = 0x80; }

}  // namespace session_test
