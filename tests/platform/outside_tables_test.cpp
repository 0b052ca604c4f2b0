// The input and utility objects called by the slots of their tables, as
// the program's side of the boundary relies on them: query, add reference
// and release first (an object is released through its third slot), then
// each object's own operations in their fixed order.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "outside/brintor/brintor.h"
#include "outside/kinnel/kinnel.h"
#include "tests/platform/table_slots.h"

namespace {

using tables::Slot;

using QueryFn = HRESULT (*)(void*, const GUID*, void**);
using CountFn = ULONG (*)(void*);

enum UnknownSlot { kQuery = 0, kAddRef = 1, kRelease = 2 };

// InputSystem: CreateKeyboard, CreateMouse.
enum SystemSlot { kCreateKeyboard = 3, kCreateMouse = 4 };
using CreateDeviceFn = int32_t (*)(void*, kinnel::InputDevice**);
// InputDevice: SetCooperativeLevel, Acquire, Unacquire, SetEventCallback, GetState.
enum DeviceSlot { kSetCooperativeLevel = 3, kAcquire, kUnacquire, kSetEventCallback, kGetState };
using CooperativeFn = int32_t (*)(void*, void*, uint32_t);
using PlainFn = int32_t (*)(void*);
using EventCallbackFn = int32_t (*)(void*, int, kinnel::EventCallback);
using GetStateFn = int32_t (*)(void*, uint32_t, void*);
// Utility: OpenLog, LogFormat, LogText, InitStep1, InitStep2, InitStep3.
enum UtilitySlot { kOpenLog = 3, kLogFormat, kLogText, kInitStep1, kInitStep2, kInitStep3 };
using OpenLogFn = int32_t (*)(void*, const char*);
using LogFormatFn = void (*)(void*, const char*, ...);
using LogTextFn = void (*)(void*, const char*);

std::vector<int> pressedKeys;
int RecordPressed(const void* data, int length) {
  const auto* codes = static_cast<const uint8_t*>(data);
  for (int i = 0; i < length && codes[i] != 0; ++i) pressedKeys.push_back(codes[i]);
  return 0;
}

// Query, add reference and release through the first three slots; the
// object keeps the one reference it had.
void CheckUnknownSlots(void* object) {
  void* same = nullptr;
  ASSERT_EQ(Slot<QueryFn>(object, kQuery)(object, &IID_IUnknown, &same), S_OK);
  EXPECT_EQ(same, object);
  EXPECT_EQ(Slot<CountFn>(object, kAddRef)(object), 3u);
  EXPECT_EQ(Slot<CountFn>(object, kRelease)(object), 2u);
  EXPECT_EQ(Slot<CountFn>(object, kRelease)(object), 1u);
}

TEST(OutsideTables, InputSystemAndDevices) {
  kinnel::ResetInput();
  kinnel::InputSystem* system = nullptr;
  ASSERT_EQ(kinnel::CreateInputSystem(nullptr, &system), kinnel::kOk);
  ASSERT_NE(system, nullptr);
  CheckUnknownSlots(system);

  kinnel::InputDevice* keyboard = nullptr;
  kinnel::InputDevice* mouse = nullptr;
  ASSERT_EQ(Slot<CreateDeviceFn>(system, kCreateKeyboard)(system, &keyboard), kinnel::kOk);
  ASSERT_EQ(Slot<CreateDeviceFn>(system, kCreateMouse)(system, &mouse), kinnel::kOk);
  ASSERT_NE(keyboard, nullptr);
  ASSERT_NE(mouse, nullptr);
  CheckUnknownSlots(keyboard);

  EXPECT_EQ(Slot<CooperativeFn>(keyboard, kSetCooperativeLevel)(keyboard, nullptr, 10), kinnel::kOk);
  // Each slot answers in its own way: an event index past the keyboard's
  // four is refused, a poll before Acquire is refused.
  EXPECT_EQ(Slot<EventCallbackFn>(keyboard, kSetEventCallback)(keyboard, 4, &RecordPressed),
            kinnel::kInvalidArg);
  EXPECT_EQ(Slot<EventCallbackFn>(mouse, kSetEventCallback)(mouse, 4, &RecordPressed), kinnel::kOk);
  ASSERT_EQ(Slot<EventCallbackFn>(keyboard, kSetEventCallback)(keyboard, kinnel::kKeyPressed,
                                                                &RecordPressed),
            kinnel::kOk);
  uint8_t keys[kinnel::kKeyboardStateSize] = {};
  EXPECT_EQ(Slot<GetStateFn>(keyboard, kGetState)(keyboard, sizeof keys, keys), kinnel::kNotAcquired);

  EXPECT_EQ(Slot<PlainFn>(keyboard, kAcquire)(keyboard), kinnel::kOk);
  SDL_Event press;
  std::memset(&press, 0, sizeof press);
  press.type = SDL_KEYDOWN;
  press.key.keysym.scancode = SDL_SCANCODE_A;
  kinnel::FeedEvent(press);
  pressedKeys.clear();
  ASSERT_EQ(Slot<GetStateFn>(keyboard, kGetState)(keyboard, sizeof keys, keys), kinnel::kOk);
  EXPECT_EQ(keys[30], 0x80);
  EXPECT_EQ(pressedKeys, std::vector<int>{30});
  EXPECT_EQ(Slot<PlainFn>(keyboard, kUnacquire)(keyboard), kinnel::kOk);
  EXPECT_EQ(Slot<GetStateFn>(keyboard, kGetState)(keyboard, sizeof keys, keys), kinnel::kNotAcquired);

  EXPECT_EQ(Slot<CountFn>(keyboard, kRelease)(keyboard), 0u);
  EXPECT_EQ(Slot<CountFn>(mouse, kRelease)(mouse), 0u);
  EXPECT_EQ(Slot<CountFn>(system, kRelease)(system), 0u);
  kinnel::ResetInput();
}

TEST(OutsideTables, UtilityLog) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(TARNVIK_TEST_TMP) / ("tables-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string log = (folder / "Tarnvik.log").string();

  brintor::Utility* utility = nullptr;
  ASSERT_EQ(brintor::CreateUtility(brintor::kUtilityId, &utility), 0);
  ASSERT_NE(utility, nullptr);
  CheckUnknownSlots(utility);
  void* same = nullptr;
  EXPECT_EQ(Slot<QueryFn>(utility, kQuery)(utility, &brintor::kUtilityId, &same), S_OK);
  EXPECT_EQ(Slot<CountFn>(utility, kRelease)(utility), 1u);

  EXPECT_EQ(Slot<OpenLogFn>(utility, kOpenLog)(utility, ""), E_FAIL);
  ASSERT_EQ(Slot<OpenLogFn>(utility, kOpenLog)(utility, log.c_str()), 0);
  for (UtilitySlot step : {kInitStep1, kInitStep2, kInitStep3}) {
    EXPECT_EQ(Slot<PlainFn>(utility, step)(utility), 0) << step;
  }
  Slot<LogFormatFn>(utility, kLogFormat)(utility, "Fatal error. %s %d\n", "Error clear", 7);
  Slot<LogTextFn>(utility, kLogText)(utility, "ChangeGameState :Error init interface");
  EXPECT_EQ(Slot<CountFn>(utility, kRelease)(utility), 0u);

  std::ifstream in(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u);
  // Each line: "YYYY-MM-DD HH:MM:SS " then the text.
  EXPECT_EQ(lines[0].substr(20), "Fatal error. Error clear 7");
  EXPECT_EQ(lines[1].substr(20), "ChangeGameState :Error init interface");
  fs::remove_all(folder);
}

}  // namespace
