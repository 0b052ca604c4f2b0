/*
 * Shows credits that roll up through a panel, with a Back button to the main menu. Init builds the
 * controls, fonts and lines; Prepare resets them for entry and Animate slides the panel in. Once
 * the panel rests, the timer restarts and each OnMouse call moves the lines by the elapsed time.
 * Scroll keeps firstShown and lastShown, the range that Render draws.
 */
#include "screens/credits_menu.h"

#include "core/globals.h"
#include "core/settings_tree.h"
#include "screens/interface_manager.h"
#include "ui/button.h"
#include "ui/font.h"
#include "ui/sprite.h"

namespace screens {

CreditsMenu* TheCreditsMenu = nullptr;

namespace {

const core::FloatRect kPanelRect(57, 81, 659, 683);
const core::FloatRect kTextRect(80, 120, 640, 640);
const core::FloatRect kBackRect(775, 89, 992, 155);
constexpr float kLineHeight = 25.0f;  // screen pixels, not scaled

struct LineText {
  int title;
  const char* text;
};
// A title flag of 1 selects the title font and colour. Blank entries still take up a full line
// height and so make the gaps. kLines must equal the number of entries: more would not compile,
// fewer would leave null texts.
const LineText kLineTexts[CreditsMenu::kLines] = {
    {1, "Director"},
    {0, "Mira Holt"},
    {0, " "},
    {0, " "},
    {1, "Design \\ Project head"},
    {0, "Jonas Vik"},
    {0, " "},
    {0, " "},
    {1, "Lead programmer"},
    {0, "Elin Strand"},
    {0, " "},
    {0, " "},
    {1, "Programmer \\ Physics \\ Game units"},
    {0, "Petr Lund"},
    {0, ""},
    {0, ""},
    {1, "Thank you for playing Tarnvik"},
    {0, "Good shots and clean breaks"},
};

void BackClick(ui::Control*, float, float) { SwitchMenu(MENU_MAIN, -1); }

ui::Font* MakeFont(const char* key) {
  ui::FontDesc desc;
  desc.device = MenuDevice();
  desc.bold = 1;
  core::GetMenuString(key, "FontName", &desc.face);
  core::GetMenuInt(key, "FontSize", &desc.size);
  auto* font = new ui::Font();
  if (!font->Create(desc)) {
    delete font;
    return nullptr;
  }
  return font;
}

}  // namespace

CreditsMenu::CreditsMenu() { TheCreditsMenu = this; }

CreditsMenu::~CreditsMenu() {
  Release();
  // The check leaves the pointer alone if a newer menu has replaced this one.
  if (TheCreditsMenu == this) TheCreditsMenu = nullptr;
}

int CreditsMenu::Init() {
  // Lets Init run again without leaking. After a failure the parts already made stay in their
  // members until the next Release.
  Release();
  textArea = Scaled(kTextRect);
  panel = MakeSprite("panel002.jpg", Scaled(kPanelRect), 0);
  if (panel == nullptr) return 0;
  ui::ButtonDesc desc;
  FillMenuButton(&desc, "Interface.CreditsMenu.Buttons.Property",
                 "Interface.CreditsMenu.Buttons.Property");
  FillFocusLitColours(&desc, "Interface.CreditsMenu.Buttons.Property");
  FillCaptionAndHint(&desc, "Interface.CreditsMenu.Buttons.But1");
  desc.rect = Scaled(kBackRect);
  desc.callbacks.onClick = BackClick;
  backButton = MakeButton(desc);
  if (backButton == nullptr) return 0;
  core::GetMenuColour("Interface.CreditsMenu.String.Title", "Color", &titleColour);
  core::GetMenuColour("Interface.CreditsMenu.String.Text", "Color", &textColour);
  titleFont = MakeFont("Interface.CreditsMenu.String.Title");
  if (titleFont == nullptr) return 0;
  textFont = MakeFont("Interface.CreditsMenu.String.Text");
  if (textFont == nullptr) return 0;
  for (int i = 0; i < kLines; ++i) {
    lines[i].text = kLineTexts[i].text;
    lines[i].title = kLineTexts[i].title;
    lines[i].colour = lines[i].title ? titleColour : textColour;
  }
  // Set before LayOutLines, which loops up to lineCount.
  lineCount = kLines;
  LayOutLines();
  scrollSpeed = 50.0f;
  firstShown = 0;
  lastShown = -1;
  // Alpha gained or lost per unit of time, chosen so that a full fade lasts as long as crossing
  // half the text area. At a height of 520, 260 / 50 = 5.2, which gives about 49. scrollSpeed must
  // be set first.
  fadeRate_ = 255.0f / ((textArea.height * 0.5f) / scrollSpeed);
  // The Back button comes in after 1.5 and leaves after 0.5 half-times.
  slide_.Setup({panel}, {backButton}, {6}, Scaled(kBackRect).left);
  slideTime = 0.0f;
  return 1;
}

void CreditsMenu::LayOutLines() {
  if (panel == nullptr) return;
  core::FloatRect p;
  panel->GetRect(&p);
  for (int i = 0; i < lineCount; ++i) {
    float top = p.bottom + kLineHeight * static_cast<float>(i);
    lines[i].rect.Set(textArea.left, top, textArea.right, top + kLineHeight);
    lines[i].alpha = 0.0f;
    lines[i].colour &= 0x00FFFFFFu;
  }
}

int CreditsMenu::Render(int) {
  if (!visible) return 0;
  if (panel != nullptr) panel->Render(1);
  if (backButton != nullptr) backButton->Render(1);
  if (MenuTransition != 0) return 0;
  for (int i = firstShown; i <= lastShown && i < lineCount; ++i) {
    ui::Font* font = lines[i].title ? titleFont : textFont;
    if (font != nullptr) font->DrawText(lines[i].text, lines[i].rect, lines[i].colour, 5);
  }
  return 0;
}

void CreditsMenu::Scroll(float dt) {
  float centre = textArea.top + textArea.height * 0.5f;
  float rise = dt * scrollSpeed;
  // Lines before firstShown have left the top and are skipped. A line brightens in the lower half
  // once it has entered the area, then dims: with the centre at 380 and a height of 25, the change
  // comes at a top of 392.5. When the last line is gone, firstShown equals lineCount and nothing
  // more is drawn.
  for (int i = firstShown; i < lineCount; ++i) {
    CreditLine& line = lines[i];
    line.rect = line.rect.Translate(0.0f, -rise);
    if (line.rect.top < textArea.bottom) lastShown = i;
    if (line.rect.top - line.rect.height * 0.5f > centre) {
      if (i <= lastShown) line.alpha += fadeRate_ * dt;
    } else {
      line.alpha -= fadeRate_ * dt;
    }
    // Both limits come before the cast, since a negative float has no defined unsigned value and
    // one above 255 would not fit the top byte.
    if (line.alpha < 0.0f) line.alpha = 0.0f;
    if (line.alpha > 255.0f) line.alpha = 255.0f;
    line.colour = (line.colour & 0x00FFFFFFu) | (static_cast<uint32_t>(line.alpha) << 24);
  }
  while (firstShown < lineCount && lines[firstShown].rect.bottom < textArea.top) ++firstShown;
}

int CreditsMenu::OnMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                         const uint8_t* released, const uint8_t* doubleClicked, int listLength,
                         int* x, int* y, int* wheel, ui::MouseCursor* cursor) {
  if (backButton != nullptr)
    backButton->HandleMouse(pressed, held, repeated, released, doubleClicked, listLength, x, y,
                            wheel, cursor);
  Scroll(static_cast<float>(timer_.Elapsed()));
  if (backButton != nullptr) {
    // Set after HandleMouse, so whatever that call left in these two flags is overwritten.
    backButton->highlight = 1;
    backButton->armed = 1;
  }
  return 0;
}

int CreditsMenu::OnKeys(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                        const uint8_t* released, int length) {
  if (backButton != nullptr) backButton->HandleKey(pressed, held, repeated, released, length);
  return 0;
}

int CreditsMenu::Animate(int direction, float dt) {
  core::FloatRect before;
  if (panel != nullptr) panel->GetRect(&before);
  int moving = slide_.Animate(direction, dt, &slideTime);
  if (direction == 1 && moving == 0 && panel != nullptr) {
    // The scroll starts from the moment the panel stands still.
    timer_.Reset();
    firstShown = 0;
    lastShown = -1;
    core::FloatRect now;
    panel->GetRect(&now);
    // LayOutLines reads the panel's position, so the panel goes back to its top from before this
    // step for that call and is then restored. Each call with direction 1 that returns 0 restarts
    // the scroll.
    panel->SetPos(now.left, before.top);
    LayOutLines();
    panel->SetPos(now.left, now.top);
  }
  return moving;
}

void CreditsMenu::SetAlpha(float alpha) {
  // Lines are left out because they carry their own alpha, which Scroll maintains.
  if (panel != nullptr) panel->SetAlpha(alpha);
  if (backButton != nullptr) backButton->SetAlpha(alpha);
}

void CreditsMenu::Release() {
  // slide_ was handed the panel and button in Init, so it is cleared before they are deleted.
  slide_.Clear();
  delete panel;
  panel = nullptr;
  delete backButton;
  backButton = nullptr;
  delete titleFont;
  titleFont = nullptr;
  delete textFont;
  textFont = nullptr;
  lineCount = 0;
}

void CreditsMenu::Prepare(float startTop) {
  slide_.PrepareEnter(startTop);
  slideTime = 0.0f;
  timer_.Reset();
  firstShown = 0;
  lastShown = -1;
  // Comes after PrepareEnter, so the lines start from wherever the panel stands after that call.
  LayOutLines();
}

void CreditsMenu::PrepareEnterForward() { Prepare(SlideStartBelow); }

void CreditsMenu::PrepareEnterBack() { Prepare(SlideStartAbove); }

}  // namespace screens
