// The free functions over the value records of BaseTypes: constructors,
// matrix product and transpose, vector arithmetic, the sphere test against
// the view volume and single minimum and maximum. No state, no allocation.
#pragma once

#include <array>

#include "math/BaseTypes.h"

namespace halvane {

TVector MakeVector(float x, float y, float z);  // w is 0
TVector MakeVector4(float x, float y, float z, float w);
TColorRGBA MakeColor(float r, float g, float b, float a);
TPackedColor MakePackedColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a);

void IdentityMatrix(TMatrix& M);
// R[i][j] := sum over k of A[i][k] * B[k][j] in the m[i][j] = 4*i + j view;
// in GL terms R = B * A. Each element is summed in extended precision and
// rounded to single once. R may be A or B.
void MultiplyMatrix(const TMatrix& A, const TMatrix& B, TMatrix& R);
// Dst[i][j] := Src[j][i]; Dst may be Src.
void TransposeMatrix(const TMatrix& Src, TMatrix& Dst);

// The vector operations compute x, y and z; R.w keeps its value.
void AddVector(const TVector& A, const TVector& B, TVector& R);
void SubtractVector(const TVector& A, const TVector& B, TVector& R);
void ScaleVector(const TVector& V, float S, TVector& R);
// Raises std::runtime_error("Zero length vector") when the length of V is 0
// or NaN, leaving R as it was. An infinite length does not raise.
void Normalize(const TVector& V, TVector& R);
// The length of (x, y, z), summed in extended precision and rounded to a
// double, with the same check as Normalize; planes are normalised by it too.
double CheckedLength(float x, float y, float z);
float DistanceSquared(const TVector& P, const TVector& Q);

// 0 when the sphere lies wholly on the outer side of one of the six planes
// (a distance of exactly -Radius counts as outside), 2 otherwise. The planes
// are normalised with their normals pointing into the volume; a NaN distance
// passes its plane.
int SphereInFrustum(const TSphere& S, const std::array<TPlane, 6>& Planes);

// B on equality, for both.
inline float MinSingle(float A, float B) {
  return A < B ? A : B;
}
inline float MaxSingle(float A, float B) {
  return A > B ? A : B;
}

}  // namespace halvane
