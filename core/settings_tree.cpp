/*
 * Turns the text of a menu file into a tree of XmlNode and answers dotted-key lookups from it.
 * Loading has a fixed order: line ends are normalised, the leading declaration is cut off, blanks
 * are stripped, and the recursive Parser builds nodes from the rest. The getters share one path,
 * FindAttribute, and differ in how they convert the text it finds. The GetMenu functions at the
 * end put null checks in front of the tree held in TheMenuXml.
 */
#include "core/settings_tree.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/files/safe_file.h"
#include "platform/paths.h"

namespace core {

XmlTree* TheMenuXml = nullptr;

namespace {

// Deeper nesting than any menu needs; keeps a hostile file off the stack.
constexpr int kMaxDepth = 256;
// The shipped menu is about 20 KB.
constexpr size_t kMaxMenuBytes = 4u << 20;

bool IsBlank(char c) { return c == '\n' || c == '\t' || c == ' '; }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Uppercase(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    c = Upper(c);
  }
  return result;
}

// Only name is folded; upper must arrive in capitals, or a lower-case letter in it can never
// match.
bool EqualsUpper(std::string_view name, std::string_view upper) {
  if (name.size() != upper.size()) {
    return false;
  }
  for (size_t i = 0; i < name.size(); ++i) {
    if (Upper(name[i]) != upper[i]) {
      return false;
    }
  }
  return true;
}

void AppendWithoutBlanks(std::string& out, std::string_view part) {
  for (char c : part) {
    if (!IsBlank(c)) {
      out += c;
    }
  }
}

// Removes the blanks inside ordinary tags and between tags; self-closing tags
// keep theirs (they separate attributes, and values keep their blanks).
std::string StripBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  // From the second round on, i stands on a '<'. For "< Menu >  <Item Text="A B"/>" the first
  // round writes "<Menu>", the gap is dropped, and the second copies the Item tag unchanged.
  while (i < text.size()) {
    size_t lt = text.find('<', i);
    // A tag ends at the first '>', even one between quotes, so attribute values must not contain
    // that character.
    size_t gt = text.find('>', i);
    if (gt == std::string_view::npos) {
      break;
    }
    bool selfClosing = gt > 0 && text[gt - 1] == '/';
    if (selfClosing) {
      out.append(text.substr(i, gt + 1 - i));
    } else {
      if (lt == std::string_view::npos) {
        break;
      }
      if (lt < gt) {
        out.append(text.substr(i, lt - i));
        AppendWithoutBlanks(out, text.substr(lt, gt - lt));
      } else {
        out.append(text.substr(i, gt - i));
      }
      out += '>';
    }
    i = gt + 1;
    size_t next = text.find('<', i);
    if (next == std::string_view::npos) {
      break;
    }
    AppendWithoutBlanks(out, text.substr(i, next - i));
    i = next;
  }
  if (i < text.size()) {
    out.append(text.substr(i));
  }
  return out;
}

// Recursive-descent parser with pos_ as its cursor. It keeps a reference to the text, so the
// string must outlive it, and it expects StripBlanks to have run, because closing tags are
// compared byte for byte.
class Parser {
 public:
  explicit Parser(const std::string& text) : text_(text) {}

  // Parses the next element and puts it at the front of list; on success pos_ stands just behind
  // it. A failure can leave a half-built node, which LoadText discards with the whole tree.
  bool ParseElement(std::deque<XmlNode>& list, int depth) {
    if (depth > kMaxDepth) {
      return Fail("elements nested too deeply");
    }
    size_t lt = text_.find('<', pos_);
    if (lt == std::string::npos) {
      return Fail("an element was expected before the end of the file");
    }
    size_t gt = text_.find('>', lt);
    if (gt == std::string::npos) {
      return Fail("a tag is not closed with '>'");
    }
    // Attributes are read from self-closing tags only. In an ordinary tag everything between '<'
    // and '>' is the name.
    if (text_[gt - 1] == '/' && gt - 1 > lt) {
      return ParseTag(list, lt, gt);
    }
    std::string name = text_.substr(lt + 1, gt - lt - 1);
    if (name.empty() || name[0] == '/' || name[0] == '!' || name[0] == '?') {
      return Fail("unexpected tag <" + name + ">");
    }
    list.emplace_front();
    list.front().name = name;
    pos_ = gt + 1;
    std::string closing = "</" + name + ">";
    while (true) {
      // Searching for the next '<' passes over any text between tags, so element content is
      // ignored.
      size_t next = text_.find('<', pos_);
      if (next == std::string::npos) {
        return Fail("the closing tag " + closing + " is missing");
      }
      pos_ = next;
      if (text_.compare(pos_, closing.size(), closing) == 0) {
        break;
      }
      if (text_.compare(pos_, 2, "</") == 0) {
        size_t end = text_.find('>', pos_);
        return Fail("found " + text_.substr(pos_, end == std::string::npos ? 2 : end + 1 - pos_) +
                    " where " + closing + " was expected");
      }
      XmlNode& element = list.front();
      if (!element.children) {
        element.children = std::make_unique<std::deque<XmlNode>>();
      }
      if (!ParseElement(*element.children, depth + 1)) {
        return false;
      }
    }
    pos_ += closing.size();
    return true;
  }

  const std::string& Error() const { return error_; }
  size_t Position() const { return pos_; }

 private:
  // A self-closing element "<name a="1" b="2"/>" between lt and gt.
  bool ParseTag(std::deque<XmlNode>& list, size_t lt, size_t gt) {
    std::string_view tag(text_.data() + lt + 1, gt - 1 - (lt + 1));  // without "<" and "/>"
    size_t nameEnd = 0;
    while (nameEnd < tag.size() && !IsBlank(tag[nameEnd])) {
      ++nameEnd;
    }
    if (nameEnd == 0) {
      return Fail("a self-closing tag has no name");
    }
    list.emplace_front();
    XmlNode& element = list.front();
    element.name = std::string(tag.substr(0, nameEnd));
    element.children = std::make_unique<std::deque<XmlNode>>();
    size_t i = nameEnd;
    // Each round reads one pair. In Item Text="A B" Size="12" the first round takes Text with A B
    // and leaves i behind the closing quote; the second takes Size with 12.
    while (true) {
      while (i < tag.size() && IsBlank(tag[i])) {
        ++i;
      }
      if (i >= tag.size()) {
        break;
      }
      size_t equals = tag.find('=', i);
      if (equals == std::string_view::npos) {
        return Fail("an attribute of <" + element.name + "> has no '='");
      }
      std::string attributeName;
      AppendWithoutBlanks(attributeName, tag.substr(i, equals - i));
      if (attributeName.empty()) {
        return Fail("an attribute of <" + element.name + "> has no name");
      }
      i = equals + 1;
      while (i < tag.size() && IsBlank(tag[i])) {
        ++i;
      }
      if (i >= tag.size() || tag[i] != '"') {
        return Fail("the value of " + attributeName + " is not quoted");
      }
      size_t closeQuote = tag.find('"', i + 1);
      if (closeQuote == std::string_view::npos) {
        return Fail("the value of " + attributeName + " has no closing quote");
      }
      XmlNode attribute;
      attribute.name = std::move(attributeName);
      // The bytes between the quotes are taken as they stand: blanks stay and character entities
      // are not decoded.
      attribute.value = std::string(tag.substr(i + 1, closeQuote - i - 1));
      element.children->push_front(std::move(attribute));
      i = closeQuote + 1;
    }
    pos_ = gt + 1;
    return true;
  }

  // Keeps the first message, and returns false so that callers can report and leave in one
  // statement.
  bool Fail(const std::string& what) {
    if (error_.empty()) {
      error_ = what;
    }
    return false;
  }

  const std::string& text_;
  size_t pos_ = 0;
  std::string error_;
};

}  // namespace

const XmlNode* XmlNode::FindChild(std::string_view upperName) const {
  if (!children) {
    return nullptr;
  }
  for (const XmlNode& child : *children) {
    if (EqualsUpper(child.name, upperName)) {
      return &child;
    }
  }
  return nullptr;
}

bool XmlTree::Load(const FixedString& path) {
  nodes_.clear();
  error_.clear();
  // A regular file only, never waited on (a FIFO), and never larger than
  // any menu could be (a link to an endless file).
  std::string content;
  if (!platform::ReadRegularFile(path.CStr(), kMaxMenuBytes, &content, &error_)) {
    return false;
  }
  if (!LoadText(content)) {
    error_ = std::string(path.CStr()) + ": " + error_;
    return false;
  }
  return true;
}

bool XmlTree::LoadText(std::string_view raw) {
  nodes_.clear();
  error_.clear();
  // Line ends arrive as in a text-mode read: CR LF becomes LF.
  std::string text;
  text.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') {
      continue;
    }
    text += raw[i];
  }
  // Everything up to the first '>' goes, whatever it is, so the text must begin with a
  // declaration; without one the root's start tag would be cut instead.
  size_t declarationEnd = text.find('>');
  if (declarationEnd != std::string::npos) {
    text.erase(0, declarationEnd + 1);
  }
  text = StripBlanks(text);
  Parser parser(text);
  if (!parser.ParseElement(nodes_, 0)) {
    nodes_.clear();
    // The position counts bytes of the stripped text, not of the file, and is the last point the
    // parser had moved to.
    error_ = parser.Error() + " (near byte " + std::to_string(parser.Position()) + ")";
    return false;
  }
  return true;
}

// The root is the starting point and is not named in the key. For Interface.NewGame.PlayerMenu the
// loop steps to INTERFACE and NEWGAME, and the lookup after it finds PLAYERMENU, whose child named
// by attribute is the result. The pointer is good until the next Load or LoadText.
const XmlNode* XmlTree::FindAttribute(const FixedString& key, const FixedString& attribute) const {
  if (nodes_.empty()) {
    return nullptr;
  }
  const XmlNode* node = &nodes_.front();
  std::string rest = Uppercase(key.CStr());
  size_t dot;
  while ((dot = rest.find('.')) != std::string::npos) {
    node = node->FindChild(std::string_view(rest).substr(0, dot));
    if (!node) {
      return nullptr;
    }
    rest.erase(0, dot + 1);
  }
  // A key without dots comes straight here. An empty part, as in A..B, finds nothing because the
  // parser never stores an empty name.
  node = node->FindChild(rest);
  if (!node) {
    return nullptr;
  }
  return node->FindChild(Uppercase(attribute.CStr()));
}

int XmlTree::GetString(const FixedString& key, const FixedString& attribute,
                       FixedString* out) const {
  const XmlNode* found = FindAttribute(key, attribute);
  if (!found) {
    return 0;
  }
  if (out) {
    out->Assign(found->value.c_str());
  }
  return 1;
}

int XmlTree::GetInt(const FixedString& key, const FixedString& attribute, int* out) const {
  const XmlNode* found = FindAttribute(key, attribute);
  int value = 0;
  if (found) {
    // atoi without its undefined overflow: out-of-range values saturate.
    errno = 0;
    // strtol stops at the first character that does not belong to the number: 12px gives 12, and a
    // text with no number at its start gives 0 but still counts as found.
    long parsed = std::strtol(found->value.c_str(), nullptr, 10);
    if (parsed > INT_MAX) {
      parsed = INT_MAX;
    } else if (parsed < INT_MIN) {
      parsed = INT_MIN;
    }
    value = static_cast<int>(parsed);
  }
  if (out) {
    *out = value;
  }
  return found ? 1 : 0;
}

int XmlTree::GetColour(const FixedString& key, const FixedString& attribute, uint32_t* out) const {
  const XmlNode* found = FindAttribute(key, attribute);
  if (!found) {
    return 0;
  }
  // The first byte is the '#'; the rest is RRGGBB, read as a 32-bit number
  // (too large saturates, as a 32-bit strtoul does).
  const char* digits = found->value.empty() ? "" : found->value.c_str() + 1;
  unsigned long long parsed = std::strtoull(digits, nullptr, 16);
  uint32_t value = parsed > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(parsed);
  // Subtracting 0x1000000 wraps round and sets the alpha byte to FF: #FF8000 reads as 0x00FF8000
  // and becomes 0xFFFF8000. An empty value reads as 0 and gives 0xFF000000.
  if (out) {
    *out = value - 0x1000000u;
  }
  return 1;
}

int GetMenuString(const char* key, const char* attribute, char* buffer, size_t size) {
  if (!TheMenuXml || !key || !attribute) {
    return 0;
  }
  FixedString value;
  if (!TheMenuXml->GetString(key, attribute, &value)) {
    return 0;
  }
  if (buffer && size > 0) {
    // One byte is left for the terminator: with size 4, Start becomes Sta.
    size_t n = strnlen(value.CStr(), size - 1);
    std::memcpy(buffer, value.CStr(), n);
    buffer[n] = '\0';
  }
  return 1;
}

int GetMenuString(const char* key, const char* attribute, FixedString* out) {
  if (!TheMenuXml || !key || !attribute) {
    return 0;
  }
  return TheMenuXml->GetString(key, attribute, out);
}

int GetMenuInt(const char* key, const char* attribute, int* out) {
  if (!TheMenuXml || !key || !attribute) {
    // A missing tree also writes 0, to match what GetInt does for a missing attribute.
    if (out) {
      *out = 0;
    }
    return 0;
  }
  return TheMenuXml->GetInt(key, attribute, out);
}

int GetMenuColour(const char* key, const char* attribute, uint32_t* out) {
  if (!TheMenuXml || !key || !attribute) {
    return 0;
  }
  return TheMenuXml->GetColour(key, attribute, out);
}

}  // namespace core
