/*
 * Builds small TGA, BMP, JPEG and PNG pictures byte by byte, sound or deliberately damaged, and
 * checks how the texture loaders take them. The fixture owns a headless device and a scratch
 * folder; a test passes its bytes to the loader from memory, or writes them to the folder first
 * and loads by name. Results are judged by the HRESULT, the returned pointer, the level
 * descriptions, the locked texels and the lines sent to the picture log. That log is a hook shared
 * by the whole process, so tests that set it also clear it. Several tests patch fixed offsets in
 * the sample pictures, so the samples and those offsets must change together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "jpeg_test_util.h"
#include "platform/picture/jpeg_decoder.h"
#include "platform/d3d8/d3dx8.h"
#include "platform/d3d8/device.h"

namespace {

namespace fs = std::filesystem;

// An uncompressed 32-bit TGA, top row first, from BGRA texels.
std::vector<uint8_t> Tga32(int w, int h, const std::vector<uint32_t>& argb) {
  // The TGA header is 18 bytes; fields not set below stay zero, meaning no id text and no colour
  // map.
  std::vector<uint8_t> f(18, 0);
  // Type 2 is uncompressed true colour.
  f[2] = 2;
  // Sizes are 16 bits, low byte first: a width of 4097 (0x1001) is stored as 01 10.
  f[12] = static_cast<uint8_t>(w);
  f[13] = static_cast<uint8_t>(w >> 8);
  f[14] = static_cast<uint8_t>(h);
  f[15] = static_cast<uint8_t>(h >> 8);
  f[16] = 32;
  f[17] = 0x28;  // top-left origin, 8 alpha bits
  // Taking the low byte first turns 0xAARRGGBB into B, G, R, A: 0x80FF0000 becomes 00 00 FF 80.
  // The number of texels is not checked against w * h, so the caller must pass the right count.
  for (uint32_t p : argb) {
    f.push_back(static_cast<uint8_t>(p));
    f.push_back(static_cast<uint8_t>(p >> 8));
    f.push_back(static_cast<uint8_t>(p >> 16));
    f.push_back(static_cast<uint8_t>(p >> 24));
  }
  return f;
}

// A 24-bit bottom-up BMP of one colour.
std::vector<uint8_t> Bmp24(int w, int h, uint32_t rgb) {
  // BMP rows are padded to a multiple of four bytes: 3 pixels take 9 bytes and are stored in 12, 5
  // pixels take 15 and are stored in 16.
  const int row = (w * 3 + 3) & ~3;
  // 54 is the 14-byte file header plus the 40-byte info header, and so also the offset of the
  // first pixel stored below.
  const uint32_t size = 54 + static_cast<uint32_t>(row * h);
  std::vector<uint8_t> f(size, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  f[0] = 'B';
  f[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  put32(22, static_cast<uint32_t>(h));
  f[26] = 1;
  f[28] = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Rows are filled in file order, lowest first; with a single colour the direction makes no
      // difference to the picture.
      uint8_t* p = &f[54 + static_cast<size_t>(y) * row + x * 3];
      p[0] = static_cast<uint8_t>(rgb);
      p[1] = static_cast<uint8_t>(rgb >> 8);
      p[2] = static_cast<uint8_t>(rgb >> 16);
    }
  return f;
}

// Reads two digits per byte. The bound i + 1 keeps substr on whole pairs, so an odd last digit is
// dropped.
std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// An 8x8 progressive JPEG: Huffman tables between its scans.
std::vector<uint8_t> ProgressiveJpeg() {
  // Other tests cut and patch this picture at offsets 158, 240, 263 and 465; a different picture
  // here needs new offsets there.
  return FromHex(
      "ffd8ffe000104a46494600010100000100010000ffdb004300080606070605080707070909080a0c140d0c0b0b0c1912"
      "130f141d1a1f1e1d1a1c1c20242e2720222c231c1c2837292c30313434341f27393d38323c2e333432ffdb0043010909"
      "090c0b0c180d0d1832211c21323232323232323232323232323232323232323232323232323232323232323232323232"
      "3232323232323232323232323232ffc20011080008000803012200021101031101ffc400150001010000000000000000"
      "0000000000000006ffc4001501010100000000000000000000000000000406ffda000c03010002100310000001991469"
      "ffc4001510010100000000000000000000000000000013ffda0008010100010502abffc4001711000301000000000000"
      "0000000000000000041551ffda0008010301013f01a2c69fffc400171100030100000000000000000000000000000415"
      "51ffda0008010201013f0198b61fffc40014100100000000000000000000000000000000ffda0008010100063f027fff"
      "c4001510010100000000000000000000000000000071ffda0008010100013f21a7ffda000c03010002000300000010f7"
      "ffc40014110100000000000000000000000000000000ffda0008010301013f101fffc400141101000000000000000000"
      "00000000000000ffda0008010201013f105fffc40014100100000000000000000000000000000000ffda000801010001"
      "3f101fffd9");
}

// A Huffman table segment whose 16 code counts add up to `codes` (> 256
// cannot fit the decoder's tables).
std::vector<uint8_t> HuffmanSegment(int codes) {
  // The marker, two bytes kept free for the length, then the class and id byte: 0x10 is AC table
  // 0.
  std::vector<uint8_t> s = {0xFF, 0xC4, 0, 0, 0x10};
  for (int i = 0; i < 16; ++i) {
    // A count is one byte, so the total is spread in portions of up to 255: 257 codes give 255, 2,
    // 0 and so on, and 300 give 255, 45, 0. Sixteen counts hold at most 4080 codes.
    const int n = std::min(255, codes - 255 * i > 0 ? codes - 255 * i : 0);
    s.push_back(static_cast<uint8_t>(n));
  }
  // One symbol byte follows for each code, all zero, so the segment is complete and its size is
  // the one thing out of the ordinary.
  s.resize(s.size() + static_cast<size_t>(codes), 0);
  // The stored length counts itself but not the two marker bytes, high byte first: 256 codes make
  // 277 bytes in all and a length of 275, stored as 01 13.
  const size_t length = s.size() - 2;
  s[2] = static_cast<uint8_t>(length >> 8);
  s[3] = static_cast<uint8_t>(length);
  return s;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

class TextureLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name is the same for all tests here, so whatever an earlier run left is removed before
    // the folder is made again.
    dir_ = fs::path(TARNVIK_TEST_TMP) / "platform_textures";
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "Pics");
    device_ = platform::CreateHeadlessDevice(640, 480);
    ASSERT_NE(device_, nullptr);
  }
  void TearDown() override {
    // TearDown also runs when the assertion in SetUp failed, and then there is no device to
    // release.
    if (device_) device_->Release();
    fs::remove_all(dir_);
  }
  // The name may include a subfolder, which must already exist; SetUp makes "Pics". The stream is
  // closed by the end of the statement, so the returned path can be loaded at once.
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return p.string();
  }
  fs::path dir_;
  IDirect3DDevice8* device_ = nullptr;
};

TEST_F(TextureLoad, BadFilesGiveAnErrorAndNoTexture) {
  // Cut to 30 bytes below, this keeps the 18-byte header and 12 bytes of pixels, three texels of
  // the sixteen promised.
  const auto tga = Tga32(4, 4, std::vector<uint32_t>(16, 0xFF00FF00u));
  const std::string cases[] = {
      (dir_ / "missing.tga").string(),
      Write("empty.tga", {}),
      Write("truncated.tga", std::vector<uint8_t>(tga.begin(), tga.begin() + 30)),
      Write("header_only.png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0}),
      Write("garbage.jpg", std::vector<uint8_t>(100, 0x55)),
      dir_.string(),
      "",
  };
  for (const auto& name : cases) {
    SCOPED_TRACE(name);
    // A pointer that is neither null nor valid shows that the loader itself writes null on
    // failure.
    IDirect3DTexture8* t = reinterpret_cast<IDirect3DTexture8*>(0x1);
    const HRESULT hr = D3DXCreateTextureFromFileA(device_, name.c_str(), &t);
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(t, nullptr);
  }
  IDirect3DTexture8* t = nullptr;
  // A missing device and a missing name must come back as errors too, not as a crash.
  EXPECT_TRUE(FAILED(D3DXCreateTextureFromFileA(nullptr, cases[0].c_str(), &t)));
  EXPECT_TRUE(FAILED(D3DXCreateTextureFromFileA(device_, nullptr, &t)));
}

TEST_F(TextureLoad, DamagedPicturesAreLoggedWithTheFileAndTheReason) {
  std::vector<std::string> lines;
  // The hook refers to a local vector, so it has to be cleared before this function returns.
  platform::SetPictureLog([&](const std::string& line) { lines.push_back(line); });
  const auto tga = Tga32(4, 4, std::vector<uint32_t>(16, 0xFF00FF00u));
  std::vector<uint8_t> wide = Tga32(1, 1, {0xFF000000u});
  // The file still holds a single texel, so it is also too short for this width. The size is the
  // reason expected in the log, which means it has to be judged before the length.
  wide[12] = wide[13] = 0xFF;  // 65535 pixels across
  const struct {
    std::string file;
    const char* reason;  // part of the line; null: no line at all
  } cases[] = {
      {(dir_ / "missing.tga").string(), nullptr},
      {Write("empty.tga", {}), "empty"},
      {Write("truncated.tga", std::vector<uint8_t>(tga.begin(), tga.begin() + 30)), "cut short"},
      {Write("garbage.jpg", std::vector<uint8_t>(100, 0x55)), "not a TGA, JPEG, BMP or PNG"},
      {Write("wide.tga", wide), "size 65535x1"},
      {dir_.string(), "not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    lines.clear();
    IDirect3DTexture8* t = nullptr;
    EXPECT_TRUE(FAILED(D3DXCreateTextureFromFileA(device_, c.file.c_str(), &t)));
    // A file that is not there fails without a log line; the other cases must log exactly one.
    if (c.reason == nullptr) {
      EXPECT_TRUE(lines.empty());
      continue;
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(c.file), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
  }
  // A good picture says nothing.
  lines.clear();
  IDirect3DTexture8* t = nullptr;
  ASSERT_TRUE(SUCCEEDED(D3DXCreateTextureFromFileA(device_, Write("good.tga", tga).c_str(), &t)));
  t->Release();
  EXPECT_TRUE(lines.empty());
  platform::SetPictureLog(nullptr);
}

// A picture loaded to be decoded when first drawn: refused where the
// immediate load is refused, no texels held until then, and then every
// level the same as the immediate load's.
TEST_F(TextureLoad, PicturesDecodedWhenFirstNeededMatchThoseDecodedAtOnce) {
  std::vector<uint32_t> gradient;
  // The top four bits of alpha run through 0 to 15 while the colour grows by 0x030507 a texel. The
  // last one, i = 47, is 0xF08DEC49: the colour part stays below 0x01000000, so it never spills
  // into alpha.
  for (int i = 0; i < 8 * 6; ++i) gradient.push_back(0x10000000u * (i % 16) | 0x00030507u * i);
  const std::string good[] = {Write("alpha.tga", Tga32(8, 6, gradient)), Write("plain.bmp", Bmp24(5, 3, 0x405060)),
                              Write("progressive.jpg", ProgressiveJpeg())};
  for (const std::string& path : good) {
    SCOPED_TRACE(path);
    IDirect3DTexture8* now = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileA(device_, path.c_str(), &now), D3D_OK);
    // Taken after the immediate texture exists, so a rise by the time of the next check can come
    // only from the deferred one.
    const int64_t held = platform::TextureCpuBytes();
    IDirect3DTexture8* later = nullptr;
    ASSERT_EQ(platform::CreateTextureFromFileWhenDrawn(device_, path.c_str(), &later), D3D_OK);
    EXPECT_EQ(platform::TextureCpuBytes(), held);
    ASSERT_EQ(later->GetLevelCount(), now->GetLevelCount());
    for (UINT level = 0; level < now->GetLevelCount(); ++level) {
      D3DSURFACE_DESC a{}, b{};
      now->GetLevelDesc(level, &a);
      later->GetLevelDesc(level, &b);
      ASSERT_EQ(std::make_tuple(a.Width, a.Height, a.Format), std::make_tuple(b.Width, b.Height, b.Format));
      D3DLOCKED_RECT la{}, lb{};
      ASSERT_EQ(now->LockRect(level, &la, nullptr, D3DLOCK_READONLY), D3D_OK);
      // Locking needs the texels, so the deferred texture must have decoded its picture by the
      // time this returns.
      ASSERT_EQ(later->LockRect(level, &lb, nullptr, D3DLOCK_READONLY), D3D_OK);
      // Rows are compared one at a time because the two pitches may differ and bytes past the
      // row's width mean nothing. Both formats in use here take four bytes a texel.
      for (UINT y = 0; y < a.Height; ++y)
        EXPECT_EQ(std::memcmp(static_cast<uint8_t*>(la.pBits) + y * la.Pitch,
                              static_cast<uint8_t*>(lb.pBits) + y * lb.Pitch, a.Width * 4),
                  0)
            << "level " << level << " row " << y;
      now->UnlockRect(level);
      later->UnlockRect(level);
    }
    now->Release();
    later->Release();
  }
  const auto tga = Tga32(4, 4, std::vector<uint32_t>(16, 0xFF00FF00u));
  const std::string bad[] = {(dir_ / "missing.tga").string(),
                             Write("truncated.tga", std::vector<uint8_t>(tga.begin(), tga.begin() + 30)),
                             Write("garbage.jpg", std::vector<uint8_t>(100, 0x55)), ""};
  for (const std::string& path : bad) {
    SCOPED_TRACE(path);
    IDirect3DTexture8* t = reinterpret_cast<IDirect3DTexture8*>(0x1);
    // The refusal has to come from this call; a texture that failed at its first drawing would be
    // too late for the caller to handle.
    EXPECT_TRUE(FAILED(platform::CreateTextureFromFileWhenDrawn(device_, path.c_str(), &t)));
    EXPECT_EQ(t, nullptr);
  }
}

TEST_F(TextureLoad, TgaKeepsItsAlphaAndGetsAMipChain) {
  // The third texel is blue with zero alpha. Reading it back unchanged shows that colour is
  // neither multiplied by alpha nor cleared where the picture is fully transparent.
  const std::vector<uint32_t> texels = {0x80FF0000u, 0xFF00FF00u, 0x000000FFu, 0xFFFFFFFFu,
                                        0x80FF0000u, 0xFF00FF00u, 0x000000FFu, 0xFFFFFFFFu};
  const std::string path = Write("alpha.tga", Tga32(4, 2, texels));
  IDirect3DTexture8* t = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFileA(device_, path.c_str(), &t), D3D_OK);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetLevelCount(), 3u);  // 4x2, 2x1, 1x1
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(t->GetLevelDesc(0, &desc), D3D_OK);
  EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(desc.Width, 4u);
  EXPECT_EQ(desc.Height, 2u);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  // Read as a little-endian 32-bit number, a stored texel has the same form as the values given to
  // Tga32.
  const auto* row0 = static_cast<const uint32_t*>(lr.pBits);
  EXPECT_EQ(row0[0], 0x80FF0000u);
  EXPECT_EQ(row0[2], 0x000000FFu);
  t->UnlockRect(0);
  ASSERT_EQ(t->GetLevelDesc(2, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 1u);
  t->Release();
}

TEST_F(TextureLoad, BmpIsOpaqueAndNamesResolveWithBackslashesAndAnyCase) {
  Write("Pics/Plain.BMP", Bmp24(3, 2, 0x102030));
  // The name under test is relative, so the working directory moves to the scratch folder for the
  // one call. It is restored before the result is asserted, since a failed assertion leaves the
  // function at once.
  const fs::path old = fs::current_path();
  fs::current_path(dir_);
  IDirect3DTexture8* t = nullptr;
  const HRESULT hr = D3DXCreateTextureFromFileA(device_, "pics\\plain.bmp", &t);
  fs::current_path(old);
  ASSERT_EQ(hr, D3D_OK);
  D3DSURFACE_DESC desc{};
  t->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
  // The format has no alpha channel, yet the unused byte must be 0xFF, so code that reads it as
  // alpha sees an opaque texel.
  EXPECT_EQ(static_cast<const uint32_t*>(lr.pBits)[0], 0xFF102030u);
  t->UnlockRect(0);
  t->Release();
}

TEST_F(TextureLoad, HostilePicturesAreRefused) {
  const std::vector<uint8_t> progressive = ProgressiveJpeg();
  // The untouched picture has to load first; otherwise the refusals below would not show that the
  // damage caused them.
  IDirect3DTexture8* good = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFileInMemory(device_, progressive.data(),
                                              static_cast<UINT>(progressive.size()), &good),
            D3D_OK);
  D3DSURFACE_DESC desc{};
  good->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 8u);
  good->Release();

  const std::vector<uint8_t> soi = {0xFF, 0xD8}, eoi = {0xFF, 0xD9};
  // The last table of the progressive picture sits after several scans.
  const size_t lastTable = 465;
  // Confirms that the offset still points at a Huffman table marker. The other offsets are guarded
  // in the same way, so a changed sample fails here instead of quietly testing something else.
  ASSERT_EQ(progressive[lastTable + 1], 0xC4);
  const std::vector<uint8_t> head(progressive.begin(), progressive.begin() + lastTable);
  const std::vector<uint8_t> tail(progressive.begin() + lastTable, progressive.end());
  // The first spectral scan decodes with AC table 0, defined just before it.
  const size_t firstAcTable = 240, firstAcScan = 263;
  // The fifth byte of the segment is its class and id, after two marker and two length bytes; 0x10
  // is AC table 0.
  ASSERT_EQ(progressive[firstAcTable + 4], 0x10);
  std::vector<uint8_t> hugeFrame = progressive;
  const size_t frame = 158;
  ASSERT_EQ(hugeFrame[frame + 1], 0xC2);
  // In the frame header the height is at 5 and the width at 7, after marker, length and precision,
  // high byte first: 9000 is 0x2328, stored as 23 28.
  for (size_t at : {frame + 5, frame + 7}) {
    hugeFrame[at] = 9000 >> 8;
    hugeFrame[at + 1] = 9000 & 0xFF;
  }
  // Claims 5891 x 2105 pixels that are not in the file.
  std::vector<uint8_t> badCompression = Bmp24(1, 1, 0x102030);
  // Width is at 18, height at 22 and the compression code at 30, low byte first. The last value
  // has its top bit set, so it is negative as a 32-bit int.
  for (auto [at, value] : {std::pair<size_t, uint32_t>{18, 5891}, {22, 2105}, {30, 0xB8FCF818u}})
    for (int i = 0; i < 4; ++i) badCompression[at + i] = static_cast<uint8_t>(value >> (8 * i));
  std::vector<uint8_t> withoutFirstAcTable = progressive;
  // Removes the 23 bytes from the table's marker up to the scan's marker, a whole segment, so the
  // rest of the stream is still well formed.
  withoutFirstAcTable.erase(withoutFirstAcTable.begin() + firstAcTable,
                            withoutFirstAcTable.begin() + firstAcScan);
  // The oversized table is reached by several routes: straight after the start marker, behind 0xFF
  // fill bytes, behind a comment segment and two stray bytes, and between two scans. A check that
  // looks only at the first segments, or loses its place at junk, would let one of them through.
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"oversized Huffman table, all counts 255", Join({soi, HuffmanSegment(16 * 255), eoi})},
      {"Huffman table one code too large", Join({soi, HuffmanSegment(257), eoi})},
      {"oversized Huffman table after fill bytes", Join({soi, {0xFF, 0xFF}, HuffmanSegment(300), eoi})},
      {"oversized Huffman table after junk",
       Join({soi, {0xFF, 0xFE, 0, 4, 'h', 'i', 0x12, 0x34}, HuffmanSegment(300), eoi})},
      {"oversized Huffman table between scans", Join({head, HuffmanSegment(1000), tail})},
      {"AC table used before it is defined", withoutFirstAcTable},
      {"9000 x 9000 claimed by a few hundred bytes", hugeFrame},
      {"TGA header cut short", FromHex("02000b0990101b00101010102d10101010")},
      {"BMP with a compression code that reads as a negative int", badCompression},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    IDirect3DTexture8* t = reinterpret_cast<IDirect3DTexture8*>(0x1);
    EXPECT_EQ(D3DXCreateTextureFromFileInMemory(device_, c.bytes.data(),
                                                static_cast<UINT>(c.bytes.size()), &t),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(t, nullptr);
  }
}

TEST_F(TextureLoad, PicturesAreCappedAtTheLargestTexture) {
  // Fills the description only when a texture came back; after a refusal it still holds the values
  // of the previous load.
  auto load = [&](const std::vector<uint8_t>& bytes, D3DSURFACE_DESC* desc) {
    IDirect3DTexture8* t = nullptr;
    HRESULT hr = D3DXCreateTextureFromFileInMemory(device_, bytes.data(),
                                                   static_cast<UINT>(bytes.size()), &t);
    if (t != nullptr) {
      t->GetLevelDesc(0, desc);
      t->Release();
    }
    return hr;
  };
  D3DCAPS8 caps{};
  device_->GetDeviceCaps(&caps);
  // Follows the device, so on one with smaller textures the edges tested here move with it.
  const int limit = static_cast<int>(std::min<DWORD>(4096, caps.MaxTextureWidth));
  D3DSURFACE_DESC desc{};
  // A JPEG twice the limit is decoded at half its size; a grey one too.
  auto wide = EncodeJpeg(2 * limit, 8, 3, [](int, int) { return 0x3060A0u; });
  ASSERT_EQ(load(wide, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, static_cast<UINT>(limit));
  // Both sides are divided by the same scale, so 8 rows become 4 although 8 was within the limit.
  EXPECT_EQ(desc.Height, 4u);
  auto grey = EncodeJpeg(16, 16, 1, [](int, int) { return 0x80u; });
  ASSERT_EQ(load(grey, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 16u);
  // Other formats beyond the limit are refused before they are decoded.
  EXPECT_EQ(load(Bmp24(limit + 1, 1, 0x102030), &desc), D3DXERR_INVALIDDATA);
  // Loading at exactly the limit shows that the refusal just above begins one pixel beyond it and
  // not earlier.
  EXPECT_EQ(load(Bmp24(limit, 1, 0x102030), &desc), D3D_OK);
  // Beyond 8192 a JPEG is refused whatever its scale.
  auto huge = EncodeJpeg(8200, 8, 3, [](int, int) { return 0x3060A0u; });
  // With a limit of 4096, a quarter of 8200 is 2050 and would fit, so it is the size before
  // scaling that is refused.
  EXPECT_EQ(load(huge, &desc), D3DXERR_INVALIDDATA);
}

// Each check of a picture at its edges: the last size inside loads (JPEG at
// the scale that fits the largest texture), the first outside is refused.
TEST_F(TextureLoad, SidesAndLengthsAtTheirEdges) {
  D3DCAPS8 caps{};
  device_->GetDeviceCaps(&caps);
  const int limit = static_cast<int>(std::min<DWORD>(4096, caps.MaxTextureWidth));
  // Read from the decoder's own defaults, so a changed limit moves the test cases with it.
  const int rawLimit = platform::JpegLimits{}.maxRawSide;
  // The scale a JPEG is decoded at: halved (up to 1/8) until both sides fit.
  auto scale = [limit](int w, int h) {
    // Sides round up when divided. With a limit of 4096, 4097 is too wide at 1 and becomes 2049 at
    // 2, so the scale is 2. The loop ends at 8 even when a side still does not fit.
    int d = 1;
    while (d < 8 && ((w + d - 1) / d > limit || (h + d - 1) / d > limit)) d *= 2;
    return d;
  };
  // The scale depends on both sides, so the width and the height have to be worked out from the
  // same pair.
  auto fitW = [&](int w, int h) { return (w + scale(w, h) - 1) / scale(w, h); };
  auto fitH = [&](int w, int h) { return (h + scale(w, h) - 1) / scale(w, h); };
  auto jpeg = [](int w, int h) { return EncodeJpeg(w, h, 1, [](int, int) { return 0x80u; }); };
  const std::vector<uint8_t> bmp = Bmp24(3, 2, 0x102030);
  const std::vector<uint8_t> tga = Tga32(2, 2, std::vector<uint32_t>(4, 0xFF00FF00u));
  // The 2 x 2 PNG of the test below; its IEND chunk ends the file.
  const std::vector<uint8_t> png = FromHex(
      "89504e470d0a1a0a0000000d4948445200000002000000020802000000fdd49a73000000164944415408d763344858"
      "c0c0c0c0c4c0c0c0c0c000000dfa0134e5c91df10000000049454e44ae426082");
  // An empty IEND chunk is 12 bytes: four of length, four of type and four of checksum.
  const size_t iend = png.size() - 12;
  // Sets the lowest byte of a chunk's four-byte length, stored high byte first, and may lengthen
  // the file. IEND claiming one data byte ends exactly at the end of the file with one byte added,
  // and one past it with none.
  auto withLength = [](std::vector<uint8_t> bytes, size_t at, uint8_t length, size_t extra) {
    bytes[at + 3] = length;
    bytes.resize(bytes.size() + extra, 0);
    return bytes;
  };
  // For the 3 x 2 BMP a row is 9 bytes of pixels and 3 of padding, so the byte dropped is padding
  // of the last stored row; the loader is expected to insist on that too.
  auto cut = [](std::vector<uint8_t> bytes) {
    bytes.pop_back();
    return bytes;
  };
  const std::vector<uint8_t> soi = {0xFF, 0xD8};
  const std::vector<uint8_t> progressive = ProgressiveJpeg();
  // Without its start marker, the picture can follow an extra table placed straight after a new
  // one. Its own AC table 0 then replaces the extra table before the first AC scan, so with 256
  // codes the picture still loads normally.
  const std::vector<uint8_t> afterSoi(progressive.begin() + 2, progressive.end());
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    int width, height;  // 0: refused
  } cases[] = {
      {"BMP as tall as the largest texture", Bmp24(1, limit, 0x102030), 1, limit},
      {"BMP one pixel taller", Bmp24(1, limit + 1, 0x102030), 0, 0},
      {"TGA as wide as the largest texture", Tga32(limit, 1, std::vector<uint32_t>(limit, 0)), limit, 1},
      {"TGA one pixel wider", Tga32(limit + 1, 1, std::vector<uint32_t>(limit + 1, 0)), 0, 0},
      {"BMP with every pixel byte", bmp, 3, 2},
      {"BMP one pixel byte short", cut(bmp), 0, 0},
      {"TGA with every pixel byte", tga, 2, 2},
      {"TGA one pixel byte short", cut(tga), 0, 0},
      {"PNG chunk ending at the end of the file", withLength(png, iend, 1, 1), 2, 2},
      {"PNG chunk one byte past the end of the file", withLength(png, iend, 1, 0), 0, 0},
      {"JPEG as wide as a JPEG may be", jpeg(rawLimit, 8), fitW(rawLimit, 8), fitH(rawLimit, 8)},
      {"JPEG one pixel wider", jpeg(rawLimit + 1, 8), 0, 0},
      {"JPEG as tall as a JPEG may be", jpeg(8, rawLimit), fitW(8, rawLimit), fitH(8, rawLimit)},
      {"JPEG one pixel taller", jpeg(8, rawLimit + 1), 0, 0},
      {"JPEG as wide as the largest texture, whole", jpeg(limit, 8), limit, 8},
      {"JPEG one pixel wider, halved", jpeg(limit + 1, 8), (limit + 2) / 2, 4},
      {"Huffman table of 256 codes", Join({soi, HuffmanSegment(256), afterSoi}), 8, 8},
      {"Huffman table of 257 codes", Join({soi, HuffmanSegment(257), afterSoi}), 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    IDirect3DTexture8* t = nullptr;
    const HRESULT hr = D3DXCreateTextureFromFileInMemory(device_, c.bytes.data(),
                                                         static_cast<UINT>(c.bytes.size()), &t);
    // Zero width marks a case to be refused; there is no texture then, so the description must not
    // be asked for.
    if (c.width == 0) {
      EXPECT_EQ(hr, D3DXERR_INVALIDDATA);
      EXPECT_EQ(t, nullptr);
      continue;
    }
    ASSERT_EQ(hr, D3D_OK);
    D3DSURFACE_DESC desc{};
    t->GetLevelDesc(0, &desc);
    // The description is a copy, so the texture can go before the comparisons.
    t->Release();
    EXPECT_EQ(desc.Width, static_cast<UINT>(c.width));
    EXPECT_EQ(desc.Height, static_cast<UINT>(c.height));
  }
}

// The file size cap: a picture file of exactly the cap is read (the bytes
// past the picture are ignored), one byte more is refused unread.
TEST_F(TextureLoad, FileSizeCapHoldsAtItsEdge) {
  std::vector<std::string> lines;
  platform::SetPictureLog([&](const std::string& line) { lines.push_back(line); });
  const std::string path = Write("capped.tga", Tga32(2, 2, std::vector<uint32_t>(4, 0xFF00FF00u)));
  for (uintmax_t extra : {0, 1}) {
    SCOPED_TRACE(extra);
    lines.clear();
    // The cap is 256 << 20, or 268435456 bytes. Growing the file adds zeros after the sixteen
    // texel bytes, which a loader that reads the file has to ignore.
    fs::resize_file(path, (uintmax_t{256} << 20) + extra);  // sparse
    IDirect3DTexture8* t = nullptr;
    const HRESULT hr = D3DXCreateTextureFromFileA(device_, path.c_str(), &t);
    if (extra == 0) {
      ASSERT_EQ(hr, D3D_OK);
      t->Release();
      // Trailing bytes are not damage, so nothing may be logged for them.
      EXPECT_TRUE(lines.empty());
    } else {
      EXPECT_TRUE(FAILED(hr));
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines[0].find("too large"), std::string::npos) << lines[0];
    }
  }
  fs::remove(path);
  platform::SetPictureLog(nullptr);
}

TEST_F(TextureLoad, PngChunkLongerThanTheFileIsRefused) {
  // A 2 x 2 picture as an image tool writes it.
  const std::vector<uint8_t> good = FromHex(
      "89504e470d0a1a0a0000000d4948445200000002000000020802000000fdd49a73000000164944415408d763344858"
      "c0c0c0c0c4c0c0c0c0c000000dfa0134e5c91df10000000049454e44ae426082");
  IDirect3DTexture8* t = nullptr;
  // The sound picture must load first, so that the refusal below can be put down to the changed
  // length alone.
  ASSERT_EQ(D3DXCreateTextureFromFileInMemory(device_, good.data(), static_cast<UINT>(good.size()), &t),
            D3D_OK);
  t->Release();
  // The same with its data chunk claiming about 1 GB: refused before the
  // decoder makes room for it.
  std::vector<uint8_t> claim = good;
  // The data chunk starts after the 8-byte signature and the 25-byte IHDR chunk: 4 of length, 4 of
  // type, 13 of data and 4 of checksum.
  const size_t idat = 33;
  ASSERT_EQ(claim[idat + 4], 'I');
  // The length is stored high byte first, so changing its top two bytes turns 0x00000016, 22
  // bytes, into 0x40FC0016, which is 1090256918.
  claim[idat] = 0x40;
  claim[idat + 1] = 0xFC;
  t = reinterpret_cast<IDirect3DTexture8*>(0x1);
  EXPECT_EQ(D3DXCreateTextureFromFileInMemory(device_, claim.data(), static_cast<UINT>(claim.size()), &t),
            D3DXERR_INVALIDDATA);
  EXPECT_EQ(t, nullptr);
}

}  // namespace
