// The plain value records shared by the whole engine: vectors, planes,
// colours, packed byte colours, 4 x 4 matrices in GL element order and
// bounding spheres. Used by the math functions, the scene, effects and meshes.
#pragma once

#include <array>
#include <cstdint>

namespace halvane {

// Four singles; the arithmetic uses x, y and z only and carries w along.
struct TVector {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;
};

// The plane a*x + b*y + c*z + d = 0, laid out like TVector.
struct TPlane {
  float a = 0.0f;
  float b = 0.0f;
  float c = 0.0f;
  float d = 0.0f;
};

// Colour with alpha, each component 0 to 1.
struct TColorRGBA {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;
};

// r in bits 0-7, g in 8-15, b in 16-23, a in 24-31.
using TPackedColor = uint32_t;

// Element 4*c + r is row r of column c: exactly what glGetFloatv returns
// for a GL matrix and what glMultMatrixf takes. The matrix functions read it
// as m[i][j] = element 4*i + j, so i is the GL column.
using TMatrix = std::array<float, 16>;

struct TSphere {
  TVector Center;
  float Radius = 0.0f;
};

static_assert(sizeof(TVector) == 4 * sizeof(float) && sizeof(TPlane) == sizeof(TVector));
static_assert(sizeof(TMatrix) == 16 * sizeof(float));

}  // namespace halvane
