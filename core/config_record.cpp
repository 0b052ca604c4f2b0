#include "core/config_record.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files/safe_file.h"
#include "platform/paths.h"

namespace core {

char ConfigFileName[32] = "config.bin";
char StartDirectory[260] = "";

namespace {

constexpr size_t kRecordSize = sizeof(ConfigRecord);

// The settings file inside the start folder; empty when the file name would
// leave it.
std::string SettingsPath() {
  auto path = platform::ResolveInside(StartDirectory, ConfigFileName);
  return path ? *path : std::string();
}

bool NameTerminated(const FixedString& name) {
  return std::memchr(name.CStr(), '\0', FixedString::Capacity) != nullptr;
}

bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

// Reads the whole file when it is a regular file holding exactly one
// record; a FIFO or a device of that name is never waited on.
bool ReadExactly(const std::string& path, ConfigRecord* record) {
  std::string bytes;
  if (path.empty() || !platform::ReadRegularFile(path, kRecordSize, &bytes) ||
      bytes.size() != kRecordSize) {
    return false;
  }
  std::memcpy(static_cast<void*>(record), bytes.data(), kRecordSize);
  return true;
}

}  // namespace

void SetConfigFileName(const char* caption) {
  char name[28];
  std::snprintf(name, sizeof name, "%s", caption ? caption : "");
  for (char& c : name) {
    if (c == '/' || c == '\\' || c == ':') {
      c = '_';
    }
  }
  std::snprintf(ConfigFileName, sizeof ConfigFileName, "%s.bin", name);
}

ConfigRecord::ConfigRecord()
    : DisplayWidth(0),
      DisplayHeight(0),
      DisplayRefreshRate(0),
      DisplayFormat(0),
      Reserved16(0),
      Quality(0),
      SoundOn(0),
      SoundVolume(0),
      MusicVolume(0),
      RuleModule(0),
      GameFamily(0),
      ComputerPlays(0),
      ComputerLevel(0),
      GameListIndex(0),
      Points(0),
      Frames(0),
      TableType(0),
      TableListIndex(0),
      Reserved1632(0) {}

void ConfigRecord::SetDefaults(const FixedString& firstName, const FixedString& secondName) {
  DisplayWidth = 0;
  DisplayHeight = 0;
  DisplayRefreshRate = 0;
  DisplayFormat = 22;
  Reserved16 = 0;
  Quality = 0;
  SoundOn = 1;
  SoundVolume = 0;
  MusicVolume = 5000;
  NamePlayer1 = firstName;
  NamePlayer2 = secondName;
  NameNetHost = firstName;
  NameNetJoiner = secondName;
  NamePlayer2Human = secondName;
  NameNetOwn = firstName;
  RuleModule = 0;
  GameFamily = 0;
  ComputerPlays = 0;
  ComputerLevel = 3;
  GameListIndex = 0;
  Points = 20;
  Frames = 3;
  TableType = 0;
  TableListIndex = 0;
  Reserved1632 = 0;
}

bool ConfigRecord::IsSound() const {
  const FixedString* names[] = {&NamePlayer1,   &NamePlayer2,      &NameNetHost,
                                &NameNetJoiner, &NamePlayer2Human, &NameNetOwn};
  for (const FixedString* name : names) {
    if (!NameTerminated(*name)) {
      return false;
    }
  }
  // Ranges of what the screens can store; indices may be -1 (no selection).
  return InRange(Quality, 0, 1) && InRange(SoundOn, 0, 1) && InRange(SoundVolume, -10000, 10000) &&
         InRange(MusicVolume, 0, 10000) && InRange(RuleModule, -1, 1 << 20) &&
         InRange(GameFamily, -1, 1 << 20) && InRange(ComputerPlays, 0, 1) &&
         InRange(ComputerLevel, 1, 3) && InRange(GameListIndex, -1, 1 << 20) &&
         InRange(TableType, 0, 8) && InRange(TableListIndex, -1, 1 << 20) && Points >= 0 &&
         Frames >= 0;
}

namespace {
ConfigRecord Unwritten;
bool HasUnwritten = false;
}  // namespace

bool ConfigRecord::LoadOrDefaults(const FixedString& firstName, const FixedString& secondName,
                                  std::string* note) {
  const std::string path = SettingsPath();
  ConfigRecord fromFile;
  if (ReadExactly(path, &fromFile) && fromFile.IsSound()) {
    std::memcpy(static_cast<void*>(this), static_cast<const void*>(&fromFile), kRecordSize);
    return true;
  }
  // Missing, cut short, too long or garbled: start again from the defaults.
  struct stat info;
  const bool existed = !path.empty() && ::lstat(path.c_str(), &info) == 0;
  SetDefaults(firstName, secondName);
  std::string error;
  const bool written = Write(&error);
  if (note != nullptr) {
    // A FIFO, a folder or a read-only file stays: say so, not "replaced".
    *note = !existed ? std::string()
            : written ? std::string("damaged settings file replaced by the defaults")
                      : "settings file not usable, left as it is (" + error + ")";
  }
  return false;
}

bool ConfigRecord::Read() { return LoadOrDefaults("Player1", "Player2"); }

bool ConfigRecord::Write(std::string* error) const {
  std::string path = SettingsPath();
  if (path.empty()) {
    if (error) {
      *error = std::string("the settings file name ") + ConfigFileName + " leaves the start folder";
    }
    return false;
  }
  // Through a new file renamed over the old one: a full disk or a crash
  // never leaves a cut settings file, and a link is replaced, not followed.
  if (!platform::ReplaceFile(path, static_cast<const void*>(this), kRecordSize, error)) {
    std::memcpy(static_cast<void*>(&Unwritten), static_cast<const void*>(this), kRecordSize);
    HasUnwritten = true;
    return false;
  }
  HasUnwritten = false;
  return true;
}

const ConfigRecord* UnwrittenSettings() { return HasUnwritten ? &Unwritten : nullptr; }

}  // namespace core
