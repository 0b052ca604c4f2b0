/*
 * Implements the text, rectangle and stopwatch values. C strings enter a FixedString through
 * CopyCut, which cuts and terminates them. The rectangle methods all end in Set, which orders the
 * sides and derives the size. Timer keeps two readings of one counter, so a short interval and a
 * running total can be measured side by side.
 */
#include "core/value_types.h"

#include <cstring>

#include "platform/clock.h"

namespace core {

namespace {

// Copies at most `room` bytes of text to dest and terminates it; the rest of
// the buffer keeps its zero fill.
void CopyCut(char* dest, int room, const char* text) {
  // room leaves out the terminator, so dest must hold room + 1 bytes: room 3 turns abcdef into abc
  // and a zero. With room 0 only the terminator is written, below 0 nothing.
  if (!text || room <= 0) {
    if (room >= 0) {
      dest[0] = '\0';
    }
    return;
  }
  size_t n = strnlen(text, static_cast<size_t>(room));
  std::memmove(dest, text, n);
  dest[n] = '\0';
}

}  // namespace

FixedString::FixedString() { std::memset(text_, 0, sizeof text_); }

FixedString::FixedString(const char* text) : FixedString() { Assign(text); }

FixedString::FixedString(const FixedString& other) {
  std::memcpy(text_, other.text_, sizeof text_);
}

FixedString& FixedString::operator=(const FixedString& other) { return Assign(other); }

FixedString& FixedString::operator=(const char* text) { return Assign(text); }

FixedString::~FixedString() { std::memset(text_, 0, sizeof text_); }

FixedString& FixedString::Assign(const char* text) {
  char source[Capacity];
  // From text_ + 10, for example, the room passed on is 249, which ends the copy before the
  // buffer's last byte.
  if (text >= text_ && text < text_ + Capacity) {
    // A part of its own text: copy it out before the buffer is cleared.
    CopyCut(source, static_cast<int>(text_ + MaxLength - text), text);
    text = source;
  }
  std::memset(text_, 0, sizeof text_);
  CopyCut(text_, MaxLength, text);
  return *this;
}

FixedString& FixedString::Assign(const FixedString& other) {
  if (this != &other) {
    std::memcpy(text_, other.text_, sizeof text_);
  }
  // Data() lets callers fill the last byte too, so the terminator is set again even on
  // self-assignment.
  text_[MaxLength] = '\0';
  return *this;
}

bool FixedString::Equals(const FixedString& other) const {
  return std::strncmp(text_, other.text_, Capacity) == 0;
}

bool FixedString::NotEquals(const FixedString& other) const { return !Equals(other); }

int FixedString::Length() const { return static_cast<int>(strnlen(text_, MaxLength)); }

char& FixedString::At(int i) {
  if (i >= 0 && i < MaxLength) {
    return text_[i];
  }
  thread_local char scratch;
  // Cleared on each stray access, so a value written through an earlier one is not read back.
  scratch = '\0';
  return scratch;
}

char FixedString::At(int i) const { return (i >= 0 && i < MaxLength) ? text_[i] : '\0'; }

FixedString FixedString::Concat(FixedString other) const {
  FixedString result(*this);
  result.Append(other);
  return result;
}

FixedString FixedString::ConcatText(const char* text) const {
  FixedString result(*this);
  result.AppendText(text);
  return result;
}

FixedString& FixedString::Append(FixedString other) { return AppendText(other.text_); }

FixedString& FixedString::AppendText(const char* text) {
  text_[MaxLength] = '\0';
  // A text of 250 bytes leaves room for 9 more; a full one leaves room 0 and stays unchanged.
  int length = Length();
  if (text >= text_ && text < text_ + Capacity) {
    FixedString copy(text);  // appending a part of itself
    CopyCut(text_ + length, MaxLength - length, copy.text_);
  } else {
    CopyCut(text_ + length, MaxLength - length, text);
  }
  return *this;
}

FloatRect& FloatRect::Set(float l, float t, float r, float b) {
  left = l;
  top = t;
  right = r;
  bottom = b;
  // Set(10, 0, 4, 5) gives left 4, right 10 and width 6.
  if (left > right) {
    std::swap(left, right);
  }
  if (top > bottom) {
    std::swap(top, bottom);
  }
  width = right - left;
  height = bottom - top;
  return *this;
}

FloatRect& FloatRect::Assign(const FloatRect& other) {
  return Set(other.left, other.top, other.right, other.bottom);
}

FloatRect FloatRect::OffsetBy(const FloatRect& other) const {
  return FloatRect(left + other.left, top + other.top, right + other.left, bottom + other.top);
}

FloatRect FloatRect::Scale(float sx, float sy) const {
  // A negative factor mirrors the sides and Set swaps them: 2 and 5 times -1 give left -5 and
  // right -2.
  return FloatRect(left * sx, top * sy, right * sx, bottom * sy);
}

FloatRect FloatRect::Translate(float dx, float dy) const {
  return FloatRect(left + dx, top + dy, right + dx, bottom + dy);
}

Timer::Timer() : secondsPerTick(platform::SecondsPerTick()) { Reset(); }

double Timer::Elapsed() {
  int64_t now = platform::CounterNow();
  double seconds = static_cast<double>(now - lastReading) * secondsPerTick;
  // The same reading ends this interval and starts the next, so no ticks are lost between two
  // calls.
  lastReading = now;
  return seconds;
}

double Timer::SinceReset() const {
  return static_cast<double>(platform::CounterNow() - resetReading) * secondsPerTick;
}

void Timer::Reset() {
  resetReading = platform::CounterNow();
  lastReading = resetReading;
}

}  // namespace core
