#pragma once
// The menus' and loading screen's background picture of the billiard room.

#include "tools/assetgen/canvas.h"

namespace assetgen {

Canvas RoomBackdrop(int width, int height);

}  // namespace assetgen
