// The platform seams the layers above rely on: COM-style objects and their
// class factory, loading a shared library by name, and the event pump (the
// window's close button is covered end to end by the program's test).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>
#include <string>

#include "platform/com/com_object.h"
#include "platform/events/events.h"
#include "platform/library/shared_library.h"

namespace {

// {6B1D4E2A-0C33-4A57-9E51-2F0C7D8A9B10}
constexpr GUID IID_Counter = {
    0x6B1D4E2A, 0x0C33, 0x4A57, {0x9E, 0x51, 0x2F, 0x0C, 0x7D, 0x8A, 0x9B, 0x10}};
// {6B1D4E2A-0C33-4A57-9E51-2F0C7D8A9B11}
constexpr GUID IID_Other = {
    0x6B1D4E2A, 0x0C33, 0x4A57, {0x9E, 0x51, 0x2F, 0x0C, 0x7D, 0x8A, 0x9B, 0x11}};

// Raised by the constructor and lowered by the destructor of Counter, so a value of 0 proves that
// the final Release really destroyed the object.
int LiveCounters = 0;

// Adds one method to IUnknown, so a test can show that an object works through its interface
// pointer and does not merely exist.
class ICounter : public IUnknown {
 public:
  virtual int Next() = 0;
};

class Counter final : public platform::ComObject<ICounter, IID_Counter> {
 public:
  Counter() { ++LiveCounters; }
  int Next() override { return ++value_; }

 private:
  // Private, so outside code can neither delete a Counter nor put one on the stack; it ends
  // through Release, by way of the base's virtual destructor.
  ~Counter() override { --LiveCounters; }
  int value_ = 0;
};

TEST(ComObject, QueryInterfaceAnswersItsIdentifiersOnly) {
  auto* counter = new Counter();
  ASSERT_EQ(LiveCounters, 1);
  // Both identifiers must lead to the same address, and each successful query adds a reference
  // that the loop gives back before the next round.
  for (const GUID* iid : {&IID_IUnknown, &IID_Counter}) {
    void* out = nullptr;
    ASSERT_EQ(counter->QueryInterface(*iid, &out), S_OK);
    EXPECT_EQ(out, static_cast<ICounter*>(counter));
    EXPECT_EQ(counter->References(), 2u);
    EXPECT_EQ(counter->Release(), 1u);
  }
  // Preset to a valid pointer, so the null check shows that the refused query cleared it.
  void* out = counter;
  EXPECT_EQ(counter->QueryInterface(IID_Other, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(counter->QueryInterface(IID_Counter, nullptr), E_POINTER);
  // Neither failed query may take a reference: the count is still the 1 from construction, so the
  // next Release destroys the object.
  EXPECT_EQ(counter->References(), 1u);
  EXPECT_EQ(counter->Release(), 0u);
  EXPECT_EQ(LiveCounters, 0);
}

TEST(ComObject, ClassFactoryHandsOutTheOnlyReference) {
  // An outer object is refused only by the factory with the default setting. With
  // OuterObject::Ignored the call succeeds whether or not one is passed.
  struct Case {
    bool ignoresOuter;
    bool withOuter;
    HRESULT result;
  } cases[] = {
      {false, false, S_OK},
      {false, true, CLASS_E_NOAGGREGATION},
      {true, true, S_OK},
      {true, false, S_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ignoresOuter << c.withOuter);
    // The two factories are unrelated template types, so both are cast to IClassFactory to give
    // the conditional one common type.
    IClassFactory* factory =
        c.ignoresOuter ? static_cast<IClassFactory*>(
                             new platform::ClassFactory<Counter, platform::OuterObject::Ignored>())
                       : static_cast<IClassFactory*>(new platform::ClassFactory<Counter>());
    auto* outer = new Counter();
    void* out = nullptr;
    EXPECT_EQ(factory->CreateInstance(c.withOuter ? outer : nullptr, IID_Counter, &out), c.result);
    if (c.result == S_OK) {
      ASSERT_NE(out, nullptr);
      auto* made = static_cast<ICounter*>(out);
      // A first answer of 1 shows a freshly made object, since value_ starts at 0 and is raised
      // before it is returned.
      EXPECT_EQ(made->Next(), 1);
      // Ignoring the outer object must not mean handing it out in place of a new one.
      EXPECT_NE(made, static_cast<ICounter*>(outer));
      EXPECT_EQ(made->Release(), 0u);
    } else {
      EXPECT_EQ(out, nullptr);
    }
    // If the factory builds a Counter before it finds the identifier unknown, it must destroy it
    // again; the zero count below would expose a leak.
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_Other, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    outer->Release();
    EXPECT_EQ(LiveCounters, 0);
    void* same = nullptr;
    ASSERT_EQ(factory->QueryInterface(IID_IClassFactory, &same), S_OK);
    EXPECT_EQ(factory->Release(), 1u);
    EXPECT_EQ(factory->Release(), 0u);
  }
}

TEST(SharedLibrary, FindsTheExportsOfALibraryByPath) {
  platform::SharedLibrary library;
  ASSERT_TRUE(library.Open(TARNVIK_RUN_DIR "/Games/eightball.so")) << library.Error();
  using Version = int (*)();
  auto version = reinterpret_cast<Version>(library.Find("Game_GetVersion"));
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version(), 0);
  EXPECT_EQ(library.Find("NoSuchExport"), nullptr);
  EXPECT_EQ(library.Find(nullptr), nullptr);
  // A move passes the open library on: the source reports closed, and only the new owner can look
  // up exports or close it.
  platform::SharedLibrary moved = std::move(library);
  EXPECT_FALSE(library.IsOpen());
  EXPECT_TRUE(moved.IsOpen());
  moved.Close();
  // After Close a name that was found before gives null, not a stale address.
  EXPECT_EQ(moved.Find("Game_GetVersion"), nullptr);
}

TEST(SharedLibrary, RefusesWhatItCannotLoad) {
  // A bare name is looked for in the current folder, never the system's path.
  const char* names[] = {"", "libc.so.6", TARNVIK_RUN_DIR "/no-such-library.so",
                         TARNVIK_RUN_DIR "/data/menu.xml"};
  // Four different failures: an empty name, a bare name that the system's search would find, a
  // missing file, and an existing file that is not a library. Each must also leave an error text.
  for (const char* name : names) {
    platform::SharedLibrary library;
    EXPECT_FALSE(library.Open(name)) << name;
    EXPECT_FALSE(library.Error().empty()) << name;
    EXPECT_FALSE(library.IsOpen());
  }
}

// Global because the listener is a plain function without a context argument; SetUp resets it for
// each test.
int Forwarded = 0;
void CountEvent(const SDL_Event&) { ++Forwarded; }

class EventPump : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    // The queue is emptied before the listener is installed, so events SDL queued while starting
    // are not counted.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    platform::SetRawEventListener(CountEvent);
    Forwarded = 0;
  }
  // The listener and the modifier state are both global and would otherwise carry over into the
  // next test.
  void TearDown() override {
    platform::SetRawEventListener(nullptr);
    SDL_SetModState(KMOD_NONE);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }
};

TEST_F(EventPump, ForwardsEveryEventAndTellsWhichEndTheProgram) {
  const uint32_t types[] = {SDL_QUIT, SDL_KEYDOWN, SDL_MOUSEMOTION, SDL_KEYUP, SDL_QUIT};
  for (uint32_t type : types) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = type;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }
  // SDL may end one poll pass early with nothing; a bounded number of passes.
  int taken = 0;
  int quits = 0;
  for (int pass = 0; pass < 20 && taken < 5; ++pass) {
    // Preset to true, so a poll that finds nothing is shown to write false and not just leave the
    // value alone.
    bool quit = true;
    if (!platform::PollWindowEvent(&quit)) {
      EXPECT_FALSE(quit);
      continue;
    }
    ++taken;
    if (quit) ++quits;
  }
  EXPECT_EQ(taken, 5);
  EXPECT_EQ(quits, 2);
  EXPECT_EQ(Forwarded, 5);
}

// Alt+F4 is swallowed by the Alt of the key events before the close
// request, not by SDL's state after the whole queue was read: a slow frame
// reads the Alt release behind the request too.
TEST_F(EventPump, AltHeldAtTheCloseRequestKeepsTheProgram) {
  // The Alt state travels in each event's own mod field. Pushing an event does not change SDL's
  // keyboard state, so the code under test has to learn of Alt from the events it reads.
  auto key = [](uint32_t type, SDL_Scancode code, uint16_t mod) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mod;
    return e;
  };
  auto window = [](uint8_t what) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
  };
  const SDL_Event altDown = key(SDL_KEYDOWN, SDL_SCANCODE_LALT, KMOD_LALT);
  const SDL_Event altUp = key(SDL_KEYUP, SDL_SCANCODE_LALT, KMOD_NONE);
  const SDL_Event rightAltDown = key(SDL_KEYDOWN, SDL_SCANCODE_RALT, KMOD_RALT);
  const SDL_Event letter = key(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_NONE);
  const SDL_Event close = window(SDL_WINDOWEVENT_CLOSE);
  const SDL_Event focusLost = window(SDL_WINDOWEVENT_FOCUS_LOST);
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    int quits;
  };
  // In the first row the request is read while Alt is down, so it gives 0 quits although the
  // release follows. In the last row no release arrives at all, so losing the focus must clear the
  // held Alt, giving 1. The first two rows end with a release, so no held Alt leaks into the row
  // after them.
  const Case cases[] = {
      {"Alt held, then released behind the request", {altDown, close, altUp}, 0},
      {"right Alt held", {rightAltDown, close, key(SDL_KEYUP, SDL_SCANCODE_RALT, KMOD_NONE)}, 0},
      {"Alt released before the request", {altDown, altUp, close}, 1},
      {"no Alt", {letter, close}, 1},
      {"focus lost while Alt was down", {altDown, focusLost, close}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const SDL_Event& e : c.events) {
      // SDL_PushEvent takes a non-const pointer, and the events of the table are const.
      SDL_Event copy = e;
      ASSERT_EQ(SDL_PushEvent(&copy), 1);
    }
    int taken = 0, quits = 0;
    for (int pass = 0; pass < 20 && taken < static_cast<int>(c.events.size()); ++pass) {
      bool quit = false;
      if (!platform::PollWindowEvent(&quit)) continue;
      ++taken;
      if (quit) ++quits;
    }
    EXPECT_EQ(taken, static_cast<int>(c.events.size()));
    EXPECT_EQ(quits, c.quits);
  }
}

TEST_F(EventPump, AnEmptyQueueGivesNothing) {
  bool quit = true;
  EXPECT_FALSE(platform::PollWindowEvent(&quit));
  EXPECT_FALSE(quit);
  // This wait has to run out because nothing is queued; the later one has an event ready and
  // returns with it.
  EXPECT_FALSE(platform::WaitWindowEvent(10, &quit));
  EXPECT_EQ(Forwarded, 0);
  SDL_Event event;
  std::memset(&event, 0, sizeof event);
  event.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&event), 1);
  ASSERT_TRUE(platform::WaitWindowEvent(1000, &quit));
  EXPECT_TRUE(quit);
}

}  // namespace
