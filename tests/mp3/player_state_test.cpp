// The playback steps and the panel's buttons against a fake engine.
#include "ui/mp3/player_state.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace {

using namespace ui;

// Streams are numbered handles; a path containing "bad" cannot be loaded.
class FakeOutput : public MusicOutput {
 public:
  void Initialize() override {}
  void Shutdown() override {}
  // The path is recorded before the outcome is known, so failed loads count in loads as well.
  // Handles start at 1 and are not reused, so none is null and a stale one cannot pass for a newer
  // stream.
  void* Load(const std::string& path) override {
    loads.push_back(path);
    if (path.find("bad") != std::string::npos) return nullptr;
    auto* s = reinterpret_cast<void*>(++next);
    live[s] = {path, 0, false};
    return s;
  }
  // Erasing must remove exactly one entry, so deleting a stream twice, or one that was never
  // loaded, fails the test. A null handle is accepted and ignored.
  void Delete(void* s) override {
    if (s) {
      ASSERT_EQ(live.erase(s), 1u);
    }
  }
  // at() throws for a handle that is no longer live, so touching a deleted stream fails the test
  // instead of passing unnoticed. Play, Pause, Stop and IsPlaying rely on the same check.
  void SetVolume(void* s, int v) override {
    if (s) live.at(s).volume = v;
  }
  void Play(void* s) override {
    if (s) live.at(s).playing = true;
    ++plays;
  }
  // Counts each call, even for a null stream or one already paused, which lets a test see how
  // often the pause is repeated.
  void Pause(void* s) override {
    if (s) live.at(s).playing = false;
    ++pauses;
  }
  void Stop(void* s) override {
    if (s) live.at(s).playing = false;
  }
  int IsPlaying(void* s) override { return s && live.at(s).playing ? 1 : 0; }
  // The track playing now ends by itself.
  void End(void* s) { live.at(s).playing = false; }

  struct Stream {
    std::string path;
    int volume;
    bool playing;
  };
  // Holds the streams loaded and not yet deleted, so a size of 1 after several tracks shows that
  // the earlier ones were freed.
  std::map<void*, Stream> live;
  std::vector<std::string> loads;
  intptr_t next = 0;
  int plays = 0, pauses = 0;
};

class Mp3Playback : public ::testing::Test {
 protected:
  // Adds the tracks and selects the first row, but leaves currentTrack alone: a fresh state still
  // has -1 there.
  void Tracks(std::initializer_list<const char*> paths) {
    for (const char* p : paths) state.AddPath(0, p);
    state.selection = 0;
  }
  // Gives the path of the stream the playback holds, even when it is paused or stopped, and an
  // empty string when there is none.
  std::string Playing() { return playback.stream ? out.live.at(playback.stream).path : ""; }

  FakeOutput out;
  PlayerState state;
  Playback playback;
};

TEST_F(Mp3Playback, FirstPlayStartsAtTheFirstTrackAndGoesOnInOrder) {
  Tracks({"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"});
  state.PressPlayPause();  // nothing marked yet: current -1
  EXPECT_EQ(state.command, MP3_PLAY);
  EXPECT_EQ(state.currentTrack, -1);
  playback.Update(state, out);
  EXPECT_EQ(Playing(), "/m/a.mp3");
  EXPECT_EQ(state.currentTrack, 0);
  EXPECT_EQ(state.markedRow, 0);
  EXPECT_EQ(playback.playState, 1);
  EXPECT_EQ(state.status, MP3_PLAY);
  playback.Update(state, out);
  EXPECT_EQ(out.loads.size(), 1u);  // plays on, no reload
  // Ending a leads to b, ending b to c, and ending c wraps round to a. Each change takes a single
  // Update after the end.
  for (const char* next : {"/m/b.mp3", "/m/c.mp3", "/m/a.mp3"}) {
    out.End(playback.stream);
    playback.Update(state, out);
    EXPECT_EQ(Playing(), next);
  }
  EXPECT_EQ(out.live.size(), 1u);  // every finished stream was deleted
}

TEST_F(Mp3Playback, PauseRepeatsEveryFrameAndResumeGoesOn) {
  Tracks({"/m/a.mp3", "/m/b.mp3"});
  state.PressPlayPause();
  playback.Update(state, out);
  void* s = playback.stream;
  state.PressPlayPause();
  EXPECT_EQ(state.command, MP3_PAUSE);
  EXPECT_EQ(state.status, MP3_PAUSE);
  for (int i = 0; i < 3; ++i) playback.Update(state, out);
  // Three updates under the pause command make three Pause calls, because the command stays in
  // force until the button is pressed again.
  EXPECT_EQ(out.pauses, 3);
  EXPECT_EQ(playback.playState, -1);
  // Set directly on the playback while paused, so only the resuming Update can bring it to the
  // stream.
  playback.volume = 4000;
  state.PressPlayPause();
  playback.Update(state, out);
  EXPECT_EQ(playback.stream, s);  // the same stream goes on
  EXPECT_EQ(out.live.at(s).volume, 4000);
  EXPECT_EQ(playback.playState, 1);
}

TEST_F(Mp3Playback, StopThenPlayReplaysTheMarkedTrack) {
  Tracks({"/m/a.mp3", "/m/b.mp3"});
  state.PressPlayPause();
  playback.Update(state, out);
  out.End(playback.stream);
  playback.Update(state, out);
  ASSERT_EQ(Playing(), "/m/b.mp3");
  state.PressStop();
  playback.Update(state, out);
  EXPECT_EQ(playback.playState, 0);
  EXPECT_EQ(out.IsPlaying(playback.stream), 0);
  state.PressPlayPause();
  // The selection is still row 0, so this shows that Play after Stop goes by the current track and
  // not by the selected row.
  EXPECT_EQ(state.currentTrack, 1);
  playback.Update(state, out);
  EXPECT_EQ(Playing(), "/m/b.mp3");
  // The three loads are a, b and b again: after Stop the track is loaded anew, whereas a resume
  // from pause keeps its stream.
  EXPECT_EQ(out.loads.size(), 3u);
}

TEST_F(Mp3Playback, PlayFromStopNeedsTracksNotASelection) {
  state.PressPlayPause();
  // With an empty list the button leaves the player stopped. Once a track exists it plays,
  // although no row is selected.
  EXPECT_EQ(state.command, MP3_STOP);
  EXPECT_EQ(state.status, MP3_STOP);
  Tracks({"/m/a.mp3"});
  state.selection = -1;
  state.PressPlayPause();
  EXPECT_EQ(state.command, MP3_PLAY);
  playback.Update(state, out);
  EXPECT_EQ(Playing(), "/m/a.mp3");
}

TEST_F(Mp3Playback, NextAndPreviousWrapAround) {
  Tracks({"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"});
  // The last of three rows, so Next has to wrap from 2 to 0. Previous below wraps the other way,
  // from 0 to 2.
  state.currentTrack = 2;
  state.PressNext();
  EXPECT_EQ(state.currentTrack, 0);
  EXPECT_EQ(state.command, MP3_NEXT);
  playback.Update(state, out);
  EXPECT_EQ(Playing(), "/m/a.mp3");
  EXPECT_EQ(state.command, MP3_PLAY);
  EXPECT_EQ(state.status, MP3_PLAY);
  // The play state stays 0 after Next from a stop: the track is loaded once
  // more on the next frame and starts from its beginning.
  EXPECT_EQ(playback.playState, 0);
  playback.Update(state, out);
  // Both loads are of a, and only one stream is live, so the first was deleted when the second
  // replaced it.
  EXPECT_EQ(out.loads.size(), 2u);
  EXPECT_EQ(out.live.size(), 1u);
  state.PressPrevious();
  EXPECT_EQ(state.currentTrack, 2);
  playback.Update(state, out);
  EXPECT_EQ(Playing(), "/m/c.mp3");
}

TEST_F(Mp3Playback, NextOnAnEmptyListStops) {
  state.PressNext();
  EXPECT_EQ(state.currentTrack, -1);
  EXPECT_EQ(state.status, MP3_STOP);
  EXPECT_EQ(state.command, MP3_NEXT);  // the button's own command follows
  playback.Update(state, out);
  EXPECT_EQ(playback.stream, nullptr);
  EXPECT_TRUE(out.loads.empty());
}

TEST_F(Mp3Playback, UnloadableTracksAreSkippedOnePerFrame) {
  Tracks({"/m/bad1.mp3", "/m/bad2.mp3", "/m/good.mp3"});
  state.PressPlayPause();
  // Nothing marked: no track at first, then the step to track 0 (bad1).
  playback.Update(state, out);
  EXPECT_EQ(state.currentTrack, 0);
  EXPECT_EQ(playback.stream, nullptr);
  playback.Update(state, out);
  EXPECT_EQ(state.currentTrack, 1);
  // The third update reaches row 2, one row on for each frame, so a run of bad tracks does not
  // hold up a single frame.
  playback.Update(state, out);
  EXPECT_EQ(Playing(), "/m/good.mp3");
  // Nothing playable at all: the player steps on every frame, bounded.
  PlayerState allBad;
  // The only track is also its own successor, so stepping on comes back to it each time. Ten
  // updates make ten loads, one a frame, and the command stays at play.
  allBad.AddPath(0, "/bad.mp3");
  allBad.selection = 0;
  allBad.PressPlayPause();
  Playback p;
  FakeOutput o;
  for (int i = 0; i < 10; ++i) p.Update(allBad, o);
  EXPECT_EQ(o.loads.size(), 10u);
  EXPECT_EQ(allBad.command, MP3_PLAY);
}

TEST_F(Mp3Playback, ClearingWhilePlayingLetsTheTrackEnd) {
  Tracks({"/m/a.mp3", "/m/b.mp3"});
  state.PressPlayPause();
  playback.Update(state, out);
  // Clearing removes the rows but not the stream, so the next Update must not take the missing row
  // for the end of the track.
  state.ClearList();
  playback.Update(state, out);
  EXPECT_EQ(Playing(), "/m/a.mp3");
  out.End(playback.stream);
  playback.Update(state, out);
  EXPECT_EQ(state.command, MP3_STOP);
  EXPECT_EQ(playback.stream, nullptr);
  EXPECT_TRUE(out.live.empty());
  // With the list empty and the player stopped, further updates must not try to load anything.
  const size_t loads = out.loads.size();
  for (int i = 0; i < 5; ++i) playback.Update(state, out);
  EXPECT_EQ(out.loads.size(), loads);
}

TEST_F(Mp3Playback, DoubleClickPlaysThatTrackEvenWhilePlaying) {
  Tracks({"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"});
  state.PressPlayPause();
  playback.Update(state, out);
  state.selection = 2;
  // Setting the play state to 0 through the pointer makes the next Update load the selected track;
  // at 1 it would go on with the stream already running.
  state.PlaySelected(&playback.playState);
  EXPECT_EQ(playback.playState, 0);
  playback.Update(state, out);
  EXPECT_EQ(Playing(), "/m/c.mp3");
  EXPECT_EQ(out.live.size(), 1u);
}

TEST_F(Mp3Playback, DeleteAndSortFollowThePlayingTrack) {
  Tracks({"/m/b.mp3", "/m/A.mp3", "/m/c.mp3"});
  state.PressPlayPause();
  playback.Update(state, out);
  // Ending b moves play to row 1, so the sort below has a current row that really changes place.
  out.End(playback.stream);
  playback.Update(state, out);
  ASSERT_EQ(state.currentTrack, 1);  // A plays
  state.SortByTitle();
  EXPECT_EQ(state.list.At(0).title, "A");
  EXPECT_EQ(state.list.At(1).title, "b");
  EXPECT_EQ(state.list.At(2).title, "c");
  EXPECT_EQ(state.currentTrack, 0);
  EXPECT_EQ(state.markedRow, 0);
  // Deleting the playing track keeps it playing, drops the mark and steps
  // the current track back.
  state.selection = 0;
  // The current track goes from 0 to -1, so the next step forward lands on row 0, where the track
  // after the deleted one now is.
  state.RemoveSelected();
  EXPECT_EQ(state.markedRow, -1);
  EXPECT_EQ(state.currentTrack, -1);
  EXPECT_EQ(state.list.Count(), 2);
  EXPECT_EQ(Playing(), "/m/A.mp3");
  // Deleting above the mark moves it up with its track.
  state.markedRow = state.currentTrack = 1;
  state.selection = 0;
  state.RemoveSelected();
  EXPECT_EQ(state.markedRow, 0);
  EXPECT_EQ(state.currentTrack, 0);
  EXPECT_EQ(state.list.At(0).title, "c");
  state.selection = -1;
  // Without a selection there is nothing to remove, so the one row stays.
  state.RemoveSelected();
  EXPECT_EQ(state.list.Count(), 1);
}

TEST_F(Mp3Playback, VolumeReachesTheStream) {
  Tracks({"/m/a.mp3"});
  // The value is kept by the playback and applied when the first stream starts, as the check after
  // Update shows.
  playback.SetVolume(2500, out);  // no stream yet: nothing to set
  state.PressPlayPause();
  playback.Update(state, out);
  EXPECT_EQ(out.live.at(playback.stream).volume, 2500);
  playback.SetVolume(7000, out);
  EXPECT_EQ(out.live.at(playback.stream).volume, 7000);
}

// Add Dir walks its folder a slice a frame while the music plays on; the
// window closing mid-walk ends it with the tracks it had added.
TEST_F(Mp3Playback, AddDirGrowsTheListOverFramesWhileTheMusicPlays) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(TARNVIK_TEST_TMP) / ("adddir-" + std::to_string(::getpid()));
  fs::remove_all(root);
  for (int f = 0; f < 4; ++f) {
    fs::create_directories(root / ("f" + std::to_string(f)));
    for (int i = 0; i < 25; ++i) std::ofstream(root / ("f" + std::to_string(f)) / ("t" + std::to_string(i) + ".mp3")) << "x";
  }
  // A small slice, so the hundred files cannot all be added in a frame or two and the test can
  // look at the list while it grows.
  state.walkSlice.entries = 16;
  for (const bool closeMidway : {false, true}) {
    SCOPED_TRACE(closeMidway ? "closed midway" : "to its end");
    PlayerState fresh;
    fresh.walkSlice = state.walkSlice;
    fresh.AddPath(0, "/m/a.mp3");
    fresh.selection = 0;
    fresh.PressPlayPause();
    playback.Update(fresh, out);
    void* playing = playback.stream;
    // AddPath has just set this flag, so it is cleared to let the later check show that the walk
    // itself marks the list as changed.
    fresh.changed = false;
    // A first argument of 1 adds a folder, where 0 adds a single file. The call only begins the
    // walk; the tracks arrive through StepWalk.
    fresh.AddPath(1, root.string());
    EXPECT_TRUE(fresh.Adding());
    EXPECT_EQ(fresh.list.Count(), 1);  // nothing walked yet
    int frames = 0, grown = 0, last = 1;
    // The frame limit keeps a walk that never ends from hanging the test.
    while (fresh.Adding() && frames < 1000) {
      fresh.StepWalk();
      playback.Update(fresh, out);
      ++frames;
      EXPECT_EQ(playback.stream, playing);
      EXPECT_EQ(out.IsPlaying(playing), 1);
      // Counts the frames in which the list grew, which tells gradual growth from one big addition
      // at the end.
      if (fresh.list.Count() > last) ++grown;
      last = fresh.list.Count();
      // Stopping makes Adding() false, so the loop ends after frame 6 with some, but not all, of
      // the tracks added.
      if (closeMidway && frames == 6) fresh.StopWalk();
    }
    EXPECT_FALSE(fresh.Adding());
    EXPECT_TRUE(fresh.notice.empty());
    if (closeMidway) {
      EXPECT_EQ(frames, 6);
      EXPECT_GT(fresh.list.Count(), 1);
      EXPECT_LT(fresh.list.Count(), 101);
    } else {
      EXPECT_GT(frames, 10);
      EXPECT_GT(grown, 3);
      // 4 folders of 25 files make 100, plus the track that was there before.
      EXPECT_EQ(fresh.list.Count(), 101);
    }
    EXPECT_TRUE(fresh.changed);
    EXPECT_EQ(fresh.list.At(0).path, "/m/a.mp3");
    fresh.StepWalk();  // an ended walk adds nothing more
    EXPECT_EQ(fresh.list.Count(), last);
    // Both rounds share the output and the playback. The stream is freed first and the playback
    // then replaced, so the second round starts without a handle to a deleted stream.
    out.Delete(playback.stream);
    playback = Playback();
  }
  fs::remove_all(root);
}

}  // namespace

namespace {

using namespace ui;

// A list read from a playlist file replaces the one the player had.
class Mp3NewList : public Mp3Playback {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(TARNVIK_TEST_TMP) / ("newlist-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Writes a playlist of title and path pairs and returns its name. The counter gives each list a
  // file of its own, so a second list in the same test does not replace the first. The local
  // stream hides the fixture's output of the same name and is closed by the time the caller has
  // the path.
  std::string List(std::initializer_list<const char*> paths) {
    const std::string file = (dir_ / ("l" + std::to_string(++lists_) + ".pl3")).string();
    std::ofstream out(file, std::ios::binary);
    for (const char* p : paths) out << TrackTitle(p) << "\r\n" << p << "\r\n";
    return file;
  }
  std::filesystem::path dir_;
  int lists_ = 0;
};

TEST_F(Mp3NewList, PlayStartsAtTheFirstTrackThatPlays) {
  for (const bool playedBefore : {false, true}) {
    SCOPED_TRACE(playedBefore ? "after a stop" : "fresh");
    state = PlayerState();
    // In this round the playback still holds the stopped stream of a, and the state has a current
    // track from the old list. Neither may affect where the new list starts.
    if (playedBefore) {
      Tracks({"/m/a.mp3", "/m/b.mp3"});
      state.PressPlayPause();
      playback.Update(state, out);
      state.PressStop();
      playback.Update(state, out);
    }
    ASSERT_TRUE(state.LoadPlaylist(List({"/m/bad1.mp3", "/m/bad2.mp3", "/m/good.mp3"})));
    EXPECT_EQ(state.selection, -1);  // no row chosen yet
    state.PressPlayPause();
    // Five frames are more than the two bad tracks need. The status is checked in each one, so it
    // may not drop to stop while they are being skipped.
    for (int frame = 0; frame < 5; ++frame) {
      playback.Update(state, out);
      EXPECT_EQ(state.status, MP3_PLAY) << frame;
    }
    EXPECT_EQ(Playing(), "/m/good.mp3");
    EXPECT_EQ(state.markedRow, 2);
    out.Delete(playback.stream);
    playback = Playback();
  }
}

// Loading a list while music plays: the track goes on, and its row is
// marked when the new list holds it; otherwise no row is, and the new list
// plays from its first track when the track ends.
TEST_F(Mp3NewList, TheTrackPlayingOnKeepsItsMark) {
  Tracks({"/m/a.mp3", "/m/b.mp3"});
  state.PressPlayPause();
  playback.Update(state, out);
  out.End(playback.stream);
  playback.Update(state, out);
  ASSERT_EQ(Playing(), "/m/b.mp3");
  void* stream = playback.stream;
  // b was row 1 in the old list and is row 2 here, so the mark has to follow the path and not the
  // row number.
  ASSERT_TRUE(state.LoadPlaylist(List({"/m/x.mp3", "/m/y.mp3", "/m/b.mp3"})));
  playback.Update(state, out);
  EXPECT_EQ(playback.stream, stream);
  EXPECT_EQ(state.status, MP3_PLAY);
  EXPECT_EQ(state.markedRow, 2);
  out.End(playback.stream);
  playback.Update(state, out);
  EXPECT_EQ(Playing(), "/m/x.mp3");  // after the last, the first
  EXPECT_EQ(state.markedRow, 0);

  // x is not in this list, so no row can be marked while it plays on, and its end leads to row 0
  // and not to a row counted from the old list.
  ASSERT_TRUE(state.LoadPlaylist(List({"/m/p.mp3", "/m/q.mp3"})));
  playback.Update(state, out);
  EXPECT_EQ(Playing(), "/m/x.mp3");
  EXPECT_EQ(state.markedRow, -1);
  out.End(playback.stream);
  playback.Update(state, out);
  EXPECT_EQ(Playing(), "/m/p.mp3");
  EXPECT_EQ(state.markedRow, 0);
}

}  // namespace

namespace {

using namespace ui;

// Add Dir takes each folder's entries in name order, as the open dialog
// lists them, whatever order the file system gives them in.
TEST(Mp3AddDirOrder, EachFolderIsAddedSortedByName) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(TARNVIK_TEST_TMP) / ("adddir-order-" + std::to_string(::getpid()));
  fs::remove_all(root);
  // Folders and files are created out of order, so a walk that kept the order of creation would
  // fail.
  fs::create_directories(root / "b");
  fs::create_directories(root / "A");
  // "alpha" has to come before "Zed", which a plain byte comparison would reverse. "..x" begins
  // like the parent entry but is an ordinary name and must be added.
  const char* names[] = {"04", "13", "03", "10", "01", "12", "02", "11", "Zed", "alpha", "..x"};
  for (const char* n : names) {
    std::ofstream(root / (std::string(n) + ".mp3")) << "x";
    std::ofstream(root / "b" / (std::string(n) + ".mp3")) << "x";
  }
  std::ofstream(root / "A" / "only.mp3") << "x";
  PlayerState state;
  state.AddPath(1, root.string());
  for (int frame = 0; frame < 1000 && state.Adding(); ++frame) state.StepWalk();
  ASSERT_FALSE(state.Adding());
  std::vector<std::string> titles;
  for (int i = 0; i < state.list.Count(); ++i) titles.push_back(state.list.At(i).title);
  const std::vector<std::string> sorted = {"..x", "01", "02", "03", "04", "10", "11", "12", "13", "alpha", "Zed"};
  // Sub-folders come before the folder's own files, and A before b: 1 + 11 + 11 = 23 titles.
  std::vector<std::string> expected = {"only"};
  expected.insert(expected.end(), sorted.begin(), sorted.end());  // b's
  expected.insert(expected.end(), sorted.begin(), sorted.end());  // the folder's own
  EXPECT_EQ(titles, expected);
  // The title alone does not tell which folder a track came from, so the full path is checked as
  // well.
  EXPECT_EQ(state.list.At(0).path, (root / "A" / "only.mp3").string());
  fs::remove_all(root);
}

}  // namespace

namespace {

// Saved playlists carry the extension the Load dialog lists.
TEST(Mp3SavedName, ANameWithoutExtensionGetsPl3) {
  struct Case {
    const char* typed;
    const char* saved;
  };
  // An extension already there is kept whatever it is, as in "my.list". A leading dot, as in
  // ".hidden", does not start one, and a dot in a folder name, as in "/h.d/list", does not count.
  // Where no file name is given, as in "/h/" or an empty text, nothing is added.
  const Case cases[] = {
      {"/h/mylist", "/h/mylist.pl3"},  {"/h/mine.pl3", "/h/mine.pl3"}, {"/h/MINE.PL3", "/h/MINE.PL3"},
      {"/h/my.list", "/h/my.list"},    {"/h/.hidden", "/h/.hidden.pl3"}, {"/h/a", "/h/a.pl3"},
      {"/h.d/list", "/h.d/list.pl3"}, {"list", "list.pl3"},            {"/h/", "/h/"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::WithPlaylistExtension(c.typed), c.saved) << c.typed;
}

}  // namespace
