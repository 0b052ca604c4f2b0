#pragma once
// Encodes test pictures with libjpeg, so the decoder tests need no files.

#include <jpeglib.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

// A picture whose pixel (x, y) has colour `at(x, y)` (0xRRGGBB; grey pictures
// use the low byte). Highest quality, no chroma subsampling, so decoded
// colours stay within a few steps of the input.
// A scan script, when given, replaces the standard progression.
template <typename Colour>
std::vector<uint8_t> EncodeJpeg(int width, int height, int channels, Colour at,
                                bool progressive = false,
                                const std::vector<jpeg_scan_info>& script = {}) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  jpeg_mem_dest(&info, &out, &outSize);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = channels;
  info.in_color_space = channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  for (int c = 0; c < info.num_components; ++c) {
    info.comp_info[c].h_samp_factor = 1;
    info.comp_info[c].v_samp_factor = 1;
  }
  if (progressive) {
    jpeg_simple_progression(&info);
  }
  if (!script.empty()) {
    info.scan_info = script.data();
    info.num_scans = static_cast<int>(script.size());
  }
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(width) * channels);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t c = at(x, y);
      if (channels == 1) {
        row[x] = static_cast<uint8_t>(c);
      } else {
        row[x * 3 + 0] = static_cast<uint8_t>(c >> 16);
        row[x * 3 + 1] = static_cast<uint8_t>(c >> 8);
        row[x * 3 + 2] = static_cast<uint8_t>(c);
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> bytes(out, out + outSize);
  std::free(out);
  return bytes;
}
