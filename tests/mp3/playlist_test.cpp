#include "ui/mp3/playlist.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using ui::Track;

class Folder {
 public:
  Folder() : root_(fs::path(TARNVIK_TEST_TMP) / ("playlist-" + std::to_string(::getpid()))) {
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  ~Folder() {
    std::error_code ec;
    fs::permissions(root_, fs::perms::owner_all, ec);
    fs::remove_all(root_, ec);
  }
  std::string Path(const std::string& name) const { return (root_ / name).string(); }
  void File(const std::string& name, const std::string& text = "x") const {
    fs::create_directories((root_ / name).parent_path());
    std::ofstream(root_ / name, std::ios::binary) << text;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(root_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  fs::path root_;
};

TEST(Playlist, ExtensionsAndTitles) {
  const struct {
    const char* name;
    const char* ext;
  } exts[] = {{"song.mp3", "mp3"}, {"a.mp3", "mp3"}, {".mp3", "p3"}, {"readme", "adme"},
              {"X.PL3", "pl3"},    {"", ""},         {"a", ""},      {"/m/a.b/c", "b/c"}};
  for (const auto& c : exts) EXPECT_EQ(ui::FileExtension(c.name), c.ext) << c.name;
  const struct {
    const char* path;
    const char* title;
  } titles[] = {{"/home/ann/Music/song.mp3", "song"},
                {"C:\\Music\\song.mp3", "song"},
                {"a.MP3", "a"},
                {"/m/x.mp", "x.mp"},  // nothing would be left
                {"", ""}};
  for (const auto& c : titles) EXPECT_EQ(ui::TrackTitle(c.path), c.title) << c.path;
}

TEST(Playlist, RoundTripThroughAFile) {
  Folder dir;
  ui::Playlist list;
  list.AddPath(0, "/music/One.mp3");
  list.AddPath(0, "/music/sub dir/Two Words.MP3");
  list.AddPath(0, "/music/\xC4pfel.mp3");
  ASSERT_EQ(list.Count(), 3);
  ASSERT_TRUE(list.Save(dir.Path("list.pl3")));
  EXPECT_EQ(dir.Read("list.pl3"),
            "One\r\n/music/One.mp3\r\nTwo Words\r\n/music/sub dir/Two "
            "Words.MP3\r\n\xC4pfel\r\n/music/\xC4pfel.mp3\r\n");
  ui::Playlist back;
  EXPECT_TRUE(back.ReadPlaylistFile(dir.Path("list.pl3")));
  ASSERT_EQ(back.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(back.At(i).title, list.At(i).title);
    EXPECT_EQ(back.At(i).path, list.At(i).path);
  }
  // Through AddPath a .pl3 name is read as a playlist whatever the kind.
  dir.File("X.PL3", dir.Read("list.pl3"));
  back.AddPath(0, dir.Path("X.PL3"));
  EXPECT_EQ(back.Count(), 6);
}

TEST(Playlist, BrokenPlaylists) {
  const std::string long260(260, 'a');
  const std::string long259(259, 'b');
  const struct {
    const char* name;
    std::string text;
    std::vector<Track> tracks;
    int skipped;
  } cases[] = {
      {"empty", "", {}, 0},
      {"LF endings, last line without one",
       "A\n/a.mp3\nB\n/b.mp3",
       {{"A", "/a.mp3"}, {"B", "/b.mp3"}},
       0},
      {"CR LF endings keep every character", "Ab\r\n/ab.mp3\r\n", {{"Ab", "/ab.mp3"}}, 0},
      {"title without a path line", "A\n/a.mp3\nB\n", {{"A", "/a.mp3"}}, 1},
      {"empty title line ends the list", "A\n/a.mp3\n\nB\n/b.mp3\n", {{"A", "/a.mp3"}}, 0},
      {"empty path: that pair is skipped", "A\n\nB\n/b.mp3\n", {{"B", "/b.mp3"}}, 1},
      {"title longer than 259", long260 + "\n/x.mp3\nB\n/b.mp3\n", {{"B", "/b.mp3"}}, 1},
      {"path longer than 259", "A\n/" + long260 + "\nB\n/b.mp3\n", {{"B", "/b.mp3"}}, 1},
      {"259 is fine",
       long259 + "\n/" + long259.substr(1) + "\n",
       {{long259, "/" + long259.substr(1)}},
       0},
      {"NUL inside a line", std::string("A\0x\n/a.mp3\nB\n/b.mp3\n", 20), {{"B", "/b.mp3"}}, 1},
      {"lone CR lines", "\r\n\r\n", {}, 0},
      {"no line end at all", "just a title", {}, 1},
  };
  for (const auto& c : cases) {
    int skipped = -1;
    const auto got = ui::ParsePlaylist(c.text, ui::kMaxTracks, &skipped);
    ASSERT_EQ(got.size(), c.tracks.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].title, c.tracks[i].title) << c.name;
      EXPECT_EQ(got[i].path, c.tracks[i].path) << c.name;
    }
    EXPECT_EQ(skipped, c.skipped) << c.name;
  }
  // Room for two: the third pair is not read.
  EXPECT_EQ(ui::ParsePlaylist("a\n/a\nb\n/b\nc\n/c\n", 2).size(), 2u);
}

TEST(Playlist, NeverMoreThan200Tracks) {
  std::string text;
  for (int i = 0; i < 250; ++i)
    text += "t" + std::to_string(i) + "\n/p" + std::to_string(i) + ".mp3\n";
  Folder dir;
  dir.File("big.pl3", text);
  ui::Playlist list;
  list.AddPath(0, "/first.mp3");
  list.AddPath(2, dir.Path("big.pl3"));
  EXPECT_EQ(list.Count(), ui::kMaxTracks);
  EXPECT_EQ(list.At(199).title, "t198");
  list.AddPath(0, "/one more.mp3");
  EXPECT_EQ(list.Count(), ui::kMaxTracks);
}

TEST(Playlist, UnreadablePlaylistFiles) {
  Folder dir;
  ASSERT_EQ(::mkfifo(dir.Path("fifo.pl3").c_str(), 0600), 0);
  fs::create_directories(dir.Path("folder.pl3"));
  ui::Playlist list;
  EXPECT_FALSE(list.ReadPlaylistFile(dir.Path("fifo.pl3")));
  EXPECT_FALSE(list.ReadPlaylistFile(dir.Path("folder.pl3")));
  EXPECT_FALSE(list.ReadPlaylistFile(dir.Path("missing.pl3")));
  dir.File("huge.pl3");
  ASSERT_EQ(::truncate(dir.Path("huge.pl3").c_str(), static_cast<off_t>(ui::kMaxPlaylistBytes + 1)),
            0);
  EXPECT_FALSE(list.ReadPlaylistFile(dir.Path("huge.pl3")));
  EXPECT_EQ(list.Count(), 0);
}

TEST(Playlist, FailedSaveLeavesTheOldFile) {
  Folder dir;
  dir.File("keep/list.pl3", "Old\r\n/old.mp3\r\n");
  ui::Playlist list;
  list.AddPath(0, "/new.mp3");
  fs::permissions(dir.Path("keep"), fs::perms::owner_read | fs::perms::owner_exec);
  if (::geteuid() != 0) {  // root writes anywhere
    EXPECT_FALSE(list.Save(dir.Path("keep/list.pl3")));
    EXPECT_EQ(dir.Read("keep/list.pl3"), "Old\r\n/old.mp3\r\n");
  }
  fs::permissions(dir.Path("keep"), fs::perms::owner_all);
  EXPECT_FALSE(list.Save(dir.Path("missing folder/list.pl3")));
  // A link at the name is replaced, never written through.
  dir.File("target.txt", "precious");
  fs::create_symlink(dir.Path("target.txt"), dir.Path("linked.pl3"));
  EXPECT_TRUE(list.Save(dir.Path("linked.pl3")));
  EXPECT_EQ(dir.Read("target.txt"), "precious");
}

TEST(Playlist, FolderWalkSubfoldersFirstNoLinksBounded) {
  Folder dir;
  dir.File("music/A/a1.mp3");
  dir.File("music/B/b1.MP3");
  dir.File("music/1.mp3");
  dir.File("music/notes.txt");
  dir.File("music/.hidden/h.mp3");
  dir.File("music/list.pl3", "From list\n/elsewhere/x.mp3\n");
  // A loop through a link and a link out of the tree: neither is walked.
  fs::create_directory_symlink(dir.Path("music"), dir.Path("music/A/loop"));
  fs::create_directory_symlink("/", dir.Path("music/root"));
  ui::Playlist list;
  list.AddPath(1, dir.Path("music"));
  std::vector<std::string> titles;
  for (int i = 0; i < list.Count(); ++i) titles.push_back(list.At(i).title);
  // A and B in the order the file system lists them.
  std::sort(titles.begin(), titles.begin() + 2);
  EXPECT_EQ(titles, (std::vector<std::string>{"a1", "b1", "1", "From list"}));

  // Deeper than the limit: not walked, no matter how deep it goes.
  std::string deep = "deep";
  for (int i = 0; i < ui::kMaxFolderDepth + 3; ++i) deep += "/d";
  dir.File(deep + "/bottom.mp3");
  dir.File("deep/d/top.mp3");
  ui::Playlist deepList;
  deepList.AddPath(1, dir.Path("deep"));
  ASSERT_EQ(deepList.Count(), 1);
  EXPECT_EQ(deepList.At(0).title, "top");
  // A folder that cannot be listed adds nothing.
  deepList.AddPath(1, dir.Path("missing"));
  EXPECT_EQ(deepList.Count(), 1);
}

TEST(Playlist, CompareEntryNames) {
  const struct {
    const char *a, *b;
    int result;
  } cases[] = {{"..", "A", 1},  {"A", "..", -1}, {"a", "A", 0},    {"b", "A", -1},   {"A", "b", 1},
               {"ab", "a", -1}, {"a", "ab", 0},  {"\xC4", "A", 1}, {"A", "\xC4", -1}};
  for (const auto& c : cases)
    EXPECT_EQ(ui::CompareEntryNames(c.a, c.b), c.result) << c.a << " " << c.b;
}

}  // namespace

namespace {

std::string Tracks(int from, int to) {
  std::string text;
  for (int i = from; i < to; ++i)
    text += "t" + std::to_string(i) + "\r\n/p" + std::to_string(i) + ".mp3\r\n";
  return text;
}

}  // namespace

TEST(Playlist, NothingReadIsLostAtTheNextSave) {
  const std::string long300(300, 'x');
  const struct {
    const char* name;
    std::string file;
    int tracksRead;
    // What the file holds after the first track is removed and the list saved.
    std::string afterRemovingOne;
  } cases[] = {
      {"300 tracks: the 100 past the limit stay", Tracks(0, 300), 200,
       Tracks(1, 200) + Tracks(200, 300)},
      {"blank line: what follows it stays", Tracks(0, 2) + "\r\n" + Tracks(2, 4), 2,
       Tracks(1, 2) + "\r\n" + Tracks(2, 4)},
      {"broken pair: kept after the tracks", Tracks(0, 2) + long300 + "\n/x.mp3\n" + Tracks(2, 3),
       3, Tracks(1, 3) + long300 + "\n/x.mp3\n"},
      {"title without its path at the end", Tracks(0, 2) + "Last", 2, Tracks(1, 2) + "Last"},
  };
  for (const auto& c : cases) {
    Folder dir;
    dir.File("list.pl3", c.file);
    ui::Playlist list;
    list.ReadPlaylistFile(dir.Path("list.pl3"));
    EXPECT_EQ(list.Count(), c.tracksRead) << c.name;
    list.Remove(0);
    ASSERT_TRUE(list.Save(dir.Path("list.pl3"))) << c.name;
    EXPECT_EQ(dir.Read("list.pl3"), c.afterRemovingOne) << c.name;
    // Emptied by the player, the list takes what it kept with it.
    list.Clear();
    ASSERT_TRUE(list.Save(dir.Path("list.pl3"))) << c.name;
    EXPECT_EQ(dir.Read("list.pl3"), "") << c.name;
  }
  // Added to a list that has tracks, another file's text is not taken over.
  Folder dir;
  dir.File("other.pl3", Tracks(0, 1) + "\r\n" + Tracks(1, 2));
  ui::Playlist list;
  list.AddPath(0, "/first.mp3");
  list.ReadPlaylistFile(dir.Path("other.pl3"));
  list.AddPath(2, dir.Path("other.pl3"));
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Unread(), "");
}

TEST(Playlist, LoadThatFailsKeepsTheListItHad) {
  Folder dir;
  dir.File("good.pl3", Tracks(10, 12));
  dir.File("empty.pl3", "");
  dir.File("binary.pl3", std::string("\x7f"
                                     "ELF\0\0\0\n\0\x01\n\x02\0\n",
                                     14));
  dir.File("blank first.pl3", "\r\nA\r\n/a.mp3\r\n");
  dir.File("huge.pl3");
  ASSERT_EQ(::truncate(dir.Path("huge.pl3").c_str(), static_cast<off_t>(ui::kMaxPlaylistBytes + 1)),
            0);
  fs::create_directories(dir.Path("folder.pl3"));
  const struct {
    const char* file;
    bool loads;
    int count;
  } cases[] = {
      {"good.pl3", true, 2},         {"empty.pl3", true, 0}, {"binary.pl3", false, 2},
      {"blank first.pl3", false, 2}, {"huge.pl3", false, 2}, {"folder.pl3", false, 2},
      {"missing.pl3", false, 2},
  };
  for (const auto& c : cases) {
    ui::Playlist list;
    list.AddPath(0, "/old/one.mp3");
    list.AddPath(0, "/old/two.mp3");
    std::string why;
    EXPECT_EQ(list.ReplaceWithPlaylistFile(dir.Path(c.file), &why), c.loads) << c.file;
    ASSERT_EQ(list.Count(), c.count) << c.file;
    if (!c.loads) {
      EXPECT_FALSE(why.empty()) << c.file;
      EXPECT_EQ(list.At(1).path, "/old/two.mp3") << c.file;
    } else if (c.count > 0) {
      EXPECT_EQ(list.At(0).title, "t10") << c.file;
    }
  }
}

TEST(Playlist, FolderWalkStopsAtWhatItReads) {
  Folder dir;
  // One playlist just under the size limit, its one track first, then junk;
  // many links to it, as a hostile tree would have.
  std::string junk = "Track\r\n/music/track.mp3\r\n";
  junk.resize(ui::kMaxPlaylistBytes - 16, 'j');
  dir.File("junk.pl3", junk);
  fs::create_directories(dir.Path("tree"));
  for (int i = 0; i < 40; ++i) {
    fs::create_symlink(dir.Path("junk.pl3"), dir.Path("tree/l" + std::to_string(i) + ".pl3"));
  }
  const struct {
    const char* name;
    ui::WalkLimits limits;
    int most;  // tracks the walk may add
  } cases[] = {
      {"bytes: four files' worth by default", ui::WalkLimits{}, 4},
      {"entries", ui::WalkLimits{10, size_t{100} << 20, 10.0}, 10},
      {"time", ui::WalkLimits{20000, ui::WalkLimits{}.playlistBytes, 0.0}, 0},
  };
  for (const auto& c : cases) {
    ui::Playlist list;
    list.walkLimits = c.limits;
    list.AddPath(1, dir.Path("tree"));
    EXPECT_LE(list.Count(), c.most) << c.name;
    EXPECT_TRUE(list.WalkCut()) << c.name;
  }
  // A walk inside its limits says nothing.
  ui::Playlist small;
  dir.File("few/a.mp3");
  small.AddPath(1, dir.Path("few"));
  EXPECT_EQ(small.Count(), 1);
  EXPECT_FALSE(small.WalkCut());
}

namespace {

// A clock that moves a tenth of a millisecond each time it is read, so a
// slice's time is the work it did and never the machine's speed.
double fakeNow = 0.0;
double FakeClock() { return fakeNow += 0.0001; }

std::vector<std::string> Paths(const ui::Playlist& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.At(i).title + "|" + list.At(i).path);
  return out;
}

// Five folders of twenty tracks, one deeper, a playlist at the top and one
// below: many times one slice's sixteen names.
void MakeTree(const Folder& dir) {
  for (int f = 0; f < 5; ++f) {
    for (int i = 0; i < 20; ++i) dir.File("tree/f" + std::to_string(f) + "/s" + std::to_string(i) + ".mp3");
  }
  dir.File("tree/f1/deeper/x.mp3");
  dir.File("tree/top.mp3");
  dir.File("tree/list.pl3", Tracks(0, 3));
  dir.File("tree/f2/other.pl3", Tracks(3, 5));
}

}  // namespace

TEST(Playlist, FolderWalkSpreadOverFramesEndsAsAWholeWalk) {
  Folder dir;
  MakeTree(dir);
  ui::Playlist whole;
  whole.AddPath(1, dir.Path("tree"));
  ASSERT_EQ(whole.Count(), 107);
  ASSERT_FALSE(whole.WalkCut());

  ui::WalkSlice slice;
  slice.entries = 16;
  slice.seconds = 0.002;
  const struct {
    const char* name;
    size_t bytes;
  } cases[] = {{"a full-size playlist a slice", ui::kMaxPlaylistBytes}, {"small byte budget", 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    slice.bytes = c.bytes;
    ui::Playlist spread;
    spread.walkClock = FakeClock;
    spread.StartFolderWalk(dir.Path("tree"));
    EXPECT_EQ(spread.Count(), 0);
    int steps = 0;
    int growing = 0;  // slices after which the list had grown
    bool going = true;
    while (going && steps < 10000) {
      const int before = spread.Count();
      going = spread.StepFolderWalk(slice);
      ++steps;
      if (spread.Count() > before) ++growing;
      const ui::SliceWork& work = spread.LastSlice();
      EXPECT_LE(work.entries, slice.entries);
      // A playlist is read whole: a slice reads one past its budget only
      // when it is the slice's first.
      if (work.bytes > slice.bytes) {
        EXPECT_LE(work.bytes, ui::kMaxPlaylistBytes);
      }
      // The clock is read before each step of work; a step reads it at most
      // three times more.
      EXPECT_LE(work.seconds, slice.seconds + 0.0004);
    }
    EXPECT_FALSE(going);
    EXPECT_FALSE(spread.Walking());
    EXPECT_GT(steps, 10);
    EXPECT_GT(growing, 5);
    EXPECT_EQ(Paths(spread), Paths(whole));
    EXPECT_FALSE(spread.WalkCut());
  }
}

TEST(Playlist, FolderWalkLimitsHoldOverAllSlices) {
  Folder dir;
  MakeTree(dir);
  const struct {
    const char* name;
    ui::WalkLimits limits;
    int most;
  } cases[] = {
      {"entries", ui::WalkLimits{30, ui::WalkLimits{}.playlistBytes, 10.0}, 30},
      // Each slice takes a little of the time; the total is what counts.
      {"time", ui::WalkLimits{20000, ui::WalkLimits{}.playlistBytes, 0.01}, 106},
      {"bytes: the first playlist only", ui::WalkLimits{20000, Tracks(0, 3).size(), 10.0}, 104},
  };
  ui::WalkSlice slice;
  slice.entries = 8;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::Playlist list;
    list.walkClock = FakeClock;
    list.walkLimits = c.limits;
    list.StartFolderWalk(dir.Path("tree"));
    int steps = 0;
    while (list.StepFolderWalk(slice) && steps < 10000) ++steps;
    EXPECT_LE(list.Count(), c.most);
    EXPECT_TRUE(list.WalkCut());
  }
}

TEST(Playlist, FolderWalkStoppedMidwayKeepsWhatItAdded) {
  Folder dir;
  MakeTree(dir);
  ui::Playlist whole;
  whole.AddPath(1, dir.Path("tree"));
  ui::WalkSlice slice;
  slice.entries = 16;
  for (const int slices : {1, 5, 12}) {
    SCOPED_TRACE(slices);
    ui::Playlist list;
    list.AddPath(0, "/before.mp3");
    list.StartFolderWalk(dir.Path("tree"));
    list.StartFolderWalk(dir.Path("tree/f0"));  // waits for the first
    for (int i = 0; i < slices; ++i) ASSERT_TRUE(list.StepFolderWalk(slice));
    list.StopFolderWalk();
    EXPECT_FALSE(list.Walking());
    const int count = list.Count();
    EXPECT_FALSE(list.StepFolderWalk(slice));
    EXPECT_EQ(list.Count(), count);
    // What it has is the whole walk's beginning, and it saves as it stands.
    ASSERT_LT(count, 1 + whole.Count());
    std::vector<std::string> expected = Paths(whole);
    expected.resize(static_cast<size_t>(count - 1));
    expected.insert(expected.begin(), "before|/before.mp3");
    EXPECT_EQ(Paths(list), expected);
    ASSERT_TRUE(list.Save(dir.Path("saved.pl3")));
    ui::Playlist back;
    back.AddPath(2, dir.Path("saved.pl3"));
    EXPECT_EQ(Paths(back), Paths(list));
  }
  // The player's other ways of ending it: emptying the list and Load.
  ui::Playlist cleared;
  cleared.StartFolderWalk(dir.Path("tree"));
  cleared.StepFolderWalk(slice);
  cleared.Clear();
  EXPECT_FALSE(cleared.Walking());
  dir.File("one.pl3", Tracks(0, 1));
  cleared.StartFolderWalk(dir.Path("tree"));
  ASSERT_TRUE(cleared.ReplaceWithPlaylistFile(dir.Path("one.pl3"), nullptr));
  EXPECT_FALSE(cleared.Walking());
  EXPECT_EQ(cleared.Count(), 1);
}

// ---- Each limit of the playlist reader and the folder walk at its edges:
// the last value inside and the first outside.
namespace {

TEST(PlaylistEdges, LinesTracksAndFileSize) {
  const std::string line259(ui::kMaxPlaylistLine, 'p');
  const std::string line260(ui::kMaxPlaylistLine + 1, 'p');
  auto pairs = [](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "t" + std::to_string(i) + "\n/p" + std::to_string(i) + "\n";
    return text;
  };
  const struct {
    const char* name;
    std::string text;
    int tracks, skipped;
    size_t unread;  // bytes of the file kept as giving no track
  } cases[] = {
      {"259-byte line ended by CR LF", line259 + "\r\n/" + line259.substr(1) + "\r\n", 1, 0, 0},
      {"260-byte line ended by CR LF", line260 + "\r\n/a\r\n", 0, 1, line260.size() + 2 + 4},
      {"as many tracks as the list holds", pairs(ui::kMaxTracks), ui::kMaxTracks, 0, 0},
      {"one track more", pairs(ui::kMaxTracks + 1), ui::kMaxTracks, 0,
       pairs(ui::kMaxTracks + 1).size() - pairs(ui::kMaxTracks).size()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int skipped = -1;
    std::string unread;
    EXPECT_EQ(ui::ParsePlaylist(c.text, ui::kMaxTracks, &skipped, &unread).size(),
              static_cast<size_t>(c.tracks));
    EXPECT_EQ(skipped, c.skipped);
    EXPECT_EQ(unread.size(), c.unread);
  }

  // A track named by hand: a path of the longest line is taken, one byte
  // more is not; the 200th is taken, the 201st is not.
  ui::Playlist list;
  list.AddPath(0, "/" + line259.substr(1));
  list.AddPath(0, "/" + line260.substr(1));
  EXPECT_EQ(list.Count(), 1);
  for (int i = 1; i < ui::kMaxTracks + 1; ++i) list.AddPath(0, "/t" + std::to_string(i) + ".mp3");
  EXPECT_EQ(list.Count(), ui::kMaxTracks);
  EXPECT_EQ(list.At(ui::kMaxTracks - 1).title, "t199");

  // A playlist file of exactly the size cap is read; one byte more is not.
  Folder dir;
  std::string full = "Track\n/track.mp3\n\n";
  full.resize(ui::kMaxPlaylistBytes, 'j');
  for (size_t extra : {size_t{0}, size_t{1}}) {
    SCOPED_TRACE(extra);
    dir.File("capped.pl3", full + std::string(extra, 'j'));
    ui::Playlist read;
    std::string why;
    EXPECT_EQ(read.ReadPlaylistFile(dir.Path("capped.pl3"), &why), extra == 0) << why;
    EXPECT_EQ(read.Count(), extra == 0 ? 1 : 0);
  }
}

TEST(PlaylistEdges, FolderDepthAndCount) {
  Folder dir;
  // A track in the deepest folder walked, and a folder one deeper with a
  // track of its own: left out, and the walk says it stopped at its limit.
  for (bool deeper : {false, true}) {
    SCOPED_TRACE(deeper);
    std::string deepest = deeper ? "deeper" : "deep";
    const std::string top = deepest;
    for (int i = 0; i < ui::kMaxFolderDepth; ++i) deepest += "/d";
    dir.File(deepest + "/last.mp3");
    if (deeper) dir.File(deepest + "/d/past.mp3");
    ui::Playlist deep;
    deep.AddPath(1, dir.Path(top));
    ASSERT_EQ(deep.Count(), 1);
    EXPECT_EQ(deep.At(0).title, "last");
    EXPECT_EQ(deep.WalkCut(), deeper);
  }

  // As many folders as a walk visits (the top one and its sub-folders), and
  // one more: the top folder's own track is taken either way, and only the
  // walk that left a folder out says it stopped at its limit.
  for (int extra : {0, 1}) {
    SCOPED_TRACE(extra);
    const std::string top = "wide" + std::to_string(extra);
    dir.File(top + "/top.mp3");
    for (int i = 0; i < ui::kMaxFoldersWalked - 1 + extra; ++i)
      fs::create_directory(dir.Path(top + "/f" + std::to_string(i)));
    ui::Playlist wide;
    wide.walkLimits.seconds = 60.0;  // a busy machine must not cut the walk short
    wide.AddPath(1, dir.Path(top));
    ASSERT_EQ(wide.Count(), 1);
    EXPECT_EQ(wide.At(0).title, "top");
    EXPECT_EQ(wide.WalkCut(), extra == 1);
  }
}

}  // namespace
