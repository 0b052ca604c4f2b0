// Label: one caption drawn in its rectangle, in the enabled, disabled or
// highlight colour, aligned by text flags. The base of Button.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "ui/control.h"
#include "ui/font.h"

namespace ui {

// Creation record of a Label.
class LabelDesc : public ControlDesc {
 public:
  LabelDesc();
  ~LabelDesc() override;

  core::FixedString face;                 // "Arial"
  core::FixedString caption;
  core::FloatRect rect;                   // screen pixels
  IDirect3DDevice8* device = nullptr;     // required; not owned
  D3DCOLOR colourEnabled = 0xFFFFFFFF;
  D3DCOLOR colourDisabled = 0xFFFFFFFF;
  D3DCOLOR colourHighlight = 0xFFFFFFFF;
  int textFlags = kAlignCentreX | kAlignCentreY;
  int bold = 0;
  int size = 18;                          // points
  int italic = 0;
  // kPlayerCodePage for captions that hold the player's own text (names).
  int codePage = platform::kCodePageWestern;
  // 1: the caption is drawn as FitText lays it into its place (messages
  // and names, whose length is known only when they are shown).
  int fitCaption = 0;
};

class Label : public Control {
 public:
  Label() = default;
  ~Label() override;

  // desc must be a LabelDesc; 0 without a device or when the font cannot be
  // set up. A label may be created again; it releases itself first.
  int Create(const ControlDesc& desc) override;
  // Draws the caption while visible; the OnRender result, else 0.
  int Render(int keepTransforms) override;
  // Render after a dark copy of the caption `offset` pixels down and right:
  // pale text stays readable over the light parts of the scene.
  int RenderShaded(float offset);
  // Each colour keeps its RGB and gets (int)(alpha x 255) as its alpha.
  void SetAlpha(float alpha) override;
  // Frees the font; highlight cleared.
  void Release() override;

  // The colour Render draws in now: highlight, else enabled, else disabled.
  D3DCOLOR CurrentColour() const;
  // Where the caption is drawn, in screen pixels.
  virtual core::FloatRect CaptionRect() const { return rect; }
  // The caption as it is drawn: fitted to CaptionRect when fitCaption is set.
  core::FixedString ShownCaption();
  // A name shortened to stand with rest in CaptionRect (FitName).
  core::FixedString FitName(const core::FixedString& name, const core::FixedString& rest);

  IDirect3DDevice8* device = nullptr;
  FontRenderer renderer;
  core::FixedString caption;  // may be assigned at any time; drawn next Render
  D3DCOLOR colourEnabled = 0xFFFFFFFF;
  D3DCOLOR colourDisabled = 0xFFFFFFFF;
  D3DCOLOR colourHighlight = 0xFFFFFFFF;
  int textFlags = 0;
  int fitCaption = 0;

 protected:
  // Draws the caption in CaptionRect moved by (dx, dy), in the colour.
  void DrawCaption(D3DCOLOR colour, float dx = 0.0f, float dy = 0.0f);

 private:
  // The last fitted caption and what it was fitted from: a caption that
  // stays is not laid out again every frame.
  core::FixedString fittedFrom_;
  core::FixedString fitted_;
  float fittedWidth_ = -1.0f;
  float fittedHeight_ = -1.0f;
  int fittedPage_ = 0;
};

// alpha 0..1 as the top byte of an ARGB colour, truncated.
D3DCOLOR WithAlpha(D3DCOLOR colour, float alpha);

}  // namespace ui
