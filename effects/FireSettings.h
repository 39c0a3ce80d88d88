// The fire as the main window burns it, set up in one place so that the
// program, its benchmarks and its tests show the same fire.
#pragma once

#include <cstdint>
#include <string>

#include "effects/GLParticleSystem.h"

namespace halvane {

inline constexpr int32_t kFireParticles = 30;
inline constexpr const char* kFireTextureFile = "Data\\Textures\\particle.JPG";

// The main window's fields: update interval 0, colour (1, 0.8, 0.1, 0.5),
// origin (0, 1, 0), particle size 0.5, decay 0.1. They are copied at
// emission, so Init comes after.
void ApplyFireSettings(TParticleSystem& fire);

// ApplyFireSettings, the texture from textureFile, then Init with
// kFireParticles. Returns LoadTexture's result; the particles are made
// either way and draw without an image when it failed.
bool SetUpFire(TParticleSystem& fire, const std::string& textureFile = kFireTextureFile);

}  // namespace halvane
