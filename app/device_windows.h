// The windows that live as long as the Direct3D device: one list, walked to
// create them after the device is made, to release them before it goes
// (shut-down and reset) and to make them again after a reset.
//
// Adding a window the spine owns: give it an entry in the list in
// device_windows.cpp. Entries are created in list order and released in the
// reverse order, always before the device itself. Main thread only.
#pragma once

namespace app {

struct DeviceWindow {
  const char* name = "";
  bool (*exists)() = nullptr;
  // Builds a new instance; 1, or 0 (the instance stays for release).
  int (*create)() = nullptr;
  // Deletes the instance and nulls its pointer; safe when absent.
  void (*release)() = nullptr;
  // Thrown when create gives 0; null when the result does not count.
  const char* failure = nullptr;
};

// Creates every listed window that does not exist yet, in list order.
// Throws the entry's failure text when a create fails.
void CreateDeviceWindows();
// Releases every listed window, in reverse list order.
void ReleaseDeviceWindows();

// (Re)creates TheCursor: the start-up fades need it before the others.
// 1, or 0 when its Create failed (the object stays in TheCursor).
int CreateMouseCursor();

}  // namespace app
