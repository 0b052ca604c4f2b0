/*
 * Lists folders with their attributes and names the starting places for file dialogs. ListFolder
 * runs a FolderReader to completion, while other callers can call Open once and then Read in small
 * steps. Read filters names by pattern before querying the file system, and looks them up relative
 * to the open descriptor, so a folder renamed meanwhile is still read correctly.
 */
#include "platform/files/folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/paths.h"

namespace platform {

namespace {

// `target` describes what a link points to, while the name and `isLink` describe the entry itself.
// A link ".cfg" to an owner-writable folder gives 0x10 | 0x02 | 0x400 = 0x412.
uint32_t AttributesOf(std::string_view name, const struct stat& target, bool isLink) {
  uint32_t attributes = 0;
  if (S_ISDIR(target.st_mode)) {
    attributes |= kAttrDirectory;
  } else if (S_ISREG(target.st_mode)) {
    attributes |= kAttrArchive;
  } else {
    attributes |= kAttrSystem;
  }
  if ((target.st_mode & S_IWUSR) == 0) {
    attributes |= kAttrReadOnly;
  }
  if (name.size() > 1 && name[0] == '.' && name != "..") {
    attributes |= kAttrHidden;
  }
  if (isLink) {
    attributes |= kAttrLink;
  }
  return attributes;
}

// Iterative glob with one backtrack point: linear in practice, never
// exponential whatever the pattern.
bool Glob(std::string_view name, std::string_view pattern) {
  size_t n = 0, p = 0;
  size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      // Lets the latest star absorb one more byte and retries. For "aab" against "*ab", the second
      // 'a' fails against 'b', so the star takes the first 'a' and "ab" then matches.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') {
    ++p;
  }
  return p == pattern.size();
}

}  // namespace

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  // Glob would demand a dot here and reject a name such as "README".
  if (pattern == "*.*") {
    return true;
  }
  return Glob(name, pattern);
}

struct FolderReader::DirStream {
  DIR* dir = nullptr;
};

FolderReader::~FolderReader() { Close(); }

void FolderReader::Close() {
  // Once the stream exists it owns the descriptor, so exactly one of the two branches closes it.
  // The resets below make a repeated Close harmless.
  if (dir_ != nullptr) {
    ::closedir(dir_->dir);  // closes fd_ too
    delete dir_;
  } else if (fd_ >= 0) {
    ::close(fd_);
  }
  dir_ = nullptr;
  fd_ = -1;
  root_ = false;
}

bool FolderReader::Open(std::string_view folder) {
  Close();
  std::string path = ResolvePath(folder);
  if (path.empty()) {
    path = ".";
  }
  fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) {
    return false;
  }
  DIR* dir = ::fdopendir(fd_);
  if (!dir) {
    // dir_ is still null, so Close releases the bare descriptor.
    Close();
    return false;
  }
  dir_ = new DirStream{dir};
  struct stat self;
  // Compares device and inode rather than the path text, so "/usr/.." is recognised as the root as
  // well.
  root_ = ::fstat(fd_, &self) == 0 && ([&] {
            struct stat root;
            return ::stat("/", &root) == 0 && root.st_dev == self.st_dev && root.st_ino == self.st_ino;
          })();
  return true;
}

bool FolderReader::Read(std::string_view pattern, std::vector<FolderEntry>* entries, size_t names) {
  if (dir_ == nullptr) {
    return false;
  }
  // `names` limits the names examined, not the matches, so a true return may have added no
  // entries.
  for (size_t looked = 0; looked < names; ++looked) {
    dirent* found = ::readdir(dir_->dir);
    if (!found) {
      return false;
    }
    std::string_view name(found->d_name);
    if (root_ && (name == "." || name == "..")) {
      continue;
    }
    if (!MatchesPattern(name, pattern)) {
      continue;
    }
    struct stat own;
    // An entry deleted since readdir returned it fails here and is skipped.
    if (::fstatat(fd_, found->d_name, &own, AT_SYMLINK_NOFOLLOW) != 0) {
      continue;
    }
    bool isLink = S_ISLNK(own.st_mode);
    struct stat target = own;
    if (isLink && ::fstatat(fd_, found->d_name, &target, 0) != 0) {
      continue;  // a dangling link names nothing to open
    }
    FolderEntry entry;
    entry.name = std::string(name);
    entry.attributes = AttributesOf(name, target, isLink);
    entry.size = S_ISREG(target.st_mode) ? static_cast<uint64_t>(target.st_size) : 0;
    entries->push_back(std::move(entry));
  }
  return true;
}

bool ListFolder(std::string_view folder, std::string_view pattern,
                std::vector<FolderEntry>* entries, size_t maxEntries) {
  entries->clear();
  FolderReader reader;
  if (!reader.Open(folder)) {
    return false;
  }
  // Each name adds at most one entry, so passing the remaining room keeps the total within
  // maxEntries.
  while (entries->size() < maxEntries &&
         reader.Read(pattern, entries, maxEntries - entries->size())) {
  }
  return true;
}

std::vector<Drive> ListDrives() {
  std::vector<Drive> drives;
  std::string home;
  if (const char* env = std::getenv("HOME"); env && env[0] == '/') {
    home = env;
  } else if (const passwd* user = ::getpwuid(::getuid());
             user && user->pw_dir && user->pw_dir[0] == '/') {
    home = user->pw_dir;
  }
  // "/home/ann/" becomes "/home/ann"; a bare "/" survives but is rejected below, so the root is
  // not listed twice.
  while (home.size() > 1 && home.back() == '/') {
    home.pop_back();
  }
  struct stat info;
  if (!home.empty() && home != "/" && ::stat(home.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    drives.push_back(Drive{home, DriveKind::Fixed});
  }
  drives.push_back(Drive{"/", DriveKind::Fixed});
  return drives;
}

}  // namespace platform
