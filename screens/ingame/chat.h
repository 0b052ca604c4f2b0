// The chat window of a network game: the last ten lines above an input line
// at the bottom left of the game screen, each line the sender's name and
// text in the sender's colour, fading out over 30 seconds.
//
// The game session owns the one instance (game::TheChat): Init once per
// game, Render and Animate every frame, OnKeys while the input is open, and
// AddMessage for the local player's line and for each line the peer sent.
// All of it runs on the main thread: the session hands received lines over
// from its receive queue, so the labels are never touched from another
// thread. The chat knows nothing of the network.
#pragma once

#include <memory>

#include "core/value_types.h"
#include "ui/base_menu.h"
#include "ui/edit_box.h"
#include "ui/label.h"

class IDirect3DDevice8;

namespace screens {

struct ChatColour {
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
};

class Chat : public ui::BaseMenu {
 public:
  static constexpr int kLineSlots = 13;
  static constexpr int kShownLines = 10;
  static constexpr int kInputLength = 100;

  Chat() = default;
  ~Chat() override;
  // Builds the labels and the input box on the device; host: the local
  // player hosts (the box's idle colour is the host colour). 1 on success.
  int InitOn(IDirect3DDevice8* device, int host);
  int Init() override;
  int Render(int keepTransforms) override;
  int OnMouse(const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, int, int*, int*, int*,
              ui::MouseCursor*) override {
    return 1;
  }
  // Opens the input box and types the frame's keys into it.
  int OnKeys(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated, const uint8_t* released,
             int length) override;
  // Ages the lines and fades them; returns 1.
  int Animate(int direction, float dt) override;
  void Release() override;

  // A new line at the bottom; the oldest of the 13 slots drops out.
  void AddMessage(core::FixedString text, core::FixedString name, ChatColour colour);
  // Every line vanishes at once.
  void ClearLines();
  // Empties and closes the input line.
  void CloseInput();

  std::unique_ptr<ui::Label> textLabels[kLineSlots];
  std::unique_ptr<ui::Label> nameLabels[kLineSlots];
  std::unique_ptr<ui::Label> promptLabel;
  std::unique_ptr<ui::EditBox> inputBox;
  float ages[kLineSlots] = {};
  float lineLife = 30.0f;
  ChatColour clientColour{0.66f, 0.88f, 1.0f, 1.0f};
  ChatColour serverColour{1.0f, 0.88f, 0.63f, 1.0f};

 private:
  IDirect3DDevice8* device_ = nullptr;
  int host_ = 0;
};

uint32_t PackColour(const ChatColour& c);
ChatColour UnpackColour(uint32_t argb);

}  // namespace screens
