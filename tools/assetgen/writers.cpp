/*
 * Turns canvases and sample lists into picture and sound files. The TGA, BMP and WAV writers
 * assemble the complete file in memory, field by field with the low byte first, and hand it to
 * WriteBytes; the JPEG writer streams rows through libjpeg to disk. Both routes create the parent
 * folder before opening the file, and success is passed back as a bool. WritePicture chooses among
 * the picture formats by extension.
 */
#include "tools/assetgen/writers.h"

#include <jpeglib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>

namespace assetgen {

namespace {

// Clamping first keeps the rounded value within 0..255; 0.5 becomes 128.
uint8_t ToByte(float v) {
  return static_cast<uint8_t>(std::lround(std::min(1.0f, std::max(0.0f, v)) * 255.0f));
}

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(v & 255);
  out.push_back((v >> 8) & 255);
}

// Low half first: 0x12345678 is stored as 78 56 34 12.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

bool MakeParent(const std::filesystem::path& path) {
  std::error_code ec;
  // The error_code overload reports failure without throwing, and a folder that already exists is
  // no error. A bare file name has no parent and passes.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) {
    std::cerr << "assetgen: cannot create folder for " << path << ": " << ec.message() << "\n";
    return false;
  }
  return true;
}

// Opaque pictures flatten onto black so transparent corners do not turn into noise.
void Flatten(const Colour& c, uint8_t& r, uint8_t& g, uint8_t& b) {
  r = ToByte(c.r * c.a);
  g = ToByte(c.g * c.a);
  b = ToByte(c.b * c.a);
}

}  // namespace

bool WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  if (!MakeParent(path)) return false;
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) {
    std::cerr << "assetgen: cannot write " << path << "\n";
    return false;
  }
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f);
}

bool WriteJpeg(const std::filesystem::path& path, const Canvas& canvas, int quality) {
  if (!MakeParent(path)) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::cerr << "assetgen: cannot write " << path << "\n";
    return false;
  }
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  // The error handler must be in place before jpeg_create_compress, which can already report
  // through it.
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, f);
  cinfo.image_width = static_cast<JDIMENSION>(canvas.Width());
  cinfo.image_height = static_cast<JDIMENSION>(canvas.Height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set first; the quality follows
  // because the defaults would overwrite it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(canvas.Width()) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    int y = static_cast<int>(cinfo.next_scanline);
    for (int x = 0; x < canvas.Width(); ++x)
      Flatten(canvas.At(x, y), row[x * 3], row[x * 3 + 1], row[x * 3 + 2]);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // Closing flushes the last buffered bytes, so a full disk may show up only here.
  bool ok = std::fclose(f) == 0;
  if (!ok) std::cerr << "assetgen: error closing " << path << "\n";
  return ok;
}

bool WriteTga(const std::filesystem::path& path, const Canvas& canvas) {
  std::vector<uint8_t> out;
  out.reserve(18 + static_cast<size_t>(canvas.Width()) * canvas.Height() * 4);
  out.push_back(0);  // no image id
  out.push_back(0);  // no colour map
  out.push_back(2);  // uncompressed true colour
  // These five bytes describe the absent colour map; the two zero words after them are the
  // picture's origin.
  for (int i = 0; i < 5; ++i) out.push_back(0);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<uint32_t>(canvas.Width()));
  Put16(out, static_cast<uint32_t>(canvas.Height()));
  out.push_back(32);
  out.push_back(0x28);  // 8 alpha bits, rows stored top first
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x) {
      const Colour& c = canvas.At(x, y);
      // Blue comes first, and the colour is not multiplied by alpha because the alpha is kept.
      out.push_back(ToByte(c.b));
      out.push_back(ToByte(c.g));
      out.push_back(ToByte(c.r));
      out.push_back(ToByte(c.a));
    }
  return WriteBytes(path, out);
}

bool WriteBmp(const std::filesystem::path& path, const Canvas& canvas) {
  int w = canvas.Width(), h = canvas.Height();
  // Rows are padded to a multiple of four bytes: w = 5 gives 15 bytes of pixels and a stride of
  // 16.
  int stride = (w * 3 + 3) & ~3;
  uint32_t image = static_cast<uint32_t>(stride * h);
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  // 54 is the 14-byte file header plus the 40-byte info header, and so also the offset of the
  // pixels.
  Put32(out, 54 + image);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(w));
  Put32(out, static_cast<uint32_t>(h));
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);
  Put32(out, image);
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  // A positive height in the header means that the bottom row is stored first.
  for (int y = h - 1; y >= 0; --y) {
    size_t start = out.size();
    for (int x = 0; x < w; ++x) {
      uint8_t r, g, b;
      Flatten(canvas.At(x, y), r, g, b);
      out.push_back(b);
      out.push_back(g);
      out.push_back(r);
    }
    while (out.size() - start < static_cast<size_t>(stride)) out.push_back(0);
  }
  return WriteBytes(path, out);
}

bool WriteWav(const std::filesystem::path& path, const std::vector<float>& samples, int rate) {
  std::vector<uint8_t> out;
  uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out the tag and the size field itself: of the 44 header bytes, 36 are
  // counted.
  Put32(out, 36 + data);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, static_cast<uint32_t>(rate));
  Put32(out, static_cast<uint32_t>(rate * 2));
  Put16(out, 2);
  Put16(out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  Put32(out, data);
  for (float s : samples) {
    float v = std::min(1.0f, std::max(-1.0f, s));
    // Scaling by 32767 keeps both ends within 16 bits; -1 becomes -32767.
    int16_t i = static_cast<int16_t>(std::lround(v * 32767.0f));
    Put16(out, static_cast<uint16_t>(i));
  }
  return WriteBytes(path, out);
}

bool WritePicture(const std::filesystem::path& path, const Canvas& canvas) {
  std::string ext = path.extension().string();
  // Lower case lets .JPG match too; the unsigned char parameter keeps tolower defined for bytes
  // above 127.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == ".jpg" || ext == ".jpeg") return WriteJpeg(path, canvas);
  if (ext == ".tga") return WriteTga(path, canvas);
  if (ext == ".bmp") return WriteBmp(path, canvas);
  std::cerr << "assetgen: no writer for " << path << "\n";
  return false;
}

}  // namespace assetgen
