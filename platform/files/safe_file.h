#pragma once
// Files the program owns (settings, logs, saved games, playlists, the saved
// interface state) are never rewritten in place: the new contents go to a
// fresh file beside the old one, which is renamed over it only once every
// byte is on disk. A full disk, a read-only file or folder, or a crash
// mid-write leaves the old file as it was. A symbolic link at the name is
// replaced by the new file, never written through.
//
// Reads take regular files only and never block: a FIFO, a device or a
// folder at the name is refused, and a size cap keeps an endless or huge
// file from exhausting memory.

#include <cstddef>
#include <cstdio>
#include <string>

namespace platform {

// Replaces the file at `path` (a name as the program spells it; see paths.h)
// with `size` bytes. False, with the reason in *error, when any step fails;
// the old file is then untouched and no temporary file is left behind.
bool ReplaceFile(const std::string& path, const void* data, size_t size,
                 std::string* error = nullptr);

// For files written as the program runs (logs): puts a new empty file at
// `path` the same way and returns it open for writing, or nullptr (with
// *error) leaving the old file untouched.
std::FILE* CreateReplacing(const std::string& path, std::string* error = nullptr);

// Reads the regular file at `path` whole into *bytes. False (with *error)
// when it is missing, not a regular file, larger than maxBytes, or cannot be
// read.
bool ReadRegularFile(const std::string& path, size_t maxBytes, std::string* bytes,
                     std::string* error = nullptr);

}  // namespace platform
