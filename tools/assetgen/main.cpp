// assetgen: writes every generated picture, sound and model into a run folder.
// Usage: assetgen <run folder> [group ...]; groups: startup interface game
// sound launcher models (all when none is named).

#include <cstdio>
#include <iostream>
#include <set>
#include <string>

#include "tools/assetgen/output.h"
#include "tools/assetgen/writers.h"

namespace assetgen {

// Each write lands in exactly one of the two tallies, so a failed file doesn't stop the run; main
// turns the failure count into the exit status at the end.
void Output::Count(bool ok) {
  if (ok)
    ++written_;
  else
    ++failures_;
}

void Output::Picture(const std::string& relative, const Canvas& canvas) {
  Count(WritePicture(root_ / relative, canvas));
}

void Output::Sound(const std::string& relative, const std::vector<float>& samples, int rate) {
  Count(WriteWav(root_ / relative, samples, rate));
}

void Output::Bytes(const std::string& relative, const std::vector<uint8_t>& bytes) {
  Count(WriteBytes(root_ / relative, bytes));
}

}  // namespace assetgen

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr
        << "usage: assetgen <run folder> [startup|interface|game|sound|launcher|models ...]\n";
    // Status 2 means nothing was attempted, as opposed to 1, which main returns when at least one
    // write failed.
    return 2;
  }
  std::set<std::string> groups;
  for (int i = 2; i < argc; ++i) groups.insert(argv[i]);
  // With no names given, the empty set selects every group. Names only switch groups on: "assetgen
  // out sound startup sound" runs startup once and then sound once, because the set drops repeats
  // and the calls below fix the order.
  auto wanted = [&](const char* name) { return groups.empty() || groups.count(name) > 0; };

  assetgen::Output out(argv[1]);
  if (wanted("startup")) assetgen::WriteStartupPictures(out);
  if (wanted("interface")) assetgen::WriteInterfacePictures(out);
  if (wanted("game")) assetgen::WriteGamePictures(out);
  if (wanted("sound")) assetgen::WriteSounds(out);
  if (wanted("launcher")) assetgen::WriteLauncherPictures(out);
  if (wanted("models")) assetgen::WriteModels(out);

  std::printf("assetgen: %d files written, %d failed\n", out.Written(), out.Failures());
  return out.Failures() == 0 ? 0 : 1;
}
