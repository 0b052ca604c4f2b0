// Any text as the settings tree, then a few lookups through the tree.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/settings_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  core::XmlTree tree;
  if (!tree.LoadText(std::string_view(reinterpret_cast<const char*>(data), size))) {
    return 0;
  }
  core::FixedString text;
  int number = 0;
  uint32_t colour = 0;
  tree.GetString("Interface.NewGame.PlayerMenu", "Caption", &text);
  tree.GetString("A", "B", &text);
  tree.GetInt("A.B", "C", &number);
  tree.GetColour("A", "Colour", &colour);
  return 0;
}
