// The files the program reads: every one exists in the run folder, pictures
// decode (with alpha where it is needed), sounds are clean PCM, and menu.xml
// holds every key and attribute that the program asks for.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/settings_tree.h"
#include "platform/d3d8/d3dx8.h"
#include "platform/d3d8/device.h"
#include "platform/paths.h"
#include "tests/support/run_folder.h"

namespace {

namespace fs = std::filesystem;

// Reads raw bytes without newline translation, since the wave test checks exact offsets and sizes.
// A file that cannot be opened gives an empty vector and no error, so callers have to test the
// size or content themselves.
std::vector<uint8_t> ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

// Names as the program writes them; the resolver matches them without regard to case.
std::vector<std::string> ProgramFiles() {
  // The spellings differ in case, so click.wav and Click.wav both stand here and each is resolved
  // separately. Backslashes are part of the names; turning them into real paths is left to the
  // resolver.
  std::vector<std::string> files = {
      "data\\menu.xml",
      "Data\\Models\\Tables\\pool_4x8.EFF",
      "Data\\Models\\Tables\\pool_4,5x9.EFF",
      "Data\\Models\\Tables\\rus_4,5x9.EFF",
      "Data\\Models\\Tables\\rus_6x12.eff",
      "Data\\Models\\Tables\\carom_4,5x9.eff",
      "Data\\Models\\Tables\\carom_5x10.EFF",
      "Data\\Models\\Tables\\snooker_4,5x9.EFF",
      "Data\\Models\\Tables\\snooker_5x10.EFF",
      "Data\\Models\\Tables\\snooker_6x12.EFF",
      "Data\\Models\\Balls\\Ball29.EFF",
      "Data\\Models\\Balls\\Ball34.EFF",
      "Data\\Models\\cue001.eff",
      "Data\\Models\\Metka001.EFF",
      "Data\\Models\\cursor001.EFF",
      "Data\\Models\\arrow001.EFF",
      "Data\\Models\\inluz001.eff",
      "Data\\Models\\Levels\\Room1.qvm",
      "Data\\Models\\Levels\\Room2.qvm",
      "Data\\Models\\Levels\\Fon001.eff",
      "Data\\Models\\Levels\\Opp001.eff",
      "Data\\Models\\Levels\\Kamin001.eff",
      "data\\textures\\game\\ballblik.tga",
      "data\\textures\\game\\ballshadow.tga",
      "Data\\Textures\\GAME\\pdl001.tga",
      "Data\\Textures\\GAME\\pdl002.tga",
      "Data\\Textures\\GAME\\pdl003.tga",
      "Data\\Textures\\GAME\\shar_pdl001.tga",
      "Data\\Textures\\GAME\\Luza001.tga",
      "Data\\Textures\\GAME\\Balls\\Shar00.tga",
      "data\\sound\\click.wav",
      "data\\sound\\move.wav",
      "data\\sound\\Click.wav",
      "data\\sound\\Move.wav",
      "data\\sound\\game\\Lusa.wav",
      "data\\sound\\game\\Bort.wav",
      "data\\sound\\game\\Shar.wav",
      "splash1.jpg",
      "splash2.jpg",
  };
  char name[128];
  for (int i = 0; i <= 38; ++i) {
    std::snprintf(name, sizeof(name), "Data\\Textures\\GAME\\Balls\\ball%02d.jpg", i);
    files.push_back(name);
  }
  for (int i = 0; i <= 40; ++i) {
    // Number 16 is not in the set, which leaves 40 of the 41 numbers from shar00.tga to
    // shar40.tga. The shar00.tga made here is also in the fixed list as Shar00.tga, and the alpha
    // test below looks for the lower-case spelling.
    if (i == 16) continue;
    std::snprintf(name, sizeof(name), "Data\\Textures\\GAME\\Balls\\shar%02d.tga", i);
    files.push_back(name);
  }
  const std::string ui = "data\\textures\\interface\\";
  for (const char* f : {"zr_logo001.jpg", "panel001.jpg",
                        "panel002.jpg",   "panel003.jpg",
                        "panel004.jpg",   "panel005.jpg",
                        "fon001.jpg",     "mcursor.tga",
                        "indik001.tga",   "kiy001.tga",
                        "down.jpg",       "monit.tga",
                        "yesno001.jpg",   "but001.tga",
                        "lab001.tga",     "lab002.tga",
                        "ebox001.tga",    "chbb001.tga",
                        "chbc001.tga",    "slboxv.tga",
                        "slay001.tga",    "lb001.tga",
                        "lb001.jpg",      "sel001.tga",
                        "pdkl001.tga",    "help_slayder001.tga",
                        "panel.jpg",      "cancel.tga",
                        "Name.jpg",       "Up.tga",
                        "Up_u.tga",       "dr.tga",
                        "up.tga",         "file.bmp",
                        "a.tga",          "c.tga",
                        "cd.tga",         "HelpPanel\\controls001.jpg"})
    files.push_back(ui + f);
  for (int i = 1; i <= 12; ++i) {
    files.push_back(ui + "game" + std::to_string(i) + ".jpg");
    std::snprintf(name, sizeof(name), "HelpPanel\\%02d.jpg", i);
    files.push_back(ui + name);
  }
  for (int i = 1; i <= 9; ++i) files.push_back(ui + "table" + std::to_string(i) + ".jpg");
  // These lie one folder deeper, so A.tga here and a.tga above are different files even though
  // case is ignored.
  for (const char* f : {"korvane001.jpg", "winpanel.jpg", "mp3_ico.tga", "mp3_pl.tga",
                        "ap_prew.tga", "ap_play.tga", "ap_stop.tga", "ap_next.tga", "dr1.tga",
                        "file.tga", "file1.tga", "load.tga", "load1.tga", "A.tga", "A1.tga"})
    files.push_back(ui + "mp3player\\" + f);
  return files;
}

// The built files, read through a folder of the test's own.
class RunFolder : public ::testing::Test {
 protected:
  // Built anew for each test, because googletest makes one fixture object per TEST_F. The name is
  // qualified since the fixture class itself is also called RunFolder and would hide it.
  test_support::RunFolder folder_;
};

TEST_F(RunFolder, EveryFileTheProgramReadsExists) {
  for (const std::string& name : ProgramFiles()) {
    std::string path = platform::ResolvePath(name);
    // The error_code overloads do not throw on a missing file. On failure file_size returns the
    // largest uintmax_t, so the size check alone would pass for a file that is absent, and
    // is_regular_file has to be tested beside it.
    std::error_code ec;
    EXPECT_TRUE(fs::is_regular_file(path, ec)) << name;
    EXPECT_GT(fs::file_size(path, ec), 0u) << name;
  }
}

// Decodes each picture from ProgramFiles through a headless device, then looks at the alpha bytes
// of the few that must carry transparency. The device is created once and shared by the loop;
// textures are released one by one and the device last.
TEST_F(RunFolder, PicturesDecodeAndKeepTheirAlpha) {
  IDirect3DDevice8* device = platform::CreateHeadlessDevice(64, 64);
  ASSERT_NE(device, nullptr);
  for (const std::string& name : ProgramFiles()) {
    std::string ext = name.substr(name.size() - 4);
    if (ext != ".jpg" && ext != ".tga" && ext != ".bmp") continue;
    IDirect3DTexture8* t = nullptr;
    // The name goes in unresolved, with its backslashes and mixed case, so this also checks that
    // the texture loader finds files by the program's spelling. ASSERT is needed because t is used
    // right after.
    ASSERT_EQ(D3DXCreateTextureFromFileA(device, name.c_str(), &t), D3D_OK) << name;
    D3DSURFACE_DESC desc{};
    t->GetLevelDesc(0, &desc);
    // The search is case-sensitive: shar00 matches the name built by the loop in ProgramFiles and
    // not the Shar00.tga of its fixed list. Pictures outside these four patterns need only decode.
    if (name.find("mcursor") != std::string::npos || name.find("ballblik") != std::string::npos ||
        name.find("ballshadow") != std::string::npos || name.find("shar00") != std::string::npos) {
      EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8) << name;
      // Corners transparent, some texel opaque enough to pass the alpha test.
      D3DLOCKED_RECT r{};
      ASSERT_EQ(t->LockRect(0, &r, nullptr, 0), D3D_OK);
      const uint8_t* p = static_cast<const uint8_t*>(r.pBits);
      int maxAlpha = 0;
      // Rows are Pitch bytes apart, which may be more than Width * 4, so the row offset must use
      // Pitch. In A8R8G8B8 a texel lies in memory as blue, green, red, alpha, hence the + 3.
      for (UINT y = 0; y < desc.Height; ++y)
        for (UINT x = 0; x < desc.Width; ++x)
          maxAlpha = std::max<int>(maxAlpha, p[y * r.Pitch + x * 4 + 3]);
      // The corner read is the last texel of the last row; in a 64x64 picture that is byte 63 *
      // Pitch + 255. Any alpha below 16 counts as transparent, so slight noise is tolerated.
      EXPECT_LT(p[(desc.Height - 1) * r.Pitch + (desc.Width - 1) * 4 + 3], 16) << name;
      // A picture that is transparent throughout would pass the corner check, and this one stops
      // it.
      EXPECT_GT(maxAlpha, 100) << name;
      t->UnlockRect(0);
    }
    t->Release();
  }
  device->Release();
}

// Panels drawn opaque (JPEG, no alpha) fill their whole rectangle: a rounded
// corner left black shows as a black square corner on the screen.
TEST_F(RunFolder, OpaquePanelsPaintTheirCorners) {
  IDirect3DDevice8* device = platform::CreateHeadlessDevice(64, 64);
  ASSERT_NE(device, nullptr);
  const std::string ui = "data\\textures\\interface\\";
  std::vector<std::string> panels = {"panel001.jpg", "panel002.jpg", "panel003.jpg", "panel004.jpg",
                                     "panel005.jpg", "yesno001.jpg", "panel.jpg",
                                     "lb001.jpg",    "down.jpg",     "mp3player\\korvane001.jpg",
                                     "mp3player\\winpanel.jpg", "HelpPanel\\controls001.jpg", "HelpPanel\\01.jpg"};
  for (const std::string& name : panels) {
    SCOPED_TRACE(name);
    IDirect3DTexture8* t = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileA(device, (ui + name).c_str(), &t), D3D_OK);
    D3DSURFACE_DESC desc{};
    t->GetLevelDesc(0, &desc);
    D3DLOCKED_RECT r{};
    ASSERT_EQ(t->LockRect(0, &r, nullptr, 0), D3D_OK);
    const auto* p = static_cast<const uint8_t*>(r.pBits);
    // The four probes sit one texel in from each edge, at 1 and size - 2: for a 256-texel side
    // that is 1 and 254. The u suffix gives both list entries the same type, which a braced range
    // needs.
    for (UINT y : {1u, desc.Height - 2})
      for (UINT x : {1u, desc.Width - 2}) {
        const uint8_t* q = p + y * r.Pitch + x * 4;
        // The brightest of the three colour bytes must exceed 14, so a dark colour can pass: (0,
        // 0, 20) is accepted and (10, 12, 14) is not. A limit above zero also catches near-black
        // texels.
        EXPECT_GT(std::max({q[0], q[1], q[2]}), 14) << "corner " << x << "," << y << " is black";
      }
    t->UnlockRect(0);
    t->Release();
  }
  device->Release();
}

// Widgets over other widgets: the file dialogs' OK (15-189) and Cancel
// (179-353) share ten of their 174 units, so a button plate leaves at least
// five units (8 of 256 texels) clear at each end; a drop-down list's body is
// opaque so the picture under it does not show through.
TEST_F(RunFolder, WidgetPicturesLayOverEachOtherCleanly) {
  IDirect3DDevice8* device = platform::CreateHeadlessDevice(64, 64);
  ASSERT_NE(device, nullptr);
  // Loads one picture, locks it and hands check its width, height and a reader for the alpha of
  // texel (x, y). The reader points into the locked memory, so check must use it before returning
  // and not keep it. A failed ASSERT leaves only this lambda; the test then goes on to the next
  // picture.
  auto alpha = [&](const char* name, auto&& check) {
    SCOPED_TRACE(name);
    IDirect3DTexture8* t = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileA(device, name, &t), D3D_OK);
    D3DSURFACE_DESC desc{};
    t->GetLevelDesc(0, &desc);
    ASSERT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    D3DLOCKED_RECT r{};
    ASSERT_EQ(t->LockRect(0, &r, nullptr, 0), D3D_OK);
    const auto* p = static_cast<const uint8_t*>(r.pBits);
    check(desc.Width, desc.Height, [&](UINT x, UINT y) { return int(p[y * r.Pitch + x * 4 + 3]); });
    t->UnlockRect(0);
    t->Release();
  };
  alpha("data\\textures\\interface\\but001.tga", [](UINT w, UINT h, auto a) {
    // Rounds w * 5 / 174 up: for w = 256 it is (1280 + 173) / 174 = 8 columns. Rounding down would
    // give 7, which is less than five units.
    const UINT clear = (w * 5 + 173) / 174;
    for (UINT y = 0; y < h; ++y)
      for (UINT x = 0; x < clear; ++x) {
        EXPECT_LT(a(x, y), 16) << x << "," << y;
        EXPECT_LT(a(w - 1 - x, y), 16) << w - 1 - x << "," << y;
      }
    // The middle must be nearly opaque, or an entirely clear picture would satisfy the end checks.
    EXPECT_GT(a(w / 2, h / 2), 240);
  });
  alpha("data\\textures\\interface\\lb001.tga", [](UINT w, UINT h, auto a) {
    // Samples the inner three quarters in each direction; an eighth at every side is not checked.
    // With 256 texels this runs from 32 to 221 in steps of 7, 28 samples a row. Alpha has to be
    // exactly 255 here, since anything less would let the picture below through.
    for (UINT y = h / 8; y < h - h / 8; y += 7)
      for (UINT x = w / 8; x < w - w / 8; x += 7) EXPECT_EQ(a(x, y), 255) << x << "," << y;
  });
  device->Release();
}

// Reads the header at fixed offsets, which fits only the plain layout of a 44-byte header followed
// by the samples. The bytes are taken as they lie on disk, without going through a wave reader.
TEST_F(RunFolder, SoundsAreShortCleanPcm) {
  for (const char* name :
       {"data\\sound\\click.wav", "data\\sound\\move.wav", "data\\sound\\game\\Lusa.wav",
        "data\\sound\\game\\Bort.wav", "data\\sound\\game\\Shar.wav"}) {
    SCOPED_TRACE(name);
    auto b = ReadAll(platform::ResolvePath(name));
    // Must stop the test when it fails: the reads below go up to byte 43, and more than 44 also
    // means at least one byte of samples.
    ASSERT_GT(b.size(), 44u);
    EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(b.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(b[20] | b[21] << 8, 1);   // PCM
    EXPECT_EQ(b[34] | b[35] << 8, 16);  // 16-bit
    // The fields are little-endian. The top byte is widened to uint32_t before the shift, because
    // 0x80 or more shifted by 24 does not fit an int.
    uint32_t rate = b[24] | b[25] << 8 | b[26] << 16 | uint32_t(b[27]) << 24;
    uint32_t data = b[40] | b[41] << 8 | b[42] << 16 | uint32_t(b[43]) << 24;
    // Ties the data size to the file size: with another chunk behind the samples the sum would
    // fall short, and the loop below would take foreign bytes for samples.
    ASSERT_EQ(data + 44, b.size());
    // Two bytes per sample: 22050 bytes at 22050 Hz are 0.5 s. The channel count is not divided
    // out, so a stereo file would count double and the limit would be stricter for it.
    EXPECT_LT(data / 2.0 / rate, 1.0);  // under a second
    int peak = 0;
    for (size_t i = 44; i + 1 < b.size(); i += 2) {
      // The two bytes are joined and cut to int16_t for the sign, so 0x00 0x80 becomes -32768; the
      // widening to int in the next line is needed because its absolute value, 32768, does not fit
      // 16 bits.
      int16_t s = int16_t(b[i] | b[i + 1] << 8);
      peak = std::max(peak, std::abs(int(s)));
    }
    // A silent or nearly silent file fails here. The limits stand at roughly a tenth of the full
    // 32767 and just under it.
    EXPECT_GT(peak, 3000);
    EXPECT_LT(peak, 32000);  // no clipping
  }
}

// menu.xml

class MenuXml : public ::testing::Test {
 protected:
  // Reads menu.xml from the source tree, unlike the tests above, which go through the run folder.
  // The raw text is kept beside the parsed tree: some tests search it with patterns, the others
  // ask for keys. A failed ASSERT in SetUp makes googletest skip the test body, so no test runs on
  // a tree that did not load.
  void SetUp() override {
    auto bytes = ReadAll(fs::path(TARNVIK_SOURCE_DIR) / "data" / "menu.xml");
    text_.assign(bytes.begin(), bytes.end());
    ASSERT_TRUE(tree_.LoadText(text_)) << tree_.LastError();
  }
  bool Has(const std::string& key, const std::string& attribute) const {
    core::FixedString out;
    return tree_.GetString(core::FixedString(key.c_str()), core::FixedString(attribute.c_str()),
                           &out) == 1;
  }
  // Drops the result code and gives whatever text is in out; a caller that must tell a missing key
  // from a wrong value uses Has.
  std::string Get(const std::string& key, const std::string& attribute) const {
    core::FixedString out;
    tree_.GetString(core::FixedString(key.c_str()), core::FixedString(attribute.c_str()), &out);
    return out.CStr();
  }
  std::string text_;
  core::XmlTree tree_;
};

// Holds the file to printable ASCII, tabs and line ends, so a byte of 127 or above fails. An
// entity needs an ampersand, which is why searching for that single character is enough.
TEST_F(MenuXml, IsPlainBytesWithoutEntitiesOrComments) {
  for (unsigned char c : text_)
    EXPECT_TRUE(c == '\n' || c == '\t' || c == '\r' || (c >= 32 && c < 127));
  EXPECT_EQ(text_.find("<!--"), std::string::npos);
  EXPECT_EQ(text_.find('&'), std::string::npos);
}

TEST_F(MenuXml, EveryFontSizeAndColourIsExplicit) {
  // Every element that names a font gives its size, and every font colour is "#RRGGBB".
  std::regex element("<([A-Za-z0-9]+)\\s([^>]*)/>");
  // Matches self-closed elements that have attributes; group 2 is the text between the name and
  // the closing slash. An opening tag that ends without the slash is not matched.
  for (auto it = std::sregex_iterator(text_.begin(), text_.end(), element);
       it != std::sregex_iterator(); ++it) {
    std::string attrs = (*it)[2];
    if (attrs.find("FontName=") != std::string::npos) {
      EXPECT_NE(attrs.find("FontSize="), std::string::npos) << attrs;
    }
    // Covers the attributes whose names contain Color, such as Color1 and ColorEnable. Hex digits
    // must be upper case: #FF8000 passes, #ff8000 does not.
    std::regex colour("Color[A-Za-z0-9]*=\"([^\"]*)\"");
    for (auto c = std::sregex_iterator(attrs.begin(), attrs.end(), colour);
         c != std::sregex_iterator(); ++c)
      EXPECT_TRUE(std::regex_match((*c)[1].str(), std::regex("#[0-9A-F]{6}"))) << attrs;
    std::regex size("FontSize=\"([^\"]*)\"");
    std::smatch m;
    if (std::regex_search(attrs, m, size)) {
      // stoi throws on a value that does not begin with a number, which googletest reports as a
      // failure of the test. A size of 12.5 would be read as 12.
      int v = std::stoi(m[1]);
      EXPECT_GE(v, 8) << attrs;
      EXPECT_LE(v, 34) << attrs;  // 35 and up take a 2048-texel glyph texture
    }
  }
}

// One row of the table below: a dotted path into the tree and the attributes that must be there.
// The pointers refer to string literals, so nothing is owned or freed.
struct KeyUse {
  const char* key;
  std::vector<const char*> attributes;
};

TEST_F(MenuXml, HoldsEveryKeyTheScreensRead) {
  const std::vector<const char*> font = {"FontName", "FontSize"};
  // Sibling buttons can differ: But1 of Games.HelpMenu needs Caption1 and Caption2 with their
  // hints, while But3 needs a single pair. Longer runs of numbered keys are left to the numbered
  // helper further down.
  const std::vector<KeyUse> uses = {
      {"ApplicationName", {"Caption"}},
      {"Interface.Hint", {"FontName", "FontSize", "Color"}},
      {"Interface.MainMenu.Buttons.Property",
       {"FontName", "FontSize", "ColorEnable", "ColorDisable"}},
      {"Interface.ExitToWindowsMenu.NamePanel", {"Caption", "FontName", "FontSize", "Color"}},
      {"Interface.ExitToWindowsMenu.Buttons.Property",
       {"FontName", "FontSize", "ColorEnable", "ColorDisable"}},
      {"Interface.ExitToWindowsMenu.Buttons.But1", {"Caption", "HintText"}},
      {"Interface.ExitToWindowsMenu.Buttons.But2", {"Caption", "HintText"}},
      {"ScreenZastavka.Label.Property", {"FontName", "FontSize", "Color"}},
      {"Interface.CreditsMenu.Buttons.Property",
       {"FontName", "FontSize", "ColorEnable", "ColorDisable"}},
      {"Interface.CreditsMenu.Buttons.But1", {"Caption", "HintText"}},
      {"Interface.CreditsMenu.String.Title", {"Color", "FontName", "FontSize"}},
      {"Interface.CreditsMenu.String.Text", {"Color", "FontName", "FontSize"}},
      {"Interface.NewGame.Buttons.Property",
       {"FontName", "FontSize", "ColorEnable", "ColorDisable"}},
      {"Interface.NewGame.Buttons.But1", {"Caption", "HintText"}},
      {"Interface.NewGame.Buttons.But2", {"Caption", "HintText"}},
      {"Interface.NewGame.PlayerMenu.CheckNamePlayer2", {"HintText"}},
      {"Interface.NewGame.PlayerMenu.CheckComputer", {"HintText"}},
      {"Interface.Options.Buttons.Property",
       {"FontName", "FontSize", "ColorEnable", "ColorDisable"}},
      {"Interface.Options.Buttons.But1", {"Caption", "HintText"}},
      {"Interface.Options.Buttons.But2", {"Caption", "HintText"}},
      {"Interface.Options.OptionsMenu.LabelSoundOnOff", {"HintText"}},
      {"Interface.Options.OptionsMenu.LabelQualityOnOff", {"HintText"}},
      {"Interface.Options.OptionsMenu.SlayderMusik", {"HintText"}},
      {"Interface.Options.OptionsMenu.SlayderSound", {"HintText"}},
      {"Interface.Options.OptionsMenu.ListBoxProperty",
       {"FontName", "FontSize", "Color", "HintText"}},
      {"Interface.NewGame.PlayerMenu.SelectGameMenu.Buttons.Property",
       {"FontName", "FontSize", "ColorDisable"}},
      {"Interface.NewGame.PlayerMenu.SelectGameMenu.Property", {"ColorEnable"}},
      {"Interface.NewGame.PlayerMenu.SelectGameMenu.Buttons.But1", {"Caption", "HintText"}},
      {"Interface.NewGame.PlayerMenu.SelectGameMenu.Buttons.But2", {"Caption", "HintText"}},
      {"Interface.NewGame.PlayerMenu.SelectGameMenu.ListBoxGameProperty",
       {"FontName", "FontSize", "Color"}},
      {"Interface.NewGame.PlayerMenu.SelectGameMenu.ListBoxTableProperty",
       {"FontName", "FontSize", "Color"}},
      {"Interface.NewGame.PlayerMenu.SelectGameMenu.ComboBoxGameProperty",
       {"FontName", "FontSize", "Color"}},
      {"Interface.NetworkGame.Buttons.Property",
       {"FontName", "FontSize", "ColorEnable", "ColorDisable"}},
      {"Interface.NetworkGame.Buttons.But1", {"Caption", "HintText"}},
      {"Interface.NetworkGame.Buttons.But2", {"Caption", "HintText"}},
      {"Interface.NetworkGame.Buttons.But3", {"Caption", "HintText"}},
      {"Interface.NetworkGame.LabelNameGame", {"FontName", "FontSize", "Color"}},
      {"Interface.NetworkGame.LabelNameTable", {"FontName", "FontSize", "Color"}},
      {"Interface.NetworkGame.EditNamePlayer",
       {"HintText", "FontName", "FontSize", "ColorEnable", "ColorDisable"}},
      {"Interface.NetworkGame.ListBoxProperty", {"FontName", "FontSize", "Color", "HintText"}},
      {"Interface.LoadGame.Buttons.Property",
       {"FontName", "FontSize", "ColorEnable", "ColorDisable"}},
      {"Interface.LoadGame.Buttons.But1", {"Caption", "HintText"}},
      {"Interface.LoadGame.Buttons.But2", {"Caption", "HintText"}},
      {"Interface.LoadGame.Buttons.But3", {"Caption", "HintText"}},
      {"Interface.LoadGame.LoadGameMenu.ListBoxProperty",
       {"FontName", "FontSize", "Color", "HintText"}},
      {"Games.Screen.LabelHelp", {"Caption", "FontName", "FontSize", "Color"}},
      {"Games.Screen.Players.Property", {"Color1", "Color2", "FontName", "FontSize"}},
      {"Games.Screen.Players.Label1", {"Caption"}},
      {"Games.Screen.Players.Label2", {"Caption"}},
      {"Games.Screen.Players.Label3", {"Caption"}},
      {"Games.Screen.Message.Property", {"FontName", "FontSize", "Color"}},
      {"Games.Screen.Net.Property", {"FontName", "FontSize", "Color"}},
      {"Games.Screen.Help.Property", {"FontName", "FontSize", "Color"}},
      {"Games.Screen.Net.Pause", {"Caption"}},
      {"Games.Screen.Net.Exit", {"Caption"}},
      {"Games.Screen.Help.help1", {"Caption"}},
      {"Games.Screen.Help.help2", {"Caption"}},
      {"Games.Screen.Wins.Button", {"Caption", "FontName", "FontSize", "Color"}},
      {"Games.Screen.Wins.Property1", {"FontName", "FontSize", "Color"}},
      {"Games.Screen.Wins.Property2", {"FontName", "FontSize", "Color"}},
      {"Games.EscMenu.Buttons.Property", {"FontName", "FontSize", "ColorEnable", "ColorDisable"}},
      {"Games.HelpMenu.Buttons.Property", {"FontName", "FontSize", "ColorEnable", "ColorDisable"}},
      {"Games.HelpMenu.Buttons.But1", {"Caption1", "HintText1", "Caption2", "HintText2"}},
      {"Games.HelpMenu.Buttons.But3", {"Caption", "HintText"}},
      {"Games.HelpMenu.Property", {"FontName", "FontSize", "Color"}},
      {"Games.SaveMenu.ListBoxProperty", {"FontName", "FontSize", "Color", "HintText"}},
      {"Games.SaveMenu.Buttons.Property", {"FontName", "FontSize", "ColorEnable", "ColorDisable"}},
      {"Games.SaveMenu.EditBox",
       {"HintText", "FontName", "FontSize", "ColorEnable", "ColorDisable"}},
      {"Games.SaveMenu.YesNoMenu.NamePanel",
       {"Caption1", "Caption2", "FontName", "FontSize", "Color"}},
      {"Games.SaveMenu.YesNoMenu.Buttons.Property",
       {"FontName", "FontSize", "ColorEnable", "ColorDisable"}},
      {"Games.SaveMenu.YesNoMenu.Buttons.But1", {"Caption"}},
      {"Games.SaveMenu.YesNoMenu.Buttons.But2", {"Caption"}},
      {"Games.Chat.Property", {"FontName", "FontSize", "ColorClient", "ColorServer"}},
      {"Games.Chat.EditBox", {"ColorEnable", "FontName", "FontSize"}},
      {"MP3Player.PlayList", {"FontName", "FontSize", "ColorText", "ColorInsertText"}},
      {"MP3Player.DirPanel.Labels", {"FontName", "FontSize", "ColorEnable", "ColorDisable"}},
      {"MP3Player.PlayPanel.Label", {"FontName", "FontSize", "Color"}},
      {"MP3Player.OpenSaveDialog.List", {"FontName", "FontSize", "ColorText", "ColorInsertText"}},
      {"MP3Player.OpenSaveDialog.Buttons.Property",
       {"FontName", "FontSize", "ColorEnable", "ColorDisable"}},
      {"MP3Player.OpenSaveDialog.Buttons.ButOK", {"Caption", "HintText"}},
      {"MP3Player.OpenSaveDialog.Buttons.ButCancel", {"Caption", "HintText"}},
      {"MP3Player.OpenSaveDialog.Labels.LabelDisc", {"FontName", "FontSize", "Color", "Caption"}},
      {"MP3Player.OpenSaveDialog.Labels.LabelName", {"FontName", "FontSize", "Color", "Caption"}},
      {"MP3Player.OpenSaveDialog.EditBox",
       {"FontName", "FontSize", "ColorEnable", "ColorDisable", "HintText"}},
      {"MP3Player.OpenSaveDialog.ComboBox.Label",
       {"FontName", "FontSize", "ColorEnable", "ColorDisable"}},
      {"MP3Player.OpenSaveDialog.ComboBox.List", {"FontName", "FontSize", "ColorText"}},
  };
  for (const KeyUse& u : uses)
    for (const char* a : u.attributes) EXPECT_TRUE(Has(u.key, a)) << u.key << " " << a;

  // Caption plates: caption, font and colour.
  const std::vector<const char*> plates = {"Interface.NewGame.PlayerMenu.NamePanel",
                                           "Interface.NewGame.PlayerMenu.LabelNamePlayer1",
                                           "Interface.NewGame.PlayerMenu.LabelNamePlayer2",
                                           "Interface.NewGame.PlayerMenu.LabelComputer",
                                           "Interface.NewGame.PlayerMenu.LabelExpert",
                                           "Interface.NewGame.PlayerMenu.LabelMaster",
                                           "Interface.NewGame.PlayerMenu.LabelNovichek",
                                           "Interface.Options.OptionsMenu.NamePanel",
                                           "Interface.Options.OptionsMenu.LabelListBox",
                                           "Interface.Options.OptionsMenu.LabelMusik",
                                           "Interface.Options.OptionsMenu.LabelSound",
                                           "Interface.Options.OptionsMenu.LabelSoundOnOff",
                                           "Interface.Options.OptionsMenu.LabelQualityOnOff",
                                           "Interface.NewGame.PlayerMenu.SelectGameMenu.NamePanel",
                                           "Interface.NewGame.PlayerMenu.SelectGameMenu.LTable",
                                           "Interface.NewGame.PlayerMenu.SelectGameMenu.LPartii",
                                           "Interface.NewGame.PlayerMenu.SelectGameMenu.LPoint",
                                           "Interface.NetworkGame.NamePanel",
                                           "Interface.NetworkGame.LabelNamePlayer",
                                           "Interface.NetworkGame.LabelNamePoint",
                                           "Interface.LoadGame.LoadGameMenu.NamePanel",
                                           "Interface.LoadGame.LoadGameMenu.LPlayer",
                                           "Interface.LoadGame.LoadGameMenu.LOpponent",
                                           "Interface.LoadGame.LoadGameMenu.LGame",
                                           "Games.SaveMenu.LSuccess",
                                           "Games.SaveMenu.LPlayer",
                                           "Games.SaveMenu.LOpponent",
                                           "Games.SaveMenu.LGame",
                                           "Games.SaveMenu.NamePanel"};
  // The plates share one set of four attributes, so only the keys are listed. LabelSoundOnOff and
  // LabelQualityOnOff also stand in the table above, for their HintText.
  for (const char* k : plates)
    for (const char* a : {"Caption", "FontName", "FontSize", "Color"})
      EXPECT_TRUE(Has(k, a)) << k << " " << a;

  for (const char* k : {"Interface.NewGame.PlayerMenu.EditNamePlayer1",
                        "Interface.NewGame.PlayerMenu.EditNamePlayer2"})
    for (const char* a :
         {"DefaultValue", "HintText", "FontName", "FontSize", "ColorEnable", "ColorDisable"})
      EXPECT_TRUE(Has(k, a)) << k << " " << a;
  for (const char* k : {"Interface.NewGame.PlayerMenu.SelectGameMenu.EditPartii",
                        "Interface.NewGame.PlayerMenu.SelectGameMenu.EditPoint"})
    for (const char* a : {"HintText", "FontName", "FontSize", "ColorEnable", "ColorDisable"})
      EXPECT_TRUE(Has(k, a)) << k << " " << a;

  // Checks prefix + number with both ends included: 1 to 7 asks for But1 up to But7. Numbers
  // beyond the range are not looked at, so an extra button in the file does not fail here.
  auto numbered = [&](const std::string& prefix, int from, int to, const char* attr) {
    for (int i = from; i <= to; ++i)
      EXPECT_TRUE(Has(prefix + std::to_string(i), attr)) << prefix << i;
  };
  // Caption and HintText are asked for in separate calls because some runs, such as the labels of
  // ScreenZastavka, are checked for a caption alone.
  numbered("Interface.MainMenu.Buttons.But", 1, 7, "Caption");
  numbered("Interface.MainMenu.Buttons.But", 1, 7, "HintText");
  numbered("ScreenZastavka.Label.Lab", 1, 5, "Caption");
  numbered("Games.EscMenu.Buttons.But", 1, 5, "Caption");
  numbered("Games.EscMenu.Buttons.But", 1, 5, "HintText");
  numbered("Games.SaveMenu.Buttons.But", 1, 4, "Caption");
  numbered("Games.SaveMenu.Buttons.But", 1, 4, "HintText");
  numbered("Games.Screen.Wins.mes", 1, 6, "Caption");
  numbered("Games.Screen.Message.mes", 1, 15, "Caption");
  numbered("MP3Player.DirPanel.Buttons.But", 1, 4, "Caption");
  numbered("MP3Player.DirPanel.Buttons.But", 1, 4, "HintText");
  numbered("MP3Player.PlayPanel.But", 1, 4, "HintText");
  numbered("MP3Player.PlayPanel.Mas", 1, 3, "Status");
}

TEST_F(MenuXml, NamesTheFamiliesGamesAndTablesInTheModulesOrder) {
  const std::string base = "Interface.NewGame.PlayerMenu.SelectGameMenu.";
  // Four families, twelve games (the modules sorted by name), nine tables; none further.
  for (int k = 1; k <= 4; ++k) EXPECT_TRUE(Has(base + "Type.Type" + std::to_string(k), "Name"));
  // The first number past the end must be absent, so an extra fifth family fails as well as a
  // missing one.
  EXPECT_FALSE(Has(base + "Type.Type5", "Name"));
  // Index i goes with Level i + 1, so games[0] is Level1. The order is part of the check, and it
  // is not the alphabetical order of the displayed names.
  const char* games[12] = {"Three-ball",      "Eight-ball",         "Nine-ball",
                           "Ten-ball",        "Straight pool 14.1", "Fifteen-ball",
                           "Russian pyramid", "Moscow pyramid",     "American pyramid",
                           "Snooker",         "Straight carom",     "One-cushion carom"};
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(Get(base + "Level.Level" + std::to_string(i + 1), "Name"), games[i]);
  EXPECT_FALSE(Has(base + "Level.Level13", "Name"));
  for (int t = 1; t <= 9; ++t) EXPECT_TRUE(Has(base + "Table.Table" + std::to_string(t), "Name"));
  EXPECT_FALSE(Has(base + "Table.Table10", "Name"));
}

TEST_F(MenuXml, EveryGameHasRulesAndTheHelpHasControls) {
  for (int g = 1; g <= 12; ++g) {
    std::string key = "Games.HelpMenu.Rules" + std::to_string(g) + ".Line";
    EXPECT_TRUE(Has(key + "2", "Text")) << g;
    EXPECT_EQ(Get(key + "2", "Type"), "1") << g;
    EXPECT_FALSE(Has(key + "1", "Text")) << g;  // rules pages start at Line2
  }
  EXPECT_TRUE(Has("Games.HelpMenu.Control.Line1", "Text"));
  EXPECT_EQ(Get("Games.HelpMenu.Control.Line1", "Type"), "0");
}

// Literal keys in the program's sources must all be in menu.xml.
TEST_F(MenuXml, HoldsEveryLiteralKeyTheSourcesAsk) {
  const fs::path root(TARNVIK_SOURCE_DIR);
  // Matches a full call such as GetMenuString("Games.SaveMenu.LGame", "Caption"), with group 2 the
  // key and group 3 the attribute. The whitespace class also takes line breaks, so a call split
  // over lines is found.
  std::regex call("GetMenu(String|Int|Colour)\\s*\\(\\s*\"([^\"]+)\"\\s*,\\s*\"([^\"]+)\"");
  // Stops at the first quote of the key, so it also counts calls whose key is joined from parts or
  // whose attribute is a variable. Such a call raises calls but not found, and the comparison at
  // the end fails.
  std::regex opening("GetMenu(String|Int|Colour)\\s*\\(\\s*\"");
  int found = 0;
  int calls = 0;  // every call with a literal key, however the rest is written
  for (const char* folder : {"core", "game", "ui", "screens"}) {
    if (!fs::exists(root / folder)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root / folder)) {
      std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      auto bytes = ReadAll(e.path());
      std::string src(bytes.begin(), bytes.end());
      // Counted by pattern over the raw text, so a call inside a comment counts and is checked
      // like any other.
      calls += static_cast<int>(std::distance(std::sregex_iterator(src.begin(), src.end(), opening),
                                              std::sregex_iterator()));
      for (auto it = std::sregex_iterator(src.begin(), src.end(), call);
           it != std::sregex_iterator(); ++it) {
        ++found;
        EXPECT_TRUE(Has((*it)[2], (*it)[3]))
            << e.path().filename().string() << ": " << (*it)[2] << " " << (*it)[3];
      }
    }
  }
  RecordProperty("literal_keys", found);
  // The sources do ask for literal keys, and each such call was checked.
  EXPECT_GT(calls, 0);
  // Zero equal to zero would pass here when no source was read, which is why calls is tested
  // first. A difference means that some call starts with a literal key but does not fit the full
  // pattern, so its key was not looked up.
  EXPECT_EQ(found, calls) << "calls whose key and attribute the check could not read";
}

}  // namespace
