/*
 * Puts the quit question on screen and carries out its answer. Init builds one yes/no panel, and
 * the drawing and input methods forward to it while the window is visible. The buttons' callbacks
 * receive only a control and a position, so they find the window through core::TheExitMenu and end
 * in the two free functions at the bottom. The highlight flags live both in this class and in the
 * buttons; SetHighlights writes both, so the choice exists even while there is no panel.
 */
#include "screens/exit_to_windows_menu.h"

#include "core/globals.h"
#include "core/settings_tree.h"
#include "game/session_state.h"
#include "screens/interface_manager.h"
#include "screens/menu_widgets.h"
#include "sound/qvsound/make_sound.h"
#include "ui/yes_no_menu.h"

namespace screens {

namespace {

constexpr const char* kName = "Interface.ExitToWindowsMenu.NamePanel";
constexpr const char* kProperty = "Interface.ExitToWindowsMenu.Buttons.Property";
// Last pointer position seen by either button's hover; shared, so crossing from Yes to No counts
// as one movement.
float LastX = 0.0f, LastY = 0.0f;

void YesClick(ui::Control*, float, float) { ExitToWindowsYesClick(); }
void NoClick(ui::Control*, float, float) { ExitToWindowsNoClick(); }

// A resting pointer keeps the keyboard's choice; a moving one takes it.
void Hover(ui::Control* button, float x, float y, bool yes) {
  // Hover can arrive with no window registered or no panel built, and the move sound below is read
  // from the panel.
  ExitToWindowsMenu* menu = core::TheExitMenu;
  if (menu == nullptr || menu->panel == nullptr) return;
  if (!PointerMoved(x, y, &LastX, &LastY)) {
    button->enabled = 1;
    return;
  }
  // The highlight is tested before SetHighlights changes it, so the sound plays on entering a
  // button and not again while the pointer moves about inside it.
  if (!button->highlight && core::SoundOn)
    sound::PlaySoundObject(menu->panel->moveSound, 1, core::SoundVolume);
  // Exactly one of the two answers is lit after a pointer move: hovering Yes gives 1, 0 and
  // hovering No gives 0, 1.
  menu->SetHighlights(yes ? 1 : 0, yes ? 0 : 1);
}
void YesHover(ui::Control* b, float x, float y) { Hover(b, x, y, true); }
void NoHover(ui::Control* b, float x, float y) { Hover(b, x, y, false); }

// Fills what the two answers have in common. The caption and hint come from the answer's own key,
// the font and colours from the shared property key; the caller adds the callbacks.
void FillAnswer(ui::ButtonDesc* desc, const char* key, float l, float t, float r, float b) {
  desc->device = MenuDevice();
  desc->visible = 1;
  desc->bold = 1;
  desc->hasNormalPicture = 1;
  desc->normalFile = InterfacePicture("but001.tga");
  desc->normalAlphaTexture = 1;
  desc->hasHint = 1;
  desc->rect = Scaled(l, t, r, b);
  core::GetMenuString(key, "Caption", &desc->caption);
  core::GetMenuString(key, "HintText", &desc->hint);
  core::GetMenuString(kProperty, "FontName", &desc->face);
  core::GetMenuInt(kProperty, "FontSize", &desc->size);
  core::GetMenuColour(kProperty, "ColorEnable", &desc->colourHighlight);
  // ColorDisable serves both the enabled and the disabled state, so an answer changes colour only
  // when it is highlighted.
  uint32_t other = desc->colourDisabled;
  core::GetMenuColour(kProperty, "ColorDisable", &other);
  desc->colourEnabled = desc->colourDisabled = other;
}

void ClickSound() {
  ExitToWindowsMenu* menu = core::TheExitMenu;
  if (menu != nullptr && menu->panel != nullptr && core::SoundOn)
    sound::PlaySoundObject(menu->panel->clickSound, 1, core::SoundVolume);
}

}  // namespace

ExitToWindowsMenu::ExitToWindowsMenu() = default;

ExitToWindowsMenu::~ExitToWindowsMenu() { Release(); }

int ExitToWindowsMenu::Init() {
  // A repeated Init, as after a device reset, must drop the old panel first or the pointer to it
  // would be lost.
  Release();
  // A 400 by 200 design rect around the origin, scaled and then moved to the screen centre. At
  // scale 1 on a 1024 x 768 screen it runs from 312, 284 to 712, 484.
  core::FloatRect rect =
      Scaled(-200, -100, 200, 100).Translate(core::ScreenWidth * 0.5f, core::ScreenHeight * 0.5f);
  ui::YesNoMenuDesc desc;
  desc.device = MenuDevice();
  desc.visible = 1;
  desc.hasBackground = 1;
  desc.textureFile = InterfacePicture("yesno001.jpg");
  desc.rect = rect;
  desc.caption.device = MenuDevice();
  desc.caption.bold = 1;
  desc.caption.fitCaption = 1;
  desc.caption.hasNormalPicture = 1;
  desc.caption.normalFile = InterfacePicture("lab001.tga");
  desc.caption.normalAlphaTexture = 1;
  desc.caption.rect = Scaled(50, 25, 350, 85);
  core::GetMenuString(kName, "Caption", &desc.caption.caption);
  core::GetMenuString(kName, "FontName", &desc.caption.face);
  core::GetMenuInt(kName, "FontSize", &desc.caption.size);
  uint32_t colour = desc.caption.colourEnabled;
  core::GetMenuColour(kName, "Color", &colour);
  // The title has one colour in all three states, so it looks the same whatever state its label is
  // in.
  desc.caption.colourEnabled = desc.caption.colourDisabled = desc.caption.colourHighlight = colour;
  // The answers mirror each other in the 400 wide design: Yes starts 30 from the left edge, No
  // ends 30 from the right (370).
  FillAnswer(&desc.yes, "Interface.ExitToWindowsMenu.Buttons.But1", 30, 115, 170, 165);
  desc.yes.callbacks.onClick = YesClick;
  desc.yes.callbacks.onHover = YesHover;
  FillAnswer(&desc.no, "Interface.ExitToWindowsMenu.Buttons.But2", 230, 115, 370, 165);
  desc.no.callbacks.onClick = NoClick;
  desc.no.callbacks.onHover = NoHover;
  panel = new ui::YesNoMenu();
  int made = panel->Create(desc);
  // Hands the last pair given to SetHighlights to the new buttons, so a choice made before Init or
  // a rebuild carries over. The result of Create is returned only after that.
  SetHighlights(yesHighlight_, noHighlight_);
  return made;
}

int ExitToWindowsMenu::Render(int keepTransforms) {
  if (!visible || panel == nullptr) return 0;
  return panel->Render(keepTransforms);
}

int ExitToWindowsMenu::OnMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                               const uint8_t* released, const uint8_t* doubleClicked,
                               int listLength, int* x, int* y, int* wheel,
                               ui::MouseCursor* cursor) {
  if (visible && panel != nullptr)
    panel->HandleMouse(pressed, held, repeated, released, doubleClicked, listLength, x, y, wheel,
                       cursor);
  return 0;
}

int ExitToWindowsMenu::OnKeys(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                              const uint8_t* released, int length) {
  if (visible && panel != nullptr) panel->HandleKey(pressed, held, repeated, released, length);
  return 0;
}

void ExitToWindowsMenu::SetAlpha(float alpha) {
  if (panel != nullptr) panel->SetAlpha(alpha);
}

// Leaves panel null, so a second call does nothing; both Init and the destructor depend on that.
// The stored highlight flags are kept.
void ExitToWindowsMenu::Release() {
  delete panel;
  panel = nullptr;
}

void ExitToWindowsMenu::ShowAsking() {
  visible = 1;
  SetHighlights(0, 1);
}

// The button is asked first because the panel handles input itself; the stored flag answers only
// when there is no panel or button.
int ExitToWindowsMenu::YesHighlighted() const {
  return panel != nullptr && panel->yesButton ? panel->yesButton->highlight : yesHighlight_;
}

int ExitToWindowsMenu::NoHighlighted() const {
  return panel != nullptr && panel->noButton ? panel->noButton->highlight : noHighlight_;
}

// Any nonzero argument is stored as 1. The two flags are independent here: it is the callers that
// pass opposite values.
void ExitToWindowsMenu::SetHighlights(int yes, int no) {
  yesHighlight_ = yes ? 1 : 0;
  noHighlight_ = no ? 1 : 0;
  if (panel != nullptr && panel->yesButton) panel->yesButton->highlight = yesHighlight_;
  if (panel != nullptr && panel->noButton) panel->noButton->highlight = noHighlight_;
}

// Runs as the Yes button's click callback, so it only hides the window: deleting the panel here
// would destroy the button that is still calling. In a state not listed the window just closes.
void ExitToWindowsYesClick() {
  switch (core::CurrentGameState) {
    case core::GameState::Interface:
      CurrentMenu = MENU_EXIT;
      MenuTransition = 0;
      break;
    case core::GameState::Game:
    case core::GameState::LoadGame:
    case core::GameState::NetworkGame:
      // The session ends a network game and reports quit on its next frame.
      game::CurrentPhase = game::PHASE_EXIT_PROGRAM;
      break;
    default:
      break;
  }
  if (core::TheExitMenu != nullptr) core::TheExitMenu->visible = 0;
  ClickSound();
}

void ExitToWindowsNoClick() {
  if (core::TheExitMenu != nullptr) core::TheExitMenu->visible = 0;
  ClickSound();
}

}  // namespace screens
