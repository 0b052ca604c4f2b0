// The in-game help window: a square panel in the middle of the screen with
// two pages, the rules of the game being played (over that game's picture)
// and the controls (over a controls picture), a button that switches the
// pages, a close button and a slider that scrolls the page's text. The texts
// are the numbered line keys of the menu file.
//
// The game session owns the one instance: it calls InitOn once per game with
// the rule module's index, toggles visible with F1, feeds it the mouse and
// keys while visible and draws it. Escape and the close button hide it; the
// page and the scroll position stay across hiding and showing.
#pragma once

#include <memory>

#include "core/value_types.h"
#include "ui/base_menu.h"
#include "ui/button.h"
#include "ui/slayder.h"
#include "ui/sprite.h"
#include "ui/text_area.h"

struct IDirect3DDevice8;
class ISoundObject;

namespace screens {

// Text lines in order, each with a type; at most kMaxLines, further ones are
// dropped.
class TextLineList {
 public:
  static constexpr int kMaxLines = 500;
  virtual ~TextLineList() = default;
  void Add(core::FixedString text, int type);
  void Clear() { count = 0; }

  core::FixedString lines[kMaxLines];
  int types[kMaxLines] = {};
  int count = 0;
};

class HelpMenu : public ui::BaseMenu {
 public:
  enum Focus { kPageButton = 1, kCloseButton = 2 };
  // Rule modules with a picture of their own: the pictures 01 to 11.
  static constexpr int kPicturedModules = 12;

  HelpMenu();
  ~HelpMenu() override;

  // Builds the window on the program's device for the last index given.
  int Init() override;
  // Builds everything for the rule module at ruleModuleIndex. 0 when a
  // widget cannot be made or a sound cannot be opened or loaded; throws the
  // sound library's text when a sound object cannot be made at all.
  int InitOn(int ruleModuleIndex, IDirect3DDevice8* device);
  int Render(int keepTransforms) override;
  // Buttons and slider; the move sound when the focus changed.
  int OnMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
              const uint8_t* released, const uint8_t* doubleClicked, int listLength, int* x,
              int* y, int* wheel, ui::MouseCursor* cursor) override;
  // Escape hides the window; 1 when it was pressed.
  int OnKeys(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
             const uint8_t* released, int length) override;
  int Animate(int, float) override { return 1; }
  void SetAlpha(float) override {}
  void Release() override;

  // The page button's action: the other page, from its first line.
  void SwitchPage();
  // The close button's action.
  void Close() { visible = 0; }
  // The hover rule of the page button (1) and the close button (2).
  void Hover(int focus, float x, float y);
  // Refills the shown page's text area from its lines.
  void FillPage();
  // The shown text area's first line from the slider's position.
  void ScrollText();

  bool ShowingControls() const { return controlsPicture && controlsPicture->visible != 0; }
  ui::TextArea* ShownArea() const {
    return ShowingControls() ? controlsArea.get() : rulesArea.get();
  }

  // "data\textures\interface\HelpPanel\NN.jpg" for a rule module; empty when
  // the index has no picture of its own.
  static core::FixedString PictureFile(int ruleModuleIndex);
  // Reads the lines key + m for m from firstLine on, until one has no Text;
  // a change of Type between lines puts an empty line between them.
  static void ReadLines(const char* key, int firstLine, int firstType, TextLineList* out);

  int ruleModuleIndex = 0;
  int typeFilter = 1;
  std::unique_ptr<ui::TextArea> rulesArea;
  std::unique_ptr<TextLineList> rulesLines;
  std::unique_ptr<ui::TextArea> controlsArea;
  std::unique_ptr<TextLineList> controlsLines;
  std::unique_ptr<ui::Slayder> slider;
  std::unique_ptr<ui::Sprite> gamePicture;
  std::unique_ptr<ui::Sprite> controlsPicture;
  std::unique_ptr<ui::Button> pageButton;
  std::unique_ptr<ui::Button> closeButton;
  // Caption and hint on the controls page (1), on the rules page (2).
  core::FixedString caption1, hint1, caption2, hint2;
  ISoundObject* clickSound = nullptr;  // one reference each
  ISoundObject* moveSound = nullptr;

 private:
  int Build(int ruleModuleIndex, IDirect3DDevice8* device);
  void Fill(ui::TextArea* area, const TextLineList& list) const;
  void SyncHighlights();

  float lastHoverX_ = 0.0f;
  float lastHoverY_ = 0.0f;
};

}  // namespace screens
