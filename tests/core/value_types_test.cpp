/*
 * Pins down edge cases of the value types with tables of inputs and expected results. FixedString
 * cuts text at 259 characters and keeps the rest of its buffer zero, FloatRect orders its edges
 * and derives its size, and List moves a cursor made of index and current. Rows of the List tables
 * share one list, so a row starts where the previous one left the cursor. Timer readings are held
 * against bounds, not fixed times.
 */
#include "core/value_types.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

using core::FixedString;
using core::FloatRect;
using core::List;

namespace {

std::string Repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

// Every byte after the text must stay zero: records carry the buffer raw.
bool ZeroAfterText(const FixedString& s) {
  const char* bytes = s.CStr();
  for (int i = s.Length(); i < FixedString::Capacity; ++i) {
    if (bytes[i] != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

TEST(FixedString, AssignCutsAt259) {
  struct Case {
    int length;
    int kept;
  } cases[] = {{0, 0}, {1, 1}, {258, 258}, {259, 259}, {260, 259}, {1000, 259}};
  for (const Case& c : cases) {
    std::string text = Repeat('a', c.length);
    FixedString s(text.c_str());
    EXPECT_EQ(s.Length(), c.kept) << c.length;
    EXPECT_EQ(std::string(s.CStr()), text.substr(0, static_cast<size_t>(c.kept)));
    EXPECT_TRUE(ZeroAfterText(s));
  }
}

// The four ways to join must agree: 200 and 59 fit exactly, 200 and 60 lose the final r, and a
// full left side takes nothing more. Concat and ConcatText return a new string, while Append and
// AppendText change their own.
TEST(FixedString, ConcatenationStopsAt259) {
  struct Case {
    int left;
    int right;
    int expected;
  } cases[] = {{0, 0, 0},      {100, 100, 200}, {200, 59, 259},
               {200, 60, 259}, {259, 1, 259},   {259, 259, 259}};
  for (const Case& c : cases) {
    FixedString left(Repeat('l', c.left).c_str());
    FixedString right(Repeat('r', c.right).c_str());
    std::string expected = (Repeat('l', c.left) + Repeat('r', c.right)).substr(0, 259);

    EXPECT_EQ(std::string(left.Concat(right).CStr()), expected);
    EXPECT_EQ(std::string(left.ConcatText(right.CStr()).CStr()), expected);
    FixedString appended = left;
    appended.Append(right);
    EXPECT_EQ(std::string(appended.CStr()), expected);
    FixedString appendedText = left;
    appendedText.AppendText(right.CStr());
    EXPECT_EQ(appendedText.Length(), c.expected);
    EXPECT_TRUE(ZeroAfterText(appendedText));
    EXPECT_EQ(std::string(left.CStr()), Repeat('l', c.left)) << "Concat left its source alone";
  }
}

TEST(FixedString, SelfAppendAndSelfAssign) {
  FixedString s("abc");
  // The source is the string's own buffer, so a copy that ran until it met the terminator could
  // chase its own output.
  s.AppendText(s.CStr());
  EXPECT_STREQ(s.CStr(), "abcabc");
  // Source and target overlap: from offset 2 of abcabc the text is cabc, which has to move down
  // intact.
  s.Assign(s.CStr() + 2);
  EXPECT_STREQ(s.CStr(), "cabc");
  s = s;
  EXPECT_STREQ(s.CStr(), "cabc");
}

TEST(FixedString, ComparisonAndNull) {
  EXPECT_TRUE(FixedString("abc").Equals("abc"));
  EXPECT_FALSE(FixedString("abc").Equals("abd"));
  EXPECT_TRUE(FixedString("").Equals(FixedString()));
  EXPECT_TRUE(FixedString("a").NotEquals(""));
  // A null pointer counts as empty text, both here and when appending.
  EXPECT_EQ(FixedString(static_cast<const char*>(nullptr)).Length(), 0);
  EXPECT_EQ(FixedString("x").AppendText(nullptr).Length(), 1);
}

TEST(FixedString, AtOutsideTheTextNeverReachesTheTerminator) {
  FixedString s(Repeat('z', 300).c_str());
  // These stray writes must leave the text and its terminator alone, and the q they store must not
  // show up when At(5000) is read later.
  s.At(259) = 'q';
  s.At(1000) = 'q';
  s.At(-1) = 'q';
  EXPECT_EQ(s.Length(), 259);
  EXPECT_EQ(s.CStr()[259], 0);
  EXPECT_EQ(s.At(5000), 0);
  s.At(0) = 'A';
  EXPECT_EQ(s.CStr()[0], 'A');
}

TEST(FloatRect, SetNormalises) {
  struct Case {
    float l, t, r, b;
    float el, et, er, eb, ew, eh;
  } cases[] = {
      {10, 20, 5, 8, 5, 8, 10, 20, 5, 12},
      {0, 0, 100, 50, 0, 0, 100, 50, 100, 50},
      {3, 3, 3, 3, 3, 3, 3, 3, 0, 0},
      {-1, 5, -4, -5, -4, -5, -1, 5, 3, 10},
  };
  for (const Case& c : cases) {
    FloatRect r;
    // Swapped edges are put in order: left 10 and right 5 become 5 and 10, with width 5 and not
    // -5.
    r.Set(c.l, c.t, c.r, c.b);
    EXPECT_EQ(r.left, c.el);
    EXPECT_EQ(r.top, c.et);
    EXPECT_EQ(r.right, c.er);
    EXPECT_EQ(r.bottom, c.eb);
    EXPECT_EQ(r.width, c.ew);
    EXPECT_EQ(r.height, c.eh);
  }
}

TEST(FloatRect, ScaleTranslateOffset) {
  FloatRect r(-300, -300, 300, 300);
  FloatRect scaled = r.Scale(2.0f, 0.5f);
  EXPECT_EQ(scaled.left, -600);
  EXPECT_EQ(scaled.bottom, 150);
  EXPECT_EQ(scaled.width, 1200);
  EXPECT_EQ(scaled.height, 300);

  // Scaling multiplies the edges about the origin, and a negative factor swaps them: top 2 and
  // bottom 6 times -2 give -4 and -12, stored as top -12 and bottom -4.
  FloatRect flipped = FloatRect(1, 2, 3, 6).Scale(-1.0f, -2.0f);
  EXPECT_EQ(flipped.left, -3);
  EXPECT_EQ(flipped.right, -1);
  EXPECT_EQ(flipped.top, -12);
  EXPECT_EQ(flipped.bottom, -4);
  EXPECT_EQ(flipped.height, 8);

  FloatRect moved = FloatRect(0, 0, 10, 10).Translate(5, -5);
  EXPECT_EQ(moved.left, 5);
  EXPECT_EQ(moved.top, -5);
  EXPECT_EQ(moved.width, 10);

  // Only the argument's left and top count as the offset: right becomes 2 + 100 = 102.
  FloatRect placed = FloatRect(1, 1, 2, 2).OffsetBy(FloatRect(100, 200, 300, 400));
  EXPECT_EQ(placed.left, 101);
  EXPECT_EQ(placed.top, 201);
  EXPECT_EQ(placed.right, 102);
  EXPECT_EQ(placed.bottom, 202);

  // Writing the fields directly skips the ordering done by Set; copying restores it, so 9 and 1
  // become left 1 and width 8.
  FloatRect raw;
  raw.left = 9;
  raw.right = 1;
  FloatRect copy(raw);
  EXPECT_EQ(copy.left, 1);
  EXPECT_EQ(copy.width, 8);
}

namespace {

List<int> Numbers(int n) {
  List<int> list;
  for (int i = 0; i < n; ++i) {
    list.PushBack(i * 10);
  }
  return list;
}

// Numbers fills its lists with multiples of ten, so -999 marks a missing node without matching an
// element.
int CurrentValue(const List<int>& list) { return list.current ? list.current->element : -999; }

}  // namespace

TEST(List, PushBackKeepsIndexAtTheEnd) {
  List<int> list;
  EXPECT_EQ(list.count, 0);
  // A new list has index 0 but ClearAll leaves -1, so index 0 alone does not prove there is an
  // element.
  EXPECT_EQ(list.index, 0);
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(list.PushBack(i));
    EXPECT_EQ(list.index, list.count - 1);
    EXPECT_EQ(CurrentValue(list), i);
  }
  list.ClearAll();
  EXPECT_EQ(list.index, -1);
  EXPECT_EQ(list.first, nullptr);
  list.PushBack(7);
  EXPECT_EQ(list.index, 0);
  EXPECT_EQ(list.first, list.last);
}

TEST(List, GoToFromEitherKnownNode) {
  List<int> list = Numbers(10);
  // The cursor starts at 9 and is moved both backwards and forwards. The last two rows are out of
  // range and leave it at 9.
  struct Case {
    int n;
    int index;
    int value;
  } cases[] = {{3, 3, 30}, {8, 8, 80}, {7, 7, 70},  {1, 1, 10},
               {0, 0, 0},  {9, 9, 90}, {10, 9, 90}, {-1, 9, 90}};
  for (const Case& c : cases) {
    list.GoTo(c.n);
    EXPECT_EQ(list.index, c.index) << c.n;
    EXPECT_EQ(CurrentValue(list), c.value) << c.n;
  }
}

TEST(List, SeekOrigins) {
  List<int> list = Numbers(6);
  // Origin 0 counts from the first node, 1 from the cursor and 2 backwards from the last, so {2,
  // 2} gives 5 - 2 = 3. A step past either end returns false and leaves the cursor; origin 7
  // returns true without moving it.
  struct Case {
    int n;
    int origin;
    bool ok;
    int index;
  } cases[] = {
      {2, 0, true, 2}, {1, 1, true, 3}, {2, 1, true, 5},  {1, 1, false, 5}, {0, 2, true, 5},
      {2, 2, true, 3}, {5, 2, true, 0}, {6, 2, false, 0}, {6, 0, false, 0}, {0, 1, true, 0},
      {4, 0, true, 4}, {1, 2, true, 4}, {0, 0, true, 0},  {3, 7, true, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(list.Seek(c.n, c.origin), c.ok) << c.n << "," << c.origin;
    EXPECT_EQ(list.index, c.index) << c.n << "," << c.origin;
    EXPECT_EQ(CurrentValue(list), c.index * 10);
  }
  List<int> empty;
  EXPECT_TRUE(empty.Seek(0, 1));
}

TEST(List, RemoveAtKeepsLinksAndCursor) {
  List<int> list = Numbers(5);       // 0 10 20 30 40
  EXPECT_TRUE(list.RemoveAt(2, 0));  // middle: cursor on the follower, same index
  EXPECT_EQ(list.index, 2);
  EXPECT_EQ(CurrentValue(list), 30);
  EXPECT_TRUE(list.RemoveAt(0, 0));  // first
  EXPECT_EQ(list.index, 0);
  EXPECT_EQ(CurrentValue(list), 10);
  // Origin 2 counts from the end, so 0 means the last node, 40. It has no follower, and the cursor
  // falls back to 30.
  EXPECT_TRUE(list.RemoveAt(0, 2));  // last
  EXPECT_EQ(list.index, 1);
  EXPECT_EQ(CurrentValue(list), 30);
  EXPECT_FALSE(list.RemoveAt(5, 0));
  EXPECT_EQ(list.count, 2);

  // Links both ways are intact.
  EXPECT_EQ(list.first->element, 10);
  EXPECT_EQ(list.first->next->element, 30);
  EXPECT_EQ(list.last->prev, list.first);
  EXPECT_EQ(list.first->prev, nullptr);
  EXPECT_EQ(list.last->next, nullptr);

  List<int> two = Numbers(2);
  EXPECT_TRUE(two.RemoveAt(1, 0));
  EXPECT_EQ(two.index, 0);
  EXPECT_EQ(CurrentValue(two), 0);
  EXPECT_TRUE(two.RemoveAt(0, 0));
  // Removing the only node left puts the cursor at -1, as ClearAll does, and a further removal
  // fails.
  EXPECT_EQ(two.index, -1);
  EXPECT_EQ(two.count, 0);
  EXPECT_FALSE(two.RemoveAt(0, 0));
}

TEST(List, CopyIsDeepAndKeepsCursor) {
  core::StringList names;
  names.PushBack("one");
  names.PushBack("two");
  names.PushBack("three");
  names.GoTo(1);
  core::StringList copy(names);
  // Clearing the source before the checks shows that the copy owns its nodes.
  names.ClearAll();
  ASSERT_EQ(copy.count, 3);
  EXPECT_EQ(copy.index, 1);
  EXPECT_STREQ(copy.Current()->CStr(), "two");
  EXPECT_STREQ(copy.last->element.CStr(), "three");
}

// Each reading is held between two readings of the same clock taken here,
// so a thread held up anywhere widens the bounds instead of failing them.
TEST(Timer, ElapsedMeasuresSinceThePreviousCall) {
  using Clock = std::chrono::steady_clock;
  // Both sides count the same nanoseconds; the slack covers their rounding.
  constexpr double kSlack = 1e-9;
  auto seconds = [](Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
  };
  const auto beforeStart = Clock::now();
  core::Timer timer;
  const auto started = Clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const auto beforeFirst = Clock::now();
  const double first = timer.Elapsed();
  const auto afterFirst = Clock::now();
  const double second = timer.Elapsed();
  const auto afterSecond = Clock::now();
  // The span from started to beforeFirst lies inside the timer's own interval and sets the least
  // it may read; beforeStart to afterFirst encloses it and sets the most.
  EXPECT_GE(first, seconds(started, beforeFirst) - kSlack);
  EXPECT_LE(first, seconds(beforeStart, afterFirst) + kSlack);
  // From the first call, not from the start.
  EXPECT_LE(second, seconds(beforeFirst, afterSecond) + kSlack);
  // Elapsed does not restart this count, which still covers the 30 ms sleep and both calls.
  EXPECT_GE(timer.SinceReset(), seconds(started, afterSecond) - kSlack);
  const auto beforeReset = Clock::now();
  timer.Reset();
  const double sinceReset = timer.SinceReset();
  EXPECT_LE(sinceReset, seconds(beforeReset, Clock::now()) + kSlack);
}
