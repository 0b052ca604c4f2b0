#pragma once
// Where generated files go: paths are relative to the run folder, written
// with '/' and in the one spelling the program's path resolver will find.

#include <filesystem>
#include <string>
#include <vector>

#include "tools/assetgen/canvas.h"

namespace assetgen {

class Output {
 public:
  explicit Output(std::filesystem::path root) : root_(std::move(root)) {}

  void Picture(const std::string& relative, const Canvas& canvas);
  void Sound(const std::string& relative, const std::vector<float>& samples, int rate);
  void Bytes(const std::string& relative, const std::vector<uint8_t>& bytes);

  int Failures() const { return failures_; }
  int Written() const { return written_; }
  const std::filesystem::path& Root() const { return root_; }

 private:
  void Count(bool ok);

  std::filesystem::path root_;
  int failures_ = 0;
  int written_ = 0;
};

// Each group writes its own files.
void WriteStartupPictures(Output& out);
void WriteInterfacePictures(Output& out);
void WriteGamePictures(Output& out);
void WriteSounds(Output& out);
void WriteLauncherPictures(Output& out);
void WriteModels(Output& out);

}  // namespace assetgen
