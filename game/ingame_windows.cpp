#include "game/ingame_windows.h"

#include <string>

#include "core/app.h"

namespace game {

namespace {

struct ScreenVertex {
  float x, y, z, rhw;
  uint32_t colour;
};

void DrawRect(IDirect3DDevice8* d, float l, float t, float r, float b, uint32_t colour) {
  const ScreenVertex v[4] = {{l, t, 0, 1, colour}, {r, t, 0, 1, colour}, {l, b, 0, 1, colour}, {r, b, 0, 1, colour}};
  d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex));
}

void BeginFlat(IDirect3DDevice8* d) {
  d->SetTexture(0, nullptr);
  d->SetTexture(1, nullptr);
  d->SetRenderState(D3DRS_LIGHTING, 0);
  d->SetRenderState(D3DRS_ZENABLE, 0);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  d->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
}

void EndFlat(IDirect3DDevice8* d) {
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  d->SetRenderState(D3DRS_ZENABLE, 1);
  d->SetRenderState(D3DRS_LIGHTING, 1);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
}

float ScaleX() { return core::ScaleX > 0.0f ? core::ScaleX : (core::ScreenWidth > 0 ? core::ScreenWidth / 1024.0f : 1.0f); }
float ScaleY() { return core::ScaleY > 0.0f ? core::ScaleY : (core::ScreenHeight > 0 ? core::ScreenHeight / 768.0f : 1.0f); }

}  // namespace

std::unique_ptr<ui::Label> MakeTextLine(IDirect3DDevice8* device, float left, float top, float right, float bottom,
                                        int size, uint32_t colour, int flags) {
  if (device == nullptr) return nullptr;
  ui::LabelDesc desc;
  desc.device = device;
  desc.rect = core::FloatRect(left * ScaleX(), top * ScaleY(), right * ScaleX(), bottom * ScaleY());
  desc.size = size;
  desc.bold = 1;
  desc.colourEnabled = desc.colourDisabled = desc.colourHighlight = colour;
  desc.textFlags = flags;
  auto label = std::make_unique<ui::Label>();
  if (!label->Create(desc)) return nullptr;
  return label;
}

bool HelpMenu::InitOn(int ruleModuleIndex, IDirect3DDevice8* device) {
  RuleModuleIndex = ruleModuleIndex;
  Device = device;
  static const char* const kLines[12] = {
      "Controls",
      "Mouse left and right: aim",
      "Hold the left button and pull the mouse back: power",
      "Right button: strike",
      "Hold R and move the mouse: where the cue meets the ball",
      "Up and Down: cue elevation      Mouse forward and back: camera",
      "Keypad + and -, wheel: zoom      U: view from above",
      "Hold Space and click: call the ball and the pocket",
      "Hold Tab and click: choose the cue ball, where the game allows",
      "Left click: place the cue ball in hand      T: aiming aid",
      "Esc: pause      F3: music",
      "F1: close this page",
  };
  for (int i = 0; i < 12; ++i) {
    const float top = 170.0f + 36.0f * i;
    Lines[i] = MakeTextLine(device, 190, top, 834, top + 32, i == 0 ? 22 : 15, i == 0 ? 0xFFF8E6B0u : 0xFFF4ECD0u,
                            i == 0 ? ui::kAlignCentreX | ui::kAlignCentreY : ui::kAlignCentreY);
    if (Lines[i] != nullptr) Lines[i]->caption = core::FixedString(kLines[i]);
  }
  return true;
}

int HelpMenu::Render(int) {
  if (!visible || Device == nullptr) return 1;
  D3DVIEWPORT8 view{};
  Device->GetViewport(&view);
  const float w = static_cast<float>(view.Width), h = static_cast<float>(view.Height);
  BeginFlat(Device);
  DrawRect(Device, w * 0.16f, h * 0.2f, w * 0.84f, h * 0.8f, 0xD0101830u);
  EndFlat(Device);
  for (auto& line : Lines) {
    if (line != nullptr) line->Render(1);
  }
  return 1;
}

}  // namespace game
