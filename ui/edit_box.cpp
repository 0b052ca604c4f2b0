/*
 * Turns a frame's lists of key codes into edits of one line of text and draws that text with a
 * blinking caret. HandleKey keeps the lists for the length of the call, TranslateKey takes one
 * code at a time from them, and Insert or Erase changes the bytes in place. MoveCaret then trims
 * the text to its rect and works out the caret line. These sums read the width table, so
 * RebuildWidths has to run after the font or its code page changes. Mouse presses switch editing
 * on or off, and a list of living boxes answers whether some box is taking text.
 */
#include "ui/edit_box.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/keyboard_layout.h"
#include "ui/label.h"
#include "ui/widget_input.h"

namespace ui {
namespace {

constexpr int kTextFlags = 4;  // vertically centred
// Opaque near-black: in the dark part of the blink the caret is redrawn in this colour, not left
// out.
constexpr uint32_t kCaretOffColour = 0xFF010101;
// The caret is lit until 0.5 s and dark from there to 0.7 s, so each cycle has about 0.2 s of
// dark.
constexpr double kCaretOnSeconds = 0.5;
constexpr double kCaretCycleSeconds = 0.7;
// XYZRHW vertices are already in screen pixels and skip the transforms. CaretVertex must keep this
// layout: four floats, then the colour.
constexpr DWORD kCaretFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

bool ValidMaskChar(char c) { return c == '#' || c == '9' || c == 'A' || c == 'X'; }

// Whether a character at a mask place may stay in a default text.
bool FitsMaskForDefault(char maskChar, unsigned char c) {
  // '#' keeps a default text to digits here, although HandleKey tests typed characters only
  // against '9' and 'A'.
  switch (maskChar) {
    case '#':
    case '9': return IsDigit(c);
    case 'A': return !IsDigit(c);
    default: return true;
  }
}

// Every edit box alive, for AnyEditBoxEditing; boxes live on the main thread.
std::vector<const EditBox*>& LiveBoxes() {
  // Built on first use, so a box constructed during static initialisation already finds it, and it
  // outlives such a box.
  static std::vector<const EditBox*> boxes;
  return boxes;
}

}  // namespace

bool AnyEditBoxEditing() {
  const std::vector<const EditBox*>& boxes = LiveBoxes();
  return std::any_of(boxes.begin(), boxes.end(), [](const EditBox* b) { return b->editing != 0; });
}

// The unique_ptr members rule out copying a box, so each address in the list comes from here and
// leaves in the destructor.
EditBox::EditBox() { LiveBoxes().push_back(this); }

EditBox::~EditBox() {
  Release();
  std::vector<const EditBox*>& boxes = LiveBoxes();
  boxes.erase(std::remove(boxes.begin(), boxes.end(), this), boxes.end());
}

float EditBox::GlyphWidth(unsigned char c) const {
  // 32-127 map to entries 0-95 and 192-255 to entries 96-159: 'A' (65) reads entry 33, and 255
  // reads the last one, 159.
  if (c >= 32 && c <= 127) return glyphWidths[c - 32];
  if (c >= 192) return glyphWidths[c - 96];
  // 128-191 are drawable signs the table leaves out: take them from the
  // font itself.
  if (c >= 128 && font) return font->renderer.GlyphWidth(c);
  return 0.0f;
}

void EditBox::RebuildWidths() {
  if (!font) return;
  const FontRenderer& r = font->renderer;
  for (int c = 32; c <= 127; ++c) glyphWidths[c - 32] = r.GlyphWidth(static_cast<uint8_t>(c));
  for (int c = 192; c <= 255; ++c) glyphWidths[c - 96] = r.GlyphWidth(static_cast<uint8_t>(c));
}

void EditBox::SetCodePage(int page) {
  // When the font refuses the page, codePage and the widths stay as they were and still describe
  // the font in use.
  if (page == codePage || !font || !font->renderer.SetCodePage(page)) return;
  codePage = page;
  RebuildWidths();
}

void EditBox::ResetBlink() {
  blinkTimer.Reset();
  blinkPhase = 0.0;
}

// Owners may replace text directly, which can leave the index past the new end, so it is pulled
// into 0..length before use.
void EditBox::ClampCaret() {
  const int n = text.Length();
  if (caretIndex > n) caretIndex = n;
  if (caretIndex < 0) caretIndex = 0;
}

void EditBox::Insert(int at, char c) {
  const int n = text.Length();
  if (n >= core::FixedString::MaxLength || at < 0 || at > n) return;
  char* data = text.Data();
  // The count includes the terminator: inserting at 1 in "abc" moves the three bytes "bc" and 0 up
  // by one. A text at MaxLength is refused above because this needs one more byte. The caret is
  // left to the caller.
  std::memmove(data + at + 1, data + at, static_cast<size_t>(n - at + 1));
  data[at] = c;
}

void EditBox::Erase(int at) {
  const int n = text.Length();
  if (at < 0 || at >= n) return;
  char* data = text.Data();
  // Moves the tail and its terminator down over the erased byte. The caret is left to the caller.
  std::memmove(data + at, data + at + 1, static_cast<size_t>(n - at));
}

void EditBox::MoveCaret(int) {
  ClampCaret();
  float sum = 0.0f;
  const int n = text.Length();
  for (int i = 0; i < n; ++i) sum += GlyphWidth(static_cast<unsigned char>(text.At(i))) + 1.0f;
  // The fit test adds one pixel per character: ten characters 9 wide count as 100 and lose the
  // last one in a rect 100 wide. At most one character goes per call, which is enough after a
  // single insertion.
  if (n > 0 && sum >= textRect.width) {
    Erase(n - 1);
    --caretIndex;
    ClampCaret();
  }
  float x = textRect.left;
  for (int i = 0; i < caretIndex; ++i) x += GlyphWidth(static_cast<unsigned char>(text.At(i)));
  caret[0] = {x, textRect.top, 0.5f, 1.0f, caretColour};
  caret[1] = {x, textRect.bottom, 0.5f, 1.0f, caretColour};
}

int EditBox::TranslateKey() {
  const uint16_t layout = platform::KeyboardLanguage();
  // The layout is asked for on every key, so a switch made while typing applies to the next
  // character.
  if (layout != keyboardLayout) {
    RebuildWidths();
    keyboardLayout = layout;
  }
  bool shift = false;
  // Shift is looked for in the whole repeated list before a key is taken, so its place among the
  // other codes does not matter.
  input::ForEachKey(keysRepeated_, keysLength_, [&shift](int code) {
    if (code == kScanLeftShift || code == kScanRightShift) shift = true;
    return !shift;
  });

  // The next entry of a list from its read position, past the modifier keys.
  auto next = [this](const uint8_t* list, int* position) {
    if (list == nullptr) return 0;
    while (*position < keysLength_ && list[*position] != 0) {
      // The position moves on before the modifier test, so modifiers are used up too; otherwise
      // the loop would stay on them.
      const int code = list[(*position)++];
      if (code != kScanLeftShift && code != kScanRightShift && code != kScanCapsLock) return code;
    }
    return 0;
  };
  int code = next(keysPressed_, &pressedPosition);
  if (code == 0) code = next(keysRepeated_, &repeatedPosition);
  if (code == 0) return 0;
  if (code == kScanEnter || code == kScanKeypadEnter) {
    // Editing is cleared before the callback, so the owner sees a box that is no longer being
    // typed in. The 0 returned then ends HandleKey's loop, and keys listed after Enter are
    // dropped.
    editing = 0;
    ResetBlink();
    if (onEditEnd) onEditEnd(this);
    return 0;
  }
  return LayoutForLanguage(keyboardLayout).Translate(code, shift);
}

void EditBox::HandleKey(const uint8_t* pressed, const uint8_t*, const uint8_t* repeated,
                        const uint8_t*, int length) {
  if (!editing) return;
  keysPressed_ = pressed;
  keysRepeated_ = repeated;
  keysLength_ = length;
  pressedPosition = 0;
  repeatedPosition = 0;
  // Each pass consumes one list entry, so the lists bound the loop.
  for (;;) {
    ClampCaret();
    const int ch = TranslateKey();
    if (ch == 0) break;
    const int n = text.Length();
    if (ch == kKeyBackspace) {
      if (caretIndex > 0) {
        Erase(caretIndex - 1);
        --caretIndex;
        MoveCaret(-1);
      }
    } else if (ch == kKeyEsc) {
      editing = 0;
    } else if (ch == kKeyHome) {
      caretIndex = 0;
      MoveCaret(0);
    } else if (ch == kKeyEnd) {
      caretIndex = n;
      MoveCaret(0);
    } else if (ch == kKeyLeft) {
      if (caretIndex > 0) {
        --caretIndex;
        MoveCaret(-1);
      }
    } else if (ch == kKeyRight) {
      if (caretIndex < n) {
        ++caretIndex;
        MoveCaret(1);
      }
    } else if (ch == kKeyDelete) {
      // No MoveCaret is needed: only text right of the caret changes, so its index and position
      // still hold.
      if (caretIndex < n) Erase(caretIndex);
    } else {
      if (mask.Length() > 0) {
        // With mask "999" a third digit is accepted and a fourth ends the loop. The breaks leave
        // through the cleanup at the end.
        if (n >= mask.Length()) break;
        const char place = mask.At(0);  // every place holds the same character
        if (place == '9' && !IsDigit(ch)) break;
        if (place == 'A' && IsDigit(ch)) break;
      }
      // The text buffer is full: refuse like the mask does.
      if (n >= core::FixedString::MaxLength) break;
      // A letter outside ASCII is a byte of the layout's code page.
      if (ch > 127) {
        const int page = CodePageForLanguage(keyboardLayout);
        NoteTypedCodePage(page);
        // The page changes before the insertion so that MoveCaret measures the new letter with the
        // right widths. If the font refuses the page, the byte is inserted all the same.
        SetCodePage(page);
      }
      Insert(caretIndex, static_cast<char>(ch));
      ++caretIndex;
      MoveCaret(1);
    }
  }
  // The lists belong to the caller and are borrowed for this call only.
  keysPressed_ = nullptr;
  keysRepeated_ = nullptr;
  keysLength_ = 0;
}

int EditBox::Create(const ControlDesc& base) {
  // Old parts go before the record is checked, so a refused record leaves the box without font and
  // background.
  background.reset();
  font.reset();
  const auto* desc = dynamic_cast<const EditBoxDesc*>(&base);
  if (desc == nullptr || desc->device == nullptr) return 0;
  device = desc->device;
  caretIndex = 0;
  onEditEnd = nullptr;

  keyboardLayout = platform::KeyboardLanguage();
  codePage = PlayerCodePage();
  FontDesc fontDesc;
  fontDesc.device = device;
  fontDesc.face = desc->face;
  fontDesc.size = desc->size;
  fontDesc.bold = desc->bold;
  fontDesc.codePage = codePage;
  font = std::make_unique<Font>();
  if (!font->Create(fontDesc)) return 0;

  editing = 0;
  visible = desc->visible;
  rect = desc->rect;
  relativeTextRect = desc->textRect;
  textRect = relativeTextRect.OffsetBy(rect);
  editingColour = desc->editingColour;
  idleColour = desc->idleColour;
  caretColour = desc->caretColour;

  mask = desc->mask;
  const int maskLength = mask.Length();
  if (maskLength > 0) {
    // "9999" is kept, while "99A" or an unknown character gives an empty mask, which means no
    // restriction.
    bool uniform = ValidMaskChar(mask.At(0));
    for (int i = 1; i < maskLength && uniform; ++i) uniform = mask.At(i) == mask.At(0);
    if (!uniform) mask = "";
  }

  // Must come before the default text is measured below.
  RebuildWidths();

  // OnCreate is the one bound through SetCallback, else the record's.
  const CreateCallback boundOnCreate = callbacks.onCreate;
  callbacks = input::WithoutCreate(desc->callbacks);
  callbacks.onCreate = boundOnCreate != nullptr ? boundOnCreate : desc->callbacks.onCreate;
  if (desc->hasBackground) {
    // Copies only the SpriteDesc part. Its callbacks are cleared so that the background does not
    // carry the box's own.
    SpriteDesc back = *desc;
    back.callbacks = ControlCallbacks{};
    background = std::make_unique<Sprite>();
    if (!background->Create(back)) return 0;
  }
  hint = desc->hint;
  hasHint = desc->hasHint;
  blinkTimer.Reset();

  text = desc->defaultText;
  float sum = 0.0f;
  for (int i = 0; i < text.Length(); ++i) {
    // Unlike MoveCaret this cuts as much as needed: in a rect 50 wide, characters 9 wide reach 50
    // at the fifth, so four stay.
    sum += GlyphWidth(static_cast<unsigned char>(text.At(i))) + 1.0f;
    if (sum >= textRect.width) {
      text.At(i) = 0;
      break;
    }
  }
  caretIndex = text.Length();
  MoveCaret(0);

  if (mask.Length() > 0) {
    // Cutting to the mask's length first keeps mask.At(i) in range below. One unfit character then
    // empties the whole text: "12a" under "999" becomes "".
    if (text.Length() > mask.Length()) text.At(mask.Length()) = 0;
    for (int i = 0; i < text.Length(); ++i) {
      if (!FitsMaskForDefault(mask.At(i), static_cast<unsigned char>(text.At(i)))) {
        text = "";
        break;
      }
    }
    caretIndex = text.Length();
    MoveCaret(0);
  }

  blinkPhase = 0.0;
  onEditEnd = desc->onEditEnd;
  // Called last, so the callback finds a finished box and what it changes is not overwritten.
  if (callbacks.onCreate) callbacks.onCreate(this);
  return 1;
}

int EditBox::Render(int keepTransforms) {
  if (!visible || device == nullptr) return 0;
  if (background) background->Render(keepTransforms);

  // Control characters have no glyph: leave them out of what is drawn
  // (a line feed would otherwise break the line).
  core::FixedString shown;
  int k = 0;
  for (int i = 0; i < text.Length(); ++i) {
    // Without the unsigned cast, bytes above 127 could be negative and fail the test below.
    const unsigned char c = static_cast<unsigned char>(text.At(i));
    if (c >= 32) shown.At(k++) = static_cast<char>(c);
  }
  if (font) font->DrawText(shown, textRect, editing ? editingColour : idleColour, kTextFlags);

  if (editing) {
    blinkPhase += blinkTimer.Elapsed();
    uint32_t colour = caretColour;
    if (blinkPhase > kCaretOnSeconds) colour = kCaretOffColour;
    // The colour is already chosen, so this frame still draws the dark caret and the next cycle
    // starts lit.
    if (blinkPhase > kCaretCycleSeconds) ResetBlink();
    caret[0].colour = colour;
    caret[1].colour = colour;
    device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    // The caret must show whatever depth is already stored at its pixels. The usual comparison is
    // put back after the draw; the other states stay as set here.
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    device->SetVertexShader(kCaretFvf);
    device->SetTexture(0, nullptr);
    device->SetTexture(1, nullptr);
    device->DrawPrimitiveUP(D3DPT_LINELIST, 1, caret, sizeof(CaretVertex));
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  }
  return callbacks.onRender ? callbacks.onRender(this) : 0;
}

int EditBox::HandleMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t*,
                         const uint8_t* released, const uint8_t* doubleClicked, int, int* x,
                         int* y, int*, MouseCursor* cursor) {
  if (!visible || x == nullptr || y == nullptr) return 0;
  const float px = static_cast<float>(*x);
  const float py = static_cast<float>(*y);
  int result = 0;
  if (input::Inside(rect, px, py)) {
    if (input::OfferHint(*this, cursor)) result = 1;
    if (callbacks.onHover) callbacks.onHover(this, px, py);
    // A double click is handled on its own below, so it does not also report onClick.
    if (input::Has(pressed) && !input::Has(doubleClicked)) {
      editing = 1;
      ResetBlink();
      // Recomputes the caret line for the current index; the mouse position does not choose the
      // index.
      MoveCaret(0);
      if (callbacks.onClick) callbacks.onClick(this, px, py);
    }
    if (input::Has(released) && callbacks.onRelease) callbacks.onRelease(this, px, py);
    if (input::Has(held) && callbacks.onHold) callbacks.onHold(this, px, py);
    if (input::Has(doubleClicked)) {
      editing = 1;
      ResetBlink();
      MoveCaret(0);
      if (callbacks.onDoubleClick) callbacks.onDoubleClick(this, px, py);
    }
  } else if (input::Has(pressed) || input::Has(doubleClicked) || input::Has(held)) {
    // The callback runs while editing is still set, unlike on Enter, and the flag is cleared
    // afterwards whatever the callback did.
    if (editing && onEditEnd) onEditEnd(this);
    editing = 0;
    ResetBlink();
  }
  return result;
}

void EditBox::Move(float dx, float dy) {
  // Render draws the caret only while editing, so the line left at the old place does not show.
  // The next click inside works it out again.
  editing = 0;
  Control::Move(dx, dy);
  textRect = relativeTextRect.OffsetBy(rect);
  if (background) background->Move(dx, dy);
}

void EditBox::SetPos(float x, float y) {
  editing = 0;
  Control::SetPos(x, y);
  textRect = relativeTextRect.OffsetBy(rect);
  if (background) background->SetRect(rect);
}

void EditBox::SetRect(const core::FloatRect& r) {
  Control::SetRect(r);
  textRect = relativeTextRect.OffsetBy(rect);
}

void EditBox::SetAlpha(float alpha) {
  if (background) background->SetAlpha(alpha);
  editingColour = WithAlpha(editingColour, alpha);
  idleColour = WithAlpha(idleColour, alpha);
}

void EditBox::Release() {
  // A null device and a cleared visible make Render return at once. An OnCreate bound earlier is
  // cleared too, so a later Create falls back on the record's unless one is bound again.
  device = nullptr;
  visible = 0;
  enabled = 0;
  callbacks = ControlCallbacks{};
  onEditEnd = nullptr;
  background.reset();
  font.reset();
}

}  // namespace ui
