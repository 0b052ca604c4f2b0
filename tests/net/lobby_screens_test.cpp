// The lobby through the real interface on a device without a display, with
// the partner scripted in this process on loopback: the host's wait, the
// joiner's join steps, the hosting screen's OK and the lobby screen's
// widgets. Every wait is a bounded loop of interface frames.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "core/config_record.h"
#include "core/globals.h"
#include "core/input_state.h"
#include "core/lan_link.h"
#include "core/rule_loader.h"
#include "core/settings_tree.h"
#include "game/net_game.h"
#include "screens/interface_manager.h"
#include "screens/network_game_menu.h"
#include "screens/select_game_menu.h"
#include "tests/support/free_port.h"
#include "tests/support/headless_interface.h"
#include "ui/button.h"
#include "ui/edit_box.h"
#include "ui/label.h"
#include "ui/list_box.h"
#include "ui/sprite.h"

namespace fs = std::filesystem;
using namespace screens;
using platform::SocketAddress;

namespace {

constexpr uint32_t kLoopback = 0x7F000001u;

using test_support::FreePort;

class LobbyScreens : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(core::LoadRulePluginsFrom(fs::path(TARNVIK_RUN_DIR) / "Games"), 1);
    tree = new core::XmlTree();
    ASSERT_TRUE(tree->Load((std::string(TARNVIK_SOURCE_DIR) + "/data/menu.xml").c_str()));
    core::TheMenuXml = tree;
    display = new test_support::HeadlessInterface();
    core::Direct3DUnit = display;
    core::ScreenWidth = 1024;
    core::ScreenHeight = 768;
    core::ScaleX = core::ScaleY = 1.0f;
    core::SoundOn = 0;
    setenv("TARNVIK_BROADCAST", "127.255.255.255", 1);
  }
  static void TearDownTestSuite() {
    core::Direct3DUnit = nullptr;
    delete display;
    core::TheMenuXml = nullptr;
    delete tree;
    core::FreeRulePlugins();
  }
  void SetUp() override {
    folder_ = fs::path(TARNVIK_TEST_TMP) / ("lobby_screens." + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    previous_ = fs::current_path();
    fs::current_path(folder_);
    std::snprintf(core::StartDirectory, sizeof core::StartDirectory, "%s", folder_.c_str());
    port_ = FreePort();
    setenv("TARNVIK_LAN_PORT", std::to_string(port_).c_str(), 1);
    std::memset(core::KeysPressed, 0, sizeof core::KeysPressed);
    // Slides advance a tenth of a second a frame, however fast frames run.
    SetInterfaceClock([] { return 0.1; });
  }
  void TearDown() override {
    SetInterfaceClock(nullptr);
    FreeInterface();
    core::TheClient.Close();
    core::TheServer.Close();
    core::TheServer.confirmLimit = core::kJoinConfirmSeconds;
    core::StartDirectory[0] = '\0';
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }

  void WriteOwnName(const std::string& name) {
    core::ConfigRecord r;
    r.LoadOrDefaults("Player1", "Player2");
    r.NameNetOwn = name.c_str();
    ASSERT_TRUE(r.Write());
  }

  int Build() {
    InterfaceParts parts = DefaultInterfaceParts();
    parts.background = false;
    parts.sounds = false;
    return InitInterfaceWith(parts);
  }

  // Interface frames until done() holds; false after 3000 frames or 20 s.
  // Frames are at least 5 ms apart: the joiner's give-up runs on the clock,
  // and a quick machine would run out of frames before it.
  bool Frames(const std::function<bool()>& done, const std::function<void()>& between = nullptr) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int i = 0; i < 3000 && std::chrono::steady_clock::now() < until; ++i) {
      if (done()) return true;
      lastResult_ = UpdateInterface();
      if (between) between();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }

  // The hosting screen's OK, as the button calls it.
  static void PressHostingOk() {
    ui::Button* ok = TheCreateNetworkGameMenu->okButton;
    ok->callbacks.onClick(ok, 0.0f, 0.0f);
  }

  static inline core::XmlTree* tree = nullptr;
  static inline test_support::HeadlessInterface* display = nullptr;
  fs::path folder_, previous_;
  uint16_t port_ = 0;
  int lastResult_ = IR_NONE;
};

// The hosting screen's OK: a host side that cannot open leaves the offer as
// it was and the screen where it is; one that opens publishes the typed name
// and the chosen game, and the screen leaves for the wait.
TEST_F(LobbyScreens, HostingPublishesItsOfferOnlyOnceTheHostSideIsOpen) {
  WriteOwnName("Tabler");
  ASSERT_EQ(Build(), 1);
  CurrentMenu = TargetMenu = MENU_CREATE_NETWORK_GAME;
  MenuTransition = 0;
  core::HostInfo before;
  std::strcpy(before.Name, "earlier offer");
  before.RuleModule = 1;
  before.Frames = 7;

  int taken = platform::OpenUdpSocket();
  ASSERT_TRUE(platform::BindUdpSocket(taken, SocketAddress{0, port_}));
  core::TheServer.info = before;
  PressHostingOk();
  EXPECT_STREQ(core::TheServer.info.Name, "earlier offer");
  EXPECT_EQ(core::TheServer.info.RuleModule, 1);
  EXPECT_EQ(core::TheServer.info.Frames, 7);
  EXPECT_FALSE(core::TheServer.Listening());
  EXPECT_EQ(MenuTransition, 0);
  EXPECT_EQ(CurrentMenu, MENU_CREATE_NETWORK_GAME);
  platform::CloseSocket(taken);

  PressHostingOk();
  EXPECT_TRUE(core::TheServer.Listening());
  EXPECT_STREQ(core::TheServer.info.Name, "Tabler");
  EXPECT_NE(std::string(core::TheServer.info.Name), "earlier offer");
  EXPECT_EQ(TargetMenu, MENU_HOST_WAIT);
  EXPECT_EQ(MenuTransition, 1);
}

// The host's wait: a joiner's request is answered, but the game starts only
// once that joiner sent its first in-game message; one that never does is
// let go after the limit and the host waits on.
TEST_F(LobbyScreens, TheHostStartsTheGameOnlyWhenItsJoinerPlays) {
  WriteOwnName("Table1");
  ASSERT_EQ(Build(), 1);
  CurrentMenu = TargetMenu = MENU_CREATE_NETWORK_GAME;
  PressHostingOk();
  ASSERT_TRUE(Frames([] { return CurrentMenu == MENU_HOST_WAIT; }));
  core::TheServer.confirmLimit = 1.0f;

  // One who asks once and is never heard of again.
  {
    int stranger = platform::OpenUdpSocket();
    uint8_t bytes[core::kPacketBytes];
    uint8_t name[core::kHostInfoBytes] = {'S'};
    core::WriteDatagram(core::RM_CONNECT, name, sizeof name, bytes);
    platform::SendDatagram(stranger, bytes, sizeof bytes, SocketAddress{kLoopback, port_});
    ASSERT_TRUE(Frames([] { return core::TheServer.HasPeer(); }));
    EXPECT_TRUE(Frames([] { return !core::TheServer.HasPeer(); }));
    EXPECT_EQ(CurrentMenu, MENU_HOST_WAIT);
    EXPECT_EQ(lastResult_, IR_NONE);
    platform::CloseSocket(stranger);
  }

  // A joiner that finds the host, asks, is accepted and plays.
  core::UdpClient guest;
  ASSERT_TRUE(guest.Open("Guest", port_));
  ASSERT_TRUE(Frames([&] { return !guest.entries.empty(); },
                     [&] {
                       guest.BroadcastHostName();
                       guest.ClientSession(5);
                     }));
  guest.secondAddress = guest.entries[0].address;
  guest.joinAsked = true;
  guest.chosen = guest.entries[0].info;
  guest.chosenKnown = true;
  uint8_t name[core::kHostInfoBytes] = {'G', 'u', 'e', 's', 't'};
  guest.SendToServer(core::RM_CONNECT, name, sizeof name);
  ASSERT_TRUE(Frames([] { return core::TheServer.HasPeer(); }));
  // Accepted, but the joiner has not played yet: no game on the host.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(UpdateInterface(), IR_NONE);
  EXPECT_EQ(CurrentMenu, MENU_HOST_WAIT);
  // The joiner reads the acceptance, which sends its first in-game message.
  ASSERT_TRUE(Frames([&] { return guest.Joined(); }, [&] { guest.ClientSession(5); }));
  EXPECT_TRUE(Frames([&] { return lastResult_ == IR_NETWORK_GAME; }));
  EXPECT_EQ(CurrentMenu, MENU_NETWORK_READY);
  core::ConfigRecord settings;
  settings.LoadOrDefaults("Player1", "Player2");
  EXPECT_STREQ(settings.NameNetJoiner.CStr(), "Guest");
  EXPECT_STREQ(settings.NameNetHost.CStr(), "Table1");
  guest.Close();
}

// The joiner's join step against a scripted host: an acceptance lost on the
// way is made good by the next request and its answer; a host that never
// answers is given up after the patience and told, so that it waits on.
TEST_F(LobbyScreens, TheJoinerAsksUntilAnsweredOrGivesUpAndSaysSo) {
  WriteOwnName("Guest");
  ASSERT_EQ(Build(), 1);
  core::UdpServer table;
  table.info.RuleModule = 0;
  std::strcpy(table.info.Name, "Table9");
  ASSERT_TRUE(table.Open(nullptr, port_, "Table9"));
  ASSERT_TRUE(core::StartClient());
  CurrentMenu = TargetMenu = MENU_NETWORK_GAME;
  ASSERT_TRUE(
      Frames([] { return !core::TheClient.entries.empty(); }, [&] { table.ServerSession(1); }));
  TheNetworkGame->hostList->selection = 0;
  ui::Button* join = TheNetworkGame->joinButton;
  join->callbacks.onClick(join, 0.0f, 0.0f);
  ASSERT_TRUE(Frames([] { return CurrentMenu == MENU_CLIENT_JOIN; }));

  // The host accepts the first request; that answer is lost.
  ASSERT_TRUE(Frames([&] { return table.HasPeer(); }, [&] { table.ServerSession(1); }));
  uint8_t bytes[core::kPacketBytes + 1];
  SocketAddress from;
  int lost = 0;
  while (lost < 1000 &&
         platform::ReceiveDatagram(core::TheClient.socket, bytes, sizeof bytes, &from) >= 0)
    ++lost;
  EXPECT_GE(lost, 1);
  EXPECT_TRUE(Frames([&] { return table.PeerConfirmed(); }, [&] { table.ServerSession(1); }));
  EXPECT_EQ(CurrentMenu, MENU_NETWORK_READY);
  EXPECT_EQ(UpdateInterface(), IR_NETWORK_GAME);

  // Again, with a host that hears nothing: the joiner gives up and tells it.
  core::TheClient.Close();
  table.Close();
  FreeInterface();
  ASSERT_EQ(Build(), 1);
  ASSERT_TRUE(table.Open(nullptr, port_, "Table9"));
  ASSERT_TRUE(core::StartClient());
  CurrentMenu = TargetMenu = MENU_NETWORK_GAME;
  ASSERT_TRUE(
      Frames([] { return !core::TheClient.entries.empty(); }, [&] { table.ServerSession(1); }));
  TheNetworkGame->hostList->selection = 0;
  join = TheNetworkGame->joinButton;
  join->callbacks.onClick(join, 0.0f, 0.0f);
  ASSERT_TRUE(Frames([] { return CurrentMenu == MENU_CLIENT_JOIN; }));
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(Frames([] { return CurrentMenu == MENU_NETWORK_GAME && MenuTransition == 0; }));
  EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 4.5);
  EXPECT_FALSE(core::TheClient.joinAsked);
  // The host reads the requests it queued, and then the joiner's word that
  // it gave up or, when a full queue lost that, its search for hosts.
  EXPECT_TRUE(Frames([&] { return !table.HasPeer(); }, [&] { table.ServerSession(1); }));
  EXPECT_TRUE(table.Listening());
  table.Close();
}

// The lobby screen: the name box starts with the stored name as it is (the
// box itself keeps what fits its width), the published name is the cleaned
// one, and the two pictures have no file of their own.
TEST_F(LobbyScreens, TheNameBoxHoldsTheStoredNameAndThePicturesHaveNoFile) {
  const std::string stored =
      "Ann\x1F"
      "Lee";
  WriteOwnName(stored);
  ASSERT_EQ(Build(), 1);
  ASSERT_NE(TheNetworkGame, nullptr);
  EXPECT_EQ(std::string(TheNetworkGame->nameBox->text.CStr()), stored);
  EXPECT_EQ(TheNetworkGame->OwnName(), "Ann?Lee");
  EXPECT_STREQ(TheNetworkGame->gamePicture->texture.fileName, "");
  EXPECT_STREQ(TheNetworkGame->tablePicture->texture.fileName, "");
}

// The indexes the lobby screen takes from the list and from an offer, at
// their edges: the selection names a found host from 0 to the last one; an
// offer's game and table show a name only inside the names this
// installation has (the offer check leaves the menu's names to the screen).
TEST_F(LobbyScreens, TheSelectionAndTheOffersIndexesHoldAtTheirEdges) {
  WriteOwnName("Guest");
  ASSERT_EQ(Build(), 1);
  NetworkGameMenu& lobby = *TheNetworkGame;
  lobby.tickLobby = false;
  const int games = static_cast<int>(lobby.gameNames.size());
  const int tables = static_cast<int>(lobby.tableNames.size());
  ASSERT_GT(games, 0);
  ASSERT_GT(tables, 0);
  core::TheClient.entries.clear();
  for (int i = 0; i < 3; ++i) {
    core::HostEntry e;
    e.address = SocketAddress{kLoopback + static_cast<uint32_t>(i), port_};
    std::snprintf(e.info.Name, sizeof e.info.Name, "Host%d", i);
    core::TheClient.entries.push_back(e);
  }
  lobby.RefreshHostList();
  const struct { int selection, chosen; } rows[] = {{-1, -1}, {0, 0}, {2, 2}, {3, -1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.selection);
    lobby.hostList->selection = r.selection;
    EXPECT_EQ(lobby.ChosenHost(), r.chosen);
  }

  const struct {
    const char* what;
    int32_t module, table;
    bool gameNamed, tableNamed;
  } offers[] = {
      {"the first game and table", 0, 0, true, true},
      {"the last names here", games - 1, tables - 1, true, true},
      {"past the names here", games, tables, false, false},
  };
  lobby.hostList->selection = 0;
  for (const auto& o : offers) {
    SCOPED_TRACE(o.what);
    core::TheClient.entries[0].info.RuleModule = o.module;
    core::TheClient.entries[0].info.TableType = o.table;
    lobby.Render(1);
    EXPECT_EQ(std::string(lobby.gameLabel->caption.CStr()).empty(), !o.gameNamed);
    EXPECT_EQ(std::string(lobby.tableLabel->caption.CStr()).empty(), !o.tableNamed);
    if (!o.gameNamed) {
      EXPECT_EQ(lobby.gamePicture->visible, 0);
    }
    if (!o.tableNamed) {
      EXPECT_EQ(lobby.tablePicture->visible, 0);
    }
  }
  core::TheClient.entries.clear();
}

}  // namespace
