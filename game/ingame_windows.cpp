#include "game/ingame_windows.h"

#include <cmath>
#include <cstring>

#include "core/input_state.h"

namespace game {

namespace {

constexpr DWORD kLineFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE;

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

bool Pressed(int scanCode) {
  return core::IsKeyInList(scanCode, core::KeysPressed, core::kKeyListSize) != 0;
}

}  // namespace

bool GameScreen::Init(uint8_t, uint8_t, int tableType, rules::TableGeometry table, IDirect3DDevice8* device) {
  device_ = device;
  const uint32_t black = 0xFF000000u;
  const float y = 2.0f;
  zoneVertices_ = 0;
  auto add = [&](float x, float z) { zone_[zoneVertices_++] = LineVertex{x, y, z, black}; };
  if (tableType >= 0 && tableType <= 3) {
    add(-table.CornerJawSideX, -table.HalfLength / 2.0f);
    add(table.CornerJawSideX, -table.HalfLength / 2.0f);
  } else {
    const float z = 700.0f - table.HalfLength;
    add(-table.CornerJawSideX, z);
    add(table.CornerJawSideX, z);
    for (int s = 0; s < 40; ++s) {
      const float a0 = 3.14159265f * s / 40.0f, a1 = 3.14159265f * (s + 1) / 40.0f;
      add(292.0f * std::cos(a0), z - 292.0f * std::sin(a0));
      add(292.0f * std::cos(a1), z - 292.0f * std::sin(a1));
    }
  }
  return true;
}

int GameScreen::Render(int zone) {
  if (zone != 1 || device_ == nullptr || zoneVertices_ < 2) return 1;
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  device_->SetRenderState(D3DRS_LIGHTING, 0);
  device_->SetTexture(0, nullptr);
  device_->SetTransform(D3DTS_WORLD, &identity);
  device_->SetVertexShader(kLineFormat);
  device_->DrawPrimitiveUP(D3DPT_LINELIST, zoneVertices_ / 2, zone_, sizeof(LineVertex));
  device_->SetRenderState(D3DRS_LIGHTING, 1);
  return 1;
}

int GameScreen::Animate(int, float dt) {
  if (std::isfinite(dt)) MessageAge += dt;
  if (MessageAge >= 5.0f) Message = 0;
  return 1;
}

int GameScreen::Refresh(const rules::MatchState* match) {
  if (match == nullptr) return 0;
  ++Refreshes;
  if (match->Message != 0) {
    MessageAge = 0.0f;
    Message = match->Message;
  }
  return ShowBallOn(match);
}

int GameScreen::ShowBallOn(const rules::MatchState* match) {
  if (match == nullptr) return 0;
  const int32_t ball = match->BallOn[match->Shooter == match->IdB ? 1 : 0];
  // Only a real ball number picks a picture.
  BallOnShown = ball >= 0 && ball < rules::kMaxBallRecords ? ball : -1;
  return 1;
}

void GameScreen::SetChoiceBall(const rules::MatchState* match) {
  if (match == nullptr) return;
  const int32_t ball = match->BallOn[match->Shooter == match->IdB ? 1 : 0];
  ChoiceBall = ball >= 0 && ball < rules::kMaxBallRecords ? ball : -1;
}

void EscMenu::OnKeys() {
  if (Pressed(core::DIK_RETURN) || Pressed(core::DIK_NUMPADENTER)) {
    Visible = 0;
    FocusIndex = -1;  // read by the session as "leave"
  }
}

void WinsMenu::SetResults(const rules::MatchState* match, int matchOver) {
  if (match == nullptr) return;
  MatchOver = matchOver;
  Visible = 1;
  ++Shown;
  const char* name = match->Shooter == match->IdB ? match->NameB : match->NameA;
  std::memcpy(Winner, name, sizeof(Winner));
  Winner[sizeof(Winner) - 1] = '\0';
}

void WinsMenu::OnKeys() {
  if (Pressed(core::DIK_RETURN) || Pressed(core::DIK_NUMPADENTER) || Pressed(core::DIK_SPACE)) Visible = 0;
}

void WinsMenu::OnMouse() {
  if ((core::MouseButtonsPressed[0] & 0x80) != 0) Visible = 0;
}

int WinsMenu::Render(int) {
  if (!Visible || Device == nullptr) return 1;
  D3DVIEWPORT8 view{};
  Device->GetViewport(&view);
  const float w = static_cast<float>(view.Width), h = static_cast<float>(view.Height);
  BeginFlat(Device);
  DrawRect(Device, w * 0.3f, h * 0.35f, w * 0.7f, h * 0.65f, 0xC0101830u);
  DrawRect(Device, w * 0.3f, h * 0.35f, w * 0.7f, h * 0.37f, MatchOver ? 0xFFE0B040u : 0xFF40A0E0u);
  EndFlat(Device);
  return 1;
}

}  // namespace game
