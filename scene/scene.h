#pragma once
// The scene foundation of the game session, in one include:
// - model_format.h   the model file format as plain data (read one mesh, write files)
// - model_file.h     ModelFile (search folders, loading), Mesh and MeshMaterial (drawing)
// - texture_manager.h  TextureManager and TextureHandle (shared, counted textures)
// - camera.h         Camera, LightSet and the exported D3DXMatrixProjectionFovHV / D3DXMatrixViewLH

#include "scene/camera.h"
#include "scene/model_file.h"
#include "scene/model_format.h"
#include "scene/texture_manager.h"
