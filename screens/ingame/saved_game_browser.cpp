/*
 * Turns the saved games of one folder into list rows, and previews or deletes the file behind a
 * row. A name loses its extension when listed and gets it back, with the folder, in SavedGamePath,
 * so the two must stay exact opposites. IsSaveNameAllowed guards both listing and deleting. No
 * state is kept here: the list box, the preview record and the game-name table belong to the
 * caller, and ReadGameNames has to fill that table before PreviewSavedGame uses it.
 */
#include "screens/ingame/saved_game_browser.h"

#include "core/globals.h"
#include "core/rule_loader.h"
#include "core/settings_tree.h"
#include "platform/files/folder.h"
#include "platform/paths.h"
#include "ui/list_box.h"

namespace screens {

namespace {

constexpr const char* kFolder = "Save";
// Its length is also written as a plain 4 in ListSavedGameNames and IsSaveNameAllowed; a longer
// extension needs those changed too.
constexpr const char* kExtension = ".sav";
// The longest file name the file systems we run on take.
constexpr size_t kMaxFileName = 255;

// The size test comes first because the subtraction is unsigned and would wrap for a string
// shorter than the tail.
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

core::FloatRect Relative(float l, float t, float r, float b) {
  return core::FloatRect(l, t, r, b).Scale(core::ScaleX, core::ScaleY);
}

}  // namespace

bool IsOwnSlot(const std::string& name) { return name == "save" || name == "savec" || name == "saveint"; }

std::vector<std::string> ListSavedGameNames() {
  std::vector<std::string> names;
  if (!game::SavedGameFolderReady()) return names;
  std::vector<platform::FolderEntry> entries;
  if (!platform::ListFolder(kFolder, "*.sav", &entries)) return names;
  for (const platform::FolderEntry& e : entries) {
    // Only plain files: a folder, link, FIFO or device is neither listed nor opened.
    if ((e.attributes & (platform::kAttrDirectory | platform::kAttrLink | platform::kAttrSystem)) != 0) continue;
    // A file such as "A.SAV" is dropped here even if the pattern lets it through, since
    // SavedGamePath would add ".sav" in small letters and give a different name.
    if (!EndsWith(e.name, kExtension)) continue;
    const std::string base = e.name.substr(0, e.name.size() - 4);
    // A name with a separator or ".." would be opened somewhere else.
    if (!IsSaveNameAllowed(base) || IsOwnSlot(base)) continue;
    names.push_back(base);
    if (static_cast<int>(names.size()) >= kMaxSavedGameRows) break;
  }
  return names;
}

void RefillSavedGameList(ui::ListBox* list) {
  if (list == nullptr) return;
  const int kept = list->selection;
  // Copied before Clear, which empties the rows.
  const std::string keptName = kept >= 0 && kept < list->count ? list->texts[kept].CStr() : "";
  list->Clear();
  int found = -1;
  for (const std::string& name : ListSavedGameNames()) {
    if (name == keptName && found < 0) found = list->count;
    list->AddItem(0, core::FixedString(name.c_str()));
  }
  if (found >= 0) {
    list->selection = found;
  } else {
    // With rows a, b, c and c selected (2), deleting c leaves two rows: 2 < 2 fails and the last
    // row, 1, is selected. Deleting a selected b keeps row 1, now c. An empty list gives -1.
    list->selection = kept < list->count ? kept : list->count - 1;
  }
}

bool IsSaveNameAllowed(const std::string& name) {
  // The 4 is for ".sav": a name of 251 bytes makes 255 and passes, one of 252 is refused.
  if (name.empty() || name == "." || name == ".." || name.size() + 4 > kMaxFileName) return false;
  // Read as unsigned so that letters from 0x80 up do not turn negative and fail the control-byte
  // test.
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
  }
  return platform::IsNameInside(name);
}

// Only joins the parts; a typed name has to pass IsSaveNameAllowed before it comes here.
std::string SavedGamePath(const std::string& name) { return std::string(kFolder) + "\\" + name + kExtension; }

bool DeleteSavedGame(const std::string& fileName) {
  if (fileName.empty() || !EndsWith(fileName, kExtension) || !IsSaveNameAllowed(fileName)) return false;
  return game::RemoveSavedGameFile(std::string(kFolder) + "\\" + fileName);
}

bool PreviewSavedGame(const std::string& path, const core::FixedString* gameNames, game::SavedGameRecord* record,
                      SavedGamePreview* out, std::string* error) {
  if (!game::ReadSavedGameFile(path, game::LoadedGameLimits(), record, error)) return false;
  out->player = record->PreviewNameA;
  out->opponent = record->PreviewNameB;
  // Module 0 uses entry 1 and module 18 the last entry, 19; an index of -1, or of 19 and above,
  // gives an empty game name instead of a read outside the table.
  const int entry = record->RulePluginIndex + 1;
  out->game = entry >= 1 && entry < kGameNameEntries ? gameNames[entry].CStr() : "";
  return true;
}

void ReadGameNames(core::FixedString (&names)[kGameNameEntries]) {
  for (core::FixedString& n : names) n = core::FixedString("");
  const int count = core::GetRulePluginCount();
  for (int n = 1; n <= count && n < kGameNameEntries; ++n) {
    const std::string key = "Interface.NewGame.PlayerMenu.SelectGameMenu.Level.Level" + std::to_string(n);
    core::GetMenuString(key.c_str(), "Name", &names[n]);
  }
}

void FillSavedGameList(ui::ListBoxDesc* desc, IDirect3DDevice8* device, const core::FloatRect& rect,
                       const char* propertyKey) {
  const std::string pictures = "data\\textures\\interface\\";
  desc->device = device;
  desc->visible = 1;
  desc->rect = rect;
  desc->font.codePage = ui::kPlayerCodePage;  // save names as the player typed them
  desc->hasBackground = 1;
  desc->textureFile = core::FixedString((pictures + "lb001.tga").c_str());
  desc->alphaTexture = 1;
  desc->textArea = Relative(38, 47, 390, 272);
  desc->hasSelectionPicture = 1;
  desc->selectionFile = core::FixedString((pictures + "sel001.tga").c_str());
  desc->selectionAlphaTexture = 1;
  desc->selectionRect = Relative(34, 44, 398, 80);
  desc->hasScrollBar = 1;
  desc->scrollBar.device = device;
  desc->scrollBar.visible = 1;
  desc->scrollBar.rect = Relative(410, 0, 484, 305);
  desc->scrollBar.thumbFile = core::FixedString((pictures + "slay001.tga").c_str());
  desc->scrollBar.thumbAlphaTexture = 1;
  desc->scrollBar.thumbRect = Relative(25, 10, 55, 40);
  desc->scrollBar.trackRect = Relative(0, 56, 80, 254);
  desc->scrollBar.hasDecreaseArrow = 1;
  desc->scrollBar.hasIncreaseArrow = 1;
  desc->scrollBar.decreaseArrow.rect = Relative(15, 2, 65, 35);
  desc->scrollBar.increaseArrow.rect = Relative(15, 270, 65, 302);
  // Cut to whole pixels: a ScaleX of 1.28 gives 12.
  desc->textIndent = static_cast<int>(core::ScaleX * 10.0f);
  desc->font.device = device;
  core::GetMenuString(propertyKey, "FontName", &desc->font.face);
  core::GetMenuInt(propertyKey, "FontSize", &desc->font.size);
  core::GetMenuColour(propertyKey, "Color", &desc->textColour);
  desc->hasHint = 1;
  core::GetMenuString(propertyKey, "HintText", &desc->hint);
}

}  // namespace screens
