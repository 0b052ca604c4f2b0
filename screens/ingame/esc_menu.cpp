/*
 * Runs the pause menu: a panel with a column of buttons, laid out short or tall depending on
 * whether a replay is offered. Button callbacks reach the menu through ActiveMenu, which InitOn
 * sets, and are turned into entry numbers for Activate and Hover. focusIndex is the one record of
 * the current choice; keys and pointer change it, and SyncHighlights copies it to the buttons. The
 * actions themselves are callbacks supplied by the owner, and the menu mostly just hides itself
 * around them.
 */
#include "screens/ingame/esc_menu.h"

#include "core/settings_tree.h"
#include "outside/lumetra/lumetra.h"
#include "sound/qvsound/make_sound.h"
#include "core/globals.h"

namespace screens {
namespace {

// The one pause menu: the buttons' callbacks carry no owner.
EscMenu* ActiveMenu = nullptr;

// Finds the entry by comparing addresses. The result is -1 without an active menu or for a button
// that is not its own, and the callers then do nothing.
int EntryOf(ui::Control* button) {
  if (ActiveMenu == nullptr) return -1;
  for (int i = 0; i < EscMenu::kEntryCount; ++i)
    if (ActiveMenu->buttons[i].get() == button) return i;
  return -1;
}

void Clicked(ui::Control* button, float, float) {
  const int entry = EntryOf(button);
  if (entry >= 0) ActiveMenu->Activate(entry);
}

void Hovered(ui::Control* button, float x, float y) {
  const int entry = EntryOf(button);
  if (entry >= 0) ActiveMenu->Hover(entry, x, y);
}

// Button keys and design rects by entry, for the short and the tall panel.
struct Layout {
  const char* key;
  core::FloatRect shortRect;
  core::FloatRect tallRect;
};
// Indexed by entry number, so the rows must stay in the order of the entry constants. Rows are 70
// apart: in the tall panel the first four move down by 70 (38 becomes 108) and the last row takes
// the free place at the top.
const Layout kLayout[EscMenu::kEntryCount] = {
    {"Games.EscMenu.Buttons.But2", {42, 38, 258, 103}, {42, 108, 258, 173}},
    {"Games.EscMenu.Buttons.But3", {42, 108, 258, 173}, {42, 178, 258, 243}},
    {"Games.EscMenu.Buttons.But4", {42, 178, 258, 243}, {42, 248, 258, 313}},
    {"Games.EscMenu.Buttons.But5", {42, 248, 258, 313}, {42, 318, 258, 383}},
    {"Games.EscMenu.Buttons.But1", {}, {42, 38, 258, 103}},
};

}  // namespace

EscMenu::EscMenu() { focusIndex = kResume; }

EscMenu::~EscMenu() {
  Release();
  // Cleared only if it still points here, so destroying an older menu does not cut off a newer one
  // that has been initialised since.
  if (ActiveMenu == this) ActiveMenu = nullptr;
}

int EscMenu::Init() {
  IDirect3DDevice8* device =
      core::Direct3DUnit != nullptr ? core::Direct3DUnit->GetDevice() : nullptr;
  return InitOn(device);
}

int EscMenu::InitOn(IDirect3DDevice8* device) {
  panel.reset();
  for (auto& b : buttons) b.reset();
  ActiveMenu = this;
  // Decided here, before the panel is sized. opponentId must therefore be set before this call; a
  // later change has no effect on the layout until the next one.
  replayOffered = opponentId == -1 || opponentId == 2 ? 1 : 0;

  const float sx = core::ScaleX;
  const float sy = core::ScaleY;
  ui::SpriteDesc pd;
  pd.device = device;
  pd.textureFile = "data\\textures\\interface\\panel005.jpg";
  pd.blendMode = 1;
  // The tall panel is 420 high and the short one 350; the difference is exactly one button row of
  // 70.
  pd.rect = (replayOffered ? core::FloatRect(-150, -210, 150, 210)
                           : core::FloatRect(-150, -175, 150, 175))
                .Scale(sx, sy)
                .Translate(core::ScreenWidth / 2.0f, core::ScreenHeight / 2.0f);
  panel = std::make_unique<ui::Sprite>();
  if (!panel->Create(pd)) return 0;

  ui::ButtonDesc bd;
  bd.device = device;
  bd.hasNormalPicture = 1;
  bd.normalFile = "data\\textures\\interface\\but001.tga";
  bd.normalAlphaTexture = 1;
  bd.normalBlendMode = 1;
  bd.bold = 1;
  bd.hasHint = 1;
  const char* property = "Games.EscMenu.Buttons.Property";
  core::GetMenuString(property, "FontName", &bd.face);
  core::GetMenuInt(property, "FontSize", &bd.size);
  // Points at 1024 x 768, scaled with the buttons: unscaled, "Save and
  // leave" is wider than its button at 800 x 600 and loses both ends.
  bd.size = static_cast<int>(static_cast<float>(bd.size) * sy);
  uint32_t colour = 0xFFFFFFFF;
  if (core::GetMenuColour(property, "ColorDisable", &colour))
    bd.colourEnabled = bd.colourDisabled = colour;
  core::GetMenuColour(property, "ColorEnable", &bd.colourHighlight);
  bd.callbacks.onClick = &Clicked;
  bd.callbacks.onHover = &Hovered;
  for (int entry = 0; entry < kEntryCount; ++entry) {
    buttons[entry] = std::make_unique<ui::Button>();
    if (entry == kReplay && !replayOffered) {
      // Never created: it must not answer the pointer in its empty rect.
      buttons[entry]->visible = 0;
      continue;
    }
    core::GetMenuString(kLayout[entry].key, "Caption", &bd.caption);
    core::GetMenuString(kLayout[entry].key, "HintText", &bd.hint);
    const core::FloatRect& design = replayOffered ? kLayout[entry].tallRect : kLayout[entry].shortRect;
    // Design rects count from the panel's corner, so the panel has to exist first. At scale 1 with
    // the tall panel at 362, 174, the first entry runs from 404, 282 to 620, 347.
    bd.rect = design.Scale(sx, sy).Translate(panel->rect.left, panel->rect.top);
    if (!buttons[entry]->Create(bd)) return 0;
  }
  SetAlpha(1.0f);
  // Each build starts on Resume, so the first choice offered is the one that leaves the game as it
  // is.
  focusIndex = kResume;

  if (!sound::MakeSoundObject(clickSound, "data\\sound\\Click.wav", core::MainWindow)) return 0;
  if (!sound::MakeSoundObject(moveSound, "data\\sound\\Move.wav", core::MainWindow)) return 0;
  return 1;
}

// The sound switch is handed on as an argument here, so callers need not test SoundOn themselves.
void EscMenu::PlayClick() { sound::PlaySoundObject(clickSound, core::SoundOn, core::SoundVolume); }
void EscMenu::PlayMove() { sound::PlaySoundObject(moveSound, core::SoundOn, core::SoundVolume); }

// Runs from inside a button's input handler. An owner callback must not call Release or InitOn on
// this menu, since that would destroy the button still at work.
void EscMenu::Activate(int entry) {
  switch (entry) {
    case kSaveMenu:
      PlayClick();
      // Without a callback the click is heard but the menu stays open, so the player is not left
      // with nothing on screen.
      if (!showSaveMenu) return;
      // Hidden before the callback, so if the callback shows the menu again, that holds.
      visible = 0;
      showSaveMenu();
      break;
    case kSaveAndLeave:
      PlayClick();
      if (!saveAndLeave) return;
      saveAndLeave();
      // Hidden after the callback, so the menu ends up closed whatever the callback did to
      // visible.
      visible = 0;
      break;
    case kQuit:
      if (showExitQuestion) showExitQuestion();
      visible = 0;
      PlayClick();
      break;
    case kResume:
      PlayClick();
      visible = 0;
      break;
    case kReplay:
      PlayClick();
      if (!replay) return;
      visible = 0;
      // Set before the call, so that the callback already finds the request in place.
      ReplayRequested = 1;
      replay();
      break;
    default:
      break;
  }
}

// The pointer takes the focus only if it has moved since the last hover accepted here; a resting
// pointer leaves the choice made by keys alone.
void EscMenu::Hover(int entry, float x, float y) {
  if (entry < 0 || entry >= kEntryCount || !buttons[entry]) return;
  ui::Button& b = *buttons[entry];
  if (x == lastHoverX_ && y == lastHoverY_) {
    b.enabled = 0;
    return;
  }
  if (!b.highlight) PlayMove();
  // The button that had the focus keeps its flag for the moment; OnMouse ends with SyncHighlights,
  // which clears it.
  b.highlight = 1;
  focusIndex = entry;
  lastHoverX_ = x;
  lastHoverY_ = y;
}

// Rewrites every flag from focusIndex, so at most one button stays lit whatever the buttons did to
// their own flags.
void EscMenu::SyncHighlights() {
  for (int i = 0; i < kEntryCount; ++i)
    if (buttons[i]) buttons[i]->highlight = focusIndex == i ? 1 : 0;
}

int EscMenu::Render(int keepTransforms) {
  if (!visible) return 0;
  if (panel) panel->Render(keepTransforms);
  for (auto& b : buttons)
    if (b) b->Render(keepTransforms);
  return 0;
}

int EscMenu::OnMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                     const uint8_t* released, const uint8_t* doubleClicked, int listLength,
                     int* x, int* y, int* wheel, ui::MouseCursor* cursor) {
  if (!visible) return 0;
  for (auto& b : buttons) {
    // A button's action may hide the menu: the rest then take no input.
    if (!visible) break;
    if (b) b->HandleMouse(pressed, held, repeated, released, doubleClicked, listLength, x, y,
                          wheel, cursor);
  }
  for (auto& b : buttons)
    if (b) b->armed = 1;
  SyncHighlights();
  return 0;
}

int EscMenu::OnKeys(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                    const uint8_t* released, int length) {
  if (!visible) return 0;
  // Held keys move the focus as well, through the repeated list. Each list ends at its first zero
  // or at length, whichever comes first, and may be null.
  for (const uint8_t* list : {pressed, repeated}) {
    if (list == nullptr) continue;
    for (int i = 0; i < length && list[i] != 0; ++i) {
      if (list[i] == ui::kScanUp) {
        PlayMove();
        focusIndex = focusIndex - 1 < 0 ? kEntryCount - 1 : focusIndex - 1;
      } else if (list[i] == ui::kScanDown) {
        PlayMove();
        focusIndex = focusIndex + 1 > kEntryCount - 1 ? 0 : focusIndex + 1;
      }
    }
  }
  // Done before the buttons get the keys, so a key in the same frame meets the new focus, and
  // again afterwards in case a button changed its flag.
  SyncHighlights();
  for (auto& b : buttons) {
    if (!visible) break;
    if (b) b->HandleKey(pressed, held, repeated, released, length);
  }
  SyncHighlights();
  return 0;
}

void EscMenu::SetAlpha(float alpha) {
  if (panel) panel->SetAlpha(alpha);
  for (auto& b : buttons)
    if (b) b->SetAlpha(alpha);
}

// ActiveMenu stays set, but with the buttons gone EntryOf finds no match, so a late callback does
// nothing.
void EscMenu::Release() {
  panel.reset();
  for (auto& b : buttons) b.reset();
  sound::ReleaseSoundObject(clickSound);
  sound::ReleaseSoundObject(moveSound);
}

}  // namespace screens
