// The mouse is held by the window while it has the focus, so the player can
// aim without end; without the focus the pointer is free for other windows.
#include <SDL.h>
#include <gtest/gtest.h>

#include "outside/kinnel/kinnel.h"

namespace {

// Builds the window event by hand, so focus changes need no real window or window manager. The
// remaining fields are zero.
SDL_Event Focus(bool gained) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  return e;
}

// Gives each test a fresh input system and mouse, with SDL's relative mouse mode as the visible
// sign that the pointer is held.
class MouseCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    kinnel::ResetInput();
    ASSERT_EQ(kinnel::CreateInputSystem(nullptr, &system_), kinnel::kOk);
    ASSERT_EQ(system_->CreateMouse(&mouse_), kinnel::kOk);
  }
  void TearDown() override {
    // Releases whatever mouse_ points to at the end, so a test that gives up its device must put
    // another one there. Relative mode is switched off while the video subsystem still runs.
    mouse_->Release();
    system_->Release();
    SDL_SetRelativeMouseMode(SDL_FALSE);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  kinnel::InputSystem* system_ = nullptr;
  kinnel::InputDevice* mouse_ = nullptr;
};

TEST_F(MouseCapture, HeldWhileAcquiredAndFocusedOnly) {
  enum Step { kAcquire, kUnacquire, kGain, kLose };
  struct Case {
    Step step;
    bool held;
  } cases[] = {{kAcquire, false},   {kGain, true},  {kLose, false}, {kGain, true},
               {kUnacquire, false}, {kLose, false}, {kGain, false}, {kUnacquire, false}};
  // The steps build on each other. Acquiring survives a loss of focus, so step 3 holds the mouse
  // again without a new Acquire; after Unacquire in step 4, the focus gained in step 6 no longer
  // does.
  for (const Case& c : cases) {
    switch (c.step) {
      case kAcquire:
        mouse_->Acquire();
        break;
      case kUnacquire:
        mouse_->Unacquire();
        break;
      case kGain:
        kinnel::FeedEvent(Focus(true));
        break;
      case kLose:
        kinnel::FeedEvent(Focus(false));
        break;
    }
    EXPECT_EQ(SDL_GetRelativeMouseMode() == SDL_TRUE, c.held) << "step " << &c - cases;
  }
}

TEST_F(MouseCapture, ReleasedWithTheDevice) {
  mouse_->Acquire();
  kinnel::FeedEvent(Focus(true));
  ASSERT_TRUE(SDL_GetRelativeMouseMode());
  // Now there are two references; the first Release leaves one, and the mouse stays held.
  mouse_->AddRef();
  mouse_->Release();
  EXPECT_TRUE(SDL_GetRelativeMouseMode());
  kinnel::InputDevice* last = mouse_;
  // A second device replaces the first in mouse_ so that TearDown has one to release; the old one
  // then loses its last reference and frees the pointer.
  ASSERT_EQ(system_->CreateMouse(&mouse_), kinnel::kOk);
  last->Release();
  EXPECT_FALSE(SDL_GetRelativeMouseMode());
}

}  // namespace
