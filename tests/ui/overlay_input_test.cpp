// The one place that decides which overlay window takes the frame's input.
#include "ui/overlay_input.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ui::Overlay;

std::string Taken;
bool Shown[4] = {};

template <int I>
ui::OverlayHooks Fake() {
  return {[] { return Shown[I]; }, [] { Taken += static_cast<char>('0' + I); }};
}

class OverlayInput : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::RegisterOverlay(Overlay::ExitQuestion, Fake<0>());
    ui::RegisterOverlay(Overlay::MP3Player, Fake<1>());
    ui::RegisterOverlay(Overlay::PauseMenu, Fake<2>());
    ui::RegisterOverlay(Overlay::HelpScreen, Fake<3>());
    Taken.clear();
  }
};

TEST_F(OverlayInput, OrderByPlace) {
  struct Case {
    bool shown[4];  // quit question, MP3 player, pause menu, help
    const char* menus;
    const char* game;
  } cases[] = {
      {{false, false, false, false}, "", ""},
      {{true, true, false, false}, "0", "10"},  // the menus: the quit question alone
      {{false, true, false, false}, "1", "1"},
      {{true, false, true, true}, "0", "023"},  // a game: every shown window in turn
      {{false, false, true, false}, "", "2"},   // the pause menu is a game's own
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 4; ++i) Shown[i] = c.shown[i];
    Taken.clear();
    EXPECT_EQ(ui::RouteInterfaceOverlayInput(), c.menus[0] != '\0');
    EXPECT_EQ(Taken, c.menus);
    Taken.clear();
    EXPECT_EQ(ui::RouteGameOverlayInput(), c.game[0] != '\0');
    EXPECT_EQ(Taken, c.game);
  }
}

}  // namespace
