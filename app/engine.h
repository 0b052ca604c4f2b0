// Engine start-up and shut-down: settings, device, input, the start-up
// pictures, and the device-bound windows (app/device_windows.h) rebuilt
// around a device reset. Called by main and by the frame driver.
#pragma once

#include "platform/com/com.h"

class IDirect3DDevice8;

namespace app {

// First start of the engine: settings, device, input, screen size, cursor,
// logo fades, start panel, quit question, loading screen, MP3 player.
// 0, or E_FAIL after logging, shutting down and deleting the settings file.
HRESULT InitEngine();
// Releases the Direct3D interface and the device-bound objects.
void ReleaseDeviceObjects();
// Builds them again in the display mode of the settings file; 1, or 0 with
// the error logged.
int RecreateDeviceObjects();
// Releases the engine objects and the application's windows. Returns 0.
int Shutdown();
// Nulls the engine object pointers (before the window is made).
void ClearEngineInterfaces();
// (Re)creates TheStartPanel; 1, or 0 when its Create failed.
int CreateStartPanel();

// The device of Direct3DUnit, or null.
IDirect3DDevice8* CurrentDevice();

// Message of the last failed InitEngine (empty when it succeeded).
const char* LastEngineError();

}  // namespace app
