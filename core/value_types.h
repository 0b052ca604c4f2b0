#pragma once
// Small value types shared by the whole program: text, layout rectangle,
// cursor list and stopwatch.

#include <cstddef>
#include <cstdint>
#include <utility>

namespace core {

// ---- FixedString ----
// A 260-byte text value, always zero-terminated, never allocating. Texts longer
// than 259 bytes are cut at 259: no operation writes past the buffer.
class FixedString {
 public:
  static constexpr int Capacity = 260;  // bytes of the buffer
  static constexpr int MaxLength = Capacity - 1;

  FixedString();                  // empty, all 260 bytes zero
  FixedString(const char* text);  // implicit on purpose: texts pass as FixedString
  FixedString(const FixedString& other);
  FixedString& operator=(const FixedString& other);
  FixedString& operator=(const char* text);
  ~FixedString();  // zero-fills

  // Copies a C string in (null gives the empty text); truncates at 259 bytes.
  FixedString& Assign(const char* text);
  FixedString& Assign(const FixedString& other);

  // Byte-wise comparison of the two texts.
  bool Equals(const FixedString& other) const;
  bool NotEquals(const FixedString& other) const;

  const char* CStr() const { return text_; }
  // Writable buffer of Capacity bytes for C routines that fill it; the last
  // byte is forced back to zero by every later FixedString operation.
  char* Data() { return text_; }
  int Length() const;  // bytes before the terminator

  // Byte at position i. Positions 0..258 reach the buffer; any other index
  // reaches a scratch byte that reads as zero, so a stray index cannot write
  // past the text or overwrite its terminator.
  char& At(int i);
  char At(int i) const;

  FixedString Concat(FixedString other) const;     // own text + other's
  FixedString ConcatText(const char* text) const;  // own text + C string
  FixedString& Append(FixedString other);          // appends; returns this
  FixedString& AppendText(const char* text);

 private:
  char text_[Capacity];
};
static_assert(sizeof(FixedString) == 260, "FixedString is written raw into records");

// ---- FloatRect ----
// Layout rectangle in design units (1024 x 768) or pixels. Kept normalised:
// left <= right, top <= bottom, width = right - left, height = bottom - top.
struct FloatRect {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  FloatRect() = default;
  FloatRect(float l, float t, float r, float b) { Set(l, t, r, b); }
  FloatRect(const FloatRect& other) { Assign(other); }
  FloatRect& operator=(const FloatRect& other) { return Assign(other); }

  // Stores the sides, swapping a pair only when strictly out of order.
  FloatRect& Set(float l, float t, float r, float b);
  FloatRect& Assign(const FloatRect& other);
  // A copy moved by the other rectangle's left and top.
  FloatRect OffsetBy(const FloatRect& other) const;
  // A copy with x values times sx and y values times sy, normalised.
  FloatRect Scale(float sx, float sy) const;
  FloatRect Translate(float dx, float dy) const;
};
static_assert(sizeof(FloatRect) == 24);

// ---- List ----
// Doubly linked list with a cursor; a node owns a copy of its element.
template <typename E>
struct ListNode {
  E element;
  ListNode* prev = nullptr;
  ListNode* next = nullptr;
};

template <typename E>
class List {
 public:
  using Node = ListNode<E>;

  Node* first = nullptr;
  Node* last = nullptr;
  Node* current = nullptr;  // the cursor
  int count = 0;
  int index = 0;  // position of current; -1 after the list was emptied

  List() = default;
  List(const List& other) { CopyFrom(other); }
  List& operator=(const List& other);
  ~List() { ClearAll(); }

  // Appends a copy at the end and makes it current. Always true.
  bool PushBack(E element);
  // Makes node n current and returns it; n outside 0..count-1 returns the
  // current node and changes nothing.
  Node* GoTo(int n);
  // Moves the cursor; origin 0 from the start, 1 forward from the current
  // node, 2 back from the end. False (cursor kept) when out of range.
  bool Seek(int n, int origin);
  // Seeks like Seek (any other origin: the current node), then removes it.
  bool RemoveAt(int n, int origin);
  void ClearAll();

  // Element of the current node, or null when the list is empty.
  E* Current() { return current ? &current->element : nullptr; }

 private:
  Node* Walk(Node* from, int steps, bool forward) const;
  void CopyFrom(const List& other);
};

using StringList = List<FixedString>;

// ---- Timer ----
// Stopwatch on the monotonic clock.
class Timer {
 public:
  Timer();                    // reads the tick length, then Reset
  double Elapsed();           // s since the previous Elapsed or Reset; restarts that interval
  double SinceReset() const;  // s since the last Reset; changes nothing
  void Reset();

  int64_t lastReading = 0;
  int64_t resetReading = 0;
  double secondsPerTick = 0.0;
};

}  // namespace core

#include "core/value_types_list.inl"
