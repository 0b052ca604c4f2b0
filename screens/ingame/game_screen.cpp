/*
 * Builds and draws the overlay shown during a game and keeps its texts in step with the match
 * record. Init creates the widgets, then loads texts and ball pictures and computes the line
 * markings; a failed widget ends it early with false. After that, Refresh copies names, scores,
 * colours and a message out of the match and hands over to ShowBallOn, Animate ages the message,
 * and Render draws what the flags ask for. MessageAge ties Refresh to Animate: the first sets it
 * to zero, the second counts it up and fades the text. Ball pictures are shared from one texture
 * table, so the sprites that borrow them must go before the table is released.
 */
#include "screens/ingame/game_screen.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/settings_tree.h"
#include "platform/d3d8/d3dx8.h"
#include "platform/d3d8/device.h"
#include "core/globals.h"

namespace screens {
namespace {

constexpr const char* kPlayers = "Games.Screen.Players.Property";
constexpr int kHelpTwoModule = 10;  // the carom game without the cushion rule

// Message codes and the keys of their texts.
struct MessageKey {
  int code;
  const char* key;
};
// The code indexes the messages vector directly, so it must stay below kMessageCount. Codes above
// 100 are 100 plus the text's number and get the shooter's name in front: 105 shows the name
// followed by mes5, while 4 shows mes4 alone.
constexpr MessageKey kMessageKeys[] = {
    {2, "Games.Screen.Message.mes2"},     {3, "Games.Screen.Message.mes3"},
    {4, "Games.Screen.Message.mes4"},     {7, "Games.Screen.Message.mes7"},
    {8, "Games.Screen.Message.mes8"},     {9, "Games.Screen.Message.mes9"},
    {11, "Games.Screen.Message.mes11"},   {13, "Games.Screen.Message.mes13"},
    {14, "Games.Screen.Message.mes14"},   {15, "Games.Screen.Message.mes15"},
    {101, "Games.Screen.Message.mes1"},   {105, "Games.Screen.Message.mes5"},
    {106, "Games.Screen.Message.mes6"},   {110, "Games.Screen.Message.mes10"},
    {112, "Games.Screen.Message.mes12"},
};

// Turns layout numbers into screen pixels; the layout is 1024 wide, as the panel positions in Init
// show.
core::FloatRect Scaled(float l, float t, float r, float b) {
  return core::FloatRect(l, t, r, b).Scale(core::ScaleX, core::ScaleY);
}

// The negated test also catches a NaN, which fails every comparison, and turns it into 0. Rounding
// lets a colour split into floats come back unchanged: 128 / 255 gives 128 again.
uint8_t ToByte(float v) {
  if (!(v > 0.0f)) v = 0.0f;
  if (v > 1.0f) v = 1.0f;
  return static_cast<uint8_t>(std::lround(v * 255.0f));
}

// Packs the channels in Direct3D's order, alpha in the top byte, then red, green and blue,
// although alpha is the last argument.
D3DCOLOR Argb(float r, float g, float b, float a) {
  return (static_cast<D3DCOLOR>(ToByte(a)) << 24) | (static_cast<D3DCOLOR>(ToByte(r)) << 16) |
         (static_cast<D3DCOLOR>(ToByte(g)) << 8) | ToByte(b);
}

// A name field of the match record, which a peer may send unterminated.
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

// Shortens a copy by writing a terminator at index length; a text that already fits comes back as
// it was.
core::FixedString CutTo(const core::FixedString& s, int length) {
  core::FixedString out = s;
  if (out.Length() > length) out.Data()[length] = '\0';
  return out;
}

}  // namespace

// The vector gets its full size here because LoadTexts and Refresh index it by message code and
// never grow it.
GameScreen::GameScreen() : messages(kMessageCount) {}

// The ball textures are raw references that no member destructor would give back, so Release has
// to run here.
GameScreen::~GameScreen() { Release(); }

// The frames row is on in every game; the other two depend on the flags given to Init. Labels of a
// row that is off are never made, so code that touches captionLabels or valueLabels checks for
// null.
bool GameScreen::RowOn(int row) const {
  if (row == kPoints) return pointsFlag != 0;
  if (row == kFouls) return foulsFlag != 0;
  return true;
}

bool GameScreen::Init(uint8_t points, uint8_t fouls, int tableType, rules::TableGeometry table,
                      IDirect3DDevice8* dev) {
  // Stored as exactly 0 or 1 because the two are added further down to count the extra rows.
  pointsFlag = points ? 1 : 0;
  foulsFlag = fouls ? 1 : 0;
  // Init may run again on a built overlay: the old widgets and textures go first, while the flags
  // just stored are left alone.
  Release();
  device = dev;
  const float w = static_cast<float>(core::ScreenWidth);
  const float h = static_cast<float>(core::ScreenHeight);
  const float sx = core::ScaleX;
  const float sy = core::ScaleY;

  // Read before any label is made, since both the message label and LoadTexts use colourToMove.
  core::GetMenuColour(kPlayers, "Color1", &colourToMove);
  core::GetMenuColour(kPlayers, "Color2", &colourWaiting);

  auto makeLabel = [&](std::unique_ptr<ui::Label>& out, const ui::LabelDesc& record) {
    out = std::make_unique<ui::Label>();
    return out->Create(record) != 0;
  };
  auto setColour = [](ui::LabelDesc& r, D3DCOLOR c) {
    r.colourEnabled = r.colourDisabled = r.colourHighlight = c;
  };

  // One record serves all the labels in turn. A field that is not set again keeps its value from
  // the label before, so moving a block changes what the later labels inherit.
  ui::LabelDesc rec;
  rec.device = device;
  rec.textFlags = 5;
  rec.visible = 1;
  rec.bold = 1;
  // The referee's and the network's messages, the help line and the names
  // are laid into their rects; the rows' captions and numbers are not.
  rec.fitCaption = 1;
  D3DCOLOR colour = 0xFFFFFFFF;
  core::GetMenuString("Games.Screen.Message.Property", "FontName", &rec.face);
  core::GetMenuInt("Games.Screen.Message.Property", "FontSize", &rec.size);
  core::GetMenuColour("Games.Screen.Message.Property", "Color", &colour);
  // Kept as separate floats because Animate rebuilds the colour every frame with a different
  // alpha.
  messageColour[0] = ((colour >> 16) & 0xFF) / 255.0f;
  messageColour[1] = ((colour >> 8) & 0xFF) / 255.0f;
  messageColour[2] = (colour & 0xFF) / 255.0f;
  messageColour[3] = ((colour >> 24) & 0xFF) / 255.0f;
  setColour(rec, Argb(messageColour[0], messageColour[1], messageColour[2], messageColour[3]));
  // On the screen with a margin, and no taller than three lines: a long
  // message wraps round the middle of the table.
  rec.rect = Scaled(-480, 40, 480, 160).Translate(w / 2, 2 * h / 7);
  // The message may lead with the shooter's name.
  rec.codePage = ui::kPlayerCodePage;
  if (!makeLabel(MessageLabel, rec)) return false;
  rec.codePage = platform::kCodePageWestern;
  MessageLabel->colourEnabled = colourToMove;

  core::GetMenuString("Games.Screen.Net.Property", "FontName", &rec.face);
  core::GetMenuInt("Games.Screen.Net.Property", "FontSize", &rec.size);
  if (core::GetMenuColour("Games.Screen.Net.Property", "Color", &colour)) setColour(rec, colour);
  rec.rect = Scaled(-480, 140, 480, 260).Translate(w / 2, 0);
  if (!makeLabel(NetLabel, rec)) return false;

  core::GetMenuString("Games.Screen.Help.Property", "FontName", &rec.face);
  core::GetMenuInt("Games.Screen.Help.Property", "FontSize", &rec.size);
  if (core::GetMenuColour("Games.Screen.Help.Property", "Color", &colour)) setColour(rec, colour);
  // Between the players' panels (0 to 256 and 768 to 1024), clear of both.
  rec.rect = Scaled(264, 650, 760, 750);
  if (!makeLabel(HelpLabel, rec)) return false;

  // Panels: taller with each extra row.
  const int extra = pointsFlag + foulsFlag;
  const float panelTop = extra == 0 ? 682.0f : extra == 1 ? 656.0f : 630.0f;
  const core::FloatRect p = Scaled(0, panelTop, 256, 760);
  auto makeSprite = [&](std::unique_ptr<ui::Sprite>& out, const char* file,
                        const core::FloatRect& r) {
    ui::SpriteDesc d;
    d.device = device;
    d.textureFile = file;
    d.rect = r;
    d.alphaTexture = 1;
    d.visible = 1;
    out = std::make_unique<ui::Sprite>();
    return out->Create(d) != 0;
  };
  char panelFile[64];
  std::snprintf(panelFile, sizeof panelFile, "Data\\Textures\\GAME\\pdl00%d.tga", 1 + extra);
  if (!makeSprite(panels[0], panelFile, p)) return false;
  // Three quarters of the width puts the second player's panel at the right edge: 768 to 1024 on a
  // screen 1024 wide. The marker, names and rows use the same shift.
  if (!makeSprite(panels[1], panelFile, p.Translate(0.75f * w, 0))) return false;

  // The marker is centred on the panel and reaches 30 units down over its top edge. With the top
  // at 682 and scale 1 it covers 88 to 168 across and 627 to 712 down, and the ball sits inside it
  // at 113 to 143 by 650 to 680.
  const float cx = p.left + p.width / 2;
  markerRects[0] = core::FloatRect(cx - 40 * sx, p.top - 55 * sy, cx + 40 * sx, p.top + 30 * sy);
  markerRects[1] = markerRects[0].Translate(0.75f * w, 0);
  if (!makeSprite(marker, "Data\\Textures\\GAME\\shar_pdl001.tga", markerRects[0])) return false;
  for (int k = 0; k < 2; ++k) {
    const core::FloatRect& m = markerRects[k];
    ballOnRects[k] = core::FloatRect(m.left + 25 * sx, m.top + 23 * sy, m.right - 25 * sx,
                                     m.top + 53 * sy);
  }

  core::GetMenuString(kPlayers, "FontName", &rec.face);
  rec.textFlags = 5;
  // On the one-row panel the frames row starts 35 below the top: a name
  // centred in 52 would run through the row's divider and caption, so it
  // takes the room above the row, a little smaller.
  rec.size = static_cast<int>((extra == 0 ? 22 : 25) * sy);
  rec.rect = core::FloatRect(p.left, p.top, p.right, p.top + (extra == 0 ? 35 : 52) * sy);
  rec.codePage = ui::kPlayerCodePage;
  // The names are created in whatever colour the record holds after the help line; ColourPlayer
  // gives them the players' colours at the first Refresh.
  if (!makeLabel(nameLabels[0], rec)) return false;
  rec.rect = rec.rect.Translate(0.75f * w, 0);
  if (!makeLabel(nameLabels[1], rec)) return false;
  rec.codePage = platform::kCodePageWestern;
  rec.fitCaption = 0;

  int menuSize = 0;
  core::GetMenuInt(kPlayers, "FontSize", &menuSize);
  rec.size = menuSize * static_cast<int>(sy);
  float rowTop = p.top + (extra == 0 ? 35 : 45) * sy;
  for (int row = kPoints; row <= kFrames; ++row) {
    // A row that is off takes no height, so the rows below move up. With all three on and the
    // panel top at 630, they start at 675, 697 and 719 at scale 1.
    if (!RowOn(row)) continue;
    const float bottom = rowTop + 22 * sy;
    const core::FloatRect caption(30, rowTop, p.right, bottom);
    const core::FloatRect value(30, rowTop, p.right - 30, bottom);
    rec.textFlags = 4;
    rec.rect = caption;
    // Labels are stored at row times 2 plus player: the second player's fouls are at 1 * 2 + 1 =
    // 3.
    if (!makeLabel(captionLabels[row * 2], rec)) return false;
    rec.rect = caption.Translate(0.75f * w, 0);
    if (!makeLabel(captionLabels[row * 2 + 1], rec)) return false;
    rec.textFlags = 6;
    rec.rect = value;
    if (!makeLabel(valueLabels[row * 2], rec)) return false;
    rec.rect = value.Translate(0.75f * w, 0);
    if (!makeLabel(valueLabels[row * 2 + 1], rec)) return false;
    rowTop = bottom;
  }

  // The ball picture and rect given here are placeholders: Refresh moves the sprite into the
  // marker and ShowBallOn gives it the right texture. BallOnShown stays 0 until then, so the
  // placeholder is not drawn.
  if (!makeSprite(ballOnPicture, "Data\\Textures\\GAME\\Balls\\Shar00.tga",
                  Scaled(85, 670, 115, 700)))
    return false;
  BallOnShown = 0;
  if (!makeSprite(choiceBallPicture, "Data\\Textures\\GAME\\Balls\\Shar00.tga",
                  Scaled(940, 0, 1000, 60)))
    return false;
  if (!makeSprite(pocketPicture, "Data\\Textures\\GAME\\Luza001.tga", Scaled(940, 60, 1000, 120)))
    return false;

  // The texts come after the widgets because LoadTexts writes captions and colours into the labels
  // that exist.
  LoadTexts();
  LoadBallTextures();
  BuildTableMarkings(tableType, table);
  return true;
}

// Reads the captions and message texts from the settings tree, and can run again on a built
// overlay. It blanks the row values, which stay empty until the next Refresh. Labels that do not
// exist are skipped, while the texts kept as members are loaded regardless.
int GameScreen::LoadTexts() {
  // Clearing every slot first means a code without a key in the table shows an empty text.
  for (core::FixedString& m : messages) m.Assign("");
  for (const MessageKey& k : kMessageKeys) {
    core::FixedString text;
    core::GetMenuString(k.key, "Caption", &text);
    messages[k.code] = CutTo(text, kMessageLength);
  }
  if (MessageLabel) MessageLabel->colourEnabled = colourToMove;
  const char* rowKeys[3] = {"Games.Screen.Players.Label1", "Games.Screen.Players.Label2",
                            "Games.Screen.Players.Label3"};
  for (int row = kPoints; row <= kFrames; ++row) {
    if (!RowOn(row)) continue;
    core::FixedString caption;
    core::GetMenuString(rowKeys[row], "Caption", &caption);
    for (int k = 0; k < 2; ++k) {
      if (auto& c = captionLabels[row * 2 + k]) {
        c->caption = caption;
        c->colourEnabled = colourToMove;
      }
      if (auto& v = valueLabels[row * 2 + k]) {
        v->caption.Assign("");
        v->colourEnabled = colourToMove;
      }
    }
  }
  core::GetMenuString("Games.Screen.Net.Pause", "Caption", &PauseText);
  if (NetLabel) NetLabel->caption = PauseText;
  core::GetMenuString("Games.Screen.Net.Exit", "Caption", &ExitText);
  core::GetMenuString("Games.Screen.Net.NotReady", "Caption", &NotReadyText);
  core::GetMenuString("Games.Screen.Net.Silent", "Caption", &SilentText);
  // The choice is made once, here, so ruleModuleIndex must be set before Init. The text goes into
  // HelpText only; HelpLabel's caption is left for the session to write.
  core::GetMenuString(
      ruleModuleIndex == kHelpTwoModule ? "Games.Screen.Help.help2" : "Games.Screen.Help.help1",
      "Caption", &HelpText);
  core::GetMenuString("Games.Screen.Help.help3", "Caption", &RefusedText);
  core::GetMenuString("Games.Screen.Help.help4", "Caption", &RefusedBallOnText);
  return 1;
}

// Fills the table that BallTextureIndex indexes. The old references are dropped first, so a second
// call does not leak them. A picture that fails to load leaves a null entry and the rest still
// load; only a missing device returns 0.
int GameScreen::LoadBallTextures() {
  ReleaseBallTextures();
  if (device == nullptr) return 0;
  for (int i = 0; i < kBallTextureCount; ++i) {
    // There is no picture 16: the pictures from 17 on stand for 16 on.
    const int file = i < 16 ? i : i + 1;
    char path[64];
    std::snprintf(path, sizeof path, "Data\\Textures\\GAME\\Balls\\shar%02d.tga", file);
    // Most are never shown in a frame: each is decoded when first drawn.
    if (FAILED(platform::CreateTextureFromFileWhenDrawn(device, path, &ballTextures[i]))) ballTextures[i] = nullptr;
  }
  return 1;
}

int GameScreen::BuildTableMarkings(int tableType, const rules::TableGeometry& table) {
  const float x = table.CornerJawSideX;
  const float halfLength = table.HalfLength;
  auto at = [](float px, float pz) { return MarkingVertex{px, 2.0f, pz, 0xFF000000}; };
  if (tableType >= 0 && tableType <= 3) {
    markings[0] = at(-x, -halfLength / 2);
    markings[1] = at(x, -halfLength / 2);
    markingCount = 2;
    return 1;
  }
  // With a half length of 1778 the line lies at z = 700 - 1778 = -1078.
  const float c = 700.0f - halfLength;
  markings[0] = at(-x, c);
  markings[1] = at(x, c);
  // Forty steps of 0.078525 run from -1.5705 to 1.5705, close to a half turn. At n = 20 the angle
  // is 0, which gives the point x = 0, z = c - 292, the one nearest the table's end.
  auto angle = [](int n) { return n * 0.078525f - 1.5705f; };
  for (int j = 0; j < 40; ++j) {
    const float a0 = angle(j);
    const float a1 = angle(j + 1);
    // A line list shares no vertices between segments, so each chord stores both its ends and
    // repeats the point where the previous one stopped.
    markings[2 + 2 * j] = at(292.0f * std::sin(a0), c - 292.0f * std::cos(a0));
    markings[3 + 2 * j] = at(292.0f * std::sin(a1), c - 292.0f * std::cos(a1));
  }
  // Two vertices for the straight line and 40 times 2 for the arc.
  markingCount = 82;
  return 1;
}

void GameScreen::ColourPlayer(int k, D3DCOLOR colour) {
  if (nameLabels[k]) nameLabels[k]->colourEnabled = colour;
  for (int row = kPoints; row <= kFrames; ++row) {
    if (captionLabels[row * 2 + k]) captionLabels[row * 2 + k]->colourEnabled = colour;
    if (valueLabels[row * 2 + k]) valueLabels[row * 2 + k]->colourEnabled = colour;
  }
}

// Copies the match into the widgets; nothing of the record is kept, so a change shows only after
// another call. Labels that were not made are skipped, and a null match changes nothing and
// returns 0.
int GameScreen::Refresh(const rules::MatchState* match) {
  if (match == nullptr) return 0;
  const core::FixedString nameA = NameOf(match->NameA);
  const core::FixedString nameB = NameOf(match->NameB);
  if (nameLabels[0]) nameLabels[0]->caption = nameA;
  if (nameLabels[1]) nameLabels[1]->caption = nameB;

  const int toMove = match->Shooter == match->IdA ? 0 : 1;
  ColourPlayer(toMove, colourToMove);
  ColourPlayer(1 - toMove, colourWaiting);
  if (marker) marker->SetRect(markerRects[toMove]);
  if (ballOnPicture) ballOnPicture->SetRect(ballOnRects[toMove]);

  const int code = match->Message;
  // Code 0 means no new message, and the one on screen goes on fading. Any other code restarts the
  // fade, even 50 or one out of range, which leave the caption as it is.
  if (code != 0) {
    MessageAge = 0.0f;
    if (MessageLabel != nullptr && code >= 1 && code < kMessageCount && code != 50) {
      if (code < 50) {
        MessageLabel->caption = messages[code];
      } else {
        // The name stays empty when the shooter matches neither player's id.
        core::FixedString name;
        if (match->Shooter == match->IdA)
          name = nameA;
        else if (match->Shooter == match->IdB)
          name = nameB;
        const core::FixedString rest = core::FixedString(" ").Append(messages[code]);
        // A long name gives way to the message it leads.
        core::FixedString line = MessageLabel->FitName(name, rest);
        // The limit covers the whole line, name included.
        MessageLabel->caption = CutTo(line.Append(rest), kMessageLength);
      }
    }
  }
  for (int k = 0; k < 2; ++k) {
    if (pointsFlag && valueLabels[kPoints * 2 + k])
      valueLabels[kPoints * 2 + k]->caption = Number(match->Score[k]);
    if (valueLabels[kFrames * 2 + k]) valueLabels[kFrames * 2 + k]->caption = Number(match->Frames[k]);
    if (foulsFlag && valueLabels[kFouls * 2 + k])
      valueLabels[kFouls * 2 + k]->caption = Number(match->Fouls[k]);
  }
  return ShowBallOn(match);
}

// Maps a ball number to an index in ballTextures. When typeShar gives 0, numbers from 1 move up by
// 21, so ball 1 uses index 22 (file shar23) and ball 15 index 36 (file shar37). Ball 0 keeps index
// 0 in every set. A negative number or an index of 40 and above gives -1, which callers must check
// before indexing.
int GameScreen::BallTextureIndex(int ball) const {
  if (ball < 0) return -1;
  int index = ball;
  const int set = typeShar ? typeShar() : 1;
  if (ball > 0 && set == 0) index = ball + 21;
  // The fifteen snooker reds look alike on the table and share its red
  // picture; the pool ball of the same number is not the snooker ball.
  if (set == 2 && ball >= 1 && ball <= 15) index = kSnookerRedPicture;
  return index < kBallTextureCount ? index : -1;
}

// Sets BallOnShown, which Render uses for the marker as well as the ball, so with no ball on the
// marker disappears too. Having nothing to show still counts as success and returns 1; 0 means
// there was no match.
int GameScreen::ShowBallOn(const rules::MatchState* match) {
  if (match == nullptr) return 0;
  const int k = match->Shooter == match->IdB ? 1 : 0;
  const int v = match->BallOn[k];
  if (v == -1) {
    BallOnShown = 0;
    return 1;
  }
  const int index = BallTextureIndex(v);
  // A ball with no picture (a number from a peer out of range) is not shown.
  if (index < 0) {
    BallOnShown = 0;
    return 1;
  }
  BallOnShown = 1;
  if (ballOnPicture) ballOnPicture->ShareTexture(ballTextures[index]);
  return 1;
}

// Changes the picture only: ChoiceBallShown decides whether it is drawn. A ball without a picture
// leaves the previous one in place.
void GameScreen::SetChoiceBall(const rules::MatchState* match) {
  if (match == nullptr || !choiceBallPicture) return;
  const int k = match->Shooter == match->IdB ? 1 : 0;
  const int index = BallTextureIndex(match->BallOn[k]);
  if (index >= 0) choiceBallPicture->ShareTexture(ballTextures[index]);
}

int GameScreen::Animate(int /*direction*/, float dt) {
  MessageAge += dt;
  if (!MessageLabel) return 1;
  // At the end of its life the text is emptied and the label gets its configured alpha back.
  if (MessageAge >= kMessageLife) {
    MessageLabel->colourEnabled =
        Argb(messageColour[0], messageColour[1], messageColour[2], messageColour[3]);
    MessageLabel->caption.Assign("");
  } else {
    // Alpha falls in a straight line from 1 to 0: at an age of 2 seconds it is 3 * 0.2 = 0.6. The
    // 0.2 is one over kMessageLife, so the two must change together.
    MessageLabel->colourEnabled = Argb(messageColour[0], messageColour[1], messageColour[2],
                                       (kMessageLife - MessageAge) * 0.2f);
  }
  return 1;
}

// Draws from back to front, so the order of the calls matters: a panel goes under its rows, the
// marker under its ball. The names follow the marker because it hangs down over the panel's top
// edge, where they stand.
int GameScreen::Render(int drawMarkings) {
  for (int k = 0; k < 2; ++k) {
    if (panels[k]) panels[k]->Render(1);
    for (int row = kPoints; row <= kFrames; ++row)
      if (RowOn(row) && captionLabels[row * 2 + k]) captionLabels[row * 2 + k]->Render(1);
    for (int row = kPoints; row <= kFrames; ++row)
      if (RowOn(row) && valueLabels[row * 2 + k]) valueLabels[row * 2 + k]->Render(1);
  }
  if (BallOnShown) {
    if (marker) marker->Render(1);
    if (ballOnPicture) ballOnPicture->Render(1);
  }
  if (ChoiceBallShown && choiceBallPicture) choiceBallPicture->Render(1);
  if (PocketShown && pocketPicture) pocketPicture->Render(1);
  // The message and the help line get a dark copy down and right: pale
  // text alone is hard to read on the cloth and over the cue.
  if (MessageLabel) MessageLabel->RenderShaded(2);
  if (nameLabels[0]) nameLabels[0]->Render(1);
  if (nameLabels[1]) nameLabels[1]->Render(1);
  // A refusal takes precedence over the usual help and shows even when HelpShown is 0. With no
  // refusal text loaded, the usual line is used instead.
  if (ChoiceRefused && HelpLabel && RefusedText.Length() > 0) {
    // The caption belongs to the session, so it is borrowed for this one drawing and put back
    // right after.
    const core::FixedString usual = HelpLabel->caption;
    HelpLabel->caption = RefusedText;
    if (BallOnShown) HelpLabel->caption.Append(RefusedBallOnText);
    HelpLabel->RenderShaded(2);
    HelpLabel->caption = usual;
  } else if (HelpShown && HelpLabel) {
    HelpLabel->RenderShaded(2);
  }

  if (drawMarkings && device != nullptr && markingCount >= 2) {
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The format must match MarkingVertex field for field: three floats, then the colour.
    device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    // The pictures above leave stage 0 selecting a texture that is no longer
    // bound, which reads as white: the lines take their own colour instead.
    device->SetTexture(0, nullptr);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    // The vertices carry no normals to be lit by, so lighting is off while they are drawn with
    // their own colour.
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetTransform(D3DTS_WORLD, &identity);
    // Two vertices make one line: the plain line draws 1, the line with the half circle 82 / 2 =
    // 41. The points are already in table coordinates, hence the identity world matrix.
    device->DrawPrimitiveUP(D3DPT_LINELIST, markingCount / 2, markings, sizeof(MarkingVertex));
    // Lighting is the one state set back; the world matrix, vertex format and stage settings stay
    // as set above, so later drawing has to choose its own.
    device->SetRenderState(D3DRS_LIGHTING, 1);
  }
  return 1;
}

// Each entry is nulled after its reference is given back, so calling this twice releases nothing
// twice.
void GameScreen::ReleaseBallTextures() {
  for (IDirect3DTexture8*& t : ballTextures) {
    if (t != nullptr) t->Release();
    t = nullptr;
  }
}

// Init runs this before building and the destructor runs it at the end. Flags, loaded texts and
// markings are kept; only widgets and textures go.
void GameScreen::Release() {
  // Pictures showing a ball texture go before the textures.
  ballOnPicture.reset();
  choiceBallPicture.reset();
  pocketPicture.reset();
  NetLabel.reset();
  MessageLabel.reset();
  HelpLabel.reset();
  for (auto& l : nameLabels) l.reset();
  for (auto& l : captionLabels) l.reset();
  for (auto& l : valueLabels) l.reset();
  for (auto& s : panels) s.reset();
  marker.reset();
  ReleaseBallTextures();
}

}  // namespace screens
