/*
 * Shows the stored settings in sliders, check boxes and a mode list, and writes them back when the
 * player applies or leaves. Init turns a config record into widget states; Choices and
 * StoreOptions go the other way through ApplyOptionsChoices. Sound changes take effect at once
 * through core globals and the music player, while mode and quality wait for StoreOptions. The
 * button callbacks find the screen through TheOptionsMenu. Init has to come before input or
 * storing has any effect, and Release takes the widgets down again.
 */
#include "screens/options_menu.h"

#include <vector>

#include "core/globals.h"
#include "core/config_record.h"
#include "core/settings_tree.h"
#include "outside/lumetra/lumetra.h"
#include "screens/interface_manager.h"
#include "screens/screen_settings.h"
#include "ui/button.h"
#include "ui/check_box.h"
#include "ui/list_box.h"
#include "ui/mp3_player.h"
#include "ui/slayder.h"
#include "ui/sprite.h"

namespace screens {

// Set by the constructor and reset by the destructor. StoreOptions tests it, so it can be called
// when no options screen exists.
OptionsMenu* TheOptionsMenu = nullptr;

namespace {

constexpr const char* kKey = "Interface.Options.OptionsMenu";
const core::FloatRect kPanel(57, 81, 659, 683);
const core::FloatRect kApply(775, 89, 992, 155);
const core::FloatRect kBack(775, 165, 992, 231);
const core::FloatRect kNamePanel(160, 110, 540, 180);
const core::FloatRect kMusicLabel(96, 175, 192, 227);
const core::FloatRect kSoundLabel(190, 175, 290, 227);
const core::FloatRect kModeLabel(314, 175, 626, 227);
const core::FloatRect kMusicSlider(123, 227, 162, 539);
const core::FloatRect kSoundSlider(221, 227, 260, 539);
// Track and thumb are measured inside the slider, not on the screen: a slider is 312 units high
// (227 to 539) and its track covers 30 to 280 of that.
const core::FloatRect kSliderTrack(0, 30, 39, 280);
const core::FloatRect kSliderThumb(10, 0, 30, 20);
const MenuListLayout kModeList{{314, 227, 626, 539}, {24, 32, 236, 261}, {20, 10, 240, 40},
                               {248, 0, 291, 290},   {8, 10, 38, 40},    {0, 58, 46, 244},
                               {7, 4, 40, 38},       {7, 262, 40, 286}};
const core::FloatRect kSoundBox(113, 544, 171, 602);
const core::FloatRect kSoundBoxLabel(166, 544, 435, 602);
const core::FloatRect kQualityBox(304, 600, 362, 658);
const core::FloatRect kQualityBoxLabel(357, 600, 626, 658);
const core::FloatRect kMark(0, 0, 58, 58);

float LastX = 0.0f, LastY = 0.0f;

// Adds the dot itself, so items are passed without one: "NamePanel" gives
// "Interface.Options.OptionsMenu.NamePanel".
std::string Key(const char* item) { return std::string(kKey) + "." + item; }

void ApplyClick(ui::Control*, float, float) {
  // While a re-creation of the device is already requested, the click is dropped without even a
  // sound, so the request is not overwritten.
  if (core::DeviceResetRequest == core::kResetRecreate) return;
  PlayMenuClick();
  if (MenuTransition != 0) return;
  // Stored before the request is raised, so whoever serves the request finds the new mode already
  // in the record.
  StoreOptions();
  core::DeviceResetRequest = core::kResetSave;
}

void BackClick(ui::Control*, float, float) {
  PlayMenuClick();
  if (MenuTransition != 0) return;
  // The options are written only if SlideBackTo returns true; a click during a transition has
  // already returned above.
  if (SlideBackTo(MENU_MAIN, TheOptionsMenu)) StoreOptions();
}

// The last argument is the focus index: 0 for apply, 1 for back. OnKeys moves through the same two
// values.
void ApplyHover(ui::Control* w, float x, float y) {
  HoverMenuButton(w, x, y, &LastX, &LastY, TheOptionsMenu, 0);
}
void BackHover(ui::Control* w, float x, float y) {
  HoverMenuButton(w, x, y, &LastX, &LastY, TheOptionsMenu, 1);
}

// Runs as the music slider's hover callback, so the volume follows the slider before anything is
// stored. The scale is turned round: the slider's 2500 becomes 7500 for the player, and 0 becomes
// 10000. The cast is valid because no other kind of widget gets this callback.
void SetMusicVolume(ui::Control* widget, float, float) {
  auto* slider = static_cast<ui::Slayder*>(widget);
  if (core::TheMP3Player != nullptr)
    core::TheMP3Player->SetVolume(10000 - static_cast<int>(slider->value));
}

// Changes only place and value in the shared description; the textures, range and hint are
// whatever Init last put there.
ui::Slayder* MakeSlider(ui::SlayderDesc* desc, const core::FloatRect& rect, float value) {
  desc->rect = Scaled(rect);
  desc->value = value;
  return MakeWidget<ui::Slayder>(*desc);
}

// The description is reused for both boxes, so each field that differs between them has to be set
// here on every call.
ui::CheckBox* MakeCheck(ui::CheckBoxDesc* desc, const core::FloatRect& rect, const char* hintKey,
                        int checked) {
  desc->rect = Scaled(rect);
  desc->markRect = Scaled(kMark);
  desc->checked = checked;
  core::GetMenuString(hintKey, "HintText", &desc->hint);
  return MakeWidget<ui::CheckBox>(*desc);
}

// All four fields must agree: the same size at another refresh rate or in another format is a
// different mode.
bool SameMode(const D3DDISPLAYMODE& m, const core::ConfigRecord& r) {
  return m.Width == r.DisplayWidth && m.Height == r.DisplayHeight &&
         m.RefreshRate == r.DisplayRefreshRate && static_cast<uint32_t>(m.Format) == r.DisplayFormat;
}

// A plain function that StoreOptions can hand to ApplyOptionsChoices, which thus needs no access
// to the display layer. Without that layer the record's mode stays as loaded.
void SelectMode(int row, core::ConfigRecord* record) {
  if (core::Direct3DUnit != nullptr) core::Direct3DUnit->SelectMode(row, record);
}

}  // namespace

OptionsMenu::OptionsMenu() { TheOptionsMenu = this; }

OptionsMenu::~OptionsMenu() {
  Release();
  // Leaves the pointer alone if a newer screen has taken it over.
  if (TheOptionsMenu == this) TheOptionsMenu = nullptr;
}

// Returns 1 on success and 0 at the first failure; widgets made up to then stay in their members
// for Release. Calling it again rebuilds the screen from the stored record, so choices not yet
// stored are lost.
int OptionsMenu::Init() {
  Release();
  core::ConfigRecord record;
  record.LoadOrDefaults("Player1", "Player2");
  focusIndex = 0;

  if ((panel = MakeSprite("panel002.jpg", Scaled(kPanel), 0)) == nullptr) return 0;

  if (!MakeSideButtons("Interface.Options.Buttons.Property", "Interface.Options.Buttons.Property",
                       {"Interface.Options.Buttons.But1", kApply, ApplyClick, ApplyHover},
                       {"Interface.Options.Buttons.But2", kBack, BackClick, BackHover},
                       &applyButton, &backButton))
    return 0;

  ui::ButtonDesc plate;
  if (!(namePanel = MakePlate(Key("NamePanel").c_str(), "lab001.tga", Scaled(kNamePanel), &plate)))
    return 0;
  if (!(modeListLabel = MakePlate(Key("LabelListBox").c_str(), "lab002.tga", Scaled(kModeLabel),
                                  &plate)))
    return 0;
  if (!(musicLabel = MakePlate(Key("LabelMusik").c_str(), "lab002.tga", Scaled(kMusicLabel),
                               &plate)))
    return 0;
  if (!(soundLabel = MakePlate(Key("LabelSound").c_str(), "lab002.tga", Scaled(kSoundLabel),
                               &plate)))
    return 0;
  if (!(soundBoxLabel = MakePlate(Key("LabelSoundOnOff").c_str(), "lab002.tga",
                                  Scaled(kSoundBoxLabel), &plate)))
    return 0;
  if (!(qualityBoxLabel = MakePlate(Key("LabelQualityOnOff").c_str(), "lab002.tga",
                                    Scaled(kQualityBoxLabel), &plate)))
    return 0;

  ui::SlayderDesc slider;
  slider.device = MenuDevice();
  slider.visible = 1;
  slider.hasBackground = 1;
  slider.textureFile = InterfacePicture("slboxv.tga");
  slider.alphaTexture = 1;
  slider.thumbFile = InterfacePicture("slay001.tga");
  slider.thumbAlphaTexture = 1;
  slider.trackRect = Scaled(kSliderTrack);
  slider.thumbRect = Scaled(kSliderThumb);
  slider.horizontal = 0;
  slider.minimum = 0.0f;
  slider.maximum = 10000.0f;
  slider.hasHint = 1;
  core::GetMenuString(Key("SlayderMusik").c_str(), "HintText", &slider.hint);
  slider.callbacks.onHover = SetMusicVolume;
  // The record's music volume is the slider position as it stands, unlike the sound volume below.
  musicSlider = MakeSlider(&slider, kMusicSlider, static_cast<float>(record.MusicVolume));
  if (musicSlider == nullptr) return 0;
  // The description is shared, so the callback must be removed here; otherwise moving the sound
  // slider would change the music volume.
  slider.callbacks.onHover = nullptr;
  core::GetMenuString(Key("SlayderSound").c_str(), "HintText", &slider.hint);
  // The stored sound volume runs against the slider: 0 puts it at 5000, the middle of the range,
  // and 1000 puts it at 4000. CopySoundSettings converts back with SoundVolumeFromSlider.
  soundSlider = MakeSlider(&slider, kSoundSlider, static_cast<float>(5000 - record.SoundVolume));
  if (soundSlider == nullptr) return 0;

  ui::ListBoxDesc list;
  FillMenuList(&list, kModeList, Key("ListBoxProperty").c_str(), 30.0f);
  list.showIcons = 1;
  list.rowHints = 1;
  list.hasHint = 1;
  core::GetMenuString(Key("ListBoxProperty").c_str(), "HintText", &list.hint);
  // Assigned to the member before Create runs, so that after a failure Release still finds the
  // object and deletes it.
  modeList = new ui::ListBox();
  if (!modeList->Create(list)) return 0;

  ui::CheckBoxDesc check;
  FillMenuCheckBox(&check);
  soundBox = MakeCheck(&check, kSoundBox, Key("LabelSoundOnOff").c_str(), record.SoundOn);
  if (soundBox == nullptr) return 0;
  qualityBox = MakeCheck(&check, kQualityBox, Key("LabelQualityOnOff").c_str(), record.Quality);
  if (qualityBox == nullptr) return 0;

  // The display modes of the display layer, the stored one selected.
  modeList->AddItemIcon(InterfacePicture("monit.tga"));
  int count = 0;
  // Without a display layer the count stays 0 and the list stays empty. A positive count therefore
  // implies that Direct3DUnit is not null, which the loops below rely on.
  if (core::Direct3DUnit != nullptr) core::Direct3DUnit->GetModeCount(&count);
  if (count < 0) count = 0;
  for (int i = 0; i < count && i < ui::ListBox::kMaxItems; ++i) {
    char name[lumetra::kModeNameSize] = {};
    core::Direct3DUnit->GetModeName(i, name);
    // Guarantees an end to the string even if the name fills the whole buffer.
    name[sizeof name - 1] = '\0';
    modeList->AddItem(0, name);
  }
  // Stays -1 unless a listed mode matches the record, for instance when the stored mode is no
  // longer offered.
  modeList->selection = -1;
  if (count > 0) {
    // GetModes is given no size, so the vector has to hold all count modes, even those beyond the
    // rows the list can show. Mode i belongs to row i, because the names were added by the same
    // index.
    std::vector<D3DDISPLAYMODE> modes(static_cast<size_t>(count));
    core::Direct3DUnit->GetModes(modes.data());
    // Only listed rows can be selected: a stored mode past the list's 200
    // rows selects nothing.
    for (int i = 0; i < count && i < ui::ListBox::kMaxItems; ++i) {
      if (SameMode(modes[static_cast<size_t>(i)], record)) {
        modeList->selection = i;
        break;
      }
    }
  }

  // Comes after the last widget is made, as the slide takes the pointers themselves.
  slide_.Setup({panel, namePanel, modeListLabel, musicLabel, soundLabel, musicSlider, soundSlider,
                modeList, soundBoxLabel, qualityBoxLabel, soundBox, qualityBox},
               {backButton, applyButton}, {5, 6}, Scaled(kApply).left);
  slideTime = 0.0f;
  return 1;
}

int OptionsMenu::Render(int) {
  if (!visible) return 0;
  // Drawn in this order, with the panel first so that it lies behind the rest.
  ui::Control* order[] = {panel,         namePanel,      modeListLabel,   musicLabel, soundLabel,
                          musicSlider,   soundSlider,    modeList,        soundBoxLabel,
                          qualityBoxLabel, soundBox,     qualityBox,      backButton, applyButton};
  for (ui::Control* c : order) {
    if (c != nullptr) c->Render(1);
  }
  return 0;
}

// Puts the sound switch and volume into the core globals after each round of input, so the player
// hears a change before storing it. Any nonzero check state becomes 1.
void OptionsMenu::CopySoundSettings() {
  if (soundBox != nullptr) core::SoundOn = soundBox->checked ? 1 : 0;
  if (soundSlider != nullptr) core::SoundVolume = SoundVolumeFromSlider(soundSlider->value);
}

void OptionsMenu::UpdateButtons(bool arm) {
  LightMenuButtons(applyButton, backButton, arm, focusIndex);
}

int OptionsMenu::OnMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                         const uint8_t* released, const uint8_t* doubleClicked, int listLength,
                         int* x, int* y, int* wheel, ui::MouseCursor* cursor) {
  ui::Control* order[] = {backButton, applyButton, musicSlider, soundSlider,
                          modeList,   soundBox,    qualityBox};
  for (ui::Control* c : order) {
    if (c != nullptr)
      c->HandleMouse(pressed, held, repeated, released, doubleClicked, listLength, x, y, wheel,
                     cursor);
  }
  // Read after the widgets have handled the mouse, since a click may have given the keyboard to a
  // slider or the list or taken it away. The buttons are armed only if none of them holds it.
  bool sliderFocus = (musicSlider != nullptr && musicSlider->keyboardFocus) ||
                     (soundSlider != nullptr && soundSlider->keyboardFocus);
  bool listFocus = modeList != nullptr && modeList->keyboardFocus;
  UpdateButtons(!sliderFocus && !listFocus);
  CopySoundSettings();
  return 0;
}

int OptionsMenu::OnKeys(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                        const uint8_t* released, int length) {
  bool sliderFocus = (musicSlider != nullptr && musicSlider->keyboardFocus) ||
                     (soundSlider != nullptr && soundSlider->keyboardFocus);
  bool listFocus = modeList != nullptr && modeList->keyboardFocus;
  // The arrows move between the two buttons only while no slider or list uses them.
  if (!sliderFocus && !listFocus) MoveFocusByKeys(pressed, repeated, length, 2, &focusIndex);
  // Unlike in OnMouse, a focused list does not prevent arming here; only a focused slider does.
  UpdateButtons(!sliderFocus);  // Enter with an arrow in one frame: the new button
  // The check boxes are left out, so they respond to the mouse but not to keys.
  ui::Control* order[] = {backButton, applyButton, musicSlider, soundSlider, modeList};
  for (ui::Control* c : order) {
    if (c != nullptr) c->HandleKey(pressed, held, repeated, released, length);
  }
  // Read again because a widget may have taken or given up the keyboard while handling the keys.
  sliderFocus = (musicSlider != nullptr && musicSlider->keyboardFocus) ||
                (soundSlider != nullptr && soundSlider->keyboardFocus);
  UpdateButtons(!sliderFocus);
  CopySoundSettings();
  return 0;
}

int OptionsMenu::Animate(int direction, float dt) {
  return slide_.Animate(direction, dt, &slideTime);
}

void OptionsMenu::SetAlpha(float alpha) {
  ui::Control* all[] = {panel,       backButton,    applyButton,     namePanel,  modeListLabel,
                        musicLabel,  soundLabel,    musicSlider,     soundSlider, modeList,
                        soundBoxLabel, qualityBoxLabel, soundBox,    qualityBox};
  for (ui::Control* c : all) {
    if (c != nullptr) c->SetAlpha(alpha);
  }
}

// The slide is cleared before the widgets it points to are deleted. The destructor and Init both
// call this, so it must accept members that are still null.
void OptionsMenu::Release() {
  slide_.Clear();
  Delete(panel);
  Delete(backButton);
  Delete(applyButton);
  Delete(musicLabel);
  Delete(soundLabel);
  Delete(modeListLabel);
  Delete(musicSlider);
  Delete(soundSlider);
  Delete(modeList);
  Delete(soundBoxLabel);
  Delete(qualityBoxLabel);
  Delete(soundBox);
  Delete(qualityBox);
  Delete(namePanel);
}

// Starts below the screen position for a forward entry, while PrepareEnterBack starts above it;
// the time is reset in both so that Animate plays the whole slide.
void OptionsMenu::PrepareEnterForward() {
  slide_.PrepareEnter(SlideStartBelow);
  slideTime = 0.0f;
}

void OptionsMenu::PrepareEnterBack() {
  slide_.PrepareEnter(SlideStartAbove);
  slideTime = 0.0f;
}

// A snapshot of the widgets that also works when some are missing: both volumes then fall back to
// the middle, 5000, and sound counts as on. A row at or past the list's count is reported as -1,
// meaning no mode chosen.
OptionsChoices OptionsMenu::Choices() const {
  OptionsChoices c;
  c.modeRow = modeList != nullptr ? modeList->selection : -1;
  if (modeList != nullptr && c.modeRow >= modeList->count) c.modeRow = -1;
  c.quality = qualityBox != nullptr ? qualityBox->checked : 0;
  c.soundOn = soundBox != nullptr ? soundBox->checked : 1;
  c.soundSlider = soundSlider != nullptr ? soundSlider->value : 5000.0f;
  c.musicSlider = musicSlider != nullptr ? musicSlider->value : 5000.0f;
  return c;
}

void StoreOptions() {
  OptionsMenu* m = TheOptionsMenu;
  // Without the list test, a call before Init or after Release would write the fallback values
  // from Choices over the player's settings.
  if (m == nullptr || m->modeList == nullptr) return;
  core::ConfigRecord record;
  // Starting from the stored record keeps the settings this screen does not show, such as the
  // player's network name.
  record.LoadOrDefaults("Player1", "Player2");
  OptionsChoices choices = m->Choices();
  ApplyOptionsChoices(choices, &record, SelectMode);
  // The globals are taken from the record rather than the widgets, so the running game uses the
  // same values that are written to storage.
  core::SoundOn = record.SoundOn;
  core::SoundVolume = record.SoundVolume;
  record.Write();
}

}  // namespace screens
