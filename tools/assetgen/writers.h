#pragma once
// File writers for the generated assets. Each returns false (and prints why)
// when the file cannot be written; parent folders are created as needed.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/assetgen/canvas.h"

namespace assetgen {

bool WriteJpeg(const std::filesystem::path& path, const Canvas& canvas, int quality = 90);
// 32-bit uncompressed TGA with an 8-bit alpha channel, top-left origin.
bool WriteTga(const std::filesystem::path& path, const Canvas& canvas);
// 24-bit uncompressed BMP (alpha dropped).
bool WriteBmp(const std::filesystem::path& path, const Canvas& canvas);
// Mono 16-bit PCM wave; samples in -1..1 are clamped.
bool WriteWav(const std::filesystem::path& path, const std::vector<float>& samples, int rate);
bool WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// Picks the writer from the extension (.jpg, .tga, .bmp).
bool WritePicture(const std::filesystem::path& path, const Canvas& canvas);

}  // namespace assetgen
