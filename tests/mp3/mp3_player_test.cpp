// The player window's life: the stored list is read at Init and written at
// Release only when it changed.
#include "ui/mp3_player.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Runs the whole player window against a music output that only counts calls, and checks what the
// stored list file holds once the window is done with it. A test usually puts a list on disk,
// builds the player, calls Init, changes its state and then destroys or releases it, which is when
// a changed list is saved. The player owns the output but the counts belong to the fixture, so
// they can still be read after the player is gone. The list path is relative, so the fixture must
// switch folders before a player is built.
class CountingOutput : public ui::MusicOutput {
 public:
  // volume starts at -1 so that a volume never set can be told from one set to 0.
  struct Counts {
    int initialize = 0, shutdown = 0, loads = 0, deletes = 0, volume = -1;
  };
  explicit CountingOutput(Counts* counts) : c(counts) {}
  void Initialize() override { ++c->initialize; }
  void Shutdown() override { ++c->shutdown; }
  // Every load succeeds: the object itself serves as a non-null handle, the same one for each
  // track.
  void* Load(const std::string&) override {
    ++c->loads;
    return this;
  }
  // Null is not counted, so a count of 1 means one real stream was given back.
  void Delete(void* s) override {
    if (s) ++c->deletes;
  }
  void SetVolume(void* s, int v) override {
    if (s) c->volume = v;
  }
  void Play(void*) override {}
  void Pause(void*) override {}
  void Stop(void*) override {}
  // A loaded stream reports playing forever, so no track ends by itself in these tests.
  int IsPlaying(void* s) override { return s ? 1 : 0; }
  Counts* c;
};

// A run folder of its own, current while the test runs.
class Mp3Player : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    dir_ = fs::path(TARNVIK_TEST_TMP) / ("mp3player-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data/textures/interface/mp3player");
    fs::current_path(dir_);
  }
  // The old folder is made current again before the test's own is deleted, so the process is never
  // left in a removed folder.
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  // The temporary stream closes at the end of the statement, so the bytes are on disk before a
  // player reads them.
  static void Write(const std::string& text) {
    std::ofstream("data/textures/interface/mp3player/list.pl3", std::ios::binary) << text;
  }
  static std::string Read() {
    std::ifstream in("data/textures/interface/mp3player/list.pl3", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::unique_ptr<ui::MP3Player> Player() {
    return std::make_unique<ui::MP3Player>(std::make_unique<CountingOutput>(&counts_));
  }

  fs::path old_, dir_;
  CountingOutput::Counts counts_;
};

TEST_F(Mp3Player, StoredListReadAndLeftAloneWhenUnchanged) {
  // Written by hand with LF endings: an unchanged list is not rewritten.
  Write("One\n/m/one.mp3\nTwo\n/m/two.mp3\n");
  auto player = Player();
  player->Init();
  EXPECT_EQ(counts_.initialize, 1);
  ASSERT_EQ(player->state.list.Count(), 2);
  EXPECT_EQ(player->state.list.At(1).path, "/m/two.mp3");
  player.reset();
  EXPECT_EQ(counts_.shutdown, 1);
  // A save writes CRLF endings, so a rewrite of the same two tracks would still show up here as
  // different bytes.
  EXPECT_EQ(Read(), "One\n/m/one.mp3\nTwo\n/m/two.mp3\n");
}

TEST_F(Mp3Player, BrokenListIsNeverOverwritten) {
  // One good pair, then a title of 300 characters, then a title without a path. Only the first
  // pair becomes a track, so saving that list would cut the rest of the file away.
  const std::string broken = "One\n/m/one.mp3\n" + std::string(300, 'x') + "\n/m/long.mp3\nLast\n";
  Write(broken);
  auto player = Player();
  player->Init();
  EXPECT_EQ(player->state.list.Count(), 1);
  player->Release();
  EXPECT_EQ(Read(), broken);
  // A second Init (a device reset) reads it again, still whole.
  player->Init();
  EXPECT_EQ(player->state.list.Count(), 1);
}

TEST_F(Mp3Player, ChangedListIsSavedAndMusicStopsAtRelease) {
  auto player = Player();
  player->Init();
  player->state.AddPath(0, "/m/new song.mp3");
  player->state.selection = 0;
  player->state.PressPlayPause();
  player->SetVolume(12345);
  EXPECT_EQ(player->volume, 10000);
  // No stream exists yet, so this value has to be kept and handed over when UpdatePlayback loads
  // the track.
  player->SetVolume(3000);
  player->UpdatePlayback();
  EXPECT_EQ(counts_.loads, 1);
  EXPECT_EQ(counts_.volume, 3000);
  player.reset();
  EXPECT_EQ(counts_.deletes, 1);
  EXPECT_EQ(Read(), "new song\r\n/m/new song.mp3\r\n");
}

TEST_F(Mp3Player, EnterPlaysTheSelectedTrack) {
    Write("One\n/m/one.mp3\nTwo\n/m/two.mp3\n");
    auto player = Player();
    player->Init();
    const uint8_t enter[4] = {0x1C}, none[4] = {};
    player->OnKeys(enter, none, none, none, 4);  // nothing selected: nothing
    EXPECT_EQ(player->state.command, ui::MP3_STOP);
    player->state.selection = 1;
    player->OnKeys(enter, none, none, none, 4);
    EXPECT_EQ(player->state.command, ui::MP3_PLAY);
    EXPECT_EQ(player->state.currentTrack, 1);
    EXPECT_EQ(player->playback.playState, 0);
    player->UpdatePlayback();
    EXPECT_EQ(counts_.loads, 1);
    EXPECT_FALSE(player->DialogShown());
    EXPECT_FALSE(player->HideDialogs());
}

TEST_F(Mp3Player, WithoutItsFolderNothingIsLostOrCreated) {
  fs::remove_all("data");
  auto player = Player();
  player->Init();
  player->state.AddPath(0, "/m/a.mp3");
  player.reset();
  EXPECT_FALSE(fs::exists("data"));
}

// The file's tracks, counted as a later start would read them all.
int TracksIn(const std::string& text) {
  // Only the line feed is counted, so LF and CRLF files give the same result, and an odd line is
  // dropped. The blank-line case leaves B, /b.mp3, an empty line, C and /c.mp3: 5 / 2 = 2.
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines / 2;
}

TEST_F(Mp3Player, LongOrBrokenStoredListsLoseOnlyWhatThePlayerRemoved) {
  std::string text;
  for (int i = 0; i < 300; ++i)
    text += "t" + std::to_string(i) + "\r\n/m/" + std::to_string(i) + ".mp3\r\n";
  const struct {
    const char* name;
    std::string file;
    int tracksAfter;  // in the file after one track is deleted
  } cases[] = {
      {"more than 200 tracks", text, 299},
      {"a blank line inside", "A\r\n/a.mp3\r\nB\r\n/b.mp3\r\n\r\nC\r\n/c.mp3\r\n", 2},
  };
  for (const auto& c : cases) {
    Write(c.file);
    auto player = Player();
    player->Init();
    player->state.selection = 0;
    player->state.RemoveSelected();
    player.reset();
    EXPECT_EQ(TracksIn(Read()), c.tracksAfter) << c.name;
    // The last 18 characters are exactly the pair "t299" and "/m/299.mp3" with their CRLFs in the
    // long list. In the other file they also reach back over the blank line, so that has to
    // survive too.
    EXPECT_NE(Read().find(c.file.substr(c.file.size() - 18)), std::string::npos) << c.name;
  }
}

TEST_F(Mp3Player, LoadThatFailsKeepsTheListAndTheFile) {
  const std::string stored = "One\r\n/m/one.mp3\r\nTwo\r\n/m/two.mp3\r\n";
  Write(stored);
  // The length is given because the text holds zero bytes; without it the string would end at the
  // first one and be empty.
  std::ofstream("junk.pl3", std::ios::binary) << std::string("\0\0\0\n\0\n\0", 7);
  auto player = Player();
  player->Init();
  EXPECT_FALSE(player->state.LoadPlaylist("junk.pl3"));
  EXPECT_EQ(player->state.list.Count(), 2);
  EXPECT_TRUE(player->state.loadFailed);
  EXPECT_NE(player->state.notice.find("junk.pl3"), std::string::npos) << player->state.notice;
  player->UpdatePlayback();  // the notice goes to the log
  EXPECT_TRUE(player->state.notice.empty());
  player.reset();
  EXPECT_EQ(Read(), stored);
}

TEST_F(Mp3Player, StoredListThatCannotBeReadIsNeverWrittenOver) {
  Write("x");
  // Grows the file to five bytes over the limit without having to write that much.
  ASSERT_EQ(::truncate("data/textures/interface/mp3player/list.pl3",
                       static_cast<off_t>(ui::kMaxPlaylistBytes + 5)),
            0);
  auto player = Player();
  player->Init();
  EXPECT_EQ(player->state.list.Count(), 0);
  // The added track gives the player something to save, so the unchanged size shows that it held
  // back.
  player->state.AddPath(0, "/m/new.mp3");
  player.reset();
  EXPECT_EQ(fs::file_size("data/textures/interface/mp3player/list.pl3"), ui::kMaxPlaylistBytes + 5);
}

}  // namespace
