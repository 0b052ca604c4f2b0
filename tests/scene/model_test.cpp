// Model files: the generated models read back and re-encode byte for byte,
// corrupt files are refused, and the table models follow the catalogue.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "scene/camera.h"
#include "scene/model_file.h"
#include "scene/model_format.h"
#include "physics/table_catalog.h"
#include "platform/d3d8/device.h"
#include "tests/support/run_folder.h"

namespace {

namespace fs = std::filesystem;

// Binary mode matters, because the bytes are later compared one for one with a re-encoded model. A
// file that can't be opened gives an empty vector instead of an error, and ReadMeshes then fails
// on the header.
std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

fs::path RunDir() { return fs::path(TARNVIK_RUN_DIR); }

// Walks all subfolders, so models in folders such as balls and tables are found alike. The order
// is whatever the file system gives, so no test may depend on it. A missing folder makes the
// iterator throw.
std::vector<fs::path> ModelFiles() {
  std::vector<fs::path> out;
  for (const auto& e : fs::recursive_directory_iterator(RunDir() / "data" / "models"))
    if (e.is_regular_file()) out.push_back(e.path());
  return out;
}

// Reads the header for the mesh count, then each mesh by its index. It is all or nothing: one
// refused mesh discards those already read, so callers test for an empty result and print the
// error. A file with a count of zero also comes back empty, but with no error text. The error
// pointer is dereferenced unchecked and must not be null.
std::vector<game::ModelMesh> ReadMeshes(const std::vector<uint8_t>& bytes, std::string* error) {
  int32_t tag = 0, count = 0;
  std::vector<game::ModelMesh> meshes;
  if (!game::ReadModelHeader(bytes.data(), bytes.size(), tag, count, *error)) return meshes;
  for (int i = 0; i < count; ++i) {
    game::ModelMesh m;
    if (!game::ReadModelMesh(bytes.data(), bytes.size(), i, m, *error)) return {};
    meshes.push_back(std::move(m));
  }
  return meshes;
}

TEST(ModelFormat, EveryGeneratedModelReadsAndReencodesExactly) {
  auto files = ModelFiles();
  // A floor on the number of files, since the loop below would pass without checking anything if
  // the folder were empty.
  ASSERT_GE(files.size(), 21u);
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.string());
    auto bytes = ReadAll(f);
    std::string error;
    auto meshes = ReadMeshes(bytes, &error);
    ASSERT_FALSE(meshes.empty()) << error;
    for (const auto& m : meshes) {
      EXPECT_EQ(m.vertices.size() % 3, 0u);
      EXPECT_LE(m.vertices.size(), size_t(game::kMaxMeshVertices));
      // The materials' triangle counts must add up to the whole mesh. Two materials of one
      // triangle each, for example, need exactly 6 corners. Together with the reader's range
      // checks this catches triangles that no material would draw.
      int covered = 0;
      for (const auto& mat : m.materials) covered += mat.triangleCount;
      EXPECT_EQ(size_t(covered) * 3, m.vertices.size());
    }
    // Compares the whole file, header included, so every generated model has to carry this tag and
    // nothing the reader takes in may be lost or changed on the way back out.
    EXPECT_EQ(game::WriteModel(meshes, game::kModelTag3839), bytes);
    // Every texture a model names lies in the textures' search folder.
    for (const auto& m : meshes)
      for (const auto& mat : m.materials) {
        // An empty name means an untextured material, which has no file to look for.
        if (mat.texture.empty()) continue;
        EXPECT_TRUE(fs::exists(RunDir() / "data/textures/game" / mat.texture)) << mat.texture;
      }
  }
}

// The shared sample for the reader, writer and render tests: 6 corners at (i, 2i, -i), with
// material A on indices 0 to 2 and B on 3 to 5. Many tests below hold byte offsets, block sizes,
// view boxes and draw counts worked out from exactly this shape, so a change to the number of
// corners or materials, or to their positions, means working those out again.
game::ModelMesh SmallMesh() {
  game::ModelMesh m;
  m.SetName("Small");
  for (int i = 0; i < 6; ++i) {
    game::ModelVertex v;
    v.x = float(i);
    v.y = float(i * 2);
    v.z = -float(i);
    v.ny = 1;
    // The coordinate differs at each corner, from 0 to 1.25, whereas the second set below is the
    // same at all six.
    v.u = 0.25f * i;
    v.u2 = 0.5f;
    v.v2 = 0.75f;
    m.vertices.push_back(v);
  }
  game::ModelMaterial a;
  a.name = "A";
  a.texture = "cloth001.jpg";
  a.translucent = 1;
  a.shared = 0;
  a.triangleCount = 1;
  game::ModelMaterial b;
  b.name = "B";
  // B starts where A's single triangle ends, so the two ranges meet at index 3 without a gap or an
  // overlap.
  b.firstIndex = 3;
  b.triangleCount = 1;
  b.blendKind = game::kBlendMaterialAlpha;
  b.imageWidth = 2;
  b.imageHeight = 2;
  // The image holds 2 x 2 pixels of 4 bytes, hence 16 values. The size has to agree with the width
  // and height set above, because the light-map tests count on 16 bytes being present.
  b.image = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  m.materials = {a, b};
  return m;
}

// One mesh is written under both tags. This tag has room for the second texture coordinates and
// the light-map image, so they survive the round trip. The other tag drops them, and they read
// back as zero and empty.
TEST(ModelFormat, Tag251KeepsSecondUvSetAndLightMaps) {
  auto bytes = game::WriteModel({SmallMesh()}, game::kModelTag251);
  std::string error;
  auto meshes = ReadMeshes(bytes, &error);
  ASSERT_EQ(meshes.size(), 1u) << error;
  const auto& m = meshes[0];
  EXPECT_STREQ(m.name, "Small");
  EXPECT_FLOAT_EQ(m.vertices[4].u2, 0.5f);
  EXPECT_FLOAT_EQ(m.vertices[4].v2, 0.75f);
  ASSERT_EQ(m.materials.size(), 2u);
  EXPECT_EQ(m.materials[0].texture, "cloth001.jpg");
  EXPECT_EQ(m.materials[0].translucent, 1);
  EXPECT_EQ(m.materials[0].shared, 0);
  EXPECT_EQ(m.materials[1].image.size(), 16u);
  EXPECT_EQ(m.materials[1].image[15], 16);
  // Without a texture name the flags read as untextured defaults.
  EXPECT_EQ(m.materials[1].translucent, 0);
  EXPECT_EQ(m.materials[1].shared, 1);
  EXPECT_EQ(game::WriteModel(meshes, game::kModelTag251), bytes);

  // The same mesh under the plain tag: the corner that held 0.5 in u2 now reads 0, and B's 16
  // image bytes are gone. The loss is silent, as neither writing nor reading reports an error.
  auto plain = game::WriteModel({SmallMesh()}, game::kModelTag3839);
  auto again = ReadMeshes(plain, &error);
  ASSERT_EQ(again.size(), 1u) << error;
  EXPECT_FLOAT_EQ(again[0].vertices[4].u2, 0.0f);
  EXPECT_TRUE(again[0].materials[1].image.empty());
}

// The reader rounds a vertex count down to whole triangles before it checks the materials. With 5
// corners only 3 remain, so B, which covers indices 3 to 5, no longer fits and the mesh is
// refused.
TEST(ModelFormat, VertexCountNotAMultipleOfThreeDropsTheRest) {
  auto bytes = game::WriteModel({SmallMesh()}, game::kModelTag3839);
  // Vertex count at block offset 62 (block starts at 8): 6 -> 5.
  bytes[8 + 62] = 5;
  // The second material then reaches past the one remaining triangle.
  std::string error;
  game::ModelMesh m;
  EXPECT_FALSE(game::ReadModelMesh(bytes.data(), bytes.size(), 0, m, error));
  // A count of 4 also rounds down to 3. Writing a single byte is enough, as the count is a small
  // little-endian integer whose upper bytes are zero.
  bytes[8 + 62] = 4;
  // Skips the file header (8), the block header (158), six vertices of 32 bytes and material A's
  // record (132), which lands on B's record at 490. Its triangle count lies 90 bytes in.
  size_t mat1 = 8 + 158 + 6 * 32 + 132;
  // With no triangles, B's range starts and ends at index 3, which is exactly the limit for 3
  // corners, so the mesh can be read again.
  bytes[mat1 + 90] = 0;  // second material: no triangles
  ASSERT_TRUE(game::ReadModelMesh(bytes.data(), bytes.size(), 0, m, error)) << error;
  EXPECT_EQ(m.vertices.size(), 3u);
}

// One way to damage a good file. The function changes the bytes in place and may also shorten
// them. The mesh index is the one to ask the reader for, and rows that leave it out get mesh 0.
struct Corruption {
  const char* what;
  std::function<void(std::vector<uint8_t>&)> apply;
  int mesh = 0;
};

// Copies the bytes because the fields are not aligned: the vertex count, for one, lies at 8 + 62 =
// 70. Nothing checks the position, so four bytes from it on must lie inside the vector.
void PutInt(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); }

TEST(ModelFormat, CorruptFilesAreRefusedWithAReason) {
  const size_t block = 8;
  // Material A's record, at 8 + 158 + 192 = 358. Within a record the name is at 0, the first index
  // at 86, the triangle count at 90 and the texture name at 94.
  const size_t mat0 = block + 158 + 6 * 32;
  // Each row spoils one field and leaves the rest valid. The row that raises the mesh count to 3
  // asks for mesh 2: the index is then within the count, but the file holds only one block, so the
  // reader has to notice that the blocks run out. The huge and negative values are there for sums
  // that could overflow or turn negative in a range check.
  const std::vector<Corruption> cases = {
      {"short header", [](auto& b) { b.resize(6); }},
      {"unknown tag", [](auto& b) { PutInt(b, 0, 1234); }},
      {"unreadable known tag", [](auto& b) { PutInt(b, 0, game::kModelTag2798); }},
      {"mesh count past the blocks", [](auto& b) { PutInt(b, 4, 3); }, 2},
      {"truncated block", [](auto& b) { b.resize(b.size() - 10); }},
      {"block size past the end", [=](auto& b) { PutInt(b, block, 1 << 30); }},
      {"block size below its header", [=](auto& b) { PutInt(b, block, 20); }},
      {"negative block size", [=](auto& b) { PutInt(b, block, -8); }},
      {"vertex count past the block", [=](auto& b) { PutInt(b, block + 62, 6000); }},
      {"huge vertex count", [=](auto& b) { PutInt(b, block + 62, 0x7FFFFFFF); }},
      {"negative vertex count", [=](auto& b) { PutInt(b, block + 62, -3); }},
      {"vertex offset past the block", [=](auto& b) { PutInt(b, block + 58, 0x7FFFFF00); }},
      {"material offset past the block", [=](auto& b) { PutInt(b, block + 66, 100000); }},
      {"material count past the block", [=](auto& b) { PutInt(b, block + 70, 50); }},
      {"material name without terminator", [=](auto& b) { std::memset(&b[mat0], 'x', 30); }},
      {"texture name without terminator", [=](auto& b) { std::memset(&b[mat0 + 94], 'y', 30); }},
      {"material range past the triangles", [=](auto& b) { PutInt(b, mat0 + 90, 9); }},
      {"negative first index", [=](auto& b) { PutInt(b, mat0 + 86, -3); }},
  };
  const auto good = game::WriteModel({SmallMesh()}, game::kModelTag3839);
  for (const Corruption& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case works on its own copy, so the damage of one row never carries over into the next.
    auto bytes = good;
    c.apply(bytes);
    std::string error;
    game::ModelMesh m;
    EXPECT_FALSE(game::ReadModelMesh(bytes.data(), bytes.size(), c.mesh, m, error));
    // A refusal has to come with a text, as callers have nothing else to report.
    EXPECT_FALSE(error.empty());
  }
  // A light map larger than its block, and one of absurd size.
  auto lm = game::WriteModel({SmallMesh()}, game::kModelTag251);
  // Material B in the layout with light maps, where the block header takes 162 bytes, a vertex 40
  // and a material 144: 8 + 162 + 240 + 144 = 554. The image width lies 136 bytes into the record
  // and the height 140.
  const size_t lmMat1 = 8 + 162 + 6 * 40 + 144;
  // A width of 64 with the height still 2 would need 64 * 2 * 4 = 512 bytes, but only 16 are
  // stored. The other two values are negative and far too large.
  for (int32_t side : {64, -1, 1 << 20}) {
    auto bytes = lm;
    PutInt(bytes, lmMat1 + 136, side);
    std::string error;
    game::ModelMesh m;
    EXPECT_FALSE(game::ReadModelMesh(bytes.data(), bytes.size(), 0, m, error)) << side;
  }
}

// Like a corruption row, but it also states the expected outcome. Asking for a piece of the error
// text proves that the intended check refused the file and not some other one on the way.
struct Boundary {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> apply;
    const char* refusal;  // part of the error, or nullptr when the file reads
};

// Every range the reader checks, ending exactly at its limit (read) and one
// byte or index past it (refused for that very range). The small mesh's
// block: header 158 bytes, 6 vertices of 32 from 158, two materials of 132
// from 350, so the block is 614 bytes and ends the file; material B covers
// indices 3 to 5 of 6.
TEST(ModelFormat, RangesEndingExactlyAtTheirLimitReadAndOnePastAreRefused) {
    const size_t block = 8;
    // Material B's record, at 8 + 350 + 132 = 490. The rows below change its first index at +86
    // and its triangle count at +90.
    const size_t mat1 = block + 350 + 132;
    // The limits in numbers: vertices moved to 422 end at 422 + 192 = 614, the block's end, and
    // from 423 they end at 615. In the first case the vertices overlay the material records, which
    // is accepted because the reader checks ranges and not whether they overlap. A block of 613
    // cuts the last byte off material B, which ends at 350 + 264 = 614. A first index of 4 makes B
    // end at 7, past the 6 corners.
    const std::vector<Boundary> cases = {
        {"block ends at the end of the file", [](auto&) {}, nullptr},
        {"block one byte past the file", [=](auto& b) { PutInt(b, block, 615); }, "bad size"},
        {"vertices end at the block's end", [=](auto& b) { PutInt(b, block + 58, 614 - 192); }, nullptr},
        {"vertices one byte past the block", [=](auto& b) { PutInt(b, block + 58, 614 - 191); },
         "vertex data runs past"},
        {"materials end at the block's end", [=](auto& b) { PutInt(b, block + 66, 350); }, nullptr},
        {"materials one byte past a shorter block", [=](auto& b) { PutInt(b, block, 613); },
         "material 1 runs past the mesh block"},
        {"material range ends at the last index", [=](auto& b) { PutInt(b, mat1 + 86, 3); }, nullptr},
        {"material range one index past", [=](auto& b) { PutInt(b, mat1 + 86, 4); }, "covers triangles"},
        {"material covers every triangle", [=](auto& b) {
             // From index 0, two triangles end at 6, just the number of corners. The range now
             // overlaps material A's, which the reader allows.
             PutInt(b, mat1 + 86, 0);
             PutInt(b, mat1 + 90, 2);
         }, nullptr},
        {"material one triangle too many", [=](auto& b) {
             // Three triangles from index 0 would need 9 corners, and the mesh has 6.
             PutInt(b, mat1 + 86, 0);
             PutInt(b, mat1 + 90, 3);
         }, "covers triangles"},
    };
    const auto good = game::WriteModel({SmallMesh()}, game::kModelTag3839);
    // Stops the test at once if the writer's layout changes, since the offsets above would then
    // hit other fields and the failures would mislead.
    ASSERT_EQ(good.size(), block + 614) << "the layout the cases are worked out for";
    for (const Boundary& c : cases) {
        SCOPED_TRACE(c.what);
        auto bytes = good;
        c.apply(bytes);
        std::string error;
        game::ModelMesh m;
        const bool read = game::ReadModelMesh(bytes.data(), bytes.size(), 0, m, error);
        if (c.refusal == nullptr) {
            EXPECT_TRUE(read) << error;
            // Reading must also give the complete mesh: a reader that returned true after dropping
            // corners or a material would fail here.
            EXPECT_EQ(m.vertices.size(), 6u);
            EXPECT_EQ(m.materials.size(), 2u);
        } else {
            EXPECT_FALSE(read);
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
        }
    }
}

// The counts, sides and fields the reader checks, at the last value inside
// and the first outside. Where reading the value inside would need a huge
// file, the row shows that it passes its own check and is refused by the
// next one instead.
TEST(ModelFormat, CountsSidesAndNamesAtTheirEdges) {
  // A mesh without corners or materials, whose block is the bare header of 158 bytes. Alone it
  // tests the smallest block allowed, and as the second of two it makes the reader step over the
  // first block to find it.
  game::ModelMesh empty;
  empty.SetName("Empty");
  const auto small = game::WriteModel({SmallMesh()}, game::kModelTag3839);
  const auto two = game::WriteModel({SmallMesh(), empty}, game::kModelTag3839);
  const auto bare = game::WriteModel({empty}, game::kModelTag3839);
  const auto lit = game::WriteModel({SmallMesh()}, game::kModelTag251);
  const size_t block = 8;
  const size_t mat0 = block + 158 + 6 * 32;
  const size_t litMat1 = block + 162 + 6 * 40 + 144;
  // The rows for the largest count show the order of the checks. Two corners over the limit are
  // first rounded away and so fail only for lack of data. Three over make one more whole triangle,
  // which the limit itself refuses.
  const int32_t corners = game::kMaxMeshCorners;
  // The largest side passes the size check and is then refused because its pixels are not in the
  // block. One more is refused as a bad size, before the amount of data matters.
  const int32_t side = game::kMaxLightMapSide;
  // Each row picks the file it starts from and the mesh it asks for. A name field has 30 bytes:
  // filling 29 leaves the final zero in place and reads, while filling all 30 leaves no
  // terminator. A light map cut to 1 pixel wide needs 1 * 2 * 4 = 8 of the 16 bytes present, so it
  // reads.
  struct Edge {
    const char* what;
    // Points at one of the files built above, which must outlive the table. The loop copies it
    // before applying the change.
    const std::vector<uint8_t>* base;
    int mesh;
    std::function<void(std::vector<uint8_t>&)> apply;
    const char* refusal;  // part of the error, or nullptr when the mesh reads
  } cases[] = {
      {"last mesh of one", &small, 0, [](auto&) {}, nullptr},
      {"mesh index equal to the count", &small, 1, [](auto&) {}, "not in the file"},
      {"last mesh of two", &two, 1, [](auto&) {}, nullptr},
      {"mesh index equal to two", &two, 2, [](auto&) {}, "not in the file"},
      {"negative mesh index", &small, -1, [](auto&) {}, "not in the file"},
      {"block of its header alone", &bare, 0, [](auto&) {}, nullptr},
      {"block one byte below its header", &bare, 0, [=](auto& b) { PutInt(b, block, 157); },
       "bad size"},
      {"most corners a mesh may claim", &small, 0, [=](auto& b) { PutInt(b, block + 62, corners); },
       "vertex data runs past"},
      {"two corners over, dropped as a broken triangle", &small, 0,
       [=](auto& b) { PutInt(b, block + 62, corners + 2); }, "vertex data runs past"},
      {"one triangle too many", &small, 0, [=](auto& b) { PutInt(b, block + 62, corners + 3); },
       "too many vertices"},
      {"material name of 29 bytes", &small, 0, [=](auto& b) { std::memset(&b[mat0], 'x', 29); },
       nullptr},
      {"material name of 30 bytes", &small, 0, [=](auto& b) { std::memset(&b[mat0], 'x', 30); },
       "without a terminator"},
      {"texture name of 29 bytes", &small, 0, [=](auto& b) { std::memset(&b[mat0 + 94], 'y', 29); },
       nullptr},
      {"texture name of 30 bytes", &small, 0, [=](auto& b) { std::memset(&b[mat0 + 94], 'y', 30); },
       "without a terminator"},
      {"light map 1 pixel wide", &lit, 0, [=](auto& b) { PutInt(b, litMat1 + 136, 1); }, nullptr},
      {"light map 0 pixels wide", &lit, 0, [=](auto& b) { PutInt(b, litMat1 + 136, 0); },
       "bad light-map size"},
      {"light map 0 pixels high", &lit, 0, [=](auto& b) { PutInt(b, litMat1 + 140, 0); },
       "bad light-map size"},
      {"widest light map", &lit, 0, [=](auto& b) { PutInt(b, litMat1 + 136, side); },
       "light map of material 1 runs past"},
      {"light map one pixel too wide", &lit, 0, [=](auto& b) { PutInt(b, litMat1 + 136, side + 1); },
       "bad light-map size"},
      {"tallest light map", &lit, 0, [=](auto& b) { PutInt(b, litMat1 + 140, side); },
       "light map of material 1 runs past"},
      {"light map one pixel too tall", &lit, 0, [=](auto& b) { PutInt(b, litMat1 + 140, side + 1); },
       "bad light-map size"},
  };
  for (const Edge& c : cases) {
    SCOPED_TRACE(c.what);
    auto bytes = *c.base;
    c.apply(bytes);
    std::string error;
    game::ModelMesh m;
    const bool read = game::ReadModelMesh(bytes.data(), bytes.size(), c.mesh, m, error);
    if (c.refusal == nullptr) {
      EXPECT_TRUE(read) << error;
    } else {
      EXPECT_FALSE(read);
      EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
    }
  }
}

// Gives each test a device without a window, a folder for model files and a silent scene log.
// Models and meshes made inside a test body are destroyed before TearDown releases the device, so
// whatever they hold of it is let go first.
class ModelFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device_ = platform::CreateHeadlessDevice(256, 256);
    ASSERT_NE(device_, nullptr);
    fs::create_directories(tmp_);
    game::SetSceneLog([](const char*) {});
  }
  void TearDown() override {
    // The log handler is set outside the fixture, so it has to be put back or it would stay in
    // force for the tests that follow.
    game::SetSceneLog(nullptr);
    // TearDown also runs after a failed assertion in SetUp, when there may be no device to
    // release.
    if (device_) device_->Release();
  }
  // The stream is a temporary that closes at the end of its statement, so the file is complete
  // before the path is returned. A second call with the same name replaces the file. A failed
  // write is not reported here and shows up only when the model is loaded.
  std::string WriteTmp(const std::string& name, const std::vector<uint8_t>& bytes) {
    fs::path p = tmp_ / name;
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return p.string();
  }
  IDirect3DDevice8* device_ = nullptr;
  fs::path tmp_ = fs::path(TARNVIK_TEST_TMP) / "scene";
};

TEST_F(ModelFileTest, BallModelParsesWithTheBallRadius) {
  game::ModelFile file;
  ASSERT_TRUE(file.SetDevice(device_));
  ASSERT_TRUE(file.Load((RunDir() / "data/models/balls/Ball29.EFF").c_str()));
  EXPECT_EQ(file.Format(), game::kModelTag3839);
  game::Mesh mesh;
  ASSERT_TRUE(file.ParseMesh(&mesh, 0));
  EXPECT_EQ(mesh.sphere, 1);
  float radius = 0;
  D3DXVECTOR3 centre;
  mesh.GetBounds(&centre, &radius);
  EXPECT_NEAR(radius, 29.0f, 0.05f);
  EXPECT_NEAR(centre.x, 0.0f, 0.01f);
  // The valid indices end one below the count, so asking for the count itself must fail.
  EXPECT_FALSE(file.ParseMesh(&mesh, file.MeshCount()));

  // The direction is neither of unit length nor at a right angle to up, on purpose. Its length is
  // the root of 0.09 + 1, so its y comes back as -0.3 / 1.044, about -0.287, and the up vector
  // comes back square to it.
  D3DXVECTOR3 pos(10, 29, -50), dir(0, -0.3f, 1), up(0, 1, 0);
  mesh.SetPlacement(&pos, &dir, &up);
  D3DXVECTOR3 p, d, u;
  mesh.GetPlacement(&p, &d, &u);
  EXPECT_FLOAT_EQ(p.z, -50.0f);
  EXPECT_NEAR(D3DXVec3Length(&d), 1.0f, 1e-5f);
  EXPECT_NEAR(d.y, -0.3f / std::sqrt(1.09f), 1e-5f);
  EXPECT_NEAR(D3DXVec3Dot(&d, &u), 0.0f, 1e-5f);
  mesh.Rotate(0.5f);
  // Turning the mesh must leave its position alone. The null arguments also show that a caller may
  // ask for the position only.
  mesh.GetPlacement(&p, nullptr, nullptr);
  EXPECT_FLOAT_EQ(p.z, -50.0f);
}

TEST_F(ModelFileTest, TexturesAreFoundThroughSearchFoldersAndShared) {
  game::ModelFile file;
  ASSERT_TRUE(file.SetDevice(device_));
  test_support::RunFolder runFolder;
  // The folders are given relative, with backslashes and capitals, while other tests reach the
  // same textures as data/textures/game. Both spellings have to lead to the same place.
  file.AddSearchPath("Data\\Textures\\game");
  file.AddSearchPath("Data\\Models\\Tables");
  ASSERT_TRUE(file.Load("pool_4x8.EFF"));
  game::Mesh mesh;
  ASSERT_TRUE(file.ParseMesh(&mesh, 0));
  // An assertion and not an expectation, because the lines below index the first two materials.
  ASSERT_GE(mesh.materialCount, 2);
  EXPECT_STREQ(mesh.materials[0].materialName, "Cloth");
  ASSERT_NE(mesh.materials[0].texture.Get(), nullptr);
  // Cloth and cushions share one texture with two references.
  EXPECT_EQ(mesh.materials[0].texture.Get(), mesh.materials[1].texture.Get());
  EXPECT_EQ(file.Textures()->RefCount(mesh.materials[0].texture.Id()), 2);
}

// Shows how the work is split: Load takes in whatever bytes the file has, and ParseMesh is where
// bad contents are refused. Load itself fails here only for a file that doesn't exist.
TEST_F(ModelFileTest, BadFilesFailWithoutCrashing) {
  game::ModelFile file;
  ASSERT_TRUE(file.SetDevice(device_));
  auto good = game::WriteModel({SmallMesh()}, game::kModelTag3839);
  auto bad = good;
  PutInt(bad, 8 + 62, 6000);
  game::Mesh mesh;
  ASSERT_TRUE(file.Load(WriteTmp("bad.eff", bad).c_str()));
  EXPECT_FALSE(file.ParseMesh(&mesh, 0));
  EXPECT_FALSE(file.LastError().empty());

  // A tag that is known but can't be parsed is still reported by Format, so a caller can tell it
  // from an unknown one.
  PutInt(bad, 0, game::kModelTag3086);
  ASSERT_TRUE(file.Load(WriteTmp("old.eff", bad).c_str()));
  EXPECT_EQ(file.Format(), game::kModelTag3086);
  EXPECT_FALSE(file.ParseMesh(&mesh, 0));
  // An unknown tag makes Format return 1, and so does the two-byte file below, which is too short
  // to hold a tag at all.
  PutInt(bad, 0, 77);
  ASSERT_TRUE(file.Load(WriteTmp("odd.eff", bad).c_str()));
  EXPECT_EQ(file.Format(), 1);
  ASSERT_TRUE(file.Load(WriteTmp("tiny.eff", {1, 2}).c_str()));
  EXPECT_EQ(file.Format(), 1);
  EXPECT_FALSE(file.ParseMesh(&mesh, 0));
  EXPECT_FALSE(file.Load("no_such_model.eff"));

  // A texture named with a way out of the folders is not looked up.
  auto escape = SmallMesh();
  // The mesh still parses and only the texture stays null, so a texture that isn't loaded does not
  // fail the whole model. The name is 19 characters long and fits the 30-byte field.
  escape.materials[0].texture = "../../../etc/passwd";
  ASSERT_TRUE(
      file.Load(WriteTmp("escape.eff", game::WriteModel({escape}, game::kModelTag3839)).c_str()));
  ASSERT_TRUE(file.ParseMesh(&mesh, 0));
  EXPECT_EQ(mesh.materials[0].texture.Get(), nullptr);
}

TEST_F(ModelFileTest, RenderLeavesOutPartsWhollyOutsideTheView) {
  // SmallMesh: material A spans x 0..2, y 0..4, z -2..0; B x 3..5, y 6..10, z -5..-3.
  game::ModelFile file;
  ASSERT_TRUE(file.SetDevice(device_));
  ASSERT_TRUE(file.Load(
      WriteTmp("small.eff", game::WriteModel({SmallMesh()}, game::kModelTag251)).c_str()));
  game::Mesh mesh;
  ASSERT_TRUE(file.ParseMesh(&mesh, 0));
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // With an identity view and, at first, an unmoved mesh, the numbers of the projection box can be
  // read directly as mesh coordinates.
  device_->SetTransform(D3DTS_VIEW, &identity);
  struct Case {
    const char* what;
    float left, right, bottom, top, zNear, zFar;
    uint64_t draws;
  };
  // The boxes are cut to pass between the parts. A right edge at 2.5 lies between A's end at 2 and
  // B's start at 3, and a bottom at 5 lies between A's top at 4 and B's lowest point at 6. A left
  // edge at 2 only touches A, which still counts as in view. A far plane at -6 leaves out both, as
  // their z runs from -5 to 0.
  const Case cases[] = {
      {"both in view", -1, 6, -1, 11, -10, 10, 2},
      {"A alone", -1, 2.5f, -1, 5, -10, 10, 1},
      {"B alone", 2.9f, 6, 5, 11, -10, 10, 1},
      {"A touching the left edge, B outside", 2, 2.5f, -1, 5, -10, 10, 1},
      {"both to the right", 10, 20, -1, 11, -10, 10, 0},
      {"both behind the near plane", -1, 6, -1, 11, 1, 10, 0},
      {"both past the far plane", -1, 6, -1, 11, -10, -6, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    D3DXMATRIX box;
    D3DXMatrixOrthoOffCenterLH(&box, c.left, c.right, c.bottom, c.top, c.zNear, c.zFar);
    device_->SetTransform(D3DTS_PROJECTION, &box);
    // The device's counters keep running, so the draws of one call are the difference between two
    // readings.
    platform::DrawCounters before, after;
    platform::GetDrawCounters(device_, &before);
    mesh.Render(0);
    platform::GetDrawCounters(device_, &after);
    EXPECT_EQ(after.drawCalls - before.drawCalls, c.draws);
  }
  // The parts are placed by the world matrix: moved 12 to the right, both are in a view of x 10..20.
  D3DXMATRIX box;
  D3DXMatrixOrthoOffCenterLH(&box, 10, 20, -1, 11, -10, 10);
  device_->SetTransform(D3DTS_PROJECTION, &box);
  // Moved by 12, A spans x 12 to 14 and B 15 to 17. The same box drew nothing in the table above,
  // so the two draws show that the test uses the placed bounds and not those in the file.
  D3DXMatrixTranslation(&mesh.world, 12, 0, 0);
  platform::DrawCounters before, after;
  platform::GetDrawCounters(device_, &before);
  mesh.Render(0);
  platform::GetDrawCounters(device_, &after);
  EXPECT_EQ(after.drawCalls - before.drawCalls, 2u);
}

TEST_F(ModelFileTest, RenderDrawsEachMaterialInItsPasses) {
  // SmallMesh: material A translucent and textured (kind 0), B opaque (kind 4).
  game::ModelFile file;
  ASSERT_TRUE(file.SetDevice(device_));
  ASSERT_TRUE(file.Load(
      WriteTmp("small.eff", game::WriteModel({SmallMesh()}, game::kModelTag251)).c_str()));
  game::Mesh mesh;
  ASSERT_TRUE(file.ParseMesh(&mesh, 0));
  ASSERT_NE(mesh.materials[1].lightMap, nullptr);
  // A view that holds the whole mesh.
  D3DXMATRIX identity, box;
  D3DXMatrixIdentity(&identity);
  D3DXMatrixOrthoOffCenterLH(&box, -1, 6, -1, 11, -10, 10);
  device_->SetTransform(D3DTS_VIEW, &identity);
  device_->SetTransform(D3DTS_PROJECTION, &box);
  // Returns how many draw calls one pass makes. Passes 1 and 2 divide the materials between them,
  // while 0 and 3 each draw both.
  auto drawn = [&](int pass) {
    platform::DrawCounters before, after;
    platform::GetDrawCounters(device_, &before);
    mesh.Render(pass);
    platform::GetDrawCounters(device_, &after);
    return after.drawCalls - before.drawCalls;
  };
  EXPECT_EQ(drawn(0), 2u);
  EXPECT_EQ(drawn(1), 1u);  // opaque only
  EXPECT_EQ(drawn(2), 1u);  // translucent only
  EXPECT_EQ(drawn(3), 2u);
  // Changed in memory after parsing, so only the drawing code is tested. B drops out and
  // translucent A remains, which makes the next check worthwhile: blending must be off again after
  // a part that blends.
  mesh.materials[1].blendKind = 7;  // unknown kinds are not drawn
  EXPECT_EQ(drawn(0), 1u);
  // Starts at 1 so that the 0 expected below must come from the device.
  DWORD blend = 1;
  device_->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
  EXPECT_EQ(blend, 0u);
}

// The size cap at its edge: a file of exactly the cap is read (its header
// is a good one, its meshes are holes), one byte more is refused unread.
TEST_F(ModelFileTest, FileSizeCapHoldsAtItsEdge) {
  game::ModelFile file;
  ASSERT_TRUE(file.SetDevice(device_));
  const auto small = game::WriteModel({SmallMesh()}, game::kModelTag3839);
  for (uintmax_t extra : {0, 1}) {
    SCOPED_TRACE(extra);
    // Written anew in each round, then stretched to the size under test. The added bytes read as
    // zeros, and the small mesh at the front stays intact.
    const std::string path = WriteTmp("capped.eff", small);
    fs::resize_file(path, game::ModelFile::kMaxModelBytes + extra);  // sparse: no disk used
    EXPECT_EQ(file.Load(path.c_str()), extra == 0) << file.LastError();
    game::Mesh mesh;
    // In the second round the same object still has a successful load behind it. ParseMesh must
    // fail too, so a refused load may not leave the earlier model in use.
    EXPECT_EQ(file.ParseMesh(&mesh, 0), extra == 0) << file.LastError();
    fs::remove(path);
  }
}

TEST_F(ModelFileTest, SearchPathsAreLimitedToTwenty) {
  game::ModelFile file;
  // Each folder ends in a slash, which the list strips. Of the 25 offered only 20 are kept, and
  // the empty path after them doesn't change the count.
  for (int i = 0; i < 25; ++i) file.AddSearchPath(("folder" + std::to_string(i) + "/").c_str());
  file.AddSearchPath("");
  EXPECT_EQ(file.SearchPathCount(), 20);
  EXPECT_NE(file.SearchPath(0).back(), '/');
  file.AddSearchPath("C:\\games");
}

// Shared vertices: what the buffers hold, read back through the index buffer.

// Every corner as the mesh's buffers give it back (all ten floats).
std::vector<game::ModelVertex> CornersOf(game::Mesh& mesh, D3DFORMAT* format = nullptr) {
  std::vector<game::ModelVertex> out;
  if (mesh.vertexBuffer == nullptr || mesh.indexBuffer == nullptr) return out;
  D3DINDEXBUFFER_DESC desc{};
  // The buffer's own format decides whether an index takes 4 or 2 bytes. Reading with the wrong
  // width would join or split indices.
  mesh.indexBuffer->GetDesc(&desc);
  if (format) *format = desc.Format;
  BYTE* v = nullptr;
  BYTE* ix = nullptr;
  EXPECT_EQ(mesh.vertexBuffer->Lock(0, 0, &v, 0), D3D_OK);
  EXPECT_EQ(mesh.indexBuffer->Lock(0, 0, &ix, 0), D3D_OK);
  for (int i = 0; i < mesh.triangleCount * 3; ++i) {
    uint32_t index = 0;
    if (desc.Format == D3DFMT_INDEX32) {
      std::memcpy(&index, ix + 4 * i, 4);
    } else {
      uint16_t i16 = 0;
      std::memcpy(&i16, ix + 2 * i, 2);
      index = i16;
    }
    EXPECT_LT(index, uint32_t(mesh.vertexCount));
    game::ModelVertex c;
    // The stride steps from vertex to vertex, and the copy takes a whole ModelVertex, so the
    // layout in the buffer has to match that struct.
    std::memcpy(&c, v + size_t(index) * game::Mesh::kVertexStride, sizeof(c));
    out.push_back(c);
  }
  mesh.indexBuffer->Unlock();
  mesh.vertexBuffer->Unlock();
  return out;
}

// Stricter than comparing floats: 0 and -0 count as different, and a NaN equals itself if its bits
// are the same. This is the same rule that the welding is tested for.
bool SameBits(const game::ModelVertex& a, const game::ModelVertex& b) {
  return std::memcmp(&a, &b, sizeof(a)) == 0;
}

game::ModelVertex Corner(float x, float y, float z, float u = 0) {
  game::ModelVertex v;
  v.x = x;
  v.y = y;
  v.z = z;
  v.ny = 1;
  v.u = u;
  return v;
}

TEST(WeldVertices, SharesOnlyBitEqualCorners) {
  game::WeldedVertices w;
  // Empty input gives empty lists. The same object is used again below, so the function must
  // replace its contents and not add to them.
  game::WeldVertices({}, w);
  EXPECT_TRUE(w.vertices.empty());
  EXPECT_TRUE(w.indices.empty());

  // Two triangles of a quad share an edge; a corner differing only in its
  // texture coordinate, or in the sign of a zero, stays its own vertex.
  std::vector<game::ModelVertex> corners = {
      Corner(0, 0, 0), Corner(1, 0, 0), Corner(1, 0, 1),
      Corner(0, 0, 0), Corner(1, 0, 1), Corner(0, 0, 1),
      Corner(0, 0, 0, 0.5f), Corner(-0.0f, 0, 0), Corner(5, 5, 5),
      Corner(5, 5, 5), Corner(5, 5, 5), Corner(5, 5, 5)};  // degenerate: one vertex
  game::WeldVertices(corners, w);
  ASSERT_EQ(w.indices.size(), corners.size());
  EXPECT_EQ(w.vertices.size(), 7u);
  // Vertices are numbered in order of first appearance. The second triangle reuses 0 and 2 and
  // adds 3, the changed texture coordinate becomes 4, the negative zero 5, and the point (5, 5, 5)
  // is 6 for all four of its corners: 7 vertices for 12 corners.
  EXPECT_EQ((std::vector<uint32_t>(w.indices.begin(), w.indices.begin() + 9)),
            (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6}));
  for (size_t i = 0; i < corners.size(); ++i) EXPECT_TRUE(SameBits(w.vertices[w.indices[i]], corners[i])) << i;
}

// Every generated model, parsed: each triangle's corners come back exactly as
// the file has them, through fewer vertices; the physics sees the same
// triangles; bounds are the file's.
TEST_F(ModelFileTest, SharedVerticesKeepEveryCornerOfEveryModel) {
  game::ModelFile file;
  ASSERT_TRUE(file.SetDevice(device_));
  // Summed over all models, so the last check is about the set as a whole. A single model may
  // share few corners or none.
  size_t corners = 0, vertices = 0;
  for (const fs::path& f : ModelFiles()) {
    SCOPED_TRACE(f.string());
    std::string error;
    auto meshes = ReadMeshes(ReadAll(f), &error);
    ASSERT_FALSE(meshes.empty()) << error;
    ASSERT_TRUE(file.Load(f.c_str()));
    for (size_t k = 0; k < meshes.size(); ++k) {
      game::Mesh mesh;
      ASSERT_TRUE(file.ParseMesh(&mesh, int(k)));
      const auto& want = meshes[k].vertices;
      auto got = CornersOf(mesh);
      ASSERT_EQ(got.size(), want.size());
      // Compares position by position, so welding may change neither the order of the triangles
      // nor that of the corners within them.
      for (size_t i = 0; i < want.size(); ++i) ASSERT_TRUE(SameBits(got[i], want[i])) << i;
      auto positions = mesh.TriangleCorners();
      ASSERT_EQ(positions.size(), want.size());
      // The limits start far outside the range of the models, so the first corner replaces all of
      // them.
      float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
      for (size_t i = 0; i < want.size(); ++i) {
        ASSERT_EQ(positions[i].x, want[i].x);
        ASSERT_EQ(positions[i].y, want[i].y);
        ASSERT_EQ(positions[i].z, want[i].z);
        const float p[3] = {want[i].x, want[i].y, want[i].z};
        for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], p[a]), hi[a] = std::max(hi[a], p[a]);
      }
      EXPECT_EQ(mesh.boundsMin.x, lo[0]);
      EXPECT_EQ(mesh.boundsMax.z, hi[2]);
      EXPECT_LE(mesh.vertexCount, int(want.size()));
      corners += want.size();
      vertices += size_t(mesh.vertexCount);
    }
  }
  // Smooth solids share most corners.
  EXPECT_LT(vertices * 2, corners);
}

// Meshes at the edges: more vertices than 16-bit indices reach, no
// triangles, and triangles with all corners equal. Each draws (or not)
// within its buffers.
TEST_F(ModelFileTest, IndexSizeFollowsTheVertexCountAndEmptyMeshesDrawNothing) {
  // The counts sit around the 16-bit limit. 21846 triangles of distinct corners need 65538
  // vertices and so 32-bit indices, while 21845 need 65535 and still fit 16 bits. 30000 triangles
  // have 90000 corners but only 150 different ones, which shows that the width follows the
  // vertices and not the corners.
  struct Case {
    const char* what;
    int triangles;
    bool distinct;  // every corner its own vertex, else a strip of shared ones
    D3DFORMAT format;
  };
  const Case cases[] = {
      {"distinct corners past 16 bits", 21846, true, D3DFMT_INDEX32},
      {"distinct corners at 16 bits", 21845, true, D3DFMT_INDEX16},
      {"many corners, few vertices", 30000, false, D3DFMT_INDEX16},
      {"no triangles", 0, true, D3DFMT_UNKNOWN},
  };
  game::ModelFile file;
  ASSERT_TRUE(file.SetDevice(device_));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game::ModelMesh m;
    for (int t = 0; t < c.triangles; ++t)
      for (int k = 0; k < 3; ++k)
        m.vertices.push_back(c.distinct ? Corner(float(t), float(k), 0) : Corner(float(t % 50), float(k), 0));
    game::ModelMaterial mat;
    mat.name = "M";
    mat.triangleCount = c.triangles;
    m.materials = {mat};
    ASSERT_TRUE(file.Load(WriteTmp("edge.eff", game::WriteModel({m}, game::kModelTag3839)).c_str()));
    game::Mesh mesh;
    ASSERT_TRUE(file.ParseMesh(&mesh, 0)) << file.LastError();
    EXPECT_EQ(mesh.triangleCount, c.triangles);
    platform::DrawCounters before, after;
    platform::GetDrawCounters(device_, &before);
    mesh.Render(0);
    platform::GetDrawCounters(device_, &after);
    // Without triangles nothing may be drawn, and the comparison of buffers and formats below is
    // skipped.
    if (c.triangles == 0) {
      EXPECT_EQ(after.drawCalls, before.drawCalls);
      EXPECT_TRUE(mesh.TriangleCorners().empty());
      continue;
    }
    EXPECT_EQ(after.drawCalls - before.drawCalls, 1u);
    EXPECT_EQ(after.primitives - before.primitives, uint64_t(c.triangles));
    D3DFORMAT format = D3DFMT_UNKNOWN;
    auto got = CornersOf(mesh, &format);
    EXPECT_EQ(format, c.format);
    ASSERT_EQ(got.size(), m.vertices.size());
    for (size_t i = 0; i < got.size(); ++i) ASSERT_TRUE(SameBits(got[i], m.vertices[i])) << i;
    EXPECT_EQ(mesh.vertexCount, c.distinct ? c.triangles * 3 : 150);
  }
  // Degenerate triangles (all corners one point) share one vertex and still draw.
  game::ModelMesh flat;
  for (int i = 0; i < 6; ++i) flat.vertices.push_back(Corner(1, 2, 3));
  ASSERT_TRUE(file.Load(WriteTmp("flat.eff", game::WriteModel({flat}, game::kModelTag3839)).c_str()));
  game::Mesh mesh;
  ASSERT_TRUE(file.ParseMesh(&mesh, 0));
  EXPECT_EQ(mesh.vertexCount, 1);
  EXPECT_EQ(mesh.TriangleCorners().size(), 6u);
  float radius = -1;
  // The centre may be left out. The radius starts at -1 so that the 0 must have been written by
  // the call, six corners on one point having no extent.
  mesh.GetBounds(nullptr, &radius);
  EXPECT_EQ(radius, 0.0f);
}

// The ball's coarser forms: each keeps the ball's outline, and the form
// drawn gets coarser as the ball gets smaller on screen, never past the
// pixel tolerance.
TEST_F(ModelFileTest, BallFormsFollowTheBallsSizeOnScreen) {
  game::ModelFile file;
  ASSERT_TRUE(file.SetDevice(device_));
  for (const char* name : {"Ball29.EFF", "Ball34.EFF"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(file.Load((RunDir() / "data/models/balls" / name).c_str()));
    game::Mesh ball;
    ASSERT_TRUE(file.ParseMesh(&ball, 0));
    ASSERT_GE(file.MeshCount(), 2);
    // The first mesh in the file is the ball and the following ones are its coarser forms. They
    // are added in file order, which has to run from fine to coarse, as the rising errors below
    // require.
    for (int k = 1; k < file.MeshCount(); ++k) ASSERT_TRUE(file.ParseDetail(&ball, k)) << k;
    ASSERT_EQ(ball.details.size(), size_t(file.MeshCount() - 1));
    float radius = 0;
    ball.GetBounds(nullptr, &radius);
    for (size_t k = 0; k < ball.details.size(); ++k) {
      const game::MeshDetail& d = ball.details[k];
      EXPECT_GT(d.error, 0.0f);
      EXPECT_LT(d.error, radius * 0.1f);
      if (k > 0) {
        EXPECT_GT(d.error, ball.details[k - 1].error);
      }
      EXPECT_LT(d.vertexCount, ball.vertexCount);
      ASSERT_EQ(d.firstIndex.size(), size_t(ball.materialCount));
    }

    // A camera looking down +z from the origin, 60 degrees of view on 768 rows.
    game::Camera camera;
    camera.SetProjection(1.0471976f, 0.80285150f, 0.0001f, 100.0f);
    camera.SetView(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0, 1, 0));
    device_->SetTransform(D3DTS_VIEW, &camera.ViewMatrix());
    device_->SetTransform(D3DTS_PROJECTION, &camera.ProjectionMatrix());
    // Pixels covered by one unit at distance 1: the projection scales y to the range -1 to 1, and
    // half of the 768 rows is 384. Dividing by a distance gives the pixels there. For an m[1][1]
    // of 1.73 that is about 665, or 1.7 pixels per unit at a distance of 400.
    const float perUnitAtOne = camera.ProjectionMatrix().m[1][1] * 384.0f;
    int last = 0;
    // The distances must rise, because each chosen form is compared with the one before. At zero
    // or behind the camera there is no useful size on screen, and the full ball is expected.
    for (float distance : {-100.0f, 0.0f, 300.0f, 400.0f, 800.0f, 1200.0f, 2000.0f, 4000.0f, 9000.0f}) {
      SCOPED_TRACE(distance);
      D3DXVECTOR3 at(0, 0, distance), dir(0, 0, 1), up(0, 1, 0);
      ball.SetPlacement(&at, &dir, &up);
      // The choice depends on where the ball is, so it has to follow SetPlacement and come before
      // Render.
      ball.ChooseDetail(camera.ViewMatrix(), camera.ProjectionMatrix(), 768.0f);
      if (distance <= 0) {
        EXPECT_EQ(ball.detail, 0);
        continue;
      }
      EXPECT_GE(ball.detail, last);
      last = ball.detail;
      // Form 0 is the ball itself, so form n is entry n - 1 of the details. The chosen form may be
      // off by at most one pixel, and the next coarser one must be off by more. Together the two
      // checks pin down the coarsest form allowed.
      if (ball.detail > 0) {
        EXPECT_LE(ball.details[size_t(ball.detail) - 1].error * perUnitAtOne / distance, 1.0f);
      }
      if (size_t(ball.detail) < ball.details.size()) {
        EXPECT_GT(ball.details[size_t(ball.detail)].error * perUnitAtOne / distance, 1.0f);
      }
      // Each form draws its own triangles within its own buffers.
      platform::DrawCounters before, after;
      platform::GetDrawCounters(device_, &before);
      ball.Render(3);
      platform::GetDrawCounters(device_, &after);
      EXPECT_EQ(after.drawCalls - before.drawCalls, 1u);
      const uint64_t triangles =
          ball.detail == 0 ? uint64_t(ball.triangleCount)
                           : uint64_t(ball.details[size_t(ball.detail) - 1].indexCount[0] / 3);
      EXPECT_EQ(after.primitives - before.primitives, triangles);
    }
    // The nearest ball of play is drawn whole; far ones in the coarsest form.
    EXPECT_EQ(last, int(ball.details.size()));
    // The physics and the bounds see only the ball itself.
    EXPECT_EQ(ball.TriangleCorners().size(), size_t(ball.triangleCount) * 3);
  }

  // A form that does not fit is refused: another material count, or a mesh that is not a ball.
  game::ModelMesh two = SmallMesh();
  // Two meshes for the refusals: a ball with two materials, and one with a single material
  // stretched over both triangles so that the file itself stays valid.
  two.sphere = 1;
  game::ModelMesh one = SmallMesh();
  one.materials.pop_back();
  one.materials[0].triangleCount = 2;
  ASSERT_TRUE(file.Load(WriteTmp("forms.eff", game::WriteModel({two, one}, game::kModelTag3839)).c_str()));
  game::Mesh mesh;
  ASSERT_TRUE(file.ParseMesh(&mesh, 0));
  // Mesh 1 has one material where the ball has two, and index 2 is past the end of the file. Mesh
  // 0 matches its own material count and is accepted as a form.
  EXPECT_FALSE(file.ParseDetail(&mesh, 1));
  EXPECT_FALSE(file.ParseDetail(&mesh, 2));
  EXPECT_TRUE(file.ParseDetail(&mesh, 0));
  mesh.sphere = 0;
  EXPECT_FALSE(file.ParseDetail(&mesh, 0));
  // Only the accepted form was added; the three refusals left the list as it was.
  EXPECT_EQ(mesh.details.size(), 1u);
  // Parsing the mesh again drops its forms.
  ASSERT_TRUE(file.ParseMesh(&mesh, 1));
  EXPECT_TRUE(mesh.details.empty());
  EXPECT_EQ(mesh.detail, 0);
}

// Geometry of the table models against the catalogue.

struct Tri {
  game::ModelVertex v[3];
};

// Gathers the triangles of every material with this name, in file order. An unknown name gives an
// empty list, for which Covers is false and WallSpan is 0. The index is not checked here, as the
// reader has already refused ranges that leave the mesh.
std::vector<Tri> MaterialTriangles(const game::ModelMesh& m, const std::string& name) {
  std::vector<Tri> out;
  for (const auto& mat : m.materials) {
    if (mat.name != name) continue;
    for (int t = 0; t < mat.triangleCount; ++t) {
      Tri tri;
      for (int k = 0; k < 3; ++k) tri.v[k] = m.vertices[size_t(mat.firstIndex + 3 * t + k)];
      out.push_back(tri);
    }
  }
  return out;
}

// True when the vertical line through (x, z) crosses one of the triangles.
bool Covers(const std::vector<Tri>& tris, float x, float z) {
  for (const Tri& t : tris) {
    auto side = [&](int a, int b) {
      return (t.v[b].x - t.v[a].x) * (z - t.v[a].z) - (t.v[b].z - t.v[a].z) * (x - t.v[a].x);
    };
    float s0 = side(0, 1), s1 = side(1, 2), s2 = side(2, 0);
    if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) return true;
  }
  return false;
}

// Length of the union of vertical-wall z spans lying on x = x0 (or x spans on z = z0).
float WallSpan(const std::vector<Tri>& tris, float fixed, bool onX, float from, float to) {
  std::vector<std::pair<float, float>> spans;
  for (const Tri& t : tris) {
    bool on = true;
    float lo = 1e9f, hi = -1e9f;
    for (const auto& v : t.v) {
      float f = onX ? v.x : v.z, run = onX ? v.z : v.x;
      if (std::fabs(f - fixed) > 0.05f) on = false;
      lo = std::min(lo, run);
      hi = std::max(hi, run);
    }
    // Spans that only touch the range at an end are left out, as they would add no length.
    if (on && std::min(hi, to) > std::max(lo, from))
      spans.push_back({std::max(lo, from), std::min(hi, to)});
  }
  // The sweep below needs the spans in order of their start. With 0 to 4, 2 to 6 and 8 to 9 it
  // adds 4, then 2, then 1, which makes 7 and leaves out the gap.
  std::sort(spans.begin(), spans.end());
  float covered = 0, end = from;
  for (auto [a, b] : spans) {
    if (b <= end) continue;
    covered += b - std::max(a, end);
    end = b;
  }
  return covered;
}

TEST(TableModels, ClothCushionsJawsAndPocketsFollowTheCatalogue) {
  rules::TableCatalog catalog;
  for (int type = 0; type < rules::kTableTypeCount; ++type) {
    SCOPED_TRACE("table type " + std::to_string(type));
    char name[rules::kModelNameBytes] = {};
    ASSERT_TRUE(catalog.GetModelName(type, name, sizeof(name)));
    rules::TableGeometry g;
    ASSERT_TRUE(catalog.GetGeometry(type, &g));
    std::string error;
    auto meshes = ReadMeshes(ReadAll(RunDir() / "data/models/tables" / name), &error);
    ASSERT_EQ(meshes.size(), 1u) << error;
    const auto& m = meshes[0];
    ASSERT_FALSE(m.materials.empty());
    EXPECT_EQ(m.materials[0].name, "Cloth");

    auto cloth = MaterialTriangles(m, "Cloth");
    for (const Tri& t : cloth)
      for (const auto& v : t.v) ASSERT_FLOAT_EQ(v.y, 800.0f);
    EXPECT_TRUE(Covers(cloth, 0, 0));
    // Points 2 inside the edge must be covered and points 8 beyond it must not, so the cloth has
    // to end somewhere between the two. On tables with pockets the corner point is moved 200 along
    // the side, away from the opening in the corner.
    EXPECT_TRUE(Covers(cloth, g.HalfWidth - 2, g.HalfLength * 0.5f));
    EXPECT_TRUE(
        Covers(cloth, -g.HalfWidth + 2, -g.HalfLength + 2 + (g.CaptureRadius > 0 ? 200 : 0)));
    EXPECT_FALSE(Covers(cloth, g.HalfWidth + 8, g.HalfLength * 0.5f));
    EXPECT_FALSE(Covers(cloth, g.HalfWidth * 0.5f, g.HalfLength + 8));

    auto cushion = MaterialTriangles(m, "Cushion");
    // A capture radius above zero marks a table with pockets. The cloth must then be open at all
    // six pocket centres.
    if (g.CaptureRadius > 0) {
      for (int p = 0; p < 6; ++p) EXPECT_FALSE(Covers(cloth, g.PocketX[p], g.PocketZ[p])) << p;
      // Side and end cushion noses along the catalogue's lines.
      float side = g.CornerJawSideZ - g.SideMouthZ;
      EXPECT_NEAR(WallSpan(cushion, g.HalfWidth, true, g.SideMouthZ, g.CornerJawSideZ), side, 1.0f);
      EXPECT_NEAR(WallSpan(cushion, -g.HalfWidth, true, -g.CornerJawSideZ, -g.SideMouthZ), side,
                  1.0f);
      EXPECT_NEAR(WallSpan(cushion, g.HalfLength, false, -g.CornerJawEndX, g.CornerJawEndX),
                  2 * g.CornerJawEndX, 1.0f);
      // No cushion across a pocket mouth.
      EXPECT_NEAR(WallSpan(cushion, g.HalfWidth, true, -g.SideMouthZ + 1, g.SideMouthZ - 1), 0,
                  0.5f);
      // The middle-pocket jaw starts at the cushion's end.
      bool jaw = false;
      // Looks for a cushion corner exactly where the straight part ends at the middle pocket, at
      // cloth height.
      for (const Tri& t : cushion)
        for (const auto& v : t.v)
          if (std::fabs(v.x - g.HalfWidth) < 0.05f && std::fabs(v.z - g.SideMouthZ) < 0.05f &&
              std::fabs(v.y - 800) < 0.05f)
            jaw = true;
      EXPECT_TRUE(jaw);
    } else {
      // Without pockets the cloth reaches into the corner, and the side cushion runs the full
      // length without a gap.
      EXPECT_TRUE(Covers(cloth, g.HalfWidth - 2, g.HalfLength - 2));
      EXPECT_NEAR(WallSpan(cushion, g.HalfWidth, true, -g.HalfLength, g.HalfLength),
                  2 * g.HalfLength, 1.0f);
    }
    // Rail tops reach the table's outer edge at the rail height.
    auto rail = MaterialTriangles(m, "Rail");
    float maxX = 0, maxZ = 0;
    for (const Tri& t : rail)
      for (const auto& v : t.v) {
        // Only corners at the height of the rail top count, so a lower part that sticks out
        // further can't stand in for it. If there are none at that height, the maximum stays 0 and
        // the check fails.
        if (std::fabs(v.y - (800 + g.RailHeight)) > 0.05f) continue;
        maxX = std::max(maxX, v.x);
        maxZ = std::max(maxZ, v.z);
      }
    EXPECT_NEAR(maxX, g.RailHalfWidth, 0.05f);
    EXPECT_NEAR(maxZ, g.RailHalfLength, 0.05f);
  }
}

}  // namespace
