/*
 * Pins down the byte layout of the rule records, the table catalogue, the packing of colours and
 * the contact and trace lists of a ball. The layout tests write a named field and read raw bytes
 * back at a fixed offset, so a moved or resized member fails here even though everything still
 * compiles. The catalogue test runs one body over a row of expected values per table type. The
 * ball tests drive BallState through its own methods, presetting TraceCount where a limit would
 * otherwise need thousands of calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "physics/ball_state.h"
#include "rules/common/records.h"
#include "physics/table_catalog.h"

namespace {

using rules::BallState;
using rules::MatchState;
using rules::RuleBallRecord;
using rules::TableGeometry;

// Copying with memcpy avoids the aliasing and alignment trouble of a pointer cast. Nothing checks
// the offset, so the caller must keep offset + 4 within the record.
template <typename T>
int32_t IntAt(const T& record, size_t offset) {
  int32_t v;
  std::memcpy(&v, reinterpret_cast<const char*>(&record) + offset, 4);
  return v;
}

template <typename T>
float FloatAt(const T& record, size_t offset) {
  float v;
  std::memcpy(&v, reinterpret_cast<const char*>(&record) + offset, 4);
  return v;
}

TEST(RecordLayout, MatchStateBytesAsSavedGamesHoldThem) {
  MatchState m;
  EXPECT_EQ(sizeof(MatchState), 596u);
  rules::SetPlayerName(m.NameA, "Anna");
  m.IdB = -3;
  m.Score[1] = 42;
  m.ColourOn[0] = -1;
  m.InHandZone = 2;
  EXPECT_STREQ(reinterpret_cast<const char*>(&m), "Anna");
  // InHandZone at 592 fills the last four bytes of the 596, so a member added after it shows up in
  // the size check and one added before it in the offsets.
  EXPECT_EQ(IntAt(m, 524), -3);
  EXPECT_EQ(IntAt(m, 544), 42);
  EXPECT_EQ(IntAt(m, 572), -1);
  EXPECT_EQ(IntAt(m, 592), 2);

  MatchState copy;
  copy.Assign(m);
  // The comparison takes in the unused tail of both name buffers, so Assign has to reproduce the
  // whole record and not just the visible text.
  EXPECT_EQ(std::memcmp(&copy, &m, sizeof(m)), 0);
}

TEST(RecordLayout, NamesAreTruncatedAndTerminated) {
  MatchState m;
  std::string longName(400, 'x');
  rules::SetPlayerName(m.NameB, longName.c_str());
  // 259 characters and the terminator make 260 bytes. IdA staying 0 shows that the other 141
  // characters did not spill into it.
  EXPECT_EQ(std::strlen(m.NameB), 259u);
  EXPECT_EQ(m.IdA, 0);
}

TEST(RecordLayout, RuleBallAndTableBytes) {
  RuleBallRecord b;
  b.Position = {1.5f, 29.0f, -3.0f};
  b.Hits[49] = 7;
  b.EventCount = 12;
  EXPECT_EQ(sizeof(RuleBallRecord), 636u);
  // Position starts at byte 12, which puts z at 20. Hits starts at 24, so Hits[49] is at 24 + 196
  // = 220, and EventCount at 632 is the last word of the 636.
  EXPECT_EQ(FloatAt(b, 12), 1.5f);
  EXPECT_EQ(FloatAt(b, 20), -3.0f);
  EXPECT_EQ(IntAt(b, 24 + 49 * 4), 7);
  EXPECT_EQ(IntAt(b, 158 * 4), 12);

  TableGeometry t;
  ASSERT_EQ(rules::TableCatalog().GetGeometry(6, &t), 1);
  EXPECT_EQ(sizeof(TableGeometry), 112u);
  // Words 12 and 24 are bytes 48 and 96; the values agree with the type 6 row of the catalogue
  // cases below.
  EXPECT_EQ(FloatAt(t, 12 * 4), 33.0f);
  EXPECT_EQ(FloatAt(t, 24 * 4), 1280.0f);
}

// One expected row per table type. Only pocket 1 is listed, because the test derives its mirror
// images by changing the sign.
struct CatalogCase {
  int type;
  const char* model;
  float pocketX1, pocketZ1, halfWidth, halfLength, sideMouthZ, railHeight, capture;
};

class TableCatalogTest : public ::testing::TestWithParam<CatalogCase> {};

TEST_P(TableCatalogTest, GeometryAndModel) {
  const CatalogCase& c = GetParam();
  rules::TableCatalog catalog;
  TableGeometry t;
  ASSERT_EQ(catalog.GetGeometry(c.type, &t), 1);
  // For type 0, pocket 1 has X -595 and Z 1206, so pocket 2 must have X 595 and pocket 4 must have
  // Z -1206.
  EXPECT_FLOAT_EQ(t.PocketX[1], c.pocketX1);
  EXPECT_FLOAT_EQ(t.PocketX[2], -c.pocketX1);
  EXPECT_FLOAT_EQ(t.PocketZ[1], c.pocketZ1);
  EXPECT_FLOAT_EQ(t.PocketZ[4], -c.pocketZ1);
  EXPECT_FLOAT_EQ(t.PocketZ[0], 0.0f);
  EXPECT_FLOAT_EQ(t.HalfWidth, c.halfWidth);
  EXPECT_FLOAT_EQ(t.CornerJawSideX, c.halfWidth);
  EXPECT_FLOAT_EQ(t.HalfLength, c.halfLength);
  EXPECT_FLOAT_EQ(t.SideMouthZ, c.sideMouthZ);
  EXPECT_FLOAT_EQ(t.RailHeight, c.railHeight);
  EXPECT_FLOAT_EQ(t.CaptureRadius, c.capture);
  char name[rules::kModelNameBytes];
  ASSERT_EQ(catalog.GetModelName(c.type, name, sizeof(name)), 1);
  EXPECT_STREQ(name, c.model);
}

INSTANTIATE_TEST_SUITE_P(
    NineTables, TableCatalogTest,
    ::testing::Values(CatalogCase{0, "pool_4x8.EFF", -595, 1206, 570, 1180, 68, 36, 50},
                      CatalogCase{1, "pool_4,5x9.EFF", -672, 1362, 645, 1335, 68.4f, 36, 50},
                      CatalogCase{2, "rus_4,5x9.EFF", -659, 1300, 642, 1282, 39, 42, 52},
                      CatalogCase{3, "rus_6x12.eff", -909, 1799, 892, 1782, 45, 42, 52},
                      CatalogCase{4, "carom_4,5x9.eff", -1000, 1367, 650, 1290, 0, 36, 0},
                      CatalogCase{5, "carom_5x10.EFF", -1000, 1367, 720, 1430, 0, 36, 0},
                      CatalogCase{6, "snooker_4,5x9.EFF", -657, 1298, 640, 1280, 51.8f, 33, 33},
                      CatalogCase{7, "snooker_5x10.EFF", -747, 1517, 730, 1500, 52, 33, 33},
                      CatalogCase{8, "snooker_6x12.EFF", -917, 1807, 900, 1790, 52, 33, 33}));

TEST(TableCatalog, UnknownTypesLeaveTheOutputAlone) {
  rules::TableCatalog catalog;
  TableGeometry t;
  // A marker value: a rejected type must return 0 without writing to the output, so a caller's old
  // geometry survives.
  t.HalfWidth = 123.0f;
  EXPECT_EQ(catalog.GetGeometry(9, &t), 0);
  EXPECT_EQ(catalog.GetGeometry(-1, &t), 0);
  EXPECT_EQ(t.HalfWidth, 123.0f);
  char name[8] = "keep";
  EXPECT_EQ(catalog.GetModelName(9, name, sizeof(name)), 0);
  EXPECT_STREQ(name, "keep");
  // A short buffer gets a truncated, terminated name.
  EXPECT_EQ(catalog.GetModelName(6, name, sizeof(name)), 1);
  // Seven letters and the terminator fill the 8 bytes exactly. The result is still 1, so the
  // return value does not tell a caller that the name was cut.
  EXPECT_STREQ(name, "snooker");
}

TEST(ColourToArgb, ClampsRoundsAndOrdersChannels) {
  // 1.2 clamps to FF, 0.5 * 255 = 127.5 rounds up to 80 hex, and -0.1 clamps to 00. Alpha comes
  // last in the arguments but lands in the top byte. Further down, a NaN channel counts as 0.
  EXPECT_EQ(rules::ColourToArgb(1.2f, 0.5f, -0.1f, 1.0f), 0xFFFF8000u);
  EXPECT_EQ(rules::ColourToArgb(0, 0, 0, 0), 0x00000000u);
  EXPECT_EQ(rules::ColourToArgb(NAN, 1.0f, 0.0f, 0.5f), 0x8000FF00u);
  EXPECT_EQ(rules::ColourToArgb(1.0f / 255.0f, 0, 0, 1), 0xFF010000u);
}

TEST(BallState, StartsInPlayWithNoPocket) {
  BallState b;
  EXPECT_EQ(b.InPlay, 1);
  EXPECT_EQ(b.Pocket, -1);
  EXPECT_EQ(b.DashedTrace, 0);
  EXPECT_EQ(b.TraceCount, 0);
  EXPECT_EQ(b.Position.x, 0.0f);
}

TEST(BallState, FullListsDropFurtherContacts) {
  BallState b;
  // The numbers cycle through 0 to 4, so repeated contacts with one ball must each take an entry.
  // Entry 51 is dropped from the hit list and the event list alike, which keeps the two in step.
  for (int i = 0; i < 50; ++i) b.AddHit(i % 5);
  EXPECT_EQ(b.HitCount, 50);
  EXPECT_EQ(b.EventCount, 50);
  b.AddHit(3);
  EXPECT_EQ(b.HitCount, 50);
  EXPECT_EQ(b.EventCount, 50);

  BallState c;
  c.AddHit(2);
  c.AddCushion(4);
  EXPECT_EQ(c.Hits[0], 2);
  EXPECT_EQ(c.Cushions[0], 4);
  // Events keeps the order across both lists: 1 stands for a ball and 0 for a cushion. The detail
  // is read from Hits or Cushions.
  EXPECT_EQ(c.Events[0], 1);
  EXPECT_EQ(c.Events[1], 0);
  EXPECT_EQ(c.EventCount, 2);
}

TEST(BallState, TraceColoursByIndex) {
  BallState b;
  b.DashedTrace = 1;
  // The call also writes to the ball: index 11 resets DashedTrace to 0, so the flag is checked
  // after it.
  const rules::Rgba stripe = b.GetTraceColour(11);
  EXPECT_EQ(b.DashedTrace, 0);
  EXPECT_EQ(rules::ColourToArgb(stripe), 0xFFFF0000u);
  EXPECT_EQ(rules::ColourToArgb(b.GetTraceColour(0)), 0xFFECCA9Au);
  EXPECT_EQ(rules::ColourToArgb(b.GetTraceColour(21)), 0xFFDD7BCEu);
  EXPECT_EQ(rules::ColourToArgb(b.GetTraceColour(99)), 0xFFFFD828u);
}

TEST(BallState, SolidTraceStopsAtTheLimit) {
  BallState b;
  // One point short of the limit, so the first call still fits and the next two must be ignored.
  b.TraceCount = 4999;
  b.RecordTrace();
  EXPECT_EQ(b.TraceCount, 5000);
  b.RecordTrace();
  b.AddTracePoint();
  EXPECT_EQ(b.TraceCount, 5000);
}

TEST(BallState, DashedTraceLaysThirtyMillimetreDashes) {
  BallState b;
  b.TraceColour = {1, 0, 0, 1};
  b.DashedTrace = 1;
  b.Position = {0, 29, 0};
  b.AddTracePoint();
  ASSERT_EQ(b.TraceCount, 1);
  // The trace is stored at its own height of 3.5, not at the ball's 29.
  EXPECT_EQ(b.Trace[0].y, 3.5f);

  b.Position = {0, 29, 100};
  b.RecordTrace();
  // A move of 100 gives boundaries at 0, 30, 60 and 90, two points each, so 1 + 8 = 9. The last 10
  // units are too short for a dash and are left out.
  ASSERT_EQ(b.TraceCount, 9);
  const float along[4] = {0, 30, 60, 90};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(b.Trace[1 + 2 * i].z, along[i]);
    EXPECT_FLOAT_EQ(b.Trace[2 + 2 * i].z, along[i]);
  }
  // Each boundary is stored twice so that the colour can change there without blending: red runs
  // from 0 to 30 and white starts again at 30.
  EXPECT_EQ(b.Trace[1].colour, rules::kDashWhite);
  EXPECT_EQ(b.Trace[2].colour, 0xFFFF0000u);
  EXPECT_EQ(b.Trace[3].colour, 0xFFFF0000u);
  EXPECT_EQ(b.Trace[4].colour, rules::kDashWhite);

  BallState c = b;
  // Winding the count back to 1 lays the same segment again. AddTracePoint then adds one closing
  // point, giving 1 + 8 + 1 = 10, and that point repeats the last boundary rather than the ball's
  // position.
  c.TraceCount = 1;
  c.AddTracePoint();
  ASSERT_EQ(c.TraceCount, 10);
  EXPECT_EQ(c.Trace[9].z, c.Trace[8].z);
  EXPECT_EQ(c.Trace[9].colour, c.Trace[8].colour);
}

TEST(BallState, VeryLongDashedSegmentStaysInsideTheArray) {
  BallState b;
  b.DashedTrace = 1;
  b.AddTracePoint();
  b.TraceCount = 4990;
  // A million units at 30 a dash would need over 66,000 points, so the dash loop itself has to
  // stop at kTraceRoom.
  b.Position = {0, 0, 1.0e6f};
  b.RecordTrace();
  EXPECT_EQ(b.TraceCount, rules::kTraceRoom);
}

TEST(BallState, BallOffTheTableRepeatsItsLastPoint) {
  BallState b;
  b.Position = {10, 29, 20};
  b.AddTracePoint();
  // Once the ball has left the table its position is no longer traced: AddTracePoint repeats the
  // previous point and RecordTrace adds nothing. With an empty trace there is nothing to repeat,
  // so the current position is stored.
  b.LeftTable = 1;
  b.Position = {500, -300, 900};
  b.AddTracePoint();
  ASSERT_EQ(b.TraceCount, 2);
  EXPECT_EQ(b.Trace[1].x, 10.0f);
  EXPECT_EQ(b.Trace[1].z, 20.0f);
  b.RecordTrace();
  EXPECT_EQ(b.TraceCount, 2);

  BallState empty;
  empty.LeftTable = 1;
  empty.Position = {7, 29, 8};
  empty.AddTracePoint();
  ASSERT_EQ(empty.TraceCount, 1);
  EXPECT_EQ(empty.Trace[0].x, 7.0f);
}

}  // namespace
