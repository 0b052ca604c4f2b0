/*
 * Turns a picture file into a full-screen splash and takes its window from creation to removal. A
 * JPEG is read into memory, decoded, scaled into a bitmap of the desktop's size and handed to the
 * window through an in-memory file; a name without ".jpg" goes straight to the window's own
 * loader. The caller's CSplashScreenEx carries the window and its settings between the steps, so
 * the order is create, load, show, close, and loading is refused until the window exists.
 */
#include "launcher/splash.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "launcher/dib.h"
#include "outside/ijl/ijl.h"
#include "platform/paths.h"

namespace launcher {

namespace {

// Splash pictures are a few hundred kilobytes; this is far beyond any.
constexpr off_t kMaxPictureFile = 64 << 20;

// Reads a regular file whole without blocking on a FIFO or a device.
bool ReadPictureFile(const std::string& name, std::vector<uint8_t>* bytes) {
  std::string path = platform::ResolvePath(name);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    return false;
  }
  struct stat info;
  // Type and size come from the open descriptor, so they describe the very file that is read.
  // Empty files fail here, and the resize below stays within 67108864 bytes.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
      info.st_size > kMaxPictureFile) {
    ::close(fd);
    return false;
  }
  try {
    bytes->resize(static_cast<size_t>(info.st_size));
  } catch (const std::bad_alloc&) {
    ::close(fd);
    return false;
  }
  size_t done = 0;
  while (done < bytes->size()) {
    // One read may return less than asked, so the loop goes on from done. End of file or an error
    // stops it and the bytes that arrived are kept; only a total of zero is a failure.
    ssize_t got = ::read(fd, bytes->data() + done, bytes->size() - done);
    if (got <= 0) {
      break;
    }
    done += static_cast<size_t>(got);
  }
  ::close(fd);
  bytes->resize(done);
  return done > 0;
}

// The fitted bitmap passes through a BMP file, as the window loads
// pictures from files. The file is anonymous: it has no name in any folder,
// so no file of the user's can be overwritten or removed, and it is gone
// when closed.
bool LoadThroughPrivateFile(const CDib& dib, CSplashScreenEx* splash) {
  int fd = ::memfd_create("splash.bmp", MFD_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  // fclose also closes the descriptor under its stream, so the stream gets a duplicate and fd
  // keeps the file alive for the load.
  std::FILE* file = ::fdopen(::dup(fd), "wb");
  bool written = file && dib.WriteBmp(file);
  if (file) {
    // Closing flushes the buffered tail, so it must come before the load and its result counts
    // too.
    written = (std::fclose(file) == 0) && written;
  }
  bool loaded = written && splash->window.LoadBitmap("/proc/self/fd/" + std::to_string(fd));
  ::close(fd);
  return loaded;
}

}  // namespace

// A 640x480 picture on a 1920x1080 screen has ratios 3 and 2.25, so the scale is 2.25 and the rect
// runs from (240, 0) to (1680, 1080). A side of zero or less gives the default Fit, an empty rect
// with scale 0.
Fit FitPicture(int screenWidth, int screenHeight, int width, int height) {
  Fit fit;
  if (screenWidth <= 0 || screenHeight <= 0 || width <= 0 || height <= 0) {
    return fit;
  }
  const float sx = static_cast<float>(screenWidth) / static_cast<float>(width);
  const float sy = static_cast<float>(screenHeight) / static_cast<float>(height);
  fit.scale = std::min(sx, sy);
  const double s = fit.scale;
  fit.x0 = static_cast<int>(std::trunc((screenWidth - width * s) * 0.5));
  fit.y0 = static_cast<int>(std::trunc((screenHeight - height * s) * 0.5));
  fit.x1 = static_cast<int>(std::trunc(width * s + fit.x0));
  fit.y1 = static_cast<int>(std::trunc(height * s + fit.y0));
  return fit;
}

bool DecodeJpeg(const uint8_t* data, size_t size, DecodedJpeg* picture) {
  *picture = DecodedJpeg{};
  ijl::Properties properties;
  if (ijl::Init(&properties) != ijl::kOk) {
    return false;
  }
  properties.buffer = data;
  properties.bufferSize = size;
  bool ok = ijl::Read(&properties, ijl::kReadParamsFromBuffer) == ijl::kOk &&
            properties.width > 0 && properties.height > 0 &&
            (properties.channels == 1 || properties.channels == 3);
  if (ok) {
    try {
      picture->pixels.assign(
          static_cast<size_t>(properties.width) * properties.height * properties.channels, 0);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  if (ok) {
    // The second read accepts only an unpadded output with the picture's own size and channels, so
    // these fields repeat what the first read reported.
    properties.output = picture->pixels.data();
    properties.outputWidth = properties.width;
    properties.outputHeight = properties.height;
    properties.outputPad = 0;
    properties.outputChannels = properties.channels;
    if (properties.channels == 3) {
      properties.outputColour = ijl::kColourRgb;
      properties.colour = ijl::kColourYCbCr;
      properties.inputSubsampling = ijl::kSubsampling411;
    } else {
      properties.outputColour = ijl::kColourGrey;
      properties.colour = ijl::kColourGrey;
      properties.inputSubsampling = ijl::kSubsamplingNone;
    }
    properties.outputSubsampling = ijl::kSubsamplingNone;
    ok = ijl::Read(&properties, ijl::kReadWholeImageFromBuffer) == ijl::kOk;
  }
  // Free comes first in the expression so that && cannot skip it after a failed read, which would
  // leak the decoder state. It leaves width, height and channels in place for the copies below.
  ok = (ijl::Free(&properties) == ijl::kOk) && ok;
  if (!ok) {
    *picture = DecodedJpeg{};
    return false;
  }
  picture->width = properties.width;
  picture->height = properties.height;
  picture->channels = properties.channels;
  return true;
}

bool CreateSplashWindow(CSplashScreenEx* splash, const std::string& className) {
  splash->timerPeriod = 2000;
  splash->style = CSplashScreenEx::kFadeIn | CSplashScreenEx::kFadeOut;
  return splash->window.Create(className, true);
}

int LoadSplashImage(const std::string& name, CSplashScreenEx* splash) {
  if (!splash->window.IsCreated()) {
    return 0;
  }
  bool loaded = false;
  if (name.find(".jpg") != std::string::npos) {
    std::vector<uint8_t> file;
    DecodedJpeg picture;
    // Grey pictures are turned away because the loop below takes three bytes for each pixel.
    if (!ReadPictureFile(name, &file) || !DecodeJpeg(file.data(), file.size(), &picture) ||
        picture.channels != 3) {
      return 0;
    }
    file.clear();
    file.shrink_to_fit();
    int screenWidth = 0, screenHeight = 0;
    if (!platform::DesktopSize(&screenWidth, &screenHeight)) {
      return 0;
    }
    const Fit fit = FitPicture(screenWidth, screenHeight, picture.width, picture.height);
    CDib dib;
    if (!dib.Create(screenWidth, screenHeight)) {
      return 0;
    }
    const double s = fit.scale;
    for (int y = 0; y < screenHeight; ++y) {
      for (int x = 0; x < screenWidth; ++x) {
        uint32_t colour = 0;
        if (x >= fit.x0 && x < fit.x1 && y >= fit.y0 && y < fit.y1) {
          // Each screen pixel is traced back to one source pixel: with scale 2.25 and x0 240, x =
          // 1000 gives 760 / 2.25 = 337.8, so column 337. The min keeps the index inside the
          // picture whatever the rounding.
          int px = std::min(picture.width - 1, static_cast<int>((x - fit.x0) / s));
          int py = std::min(picture.height - 1, static_cast<int>((y - fit.y0) / s));
          const uint8_t* rgb = &picture.pixels[(static_cast<size_t>(py) * picture.width + px) * 3];
          colour =
              static_cast<uint32_t>(rgb[0]) << 16 | static_cast<uint32_t>(rgb[1]) << 8 | rgb[2];
        }
        dib.SetPixel(x, y, colour);
      }
    }
    loaded = LoadThroughPrivateFile(dib, splash);
  } else {
    loaded = splash->window.LoadBitmap(platform::ResolvePath(name));
  }
  if (!loaded) {
    return 0;
  }
  splash->pictureWidth = splash->window.PictureWidth();
  splash->pictureHeight = splash->window.PictureHeight();
  return 1;
}

void ShowSplash(CSplashScreenEx* splash) {
  if (!splash->window.IsCreated()) {
    return;
  }
  // Showing at 0 first lets the fade start from nothing instead of flashing the full picture.
  if (splash->style & CSplashScreenEx::kFadeIn) {
    splash->window.Show(0.0f);
    splash->window.Fade(0.0f, 1.0f, kFadeMs);
  } else {
    splash->window.Show(1.0f);
  }
}

void CloseSplash(CSplashScreenEx* splash) {
  if (splash->window.IsCreated() && (splash->style & CSplashScreenEx::kFadeOut)) {
    splash->window.Fade(1.0f, 0.0f, kFadeMs);
  }
  splash->window.Hide();
  splash->window.Destroy();
}

}  // namespace launcher
