// Deterministic noise for the procedural textures: an integer hash, value
// noise that tiles with a whole number of cells, and fractal sums of it.
// Nothing here depends on the platform's random generator, so the pictures
// come out the same on every run.
#pragma once

#include <cstdint>

namespace halvane::assets {

// A well-mixed 32-bit hash of up to three integers and a seed.
uint32_t Hash(int32_t x, int32_t y, int32_t z, uint32_t seed);

// Hash mapped to [0, 1).
double HashUnit(int32_t x, int32_t y, int32_t z, uint32_t seed);

// Smooth value noise in [0, 1) at (x, y) that repeats every periodX cells
// along x and every periodY cells along y. A picture sampled over exactly one
// period in each direction tiles without a seam.
double TileNoise(double x, double y, int periodX, int periodY, uint32_t seed);

// Sum of octaves of TileNoise, each twice the frequency and half the weight of
// the one before, normalised to [0, 1). x and y are in cells of the first
// octave; the sum repeats with that octave's periods.
double TileFractal(double x, double y, int periodX, int periodY, int octaves, uint32_t seed);

// Like TileFractal over |2n - 1|: creased, marble-like turbulence in [0, 1).
double TileTurbulence(double x, double y, int periodX, int periodY, int octaves, uint32_t seed);

double Clamp01(double v);
double SmoothStep(double edge0, double edge1, double v);
double Mix(double a, double b, double t);

}  // namespace halvane::assets
