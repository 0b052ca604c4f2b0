#include "game/ingame_windows.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/app.h"
#include "core/input_state.h"
#include "core/settings_tree.h"
#include "ui/label.h"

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

float ScaleX() { return core::ScaleX > 0.0f ? core::ScaleX : (core::ScreenWidth > 0 ? core::ScreenWidth / 1024.0f : 1.0f); }
float ScaleY() { return core::ScaleY > 0.0f ? core::ScaleY : (core::ScreenHeight > 0 ? core::ScreenHeight / 768.0f : 1.0f); }

std::string MenuText(const char* key, const char* fallback) {
  char text[260] = {};
  return core::GetMenuString(key, "Caption", text) ? std::string(text) : std::string(fallback);
}

uint32_t MenuColour(const char* key, const char* attribute, uint32_t fallback) {
  uint32_t colour = fallback;
  core::GetMenuColour(key, attribute, &colour);
  return colour | 0xFF000000u;
}

// The message line's text for a code, as the referee's codes are numbered;
// an unknown code shows nothing.
std::string MessageText(int32_t code) {
  if (code <= 0) return "";
  const int n = code > 100 ? code - 100 : code;
  if (n < 1 || n > 15) return "";
  const std::string key = "Games.Screen.Message.mes" + std::to_string(n);
  return MenuText(key.c_str(), "");
}

void SetCaption(ui::Label* label, const std::string& text) {
  if (label != nullptr) label->caption = core::FixedString(text.c_str());
}

void RenderLabel(ui::Label* label) {
  if (label != nullptr) label->Render(1);
}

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

GameScreen::~GameScreen() = default;

bool GameScreen::Init(uint8_t points, uint8_t fouls, int tableType, rules::TableGeometry table,
                      IDirect3DDevice8* device) {
  device_ = device;
  points_ = points;
  fouls_ = fouls;
  if (device != nullptr && players_[0] == nullptr) {
    const uint32_t first = MenuColour("Games.Screen.Players.Property", "Color1", 0xFFFFF0B0u);
    players_[0] = MakeTextLine(device, 20, 12, 500, 40, 14, first, 0);
    players_[1] = MakeTextLine(device, 524, 12, 1004, 40, 14, first, ui::kAlignRight);
    messageColour_ = MenuColour("Games.Screen.Message.Property", "Color", 0xFFFFE890u);
    message_ = MakeTextLine(device, 100, 600, 924, 640, 20, messageColour_, ui::kAlignCentreX | ui::kAlignCentreY);
    hint_ = MakeTextLine(device, 100, 50, 924, 80, 14, MenuColour("Games.Screen.Help.Property", "Color", 0xFFF4ECD0u),
                         ui::kAlignCentreX | ui::kAlignCentreY);
  }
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
  RenderLabel(players_[0].get());
  RenderLabel(players_[1].get());
  if (Message != 0) RenderLabel(message_.get());
  if (HelpShown) RenderLabel(hint_.get());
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
  if (message_ != nullptr && MessageAge < 5.0f) message_->SetAlpha((5.0f - MessageAge) / 5.0f);
  return 1;
}

void GameScreen::Fill(const rules::MatchState* match) {
  const bool bToMove = match->Shooter != match->IdA;
  const uint32_t first = MenuColour("Games.Screen.Players.Property", "Color1", 0xFFFFF0B0u);
  const uint32_t second = MenuColour("Games.Screen.Players.Property", "Color2", 0xFFA89870u);
  for (int k = 0; k < 2; ++k) {
    ui::Label* label = players_[k].get();
    if (label == nullptr) continue;
    std::string line = std::string(k == 0 ? match->NameA : match->NameB, strnlen(k == 0 ? match->NameA : match->NameB, rules::kNameBytes));
    line += "   " + MenuText("Games.Screen.Players.Label3", "Frames") + " " + std::to_string(match->Frames[k]);
    if (points_) line += "   " + MenuText("Games.Screen.Players.Label1", "Points") + " " + std::to_string(match->Score[k]);
    if (fouls_) line += "   " + MenuText("Games.Screen.Players.Label2", "Fouls") + " " + std::to_string(match->Fouls[k]);
    SetCaption(label, line);
    label->colourEnabled = label->colourDisabled = label->colourHighlight = (k == 1) == bToMove ? first : second;
  }
}

int GameScreen::Refresh(const rules::MatchState* match) {
  if (match == nullptr) return 0;
  ++Refreshes;
  Fill(match);
  if (match->Message != 0) {
    const std::string text = MessageText(match->Message);
    // Codes above 50 name the player to shoot first; 50 keeps the line.
    if (match->Message != 50 && (match->Message < 50 || !text.empty())) {
      MessageAge = 0.0f;
      Message = match->Message;
      std::string line = text;
      if (match->Message > 50) {
        const char* name = match->Shooter == match->IdA ? match->NameA : match->NameB;
        line = std::string(name, strnlen(name, rules::kNameBytes)) + " " + text;
      }
      SetCaption(message_.get(), line);
      if (message_ != nullptr) {
        message_->colourEnabled = message_->colourDisabled = message_->colourHighlight = messageColour_;
      }
    }
  }
  SetCaption(hint_.get(), MenuText("Games.Screen.Help.help1", "Hold Space and click to call the ball and the pocket"));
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

bool EscMenu::Init(IDirect3DDevice8* device) {
  Device = device;
  Text = MakeTextLine(device, 200, 340, 824, 420, 20, 0xFFF4ECD0u, ui::kAlignCentreX | ui::kAlignCentreY);
  SetCaption(Text.get(), "Paused  -  Esc: play on   Enter: back to the menus");
  return true;
}

EscMenu::~EscMenu() = default;

int EscMenu::Render(int) {
  if (!Visible || Device == nullptr) return 1;
  D3DVIEWPORT8 view{};
  Device->GetViewport(&view);
  const float w = static_cast<float>(view.Width), h = static_cast<float>(view.Height);
  BeginFlat(Device);
  DrawRect(Device, w * 0.18f, h * 0.42f, w * 0.82f, h * 0.58f, 0xC0101830u);
  EndFlat(Device);
  RenderLabel(Text.get());
  return 1;
}

bool HelpMenu::Init(int ruleModuleIndex, IDirect3DDevice8* device) {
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
      "Esc: pause      F2: save      F3: music",
      "F1: close this page",
  };
  for (int i = 0; i < 12; ++i) {
    const float top = 170.0f + 36.0f * i;
    Lines[i] = MakeTextLine(device, 190, top, 834, top + 32, i == 0 ? 22 : 15, i == 0 ? 0xFFF8E6B0u : 0xFFF4ECD0u,
                            i == 0 ? ui::kAlignCentreX | ui::kAlignCentreY : ui::kAlignCentreY);
  }
  for (int i = 0; i < 12; ++i) SetCaption(Lines[i].get(), kLines[i]);
  return true;
}

int HelpMenu::Render(int) {
  if (!Visible || Device == nullptr) return 1;
  D3DVIEWPORT8 view{};
  Device->GetViewport(&view);
  const float w = static_cast<float>(view.Width), h = static_cast<float>(view.Height);
  BeginFlat(Device);
  DrawRect(Device, w * 0.16f, h * 0.2f, w * 0.84f, h * 0.8f, 0xD0101830u);
  EndFlat(Device);
  for (auto& line : Lines) RenderLabel(line.get());
  return 1;
}

void EscMenu::OnKeys() {
  if (Pressed(core::DIK_RETURN) || Pressed(core::DIK_NUMPADENTER)) {
    Visible = 0;
    FocusIndex = -1;  // read by the session as "leave"
  }
}

bool WinsMenu::Init() {
  if (Device != nullptr) {
    Title = MakeTextLine(Device, 310, 285, 714, 335, 24, MenuColour("Games.Screen.Wins.Property1", "Color", 0xFFF8E6B0u),
                         ui::kAlignCentreX | ui::kAlignCentreY);
    Score = MakeTextLine(Device, 310, 340, 714, 380, 18, MenuColour("Games.Screen.Wins.Property2", "Color", 0xFFF4ECD0u),
                         ui::kAlignCentreX | ui::kAlignCentreY);
    Prompt = MakeTextLine(Device, 310, 420, 714, 470, 16, 0xFFFFFFFFu, ui::kAlignCentreX | ui::kAlignCentreY);
  }
  return true;
}

WinsMenu::~WinsMenu() = default;

void WinsMenu::SetResults(const rules::MatchState* match, int matchOver) {
  if (match == nullptr) return;
  MatchOver = matchOver;
  Visible = 1;
  ++Shown;
  const char* name = match->Shooter == match->IdB ? match->NameB : match->NameA;
  std::memcpy(Winner, name, sizeof(Winner));
  Winner[sizeof(Winner) - 1] = '\0';
  SetCaption(Title.get(), std::string(Winner) + " " +
                              MenuText(matchOver ? "Games.Screen.Wins.mes4" : "Games.Screen.Wins.mes3",
                                       matchOver ? "wins the match" : "wins the frame"));
  const std::string a(match->NameA, strnlen(match->NameA, rules::kNameBytes));
  const std::string b(match->NameB, strnlen(match->NameB, rules::kNameBytes));
  SetCaption(Score.get(), a + "  " + std::to_string(match->Frames[0]) + " : " + std::to_string(match->Frames[1]) + "  " + b);
  SetCaption(Prompt.get(), "[Enter] " + MenuText("Games.Screen.Wins.Button", "Continue"));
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
  RenderLabel(Title.get());
  RenderLabel(Score.get());
  RenderLabel(Prompt.get());
  return 1;
}

}  // namespace game
