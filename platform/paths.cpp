/*
 * Finds files on a case-sensitive file system by names that may use backslashes or the wrong case.
 * ResolvePath tries the whole name first, then ResolveBelow walks it by component, scanning a
 * folder only when the exact entry is absent. A component with no match is kept as written, so a
 * name for a new file still gives a usable path. ResolveInside adds a check by IsNameInside before
 * the walk.
 */
#include "platform/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

bool Exists(const std::string& path) {
  struct stat info;
  // lstat does not follow links, so a link whose target is gone still counts as existing.
  return ::lstat(path.empty() ? "." : path.c_str(), &info) == 0;
}

// Folds ASCII letters only, whatever the locale; bytes of UTF-8 characters must match exactly.
char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) {
      return false;
    }
  }
  return true;
}

std::string Join(const std::string& folder, std::string_view component) {
  if (folder.empty()) {
    return std::string(component);
  }
  std::string path = folder;
  if (path.back() != '/') {
    path += '/';
  }
  path += component;
  return path;
}

// The entry of `folder` that matches `component` without regard to case.
// Several matches: the byte-wise smallest, so the choice never depends on the
// order the file system lists them in.
std::optional<std::string> FindIgnoringCase(const std::string& folder, std::string_view component) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) {
    return std::nullopt;
  }
  std::optional<std::string> best;
  while (dirent* entry = ::readdir(dir)) {
    std::string_view entryName(entry->d_name);
    if (SameIgnoringCase(entryName, component) && (!best || entryName < *best)) {
      best = std::string(entryName);
    }
  }
  ::closedir(dir);
  return best;
}

std::vector<std::string_view> SplitComponents(std::string_view name) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) {
      end = name.size();
    }
    // Empty components are dropped, so "a//b/" gives "a" and "b". The views point into name, which
    // must outlive them.
    if (end > start) {
      parts.push_back(name.substr(start, end - start));
    }
    start = end + 1;
  }
  return parts;
}

std::string Slashes(std::string_view name) {
  std::string path(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// Resolves the components of `relative` below an already resolved folder.
std::string ResolveBelow(std::string folder, std::string_view relative) {
  bool missing = false;
  for (std::string_view component : SplitComponents(relative)) {
    if (component == ".") {
      continue;
    }
    std::string exact = Join(folder, component);
    // ".." is appended without a search, and so is everything after the first missing component.
    // With only "data" on disk, "DATA/New/x" becomes "data/New/x".
    if (missing || component == ".." || Exists(exact)) {
      folder = exact;
      continue;
    }
    if (auto match = FindIgnoringCase(folder, component)) {
      folder = Join(folder, *match);
    } else {
      folder = exact;
      missing = true;  // nothing below a missing folder can exist
    }
  }
  return folder;
}

}  // namespace

std::string ResolvePath(std::string_view name) {
  std::string path = Slashes(name);
  if (path.empty()) {
    return path;
  }
  if (Exists(path)) {
    return path;
  }
  if (path[0] == '/') {
    return ResolveBelow("/", std::string_view(path).substr(1));
  }
  return ResolveBelow("", path);
}

bool IsNameInside(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) {
    return false;
  }
  // The colon test catches drive prefixes such as "C:".
  if (name[0] == '/' || name[0] == '\\' || (name.size() >= 2 && name[1] == ':')) {
    return false;
  }
  std::string path = Slashes(name);
  for (std::string_view component : SplitComponents(path)) {
    // Only a whole component counts, so "a..b" passes.
    if (component == "..") {
      return false;
    }
  }
  return true;
}

std::optional<std::string> ResolveInside(std::string_view folder, std::string_view name) {
  if (!IsNameInside(name)) {
    return std::nullopt;
  }
  // Only name is checked; folder comes from the caller and may itself be absolute or contain "..".
  std::string base = ResolvePath(folder);
  return ResolveBelow(base, Slashes(name));
}

FILE* OpenFile(std::string_view name, const char* mode) {
  std::string path = ResolvePath(name);
  // Since the path is resolved first, writing to a name that differs only in case reuses the
  // existing file. The result is null when fopen fails.
  return std::fopen(path.c_str(), mode);
}

}  // namespace platform
