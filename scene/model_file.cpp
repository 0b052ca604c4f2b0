/*
 * Turns model files into meshes a Direct3D 8 device can draw, and draws them. Control runs from
 * SetDevice and AddSearchPath to Load, which keeps the raw bytes of one file, then to ParseMesh
 * for each wanted mesh and optionally ParseDetail for coarser forms of it. The parsers share
 * BuildBuffers, which welds a corner list into vertex and index buffers. For each frame,
 * ChooseDetail picks a form and Render sends its materials to the device. Failures go through
 * Refuse, which records the message and passes it to the scene log.
 */
#include "scene/model_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "scene/math.h"
#include "platform/paths.h"

namespace game {

namespace {

// One sink for the whole program, not one per ModelFile. It is read and written without a lock.
SceneLogSink g_sink = nullptr;

// The zero fill and the limit of bytes - 1 keep the result terminated: with a 4-byte field,
// "abcdef" is stored as "abc" and a zero. bytes must be at least 1, since bytes - 1 is unsigned
// and would wrap.
void CopyName(char* dst, size_t bytes, const std::string& src) {
  std::memset(dst, 0, bytes);
  std::memcpy(dst, src.data(), std::min(src.size(), bytes - 1));
}

bool IsFile(const std::string& name) {
  // With an error code passed in, a missing or unreadable path gives false instead of an
  // exception.
  std::error_code ec;
  return std::filesystem::is_regular_file(platform::ResolvePath(name), ec);
}

}  // namespace

// Passing null brings back the stderr output.
void SetSceneLog(SceneLogSink sink) { g_sink = sink; }

// The sink gets a pointer into the caller's string, so it must copy the text if it wants to keep
// it after returning.
void SceneLog(const std::string& text) {
  if (g_sink)
    g_sink(text.c_str());
  else
    std::fprintf(stderr, "%s\n", text.c_str());
}

MeshMaterial::MeshMaterial() {
  CopyName(textureName, sizeof(textureName), "None Texture");
  CopyName(materialName, sizeof(materialName), "None Material");
}

// The light map reference belongs to this object alone, which is why the class cannot be copied:
// two copies would release it twice.
MeshMaterial::~MeshMaterial() {
  texture.Release();
  if (lightMap) lightMap->Release();
  lightMap = nullptr;
}

Mesh::Mesh() {
  // D3DXMATRIX leaves its elements unset when default constructed, so the identity has to be
  // written here for a mesh that is placed before it is parsed.
  D3DXMatrixIdentity(&world);
  boundsMax = D3DXVECTOR3(0, 0, 0);
  boundsMin = D3DXVECTOR3(0, 0, 0);
}

Mesh::~Mesh() { Release(); }

// Pointers are nulled and counts zeroed as things are freed, so a second call, or the destructor
// after an explicit call, does nothing more. The device pointer, world matrix, scale and bounds
// stay as they were.
void Mesh::Release() {
  if (vertexBuffer) vertexBuffer->Release();
  if (indexBuffer) indexBuffer->Release();
  vertexBuffer = nullptr;
  indexBuffer = nullptr;
  delete[] materials;
  materials = nullptr;
  materialCount = 0;
  triangleCount = 0;
  vertexCount = 0;
  ReleaseDetails();
}

void Mesh::ReleaseDetails() {
  // MeshDetail has no destructor, so the buffers must be released by hand before the vector is
  // cleared or their references would be lost.
  for (MeshDetail& level : details) {
    if (level.vertexBuffer) level.vertexBuffer->Release();
    if (level.indexBuffer) level.indexBuffer->Release();
  }
  details.clear();
  // Render would otherwise be left with an index into an empty list.
  detail = 0;
}

void Mesh::ChooseDetail(const D3DXMATRIX& view, const D3DXMATRIX& projection, float height,
                        float tolerance) {
  // The full mesh is the fallback for each way out below: no coarser forms, a centre at or behind
  // the eye plane, or no form that is accurate enough.
  detail = 0;
  if (details.empty()) return;
  D3DXVECTOR3 centre;
  GetBounds(&centre, nullptr);
  // GetBounds turns the centre by the world matrix but does not move it, so the translation row is
  // added here to reach world space.
  centre += D3DXVECTOR3(world.m[3][0], world.m[3][1], world.m[3][2]);
  // View-space z of the centre, taken from the third column of the view matrix because vectors are
  // rows here.
  const float depth = centre.x * view.m[0][2] + centre.y * view.m[1][2] + centre.z * view.m[2][2] +
                      view.m[3][2];
  // Written as a negated comparison so that a NaN depth also returns with the full mesh.
  if (!(depth > 0.0f)) return;
  const D3DXVECTOR3 axis(world.m[0][0], world.m[0][1], world.m[0][2]);
  // Pixels covered by one model unit at this depth. The length of the first world row stands for
  // the scale, so a uniform scale is assumed. With m[1][1] = 2, height 600, scale 1 and depth 300
  // it is 2 * 600 * 0.5 / 300 = 2, so an error of 0.4 units shows as 0.8 pixels and passes a
  // tolerance of 1.
  const float pixelsPerUnit = projection.m[1][1] * height * 0.5f * D3DXVec3Length(&axis) / depth;
  // Runs from the coarsest form to the finest and stops at the first that fits, which relies on
  // details being stored finest first.
  for (size_t k = details.size(); k > 0; --k) {
    if (details[k - 1].error * pixelsPerUnit <= tolerance) {
      detail = static_cast<int>(k);
      return;
    }
  }
}

// Reads the full mesh whatever detail is set to. Positions are in the mesh's own space, without
// the world matrix.
std::vector<D3DXVECTOR3> Mesh::TriangleCorners() const {
  std::vector<D3DXVECTOR3> corners;
  if (vertexBuffer == nullptr || indexBuffer == nullptr || triangleCount <= 0) return corners;
  D3DVERTEXBUFFER_DESC vdesc{};
  D3DINDEXBUFFER_DESC idesc{};
  if (FAILED(vertexBuffer->GetDesc(&vdesc)) || FAILED(indexBuffer->GetDesc(&idesc))) return corners;
  const size_t indexBytes = idesc.Format == D3DFMT_INDEX32 ? 4 : 2;
  // Limits the count to what the index buffer really holds. With 2 triangles but only 10 bytes of
  // 16-bit indices, count is 5, so the loop reads one triangle and the two left over are ignored.
  const size_t count = std::min<size_t>(static_cast<size_t>(triangleCount) * 3, idesc.Size / indexBytes);
  // A stride too small to hold a position gives zero vertices, which avoids a division by zero and
  // makes the range check below reject each index.
  const size_t vertices = vertexStride >= sizeof(D3DXVECTOR3) ? vdesc.Size / vertexStride : 0;
  BYTE* v = nullptr;
  BYTE* ix = nullptr;
  if (FAILED(vertexBuffer->Lock(0, 0, &v, 0)) || v == nullptr) return corners;
  if (FAILED(indexBuffer->Lock(0, 0, &ix, 0)) || ix == nullptr) {
    // The vertex buffer is already locked at this point and must not stay so when the index lock
    // fails.
    vertexBuffer->Unlock();
    return corners;
  }
  corners.reserve(count - count % 3);
  for (size_t i = 0; i + 3 <= count; i += 3) {
    D3DXVECTOR3 tri[3];
    bool inside = true;
    for (size_t k = 0; k < 3; ++k) {
      uint32_t index = 0;
      if (indexBytes == 4) {
        std::memcpy(&index, ix + (i + k) * 4, 4);
      } else {
        uint16_t index16 = 0;
        std::memcpy(&index16, ix + (i + k) * 2, 2);
        index = index16;
      }
      // An index past the vertex buffer ends the reading. Triangles gathered before it are still
      // returned, and the one that contains it is dropped whole.
      if (index >= vertices) {
        inside = false;
        break;
      }
      float p[3];
      // Copied as bytes because the position is just the first 12 bytes of a vertex whose stride
      // may be larger.
      std::memcpy(p, v + static_cast<size_t>(index) * vertexStride, sizeof(p));
      tri[k] = D3DXVECTOR3(p[0], p[1], p[2]);
    }
    if (!inside) break;
    corners.insert(corners.end(), tri, tri + 3);
  }
  indexBuffer->Unlock();
  vertexBuffer->Unlock();
  return corners;
}

void Mesh::GetBounds(D3DXVECTOR3* centre, float* radius) const {
  if (centre) {
    D3DXVECTOR3 mid = (boundsMax + boundsMin) * 0.5f;
    TransformVec3(centre, &mid, &world);
  }
  // For a ball the box is a cube, whose half diagonal is sqrt 3 times the ball's radius. A ball of
  // radius 10 has a box 20 wide and a half diagonal of 17.32, and dividing gives 10 again. The
  // world scale is not applied to the radius.
  if (radius) *radius = sphere == 1 ? boundingRadius / std::sqrt(3.0f) : boundingRadius;
}

void Mesh::GetPlacement(D3DXVECTOR3* position, D3DXVECTOR3* direction, D3DXVECTOR3* up) const {
  if (position) *position = D3DXVECTOR3(world.m[3][0], world.m[3][1], world.m[3][2]);
  if (direction) {
    // The matrix rows carry the scale as well as the rotation, hence the normalising.
    D3DXVECTOR3 d(world.m[2][0], world.m[2][1], world.m[2][2]);
    D3DXVec3Normalize(direction, &d);
  }
  if (up) {
    D3DXVECTOR3 u(world.m[1][0], world.m[1][1], world.m[1][2]);
    D3DXVec3Normalize(up, &u);
  }
}

// Rebuilds the whole matrix from position, direction, up and scale, so roll set earlier is lost
// unless up is passed. Up must not be parallel to the direction, or the cross products vanish; a
// mesh facing straight up or down therefore needs an explicit up.
void Mesh::SetPlacement(const D3DXVECTOR3* position, const D3DXVECTOR3* direction,
                        const D3DXVECTOR3* up) {
  D3DXVECTOR3 pos = position ? *position : D3DXVECTOR3(world.m[3][0], world.m[3][1], world.m[3][2]);
  D3DXVECTOR3 dir =
      direction ? *direction : D3DXVECTOR3(world.m[2][0], world.m[2][1], world.m[2][2]);
  D3DXVec3Normalize(&dir, &dir);
  D3DXVECTOR3 u = up ? *up : D3DXVECTOR3(0, 1, 0);
  D3DXVECTOR3 side, upv;
  // Two cross products make up perpendicular to the direction while keeping it in the same plane.
  // Direction (0, 0, 1) with up (0, 1, 0) gives side (1, 0, 0) and then up (0, 1, 0) again.
  D3DXVec3Cross(&side, &u, &dir);
  D3DXVec3Cross(&upv, &dir, &side);
  D3DXVec3Normalize(&upv, &upv);
  D3DXMATRIX look, scaling;
  LookAtMatrix(&look, &pos, &dir, &upv);
  D3DXMatrixScaling(&scaling, scale[0], scale[1], scale[2]);
  // Scaling comes first so that it acts along the mesh's own axes, before the turn and the move.
  D3DXMatrixMultiply(&world, &scaling, &look);
}

void Mesh::Rotate(float angle) {
  D3DXMATRIX r;
  D3DXMatrixRotationY(&r, angle);
  // The rotation is on the left, so the mesh turns about its own y axis and its position row is
  // unchanged. The other order would swing it round the world origin.
  D3DXMatrixMultiply(&world, &r, &world);
}

// A null material, a mesh without materials or an index out of range is ignored. Textures, light
// map and blend kind are not affected.
void Mesh::SetMaterial(int index, const D3DMATERIAL8* material) {
  if (material == nullptr || materials == nullptr || index < 0 || index >= materialCount) return;
  materials[index].material = *material;
}

namespace {

// The box round a material's corners (its range is checked when the file is read).
void SetBox(MeshMaterial* m, const std::vector<ModelVertex>& corners) {
  m->hasBox = false;
  const size_t first = static_cast<size_t>(std::max(m->firstIndex, 0));
  // Negative counts are treated as zero and the end is cut to the corner list, so an empty range
  // leaves hasBox false. The same range later addresses the index buffer in Render, so this relies
  // on the index buffer having one entry per corner in the same order.
  const size_t end = std::min(first + static_cast<size_t>(std::max(m->indexCount, 0)), corners.size());
  for (size_t i = first; i < end; ++i) {
    const D3DXVECTOR3 p(corners[i].x, corners[i].y, corners[i].z);
    if (!m->hasBox) {
      // The first corner starts the box; starting from zero would wrongly stretch it to the
      // origin.
      m->boxMin = m->boxMax = p;
      m->hasBox = true;
      continue;
    }
    D3DXVec3Minimize(&m->boxMin, &m->boxMin, &p);
    D3DXVec3Maximize(&m->boxMax, &m->boxMax, &p);
  }
}

// The six sides of the view volume in a mesh's own space, each as a, b, c, d
// with a x + b y + c z + d >= 0 inside, from world x view x projection: the
// device's volume is -w <= x, y <= w and 0 <= z <= w.
struct ViewVolume {
  float side[6][4];
  // With row vectors each clip coordinate is a sum down one column of the matrix, so each side is
  // a sum or difference of columns. For an identity matrix the first side is w + x = (1, 0, 0, 1),
  // meaning x + 1 >= 0.
  explicit ViewVolume(const D3DXMATRIX& m) {
    for (int i = 0; i < 4; ++i) {
      const float x = m.m[i][0], y = m.m[i][1], z = m.m[i][2], w = m.m[i][3];
      const float row[6] = {w + x, w - x, w + y, w - y, z, w - z};
      for (int k = 0; k < 6; ++k) side[k][i] = row[k];
    }
  }
  // True when the whole box lies outside one side, by more than a rounding
  // margin: nothing of it can reach a pixel.
  bool Outside(const MeshMaterial& m) const {
    // A material without a box cannot be judged and so counts as visible.
    if (!m.hasBox) return false;
    for (const auto& p : side) {
      // Picks the box corner furthest towards the inside of this side; if that one is outside, the
      // whole box is. For side (1, 0, 0, 1) and a box with x from -5 to -2, the corner is x = -2
      // and the sum is -1. A box outside the volume but not wholly beyond one single side is still
      // drawn.
      const float x = p[0] >= 0 ? m.boxMax.x : m.boxMin.x;
      const float y = p[1] >= 0 ? m.boxMax.y : m.boxMin.y;
      const float z = p[2] >= 0 ? m.boxMax.z : m.boxMin.z;
      // The sum of the sizes of the terms, so the margin grows with the numbers being added. In
      // the example above it is 2 + 5 + 1 = 8 and the limit is -0.0008.
      const float reach = std::fabs(p[0] * m.boxMax.x) + std::fabs(p[1] * m.boxMax.y) + std::fabs(p[2] * m.boxMax.z) +
                          std::fabs(p[0] * m.boxMin.x) + std::fabs(p[1] * m.boxMin.y) + std::fabs(p[2] * m.boxMin.z) +
                          std::fabs(p[3]);
      if (p[0] * x + p[1] * y + p[2] * z + p[3] < -1e-4f * reach) return true;
    }
    return false;
  }
};

}  // namespace

// Pass 1 draws the opaque materials and pass 2 the translucent ones; other values draw both, and
// pass 3 also leaves the stage 1 texture alone for opaque materials. Materials go out in array
// order with no depth sorting. View and projection must already be set on the device, since they
// are read back for culling.
void Mesh::Render(int pass) {
  if (device == nullptr || vertexBuffer == nullptr || indexBuffer == nullptr) return;
  // A coarser form is used only if it has a range for each material of the mesh; otherwise the
  // full mesh is drawn, so the lookups by material below stay in range.
  const MeshDetail* level =
      detail > 0 && static_cast<size_t>(detail) <= details.size() &&
              details[detail - 1].firstIndex.size() == static_cast<size_t>(materialCount)
          ? &details[detail - 1]
          : nullptr;
  IDirect3DDevice8* d = device;
  d->SetStreamSource(0, level ? level->vertexBuffer : vertexBuffer, kVertexStride);
  d->SetIndices(level ? level->indexBuffer : indexBuffer, 0);
  d->SetVertexShader(kVertexFormat);
  d->SetTransform(D3DTS_WORLD, &world);
  const UINT vertices = static_cast<UINT>(level ? level->vertexCount : vertexCount);
  IDirect3DTexture8* bound = nullptr;
  // What the device has bound on entry is unknown, so the first bind always goes through, even for
  // null. Later ones are skipped when the texture is unchanged.
  bool boundKnown = false;
  auto bind = [&](IDirect3DTexture8* t) {
    if (!boundKnown || t != bound) d->SetTexture(0, t);
    bound = t;
    boundKnown = true;
  };
  int current = 0;  // the material being drawn
  // Parts wholly outside the view are not sent: the software renderer would
  // light and clip every one of their vertices for nothing.
  D3DXMATRIX view, projection, toClip;
  d->GetTransform(D3DTS_VIEW, &view);
  d->GetTransform(D3DTS_PROJECTION, &projection);
  D3DXMatrixMultiply(&toClip, &world, &view);
  D3DXMatrixMultiply(&toClip, &toClip, &projection);
  const ViewVolume volume(toClip);
  auto draw = [&](const MeshMaterial& m) {
    // The boxes were measured on the full mesh's corners and a coarser form may differ from them,
    // so its materials are drawn without this test.
    if (level == nullptr && volume.Outside(m)) return;
    const int first = level ? level->firstIndex[static_cast<size_t>(current)] : m.firstIndex;
    const int count = level ? level->indexCount[static_cast<size_t>(current)] : m.indexCount;
    // A range shorter than one triangle is not sent, because the primitive count would be zero.
    if (count >= 3)
      d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, vertices, static_cast<UINT>(first),
                              static_cast<UINT>(count / 3));
  };
  for (int i = 0; i < materialCount; ++i) {
    MeshMaterial& m = materials[i];
    current = i;
    if (m.translucent == 0) {
      if (pass == 2) continue;
      for (DWORD stage = 0; stage < 2; ++stage) {
        d->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        d->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        d->SetTextureStageState(stage, D3DTSS_MIPFILTER, D3DTEXF_POINT);
      }
      d->SetMaterial(&m.material);
      bind(m.texture.Get());
      if (pass != 3) d->SetTexture(1, m.lightMap);
      if (m.blendKind == kBlendPlain) {
        d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        if (m.lightMap == nullptr) {
          d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
          d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
          d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
          if (pass != 3) {
            d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
            d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
            d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
          }
        } else {
          // Stage 0 multiplies the texture by the lighting, as the current colour at stage 0 is
          // the diffuse one. Stage 1 then mixes in the light map by the light map's own alpha: at
          // alpha 0.25 the result is a quarter light map and three quarters lit texture.
          d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
          d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
          d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
          d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_BLENDTEXTUREALPHA);
          d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
          d->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
        }
        d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
        draw(m);
        // Puts back the stage settings that later materials start from.
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        d->SetTexture(0, nullptr);
        d->SetTexture(1, nullptr);
        // The texture was cleared directly and not through bind, so the record must follow.
        // Without this, a next material with the same texture would be skipped by bind and drawn
        // untextured.
        bound = nullptr;
        continue;
      }
      if (m.blendKind == kBlendUntextured) {
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        bind(nullptr);
        d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        // Pixels with an alpha below 15 of 255 are dropped, so they write neither colour nor
        // depth.
        d->SetRenderState(D3DRS_ALPHAREF, 15);
        d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
        draw(m);
      } else if (m.blendKind == kBlendMaterialAlpha) {
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        // Alpha comes from the diffuse colour, which is taken from the material below, so the
        // material's own alpha sets how solid the surface is.
        d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        d->SetRenderState(D3DRS_ALPHAREF, 15);
        d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
        draw(m);
      } else {
        // Other blend kinds draw nothing. The alpha states have not been changed yet, so there are
        // none to restore.
        continue;
      }
      // Both opaque cases above end here, so that the next material does not inherit their
      // blending, alpha test or colour source.
      d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
      d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
      d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
      d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
      d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
      d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    } else {
      if (pass == 1) continue;
      d->SetTexture(1, nullptr);
      // Point sampling takes texel alpha unmixed with its neighbours, so the alpha test sees the
      // values stored in the texture.
      d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
      d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
      d->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
      d->SetMaterial(&m.material);
      bind(m.texture.Get());
      d->SetRenderState(D3DRS_DITHERENABLE, TRUE);
      d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
      d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
      d->SetRenderState(D3DRS_ALPHAREF, 15);
      d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
      d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
      bool drawn = true;
      if (m.blendKind == kBlendPlain || m.blendKind == kBlendUntextured) {
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        if (m.blendKind == kBlendUntextured) {
          // Replaces the texture bound a few steps earlier; going through bind keeps the record
          // right for the next material.
          bind(nullptr);
          d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
        } else {
          d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
        }
        draw(m);
      } else if (m.blendKind == kBlendMaterialAlpha) {
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
        draw(m);
      } else {
        drawn = false;
      }
      // The plain case has already left these states at the values set here, and an undrawn
      // material did not change them.
      if (drawn && m.blendKind != kBlendPlain) {
        d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
        d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
      }
      d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
      d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
      d->SetRenderState(D3DRS_DITHERENABLE, FALSE);
    }
  }
}

ModelFile::~ModelFile() { delete textures_; }

// A second call deletes the previous manager, so pointers obtained from Textures() before it are
// no longer valid. A null device changes nothing.
bool ModelFile::SetDevice(IDirect3DDevice8* device) {
  if (device == nullptr) return false;
  device_ = device;
  delete textures_;
  textures_ = new TextureManager();
  return true;
}

void ModelFile::AddSearchPath(const char* folder) {
  if (folder == nullptr || folder[0] == '\0' || pathCount_ >= kMaxSearchPaths) return;
  std::string f = folder;
  std::string path;
  // A colon is taken as a drive letter, and the folder is kept as given. Anything else, even with
  // a leading slash, is put under the current folder: "/data" becomes the current folder followed
  // by "/data".
  if (f.find(':') != std::string::npos) {
    path = f;
  } else {
    std::error_code ec;
    std::string cwd = std::filesystem::current_path(ec).string();
    if (f[0] == '\\' || f[0] == '/')
      path = cwd + f;
    else
      path = cwd + "/" + f;
  }
  while (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  paths_[pathCount_++] = path;
}

bool ModelFile::Resolve(const char* name, std::string* fullPath) const {
  if (name == nullptr || name[0] == '\0') return false;
  // The name is first tried as it stands, before the check that it stays inside. Callers with
  // names read out of a model must make that check themselves first, as ParseMesh does. A null
  // fullPath makes this a plain existence test.
  if (IsFile(name)) {
    if (fullPath) *fullPath = platform::ResolvePath(name);
    return true;
  }
  // Names found through the folders come from model files: they must stay inside.
  if (!platform::IsNameInside(name)) return false;
  // Folders are tried in the order they were added, so an earlier one hides a file of the same
  // name in a later one.
  for (int i = 0; i < pathCount_; ++i) {
    std::string candidate = paths_[i] + "\\" + name;
    if (IsFile(candidate)) {
      if (fullPath) *fullPath = platform::ResolvePath(candidate);
      return true;
    }
  }
  return false;
}

bool ModelFile::Load(const char* name) {
  // The old file is dropped before anything can fail, so after a failed load the parsers find an
  // empty buffer and return false. Shrinking asks for its memory back before the next file is read
  // in.
  buffer_.clear();
  buffer_.shrink_to_fit();
  format_ = 0;
  std::string path;
  if (!Resolve(name, &path))
    return Refuse(std::string("model file not found: ") + (name ? name : ""));
  std::error_code ec;
  uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxModelBytes) return Refuse("model file cannot be read: " + path);
  std::ifstream in(path, std::ios::binary);
  if (!in) return Refuse("model file cannot be opened: " + path);
  buffer_.resize(static_cast<size_t>(size));
  in.read(reinterpret_cast<char*>(buffer_.data()), static_cast<std::streamsize>(size));
  // Catches a short read, for example when the file shrank after its size was taken.
  if (static_cast<uintmax_t>(in.gcount()) != size) {
    buffer_.clear();
    return Refuse("model file cannot be read: " + path);
  }
  loadedName_ = name;
  int32_t tag = 0, count = 0;
  std::string error;
  // An unreadable header is not a failure of Load: the format becomes 1, and ParseMesh or
  // ParseDetail refuses it later.
  if (!ReadModelHeader(buffer_.data(), buffer_.size(), tag, count, error)) {
    format_ = 1;
    return true;
  }
  // Four tags are recognised here, but the parsers accept just two of them, so a known format does
  // not mean that its meshes can be built.
  if (tag == kModelTag251 || tag == kModelTag2798 || tag == kModelTag3839 || tag == kModelTag3086)
    format_ = tag;
  else
    format_ = 1;
  return true;
}

// Reads the header again on each call instead of keeping the count. An unreadable header or a
// negative count gives 0.
int ModelFile::MeshCount() const {
  int32_t tag = 0, count = 0;
  std::string error;
  if (!ReadModelHeader(buffer_.data(), buffer_.size(), tag, count, error)) return 0;
  return count < 0 ? 0 : count;
}

// Always returns false so that callers can report and fail in one statement. A later success does
// not clear the stored message.
bool ModelFile::Refuse(const std::string& why) {
  lastError_ = why;
  SceneLog(why);
  return false;
}

// On failure, buffers already created stay in the output pointers and are the caller's to release.
// The bounds are widened from the values passed in, not reset.
bool ModelFile::BuildBuffers(const std::vector<ModelVertex>& corners,
                             IDirect3DVertexBuffer8** vertexBuffer,
                             IDirect3DIndexBuffer8** indexBuffer, int* vertexCount,
                             D3DXVECTOR3* boundsMin, D3DXVECTOR3* boundsMax) {
  // Equal corners share one vertex, so each is transformed and lit once.
  WeldedVertices welded;
  WeldVertices(corners, welded);
  const size_t vertices = welded.vertices.size();
  // 16-bit indices are used up to kMaxMeshVertices distinct vertices and 32-bit ones beyond.
  // Welding comes first, so a long corner list with many repeats can still use the small form.
  const bool wide = vertices > static_cast<size_t>(kMaxMeshVertices);
  const UINT indexBytes = wide ? 4 : 2;
  if (FAILED(device_->CreateVertexBuffer(static_cast<UINT>(vertices * Mesh::kVertexStride),
                                         D3DUSAGE_WRITEONLY, Mesh::kVertexFormat, D3DPOOL_MANAGED,
                                         vertexBuffer)) ||
      FAILED(device_->CreateIndexBuffer(static_cast<UINT>(welded.indices.size()) * indexBytes,
                                        D3DUSAGE_WRITEONLY, wide ? D3DFMT_INDEX32 : D3DFMT_INDEX16,
                                        D3DPOOL_MANAGED, indexBuffer)))
    return Refuse("model " + loadedName_ + ": cannot create mesh buffers");
  BYTE* v = nullptr;
  BYTE* ix = nullptr;
  if (FAILED((*vertexBuffer)->Lock(0, 0, &v, 0)) || v == nullptr)
    return Refuse("model " + loadedName_ + ": cannot lock the vertex buffer");
  if (FAILED((*indexBuffer)->Lock(0, 0, &ix, 0)) || ix == nullptr) {
    (*vertexBuffer)->Unlock();
    return Refuse("model " + loadedName_ + ": cannot lock the index buffer");
  }
  for (size_t i = 0; i < vertices; ++i) {
    const ModelVertex& s = welded.vertices[i];
    // Ten floats make the 40 bytes of kVertexStride, in the order that kVertexFormat demands:
    // position, normal, then two texture coordinate pairs. Changing one of these means changing
    // all three.
    const float f[10] = {s.x, s.y, s.z, s.nx, s.ny, s.nz, s.u, s.v, s.u2, s.v2};
    std::memcpy(v + i * Mesh::kVertexStride, f, sizeof(f));
    D3DXVECTOR3 p(s.x, s.y, s.z);
    D3DXVec3Maximize(boundsMax, boundsMax, &p);
    D3DXVec3Minimize(boundsMin, boundsMin, &p);
  }
  if (wide) {
    std::memcpy(ix, welded.indices.data(), welded.indices.size() * 4);
  } else {
    for (size_t i = 0; i < welded.indices.size(); ++i) {
      const uint16_t index16 = static_cast<uint16_t>(welded.indices[i]);
      std::memcpy(ix + i * 2, &index16, 2);
    }
  }
  (*vertexBuffer)->Unlock();
  (*indexBuffer)->Unlock();
  *vertexCount = static_cast<int>(vertices);
  return true;
}

// Forms are appended in call order and ChooseDetail expects the finest first, so add them from
// fine to coarse.
bool ModelFile::ParseDetail(Mesh* mesh, int index) {
  if (mesh == nullptr || buffer_.empty() || device_ == nullptr) return false;
  if (format_ != kModelTag3839 && format_ != kModelTag251)
    return Refuse("model " + loadedName_ + ": format " + std::to_string(format_) +
                  " cannot be read");
  // The error measured below is a distance from the ball's surface, so it has no meaning for other
  // shapes.
  if (mesh->vertexBuffer == nullptr || mesh->sphere != 1)
    return Refuse("model " + loadedName_ + ": a coarser form needs a parsed ball");
  ModelMesh data;
  std::string error;
  if (!ReadModelMesh(buffer_.data(), buffer_.size(), index, data, error))
    return Refuse("model " + loadedName_ + ": " + error);
  // A block without materials counts as one, matching the single default material that ParseMesh
  // makes in that case.
  const int materials = data.materials.empty() ? 1 : static_cast<int>(data.materials.size());
  if (data.vertices.empty() || materials != mesh->materialCount)
    return Refuse("model " + loadedName_ + ": mesh " + std::to_string(index) +
                  " does not fit as a coarser form");
  MeshDetail level;
  D3DXVECTOR3 lo, hi;
  if (!BuildBuffers(data.vertices, &level.vertexBuffer, &level.indexBuffer, &level.vertexCount, &lo,
                    &hi)) {
    // The level is not in the mesh's list yet and does not free itself, so a buffer created before
    // the failure is released here.
    if (level.vertexBuffer) level.vertexBuffer->Release();
    if (level.indexBuffer) level.indexBuffer->Release();
    return false;
  }
  if (data.materials.empty()) {
    level.firstIndex = {0};
    level.indexCount = {static_cast<int>(data.vertices.size())};
  } else {
    for (const ModelMaterial& m : data.materials) {
      level.firstIndex.push_back(m.firstIndex);
      level.indexCount.push_back(3 * m.triangleCount);
    }
  }
  // The deepest facet below the mesh's ball: its radius less the facet plane's distance.
  const D3DXVECTOR3 centre = (mesh->boundsMax + mesh->boundsMin) * 0.5f;
  float radius = 0;
  mesh->GetBounds(nullptr, &radius);
  for (size_t t = 0; t + 3 <= data.vertices.size(); t += 3) {
    D3DXVECTOR3 c[3];
    for (int k = 0; k < 3; ++k) {
      const ModelVertex& s = data.vertices[t + k];
      c[k] = D3DXVECTOR3(s.x, s.y, s.z) - centre;
    }
    D3DXVECTOR3 e1 = c[1] - c[0], e2 = c[2] - c[0], n;
    D3DXVec3Cross(&n, &e1, &e2);
    const float length = D3DXVec3Length(&n);
    // A triangle without area has no normal to measure along, and dividing by its zero length
    // would spoil the result.
    if (!(length > 0.0f)) continue;
    // Dot product over length is the distance from the centre to the facet's plane. With radius 10
    // and a plane 9.7 away the facet sinks 0.3 units, and the largest such depth becomes the
    // form's error.
    const float depth = radius - std::fabs(D3DXVec3Dot(&n, &c[0])) / length;
    if (std::isfinite(depth)) level.error = std::max(level.error, depth);
  }
  mesh->details.push_back(std::move(level));
  return true;
}

bool ModelFile::ParseMesh(Mesh* mesh, int index) {
  if (mesh == nullptr || buffer_.empty() || device_ == nullptr) return false;
  if (format_ != kModelTag3839 && format_ != kModelTag251)
    return Refuse("model " + loadedName_ + ": format " + std::to_string(format_) +
                  " cannot be read");
  // The block is read into a local first, so a bad index or a corrupt block returns false with the
  // mesh untouched. Failures further down return after parts of the mesh have been replaced.
  ModelMesh data;
  std::string error;
  if (!ReadModelMesh(buffer_.data(), buffer_.size(), index, data, error))
    return Refuse("model " + loadedName_ + ": " + error);

  mesh->device = device_;
  std::memcpy(mesh->name, data.name, kMeshNameBytes);
  mesh->shortField = data.shortField;
  mesh->vertexFormat = static_cast<DWORD>(data.vertexFormat);
  const int triangles = static_cast<int>(data.vertices.size() / 3);

  if (mesh->vertexBuffer) mesh->vertexBuffer->Release();
  if (mesh->indexBuffer) mesh->indexBuffer->Release();
  mesh->vertexBuffer = nullptr;
  mesh->indexBuffer = nullptr;
  mesh->triangleCount = triangles;

  const float big = 3.4028235e38f;
  // Starts the box inside out so that the first vertex sets both ends. Without triangles it stays
  // that way; the two ends then cancel to a zero centre, and the radius is set to 0 below.
  mesh->boundsMax = D3DXVECTOR3(-big, -big, -big);
  mesh->boundsMin = D3DXVECTOR3(big, big, big);
  mesh->vertexCount = 0;
  // Coarser forms belong to the old geometry and must be added again with ParseDetail after each
  // parse.
  mesh->ReleaseDetails();
  if (triangles > 0 && !BuildBuffers(data.vertices, &mesh->vertexBuffer, &mesh->indexBuffer,
                                     &mesh->vertexCount, &mesh->boundsMin, &mesh->boundsMax))
    return false;

  delete[] mesh->materials;
  mesh->materials = nullptr;
  mesh->materialCount = 0;
  if (data.materials.empty()) {
    mesh->materials = new MeshMaterial[1];
    mesh->materialCount = 1;
    MeshMaterial& m = mesh->materials[0];
    m.firstIndex = 0;
    // One material covers all triangles, so Render needs no special case for a mesh without
    // materials.
    m.indexCount = triangles * 3;
    SetBox(&m, data.vertices);
    CopyName(m.materialName, sizeof(m.materialName), " None Material");
    CopyName(m.textureName, sizeof(m.textureName), " None Texture");
  } else {
    mesh->materials = new MeshMaterial[data.materials.size()];
    mesh->materialCount = static_cast<int>(data.materials.size());
    for (size_t k = 0; k < data.materials.size(); ++k) {
      const ModelMaterial& src = data.materials[k];
      MeshMaterial& m = mesh->materials[k];
      CopyName(m.materialName, sizeof(m.materialName), src.name);
      m.material.Diffuse = {src.diffuse[0], src.diffuse[1], src.diffuse[2], src.diffuse[3]};
      m.material.Ambient = {src.ambient[0], src.ambient[1], src.ambient[2], src.ambient[3]};
      m.material.Specular = {src.specular[0], src.specular[1], src.specular[2], src.specular[3]};
      // Emission and power are fixed here and not read from the file; SetMaterial can replace them
      // afterwards.
      m.material.Emissive = {0, 0, 0, 0};
      m.material.Power = 100;
      m.blendKind = src.blendKind;
      m.firstIndex = src.firstIndex;
      // The file counts triangles while Render and SetBox count indices: 4 triangles become 12.
      m.indexCount = 3 * src.triangleCount;
      SetBox(&m, data.vertices);
      if (!src.texture.empty()) {
        // The translucent flag is taken from the file only when a texture is named; without one
        // the material is opaque.
        m.translucent = src.translucent;
        m.shared = src.shared;
        CopyName(m.textureName, sizeof(m.textureName), src.texture);
        std::string path;
        // The name comes from the model, so it is checked before Resolve, which would first try it
        // as given. A texture that is not found does not fail the parse.
        if (platform::IsNameInside(src.texture) && Resolve(src.texture.c_str(), &path) && textures_)
          textures_->Load(device_, path.c_str(), &m.texture, m.shared);
      } else {
        m.translucent = 0;
        m.shared = 1;
        CopyName(m.textureName, sizeof(m.textureName), " None Texture");
      }
      if (!src.image.empty()) {
        IDirect3DTexture8* t = nullptr;
        if (FAILED(device_->CreateTexture(static_cast<UINT>(src.imageWidth),
                                          static_cast<UINT>(src.imageHeight), 1, 0, D3DFMT_A8R8G8B8,
                                          D3DPOOL_MANAGED, &t)) ||
            t == nullptr)
          return Refuse("model " + loadedName_ + ": cannot create a light map");
        D3DLOCKED_RECT r{};
        if (SUCCEEDED(t->LockRect(0, &r, nullptr, 0)) && r.pBits != nullptr) {
          // Rows are copied one at a time because the locked pitch may be larger than the row: an
          // image 3 pixels wide has 12 bytes per row, wherever the next row starts in the texture.
          const size_t row = static_cast<size_t>(src.imageWidth) * 4;
          for (int y = 0; y < src.imageHeight; ++y)
            std::memcpy(static_cast<BYTE*>(r.pBits) + static_cast<size_t>(y) * r.Pitch,
                        src.image.data() + static_cast<size_t>(y) * row, row);
          t->UnlockRect(0);
        }
        m.lightMap = t;
      }
    }
  }
  std::memcpy(mesh->world.m, data.world, sizeof(data.world));
  // The scale is kept beside the matrix because SetPlacement builds the world matrix anew and
  // needs it.
  mesh->scale[0] = data.scale[0];
  mesh->scale[1] = data.scale[1];
  mesh->scale[2] = data.scale[2];
  mesh->sphere = data.sphere;
  D3DXVECTOR3 diag = mesh->boundsMax - mesh->boundsMin;
  // Half the box's diagonal: a box from -1 to 1 on each axis has a diagonal of 3.46 and a radius
  // of 1.73. GetBounds turns this into the ball's radius when sphere is 1.
  mesh->boundingRadius = triangles > 0 ? D3DXVec3Length(&diag) * 0.5f : 0.0f;
  return true;
}

}  // namespace game
