// Save\saveint.si: the forty bytes as written, and files this program could
// not have written (short, long, out of range) refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "screens/saved_interface_state.h"

namespace fs = std::filesystem;
using screens::SavedInterfaceState;

namespace {

// The encoder is handed a bare pointer and no size, so the buffer has to have its full length
// before the call.
std::vector<uint8_t> Bytes(const SavedInterfaceState& s) {
  std::vector<uint8_t> out(screens::kSavedInterfaceStateSize);
  screens::EncodeInterfaceState(s, out.data());
  return out;
}

// A record that decoding accepts. The refusal tests change one field of it at a time, so a refusal
// can come only from that field; a new check in the decoder has to let these values pass.
SavedInterfaceState Sample() {
  SavedInterfaceState s;
  s.currentMenu = 4;
  s.targetMenu = 6;
  s.menuTransition = -1;
  s.slideTime = 0.75f;
  s.exitShown = 1;
  s.exitYes = 0;
  s.exitNo = 1;
  s.mp3Shown = 1;
  s.loadGameRow = 3;
  s.hostRow = -1;
  return s;
}

// Each test works in a folder named after itself and the process id, so runs side by side do not
// share files. SetUp only puts the path of the state file together; the file does not exist until
// a test makes it.
class SavedStateFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(TARNVIK_TEST_TMP) / "screens" /
              (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "." +
               std::to_string(::getpid()));
    // Process ids come round again, so a folder left by an earlier run that was cut short is
    // cleared first.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    path_ = (folder_ / "saveint.si").string();
  }
  void TearDown() override { fs::remove_all(folder_); }
  // This bypasses the encoder and so can make files of sizes it would not write. An existing file
  // is emptied first, and the stream closes on return, so the next read finds the file complete.
  void WriteRaw(const std::vector<uint8_t>& bytes) {
    std::ofstream out(path_, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  fs::path folder_;
  std::string path_;
};

}  // namespace

TEST(SavedInterfaceState, LayoutIsTenLittleEndianWords) {
  std::vector<uint8_t> b = Bytes(Sample());
  ASSERT_EQ(b.size(), 40u);
  int32_t words[10];
  // The words are copied in the byte order of the machine, so these checks describe the file's
  // order only on a little-endian one.
  std::memcpy(words, b.data(), 40);
  EXPECT_EQ(words[0], 4);
  EXPECT_EQ(words[1], 6);
  EXPECT_EQ(words[2], -1);
  float slide;
  // The fourth word, at offset 3 * 4 = 12, is a float. Its bits are copied into a float, since
  // reading them as an integer would give an unrelated number.
  std::memcpy(&slide, b.data() + 12, 4);
  EXPECT_EQ(slide, 0.75f);
  EXPECT_EQ(words[4], 1);
  EXPECT_EQ(words[5], 0);
  EXPECT_EQ(words[6], 1);
  EXPECT_EQ(words[7], 1);
  EXPECT_EQ(words[8], 3);
  EXPECT_EQ(words[9], -1);
}

TEST(SavedInterfaceState, RefusesWhatThisProgramCannotWrite) {
  struct Case {
    const char* name;
    // The lambdas in the table capture nothing, so they convert to this plain function pointer.
    void (*change)(SavedInterfaceState*);
  } cases[] = {
      {"menu 8 is unused", [](SavedInterfaceState* s) { s->currentMenu = 8; }},
      {"menu 13 is unused", [](SavedInterfaceState* s) { s->currentMenu = 13; }},
      {"menu past the requests", [](SavedInterfaceState* s) { s->currentMenu = 17; }},
      {"negative menu", [](SavedInterfaceState* s) { s->currentMenu = -1; }},
      {"huge target", [](SavedInterfaceState* s) { s->targetMenu = 0x7fffffff; }},
      {"transition 2", [](SavedInterfaceState* s) { s->menuTransition = 2; }},
      {"slide time NaN", [](SavedInterfaceState* s) { s->slideTime = std::nanf(""); }},
      {"slide time infinite",
       [](SavedInterfaceState* s) { s->slideTime = std::numeric_limits<float>::infinity(); }},
      {"negative slide time", [](SavedInterfaceState* s) { s->slideTime = -1.0f; }},
      {"exit flag 2", [](SavedInterfaceState* s) { s->exitShown = 2; }},
      {"yes flag -1", [](SavedInterfaceState* s) { s->exitYes = -1; }},
      {"mp3 flag 7", [](SavedInterfaceState* s) { s->mp3Shown = 7; }},
      {"load row -2", [](SavedInterfaceState* s) { s->loadGameRow = -2; }},
      {"host row min", [](SavedInterfaceState* s) { s->hostRow = -2147483647 - 1; }},
  };
  for (const Case& c : cases) {
    SavedInterfaceState s = Sample();
    c.change(&s);
    // The encoder writes values out of range without complaint, which leaves the refusing to the
    // decoder.
    std::vector<uint8_t> b = Bytes(s);
    SavedInterfaceState out;
    // Decoding cannot produce 99, because menus past 16 are refused. If it is still there
    // afterwards, the decoder did not store the refused menu value.
    out.currentMenu = 99;
    EXPECT_FALSE(screens::DecodeInterfaceState(b.data(), b.size(), &out)) << c.name;
    EXPECT_EQ(out.currentMenu, 99) << c.name << ": output untouched";
  }
}

// Each check at its edges: the last value inside is read back, the first
// one outside refuses the whole record.
TEST(SavedInterfaceState, EveryCheckHoldsAtItsEdges) {
  using Field = int32_t SavedInterfaceState::*;
  struct IntEdge {
    // A pointer to a member lets one loop set and read back any of the integer fields: for the row
    // with hostRow and -2, s.*e.field is s.hostRow.
    Field field;
    const char* name;
    int32_t value;
    bool accepted;
  } ints[] = {
      {&SavedInterfaceState::currentMenu, "current", -1, false},
      {&SavedInterfaceState::currentMenu, "current", 0, true},
      {&SavedInterfaceState::targetMenu, "target", -1, false},
      {&SavedInterfaceState::targetMenu, "target", 0, true},
      {&SavedInterfaceState::targetMenu, "target", 7, true},
      {&SavedInterfaceState::targetMenu, "target", 8, false},
      {&SavedInterfaceState::targetMenu, "target", 9, true},
      {&SavedInterfaceState::targetMenu, "target", 12, true},
      {&SavedInterfaceState::targetMenu, "target", 13, false},
      {&SavedInterfaceState::targetMenu, "target", 14, true},
      {&SavedInterfaceState::targetMenu, "target", 16, true},
      {&SavedInterfaceState::targetMenu, "target", 17, false},
      {&SavedInterfaceState::menuTransition, "transition", -2, false},
      {&SavedInterfaceState::menuTransition, "transition", -1, true},
      {&SavedInterfaceState::menuTransition, "transition", 1, true},
      {&SavedInterfaceState::menuTransition, "transition", 2, false},
      {&SavedInterfaceState::exitShown, "exit shown", -1, false},
      {&SavedInterfaceState::exitShown, "exit shown", 0, true},
      {&SavedInterfaceState::exitShown, "exit shown", 1, true},
      {&SavedInterfaceState::exitShown, "exit shown", 2, false},
      {&SavedInterfaceState::exitYes, "yes", -1, false},
      {&SavedInterfaceState::exitYes, "yes", 1, true},
      {&SavedInterfaceState::exitYes, "yes", 2, false},
      {&SavedInterfaceState::exitNo, "no", -1, false},
      {&SavedInterfaceState::exitNo, "no", 0, true},
      {&SavedInterfaceState::exitNo, "no", 2, false},
      {&SavedInterfaceState::mp3Shown, "mp3", -1, false},
      {&SavedInterfaceState::mp3Shown, "mp3", 0, true},
      {&SavedInterfaceState::mp3Shown, "mp3", 2, false},
      {&SavedInterfaceState::loadGameRow, "load row", -2, false},
      {&SavedInterfaceState::loadGameRow, "load row", -1, true},
      {&SavedInterfaceState::loadGameRow, "load row", std::numeric_limits<int32_t>::max(), true},
      {&SavedInterfaceState::hostRow, "host row", -2, false},
      {&SavedInterfaceState::hostRow, "host row", -1, true},
      {&SavedInterfaceState::hostRow, "host row", 0, true},
  };
  for (const IntEdge& e : ints) {
    SCOPED_TRACE(std::string(e.name) + " " + std::to_string(e.value));
    SavedInterfaceState s = Sample();
    s.*e.field = e.value;
    std::vector<uint8_t> b = Bytes(s);
    SavedInterfaceState out;
    out.currentMenu = 99;
    // For each edge just one field differs from Sample, so the result depends on that field's
    // check alone.
    EXPECT_EQ(screens::DecodeInterfaceState(b.data(), b.size(), &out), e.accepted);
    if (e.accepted) {
      EXPECT_EQ(out.*e.field, e.value);
    } else {
      EXPECT_EQ(out.currentMenu, 99) << "output untouched";
    }
  }
  const float inf = std::numeric_limits<float>::infinity();
  // slideTime is a float and does not fit Field, so it has its own table. nextafter gives the
  // closest neighbouring float, which pins the limits to exactly 0 and 1000, both accepted.
  // Negative zero compares equal to 0, so it passes both the range check and the comparison after
  // reading back.
  struct SlideEdge {
    const char* name;
    float value;
    bool accepted;
  } slides[] = {
      {"just below 0", std::nextafter(0.0f, -1.0f), false},
      {"0", 0.0f, true},
      {"negative 0", -0.0f, true},
      {"1000", 1000.0f, true},
      {"just past 1000", std::nextafter(1000.0f, inf), false},
  };
  for (const SlideEdge& e : slides) {
    SCOPED_TRACE(e.name);
    SavedInterfaceState s = Sample();
    s.slideTime = e.value;
    std::vector<uint8_t> b = Bytes(s);
    SavedInterfaceState out;
    EXPECT_EQ(screens::DecodeInterfaceState(b.data(), b.size(), &out), e.accepted);
    if (e.accepted) {
      EXPECT_EQ(out.slideTime, e.value);
    }
  }
}

TEST(SavedInterfaceState, EveryMenuValueTheProgramWritesIsAccepted) {
  // These are 0 to 16 without 8 and 13, the two numbers that are refused as unused. Both menu
  // fields get the value, so each number has to pass both checks.
  for (int menu : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 14, 15, 16}) {
    SavedInterfaceState s = Sample();
    s.currentMenu = menu;
    s.targetMenu = menu;
    std::vector<uint8_t> b = Bytes(s);
    SavedInterfaceState out;
    EXPECT_TRUE(screens::DecodeInterfaceState(b.data(), b.size(), &out)) << menu;
    EXPECT_EQ(out.currentMenu, menu);
  }
}

TEST_F(SavedStateFile, RoundTripThroughTheFile) {
  ASSERT_TRUE(screens::WriteInterfaceStateFile(path_.c_str(), Sample()));
  EXPECT_EQ(fs::file_size(path_), 40u);
  SavedInterfaceState back;
  ASSERT_TRUE(screens::ReadInterfaceStateFile(path_.c_str(), &back));
  // The struct in memory is compared with the encoded bytes, which works only while both have the
  // same field order, no padding and the same byte order. A change to the struct that breaks this
  // fails here even if reading and writing still agree.
  EXPECT_EQ(std::memcmp(&back, Bytes(Sample()).data(), 40), 0);
  // No temporary file is left beside it.
  int files = 0;
  // is_regular_file gives true or false, which adds 1 or 0. The one file expected is the state
  // file itself.
  for (const auto& entry : fs::directory_iterator(folder_)) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(SavedStateFile, ShortLongEmptyAndMissingFilesAreRefused) {
  std::vector<uint8_t> good = Bytes(Sample());
  SavedInterfaceState out;
  EXPECT_FALSE(screens::ReadInterfaceStateFile(path_.c_str(), &out)) << "missing";
  // 39 and 41 lie one byte either side of the right size. resize cuts the good record or pads it
  // with zeros, so the longer files still begin with 40 valid bytes and only their length can get
  // them refused.
  for (size_t size : {size_t{0}, size_t{1}, size_t{39}, size_t{41}, size_t{4096}}) {
    std::vector<uint8_t> bytes = good;
    bytes.resize(size, 0);
    WriteRaw(bytes);
    EXPECT_FALSE(screens::ReadInterfaceStateFile(path_.c_str(), &out)) << size << " bytes";
  }
}

TEST_F(SavedStateFile, AFolderOrPipeOfThatNameIsRefusedWithoutBlocking) {
  fs::create_directory(path_);
  SavedInterfaceState out;
  EXPECT_FALSE(screens::ReadInterfaceStateFile(path_.c_str(), &out));
  // The folder is empty, so remove can take it away and free the name for the pipe.
  fs::remove(path_);
  ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
  // Nobody has the pipe open for writing, so an ordinary blocking open for reading would wait for
  // ever. The test would then hang instead of failing.
  EXPECT_FALSE(screens::ReadInterfaceStateFile(path_.c_str(), &out));
}

TEST_F(SavedStateFile, ALinkAtTheNameIsReplacedNotWrittenThrough) {
  std::string other = (folder_ / "other.bin").string();
  { std::ofstream(other, std::ios::binary) << "keep"; }
  // Opening path_ for writing in the plain way would follow this link and put the forty bytes into
  // other.bin.
  fs::create_symlink(other, path_);
  ASSERT_TRUE(screens::WriteInterfaceStateFile(path_.c_str(), Sample()));
  EXPECT_FALSE(fs::is_symlink(path_));
  // "keep" is four bytes long, so an unchanged size shows that the write did not go through the
  // link.
  EXPECT_EQ(fs::file_size(other), 4u);
}
