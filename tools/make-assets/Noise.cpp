// The hash and the tiling value noise behind every procedural texture.
#include "tools/make-assets/Noise.h"

#include <cmath>

namespace halvane::assets {
namespace {

// Each xor-shift and each multiplication by an odd constant can be undone, so two different inputs
// never give the same output. Zero stays zero.
uint32_t Mix32(uint32_t h) {
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

// The % operator takes the sign of v, so a negative remainder is lifted by one period: Wrap(-1, 6)
// is 5. The period must be positive.
int Wrap(int v, int period) {
  const int r = v % period;
  return r < 0 ? r + period : r;
}

double Fade(double t) {
  return t * t * t * (t * (t * 6 - 15) + 10);
}

template <typename Shape>
double Octaves(double x, double y, int periodX, int periodY, int octaves, uint32_t seed, Shape shape) {
  double sum = 0, weight = 1, total = 0;
  for (int i = 0; i < octaves; ++i) {
    // The offset seed gives each octave its own lattice values.
    sum += weight * shape(TileNoise(x, y, periodX, periodY, seed + uint32_t(i) * 101u));
    total += weight;
    x *= 2;
    y *= 2;
    // The periods double along with the coordinates, so every octave still repeats over the span
    // of the first.
    periodX *= 2;
    periodY *= 2;
    weight *= 0.5;
  }
  // Three octaves weigh 1 + 0.5 + 0.25 = 1.75. At least one is needed, or this is 0 / 0.
  return sum / total;
}

}  // namespace

uint32_t Hash(int32_t x, int32_t y, int32_t z, uint32_t seed) {
  uint32_t h = Mix32(seed ^ 0x9E3779B9u);
  h = Mix32(h ^ uint32_t(x));
  h = Mix32(h ^ uint32_t(y));
  return Mix32(h ^ uint32_t(z));
}

double HashUnit(int32_t x, int32_t y, int32_t z, uint32_t seed) {
  // The top 24 bits fit a double exactly, and the largest quotient stays just below 1.
  return double(Hash(x, y, z, seed) >> 8) / double(1u << 24);
}

double TileNoise(double x, double y, int periodX, int periodY, uint32_t seed) {
  // Floor, unlike a plain cast, rounds negatives down: x = -0.25 lies in cell -1 at 0.75.
  const double fx = std::floor(x), fy = std::floor(y);
  const int x0 = Wrap(int(fx), periodX), y0 = Wrap(int(fy), periodY);
  const int x1 = Wrap(x0 + 1, periodX), y1 = Wrap(y0 + 1, periodY);
  const double tx = Fade(x - fx), ty = Fade(y - fy);
  const double top = Mix(HashUnit(x0, y0, 0, seed), HashUnit(x1, y0, 0, seed), tx);
  const double bottom = Mix(HashUnit(x0, y1, 0, seed), HashUnit(x1, y1, 0, seed), tx);
  return Mix(top, bottom, ty);
}

double TileFractal(double x, double y, int periodX, int periodY, int octaves, uint32_t seed) {
  return Octaves(x, y, periodX, periodY, octaves, seed, [](double n) { return n; });
}

double TileTurbulence(double x, double y, int periodX, int periodY, int octaves, uint32_t seed) {
  return Octaves(x, y, periodX, periodY, octaves, seed, [](double n) { return std::fabs(2 * n - 1); });
}

double Clamp01(double v) {
  return v < 0 ? 0 : (v > 1 ? 1 : v);
}

double SmoothStep(double edge0, double edge1, double v) {
  // The edges may come in descending order for a falling step: edges 0.36 and 0.28 with v = 0.30
  // give t = 0.75. Equal edges would divide by zero.
  const double t = Clamp01((v - edge0) / (edge1 - edge0));
  return t * t * (3 - 2 * t);
}

double Mix(double a, double b, double t) {
  return a + (b - a) * t;
}

}  // namespace halvane::assets
