#pragma once

// Small vector and matrix helpers of the scene, the physics bodies and the
// camera. Matrices are row-major with row vectors multiplied from the left
// (p' = p x M); m[row][column]. Functions with an out pointer accept it
// aliasing an input and return it, or null when a pointer argument is null.
// No division by zero: a zero vector normalises to zero.

#include "platform/d3d8/d3dx8.h"

namespace game {

// The pose a physics body keeps of itself: where it is, how big its box is
// and how it is turned.
struct BodyPose {
  D3DXVECTOR3 Position;
  D3DXVECTOR3 HalfExtents;
  D3DXMATRIX Matrix;
};

// The 4x4 identity.
D3DXMATRIX* MatrixIdentity(D3DXMATRIX* m);

// Rows: side = up x direction, direction x side, direction, then position;
// fourth column (0, 0, 0, 1). Nothing is normalised.
D3DXMATRIX* LookAtMatrix(D3DXMATRIX* out, const D3DXVECTOR3* position,
                         const D3DXVECTOR3* direction, const D3DXVECTOR3* up);

// Row vector times the upper 3x3 of m: a rotation without translation.
D3DXVECTOR3* TransformVec3(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);

// Upper 3x3 of m times the column vector: the inverse rotation when m is
// orthonormal.
D3DXVECTOR3* TransformVec3T(D3DXVECTOR3* out, const D3DXMATRIX* m, const D3DXVECTOR3* v);

// The part of v along axis: (a . v) a with a the normalised axis.
D3DXVECTOR3* ProjectVec3(D3DXVECTOR3* out, const D3DXVECTOR3* axis, const D3DXVECTOR3* v);

// Gram-Schmidt on rows 0, 1, 2 of the upper 3x3, in that order; the fourth
// column becomes (0, 0, 0, 1) and the translation row zero. A row that
// collapses to zero stays zero.
D3DXMATRIX* Orthonormalize(D3DXMATRIX* out, const D3DXMATRIX* in);

// The same on a bare 3x3, nine floats row by row; out may be in.
void Orthonormalize3x3(float out[9], const float in[9]);

// Stores position, half extents and a copy of the matrix into a body's pose.
void SetPose(BodyPose* pose, const D3DXVECTOR3* position, const D3DXVECTOR3* halfExtents,
             const D3DXMATRIX* matrix);

// v divided by its length; a zero vector gives zero.
D3DXVECTOR3* NormalizeVec3(D3DXVECTOR3* out, const D3DXVECTOR3* v);

// a x b.
D3DXVECTOR3* CrossVec3(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);

// a . b
float DotVec3(const D3DXVECTOR3* a, const D3DXVECTOR3* b);

}  // namespace game
