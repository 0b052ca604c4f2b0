/*
 * Runs the main screen, from building its widgets to acting on the button chosen. Init fills one
 * button record again and again and hands the widgets to slide_, which keeps plain pointers to
 * them, so they must be dropped from it before they are deleted. Mouse input reaches focusIndex
 * through Hover, while the keys change it directly; both paths end in UpdateHighlights, which
 * makes the lit button follow that index. Button rects, click handlers and the But1 to But7 keys
 * share one index order.
 */
#include "screens/main_menu.h"

#include "core/lan_link.h"
#include "screens/network_game_menu.h"
#include "ui/list_box.h"

#include <string>

#include "core/globals.h"
#include "screens/exit_to_windows_menu.h"
#include "screens/interface_manager.h"
#include "screens/load_game_menu.h"
#include "ui/button.h"
#include "ui/sprite.h"

namespace screens {

MainMenu* TheMainMenu = nullptr;

namespace {

constexpr const char* kProperty = "Interface.MainMenu.Buttons.Property";
const core::FloatRect kPanelRect(57, 81, 659, 683);
const core::FloatRect kButtonRects[MainMenu::kButtons] = {
    {775, 89, 992, 155},  {775, 165, 992, 231}, {775, 241, 992, 307}, {775, 317, 992, 381},
    {775, 391, 992, 456}, {775, 466, 992, 532}, {775, 542, 992, 608}};

// One pointer memory for all seven buttons, so Hover measures movement against the last position
// seen by any of them.
float LastX = 0.0f, LastY = 0.0f;

void NewGameClick(ui::Control*, float, float) { SwitchMenu(MENU_PLAYER, 1); }

// The lobby opens the joiner's side first, so the search for hosts starts
// with the screen; the list starts empty.
void NetworkClick(ui::Control*, float, float) {
  // While a slide is running the click only sounds; the client is not started and the host list
  // keeps its rows.
  if (MenuTransition != 0) {
    PlayMenuClick();
    return;
  }
  core::StartClient();
  if (TheNetworkGame != nullptr && TheNetworkGame->hostList != nullptr) {
    TheNetworkGame->hostList->Clear();
    TheNetworkGame->hostList->selection = -1;
  }
  SwitchMenu(MENU_NETWORK_GAME, 1);
}

// The list is read again each time, so games saved since then show.
void LoadClick(ui::Control*, float, float) {
  if (SwitchMenu(MENU_LOAD_GAME, 1) && TheLoadGameMenu != nullptr) TheLoadGameMenu->ListSavedGames();
}

void OptionsClick(ui::Control*, float, float) { SwitchMenu(MENU_OPTIONS, 1); }

void CreditsClick(ui::Control*, float, float) { SwitchMenu(MENU_CREDITS, 1); }

void ExitClick(ui::Control*, float, float) {
  if (core::TheExitMenu != nullptr) core::TheExitMenu->ShowAsking();
  PlayMenuClick();
}

// Sets CurrentMenu directly, so unlike the handlers that call SwitchMenu it asks for no slide.
void ContinueClick(ui::Control*, float, float) {
  CurrentMenu = MENU_CONTINUE;
  PlayMenuClick();
}

void Hover(ui::Control* widget, float x, float y) {
  if (TheMainMenu == nullptr) return;
  if (!PointerMoved(x, y, &LastX, &LastY)) {
    widget->enabled = 0;
    return;
  }
  for (int i = 0; i < MainMenu::kButtons; ++i) {
    if (TheMainMenu->buttons[i] != widget) continue;
    // The sound must be tested before highlight is set, or a newly entered button would stay
    // silent.
    if (!widget->highlight) PlayMenuMove();
    widget->highlight = 1;
    TheMainMenu->focusIndex = i;
  }
}

// The order must match kButtonRects and the But keys; index 6, Continue, is also treated specially
// in Init and OnKeys.
const ui::PointerCallback kClicks[MainMenu::kButtons] = {
    NewGameClick, NetworkClick, LoadClick, OptionsClick, CreditsClick, ExitClick, ContinueClick};

}  // namespace

MainMenu::MainMenu() { TheMainMenu = this; }

MainMenu::~MainMenu() {
  Release();
  // The global is cleared only if it still points here, because a later MainMenu has already
  // replaced it with itself.
  if (TheMainMenu == this) TheMainMenu = nullptr;
}

int MainMenu::Init() {
  // Frees the widgets of an earlier Init first, so building the screen again does not leak them.
  Release();
  panel = MakeSprite("panel001.jpg", Scaled(kPanelRect), 0);
  if (panel == nullptr) return 0;
  ui::ButtonDesc desc;
  FillMenuButton(&desc, kProperty, kProperty);
  // Must follow FillMenuButton, which writes ColorEnable into colourEnabled; this call replaces it
  // so that only focus lights a button.
  FillFocusLitColours(&desc, kProperty);
  for (int i = 0; i < kButtons; ++i) {
    std::string key = "Interface.MainMenu.Buttons.But" + std::to_string(i + 1);
    FillCaptionAndHint(&desc, key.c_str());
    desc.rect = Scaled(kButtonRects[i]);
    desc.callbacks.onClick = kClicks[i];
    desc.callbacks.onHover = Hover;
    buttons[i] = MakeButton(desc);
    // Buttons made before the failure stay in the array until the next Release, which the
    // destructor also calls.
    if (buttons[i] == nullptr) return 0;
  }
  // Continue is hidden when no game can be continued, and OnKeys then wraps the focus over six
  // buttons instead of seven.
  buttons[6]->visible = core::CanContinueGame ? 1 : 0;
  // Buttons leave and arrive from the last (Continue) to the first.
  slide_.Setup({panel}, {buttons[6], buttons[5], buttons[4], buttons[3], buttons[2], buttons[1],
                         buttons[0]},
               {0, 1, 2, 3, 4, 5, 6}, Scaled(kButtonRects[0]).left);
  slideTime = 0.0f;
  return 1;
}

int MainMenu::Render(int) {
  if (!visible) return 0;
  if (panel != nullptr) panel->Render(1);
  for (ui::Button* b : buttons) {
    if (b != nullptr) b->Render(1);
  }
  return 0;
}

// The screen has no input widget, so Enter always belongs to the focused
// button: keep every button armed, or the keyboard alone could not choose.
void MainMenu::UpdateHighlights() {
  for (int i = 0; i < kButtons; ++i) {
    if (buttons[i] == nullptr) continue;
    buttons[i]->highlight = focusIndex == i ? 1 : 0;
    buttons[i]->armed = 1;
  }
}

int MainMenu::OnMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                      const uint8_t* released, const uint8_t* doubleClicked, int listLength,
                      int* x, int* y, int* wheel, ui::MouseCursor* cursor) {
  for (ui::Button* b : buttons) {
    if (b != nullptr)
      b->HandleMouse(pressed, held, repeated, released, doubleClicked, listLength, x, y, wheel,
                     cursor);
  }
  // Runs after the buttons because Hover may have moved focusIndex; the previously focused button
  // loses its light here.
  UpdateHighlights();
  return 0;
}

int MainMenu::OnKeys(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                     const uint8_t* released, int length) {
  MoveFocusByKeys(pressed, repeated, length, core::CanContinueGame ? 7 : 6, &focusIndex);
  // Enter in the same frame as an arrow belongs to the button moved to.
  UpdateHighlights();
  for (ui::Button* b : buttons) {
    if (b != nullptr) b->HandleKey(pressed, held, repeated, released, length);
  }
  UpdateHighlights();
  return 0;
}

int MainMenu::Animate(int direction, float dt) { return slide_.Animate(direction, dt, &slideTime); }

void MainMenu::SetAlpha(float alpha) {
  if (panel != nullptr) panel->SetAlpha(alpha);
  for (ui::Button* b : buttons) {
    if (b != nullptr) b->SetAlpha(alpha);
  }
}

void MainMenu::Release() {
  // Comes first because the slide holds pointers to the widgets deleted below; once cleared, its
  // Animate does nothing and returns 0.
  slide_.Clear();
  delete panel;
  panel = nullptr;
  for (ui::Button*& b : buttons) {
    delete b;
    b = nullptr;
  }
}

void MainMenu::PrepareEnterForward() {
  slide_.PrepareEnter(SlideStartBelow);
  // The buttons' entry is timed from this value, so a leftover time would bring them in too early.
  slideTime = 0.0f;
}

void MainMenu::PrepareEnterBack() {
  slide_.PrepareEnter(SlideStartAbove);
  slideTime = 0.0f;
}

}  // namespace screens
