// The window's event queue: the main loop takes events from here, one at a
// time. Every event is first handed to the raw listener (the input library
// reads keys and the mouse from it), then reduced to what the loop needs to
// know. Main thread only.
#pragma once

union SDL_Event;

namespace platform {

// Receives every event taken from the queue, before the loop looks at it.
using RawEventListener = void (*)(const SDL_Event& event);

// Sets the one listener; null stops forwarding.
void SetRawEventListener(RawEventListener listener);

// Makes the window's close button arrive as an event instead of ending the
// program, so that Alt+F4 can be told apart from a termination signal.
// Call once before the window is made.
void PrepareEventQueue();

// Takes one event without waiting; false when the queue is empty. *quit
// becomes true when the event asks the program to end: a termination
// signal, or the window's close request while Alt is up (Alt+F4 from the
// window manager is swallowed, so a stray key combination does not end a
// match).
bool PollWindowEvent(bool* quit);
// The same, waiting at most timeoutMs for an event; false when none came.
bool WaitWindowEvent(int timeoutMs, bool* quit);

}  // namespace platform
