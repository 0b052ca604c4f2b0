#include <cstring>

#include "outside/lumetra/lumetra.h"
#include "tests/platform/render_fixture.h"

namespace testing_gfx {
namespace {

using LumetraTest = RenderTest;

// The start of a settings record: the display mode, then the reserved int.
struct RecordStart {
  D3DDISPLAYMODE mode;
  int32_t reserved;
  char rest[64];
};

TEST_F(LumetraTest, FactoryAnswersOnlyItsIdentifiers) {
  lumetra::Direct3DInterface* unit = nullptr;
  ASSERT_EQ(lumetra::CreateDirect3DInterface(lumetra::IID_Direct3DInterface, &unit), S_OK);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->GetDevice(), nullptr);
  EXPECT_EQ(unit->Release(), 0u);
  unit = reinterpret_cast<lumetra::Direct3DInterface*>(0x1);
  EXPECT_EQ(lumetra::CreateDirect3DInterface(IID_IClassFactory, &unit), E_NOINTERFACE);
  EXPECT_EQ(unit, nullptr);
}

TEST_F(LumetraTest, InitUsesAnOfferedModeOrWritesBackTheDesktop) {
  lumetra::Direct3DInterface* unit = nullptr;
  ASSERT_EQ(lumetra::CreateDirect3DInterface(lumetra::IID_Direct3DInterface, &unit), S_OK);
  int count = 0;
  ASSERT_EQ(unit->GetModeCount(&count), S_OK);
  ASSERT_EQ(count, 1);  // a plain window offers its own size only
  D3DDISPLAYMODE modes[1];
  ASSERT_EQ(unit->GetModes(modes), S_OK);
  EXPECT_EQ(modes[0].Width, static_cast<UINT>(kSize));
  char name[lumetra::kModeNameSize];
  ASSERT_EQ(unit->GetModeName(0, name), S_OK);
  EXPECT_STREQ(name, "128 x 128, 32 bit, 60 Hz");
  EXPECT_EQ(unit->GetModeName(1, name), E_INVALIDARG);

  struct Case {
    const char* what;
    D3DDISPLAYMODE stored;
  } cases[] = {{"zero", {0, 0, 0, D3DFMT_UNKNOWN}},
               {"not offered", {1600, 1200, 75, D3DFMT_X8R8G8B8}},
               {"offered", modes[0]}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordStart record{};
    record.mode = c.stored;
    record.reserved = 77;
    ASSERT_EQ(unit->Init(window_, window_, 1, record.reserved, &record, 0), S_OK);
    IDirect3DDevice8* device = unit->GetDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(std::memcmp(&record.mode, &modes[0], sizeof(D3DDISPLAYMODE)), 0);
    EXPECT_EQ(record.reserved, 77);
    D3DDISPLAYMODE used{};
    device->GetDisplayMode(&used);
    EXPECT_EQ(used.Width, modes[0].Width);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  }
  EXPECT_EQ(unit->Release(), 0u);
}

TEST_F(LumetraTest, SelectModeWritesTheModeIntoTheRecord) {
  lumetra::Direct3DInterface* unit = nullptr;
  ASSERT_EQ(lumetra::CreateDirect3DInterface(IID_IUnknown, &unit), S_OK);
  RecordStart record{};
  record.reserved = -5;
  ASSERT_EQ(unit->SelectMode(0, &record), S_OK);
  EXPECT_EQ(record.mode.Width, static_cast<UINT>(kSize));
  EXPECT_EQ(record.mode.Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(record.reserved, -5);
  EXPECT_EQ(unit->SelectMode(1, &record), E_INVALIDARG);
  EXPECT_EQ(unit->SelectMode(-1, &record), E_INVALIDARG);
  unit->Release();
}

}  // namespace
}  // namespace testing_gfx
