/*
 * Shows a result by sliding eight widgets as one block from above the screen into view. InitOn
 * builds them and loads the texts, and has to succeed before SetResults fills the captions and
 * starts the slide; Animate then moves the block with the frame time, and a click or key ends in
 * Reset. Positions are worked out from the design table, not from where a widget stands, so
 * repeated moves do not add up.
 */
#include "screens/ingame/wins_menu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/input_state.h"
#include "core/settings_tree.h"
#include "outside/lumetra/lumetra.h"
#include "core/globals.h"

namespace screens {
namespace {

// Design rects, above the screen at rest, in the order of Widget().
const core::FloatRect kDesign[WinsMenu::kWidgetCount] = {
    {312, -410, 712, -10},   // panel
    {437, -100, 587, -40},   // close button
    {322, -420, 702, -320},  // title
    {322, -350, 702, -290},  // result line
    {342, -265, 502, -220},  // name A
    {522, -265, 682, -220},  // name B
    {342, -195, 502, -110},  // frames A
    {522, -195, 682, -110},  // frames B
};

// Slots of the outcome texts.
enum Text { kTitleHere = 0, kTitleAway = 1, kMatchShooter = 2, kFrameShooter = 3,
            kMatchA = 4, kFrameA = 5 };

core::FixedString NameOf(const char (&field)[rules::kNameBytes]) {
  core::FixedString s;
  const size_t n = strnlen(field, core::FixedString::MaxLength);
  std::memcpy(s.Data(), field, n);
  s.Data()[n] = '\0';
  return s;
}

core::FixedString Number(int32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%i", static_cast<int>(v));
  return text;
}

// Takes a copy, so the caller's text stays whole. With length 99, a text of 120 gets its end at
// byte 99 and keeps bytes 0 to 98.
core::FixedString Cut(core::FixedString s, int length) {
  if (s.Length() > length) s.Data()[length] = '\0';
  return s;
}

constexpr uint8_t kEnter = 28;
constexpr uint8_t kPadEnter = 156;
constexpr uint8_t kSpace = 57;
constexpr int kKeysLooked = 55;

}  // namespace

WinsMenu::WinsMenu() = default;
WinsMenu::~WinsMenu() { Release(); }

// The order must match kDesign, because Place pairs the two by index, and it is the drawing order
// too, with the panel at the back. The members keep ownership; the result is null for a widget not
// built.
ui::Control* WinsMenu::Widget(int i) const {
  switch (i) {
    case 0: return panel.get();
    case 1: return closeButton.get();
    case 2: return title.get();
    case 3: return resultLine.get();
    case 4: return names[0].get();
    case 5: return names[1].get();
    case 6: return frames[0].get();
    case 7: return frames[1].get();
    default: return nullptr;
  }
}

int WinsMenu::Init() {
  IDirect3DDevice8* device =
      core::Direct3DUnit != nullptr ? core::Direct3DUnit->GetDevice() : nullptr;
  return InitOn(device);
}

// Can run again: the old widgets go first. On failure the ones made so far, the failed one
// included, stay until Release, and the texts are not loaded.
int WinsMenu::InitOn(IDirect3DDevice8* device) {
  visible = 0;
  Release();
  const float sx = core::ScaleX;
  const float sy = core::ScaleY;
  auto rect = [&](int i) { return kDesign[i].Scale(sx, sy); };

  ui::SpriteDesc pd;
  pd.device = device;
  pd.textureFile = "data\\textures\\interface\\panel004.jpg";
  pd.blendMode = 1;
  pd.material.Diffuse.a = pd.material.Ambient.a = 1.0f;
  pd.rect = rect(0);
  panel = std::make_unique<ui::Sprite>();
  if (!panel->Create(pd)) return 0;

  ui::ButtonDesc bd;
  bd.device = device;
  bd.rect = rect(1);
  bd.bold = 1;
  bd.textFlags = 5;
  int size = 0;
  uint32_t colour = 0xFFFFFFFF;
  const char* button = "Games.Screen.Wins.Button";
  core::GetMenuString(button, "Caption", &bd.caption);
  core::GetMenuString(button, "FontName", &bd.face);
  core::GetMenuInt(button, "FontSize", &size);
  core::GetMenuColour(button, "Color", &colour);
  bd.size = static_cast<int>(size * sx);
  bd.colourEnabled = bd.colourDisabled = bd.colourHighlight = colour;
  bd.hasNormalPicture = 1;
  bd.normalFile = "data\\textures\\interface\\but001.tga";
  bd.normalAlphaTexture = 1;
  bd.normalBlendMode = 1;
  bd.normalMaterial.Diffuse.a = bd.normalMaterial.Ambient.a = 1.0f;
  closeButton = std::make_unique<ui::Button>();
  if (!closeButton->Create(bd)) return 0;

  // Names, and the result line that leads with one, are the players' own text.
  auto label = [&](std::unique_ptr<ui::Label>& out, int i, const char* key, int fixedSize,
                   bool white, bool named = false) {
    ui::LabelDesc ld;
    ld.device = device;
    if (named) ld.codePage = ui::kPlayerCodePage;
    // Names and the line that leads with one can be longer than their rects.
    ld.fitCaption = 1;
    ld.rect = rect(i);
    ld.bold = 1;
    ld.textFlags = 5;
    int menuSize = 0;
    uint32_t c = 0xFFFFFFFF;
    core::GetMenuString(key, "FontName", &ld.face);
    core::GetMenuInt(key, "FontSize", &menuSize);
    if (!white) core::GetMenuColour(key, "Color", &c);
    // A fixed size wins over the menu's FontSize, and both are scaled: 20 at a ScaleX of 1.25
    // gives 25.
    ld.size = static_cast<int>((fixedSize > 0 ? fixedSize : menuSize) * sx);
    ld.colourEnabled = ld.colourDisabled = ld.colourHighlight = c;
    out = std::make_unique<ui::Label>();
    return out->Create(ld) != 0;
  };
  const char* p1 = "Games.Screen.Wins.Property1";
  const char* p2 = "Games.Screen.Wins.Property2";
  if (!label(title, 2, p1, 0, false) || !label(resultLine, 3, p2, 0, false, true) ||
      !label(names[0], 4, p2, 20, true, true) || !label(names[1], 5, p2, 20, true, true) ||
      !label(frames[0], 6, p2, 40, true) || !label(frames[1], 7, p2, 40, true))
    return 0;
  LoadTexts();
  return 1;
}

void WinsMenu::LoadTexts() {
  // In the order of the Text slots, which put the match text before the frame text: mes4 goes to
  // kMatchShooter and mes3 to kFrameShooter. Reordering one side alone would swap the outcomes.
  const char* keys[6] = {"Games.Screen.Wins.mes1", "Games.Screen.Wins.mes2",
                         "Games.Screen.Wins.mes4", "Games.Screen.Wins.mes3",
                         "Games.Screen.Wins.mes6", "Games.Screen.Wins.mes5"};
  for (int i = 0; i < 6; ++i) {
    core::FixedString text;
    core::GetMenuString(keys[i], "Caption", &text);
    texts[i] = Cut(text, kTextLength);
  }
}

// A null match still shows the panel, with the captions it had before. visible must be set for the
// slide to run, since Animate does nothing on a hidden panel.
void WinsMenu::SetResults(const rules::MatchState* match, int matchOver) {
  slideProgress = 0.0f;
  MatchOver = matchOver;
  visible = 1;
  Place(0.0f);
  if (match == nullptr) return;
  const core::FixedString nameA = NameOf(match->NameA);
  const core::FixedString nameB = NameOf(match->NameB);
  if (names[0]) names[0]->caption = nameA;
  if (names[1]) names[1]->caption = nameB;
  if (frames[0]) frames[0]->caption = Number(match->Frames[0]);
  if (frames[1]) frames[1]->caption = Number(match->Frames[1]);

  const int32_t s = match->Shooter;
  core::FixedString name;
  const core::FixedString* outcome = nullptr;
  if (s >= 1) {
    if (title) title->caption = texts[kTitleHere];
    if (s == match->IdA)
      name = nameA;
    else if (s == match->IdB)
      name = nameB;
    if (matchOver == 0) outcome = &texts[kFrameShooter];
    if (matchOver == 1) outcome = &texts[kMatchShooter];
  } else {
    if (title) title->caption = texts[kTitleAway];
    name = nameA;
    if (matchOver == 0) outcome = &texts[kFrameA];
    if (matchOver == 1) outcome = &texts[kMatchA];
  }
  // Name "Ann" and outcome "wins" give "Ann, wins". A matchOver other than 0 or 1 has no outcome,
  // and the line ends after the comma.
  core::FixedString rest(", ");
  if (outcome != nullptr) rest.Append(*outcome);
  if (resultLine) {
    // A long name gives way to the outcome it leads.
    core::FixedString line = resultLine->FitName(name, rest);
    resultLine->caption = Cut(line.Append(rest), kLineLength);
  }
}

// offset is in design units, so it is added before scaling, and it counts from the start position,
// not from the last call: 0 puts the block back.
void WinsMenu::Place(float offset) {
  for (int i = 0; i < kWidgetCount; ++i)
    if (ui::Control* w = Widget(i))
      w->SetRect(kDesign[i].Translate(0, offset).Scale(core::ScaleX, core::ScaleY));
}

// Leaves MatchOver as it was, so it can still be read after closing; slideProgress waits for the
// next SetResults.
void WinsMenu::Reset() {
  visible = 0;
  Place(0.0f);
}

int WinsMenu::Animate(int /*direction*/, float dt) {
  if (slideProgress > slideEnd || !visible) return 0;
  slideProgress += dt;
  // Just past the end, so the next call stops at the first test.
  if (slideProgress > slideEnd) slideProgress = slideEnd + 0.0001f;
  const core::FloatRect& p = kDesign[0];
  // The panel is 400 high, so the way is 200 + 310 = 510 and its top goes from -410 to 100. At
  // half of slideEnd, 255 are done and the top is at -155. slideEnd is a divisor and must stay
  // above 0.
  const float travel = (p.bottom - p.top) / 2.0f + 310.0f;
  Place(travel * std::min(slideProgress, slideEnd) / slideEnd);
  return 0;
}

int WinsMenu::Render(int keepTransforms) {
  if (!visible) return 0;
  for (int i = 0; i < kWidgetCount; ++i)
    if (ui::Control* w = Widget(i)) w->Render(keepTransforms);
  return 0;
}

int WinsMenu::OnMouse(const uint8_t* pressed, const uint8_t*, const uint8_t*, const uint8_t*,
                      const uint8_t*, int, int* x, int* y, int*, ui::MouseCursor*) {
  if (pressed == nullptr || x == nullptr || y == nullptr || !closeButton) return 1;
  const float px = static_cast<float>(*x);
  const float py = static_cast<float>(*y);
  // The button's own rect moves with the slide, so a press counts before the panel has come to
  // rest.
  const core::FloatRect& r = closeButton->rect;
  if ((pressed[0] & ui::kButtonEvent) && px > r.left && px < r.right && py > r.top &&
      py < r.bottom)
    Reset();
  return 1;
}

int WinsMenu::OnKeys(const uint8_t* pressed, const uint8_t*, const uint8_t*, const uint8_t*,
                     int length) {
  if (pressed == nullptr) return 0;
  // Looks at the first 55 entries as the key lists are laid out, but never
  // past the length the caller gave.
  const int n = length < kKeysLooked ? length : kKeysLooked;
  if (core::IsKeyInList(kEnter, pressed, n) || core::IsKeyInList(kPadEnter, pressed, n) ||
      core::IsKeyInList(kSpace, pressed, n))
    Reset();
  return 0;
}

void WinsMenu::SetAlpha(float alpha) {
  for (int i = 0; i < kWidgetCount; ++i)
    if (ui::Control* w = Widget(i)) w->SetAlpha(alpha);
}

// Can be called twice. The texts, MatchOver and visible stay; Place, Render and SetAlpha then find
// no widgets and do nothing.
void WinsMenu::Release() {
  panel.reset();
  closeButton.reset();
  title.reset();
  resultLine.reset();
  for (auto& l : names) l.reset();
  for (auto& l : frames) l.reset();
}

}  // namespace screens
