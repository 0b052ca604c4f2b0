#include "platform/picture/jpeg_decoder.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace platform {

namespace {

// A progressive file may hold thousands of tiny scans that each cost a
// full pass over the picture; real pictures use a dozen.
constexpr int kMaxScans = 500;
constexpr size_t kMaxMemory = 256u << 20;

struct ErrorTrap {
  jpeg_error_mgr manager;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

struct ScanGuard {
  jpeg_progress_mgr manager;
  j_common_ptr owner;
};

void OnError(j_common_ptr info) {
  auto* trap = reinterpret_cast<ErrorTrap*>(info->err);
  (*info->err->format_message)(info, trap->message);
  std::longjmp(trap->jump, 1);
}

// Warnings about corrupt data the library can step over are not printed.
// Running out of data is an error: the library would fill the rest of the
// picture with grey, so a few bytes claiming a huge picture would cost the
// full decode.
void OnMessage(j_common_ptr info, int level) {
  if (level == -1 && info->err->msg_code == JWRN_JPEG_EOF) {
    auto* trap = reinterpret_cast<ErrorTrap*>(info->err);
    std::snprintf(trap->message, sizeof trap->message, "JPEG file is cut off");
    std::longjmp(trap->jump, 1);
  }
}

void OnProgress(j_common_ptr info) {
  if (info->is_decompressor) {
    auto* d = reinterpret_cast<j_decompress_ptr>(info);
    if (d->input_scan_number > kMaxScans) {
      auto* trap = reinterpret_cast<ErrorTrap*>(info->err);
      std::snprintf(trap->message, sizeof trap->message, "too many scans");
      std::longjmp(trap->jump, 1);
    }
  }
}

bool HasEndMarker(const uint8_t* data, size_t size) {
  const size_t from = size > 4096 ? size - 4096 : 2;
  for (size_t i = size - 1; i > from; --i) {
    if (data[i - 1] == 0xFF && data[i] == 0xD9) {
      return true;
    }
  }
  return false;
}

// The libjpeg part: only plain data lives in this frame, so the jump from
// the error handler skips no destructor. `out` is sized before any jump can
// leave rows half written; on failure it is cleared by the caller.
bool Decode(const uint8_t* data, size_t size, const JpegLimits& limits, bool headerOnly,
            JpegPicture* out, char* message) {
  jpeg_decompress_struct info;
  ErrorTrap trap;
  ScanGuard guard;
  std::memset(&info, 0, sizeof info);
  info.err = jpeg_std_error(&trap.manager);
  trap.manager.error_exit = OnError;
  trap.manager.emit_message = OnMessage;
  trap.message[0] = '\0';
  if (setjmp(trap.jump) != 0) {
    std::snprintf(message, JMSG_LENGTH_MAX, "%s", trap.message);
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = kMaxMemory;
  guard.manager.progress_monitor = OnProgress;
  info.progress = &guard.manager;
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);

  int channels;
  if (info.jpeg_color_space == JCS_GRAYSCALE && info.num_components == 1) {
    channels = 1;
    info.out_color_space = JCS_GRAYSCALE;
  } else if (info.num_components == 3 &&
             (info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_RGB)) {
    channels = 3;
    info.out_color_space = JCS_RGB;
  } else {
    std::snprintf(message, JMSG_LENGTH_MAX, "unsupported colour layout");
    jpeg_destroy_decompress(&info);
    return false;
  }
  if (info.image_width > static_cast<unsigned>(limits.maxRawSide) ||
      info.image_height > static_cast<unsigned>(limits.maxRawSide)) {
    std::snprintf(message, JMSG_LENGTH_MAX, "picture of %ux%u is too large", info.image_width,
                  info.image_height);
    jpeg_destroy_decompress(&info);
    return false;
  }
  const long maxSide = limits.maxSide > 0 ? limits.maxSide : 1;
  unsigned denominator = 1;
  while (
      limits.scaleDown && denominator < 8 &&
      ((info.image_width + denominator - 1) / denominator > static_cast<unsigned long>(maxSide) ||
       (info.image_height + denominator - 1) / denominator > static_cast<unsigned long>(maxSide))) {
    denominator *= 2;
  }
  info.scale_num = 1;
  info.scale_denom = denominator;
  jpeg_calc_output_dimensions(&info);
  if (info.output_width == 0 || info.output_height == 0 ||
      info.output_width > static_cast<unsigned long>(maxSide) ||
      info.output_height > static_cast<unsigned long>(maxSide)) {
    std::snprintf(message, JMSG_LENGTH_MAX, "picture of %ux%u is too large", info.image_width,
                  info.image_height);
    jpeg_destroy_decompress(&info);
    return false;
  }
  out->width = static_cast<int>(info.output_width);
  out->height = static_cast<int>(info.output_height);
  out->channels = channels;
  if (headerOnly) {
    out->width = static_cast<int>(info.image_width);
    out->height = static_cast<int>(info.image_height);
    jpeg_destroy_decompress(&info);
    return true;
  }
  jpeg_start_decompress(&info);
  const size_t row = static_cast<size_t>(info.output_width) * channels;
  if (info.output_components != channels) {
    std::snprintf(message, JMSG_LENGTH_MAX, "decoder layout mismatch");
    jpeg_destroy_decompress(&info);
    return false;
  }
  // The vector lives in the caller's frame, so a jump never skips it.
  try {
    out->pixels.assign(row * info.output_height, 0);
  } catch (const std::bad_alloc&) {
    std::snprintf(message, JMSG_LENGTH_MAX, "out of memory");
    jpeg_destroy_decompress(&info);
    return false;
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {out->pixels.data() + row * info.output_scanline};
    if (jpeg_read_scanlines(&info, rows, 1) != 1) {
      std::snprintf(message, JMSG_LENGTH_MAX, "no more rows");
      jpeg_destroy_decompress(&info);
      return false;
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

bool LooksLikeJpeg(const uint8_t* data, size_t size) {
  return data != nullptr && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool ReadJpegHeader(const uint8_t* data, size_t size, int* width, int* height, int* channels) {
  if (!LooksLikeJpeg(data, size)) {
    return false;
  }
  JpegPicture header;
  char message[JMSG_LENGTH_MAX];
  JpegLimits any{0x7FFFFFFF, false, 0x7FFFFFFF};
  if (!Decode(data, size, any, true, &header, message)) {
    return false;
  }
  *width = header.width;
  *height = header.height;
  *channels = header.channels;
  return true;
}

bool DecodeJpeg(const uint8_t* data, size_t size, const JpegLimits& limits, JpegPicture* picture,
                std::string* error) {
  auto fail = [&](const char* why) {
    picture->pixels.clear();
    picture->pixels.shrink_to_fit();
    picture->width = picture->height = picture->channels = 0;
    if (error) {
      *error = why;
    }
    return false;
  };
  if (!LooksLikeJpeg(data, size) || size > 0x7FFFFFFFu) {
    return fail("not a JPEG file");
  }
  // The library fills a cut-off picture with grey instead of failing.
  if (!HasEndMarker(data, size)) {
    return fail("JPEG file is cut off");
  }
  char message[JMSG_LENGTH_MAX] = "";
  if (!Decode(data, size, limits, false, picture, message)) {
    return fail(message);
  }
  return true;
}

}  // namespace platform
