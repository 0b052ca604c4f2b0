#pragma once
// The one path resolver. Names are written as the program's data spells them
// ("data\menu.xml", "Data\Textures\GAME\Balls\ball00.jpg"): backslashes become
// '/', and each component is matched without regard to the case of a-z
// against what exists, starting from the current folder (the run folder).
// A component that does not exist keeps its spelling, so new files can be
// created under the resolved name.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// For names the program itself writes. Absolute names and ".." are allowed.
std::string ResolvePath(std::string_view name);

// For names from outside input (typed, received, read from a file): the name
// must stay inside `folder` (itself a trusted name, "" = current folder).
// Refused (nullopt): empty names, absolute names ("/x", "\x", "C:x"), any
// ".." component, and NUL bytes. Otherwise the resolved folder + name.
std::optional<std::string> ResolveInside(std::string_view folder, std::string_view name);

// True when `name` is a relative name without "..", NUL or a drive prefix.
bool IsNameInside(std::string_view name);

// fopen of ResolvePath(name).
FILE* OpenFile(std::string_view name, const char* mode);

}  // namespace platform
