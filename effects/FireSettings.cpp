/*
 * Gives a particle system the fire's fixed look, then loads its picture and creates the particles.
 */
#include "effects/FireSettings.h"

namespace halvane {

void ApplyFireSettings(TParticleSystem& fire) {
  fire.UpdateInterval = 0;
  fire.Color = MakeColor(1.0f, 0.8f, 0.1f, 0.5f);
  fire.Origin = MakeVector(0, 1, 0);
  fire.ParticleSize = 0.5f;
  // Life starts at 1, so a particle lasts about ten of the updates that reach it.
  fire.Decay = 0.1f;
}

bool SetUpFire(TParticleSystem& fire, const std::string& textureFile) {
  ApplyFireSettings(fire);
  const bool loaded = fire.LoadTexture(textureFile);
  fire.Init(kFireParticles);
  return loaded;
}

}  // namespace halvane
