// Textures from picture files: JPEG decoded with libjpeg-turbo, TGA, BMP and
// PNG with stb_image.

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/d3d8/d3dx8.h"
#include "platform/d3d8/device.h"
#include "platform/files/safe_file.h"
#include "platform/paths.h"
#include "platform/picture/jpeg_decoder.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
// A few hundred bytes of PNG can claim a picture of any size; beyond this
// side the decode alone takes seconds and gigabytes.
#define STBI_MAX_DIMENSIONS 8192
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace {

std::function<void(const std::string&)>& PictureLog() {
  static std::function<void(const std::string&)> log;
  return log;
}

void Refused(const char* file, const std::string& why) {
  if (PictureLog()) PictureLog()(std::string("Picture ") + file + " not loaded: " + why);
}

// One level of B, G, R, A texels.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> bgra;
};

// The next smaller level: each texel the mean of up to 2 x 2 texels.
Picture HalfSize(const Picture& p) {
  Picture h;
  h.width = std::max(1, p.width / 2);
  h.height = std::max(1, p.height / 2);
  h.bgra.resize(static_cast<size_t>(h.width) * h.height * 4);
  for (int y = 0; y < h.height; ++y) {
    for (int x = 0; x < h.width; ++x) {
      const int x0 = std::min(2 * x, p.width - 1), x1 = std::min(2 * x + 1, p.width - 1);
      const int y0 = std::min(2 * y, p.height - 1), y1 = std::min(2 * y + 1, p.height - 1);
      for (int c = 0; c < 4; ++c) {
        auto at = [&](int xx, int yy) {
          return static_cast<int>(p.bgra[(static_cast<size_t>(yy) * p.width + xx) * 4 + c]);
        };
        const int sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
        h.bgra[(static_cast<size_t>(y) * h.width + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
      }
    }
  }
  return h;
}

// The largest side a picture may have: what the device takes as a texture,
// and never more than 4096 (the game's own pictures are at most 1024), so a
// small file claiming a huge picture costs nothing.
int TextureSideLimit(IDirect3DDevice8* device) {
  D3DCAPS8 caps{};
  device->GetDeviceCaps(&caps);
  const int side = static_cast<int>(std::min(caps.MaxTextureWidth, caps.MaxTextureHeight));
  return std::clamp(side, 1, 4096);
}

// The top level from decoded R, G, B, A pixels, halved to the side limit.
Picture TopLevel(const uint8_t* pixels, int width, int height, bool hasAlpha, int limit) {
  Picture top;
  top.width = width;
  top.height = height;
  top.bgra.resize(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    top.bgra[i * 4 + 0] = pixels[i * 4 + 2];
    top.bgra[i * 4 + 1] = pixels[i * 4 + 1];
    top.bgra[i * 4 + 2] = pixels[i * 4 + 0];
    top.bgra[i * 4 + 3] = hasAlpha ? pixels[i * 4 + 3] : 0xFF;
  }
  // Pictures are refused or decoded smaller before this; halving stays as
  // the last word should a device report less than was asked.
  while (top.width > limit || top.height > limit) top = HalfSize(top);
  return top;
}

// Writes the picture and its smaller levels into every level of the texture.
HRESULT WriteLevels(IDirect3DTexture8* t, Picture level) {
  for (UINT i = 0; i < t->GetLevelCount(); ++i) {
    if (i > 0) level = HalfSize(level);
    D3DLOCKED_RECT lr{};
    const HRESULT hr = t->LockRect(i, &lr, nullptr, 0);
    if (FAILED(hr)) return hr;
    const size_t rowBytes = static_cast<size_t>(level.width) * 4;
    for (int y = 0; y < level.height; ++y)
      std::memcpy(static_cast<uint8_t*>(lr.pBits) + static_cast<size_t>(y) * lr.Pitch,
                  &level.bgra[static_cast<size_t>(y) * rowBytes], rowBytes);
    t->UnlockRect(i);
  }
  return D3D_OK;
}

uint32_t Le(const stbi_uc* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// The decoder fills a cut-off picture with black instead of failing; a cut
// file is an error for us, so the formats whose length is known are checked.
bool LooksComplete(const stbi_uc* data, size_t size) {
  // No picture fits in fewer bytes than a TGA header; the decoder would read
  // a cut header as zeros.
  if (size < 18) return false;
  static const stbi_uc kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (std::memcmp(data, kPngSignature, 8) == 0) {
    // PNG: every chunk must lie inside the file. The decoder grows its data
    // buffer by a chunk's claimed length before reading it, so one chunk
    // header claiming 2 GB would cost 2 GB.
    for (size_t at = 8; at + 12 <= size;) {
      const uint32_t length = static_cast<uint32_t>(data[at]) << 24 | data[at + 1] << 16 |
                              data[at + 2] << 8 | data[at + 3];
      if (length > size - at - 12) return false;
      if (std::memcmp(data + at + 4, "IEND", 4) == 0) return true;
      at += 12 + static_cast<size_t>(length);
    }
    return false;
  }
  if (size >= 54 && data[0] == 'B' && data[1] == 'M') {
    const uint32_t offset = Le(data + 10, 4), width = Le(data + 18, 4);
    const int32_t height = static_cast<int32_t>(Le(data + 22, 4));
    const uint32_t bits = Le(data + 28, 2), compression = Le(data + 30, 4);
    // Codes above 3 are refused by the decoder only while they read as a
    // positive int; the rest would be decoded as plain pixels.
    if (Le(data + 14, 4) >= 40 && compression > 3) return false;
    if (compression != 0 && compression != 3) return true;
    const uint64_t row = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
    const uint64_t rows = static_cast<uint64_t>(height < 0 ? -static_cast<int64_t>(height) : height);
    return offset + row * rows <= size;
  }
  if (size >= 18 && (data[2] == 1 || data[2] == 2 || data[2] == 3 || data[2] == 9 ||
                     data[2] == 10 || data[2] == 11)) {
    // TGA: header, id, colour map, then the pixels (run-length packets for 9-11).
    const uint64_t mapBytes = data[1] != 0 ? Le(data + 5, 2) * ((data[7] + 7u) / 8u) : 0;
    uint64_t at = 18 + data[0] + mapBytes;
    const uint64_t pixels = static_cast<uint64_t>(Le(data + 12, 2)) * Le(data + 14, 2);
    const uint64_t pixelBytes = (data[16] + 7u) / 8u;
    if (data[2] < 9) return at + pixels * pixelBytes <= size;
    for (uint64_t done = 0; done < pixels;) {
      if (at >= size) return false;
      const stbi_uc packet = data[at++];
      const uint64_t count = (packet & 0x7F) + 1u;
      at += (packet & 0x80) ? pixelBytes : count * pixelBytes;
      done += count;
    }
    return at <= size;
  }
  return true;
}

// The JPEG decoder trusts two things about Huffman tables: that a table's 16
// code counts add up to at most 256 (it builds the codes into fixed arrays),
// and that every table a scan decodes with has been defined (it does not
// clear them first). Walks the markers as the decoder reads them (fill bytes,
// junk before the frame header, entropy-coded data between scans) and refuses
// a file that breaks either; where the decoder would give up anyway the walk
// ends without complaint.
bool HuffmanTablesSound(const stbi_uc* data, size_t size) {
  constexpr int kNone = -1;
  size_t at = 0;
  auto byte = [&]() -> int { return at < size ? data[at++] : 0; };
  auto marker = [&]() -> int {
    int x = byte();
    if (x != 0xFF) return kNone;
    while (x == 0xFF && at < size) x = byte();
    return x == 0xFF ? kNone : x;
  };
  auto length = [&]() -> size_t {
    const int hi = byte();
    return static_cast<size_t>(hi << 8 | byte());
  };
  auto skipSegment = [&]() {
    const size_t n = length();
    if (n < 2) return false;
    at = std::min(size, at + n - 2);
    return true;
  };
  bool defined[2][4] = {};  // [DC, AC][table]
  bool fits = true;
  // False: the decoder stops here. Sets `fits` false for an oversized table.
  auto huffmanTables = [&]() {
    int left = static_cast<int>(length()) - 2;
    while (left > 0) {
      const int q = byte();
      if ((q >> 4) > 1 || (q & 15) > 3) return false;
      int codes = 0;
      for (int i = 0; i < 16; ++i) codes += byte();
      if (codes > 256) return fits = false;
      defined[q >> 4][q & 15] = true;
      at = std::min(size, at + static_cast<size_t>(codes));
      left -= 17 + codes;
    }
    return left == 0;
  };
  // A scan header: false when it decodes with a table not yet defined.
  // Progressive DC refinement scans read raw bits; other progressive scans
  // use one kind of table, sequential scans both.
  bool progressive = false;
  auto scanTablesDefined = [&]() {
    const size_t n = length();
    if (n < 2) return true;
    const size_t end = std::min(size, at + n - 2);
    const int components = byte();
    int selectors[4] = {};
    for (int i = 0; i < components && i < 4; ++i) {
      byte();
      selectors[i] = byte();
    }
    const int spectralStart = byte();
    byte();
    const int approximationHigh = byte() >> 4;
    at = std::max(at, end);
    for (int i = 0; i < components && i < 4; ++i) {
      const int dc = selectors[i] >> 4, ac = selectors[i] & 15;
      if (dc > 3 || ac > 3) return true;  // refused by the decoder itself
      const bool usesDc = !progressive || (spectralStart == 0 && approximationHigh == 0);
      const bool usesAc = !progressive || spectralStart != 0;
      if ((usesDc && !defined[0][dc]) || (usesAc && !defined[1][ac])) return false;
    }
    return true;
  };

  if (marker() != 0xD8) return true;
  bool frameSeen = false;
  int pending = kNone;
  while (at < size || pending != kNone) {
    int m = pending;
    pending = kNone;
    if (m == kNone) m = marker();
    if (m == kNone) {
      if (frameSeen) return true;
      continue;  // before the frame header the decoder skips junk bytes
    }
    if (m == 0xC4) {
      if (!huffmanTables()) return fits;
    } else if (m == 0xDA) {
      if (!frameSeen) return true;
      if (!scanTablesDefined()) return false;
      while (at < size) {
        if (byte() != 0xFF) continue;
        int c = byte();
        while (c == 0xFF && at < size) c = byte();
        if (c == 0 || (c >= 0xD0 && c <= 0xD7)) continue;
        pending = c;
        break;
      }
    } else if (m == 0xD9) {
      return true;
    } else if (m == 0xC0 || m == 0xC1 || m == 0xC2) {
      if (frameSeen) return true;  // a second frame header stops the decoder
      frameSeen = true;
      progressive = m == 0xC2;
      if (!skipSegment()) return true;
    } else if (m == 0xDB || m == 0xDC || m == 0xDD || (m >= 0xE0 && m <= 0xEF) || m == 0xFE) {
      if (!skipSegment()) return true;
    } else {
      return true;
    }
  }
  return true;
}

// Decodes a picture file into its top level; D3DXERR_INVALIDDATA, with the
// reason in `why`, for a file that is not a whole picture of a kind we take.
HRESULT DecodeJpegFile(const stbi_uc* data, int size, int limit, Picture* top, bool* hasAlpha,
                       std::string* why) {
  // libjpeg-turbo would decode a scan whose table is missing with its
  // standard tables; a file that names a table it never defined is broken.
  if (!HuffmanTablesSound(data, static_cast<size_t>(size))) {
    *why = "a JPEG scan uses a table the file never defines";
    return D3DXERR_INVALIDDATA;
  }
  // A larger picture is decoded at 1/2, 1/4 or 1/8 of its size, which
  // costs no more than the smaller picture would.
  platform::JpegPicture picture;
  const platform::JpegLimits limits{limit, true};
  if (!platform::DecodeJpeg(data, static_cast<size_t>(size), limits, &picture)) {
    *why = "the JPEG data cannot be decoded";
    return D3DXERR_INVALIDDATA;
  }
  const size_t count = static_cast<size_t>(picture.width) * picture.height;
  std::vector<uint8_t> rgba(count * 4);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = &picture.pixels[i * picture.channels];
    rgba[i * 4 + 0] = p[0];
    rgba[i * 4 + 1] = picture.channels == 3 ? p[1] : p[0];
    rgba[i * 4 + 2] = picture.channels == 3 ? p[2] : p[0];
    rgba[i * 4 + 3] = 0xFF;
  }
  picture.pixels.clear();
  picture.pixels.shrink_to_fit();
  *hasAlpha = false;
  *top = TopLevel(rgba.data(), picture.width, picture.height, false, limit);
  return D3D_OK;
}

HRESULT Decode(const stbi_uc* data, int size, int limit, Picture* top, bool* hasAlpha,
               std::string* why) {
  if (platform::LooksLikeJpeg(data, static_cast<size_t>(size))) {
    return DecodeJpegFile(data, size, limit, top, hasAlpha, why);
  }
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(data, size, &w, &h, &channels)) {
    *why = "not a TGA, JPEG, BMP or PNG picture";
    return D3DXERR_INVALIDDATA;
  }
  if (w <= 0 || h <= 0 || w > limit || h > limit) {
    *why = "its size " + std::to_string(w) + "x" + std::to_string(h) + " is outside 1.." +
           std::to_string(limit);
    return D3DXERR_INVALIDDATA;
  }
  if (!LooksComplete(data, static_cast<size_t>(size))) {
    *why = "the file is cut short";
    return D3DXERR_INVALIDDATA;
  }
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load_from_memory(data, size, &w, &h, &channels, 4), stbi_image_free);
  if (pixels == nullptr || w <= 0 || h <= 0) {
    const char* reason = stbi_failure_reason();
    *why = std::string("the picture data cannot be decoded") +
           (reason ? std::string(" (") + reason + ")" : "");
    return D3DXERR_INVALIDDATA;
  }
  *hasAlpha = channels == 2 || channels == 4;
  *top = TopLevel(pixels.get(), w, h, *hasAlpha, limit);
  return D3D_OK;
}

// With `later` set, the picture is decoded here only to be checked and to
// size the texture; its texels are decoded again from `later` when the
// texture is first drawn or locked.
HRESULT FromMemory(IDirect3DDevice8* device, const stbi_uc* data, int size, IDirect3DTexture8** texture,
                   std::string* why, std::shared_ptr<const std::string> later = nullptr) {
  const int limit = TextureSideLimit(device);
  Picture top;
  bool hasAlpha = false;
  HRESULT hr = Decode(data, size, limit, &top, &hasAlpha, why);
  if (FAILED(hr)) return hr;
  IDirect3DTexture8* t = nullptr;
  hr = device->CreateTexture(static_cast<UINT>(top.width), static_cast<UINT>(top.height), 0, 0,
                             hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &t);
  if (FAILED(hr)) return hr;
  if (later != nullptr) {
    top = Picture();
    platform::FillTextureWhenNeeded(t, [later, limit](IDirect3DTexture8* tex) {
      Picture again;
      bool alpha = false;
      std::string unused;
      const auto* bytes = reinterpret_cast<const stbi_uc*>(later->data());
      if (SUCCEEDED(Decode(bytes, static_cast<int>(later->size()), limit, &again, &alpha, &unused)))
        WriteLevels(tex, std::move(again));
    });
  } else if (FAILED(hr = WriteLevels(t, std::move(top)))) {
    t->Release();
    return hr;
  }
  *texture = t;
  return D3D_OK;
}

// Reads a picture file whole; false, with a line for a file that is there
// but cannot be a picture, otherwise. Anything beyond 256 MB is not a picture
// of ours, and a FIFO or a device of that name is never opened to wait on.
bool ReadPictureFile(const char* file, std::string* bytes) {
  std::string why;
  if (!platform::ReadRegularFile(file, 256u << 20, bytes, &why)) {
    // A missing picture is for its user to judge; one that is there but
    // cannot be read is damage worth a line.
    std::error_code ec;
    if (std::filesystem::symlink_status(platform::ResolvePath(file), ec).type() !=
        std::filesystem::file_type::not_found) {
      Refused(file, why);
    }
    return false;
  }
  if (bytes->empty()) {
    Refused(file, "the file is empty");
    return false;
  }
  return true;
}

}  // namespace

HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice8* device, const void* data, UINT size,
                                          IDirect3DTexture8** texture) {
  if (texture != nullptr) *texture = nullptr;
  if (device == nullptr || data == nullptr || texture == nullptr) return D3DERR_INVALIDCALL;
  if (size == 0 || size > 0x7FFFFFFFu) return D3DXERR_INVALIDDATA;
  std::string why;
  try {
    return FromMemory(device, static_cast<const stbi_uc*>(data), static_cast<int>(size), texture,
                      &why);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

void platform::SetPictureLog(std::function<void(const std::string&)> log) {
  PictureLog() = std::move(log);
}

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice8* device, const char* file,
                                   IDirect3DTexture8** texture) {
  if (texture != nullptr) *texture = nullptr;
  if (device == nullptr || file == nullptr || texture == nullptr) return D3DERR_INVALIDCALL;
  if (file[0] == '\0') return D3DXERR_INVALIDDATA;
  try {
    std::string bytes, why;
    if (!ReadPictureFile(file, &bytes)) return D3DXERR_INVALIDDATA;
    const HRESULT result = FromMemory(device, reinterpret_cast<const stbi_uc*>(bytes.data()),
                                      static_cast<int>(bytes.size()), texture, &why);
    if (FAILED(result) && !why.empty()) Refused(file, why);
    return result;
  } catch (const std::bad_alloc&) {
    Refused(file, "out of memory");
    return E_OUTOFMEMORY;
  }
}

namespace platform {

HRESULT CreateTextureFromMemoryWhenDrawn(IDirect3DDevice8* device, const void* data, size_t size,
                                         IDirect3DTexture8** texture) {
  if (texture != nullptr) *texture = nullptr;
  if (device == nullptr || data == nullptr || texture == nullptr) return D3DERR_INVALIDCALL;
  if (size == 0 || size > 0x7FFFFFFFu) return D3DXERR_INVALIDDATA;
  try {
    auto bytes = std::make_shared<const std::string>(static_cast<const char*>(data), size);
    std::string why;
    return FromMemory(device, reinterpret_cast<const stbi_uc*>(bytes->data()), static_cast<int>(bytes->size()),
                      texture, &why, bytes);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CreateTextureFromFileWhenDrawn(IDirect3DDevice8* device, const char* file, IDirect3DTexture8** texture) {
  if (texture != nullptr) *texture = nullptr;
  if (device == nullptr || file == nullptr || texture == nullptr) return D3DERR_INVALIDCALL;
  if (file[0] == '\0') return D3DXERR_INVALIDDATA;
  try {
    std::string bytes;
    if (!ReadPictureFile(file, &bytes)) return D3DXERR_INVALIDDATA;
    auto kept = std::make_shared<const std::string>(std::move(bytes));
    std::string why;
    const HRESULT result = FromMemory(device, reinterpret_cast<const stbi_uc*>(kept->data()),
                                      static_cast<int>(kept->size()), texture, &why, kept);
    if (FAILED(result) && !why.empty()) Refused(file, why);
    return result;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace platform
