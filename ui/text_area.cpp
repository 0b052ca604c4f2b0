/*
 * Breaks added text into rows that fit the text rectangle and shows a window of them starting at
 * row top. AddLine and AppendText feed Wrap, which measures words with the font, fills a fixed
 * array of lines and sets the scroll bar's range to match. The scroll position lives both in top
 * and in the bar's value: mouse handling reads the bar first, so code that changes top by wheel or
 * key writes it back through SetScrollValue. Create must come before any text, since it clears the
 * lines and makes the font used for measuring.
 */
#include "ui/text_area.h"

#include "ui/label.h"
#include "ui/widget_input.h"

namespace ui {
namespace {

constexpr int kScanHome = 199;
constexpr int kScanUp = 200;
constexpr int kScanEnd = 207;
constexpr int kScanDown = 208;
constexpr int kLineTextFlags = 4;

// Splits text into words; a word keeps the spaces in front of it, and
// spaces after the last word are dropped.
void SplitWords(const char* text, core::StringList* words) {
  const char* p = text;
  while (*p != 0) {
    // The start lies before the spaces, so they become part of the word: "  ab cd " gives "  ab"
    // and " cd". Only the space separates; a tab or line break stays inside its word.
    const char* start = p;
    while (*p == ' ') ++p;
    if (*p == 0) break;
    while (*p != 0 && *p != ' ') ++p;
    core::FixedString word;
    // Words longer than a line buffer keep their first 259 bytes.
    const size_t n = static_cast<size_t>(p - start);
    const size_t keep = n < static_cast<size_t>(core::FixedString::MaxLength)
                            ? n
                            : static_cast<size_t>(core::FixedString::MaxLength);
    for (size_t i = 0; i < keep; ++i) word.At(static_cast<int>(i)) = start[i];
    words->PushBack(word);
  }
}

}  // namespace

// With this default Create arrives at rows 24 pixels high.
TextAreaDesc::TextAreaDesc() { font.size = 20; }

TextArea::TextArea() = default;
TextArea::~TextArea() { Release(); }

float TextArea::Width(const char* text) const {
  // Without a font all text measures 0, so Wrap sees no reason to break it.
  if (!font) return 0.0f;
  float w = 0.0f, h = 0.0f;
  font->renderer.MeasureText(text, &w, &h);
  return w;
}

// Needed after each change of top made outside the bar; otherwise the next HandleMouse would copy
// the bar's old value over it.
void TextArea::SetScrollValue(int v) {
  if (scrollBar) scrollBar->SetValue(static_cast<float>(v));
}

int TextArea::Create(const ControlDesc& base) {
  const auto* desc = dynamic_cast<const TextAreaDesc*>(&base);
  // Checked before anything is dropped, so a wrong record leaves the existing text and parts in
  // place, unlike in Slayder::Create.
  if (desc == nullptr || desc->device == nullptr) return 0;
  background.reset();
  font.reset();
  scrollBar.reset();
  Clear();
  rows = 0;
  keyboardFocus = 0;

  rect = desc->rect;
  scrollBarRect = desc->scrollBar.rect;
  relativeTextArea = desc->textArea;
  textArea = relativeTextArea.OffsetBy(rect);

  if (desc->hasScrollBar) {
    // Works on a copy: the bar is created with a screen rect, while scrollBarRect stays relative
    // for later moves. It is forced visible because the area's own flag already decides whether it
    // is drawn.
    SlayderDesc bar = desc->scrollBar;
    bar.device = desc->device;
    bar.visible = 1;
    bar.rect = scrollBarRect.OffsetBy(rect);
    scrollBar = std::make_unique<Slayder>();
    if (!scrollBar->Create(bar)) return 0;
  }
  callbacks = input::WithoutCreate(desc->callbacks);
  if (desc->hasBackground) {
    SpriteDesc back = *desc;
    back.callbacks = ControlCallbacks{};
    background = std::make_unique<Sprite>();
    if (!background->Create(back)) return 0;
  }
  rowHeight = static_cast<float>(desc->font.size + 4);
  // Counts whole rows: 100 pixels at 24 each give 4, and the remaining 4 pixels stay empty.
  rows = rowHeight > 0.0f ? static_cast<int>(textArea.height / rowHeight) : 0;

  FontDesc fontDesc = desc->font;
  fontDesc.device = desc->device;
  font = std::make_unique<Font>();
  if (!font->Create(fontDesc)) return 0;

  hint = desc->hint;
  hasHint = desc->hasHint;
  visible = desc->visible;
  indent = desc->indent;
  textColour = desc->textColour;
  // Set and called at the very end, when font, indent and row count are known, so the handler can
  // already add text.
  callbacks.onCreate = desc->callbacks.onCreate;
  if (callbacks.onCreate) callbacks.onCreate(this);
  return 1;
}

void TextArea::Clear() {
  for (auto& line : lines) line = "";
  for (bool& c : continued) c = false;
  lineCount = 0;
  top = 0;
  currentLine = 0;
  currentLineLength = 0;
  if (scrollBar) scrollBar->SetRange(0.0f, 0.0f);
}

// line holds the text already on the current row and is collected here; it goes into lines when
// the row is closed or the words run out. Once the last row is full, the remaining words are
// dropped.
void TextArea::Wrap(core::FixedString line, const char* text) {
  core::StringList words;
  SplitWords(text != nullptr ? text : "", &words);
  // The indent is taken from both sides: 300 wide with an indent of 10 leaves 280.
  const float available = textArea.width - 2.0f * static_cast<float>(indent);
  bool full = false;

  // Closes the current line; false when it was the last one there can be.
  auto nextLine = [&]() {
    currentLineLength = 0;
    if (currentLine >= kMaxLines - 1) return false;
    ++currentLine;
    lines[currentLine] = "";
    continued[currentLine] = true;
    line = "";
    return true;
  };

  bool more = words.count > 0 && words.GoTo(0) != nullptr;
  for (; more && !full; more = words.Seek(1, 1)) {
    const core::FixedString word = *words.Current();
    for (;;) {
      // The comparison is strict, so a word that would fill the row exactly wraps: with 280
      // available, 200 used and 80 needed, it goes to the next row.
      if (available > Width(line.CStr()) + Width(word.CStr())) {
        line.Append(word);
        currentLineLength += word.Length();
        break;
      }
      if (currentLineLength != 0) {
        // Closes the row and tries the same word again. The length is then 0, so the second pass
        // either appends the word or treats it as too wide, and the loop ends.
        lines[currentLine] = line;
        if (!nextLine()) full = true;
        if (full) break;
        continue;  // the same word on the fresh line
      }
      // One word wider than a whole line stays unbroken on its own line.
      lines[currentLine] = word;
      if (!nextLine()) full = true;
      break;
    }
  }
  // When full, the last row was already stored before nextLine refused.
  if (!full) lines[currentLine] = line;
  lineCount = currentLine + 1;
  if (scrollBar) {
    // The largest value is the last useful first row: 10 lines with 4 visible give 0 to 6. If
    // everything fits, the range is 0 to 0. The value is kept where it still fits, so adding text
    // does not scroll the view.
    scrollBar->SetRange(0.0f, lineCount > rows ? static_cast<float>(lineCount - rows) : 0.0f);
  }
}

void TextArea::AddLine(const char* text) {
  if (lineCount >= kMaxLines) return;
  // A length of 0 means the current row holds no words and is used again. That is so at the start,
  // after an empty text, and on the fresh row opened behind an overwide word.
  if (currentLineLength != 0) {
    if (currentLine >= kMaxLines - 1) return;
    ++currentLine;
    currentLineLength = 0;
  }
  // Marks the first row of a paragraph, whose leading spaces DrawnText keeps. A reused row may
  // still carry the mark of a continuation.
  continued[currentLine] = false;
  Wrap(core::FixedString(), text);
}

void TextArea::AppendText(const char* text) {
  if (lineCount >= kMaxLines) return;
  // Continues the current row after one space, so "ab" followed by "cd" reads "ab cd", and wraps
  // from there.
  Wrap(lines[currentLine].ConcatText(" "), text);
}

// A word that wrapped still has its separating space in front; skipping it here lines the row up
// at the left while the stored text stays whole. The pointer leads into lines and is good until
// that row changes.
const char* TextArea::DrawnText(int i) const {
  if (i < 0 || i >= kMaxLines) return "";
  const char* text = lines[i].CStr();
  if (continued[i])
    while (*text == ' ') ++text;
  return text;
}

int TextArea::Render(int keepTransforms) {
  if (!visible) return 0;
  if (background) background->Render(keepTransforms);
  if (scrollBar) scrollBar->Render(keepTransforms);
  for (int i = top; i < top + rows && i < lineCount; ++i) {
    const float lineTop = textArea.top + static_cast<float>(i - top) * rowHeight;
    const core::FloatRect r(textArea.left + static_cast<float>(indent), lineTop,
                            textArea.right - static_cast<float>(indent), lineTop + rowHeight);
    if (font) font->DrawText(core::FixedString(DrawnText(i)), r, textColour, kLineTextFlags);
  }
  return callbacks.onRender ? callbacks.onRender(this) : 0;
}

int TextArea::HandleMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                          const uint8_t* released, const uint8_t* doubleClicked, int listLength,
                          int* x, int* y, int* wheel, MouseCursor* cursor) {
  if (!visible || x == nullptr || y == nullptr) return 0;
  int result = 0;
  if (scrollBar) {
    result = scrollBar->HandleMouse(pressed, held, repeated, released, doubleClicked, listLength,
                                    x, y, wheel, cursor);
    // The bar moves in fractions and the text in whole rows, so 3.9 still shows row 3 first.
    top = static_cast<int>(scrollBar->value);
  }
  // Read after the bar has had its turn, since a drag there puts the pointer back on the thumb.
  const float px = static_cast<float>(*x);
  const float py = static_cast<float>(*y);
  const float wheelNow = wheel != nullptr ? static_cast<float>(*wheel) : lastWheel;
  if (!input::Inside(rect, px, py)) {
    if (input::Has(pressed) || input::Has(held) || input::Has(doubleClicked)) keyboardFocus = 0;
  } else {
    if (input::OfferHint(*this, cursor)) result = 1;
    if (input::Inside(textArea, px, py)) {
      // One row for each 120 units, upwards when the total rises: 240 more takes 2 off top. A
      // change below 120 in one call moves nothing.
      top += static_cast<int>((lastWheel - wheelNow) / 120.0f);
      // The order matters: 2 lines in 4 rows give -2 here, which the next check turns into 0.
      if (top + rows > lineCount) top = lineCount - rows;
      if (top < 0) top = 0;
      SetScrollValue(top);
    }
    if (callbacks.onHover) callbacks.onHover(this, px, py);
    if (input::Has(pressed) && !input::Has(doubleClicked)) {
      keyboardFocus = 1;
      if (callbacks.onClick) callbacks.onClick(this, px, py);
    }
    if (input::Has(released) && callbacks.onRelease) callbacks.onRelease(this, px, py);
    // Holding is enough for focus, so a button pressed elsewhere and moved in takes it. Outside,
    // holding likewise gives it up.
    if (input::Has(held)) {
      keyboardFocus = 1;
      if (callbacks.onHold) callbacks.onHold(this, px, py);
    }
    if (input::Has(doubleClicked)) {
      keyboardFocus = 1;
      if (callbacks.onDoubleClick) callbacks.onDoubleClick(this, px, py);
    }
  }
  *x = static_cast<int>(px);
  *y = static_cast<int>(py);
  lastWheel = wheelNow;
  return result;
}

// Moves top directly and lets the bar follow; keys are not passed on to the bar. Unlike in the
// slider, Home and End also act on repeats.
void TextArea::HandleKey(const uint8_t* pressed, const uint8_t*, const uint8_t* repeated,
                         const uint8_t*, int length) {
  if (!keyboardFocus || lineCount <= 0) return;
  auto key = [&](int code) {
    switch (code) {
      case kScanHome: top = 0; break;
      case kScanUp:
        if (top > 0) --top;
        break;
      case kScanEnd:
        // Shows the last full page: 10 lines with 4 rows give 6. If the end is already in view,
        // top stays.
        if (top + rows < lineCount) top = lineCount - rows < 0 ? 0 : lineCount - rows;
        break;
      case kScanDown:
        if (top + rows < lineCount) ++top;
        break;
      // Other keys leave before the bar is touched.
      default: return true;
    }
    SetScrollValue(top);
    return true;
  };
  input::ForEachKey(pressed, length, key);
  input::ForEachKey(repeated, length, key);
}

void TextArea::Move(float dx, float dy) {
  Control::Move(dx, dy);
  textArea = relativeTextArea.OffsetBy(rect);
  if (background) background->Move(dx, dy);
  if (scrollBar) scrollBar->Move(dx, dy);
}

void TextArea::SetPos(float x, float y) {
  Control::SetPos(x, y);
  textArea = relativeTextArea.OffsetBy(rect);
  if (background) background->SetPos(x, y);
  // The bar's size is unchanged, so Slayder::SetRect scales its parts by 1 and merely moves them.
  if (scrollBar) scrollBar->SetRect(scrollBarRect.OffsetBy(rect));
}

// Only the background takes the new size; bar and text rectangle keep theirs and follow the
// corner. Row count and line breaks stay as they were.
void TextArea::SetRect(const core::FloatRect& r) {
  Control::SetRect(r);
  if (background) background->SetRect(r);
  if (scrollBar) scrollBar->SetRect(scrollBarRect.OffsetBy(rect));
  textArea = relativeTextArea.OffsetBy(rect);
}

void TextArea::SetAlpha(float alpha) {
  if (background) background->SetAlpha(alpha);
  if (scrollBar) scrollBar->SetAlpha(alpha);
  // Text has no material, so its opacity is carried in the colour handed to DrawText.
  textColour = WithAlpha(textColour, alpha);
}

void TextArea::Release() {
  background.reset();
  scrollBar.reset();
  font.reset();
  // Runs after the bar is gone, so it resets just the lines and counters.
  Clear();
}

}  // namespace ui
