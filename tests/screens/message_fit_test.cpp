// Every message the screens show, at 1024 x 768 and at 800 x 600, with the
// longest names the player can give: what a label shows is drawn whole
// (no character left out at either end), fits its place on the screen, and
// where it is not the whole text it ends in the ellipsis. Fixed captions
// beside the messages (the pause menu's and the MP3 player's file buttons)
// are drawn whole too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/config_record.h"
#include "core/globals.h"
#include "core/lan_link.h"
#include "core/settings_tree.h"
#include "screens/exit_to_windows_menu.h"
#include "screens/ingame/chat.h"
#include "screens/ingame/esc_menu.h"
#include "screens/ingame/game_screen.h"
#include "screens/ingame/save_menu.h"
#include "screens/ingame/wins_menu.h"
#include "screens/load_game_menu.h"
#include "screens/network_game_menu.h"
#include "screens/screen_zastavka.h"
#include "tests/support/drawn_glyphs.h"
#include "tests/support/headless_interface.h"
#include "tests/support/run_folder.h"
#include "ui/button.h"
#include "ui/edit_box.h"
#include "ui/keyboard_layouts.h"
#include "ui/label.h"
#include "ui/list_box.h"
#include "ui/mp3_panel.h"
#include "ui/mp3_player.h"
#include "ui/yes_no_menu.h"

namespace {

namespace fs = std::filesystem;

struct Mode {
  int width, height;
};
constexpr Mode kModes[] = {{1024, 768}, {800, 600}};

// The longest texts a player can type: names take the whole 259 bytes of
// their field, a saved game's name the 251 its file name leaves, a name
// published on the network 99, a chat line 100.
std::string Repeated(const std::string& piece, size_t length) {
  // Whole pieces are added until the length is reached, then the end is cut off, possibly inside a
  // word: the 17 bytes of "Wolfgang Amadeus " cut at 259 make 15 pieces and "Wolf". An empty piece
  // would loop for ever unless length is 0.
  std::string s;
  while (s.size() < length) s += piece;
  s.resize(length);
  return s;
}

struct Name {
  const char* what;
  std::string piece;
  int codePage;  // the code page the player typed it in
};
// The first name has no space to wrap at and the second has many. The third uses bytes above 0x7F,
// whose letters, and so their widths, depend on the code page.
const Name kNames[] = {
    {"one wide word", "W", platform::kCodePageWestern},
    {"words", "Wolfgang Amadeus ", platform::kCodePageWestern},
    {"Cyrillic", "\xC6\xE8\xE2\xEE\xEF\xE8\xF1\xFC ", platform::kCodePageCyrillic},  // "Живопись "
};

// A missing text marks the test as failed but does not stop it, so the caller goes on with
// whatever text holds.
std::string Menu(const char* key, const char* attribute) {
  core::FixedString text;
  EXPECT_EQ(core::GetMenuString(key, attribute, &text), 1) << key << " " << attribute;
  return text.CStr();
}

// The texts under key.<prefix>1, <prefix>2, ... as far as they go.
std::vector<std::string> Numbered(const std::string& key, const char* prefix, const char* attribute) {
  std::vector<std::string> texts;
  // The count ends at the first number without a text, so a gap in the menu file hides the texts
  // after it. The bound of 99 ends the loop in any case.
  for (int n = 1; n < 100; ++n) {
    core::FixedString text;
    if (!core::GetMenuString((key + "." + prefix + std::to_string(n)).c_str(), attribute, &text)) break;
    texts.push_back(text.CStr());
  }
  return texts;
}

// Letters only, to compare a text with its wrapped copy.
std::string Letters(const std::string& s) {
  // Wrapping may turn a space into a line break, so "a b" and "a\nb" have to compare equal; both
  // give "ab". The length of the result is also the number of glyphs expected on the screen.
  std::string out;
  for (char c : s) {
    if (c != ' ' && c != '\n') out += c;
  }
  return out;
}

// The menu texts are loaded once for the suite, while each test gets its own run folder. Screens
// take their device, size and scale from globals that Use sets, so a screen has to be made after
// Use and released before the next Use replaces the unit.
class MessageFit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The global is set only after the file has loaded, because a failed ASSERT leaves this
    // function early. The tree is already in the static member by then, so TearDownTestSuite still
    // frees it.
    tree = new core::XmlTree();
    ASSERT_TRUE(tree->Load((std::string(TARNVIK_SOURCE_DIR) + "/data/menu.xml").c_str()));
    core::TheMenuXml = tree;
  }
  static void TearDownTestSuite() {
    // The global is cleared before the delete so that it does not point to a freed tree.
    core::TheMenuXml = nullptr;
    delete tree;
  }
  void SetUp() override {
    // A fixed code page at the start keeps the result independent of what an earlier test noted.
    ui::NoteTypedCodePage(platform::kCodePageWestern);
    run_ = std::make_unique<test_support::RunFolder>();
    folder_ = run_->Path();
    // StartDirectory is pointed at the fresh run folder, so the Save folder the screens look in is
    // the one made here.
    fs::create_directories(folder_ / "Save");
    std::snprintf(core::StartDirectory, sizeof core::StartDirectory, "%s", folder_.c_str());
    std::snprintf(core::ConfigFileName, sizeof core::ConfigFileName, "%s", "Fit.bin");
  }
  void TearDown() override {
    // The global pointer is cleared before the unit it points to is destroyed, and StartDirectory
    // is emptied before the folder it names is given up.
    core::Direct3DUnit = nullptr;
    unit_.reset();
    ui::NoteTypedCodePage(0);
    core::StartDirectory[0] = '\0';
    run_.reset();
  }

  // The screen size and its device.
  IDirect3DDevice8* Use(const Mode& m) {
    // The assignment below builds the new unit and then destroys the previous one. Clearing the
    // pointer first means it refers to neither while that happens.
    core::Direct3DUnit = nullptr;
    unit_ = std::make_unique<test_support::HeadlessInterface>(m.width, m.height);
    core::Direct3DUnit = unit_.get();
    core::ScreenWidth = m.width;
    core::ScreenHeight = m.height;
    // Both scales are 1 at 1024 x 768 and 0.78125 at 800 x 600. The float divisors matter: 800 /
    // 1024 in whole numbers would be 0.
    core::ScaleX = m.width / 1024.0f;
    core::ScaleY = m.height / 768.0f;
    return unit_->GetDevice();
  }

  // What the label shows is drawn whole and fits its place; it is put in
  // *shownOut for the caller's own checks.
  static void ExpectWhole(ui::Label& label, const std::string& what, std::string* shownOut = nullptr) {
    SCOPED_TRACE(what);
    // The label is made visible whatever state the screen left it in, because the checks below
    // examine what this Render draws.
    label.visible = 1;
    label.Render(1);
    const std::string shown = label.ShownCaption().CStr();
    if (shownOut != nullptr) *shownOut = shown;
    // The glyphs and measures below come from the renderer, so they mean something only if it drew
    // the very text the label reports. A failure here leaves this function only, and the caller
    // goes on.
    ASSERT_EQ(std::string(label.renderer.lastText.CStr()), shown);
    // Spaces and line breaks draw no glyph, so a text drawn whole has one glyph for each remaining
    // character. The ellipsis is the single byte 0x85 and counts as one.
    EXPECT_EQ(test_support::DrawnGlyphs(label.renderer).size(), Letters(shown).size()) << shown;
    const core::FloatRect place = label.CaptionRect();
    float w = 0.0f, h = 0.0f;
    label.renderer.MeasureText(shown.c_str(), &w, &h);
    EXPECT_LE(w, place.width) << shown;
    // Height is compared for wrapped texts only, so a single line may be taller than its place.
    if (shown.find('\n') != std::string::npos) {
      EXPECT_LE(h, place.height) << shown;
    }
    // The text was held to its place above; here the place is held to the screen, from left to
    // right only.
    EXPECT_GE(place.left, 0.0f);
    EXPECT_LE(place.right, static_cast<float>(core::ScreenWidth));
    // Shortened visibly, or all of it.
    if (shown.find('\x85') == std::string::npos) {
      EXPECT_EQ(Letters(shown), Letters(label.caption.CStr()));
    }
  }
  static void ExpectWhole(ui::Label& label, const std::string& text, const std::string& what,
                          std::string* shownOut = nullptr) {
    // The caption stays set after the call, so a caller can still compare against it.
    label.caption = text.c_str();
    ExpectWhole(label, what + ": " + text, shownOut);
  }
  // The letters of shown end with those of tail: what stood beside a name
  // did not give way to it.
  static void ExpectEndsWith(const std::string& shown, const std::string& tail) {
    const std::string s = Letters(shown), t = Letters(tail);
    // The sizes are compared first because s.size() - t.size() is unsigned: with a tail longer
    // than the text it would wrap to a huge offset and compare would throw.
    EXPECT_TRUE(s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0) << shown << " / " << tail;
  }

  // body(device) at each screen size.
  template <typename Body>
  void AtEachSize(Body body) {
    // A failed ASSERT inside body returns from body only, so the other screen size is still tried.
    for (const Mode& m : kModes) {
      SCOPED_TRACE(std::to_string(m.width) + " x " + std::to_string(m.height));
      body(Use(m));
    }
  }
  // body(name) for each kind of name, typed in its code page.
  template <typename Body>
  static void ForEachName(Body body) {
    for (const Name& n : kNames) {
      // The code page is noted before body runs, so that the texts body gives to labels count as
      // typed in it. The Western page is put back after the loop for texts that are not names.
      ui::NoteTypedCodePage(n.codePage);
      body(n);
    }
    ui::NoteTypedCodePage(platform::kCodePageWestern);
  }

  // One tree serves the whole suite. The two static functions above own it, and the screens reach
  // it through core::TheMenuXml.
  static inline core::XmlTree* tree = nullptr;
  std::unique_ptr<test_support::HeadlessInterface> unit_;
  std::unique_ptr<test_support::RunFolder> run_;
  fs::path folder_;
};

TEST_F(MessageFit, LoadGameScreen) {
  const std::string key = "Interface.LoadGame.LoadGameMenu";
  const std::string lines[3] = {Menu((key + ".LPlayer").c_str(), "Caption"),
                                Menu((key + ".LOpponent").c_str(), "Caption"), Menu((key + ".LGame").c_str(), "Caption")};
  const std::vector<std::string> games =
      Numbered("Interface.NewGame.PlayerMenu.SelectGameMenu.Level", "Level", "Name");
  // The folder Save is a link: the screen says no game is read through it.
  fs::remove(folder_ / "Save");
  // The link leads to a folder that exists, so it is refused for being a link and not for leading
  // nowhere. SetUp's Save folder had to go first, as a link cannot be made over it.
  fs::create_directories(folder_ / "elsewhere");
  fs::create_directory_symlink(folder_ / "elsewhere", folder_ / "Save");
  AtEachSize([&](IDirect3DDevice8*) {
    screens::LoadGameMenu menu;
    ASSERT_EQ(menu.Init(), 1);
    ASSERT_TRUE(menu.FolderRefused());
    menu.Render(1);
    ExpectWhole(*menu.folderLine, "refused folder");
    // No caption was set by the test for this label, so this checks that the screen chose the
    // folder message by itself.
    EXPECT_EQ(std::string(menu.folderLine->caption.CStr()), Menu((key + ".LError").c_str(), "Folder"));
    ExpectWhole(*menu.errorLine, "unreadable file");
    ForEachName([&](const Name& n) {
      const std::string name = Repeated(n.piece, core::FixedString::MaxLength);
      for (int i = 0; i < 2; ++i) {
        std::string shown;
        ExpectWhole(*menu.previewLines[i], lines[i] + " " + name, n.what, &shown);
        // rfind with position 0 matches only at the very start. The caption in front has to
        // survive whole, and the name behind it is what may be shortened.
        EXPECT_EQ(shown.rfind(lines[i], 0), 0u);
      }
    });
    for (const std::string& game : games) ExpectWhole(*menu.previewLines[2], lines[2] + " " + game, "game");
    menu.Release();
  });
}

TEST_F(MessageFit, SaveWindowAndQuestions) {
  const char* error = "Games.SaveMenu.LError";
  const std::string notices[] = {Menu("Games.SaveMenu.LSuccess", "Caption"), Menu(error, "Failed"),
                                 Menu(error, "BadName"), Menu(error, "Unreadable")};
  const std::string lines[2] = {Menu("Games.SaveMenu.LPlayer", "Caption"), Menu("Games.SaveMenu.LOpponent", "Caption")};
  const char* question = "Games.SaveMenu.YesNoMenu.NamePanel";
  AtEachSize([&](IDirect3DDevice8* device) {
    screens::SaveMenu menu;
    ASSERT_EQ(menu.InitOn(device), 1);
    // Each notice is tried in both labels, so the test does not depend on which label the window
    // picks for it.
    for (const std::string& text : notices) {
      ExpectWhole(*menu.successLabel, text, "success line");
      ExpectWhole(*menu.errorLabel, text, "error line");
    }
    ForEachName([&](const Name& n) {
      const std::string name = Repeated(n.piece, core::FixedString::MaxLength);
      for (int i = 0; i < 2; ++i) ExpectWhole(*menu.previewLines[i], lines[i] + " " + name, n.what);
      // The longest name a saved game's file can have, asked about.
      const std::string saved = Repeated(n.piece, 251);
      // DeleteClick asks about the selected row, so a row put in by hand is enough and no file has
      // to exist for it.
      menu.list->Clear();
      menu.list->AddItem(0, saved.c_str());
      menu.list->selection = 0;
      menu.DeleteClick();
      std::string shown;
      ExpectWhole(*menu.question->captionButton, std::string(n.what) + ", delete", &shown);
      // The question is made of a caption, the name and a question mark. Both ends have to
      // survive, which leaves the name in the middle to be shortened.
      EXPECT_EQ(shown.rfind(Menu(question, "Caption1") + " ", 0), 0u) << shown;
      ExpectEndsWith(shown, "?");
      // SaveClick asks about replacing only when a file of that name exists. The 251 bytes and
      // ".sav" make 255, the longest file name that common Linux file systems take.
      std::ofstream(folder_ / "Save" / (saved + ".sav")) << "x";
      // The delete question is put away by hand so that SaveClick starts with no question open.
      menu.question->visible = 0;
      menu.nameBox->text = saved.c_str();
      menu.SaveClick();
      // Without this stop, the checks below could be looking at the text left over from the delete
      // question.
      ASSERT_EQ(menu.pending, screens::SaveMenu::kOverwrite);
      ExpectWhole(*menu.question->captionButton, std::string(n.what) + ", replace", &shown);
      EXPECT_EQ(shown.rfind(Menu(question, "Caption2") + " ", 0), 0u) << shown;
      ExpectEndsWith(shown, "?");
      // The file is removed so that the next name, or the next screen size, does not find it.
      fs::remove(folder_ / "Save" / (saved + ".sav"));
    });
    menu.Release();

    screens::ExitToWindowsMenu quit;
    ASSERT_EQ(quit.Init(), 1);
    ExpectWhole(*quit.panel->captionButton, "quit question");
    quit.Release();
  });
}

TEST_F(MessageFit, GameOverlay) {
  rules::TableGeometry table;
  table.CornerJawSideX = 800.0f;
  table.HalfLength = 1800.0f;
  const std::vector<std::string> help = Numbered("Games.Screen.Help", "help", "Caption");
  // The checks below index four texts, so a different count has to stop the test before they are
  // reached.
  ASSERT_EQ(help.size(), 4u);
  AtEachSize([&](IDirect3DDevice8* device) {
    // Without rows and with both: the name takes less room on the first.
    for (uint8_t rows : {0, 1}) {
      screens::GameScreen screen;
      ASSERT_TRUE(screen.Init(rows, rows, 0, table, device));
      for (const core::FixedString* text :
           {&screen.PauseText, &screen.ExitText, &screen.NotReadyText, &screen.SilentText}) {
        ExpectWhole(*screen.NetLabel, text->CStr(), "network notice");
      }
      // The help line stays clear of the players' panels.
      EXPECT_GE(screen.HelpLabel->rect.left, screen.panels[0]->rect.right);
      EXPECT_LE(screen.HelpLabel->rect.right, screen.panels[1]->rect.left);
      ExpectWhole(*screen.HelpLabel, help[0], "help line");
      ExpectWhole(*screen.HelpLabel, help[1], "help line");
      // The third and fourth texts are checked joined, as one caption.
      ExpectWhole(*screen.HelpLabel, help[2] + help[3], "refused choice");
      ForEachName([&](const Name& n) {
        rules::MatchState match;
        match.IdA = 1;
        match.IdB = 2;
        match.Shooter = 1;
        match.BallOn[0] = match.BallOn[1] = -1;
        const std::string name = Repeated(n.piece, core::FixedString::MaxLength);
        // Both players get the same long name, so a message that names a player is tested with it
        // whichever player it is about.
        rules::SetPlayerName(match.NameA, name.c_str());
        rules::SetPlayerName(match.NameB, name.c_str());
        int messages = 0;
        for (int code = 1; code < screens::GameScreen::kMessageCount; ++code) {
          // Codes without a text are skipped. The count of 15 checked after the loop catches texts
          // that went missing, which would otherwise pass unnoticed.
          if (screen.messages[code].Length() == 0) continue;
          ++messages;
          match.Message = code;
          screen.Refresh(&match);
          std::string shown;
          // This form of ExpectWhole leaves the caption alone, so what is tested is the text
          // Refresh put together from the message and the names.
          ExpectWhole(*screen.MessageLabel, std::string(n.what) + ", message " + std::to_string(code), &shown);
          // The message itself is never what gives way to the name.
          ExpectEndsWith(shown, screen.messages[code].CStr());
        }
        EXPECT_EQ(messages, 15);
        ExpectWhole(*screen.nameLabels[0], std::string(n.what) + ", name");
        ExpectWhole(*screen.nameLabels[1], std::string(n.what) + ", name");
      });
      screen.Release();
    }
  });
}

TEST_F(MessageFit, PauseMenuButtons) {
  AtEachSize([&](IDirect3DDevice8* device) {
    screens::EscMenu menu;
    menu.opponentId = 2;  // the tall panel, with Replay shot
    ASSERT_EQ(menu.InitOn(device), 1);
    for (auto& b : menu.buttons) {
      ExpectWhole(*b, "pause menu button");
      // ExpectWhole alone would accept a caption shortened with an ellipsis or wrapped. A button
      // has to show its caption exactly as it is.
      EXPECT_EQ(std::string(b->ShownCaption().CStr()), b->caption.CStr());
    }
    menu.Release();
  });
}

TEST_F(MessageFit, ResultPanel) {
  AtEachSize([&](IDirect3DDevice8* device) {
    screens::WinsMenu wins;
    ASSERT_EQ(wins.InitOn(device), 1);
    ForEachName([&](const Name& n) {
      rules::MatchState match;
      const std::string name = Repeated(n.piece, core::FixedString::MaxLength);
      rules::SetPlayerName(match.NameA, name.c_str());
      rules::SetPlayerName(match.NameB, name.c_str());
      match.IdA = 1;
      match.IdB = 2;
      // Won here or away, a frame or the match.
      for (int shooter : {1, 2, 0}) {
        for (int over : {0, 1}) {
          match.Shooter = shooter;
          wins.SetResults(&match, over);
          // Twice the end time of the slide takes the panel past its movement, so the labels are
          // measured where they come to rest.
          wins.Animate(1, wins.slideEnd * 2);
          const std::string trace = std::string(n.what) + ", " + std::to_string(shooter) + std::to_string(over);
          ExpectWhole(*wins.title, trace + " title");
          std::string shown;
          ExpectWhole(*wins.resultLine, trace + " result", &shown);
          const std::string caption = wins.resultLine->caption.CStr();
          // The full name must not even be in the caption, so it has to be shortened when the
          // caption is built and not only when the label draws it.
          EXPECT_EQ(caption.find(name), std::string::npos);
          // The part from the comma on tells the result and has to stay whole. A caption without
          // ", " would make find return npos and substr throw, which fails the test.
          ExpectEndsWith(shown, caption.substr(caption.find(", ")));
          ExpectWhole(*wins.names[0], trace + " name");
          ExpectWhole(*wins.names[1], trace + " name");
        }
      }
    });
    wins.Release();
  });
}

TEST_F(MessageFit, ChatLines) {
  AtEachSize([&](IDirect3DDevice8* device) {
    screens::Chat chat;
    ASSERT_EQ(chat.InitOn(device, 0), 1);
    ForEachName([&](const Name& n) {
      // The line has the full length the chat input allows and the name the full length of its
      // field. They go to separate labels, so each is checked against its own place.
      const std::string line = Repeated(n.piece, screens::Chat::kInputLength);
      const std::string name = Repeated(n.piece, core::FixedString::MaxLength);
      chat.AddMessage(line.c_str(), name.c_str(), chat.clientColour);
      ExpectWhole(*chat.textLabels[0], std::string(n.what) + ", line");
      std::string shown;
      ExpectWhole(*chat.nameLabels[0], std::string(n.what) + ", name", &shown);
      // The colon stands behind the name and has to remain when the name is cut.
      ExpectEndsWith(shown, ":");
    });
    chat.Release();
  });
}

TEST_F(MessageFit, Mp3PlayerStatus) {
  const char* key = "MP3Player.PlayPanel.Mas";
  // The first three texts come from the menu file and the last two are constants of the program,
  // so editing menu.xml does not change those two.
  const std::vector<std::string> texts = {Menu((std::string(key) + "1").c_str(), "Status"),
                                          Menu((std::string(key) + "2").c_str(), "Status"),
                                          Menu((std::string(key) + "3").c_str(), "Status"), ui::kAddingText,
                                          ui::kLoadFailedText};
  AtEachSize([&](IDirect3DDevice8* device) {
    ui::PlayerState state;
    ui::MP3PlayerPanel panel(state);
    ui::MP3PlayerPanelDesc desc(device);
    // The settings have to be in desc before Create, which builds the panel from it.
    ui::ApplyMenuSettings(desc);
    ASSERT_EQ(panel.Create(desc), 1);
    for (const std::string& text : texts) ExpectWhole(*panel.statusField, text, "status");
    for (ui::ImageButton* b : {panel.addDir.get(), panel.addFile.get(), panel.load.get(), panel.save.get()}) {
      ExpectWhole(*b, "file button");
      EXPECT_EQ(std::string(b->ShownCaption().CStr()), b->caption.CStr());
    }
    panel.Release();
  });
}

TEST_F(MessageFit, LoadingScreenAndLobby) {
  const std::string select = "Interface.NewGame.PlayerMenu.SelectGameMenu";
  const std::vector<std::string> games = Numbered(select + ".Level", "Level", "Name");
  const std::vector<std::string> tables = Numbered(select + ".Table", "Table", "Name");
  // The most points a game is played to.
  const std::vector<std::string> points = {Menu("Interface.NetworkGame.LabelNamePoint", "Caption") + "   999"};
  AtEachSize([&](IDirect3DDevice8*) {
    screens::ScreenZastavka loading;
    ASSERT_TRUE(loading.Init());
    for (int i = 0; i < screens::ScreenZastavka::kCaptions; ++i) {
      loading.captionIndex = i;
      loading.Render();
      // With two arguments the text only names the trace. The label keeps the caption that Render
      // chose for captionIndex.
      ExpectWhole(*loading.label, loading.captions[i].CStr());
    }
    loading.Release();

    screens::NetworkGameMenu lobby;
    // The lobby's own tick is switched off before Init so that the host list holds just the entry
    // put in by hand below.
    lobby.tickLobby = false;
    ASSERT_EQ(lobby.Init(), 1);
    const struct {
      ui::Label* label;
      const std::vector<std::string>& texts;
    } details[] = {{lobby.gameLabel, games}, {lobby.tableLabel, tables}, {lobby.pointsLabel, points}};
    for (const auto& d : details) {
      for (const std::string& text : d.texts) ExpectWhole(*d.label, text, "host's game");
    }
    // A host's row ends with its address however long the name it publishes.
    core::HostEntry host;
    // With nearly all bits set, each of the four parts of the address has three digits, which
    // makes its text as long as it can be.
    host.address.ip = 0xFFFFFFFEu;
    // kLanNameBytes includes the closing zero, so the name is one letter shorter, and the copy
    // below takes size() + 1 bytes to bring the zero along.
    const std::string name = Repeated("W", core::kLanNameBytes - 1);
    std::memcpy(host.info.Name, name.c_str(), name.size() + 1);
    // The entry list is global. It is filled just for RefreshHostList and emptied before the next
    // ASSERT can leave this body, so no entry reaches another test.
    core::TheClient.entries.assign(1, host);
    lobby.RefreshHostList();
    core::TheClient.entries.clear();
    ASSERT_EQ(lobby.hostList->count, 1);
    const std::string row = lobby.hostList->texts[0].CStr();
    // An empty name leaves only the fixed end of the row, which is the part the full row has to
    // keep.
    const std::string address = screens::HostRowText("", host.address.ip);
    EXPECT_EQ(row.substr(row.size() - address.size()), address);
    float w = 0.0f;
    // ExpectWhole works on labels, so the row of the list is measured here with the list's own
    // font.
    lobby.hostList->font->renderer.MeasureText(row.c_str(), &w, nullptr);
    EXPECT_LE(w, lobby.hostList->RowRect(0).width);
    lobby.Release();
  });
}

}  // namespace
