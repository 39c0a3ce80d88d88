/*
 * Builds vectors, colours and 4 x 4 matrices, does arithmetic on them and tests a sphere against
 * six planes. The operations that write to a reference accept one of their own inputs there. Sums
 * of products are formed in long double and narrowed only at the end.
 */
#include "math/BaseMath.h"

#include <cmath>
#include <stdexcept>

namespace halvane {

TVector MakeVector(float x, float y, float z) {
  return TVector{x, y, z, 0.0f};
}

TVector MakeVector4(float x, float y, float z, float w) {
  return TVector{x, y, z, w};
}

TColorRGBA MakeColor(float r, float g, float b, float a) {
  return TColorRGBA{r, g, b, a};
}

TPackedColor MakePackedColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  // Red lands in the lowest byte: 0x11, 0x22, 0x33, 0x44 give 0x44332211. Each cast comes before
  // its shift, since a plain uint8_t would be promoted to int.
  return static_cast<TPackedColor>(r) | (static_cast<TPackedColor>(g) << 8) |
         (static_cast<TPackedColor>(b) << 16) | (static_cast<TPackedColor>(a) << 24);
}

void IdentityMatrix(TMatrix& M) {
  M.fill(0.0f);
  M[0] = M[5] = M[10] = M[15] = 1.0f;
}

void MultiplyMatrix(const TMatrix& A, const TMatrix& B, TMatrix& R) {
  TMatrix product;  // R may alias A or B
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      long double sum = 0.0L;
      for (int k = 0; k < 4; ++k)
        sum += static_cast<long double>(A[4 * i + k]) * static_cast<long double>(B[4 * k + j]);
      product[4 * i + j] = static_cast<float>(sum);
    }
  }
  R = product;
}

void TransposeMatrix(const TMatrix& Src, TMatrix& Dst) {
  const TMatrix source = Src;  // so that transposing a matrix into itself works
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) Dst[4 * i + j] = source[4 * j + i];
}

// Only x, y and z are written, as in SubtractVector, ScaleVector and Normalize; R keeps its own w.
void AddVector(const TVector& A, const TVector& B, TVector& R) {
  R.x = A.x + B.x;
  R.y = A.y + B.y;
  R.z = A.z + B.z;
}

void SubtractVector(const TVector& A, const TVector& B, TVector& R) {
  R.x = A.x - B.x;
  R.y = A.y - B.y;
  R.z = A.z - B.z;
}

void ScaleVector(const TVector& V, float S, TVector& R) {
  R.x = V.x * S;
  R.y = V.y * S;
  R.z = V.z * S;
}

double CheckedLength(float x, float y, float z) {
  const long double ex = x, ey = y, ez = z;
  const double length = static_cast<double>(std::sqrt(ex * ex + ey * ey + ez * ez));
  // A NaN length is no more usable than a zero one.
  if (length == 0.0 || std::isnan(length)) throw std::runtime_error("Zero length vector");
  return length;
}

// CheckedLength throws before R is touched, so a failed call leaves R unchanged.
void Normalize(const TVector& V, TVector& R) {
  const double length = CheckedLength(V.x, V.y, V.z);
  R.x = static_cast<float>(V.x / length);
  R.y = static_cast<float>(V.y / length);
  R.z = static_cast<float>(V.z / length);
}

float DistanceSquared(const TVector& P, const TVector& Q) {
  const long double dx = static_cast<long double>(Q.x) - P.x;
  const long double dy = static_cast<long double>(Q.y) - P.y;
  const long double dz = static_cast<long double>(Q.z) - P.z;
  return static_cast<float>(dx * dx + dy * dy + dz * dz);
}

// Returns 0 once the sphere lies wholly behind one plane or just touches it from behind, otherwise
// 2, even when it straddles a plane. With radius 2, distance -2 rejects and -1.5 passes; this
// needs planes with unit normals.
int SphereInFrustum(const TSphere& S, const std::array<TPlane, 6>& Planes) {
  const long double x = S.Center.x, y = S.Center.y, z = S.Center.z;
  for (const TPlane& p : Planes) {
    const long double distance = p.a * x + p.b * y + p.c * z + p.d;
    // An unordered comparison (NaN) is false, so the plane counts as passed.
    if (distance <= -static_cast<long double>(S.Radius)) return 0;
  }
  return 2;
}

}  // namespace halvane
