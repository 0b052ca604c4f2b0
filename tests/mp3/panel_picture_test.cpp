// The MP3 player panel and its file dialogs drawn on a real device: the
// pictures go to testtmp/mp3/ and are checked for drawn parts where the
// layout puts them. Input is fed as the frame would feed it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/globals.h"
#include "platform/d3d8/device.h"
#include "platform/display/display.h"
#include "core/settings_tree.h"
#include "tests/support/run_folder.h"
#include "ui/mp3_panel.h"
#include "ui/mp3_player.h"

namespace {

namespace fs = std::filesystem;

class Mp3Panel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("TARNVIK_WINDOW", "1024x768", 1);
    // Pictures and the drive list come from the run folder and HOME.
    runFolder = std::make_unique<test_support::RunFolder>();
    home = fs::path(TARNVIK_TEST_TMP) / ("mp3home-" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home / "Music" / "Album");
    for (const char* f : {"Music/one.mp3", "Music/two.mp3", "Music/Album/three.mp3",
                          "Music/notes.txt", "Music/mix.pl3"}) {
      std::ofstream(home / f) << "x";
    }
    setenv("HOME", home.c_str(), 1);
    core::ScaleX = core::ScaleY = 1.0f;
    std::string error;
    window = platform::CreateMainWindow("mp3 panel", &error);
    ASSERT_NE(window, nullptr) << error;
    D3DDISPLAYMODE mode{1024, 768, 60, D3DFMT_X8R8G8B8};
    device = platform::CreateDevice(window, mode);
    ASSERT_NE(device, nullptr);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
  }
  static void TearDownTestSuite() {
    if (device != nullptr) device->Release();
    device = nullptr;
    if (window != nullptr) platform::DestroyMainWindow(window);
    window = nullptr;
    runFolder.reset();
    fs::remove_all(home);
  }
  void SetUp() override {
    if (device == nullptr) GTEST_SKIP() << "no device";
  }

  static platform::ScreenImage Draw(ui::Control& control, const char* file) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102018, 1.0f, 0);
    device->BeginScene();
    control.Render(1);
    device->EndScene();
    platform::ScreenImage image;
    EXPECT_TRUE(SUCCEEDED(device->CaptureBackBuffer(&image)));
    device->Present(nullptr, nullptr, nullptr, nullptr);
    const fs::path folder = fs::path(TARNVIK_TEST_TMP) / "mp3";
    fs::create_directories(folder);
    EXPECT_TRUE(platform::WritePng(image, (folder / file).string()));
    return image;
  }

  // Share of pixels in the rect that differ from the cleared background.
  static double Drawn(const platform::ScreenImage& image, const core::FloatRect& r) {
    int lit = 0, all = 0;
    for (int y = static_cast<int>(r.top); y < static_cast<int>(r.bottom); ++y) {
      for (int x = static_cast<int>(r.left); x < static_cast<int>(r.right); ++x) {
        ++all;
        if ((image.Pixel(x, y) & 0xFFFFFF) != 0x102018) ++lit;
      }
    }
    return all ? double(lit) / all : 0.0;
  }

  // One frame of input: a left press (and release) at x, y.
  static void Click(ui::Control& c, int x, int y, bool twice = false) {
    uint8_t pressed[8] = {ui::kButtonEvent}, none[8] = {},
            dbl[8] = {uint8_t(twice ? ui::kButtonEvent : 0)};
    int wheel = 0;
    c.HandleMouse(pressed, none, none, none, dbl, 8, &x, &y, &wheel, nullptr);
    c.HandleMouse(none, none, none, pressed, none, 8, &x, &y, &wheel, nullptr);
  }
  static void Key(ui::Control& c, uint8_t code) {
    uint8_t pressed[8] = {code}, none[8] = {};
    c.HandleKey(pressed, none, none, none, 8);
  }
  static int Centre(float a, float b) { return static_cast<int>((a + b) / 2); }

  static inline IDirect3DDevice8* device = nullptr;
  static inline platform::DisplayWindow* window = nullptr;
  static inline std::unique_ptr<test_support::RunFolder> runFolder;
  static inline fs::path home;
};

TEST_F(Mp3Panel, PanelWithTracksAndButtons) {
  ui::PlayerState state;
  for (int i = 0; i < 12; ++i) state.AddPath(0, "/music/Track " + std::to_string(i) + ".mp3");
  state.markedRow = state.currentTrack = 2;
  state.selection = 1;
  ui::MP3PlayerPanelDesc desc(device);
  ui::MP3PlayerPanel panel(state);
  ASSERT_EQ(panel.Create(desc), 1);
  panel.SetAlpha(1.0f);
  EXPECT_EQ(panel.playList->count, 12);
  const auto image = Draw(panel, "panel.png");
  EXPECT_GT(Drawn(image, panel.playList->rect), 0.5);
  EXPECT_GT(Drawn(image, panel.topStrip->rect), 0.5);
  EXPECT_GT(Drawn(image, panel.bottomStrip->rect), 0.5);
  EXPECT_LT(Drawn(image, core::FloatRect(0, 0, 300, 300)), 0.01);

  // Play/Pause from a stop with a selection plays; Stop stops.
  const core::FloatRect& play = panel.playPause->rect;
  Click(panel, Centre(play.left, play.right), Centre(play.top, play.bottom));
  EXPECT_EQ(state.command, ui::MP3_PLAY);
  EXPECT_EQ(panel.statusField->caption.CStr(), std::string("PLAY"));
  const core::FloatRect& stop = panel.stop->rect;
  Click(panel, Centre(stop.left, stop.right), Centre(stop.top, stop.bottom));
  EXPECT_EQ(state.command, ui::MP3_STOP);
  // F9 sorts, Delete removes the selection, F8 empties.
  Key(panel, 0x43);
  EXPECT_EQ(std::string(panel.playList->texts[3].CStr()), "Track 11");
  panel.playList->selection = 0;
  Key(panel, 0xD3);
  EXPECT_EQ(panel.playList->count, 11);
  Key(panel, 0x42);
  EXPECT_EQ(panel.playList->count, 0);
}

// A caption wider than its button loses the glyphs that stick out: with
// the panel's own fonts and with those of the shipped menu.xml.
TEST_F(Mp3Panel, FileButtonCaptionsFitTheirButtons) {
  core::XmlTree menu;
  ASSERT_TRUE(menu.Load((std::string(TARNVIK_SOURCE_DIR) + "/data/menu.xml").c_str()));
  for (bool shipped : {false, true}) {
    ui::PlayerState state;
    ui::MP3PlayerPanelDesc desc(device);
    if (shipped) {
      core::TheMenuXml = &menu;
      ui::ApplyMenuSettings(desc);
      core::TheMenuXml = nullptr;
    }
    ui::MP3PlayerPanel panel(state);
    ASSERT_EQ(panel.Create(desc), 1);
    for (ui::ImageButton* b :
         {panel.addDir.get(), panel.addFile.get(), panel.load.get(), panel.save.get()}) {
      float width = 0, height = 0;
      b->renderer.MeasureText(b->caption, &width, &height);
      EXPECT_LE(width, b->captionRect.right - b->captionRect.left)
          << b->caption.CStr() << (shipped ? " with menu.xml" : "");
    }
  }
}

TEST_F(Mp3Panel, AddFileThroughTheOpenDialog) {
  ui::PlayerState state;
  ui::MP3PlayerPanelDesc desc(device);
  ui::MP3PlayerPanel panel(state);
  ASSERT_EQ(panel.Create(desc), 1);
  panel.SetAlpha(1.0f);
  const core::FloatRect& add = panel.addFile->rect;
  Click(panel, Centre(add.left, add.right), Centre(add.top, add.bottom));
  ASSERT_TRUE(panel.openDialog->visible);
  ui::OpenDialog& dialog = *panel.openDialog;
  EXPECT_EQ(std::string(dialog.currentPath.CStr()), home.string());
  ASSERT_GE(dialog.fileList->count, 1);
  EXPECT_EQ(std::string(dialog.fileList->texts[0].CStr()), "Music");
  // Enter on the selected folder goes in: files of the MP3 type and the
  // sub-folder, the up entry first; the text file is not listed.
  dialog.SetFocus(2);
  Key(panel, 28);
  ASSERT_EQ(dialog.fileList->count, 5);
  EXPECT_EQ(std::string(dialog.fileList->texts[0].CStr()), "..");
  EXPECT_EQ(std::string(dialog.fileList->texts[1].CStr()), "Album");
  EXPECT_EQ(std::string(dialog.fileList->texts[2].CStr()), "mix.pl3");
  const auto image = Draw(panel, "open_dialog.png");
  EXPECT_GT(Drawn(image, dialog.dialogRect), 0.5);
  // Choosing one.mp3 adds its track.
  dialog.fileList->selection = 3;
  Key(panel, 28);
  EXPECT_FALSE(dialog.visible);
  ASSERT_EQ(state.list.Count(), 1);
  EXPECT_EQ(state.list.At(0).path, (home / "Music" / "one.mp3").string());
  EXPECT_EQ(panel.playList->count, 1);
  // Showing it again lists the file's folder; Backspace goes up.
  Click(panel, Centre(add.left, add.right), Centre(add.top, add.bottom));
  EXPECT_EQ(std::string(dialog.currentPath.CStr()), (home / "Music").string());
  Key(panel, 14);
  EXPECT_EQ(std::string(dialog.currentPath.CStr()), home.string());
  Key(panel, 14);  // the drive's root stays
  EXPECT_EQ(std::string(dialog.currentPath.CStr()), home.string());
  // Cancel closes on the release over it, choosing nothing.
  const core::FloatRect& cancel = dialog.butCancel->rect;
  Click(panel, Centre(cancel.left, cancel.right), Centre(cancel.top, cancel.bottom));
  EXPECT_FALSE(dialog.visible);
  EXPECT_EQ(state.list.Count(), 1);
}

TEST_F(Mp3Panel, AddDirAndSavePlaylist) {
  ui::PlayerState state;
  ui::MP3PlayerPanelDesc desc(device);
  ui::MP3PlayerPanel panel(state);
  ASSERT_EQ(panel.Create(desc), 1);
  panel.SetAlpha(1.0f);
  const core::FloatRect& addDir = panel.addDir->rect;
  Click(panel, Centre(addDir.left, addDir.right), Centre(addDir.top, addDir.bottom));
  ui::OpenDialog& open = *panel.openDialog;
  ASSERT_TRUE(open.visible);
  open.fileList->selection = 0;  // Music
  const core::FloatRect& ok = open.butOK->rect;
  Click(panel, Centre(ok.left, ok.right), Centre(ok.top, ok.bottom));
  EXPECT_FALSE(open.visible);
  // The folder is walked over the next frames, the status saying so.
  EXPECT_TRUE(state.Adding());
  panel.Sync();
  EXPECT_STREQ(panel.statusField->caption.CStr(), ui::kAddingText);
  for (int frame = 0; frame < 100 && state.Adding(); ++frame) state.StepWalk();
  EXPECT_FALSE(state.Adding());
  panel.Sync();
  EXPECT_STRNE(panel.statusField->caption.CStr(), ui::kAddingText);
  // The sub-folder's track first, then the folder's own; mix.pl3 is empty.
  ASSERT_EQ(state.list.Count(), 3);
  EXPECT_EQ(state.list.At(0).title, "three");

  const core::FloatRect& save = panel.save->rect;
  Click(panel, Centre(save.left, save.right), Centre(save.top, save.bottom));
  ui::SaveDialog& saving = *panel.saveDialog;
  ASSERT_TRUE(saving.visible);
  EXPECT_EQ(std::string(saving.fileNameBox->text.CStr()), "*.pl3");
  Draw(panel, "save_dialog.png");
  saving.fileNameBox->text = "mine.pl3";
  const core::FloatRect& sok = saving.butOK->rect;
  Click(panel, Centre(sok.left, sok.right), Centre(sok.top, sok.bottom));
  EXPECT_FALSE(saving.visible);
  std::ifstream in(home / "mine.pl3", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text.rfind("three\r\n", 0), 0u) << text;
  // A name typed without an extension is saved as a playlist Load lists.
  Click(panel, Centre(save.left, save.right), Centre(save.top, save.bottom));
  saving.fileNameBox->text = "mylist";
  Click(panel, Centre(sok.left, sok.right), Centre(sok.top, sok.bottom));
  EXPECT_FALSE(saving.visible);
  EXPECT_TRUE(fs::exists(home / "mylist.pl3"));
  EXPECT_FALSE(fs::exists(home / "mylist"));
  // The default text, or any name with wildcards, is a pattern: no file of
  // that name is written and the dialog stays.
  for (const char* pattern : {"*.pl3", "mine?.pl3", "*"}) {
    Click(panel, Centre(save.left, save.right), Centre(save.top, save.bottom));
    saving.fileNameBox->text = pattern;
    Click(panel, Centre(sok.left, sok.right), Centre(sok.top, sok.bottom));
    EXPECT_TRUE(saving.visible) << pattern;
    EXPECT_FALSE(fs::exists(home / pattern)) << pattern;
    saving.visible = 0;
  }
  // A typed name never leaves the folder shown.
  Click(panel, Centre(save.left, save.right), Centre(save.top, save.bottom));
  saving.fileNameBox->text = "../escape.pl3";
  Click(panel, Centre(sok.left, sok.right), Centre(sok.top, sok.bottom));
  EXPECT_TRUE(saving.visible);
  EXPECT_FALSE(fs::exists(home.parent_path() / "escape.pl3"));
}

TEST_F(Mp3Panel, LoadOfAFileThatIsNoPlaylistKeepsTheList) {
  ui::PlayerState state;
  state.AddPath(0, "/music/one.mp3");
  state.AddPath(0, "/music/two.mp3");
  state.changed = false;
  ui::MP3PlayerPanelDesc desc(device);
  ui::MP3PlayerPanel panel(state);
  ASSERT_EQ(panel.Create(desc), 1);
  panel.SetAlpha(1.0f);
  const core::FloatRect& load = panel.load->rect;
  Click(panel, Centre(load.left, load.right), Centre(load.top, load.bottom));
  ui::OpenDialog& open = *panel.openDialog;
  ASSERT_TRUE(open.visible);
  ASSERT_EQ(panel.dialogMode, 2);
  // The dialog's choice: Music/mix.pl3 holds no track.
  open.currentPath = (home / "Music" / "mix.pl3").c_str();
  open.done = 1;
  open.visible = 0;
  Key(panel, 0x01);
  EXPECT_EQ(open.done, 0);
  ASSERT_EQ(state.list.Count(), 2);
  EXPECT_FALSE(state.changed);
  EXPECT_EQ(std::string(panel.statusField->caption.CStr()), ui::kLoadFailedText);
  // A playlist that reads replaces the list.
  std::ofstream(home / "good.pl3", std::ios::binary) << "Three\r\n/music/three.mp3\r\n";
  open.currentPath = (home / "good.pl3").c_str();
  open.done = 1;
  Key(panel, 0x01);
  ASSERT_EQ(state.list.Count(), 1);
  EXPECT_EQ(state.list.At(0).title, "Three");
  EXPECT_NE(std::string(panel.statusField->caption.CStr()), ui::kLoadFailedText);
  fs::remove(home / "good.pl3");
}

}  // namespace
