/*
 * Draws 8-bit text as textured quads and fits texts into boxes by measuring them with the same
 * glyph widths. Init takes a glyph slot from the shared font cache, then makes a vertex buffer and
 * two state blocks. DrawText switches the code page if needed, measures the text, puts its centre
 * into the world matrix and either rebuilds the quads or redraws the ones still buffered. Clearing
 * lastText together with triangleCount is what discards buffered quads, so whatever changes the
 * glyph texture must do both. FitText and FitName return new strings to be drawn later and touch
 * no device state.
 */
#include "ui/font.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d8/d3dx8.h"
#include "ui/keyboard_layouts.h"

namespace ui {
namespace {

// Any depth inside the 0 to 1 range of the projection would do: the depth test is off while text
// is drawn, so this only keeps quads from being clipped.
constexpr float kTextDepth = 0.9f;
constexpr UINT kBufferBytes = FontRenderer::kVertexCount * sizeof(TextVertex);

D3DMATRIX Identity() {
  D3DMATRIX m;
  std::memset(&m, 0, sizeof m);
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

// The states text is drawn with; recorded twice (saved and draw blocks).
void RecordTextStates(IDirect3DDevice8* d) {
  d->SetRenderState(D3DRS_ZENABLE, 0);
  d->SetRenderState(D3DRS_LIGHTING, 0);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // Texels with an alpha below 8 of 255 are dropped before blending, so the empty part of a glyph
  // cell writes nothing.
  d->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
  d->SetRenderState(D3DRS_ALPHAREF, 8);
  d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  d->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  d->SetRenderState(D3DRS_STENCILENABLE, 0);
  d->SetRenderState(D3DRS_CLIPPING, 1);
  d->SetRenderState(D3DRS_EDGEANTIALIAS, 0);
  d->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
  d->SetRenderState(D3DRS_VERTEXBLEND, 0);
  d->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, 0);
  d->SetRenderState(D3DRS_FOGENABLE, 0);
  // Texture times vertex colour, for colour and alpha alike: the glyph supplies the shape and the
  // vertex supplies the tint. That is why DrawText can recolour a text by rewriting vertices
  // alone.
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
  d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
  d->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
  d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

// Between BeginStateBlock and EndStateBlock the device records the calls instead of applying them,
// so making a block leaves the current states alone. A token of 0 counts as failure because
// Release takes 0 to mean that there is no block.
bool RecordBlock(IDirect3DDevice8* d, DWORD* token) {
  if (FAILED(d->BeginStateBlock())) return false;
  RecordTextStates(d);
  return SUCCEEDED(d->EndStateBlock(token)) && *token != 0;
}

}  // namespace

// ---- FontRenderer ------------------------------------------------------------

FontRenderer::FontRenderer() : world(Identity()), projection(Identity()), view(Identity()) {}

FontRenderer::~FontRenderer() { Release(); }

int FontRenderer::Init(IDirect3DDevice8* dev, const core::FixedString& face, int size, int bold,
                       int italic, int codePage) {
  if (dev == nullptr) return 0;
  // A second Init must not keep the first one's font slot.
  if (device != nullptr || slotIndex >= 0) Release();
  // Set before the steps that can fail, since Release deletes state blocks only while it has a
  // device.
  device = dev;
  if (TheFontCache == nullptr) {
    TheFontCache = new FontCache();
    TheFontCache->Init(device);
  }
  lastText.Assign("");
  triangleCount = 0;
  batched_ = false;

  followsPlayer_ = codePage == kPlayerCodePage;
  // The cache is asked for a real page; kPlayerCodePage is only the marker that sets
  // followsPlayer_.
  if (followsPlayer_) codePage = PlayerCodePage();
  FontSlot* slot = nullptr;
  int id = -1;
  if (!TheFontCache->Acquire(size, face, bold, italic, &slot, &id, codePage) || slot == nullptr)
    return 0;
  // Taken before the buffer is made, so that the slot and user id are known to Release even when a
  // later step returns 0.
  TakeSlot(*slot, id);

  if (FAILED(device->CreateVertexBuffer(kBufferBytes, 0, kFvf, D3DPOOL_MANAGED, &vertexBuffer)) ||
      vertexBuffer == nullptr) {
    vertexBuffer = nullptr;
    return 0;
  }
  // Both blocks record the same list of states. The values first recorded in the saved block do
  // not matter, as DrawText captures the device's current ones over them before each use.
  if (!RecordBlock(device, &savedStateBlock) || !RecordBlock(device, &drawStateBlock)) return 0;

  world = Identity();
  projection = Identity();
  view = Identity();
  IDirect3DSurface8* depth = nullptr;
  // The depth surface supplies the pixel size for the projection. Getting it adds a reference,
  // which is given back once the size is read.
  if (FAILED(device->GetDepthStencilSurface(&depth)) || depth == nullptr) return 0;
  D3DSURFACE_DESC surface;
  std::memset(&surface, 0, sizeof surface);
  depth->GetDesc(&surface);
  depth->Release();
  const int w = static_cast<int>(surface.Width);
  const int h = static_cast<int>(surface.Height);
  D3DXMATRIX ortho;
  D3DXMatrixOrthoLH(&ortho, static_cast<float>(w), static_cast<float>(h), 0.0f, 1.0f);
  std::memcpy(&projection, &ortho, sizeof projection);
  // Turns the projection's centred, y-up space into pixels from the top left. On 640 x 480 the
  // offsets are -320 and 240; a text centred at pixel (100, 50) gets -220 and 190, and a vertex 10
  // below that centre lands at 190 - 10 = 180, which is pixel row 60.
  world._22 = -1.0f;
  world._41 = -static_cast<float>(w / 2);
  world._42 = static_cast<float>(h / 2);
  return 1;
}

// Copies the glyph table and sizes but only points at the texture, which the cache owns. A scale
// of zero or less becomes 1, because every glyph measure divides by it.
void FontRenderer::TakeSlot(const FontSlot& slot, int id) {
  texture = slot.texture;
  texWidth = slot.width;
  texHeight = slot.height;
  scale = slot.scale > 0.0f ? slot.scale : 1.0f;
  slotIndex = slot.index;
  codePage_ = slot.codePage;
  std::memcpy(glyphs, slot.glyphs, sizeof glyphs);
  userId = id;
}

int FontRenderer::SetCodePage(int page) {
  if (page == codePage_) return 1;
  if (TheFontCache == nullptr || TheFontCache->Slot(slotIndex) == nullptr) return 0;
  // A copy, so the font's key stays readable whatever Acquire does to the cache's slots.
  const FontSlot current = *TheFontCache->Slot(slotIndex);
  FontSlot* slot = nullptr;
  int id = -1;
  if (!TheFontCache->Acquire(current.size, current.face, current.bold, current.italic, &slot, &id, page) ||
      slot == nullptr)
    return 0;
  // The old slot is given back only after the new one is held, so a failed Acquire leaves the
  // renderer drawing as before.
  TheFontCache->Release(slotIndex, userId);
  TakeSlot(*slot, id);
  // The buffered vertices point into the old glyph texture.
  lastText.Assign("");
  triangleCount = 0;
  batched_ = false;
  return 1;
}

void FontRenderer::FollowPlayerCodePage() {
  if (followsPlayer_) SetCodePage(PlayerCodePage());
}

// Glyph edges are fractions of the texture. A glyph spanning 0.0625 of a 256 texel texture is 16
// texels: 16 pixels at scale 1, 32 at scale 0.5.
float FontRenderer::GlyphWidth(uint8_t code) const {
  const GlyphRect& g = glyphs[code];
  return (g.right - g.left) * static_cast<float>(texWidth) / scale;
}

// The space stands for the whole font here: its cell height is used for every line.
float FontRenderer::LineHeight() const {
  const GlyphRect& g = glyphs[static_cast<uint8_t>(' ')];
  return (g.bottom - g.top) * static_cast<float>(texHeight) / scale;
}

float FontRenderer::LineWidth(const char* line) const {
  float w = 0.0f;
  for (int i = 0; line[i] != '\0' && line[i] != '\n'; ++i) w += GlyphWidth(static_cast<uint8_t>(line[i]));
  return w;
}

void FontRenderer::MeasureText(const core::FixedString& text, float* width,
                               float* height) const {
  // Line height divided by the texture scale here and in DrawText alike, so
  // a shrunk font keeps its lines apart.
  const float line = LineHeight();
  float w = 0.0f;
  float h = line;
  // The step adds a line only when a "\n" was found, so one line has no gap added, and a text
  // ending in "\n" counts an empty last line.
  for (const char* s = text.CStr();; h += line + 1.0f) {
    w = std::max(w, LineWidth(s));
    s = std::strchr(s, '\n');
    if (s == nullptr) break;
    ++s;
  }
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
}

float FontRenderer::LineStart(const char* line, int flags, float width) const {
  if ((flags & (kAlignCentreX | kAlignRight)) == 0) return -width / 2.0f;
  const float own = LineWidth(line);
  return (flags & kAlignCentreX) ? -own / 2.0f : width / 2.0f - own;
}

bool FontRenderer::BuildAndDraw(const core::FloatRect& rect, const core::FixedString& text,
                                D3DCOLOR colour, int flags, float centreX, float width, float height) {
  triangleCount = 0;
  bool flushed = false;
  BYTE* data = nullptr;
  if (FAILED(vertexBuffer->Lock(0, 0, &data, 0)) || data == nullptr) return false;
  auto* out = reinterpret_cast<TextVertex*>(data);
  const float line = LineHeight();
  const char* s = text.CStr();
  float x = LineStart(s, flags, width);
  float y = -height / 2.0f;
  const float tw = static_cast<float>(texWidth);
  const float th = static_cast<float>(texHeight);
  for (int i = 0; s[i] != '\0'; ++i) {
    const auto c = static_cast<uint8_t>(s[i]);
    if (c == '\n') {
      x = LineStart(s + i + 1, flags, width);
      y += line;
      continue;
    }
    const GlyphRect& g = glyphs[c];
    const float w = (g.right - g.left) * tw / scale;
    const float h = (g.bottom - g.top) * th / scale;
    // Spaces and characters crossing a side edge get no quad, but x still advances below, so the
    // rest keep their places. The test uses screen pixels, hence centreX; top and bottom are not
    // tested.
    if (c != ' ' && rect.left <= centreX + x && centreX + x + w <= rect.right) {
      // Tested before writing: with 127 characters buffered, 254 * 3 + 6 = 768 still fits; with
      // 128 the buffer is drawn and started again.
      if (triangleCount * 3 + 6 > kVertexCount) {
        // Full: draw what is there and start the buffer again.
        vertexBuffer->Unlock();
        device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangleCount);
        flushed = true;
        triangleCount = 0;
        data = nullptr;
        if (FAILED(vertexBuffer->Lock(0, 0, &data, 0)) || data == nullptr) return false;
        out = reinterpret_cast<TextVertex*>(data);
      }
      // Direct3D 8 puts pixel centres at whole coordinates, so the half pixel shift lines texels
      // up with pixels.
      const float l = x - 0.5f;
      const float r = x + w - 0.5f;
      const float t = y - 0.5f;
      const float b = y + h - 0.5f;
      TextVertex* v = out + triangleCount * 3;
      // Both triangles run clockwise on screen, which D3DCULL_CCW keeps. Changing the vertex order
      // or the y flip in the world matrix would make the text vanish.
      v[0] = {l, b, kTextDepth, colour, g.left, g.bottom};
      v[1] = {l, t, kTextDepth, colour, g.left, g.top};
      v[2] = {r, b, kTextDepth, colour, g.right, g.bottom};
      v[3] = {r, t, kTextDepth, colour, g.right, g.top};
      v[4] = {r, b, kTextDepth, colour, g.right, g.bottom};
      v[5] = {l, t, kTextDepth, colour, g.left, g.top};
      triangleCount += 2;
    }
    x += w;
  }
  vertexBuffer->Unlock();
  if (triangleCount > 0) device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangleCount);
  // False after a flush, because the earlier characters were overwritten and the buffer holds only
  // the tail of the text.
  return !flushed;
}

int FontRenderer::DrawText(const core::FloatRect& rect, const core::FixedString& text,
                           D3DCOLOR colour, int flags) {
  if (device == nullptr || vertexBuffer == nullptr) return device == nullptr ? 0 : 1;
  // Comes before the texture is bound and the text measured, since a page change replaces the
  // texture and the glyph widths.
  FollowPlayerCodePage();
  D3DMATRIX localWorld = world;
  IDirect3DBaseTexture8* current = nullptr;
  device->GetTexture(0, &current);
  if (current != texture) device->SetTexture(0, texture);
  // GetTexture added a reference to whatever was bound.
  if (current != nullptr) current->Release();

  // Capture must come before apply, or the text states would be saved as the caller's. A render or
  // texture stage state set in this method is restored only if RecordTextStates lists it, as it
  // does the two filters changed below.
  device->CaptureStateBlock(savedStateBlock);
  device->ApplyStateBlock(drawStateBlock);
  device->SetVertexShader(kFvf);
  device->SetPixelShader(0);
  device->SetStreamSource(0, vertexBuffer, sizeof(TextVertex));
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);

  float width = 0.0f;
  float height = 0.0f;
  MeasureText(text, &width, &height);

  float cy = rect.top + height / 2.0f;
  if (flags & kAlignCentreY)
    cy = rect.top + (rect.bottom - rect.top) / 2.0f;
  else if (flags & kAlignBottom)
    cy = rect.bottom - height / 2.0f;
  float cx = rect.left + width / 2.0f;
  if (flags & kAlignCentreX)
    cx = rect.left + (rect.right - rect.left) / 2.0f;
  else if (flags & kAlignRight)
    cx = rect.right - width / 2.0f;
  localWorld._41 += cx;
  // Subtracted because y points up in world space while cy counts pixels downwards.
  localWorld._42 -= cy;

  D3DMATRIX savedWorld, savedProjection, savedView;
  device->GetTransform(D3DTS_WORLD, &savedWorld);
  device->GetTransform(D3DTS_PROJECTION, &savedProjection);
  device->GetTransform(D3DTS_VIEW, &savedView);
  device->SetTransform(D3DTS_WORLD, &localWorld);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  device->SetTransform(D3DTS_VIEW, &view);

  // Vertices are relative to the text's centre, so a text that is wholly buffered can move by the
  // world matrix alone. A text of several batches is rebuilt each time, and so is one whose buffer
  // could not be locked, as BuildAndDraw returns false for both.
  if (batched_ || text.NotEquals(lastText)) {
    batched_ = !BuildAndDraw(rect, text, colour, flags, cx, width, height);
    lastText = text;
    lastColour = colour;
  } else {
    if (colour != lastColour) {
      BYTE* data = nullptr;
      if (SUCCEEDED(vertexBuffer->Lock(0, 0, &data, 0)) && data != nullptr) {
        auto* v = reinterpret_cast<TextVertex*>(data);
        for (int i = 0; i < triangleCount * 3; ++i) v[i].colour = colour;
        vertexBuffer->Unlock();
        // Updated only after a successful lock, so a failed recolouring is tried again at the next
        // draw.
        lastColour = colour;
      }
    }
    if (triangleCount > 0) device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangleCount);
  }

  device->ApplyStateBlock(savedStateBlock);
  device->SetTransform(D3DTS_WORLD, &savedWorld);
  device->SetTransform(D3DTS_PROJECTION, &savedProjection);
  device->SetTransform(D3DTS_VIEW, &savedView);
  // Leaves the device with no reference to the cache's texture.
  device->SetTexture(0, nullptr);
  return 1;
}

// May be called repeatedly and after a failed Init: each handle is checked, then reset. The device
// is not released, only forgotten, and its state blocks go first because deleting them needs it.
void FontRenderer::Release() {
  if (device != nullptr) {
    if (savedStateBlock != 0) device->DeleteStateBlock(savedStateBlock);
    if (drawStateBlock != 0) device->DeleteStateBlock(drawStateBlock);
  }
  device = nullptr;
  if (vertexBuffer != nullptr) {
    vertexBuffer->Release();
    vertexBuffer = nullptr;
  }
  texture = nullptr;
  savedStateBlock = 0;
  drawStateBlock = 0;
  if (TheFontCache != nullptr) {
    if (slotIndex >= 0) TheFontCache->Release(slotIndex, userId);
    // Asked after this renderer's slot is returned, and also when it held none, so a cache created
    // by an Init that found no font is deleted too.
    if (TheFontCache->IsUnused()) {
      delete TheFontCache;
      TheFontCache = nullptr;
    }
  }
  slotIndex = -1;
  userId = -1;
  lastText.Assign("");
  triangleCount = 0;
  batched_ = false;
  codePage_ = 0;
  followsPlayer_ = false;
}

// ---- Fitting a text to a box ----------------------------------------------

namespace {

// "..." as one character, at 0x85 in Windows-1252 and Windows-1251 alike;
// three full stops where the font has no such glyph.
std::string Ellipsis(const FontRenderer& font) { return font.GlyphWidth(0x85) > 0.0f ? "\x85" : "..."; }

// Summed from the left over every byte: a line break inside a name (from a
// file or a partner) counts as if on one line, so the name is only cut shorter.
float WidthOf(const FontRenderer& font, const std::string& s) {
  float w = 0.0f;
  for (char c : s) w += font.GlyphWidth(static_cast<uint8_t>(c));
  return w;
}

// The longest start of s that leaves room for the ellipsis, then the
// ellipsis; s itself when it fits. Nothing when not even the ellipsis fits.
std::string Shortened(const FontRenderer& font, const std::string& s, float width) {
  // With glyphs and ellipsis 10 wide each, 12 characters in a width of 100 leave room for 90: nine
  // are kept and the result is exactly 100 wide.
  if (WidthOf(font, s) <= width) return s;
  const std::string dots = Ellipsis(font);
  const float room = width - WidthOf(font, dots);
  if (room < 0.0f) return std::string();
  size_t kept = 0;
  float w = 0.0f;
  while (kept < s.size()) {
    w += font.GlyphWidth(static_cast<uint8_t>(s[kept]));
    if (w > room) break;
    ++kept;
  }
  std::string out = s.substr(0, kept);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out + dots;
}

// The lines of one paragraph broken at spaces, none wider than width
// except a line of one word that is.
std::vector<std::string> Wrapped(const FontRenderer& font, const std::string& paragraph, float width) {
  std::vector<std::string> lines;
  std::string line;
  // Tells a line that has begun but is still empty from no line at all. It keeps leading spaces
  // and lets an empty paragraph yield one empty line.
  bool open = false;
  size_t start = 0;
  for (;;) {
    const size_t end = std::min(paragraph.find(' ', start), paragraph.size());
    const std::string word = paragraph.substr(start, end - start);
    // With every character 10 wide and a width of 70, "aaa bbb cc" gives "aaa bbb" at exactly 70,
    // then "cc".
    if (open && WidthOf(font, line + " " + word) <= width) {
      line += " " + word;
    } else if (open && word.empty()) {
      // A run of spaces where the line breaks is left out.
    } else {
      // A line that breaks ends at its last word, so it centres as it reads.
      while (!line.empty() && line.back() == ' ') line.pop_back();
      if (open) lines.push_back(line);
      line = word;
      open = true;
    }
    if (end == paragraph.size()) break;
    start = end + 1;
  }
  lines.push_back(line);
  return lines;
}

}  // namespace

core::FixedString FitText(FontRenderer& font, const core::FixedString& text, float width, float height) {
  font.FollowPlayerCodePage();
  float w = 0.0f;
  float h = 0.0f;
  font.MeasureText(text, &w, &h);
  const std::string all = text.CStr();
  // A text without "\n" that fits in width is returned even when the box is lower than one line,
  // since at least one line is always shown.
  if (w <= width && (h <= height || all.find('\n') == std::string::npos)) return text;

  // MeasureText: n lines are n line heights and a pixel between each two.
  const float line = font.LineHeight();
  // The added 1 makes up for the last line having no gap after it: at line height 16, a height of
  // 50 gives 51 / 17 = 3 lines. The minimum of 1 keeps most - 1 a valid index.
  const size_t most = std::max<size_t>(1, static_cast<size_t>((height + 1.0f) / (line + 1.0f)));
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = std::min(all.find('\n', start), all.size());
    for (std::string& l : Wrapped(font, all.substr(start, end - start), width)) lines.push_back(std::move(l));
    if (end == all.size()) break;
    start = end + 1;
  }
  if (lines.size() > most) {
    // The last line that shows takes all the others leave, shortened below.
    std::string last = lines[most - 1];
    // With room for two lines out of four, the second becomes lines two to four joined by spaces.
    // It is then too wide as a rule, and Shortened ends it with the ellipsis.
    for (size_t i = most; i < lines.size(); ++i) last += " " + lines[i];
    lines.resize(most);
    lines.back() = last;
  }
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    // Applied to each line, as Wrapped leaves a single word wider than the box whole.
    out += Shortened(font, lines[i], width);
  }
  return core::FixedString(out.c_str());
}

core::FixedString FitName(FontRenderer& font, const core::FixedString& name, const core::FixedString& rest,
                          float width, float height) {
  font.FollowPlayerCodePage();
  float room = width - WidthOf(font, rest.CStr());
  // In a width of 200 with a rest 150 wide, the name gets 50 in a one-line box and 100 where two
  // lines fit. When the rest alone is wider than a one-line box, the room is negative and the name
  // comes back empty.
  if (2.0f * font.LineHeight() + 1.0f <= height) room = std::max(room, width / 2.0f);
  return core::FixedString(Shortened(font, name.CStr(), room).c_str());
}

// ---- Font --------------------------------------------------------------------

FontDesc::FontDesc() { face.Assign("Arial"); }
FontDesc::~FontDesc() = default;

int Font::Create(const FontDesc& desc) {
  // Checked before Release, so a record without a device leaves the existing font usable.
  if (desc.device == nullptr) return 0;
  Release();
  device = desc.device;
  return renderer.Init(device, desc.face, desc.size, desc.bold, desc.italic, desc.codePage);
}

void Font::Release() {
  device = nullptr;
  renderer.Release();
}

int Font::DrawText(const core::FixedString& text, const core::FloatRect& rect, D3DCOLOR colour,
                   int flags) {
  return renderer.DrawText(rect, text, colour, flags);
}

// The renderer's own destructor releases once more afterwards, which finds nothing left to free.
Font::~Font() { Release(); }

}  // namespace ui
