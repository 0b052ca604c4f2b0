/*
 * Takes the Direct3D interface object through its life: created by identifier, asked for its
 * display modes, given a settings record to start from, and released. The last test makes the same
 * calls through raw table slots, so the order of the operations is pinned as well as their
 * results. The window comes from the fixture and offers only its own size, which is why one mode
 * and one fixed mode name are expected. Each test creates its own unit and gives back the
 * references it took.
 */
#include <cstring>

#include "outside/lumetra/lumetra.h"
#include "tests/platform/render_fixture.h"
#include "tests/platform/table_slots.h"

namespace testing_gfx {
namespace {

using LumetraTest = RenderTest;

// The start of a settings record: the display mode, then the reserved int.
struct RecordStart {
  D3DDISPLAYMODE mode;
  // Acts as a guard value: the tests set it and check that writing the mode in front of it leaves
  // it unchanged.
  int32_t reserved;
  char rest[64];
};

TEST_F(LumetraTest, FactoryAnswersOnlyItsIdentifiers) {
  lumetra::Direct3DInterface* unit = nullptr;
  ASSERT_EQ(lumetra::CreateDirect3DInterface(lumetra::IID_Direct3DInterface, &unit), S_OK);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->GetDevice(), nullptr);
  EXPECT_EQ(unit->Release(), 0u);
  // Starts as a junk non-null value, so the null check below proves that a refused identifier
  // clears the output.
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
  // GetModes is given no length, so the count asserted just above is what keeps this one-element
  // array from being overrun.
  D3DDISPLAYMODE modes[1];
  ASSERT_EQ(unit->GetModes(modes), S_OK);
  EXPECT_EQ(modes[0].Width, static_cast<UINT>(kSize));
  char name[lumetra::kModeNameSize];
  ASSERT_EQ(unit->GetModeName(0, name), S_OK);
  EXPECT_STREQ(name, "128 x 128, 32 bit, 60 Hz");
  EXPECT_EQ(unit->GetModeName(1, name), E_INVALIDARG);

  // All three rows expect the same record afterwards: a zero mode and one that is not offered are
  // replaced by the window's mode, and the offered one is kept.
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
    // The same unit is initialised again for each row, so Init must also work when an earlier
    // round has already made a device.
    ASSERT_EQ(unit->Init(window_, window_, 1, record.reserved, &record, 0), S_OK);
    // The pointer is borrowed: the test never releases it, and the unit's own count still falls to
    // 0 at the end.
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
  // The factory takes IID_IUnknown as well as the interface's own identifier.
  ASSERT_EQ(lumetra::CreateDirect3DInterface(IID_IUnknown, &unit), S_OK);
  RecordStart record{};
  record.reserved = -5;
  ASSERT_EQ(unit->SelectMode(0, &record), S_OK);
  EXPECT_EQ(record.mode.Width, static_cast<UINT>(kSize));
  EXPECT_EQ(record.mode.Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(record.reserved, -5);
  // With one mode offered, index 0 is the only valid one; 1 and -1 lie just outside on either
  // side.
  EXPECT_EQ(unit->SelectMode(1, &record), E_INVALIDARG);
  EXPECT_EQ(unit->SelectMode(-1, &record), E_INVALIDARG);
  unit->Release();
}

// The interface called by its slots, as a caller that shares no declaration
// with the library does: query, add reference, release, then Init,
// GetDevice, SelectMode, GetModeName, GetModeCount, GetModes.
TEST_F(LumetraTest, OperationsSitInTheirSlots) {
  using tables::Slot;
  using QueryFn = HRESULT (*)(void*, const GUID*, void**);
  using CountFn = ULONG (*)(void*);
  using InitFn = HRESULT (*)(void*, HWND, HWND, int, int, void*, int);
  using GetDeviceFn = IDirect3DDevice8* (*)(void*);
  using SelectModeFn = HRESULT (*)(void*, int, void*);
  using GetModeNameFn = HRESULT (*)(void*, int, char*);
  using GetModeCountFn = HRESULT (*)(void*, int*);
  using GetModesFn = HRESULT (*)(void*, D3DDISPLAYMODE*);

  lumetra::Direct3DInterface* unit = nullptr;
  ASSERT_EQ(lumetra::CreateDirect3DInterface(lumetra::IID_Direct3DInterface, &unit), S_OK);
  void* same = nullptr;
  ASSERT_EQ(Slot<QueryFn>(unit, 0)(unit, &lumetra::IID_Direct3DInterface, &same), S_OK);
  EXPECT_EQ(same, unit);
  // Creation and the query hold one reference each, so adding another answers 3; the two releases
  // then leave the creation reference alone.
  EXPECT_EQ(Slot<CountFn>(unit, 1)(unit), 3u);
  EXPECT_EQ(Slot<CountFn>(unit, 2)(unit), 2u);
  EXPECT_EQ(Slot<CountFn>(unit, 2)(unit), 1u);

  EXPECT_EQ(Slot<GetDeviceFn>(unit, 4)(unit), nullptr);
  int count = 0;
  ASSERT_EQ(Slot<GetModeCountFn>(unit, 7)(unit, &count), S_OK);
  ASSERT_EQ(count, 1);
  D3DDISPLAYMODE modes[1] = {};
  ASSERT_EQ(Slot<GetModesFn>(unit, 8)(unit, modes), S_OK);
  EXPECT_EQ(modes[0].Width, static_cast<UINT>(kSize));
  char name[lumetra::kModeNameSize] = {};
  ASSERT_EQ(Slot<GetModeNameFn>(unit, 6)(unit, 0, name), S_OK);
  EXPECT_STREQ(name, "128 x 128, 32 bit, 60 Hz");
  RecordStart record{};
  EXPECT_EQ(Slot<SelectModeFn>(unit, 5)(unit, 1, &record), E_INVALIDARG);
  ASSERT_EQ(Slot<SelectModeFn>(unit, 5)(unit, 0, &record), S_OK);
  EXPECT_EQ(record.mode.Width, static_cast<UINT>(kSize));
  // Init comes after the other operations because it makes the device: slot 4 answered null
  // earlier and must answer non-null from here on.
  ASSERT_EQ(Slot<InitFn>(unit, 3)(unit, window_, window_, 1, 0, &record, 0), S_OK);
  EXPECT_NE(Slot<GetDeviceFn>(unit, 4)(unit), nullptr);
  EXPECT_EQ(Slot<CountFn>(unit, 2)(unit), 0u);
}

}  // namespace
}  // namespace testing_gfx
