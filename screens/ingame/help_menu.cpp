/*
 * Runs the help window, which has one page for the rules of the current game and one for the
 * controls. InitOn calls Build and takes everything down again if a step fails. Build reads the
 * lines of both pages into lists, and Fill copies a list into its text area. The widgets call
 * plain functions, which find the window through ActiveMenu and pass clicks, hovers and slider
 * moves on to it. Which page is showing decides the area that ScrollText moves and Render draws,
 * so SwitchPage changes the pictures first and refills and scrolls after.
 */
#include "screens/ingame/help_menu.h"

#include <cstdio>

#include "core/settings_tree.h"
#include "outside/lumetra/lumetra.h"
#include "sound/qvsound/make_sound.h"
#include "core/globals.h"

namespace screens {
namespace {

constexpr uint8_t kScanEscape = 1;
constexpr const char* kFolder = "data\\textures\\interface\\";
constexpr const char* kControlsPicture = "data\\textures\\interface\\HelpPanel\\controls001.jpg";

// The one help window: the widgets' callbacks carry no owner.
HelpMenu* ActiveMenu = nullptr;

// Comparing the sender with the active window's own button ignores calls from a widget that
// belongs to another instance. The other callbacks below do the same.
void PageClicked(ui::Control* button, float, float) {
  if (ActiveMenu != nullptr && ActiveMenu->pageButton.get() == button) ActiveMenu->SwitchPage();
}

void CloseClicked(ui::Control* button, float, float) {
  if (ActiveMenu != nullptr && ActiveMenu->closeButton.get() == button) ActiveMenu->Close();
}

void PageHovered(ui::Control* button, float x, float y) {
  if (ActiveMenu != nullptr && ActiveMenu->pageButton.get() == button)
    ActiveMenu->Hover(HelpMenu::kPageButton, x, y);
}

void CloseHovered(ui::Control* button, float x, float y) {
  if (ActiveMenu != nullptr && ActiveMenu->closeButton.get() == button)
    ActiveMenu->Hover(HelpMenu::kCloseButton, x, y);
}

void SliderMoved(ui::Control* slider, float, float) {
  if (ActiveMenu != nullptr && ActiveMenu->slider.get() == slider) ActiveMenu->ScrollText();
}

// The list ends at the first zero or after length entries, whichever comes first.
bool HasKey(const uint8_t* list, int length, uint8_t key) {
  if (list == nullptr) return false;
  for (int i = 0; i < length && list[i] != 0; ++i)
    if (list[i] == key) return true;
  return false;
}

}  // namespace

// A full list drops the line without telling the caller, which is why ReadLines checks the count
// itself.
void TextLineList::Add(core::FixedString text, int type) {
  if (count < 0 || count >= kMaxLines) return;
  lines[count] = text;
  types[count] = type;
  ++count;
}

// The line lists live as long as the window, unlike the widgets, so Build can clear and refill
// them without creating them.
HelpMenu::HelpMenu()
    : rulesLines(std::make_unique<TextLineList>()), controlsLines(std::make_unique<TextLineList>()) {
  focusIndex = kPageButton;
}

HelpMenu::~HelpMenu() {
  Release();
  // A window built later may have taken the pointer over, so it is cleared only while it still
  // refers to this one.
  if (ActiveMenu == this) ActiveMenu = nullptr;
}

// Files are numbered from 01 while modules count from 0: index 0 gives HelpPanel\01.jpg. An index
// outside the pictured modules gives an empty name, and Build then falls back to the controls
// picture.
core::FixedString HelpMenu::PictureFile(int index) {
  if (index < 0 || index >= kPicturedModules) return core::FixedString();
  // One picture for each module, as on the game selection.
  const int n = index + 1;
  char name[48];
  std::snprintf(name, sizeof name, "HelpPanel\\%02d.jpg", n);
  return core::FixedString(kFolder).ConcatText(name);
}

// Reads numbered entries, key plus 1, 2, 3 and so on, until one has no text, so a gap in the
// numbering hides everything after it. The entries' Type only marks groups: a change of type puts
// an empty line in between. Starting from type 0, entries a, b and c of types 0, 0 and 1 are
// stored as a, b, an empty line and c.
void HelpMenu::ReadLines(const char* key, int firstLine, int firstType, TextLineList* out) {
  if (key == nullptr || out == nullptr) return;
  int previousType = firstType;
  char lineKey[160];
  // A full list takes nothing more, so reading stops there too.
  for (int m = firstLine; out->count < TextLineList::kMaxLines; ++m) {
    std::snprintf(lineKey, sizeof lineKey, "%s%d", key, m);
    int type = 0;
    core::GetMenuInt(lineKey, "Type", &type);
    // The separator goes in before the text is known to exist, so a list can end with an empty
    // line. Everything is stored as type 1, whatever the entry's own type, and so passes the
    // filter in Fill.
    if (type != previousType) out->Add(core::FixedString(), 1);
    previousType = type;
    core::FixedString text;
    if (!core::GetMenuString(lineKey, "Text", &text)) break;
    out->Add(text, 1);
  }
}

// Uses the module index already stored in the window, and a null device when there is no Direct3D
// unit.
int HelpMenu::Init() {
  IDirect3DDevice8* device =
      core::Direct3DUnit != nullptr ? core::Direct3DUnit->GetDevice() : nullptr;
  return InitOn(ruleModuleIndex, device);
}

int HelpMenu::InitOn(int index, IDirect3DDevice8* device) {
  // A window half built is taken down whole: nothing draws from it.
  const int built = Build(index, device);
  if (!built) Release();
  return built;
}

// Creates everything from scratch and returns 0 at the first part that fails, leaving the earlier
// parts in place. It should therefore be reached through InitOn, which clears them away.
int HelpMenu::Build(int index, IDirect3DDevice8* device) {
  Release();
  // Set before any widget exists, because the callbacks find the window through it.
  ActiveMenu = this;
  ruleModuleIndex = index;
  const float sx = core::ScaleX;
  const float sy = core::ScaleY;
  // At scale 1 on a 1024 by 768 screen the panel spans 162 to 862 across and 34 to 734 down.
  const core::FloatRect panel = core::FloatRect(-350, -350, 350, 350)
                                    .Scale(sx, sy)
                                    .Translate(core::ScreenWidth / 2.0f, core::ScreenHeight / 2.0f);
  // Takes a rect measured from the panel's top left corner: at that same size the page button's
  // 50, 610, 234, 680 becomes 212, 644, 396, 714 on the screen.
  auto onPanel = [&](float l, float t, float r, float b) {
    return core::FloatRect(l, t, r, b).Scale(sx, sy).Translate(panel.left, panel.top);
  };

  ui::SpriteDesc pd;
  pd.device = device;
  pd.blendMode = 1;
  pd.rect = panel;
  pd.textureFile = PictureFile(index);
  // Hidden here, while the controls picture below is visible, so the window opens on the controls
  // page.
  pd.visible = 0;
  gamePicture = std::make_unique<ui::Sprite>();
  if (!gamePicture->Create(pd)) return 0;
  // A module without a picture of its own shows its rules over the controls picture.
  if (gamePicture->texture.Get() == nullptr) gamePicture->texture.Load(kControlsPicture);
  pd.textureFile = kControlsPicture;
  pd.visible = 1;
  controlsPicture = std::make_unique<ui::Sprite>();
  if (!controlsPicture->Create(pd)) return 0;
  gamePicture->SetAlpha(1.0f);
  controlsPicture->SetAlpha(1.0f);

  // One record makes both buttons; the close button changes only text, rect and callbacks and
  // shares the rest.
  ui::ButtonDesc bd;
  bd.device = device;
  bd.hasNormalPicture = 1;
  bd.normalFile = core::FixedString(kFolder).ConcatText("but001.tga");
  bd.normalAlphaTexture = 1;
  bd.hasHint = 1;
  bd.bold = 1;
  const char* property = "Games.HelpMenu.Buttons.Property";
  core::GetMenuString(property, "FontName", &bd.face);
  core::GetMenuInt(property, "FontSize", &bd.size);
  core::GetMenuColour(property, "ColorEnable", &bd.colourEnabled);
  core::GetMenuColour(property, "ColorDisable", &bd.colourDisabled);
  const char* page = "Games.HelpMenu.Buttons.But1";
  core::GetMenuString(page, "Caption1", &caption1);
  core::GetMenuString(page, "HintText1", &hint1);
  core::GetMenuString(page, "Caption2", &caption2);
  core::GetMenuString(page, "HintText2", &hint2);
  // The first caption and hint go with the controls page, the second pair with the rules page;
  // SwitchPage exchanges them.
  bd.caption = caption1;
  bd.hint = hint1;
  bd.rect = onPanel(50, 610, 234, 680);
  bd.callbacks.onClick = &PageClicked;
  bd.callbacks.onHover = &PageHovered;
  pageButton = std::make_unique<ui::Button>();
  if (!pageButton->Create(bd)) return 0;
  core::GetMenuString("Games.HelpMenu.Buttons.But3", "Caption", &bd.caption);
  core::GetMenuString("Games.HelpMenu.Buttons.But3", "HintText", &bd.hint);
  bd.rect = onPanel(466, 610, 650, 680);
  bd.callbacks.onClick = &CloseClicked;
  bd.callbacks.onHover = &CloseHovered;
  closeButton = std::make_unique<ui::Button>();
  if (!closeButton->Create(bd)) return 0;

  if (!sound::MakeSoundObject(clickSound, "data\\sound\\Click.wav", core::MainWindow)) return 0;
  if (!sound::MakeSoundObject(moveSound, "data\\sound\\Move.wav", core::MainWindow)) return 0;

  ui::TextAreaDesc ad;
  ad.device = device;
  ad.rect = panel;
  // The text stops short of the slider, which stands inside the panel's
  // right edge.
  ad.textArea = core::FloatRect(50, 180, 625, 610).Scale(sx, sy);
  ad.hasBackground = 1;
  ad.blendMode = 1;
  ad.material.Diffuse.a = 0.0f;
  ad.font.bold = 1;
  const char* text = "Games.HelpMenu.Property";
  core::GetMenuString(text, "FontName", &ad.font.face);
  int size = ad.font.size;
  core::GetMenuInt(text, "FontSize", &size);
  // The configured size is scaled by width and cut to a whole number: 20 at a scale of 1.25 gives
  // 25.
  ad.font.size = static_cast<int>(static_cast<float>(size) * sx);
  core::GetMenuColour(text, "Color", &ad.textColour);
  ad.indent = static_cast<int>(10.0f * sx);
  rulesArea = std::make_unique<ui::TextArea>();
  if (!rulesArea->Create(ad)) return 0;
  controlsArea = std::make_unique<ui::TextArea>();
  if (!controlsArea->Create(ad)) return 0;
  rulesArea->Clear();
  controlsArea->Clear();

  // The lists survive Release, so without this a rebuild for another module would add its rules
  // after the old ones.
  rulesLines->Clear();
  controlsLines->Clear();
  // Rules keys are numbered from 1 while the modules count from 0; a damaged
  // index only finds no keys, the page stays empty.
  if (index >= 0 && index < 1000000) {
    char rulesKey[64];
    std::snprintf(rulesKey, sizeof rulesKey, "Games.HelpMenu.Rules%d.Line", index + 1);
    // Reading starts at entry 2, so module 0 begins with the key Games.HelpMenu.Rules1.Line2.
    ReadLines(rulesKey, 2, 1, rulesLines.get());
  }
  ReadLines("Games.HelpMenu.Control.Line", 1, 0, controlsLines.get());
  // Must be set before Fill, which skips every line of another type.
  typeFilter = 1;
  Fill(rulesArea.get(), *rulesLines);
  Fill(controlsArea.get(), *controlsLines);

  ui::SlayderDesc sd;
  sd.device = device;
  // Given in screen coordinates, not through onPanel as the buttons are; at scale 1 on a 1024 wide
  // screen 785 to 835 lies just inside the panel's right edge at 862.
  sd.rect = core::FloatRect(785, 230, 835, 630).Scale(sx, sy);
  sd.hasBackground = 1;
  sd.textureFile = core::FixedString(kFolder).ConcatText("help_slayder001.tga");
  sd.alphaTexture = 1;
  sd.thumbFile = core::FixedString(kFolder).ConcatText("slay001.tga");
  sd.thumbAlphaTexture = 1;
  sd.thumbRect = core::FloatRect(10, 10, 40, 40).Scale(sx, sy);
  sd.trackRect = core::FloatRect(0, 50, 50, 350).Scale(sx, sy);
  // ScrollText divides by this same 10000, so the two must change together.
  sd.maximum = 10000.0f;
  sd.minimum = 0.0f;
  sd.value = 0.0f;
  // The slider reports through its hover callback, and that is what scrolls the text.
  sd.callbacks.onHover = &SliderMoved;
  slider = std::make_unique<ui::Slayder>();
  if (!slider->Create(sd)) return 0;
  return 1;
}

// Replaces the area's whole content with the lines of the list that match typeFilter.
void HelpMenu::Fill(ui::TextArea* area, const TextLineList& list) const {
  if (area == nullptr) return;
  area->Clear();
  for (int i = 0; i < list.count && i < TextLineList::kMaxLines; ++i) {
    if (list.types[i] != typeFilter) continue;
    area->AddLine(list.lines[i].CStr());
    // The area reuses an empty current line for the next paragraph; marking
    // it taken keeps the empty line that parts two groups.
    if (list.lines[i].Length() == 0) area->currentLineLength = 1;
  }
}

void HelpMenu::FillPage() {
  if (ShowingControls())
    Fill(controlsArea.get(), *controlsLines);
  else
    Fill(rulesArea.get(), *rulesLines);
}

// Flips between the two pages and starts the new one at its top. Without both pictures and the
// page button it does nothing, so a window that was taken down ignores it.
void HelpMenu::SwitchPage() {
  if (!gamePicture || !controlsPicture || !pageButton) return;
  if (ShowingControls()) {
    gamePicture->visible = 1;
    controlsPicture->visible = 0;
    pageButton->caption = caption2;
    pageButton->hint = hint2;
  } else {
    gamePicture->visible = 0;
    controlsPicture->visible = 1;
    pageButton->caption = caption1;
    pageButton->hint = hint1;
  }
  // From here on the new page counts as shown, so FillPage and ScrollText work on the area just
  // switched to. The slider goes to 0 before ScrollText reads it, which puts the first line at the
  // top.
  typeFilter = 1;
  FillPage();
  if (slider) slider->SetValue(0.0f);
  ScrollText();
}

void HelpMenu::ScrollText() {
  ui::TextArea* area = ShownArea();
  if (area == nullptr || !slider) return;
  // The knob's travel spans the lines that can be the first shown: at the
  // bottom the last page is shown, never an empty panel past the text.
  const int last = area->lineCount > area->rows ? area->lineCount - area->rows : 0;
  int top = static_cast<int>(static_cast<double>(slider->value) / 10000.0 * last);
  if (top < 0) top = 0;
  if (top > last) top = last;
  area->top = top;
}

// Focus moves to a button only when the pointer's position differs from the last hover, and that
// position is shared by both buttons. An unknown focus number changes nothing.
void HelpMenu::Hover(int focus, float x, float y) {
  ui::Button* button = focus == kPageButton ? pageButton.get() : focus == kCloseButton ? closeButton.get() : nullptr;
  if (button == nullptr) return;
  if (x != lastHoverX_ || y != lastHoverY_) {
    button->highlight = 1;
    focusIndex = focus;
  } else {
    button->enabled = 0;
  }
  lastHoverX_ = x;
  lastHoverY_ = y;
}

// Makes the highlights follow focusIndex, so at most one button is lit whatever the hover calls
// left behind.
void HelpMenu::SyncHighlights() {
  if (pageButton) pageButton->highlight = focusIndex == kPageButton ? 1 : 0;
  if (closeButton) closeButton->highlight = focusIndex == kCloseButton ? 1 : 0;
}

// The page picture is drawn first because the buttons, text and slider lie on top of it. The
// return value is 0 whether or not anything was drawn.
int HelpMenu::Render(int keepTransforms) {
  if (!visible) return 0;
  if (gamePicture && gamePicture->visible) gamePicture->Render(keepTransforms);
  if (controlsPicture && controlsPicture->visible) controlsPicture->Render(keepTransforms);
  if (pageButton) pageButton->Render(keepTransforms);
  if (closeButton) closeButton->Render(keepTransforms);
  if (ui::TextArea* area = ShownArea()) area->Render(keepTransforms);
  if (slider) slider->Render(keepTransforms);
  return 0;
}

// Offers the input to each widget in turn; their callbacks may switch the page, move the focus or
// close the window. The widgets are listed as raw pointers before the loop, so a callback must not
// release them while it runs.
int HelpMenu::OnMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                      const uint8_t* released, const uint8_t* doubleClicked, int listLength,
                      int* x, int* y, int* wheel, ui::MouseCursor* cursor) {
  const int focusBefore = focusIndex;
  for (ui::Control* c : {static_cast<ui::Control*>(pageButton.get()),
                         static_cast<ui::Control*>(closeButton.get()),
                         static_cast<ui::Control*>(slider.get())}) {
    if (c != nullptr)
      c->HandleMouse(pressed, held, repeated, released, doubleClicked, listLength, x, y, wheel,
                     cursor);
  }
  SyncHighlights();
  // Comparing the focus before and after gives one sound for a change, and none while the pointer
  // stays on the same button.
  if (focusIndex != focusBefore) sound::PlaySoundObject(moveSound, core::SoundOn, core::SoundVolume);
  return 1;
}

// Escape hides the window but keeps its widgets, so it can be shown again without another Init.
// Other keys return 0.
int HelpMenu::OnKeys(const uint8_t* pressed, const uint8_t*, const uint8_t*, const uint8_t*,
                     int length) {
  if (!HasKey(pressed, length, kScanEscape)) return 0;
  visible = 0;
  return 1;
}

// Drops widgets and sounds but keeps the line lists, captions and module index. Build starts with
// it, so it also runs on a window that has nothing yet.
void HelpMenu::Release() {
  gamePicture.reset();
  controlsPicture.reset();
  pageButton.reset();
  closeButton.reset();
  rulesArea.reset();
  controlsArea.reset();
  slider.reset();
  sound::ReleaseSoundObject(clickSound);
  sound::ReleaseSoundObject(moveSound);
}

}  // namespace screens
