// A network game that cannot start on this side, through the program's own
// state rows on a device without a display: each way a start can fail ends
// the link (the partner is told), says why in a message box, and leads back
// to the network lobby, never out of the program. Loopback only.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "app/app.h"
#include "app/states.h"
#include "core/config_record.h"
#include "core/globals.h"
#include "core/lan_link.h"
#include "core/rule_loader.h"
#include "core/settings_tree.h"
#include "game/net_game.h"
#include "game/session.h"
#include "game/session_state.h"
#include "screens/interface_manager.h"
#include "tests/support/free_port.h"
#include "tests/support/headless_interface.h"
#include "tests/support/run_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::SocketAddress;

constexpr uint32_t kLoopback = 0x7F000001u;

using test_support::FreePort;

// Plain functions that a case assigns over a rule module's own entries. The count of 30 reappears
// in the message expected when the module declines the game.
int hostileCount = 30;
int HostileCount() { return hostileCount; }
float HostileRadius() { return 50.0f; }

// The fixture owns the menu tree and the unit that the core globals point to, so TearDown clears
// both pointers before these members are destroyed. Cases edit the live rule table entry and start
// over from the copy in saved_.
class NetStart : public ::testing::Test {
 protected:
  void SetUp() override {
    std::strncpy(core::StartDirectory, folder_.c_str(), sizeof(core::StartDirectory) - 1);
    ASSERT_TRUE(menu_.Load(core::FixedString((fs::path(TARNVIK_RUN_DIR) / "data" / "menu.xml").c_str())));
    core::TheMenuXml = &menu_;
    core::LoadRulePluginsFrom(fs::path(TARNVIK_RUN_DIR) / "Games");
    core::Direct3DUnit = &unit_;
    core::ScreenWidth = 1024;
    core::ScreenHeight = 768;
    core::ScaleX = core::ScaleY = 1.0f;
    // The lobby the failed start goes back to searches on loopback only.
    setenv("TARNVIK_BROADCAST", "127.255.255.255", 1);
    setenv("TARNVIK_LAN_PORT", std::to_string(FreePort()).c_str(), 1);
    // The three-ball module is found by name because its index depends on what was loaded. If
    // several match, the last one wins; if none does, module_ stays -1 and the assertion after the
    // loop stops the test.
    for (int i = 0; i < core::GetRulePluginCount(); ++i) {
      if (core::RulePluginGameName(core::RulePluginTable[i]).find("threeball") != std::string::npos) module_ = i;
    }
    ASSERT_GE(module_, 0);
    saved_ = core::RulePluginTable[module_];
  }

  // GoogleTest calls this even when SetUp stopped at a failed assertion, so module_ may still be
  // -1 and must not index the table. The saved entry goes back first, so that leaving the state
  // and freeing the plugins don't meet a case's replaced functions.
  void TearDown() override {
    if (module_ >= 0) core::RulePluginTable[module_] = saved_;
    app::LeaveGameState();
    core::CurrentGameState = core::GameState::None;
    game::IsNetworkGame = 0;
    core::TheClient.Close();
    platform::CloseSocket(peer_);
    core::FreeRulePlugins();
    core::TheMenuXml = nullptr;
    core::Direct3DUnit = nullptr;
  }

  void TablesHere(bool here) {
    const fs::path tables = folder_ / "data" / "models" / "tables";
    // When the path is a symbolic link from an earlier call, remove_all deletes the link and
    // leaves the installed folder behind it alone. The name has to be vacant, because creating the
    // link fails if it exists.
    fs::remove_all(tables);
    if (here) {
      fs::create_directory_symlink(fs::path(TARNVIK_RUN_DIR) / "data" / "models" / "tables", tables);
    } else {
      fs::create_directories(tables);
    }
  }

  // The settings the lobby leaves for a joined three-ball game, then the
  // joined link to a scripted host.
  void Join(const std::function<void(core::ConfigRecord*)>& change) {
    core::ConfigRecord settings;
    settings.SetDefaults(core::FixedString("Ann"), core::FixedString("Bob"));
    settings.NameNetHost = "Host";
    settings.NameNetJoiner = "Guest";
    settings.RuleModule = module_;
    int32_t count = 0, tables[9] = {};
    // This asks the saved copy, not the table entry that a case may have altered. A module that
    // reports no tables gives table type 0.
    saved_.Game_GetTables(&count, tables);
    settings.TableType = count > 0 ? tables[0] : 0;
    settings.Frames = 1;
    settings.Points = 3;
    // The change comes after the defaults so that it can override them, and before Write, which is
    // how the values reach the game start.
    if (change) change(&settings);
    ASSERT_TRUE(settings.Write());

    // Closing the previous case's socket drops whatever still waits in it, so one case's
    // end-of-session packet cannot satisfy the next.
    platform::CloseSocket(peer_);
    peer_ = platform::OpenUdpSocket();
    // Port 0 lets the system pick a free port, so the client's target is read back from the bound
    // socket below.
    ASSERT_TRUE(platform::BindUdpSocket(peer_, SocketAddress{kLoopback, 0}));
    core::NetRole = 0;
    ASSERT_TRUE(core::TheClient.Open("Guest", FreePort()));
    core::TheClient.secondAddress = *platform::LocalAddress(peer_);
    core::TheClient.stateB = 1;
    game::IsNetworkGame = 1;
  }

  // Whether the scripted host heard the joiner end the session, within a
  // bounded wait.
  bool PeerToldOfTheEnd() {
    // At most 200 reads, with a 5 ms pause after each empty one, make about a second of silence
    // before giving up. Packets of other types use up a read and are passed over.
    for (int i = 0; i < 200; ++i) {
      uint8_t bytes[core::kPacketBytes + 1];
      SocketAddress from;
      const int got = platform::ReceiveDatagram(peer_, bytes, sizeof bytes, &from);
      if (got < 0) {
        ::usleep(5000);
        continue;
      }
      core::NetPacket packet;
      if (core::ReadDatagram(bytes, got, &packet, nullptr) && packet.type == core::RM_END_SESSION) return true;
    }
    return false;
  }

  test_support::HeadlessInterface unit_;
  core::XmlTree menu_;
  // A run folder of the test's own, so that one case can take the tables
  // away.
  test_support::RunFolder runFolder_;
  // Members are initialised in declaration order, so this must stay below runFolder_.
  const fs::path folder_ = runFolder_.Path();
  int module_ = -1;
  rules::RulePlugin saved_;
  int peer_ = platform::kNoSocket;
};

TEST_F(NetStart, AGameThatCannotStartGoesBackToTheLobbyAndSaysWhy) {
  struct Case {
    const char* what;
    std::function<void(core::ConfigRecord*)> settings;
    std::function<void(rules::RulePlugin*)> module;
    bool closeLink;
    bool tablesHere;
    const char* said;
  };
  // The numeric cases sit just outside the valid range: a module index equal to the count is one
  // past the last entry, and the limits are exceeded by one. An empty function leaves the settings
  // or the module as they are.
  const Case cases[] = {
      {"game not here", [](core::ConfigRecord* s) { s->RuleModule = core::GetRulePluginCount(); }, nullptr, false,
       true, "host's game is not loaded here"},
      {"negative game", [](core::ConfigRecord* s) { s->RuleModule = -1; }, nullptr, false, true,
       "host's game is not loaded here"},
      {"points beyond", [](core::ConfigRecord* s) { s->Points = core::kMaxPoints + 1; }, nullptr, false, true,
       "host's points out of range"},
      {"no frames", [](core::ConfigRecord* s) { s->Frames = 0; }, nullptr, false, true,
       "host's frames out of range"},
      {"frames beyond", [](core::ConfigRecord* s) { s->Frames = core::kMaxFrames + 1; }, nullptr, false, true,
       "host's frames out of range"},
      {"table not installed here", nullptr, nullptr, false, false, "could not be set up here (Error create game level)"},
      {"module declines the game", nullptr, [](rules::RulePlugin* m) { m->Game_GetCountShar = HostileCount; }, false,
       true, "asks for 30 balls"},
      {"balls without a model", nullptr, [](rules::RulePlugin* m) { m->Game_GetRadius = HostileRadius; }, false,
       true, "could not be set up here"},
      {"link already gone", nullptr, nullptr, true, true, "link to the other player is gone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The entry is reset before each change, so that one case's replaced function does not carry
    // over into the next.
    core::RulePluginTable[module_] = saved_;
    if (c.module) c.module(&core::RulePluginTable[module_]);
    TablesHere(c.tablesHere);
    Join(c.settings);
    // The link can be closed only now, because Join opens it.
    if (c.closeLink) core::TheClient.Close();
    ASSERT_EQ(app::ChangeGameState(core::GameState::Zastavka), 1);

    ::testing::internal::CaptureStderr();
    // The change of state reports 1 even though the game cannot start; the failure shows in the
    // captured message, the closed socket and the states that follow.
    ASSERT_EQ(app::ChangeGameState(core::GameState::NetworkGame), 1);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Tarnvik: The network game cannot start: "), std::string::npos) << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_EQ(core::TheClient.socket, platform::kNoSocket);
    // A link closed beforehand has no socket left to send the end of the session through.
    if (!c.closeLink) {
      EXPECT_TRUE(PeerToldOfTheEnd());
    }
    EXPECT_FALSE(game::NetGameRunning());

    // The next frames: the loading screen, then the lobby.
    ASSERT_TRUE(app::StateRowOf(core::GameState::NetworkGame).frame());
    ASSERT_EQ(core::CurrentGameState, core::GameState::Zastavka);
    ASSERT_TRUE(app::StateRowOf(core::GameState::Zastavka).frame());
    ASSERT_EQ(core::CurrentGameState, core::GameState::Interface);
    EXPECT_EQ(screens::CurrentMenu, screens::MENU_NETWORK_GAME);
    EXPECT_EQ(game::IsNetworkGame, 0);
    // There the search for hosts starts again.
    EXPECT_EQ(screens::UpdateInterface(), screens::IR_NONE);
    EXPECT_NE(core::TheClient.socket, platform::kNoSocket);
    EXPECT_EQ(core::NetRole, 0);
    // The lobby has just opened the client for its search, and the next Join opens it again with
    // its own partner.
    core::TheClient.Close();
  }

  // A game that can start is played, and the menus after it open as usual.
  core::RulePluginTable[module_] = saved_;
  TablesHere(true);
  Join(nullptr);
  ASSERT_EQ(app::ChangeGameState(core::GameState::Zastavka), 1);
  ASSERT_EQ(app::ChangeGameState(core::GameState::NetworkGame), 1);
  EXPECT_EQ(game::SessionBuilt, 1);
  EXPECT_TRUE(game::NetGameRunning());
  // Leaving a game that did start takes the same two frames as a failed start, but ends in the
  // main menu instead of the network lobby.
  game::RequestPhase(game::PHASE_EXIT_TO_MENU);
  ASSERT_TRUE(app::StateRowOf(core::GameState::NetworkGame).frame());
  ASSERT_TRUE(app::StateRowOf(core::GameState::Zastavka).frame());
  EXPECT_EQ(screens::CurrentMenu, screens::MENU_MAIN);
}

}  // namespace
