#pragma once
// Model generators. Each returns the meshes of one model file.

#include <string>
#include <vector>

#include "scene/model_format.h"
#include "tools/assetgen/output.h"

namespace assetgen {

// Model search folders of the game, in the run folder's spelling.
constexpr const char* kTableFolder = "data/models/tables/";
constexpr const char* kBallFolder = "data/models/balls/";
constexpr const char* kModelFolder = "data/models/";
constexpr const char* kLevelFolder = "data/models/levels/";

// Height of the cloth in table model coordinates.
constexpr float kTableClothHeight = 800;

// The table of catalogue type 0-8 (empty for other types).
std::vector<game::ModelMesh> TableModel(int type);
// A ball of the given radius centred on the origin, UVs wrapping the ball pictures.
std::vector<game::ModelMesh> BallModel(float radius);

void WriteModelFile(Output& out, const std::string& relative,
                    const std::vector<game::ModelMesh>& meshes);
void WriteTables(Output& out);
void WriteSmallModels(Output& out);
void WriteRoomModels(Output& out);

}  // namespace assetgen
