#pragma once
// Folder listing for the file dialogs and the saved-game list. Entries carry
// the attribute words those screens test, so a folder is exactly
// kAttrDirectory (or with kAttrReadOnly) and anything unusual carries a
// further bit that keeps it out of the folder lists.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr uint32_t kAttrReadOnly = 0x01;  // no write permission for the owner
constexpr uint32_t kAttrHidden = 0x02;    // name starts with '.'
constexpr uint32_t kAttrSystem =
    0x04;  // neither a regular file nor a folder (FIFO, device, socket)
constexpr uint32_t kAttrDirectory = 0x10;
constexpr uint32_t kAttrArchive = 0x20;  // a regular file
constexpr uint32_t kAttrLink = 0x400;    // a symbolic link: never walked into, so no loops

struct FolderEntry {
  std::string name;
  uint32_t attributes = 0;
  uint64_t size = 0;  // bytes of a regular file, else 0
};

// Lists `folder` (a name as the program spells it, see paths.h) for names
// matching `pattern`: '*' any run, '?' one byte, compared with letter case;
// "*.*" and "*" match every name. Like the desktop's own listing, a folder
// other than "/" includes "." and ".."; "/" includes neither. Entries come in
// the order the file system gives. At most maxEntries are returned. False
// when the folder cannot be read (missing, not a folder, no permission).
bool ListFolder(std::string_view folder, std::string_view pattern,
                std::vector<FolderEntry>* entries, size_t maxEntries = 4096);

// Reads one folder a few names at a time, so that a long listing can be
// spread over frames. Entries are as ListFolder gives them.
class FolderReader {
 public:
  FolderReader() = default;
  ~FolderReader();
  FolderReader(const FolderReader&) = delete;
  FolderReader& operator=(const FolderReader&) = delete;

  // False when the folder cannot be read.
  bool Open(std::string_view folder);
  // Looks at the next `names` names the folder yields and appends those
  // that match `pattern`. False once the folder has been read to its end
  // (or was never opened).
  bool Read(std::string_view pattern, std::vector<FolderEntry>* entries, size_t names);
  void Close();

 private:
  struct DirStream;
  DirStream* dir_ = nullptr;
  int fd_ = -1;
  bool root_ = false;
};

enum class DriveKind { Removable = 0, Fixed = 1, CdRom = 2 };

struct Drive {
  std::string root;  // "/home/ann", "/": no trailing '/' except the root
  DriveKind kind = DriveKind::Fixed;
};

// The file dialogs' drives: the user's home folder (first, so it is where
// they start) and the root folder. A home folder that does not exist is left
// out.
std::vector<Drive> ListDrives();

// True when `name` matches `pattern` as ListFolder matches it.
bool MatchesPattern(std::string_view name, std::string_view pattern);

}  // namespace platform
