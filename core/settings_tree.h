#pragma once
// The settings tree: data\menu.xml parsed once into TheMenuXml and read
// through GetMenuString, GetMenuInt and GetMenuColour with a dotted key
// ("Interface.NewGame.PlayerMenu") and an attribute name ("Caption").
// Names match regardless of the case of a-z. Texts are Windows-1252 bytes.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "core/value_types.h"

namespace core {

// An element or an attribute. Children (elements and attributes together)
// are kept in the reverse of their file order, so a lookup finds the last
// of several same-named siblings.
struct XmlNode {
  std::string name;
  std::string value;                              // attributes only
  std::unique_ptr<std::deque<XmlNode>> children;  // null: no children

  // First child whose upper-cased name equals upperName; null when none.
  const XmlNode* FindChild(std::string_view upperName) const;
};

class XmlTree {
 public:
  // Reads and parses the file (a name as written in the program, e.g.
  // "data\menu.xml"). False when it cannot be read or is malformed; then
  // the tree is empty and LastError() says why.
  bool Load(const FixedString& path);
  // Parses text held in memory (the whole file, declaration line first).
  bool LoadText(std::string_view text);

  // 1 and out := the value when found; 0 and out untouched otherwise.
  int GetString(const FixedString& key, const FixedString& attribute, FixedString* out) const;
  // As GetString, out := the value as a decimal int; out := 0 when not found.
  int GetInt(const FixedString& key, const FixedString& attribute, int* out) const;
  // As GetString; "#RRGGBB" gives 0xFFRRGGBB. Out untouched when not found.
  int GetColour(const FixedString& key, const FixedString& attribute, uint32_t* out) const;

  const std::string& LastError() const { return error_; }
  bool Empty() const { return nodes_.empty(); }

 private:
  const XmlNode* FindAttribute(const FixedString& key, const FixedString& attribute) const;

  std::deque<XmlNode> nodes_;  // the root element only
  std::string error_;
};

// The program's settings tree; created and loaded at start-up, deleted at
// shut-down by the application. Null means every getter finds nothing.
extern XmlTree* TheMenuXml;

// Copies the value into the caller's buffer of `size` bytes (cut to fit,
// always terminated) only when found. 1 when found, else 0.
int GetMenuString(const char* key, const char* attribute, char* buffer, size_t size);
template <size_t N>
int GetMenuString(const char* key, const char* attribute, char (&buffer)[N]) {
  return GetMenuString(key, attribute, buffer, N);
}
int GetMenuString(const char* key, const char* attribute, FixedString* out);
// Writes the int (0 when missing). 1 when found, else 0.
int GetMenuInt(const char* key, const char* attribute, int* out);
// Writes the ARGB colour only when found. 1 when found, else 0.
int GetMenuColour(const char* key, const char* attribute, uint32_t* out);

}  // namespace core
