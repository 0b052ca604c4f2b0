/*
 * Shows one of five captions over a full-screen picture. Init builds both widgets and loads all
 * the captions at once; after that a change of captionIndex is enough, because Render copies the
 * chosen text into the label before drawing it. Release runs at the start of Init and in the
 * destructor.
 */
#include "screens/screen_zastavka.h"

#include <string>

#include "core/globals.h"
#include "core/settings_tree.h"
#include "screens/menu_widgets.h"
#include "ui/label.h"
#include "ui/sprite.h"

namespace screens {

namespace {

const core::FloatRect kCaptionRect(0, 600, 1024, 700);
constexpr const char* kProperty = "ScreenZastavka.Label.Property";

}  // namespace

ScreenZastavka::ScreenZastavka() = default;

ScreenZastavka::~ScreenZastavka() { Release(); }

bool ScreenZastavka::Init() {
  Release();
  ui::SpriteDesc back;
  back.device = MenuDevice();
  back.textureFile = "data\\textures\\interface\\fon001.jpg";
  back.rect.Set(0.0f, 0.0f, static_cast<float>(core::ScreenWidth),
                static_cast<float>(core::ScreenHeight));
  background = new ui::Sprite();
  // On failure the widget stays in its member, and Release frees it later.
  if (!background->Create(back)) return false;

  ui::LabelDesc desc;
  desc.device = MenuDevice();
  desc.bold = 1;
  desc.fitCaption = 1;
  desc.rect = Scaled(kCaptionRect);
  core::GetMenuString(kProperty, "FontName", &desc.face);
  core::GetMenuInt(kProperty, "FontSize", &desc.size);
  uint32_t colour = desc.colourEnabled;
  core::GetMenuColour(kProperty, "Color", &colour);
  desc.colourEnabled = desc.colourDisabled = desc.colourHighlight = colour;
  label = new ui::Label();
  if (!label->Create(desc)) return false;

  for (int i = 0; i < kCaptions; ++i) {
    // Setting names count from one: index 0 reads Lab1 and index 4 reads Lab5.
    std::string key = "ScreenZastavka.Label.Lab" + std::to_string(i + 1);
    core::GetMenuString(key.c_str(), "Caption", &captions[i]);
  }
  return true;
}

void ScreenZastavka::Render() {
  if (background != nullptr) background->Render(1);
  if (label == nullptr) return;
  // The core only sets 0..4; anything else shows the first caption.
  int index = captionIndex >= 0 && captionIndex < kCaptions ? captionIndex : 0;
  // Assigned on each draw, so a new index shows without another Init.
  label->caption = captions[index];
  label->Render(1);
}

void ScreenZastavka::Release() {
  delete background;
  background = nullptr;
  delete label;
  label = nullptr;
}

}  // namespace screens
