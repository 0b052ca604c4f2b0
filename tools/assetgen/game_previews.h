#pragma once
// Game-selection pictures, one per rule module in the order the game lists them.

#include "tools/assetgen/canvas.h"

namespace assetgen {

// Picture n (1..kPreviewCount) of "game<n>.jpg": the table and its rack.
Canvas GamePreview(int picture);

}  // namespace assetgen
