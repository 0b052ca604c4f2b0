/*
 * Keeps the recent chat lines in a fixed row of label slots and draws them above an input box.
 * Slot 0 is the newest line: AddMessage shifts every slot up by one and writes the new line there.
 * Each slot has an age that Animate advances and turns into the alpha of its colour, and Render
 * skips slots older than lineLife. Without a device no labels exist, so the methods test each
 * pointer before using it.
 */
#include "screens/ingame/chat.h"

#include "core/globals.h"
#include "core/settings_tree.h"

#include <string>

namespace screens {

namespace {

// A scale that is not above zero counts as 1, so the rects keep their size if the screen scale has
// not been set.
core::FloatRect Scaled(float l, float t, float r, float b) {
  const float sx = core::ScaleX > 0.0f ? core::ScaleX : 1.0f;
  const float sy = core::ScaleY > 0.0f ? core::ScaleY : 1.0f;
  return core::FloatRect(l, t, r, b).Scale(sx, sy);
}

core::FloatRect Raised(core::FloatRect r, int line) {
  const float sy = core::ScaleY > 0.0f ? core::ScaleY : 1.0f;
  const float up = 30.0f * static_cast<float>(line) * sy;
  return core::FloatRect(r.left, r.top - up, r.right, r.bottom - up);
}

uint32_t Channel(float c) {
  if (c >= 1.0f) return 255;
  // Written as a negated test so that NaN also gives 0 and never reaches the cast.
  if (!(c > 0.0f)) return 0;
  // Adding a half rounds to the nearest value, so a byte that goes through UnpackColour and
  // PackColour comes back unchanged.
  return static_cast<uint32_t>(c * 255.0f + 0.5f);
}

}  // namespace

uint32_t PackColour(const ChatColour& c) {
  return (Channel(c.a) << 24) | (Channel(c.r) << 16) | (Channel(c.g) << 8) | Channel(c.b);
}

ChatColour UnpackColour(uint32_t argb) {
  return ChatColour{static_cast<float>((argb >> 16) & 255) / 255.0f, static_cast<float>((argb >> 8) & 255) / 255.0f,
                    static_cast<float>(argb & 255) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
}

Chat::~Chat() { Release(); }

// Builds again with the device and host flag of the last InitOn. Before any InitOn the device is
// null, and this succeeds without building anything.
int Chat::Init() { return InitOn(device_, host_); }

int Chat::InitOn(IDirect3DDevice8* device, int host) {
  Release();
  device_ = device;
  host_ = host;
  // Without a device (a session run for tests) there is nothing to draw.
  if (device == nullptr) return 1;
  ui::LabelDesc desc;
  desc.device = device;
  desc.visible = 1;
  desc.textFlags = ui::kAlignCentreY;
  desc.bold = 1;
  desc.fitCaption = 1;
  core::GetMenuString("Games.Chat.Property", "FontName", &desc.face);
  core::GetMenuInt("Games.Chat.Property", "FontSize", &desc.size);
  uint32_t colour = 0;
  // The built-in colour stays when the key is not found, because the member is written only on
  // success.
  if (core::GetMenuColour("Games.Chat.Property", "ColorClient", &colour)) clientColour = UnpackColour(colour);
  if (core::GetMenuColour("Games.Chat.Property", "ColorServer", &colour)) serverColour = UnpackColour(colour);
  desc.colourEnabled = desc.colourDisabled = desc.colourHighlight = PackColour(clientColour);
  // Lines and names are what the players typed.
  desc.codePage = ui::kPlayerCodePage;
  // One descriptor serves all the labels; each group below changes only the fields in which it
  // differs.
  for (int i = 0; i < kLineSlots; ++i) {
    desc.rect = Raised(Scaled(125, 495, 1000, 525), i);
    textLabels[i] = std::make_unique<ui::Label>();
    if (!textLabels[i]->Create(desc)) return 0;
    textLabels[i]->caption = "";
    // An age beyond lineLife marks the slot as empty, so Render draws nothing until a message
    // arrives.
    ages[i] = lineLife + 1.0f;
  }
  for (int i = 0; i < kLineSlots; ++i) {
    desc.rect = Raised(Scaled(10, 495, 120, 525), i);
    nameLabels[i] = std::make_unique<ui::Label>();
    if (!nameLabels[i]->Create(desc)) return 0;
    nameLabels[i]->caption = "";
  }
  uint32_t typing = 0xFFFFFFFF;
  core::GetMenuColour("Games.Chat.EditBox", "ColorEnable", &typing);
  desc.colourEnabled = desc.colourDisabled = desc.colourHighlight = typing;
  desc.rect = Scaled(10, 525, 120, 555);
  desc.codePage = platform::kCodePageWestern;
  promptLabel = std::make_unique<ui::Label>();
  if (!promptLabel->Create(desc)) return 0;
  promptLabel->caption = "";

  ui::EditBoxDesc box;
  box.device = device;
  box.visible = 1;
  box.rect = Scaled(125, 525, 1000, 555);
  box.textRect = Scaled(0, 0, 840, 30);
  core::GetMenuString("Games.Chat.EditBox", "FontName", &box.face);
  core::GetMenuInt("Games.Chat.EditBox", "FontSize", &box.size);
  box.bold = 1;
  box.editingColour = typing;
  box.idleColour = PackColour(host ? serverColour : clientColour);
  box.mask = std::string(kInputLength, '#').c_str();
  inputBox = std::make_unique<ui::EditBox>();
  if (!inputBox->Create(box)) return 0;
  return 1;
}

int Chat::Render(int keepTransforms) {
  // Only the first ten slots are drawn; the remaining three still shift and age with them.
  for (int i = 0; i < kShownLines; ++i) {
    if (ages[i] > lineLife) continue;
    if (textLabels[i]) textLabels[i]->Render(keepTransforms);
    if (nameLabels[i]) nameLabels[i]->Render(keepTransforms);
  }
  if (inputBox) inputBox->Render(keepTransforms);
  if (promptLabel) promptLabel->Render(keepTransforms);
  return 1;
}

int Chat::OnKeys(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated, const uint8_t* released,
                 int length) {
  if (!inputBox) return 0;
  // Any call opens the box, so the owner must call this only while the player is typing and use
  // CloseInput to end it.
  inputBox->editing = 1;
  inputBox->highlight = 1;
  inputBox->visible = 1;
  inputBox->HandleKey(pressed, held, repeated, released, length);
  return 1;
}

int Chat::Animate(int, float dt) {
  for (int i = 0; i < kLineSlots; ++i) {
    ages[i] += dt;
    // Alpha falls in a straight line over lineLife. With 30 seconds, an age of 15 gives 0.5,
    // stored as 128; older lines stop at 0.
    float a = (lineLife - ages[i]) / lineLife;
    if (!(a > 0.0f)) a = 0.0f;
    if (textLabels[i]) {
      // Only the alpha byte is replaced, so the sender's colour survives the fade. The name takes
      // the whole colour of its text and fades with it.
      const uint32_t rgb = textLabels[i]->colourEnabled & 0x00FFFFFFu;
      textLabels[i]->colourEnabled = rgb | (Channel(a) << 24);
      if (nameLabels[i]) nameLabels[i]->colourEnabled = textLabels[i]->colourEnabled;
    }
  }
  return 1;
}

void Chat::AddMessage(core::FixedString text, core::FixedString name, ChatColour colour) {
  // Runs from the oldest slot down, so each slot is copied before it is overwritten; the other
  // direction would fill every slot with the newest line. The age moves too, so a line goes on
  // fading from where it was.
  for (int i = kLineSlots - 1; i >= 1; --i) {
    if (textLabels[i] && textLabels[i - 1]) {
      textLabels[i]->caption = textLabels[i - 1]->caption;
      textLabels[i]->colourEnabled = textLabels[i - 1]->colourEnabled;
    }
    if (nameLabels[i] && nameLabels[i - 1]) {
      nameLabels[i]->caption = nameLabels[i - 1]->caption;
      nameLabels[i]->colourEnabled = nameLabels[i - 1]->colourEnabled;
    }
    ages[i] = ages[i - 1];
  }
  const uint32_t packed = PackColour(colour);
  if (textLabels[0]) {
    textLabels[0]->caption = text;
    textLabels[0]->colourEnabled = packed;
  }
  if (nameLabels[0]) {
    nameLabels[0]->caption = nameLabels[0]->FitName(name, ":").AppendText(":");
    nameLabels[0]->colourEnabled = packed;
  }
  ages[0] = 0.0f;
}

// Only the ages change; the captions stay in the labels, undrawn, until later messages replace
// them.
void Chat::ClearLines() {
  for (float& age : ages) age = lineLife + 1.0f;
}

void Chat::CloseInput() {
  if (inputBox) {
    inputBox->editing = 0;
    inputBox->highlight = 0;
    // The text is emptied before the caret is put back to 0, so the caret never points past the
    // end of the text.
    inputBox->text = "";
    inputBox->caretIndex = 0;
    inputBox->MoveCaret(0);
  }
  if (promptLabel) promptLabel->caption = "";
}

void Chat::Release() {
  for (int i = 0; i < kLineSlots; ++i) {
    textLabels[i].reset();
    nameLabels[i].reset();
  }
  inputBox.reset();
  promptLabel.reset();
}

}  // namespace screens
