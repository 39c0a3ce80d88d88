// TParticleSystem: a fixed number of particles drawn as camera-facing
// billboards that start at Origin with a small random velocity, accelerate,
// fade as their life runs down and are re-emitted when it is spent; TFire is
// the one the main window burns.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "effects/GLBillboard.h"
#include "effects/GLBillboardArray.h"
#include "scene/Base3DObject.h"
#include "ui/GLTexture.h"

namespace halvane {

// The platform's uniform generator of reals in [0, 1), over the C library's
// rand, which the main window seeds from the clock at start-up.
double PlatformRandom();

struct TParticle {
  explicit TParticle(TTexture& texture) : Billboard(texture) {}

  TBillboard Billboard;  // its Position, Size and Color are the particle's
  TVector Velocity;      // added to the billboard's Position at every update
  TVector Acceleration;  // added to Velocity at every update
  float Life = 1.0f;     // 1 at emission; drawn as alpha
};

class TParticleSystem : public T3DObject {
 public:
  TParticleSystem() = default;

  // The time gate first; false and nothing changed when it is closed. Then
  // each particle in turn loses Decay, moves by its velocity and speeds up
  // by its acceleration, until the first one whose life is spent: that one
  // is re-emitted and the pass ends there, so at most one particle is
  // re-emitted per update and their ages fall out of step. AllDead is true
  // when no particle survived before the pass ended.
  bool Update(uint32_t Time) override;
  // Nothing when AllDead. Otherwise the particles with depth writes off
  // (the depth test is left as it is), after a translation by Origin that
  // EndDraw removes. The picture is that of each particle's billboard drawn
  // in list order; they go as one vertex array of quads, one draw per run of
  // particles with the same texture (see TBillboardArray for what the
  // arrays need). Afterwards depth writes are on and every other piece of GL
  // state the draw changes is as it was: blending and its factors, the 2D
  // texture binding, the current colour and texture coordinate and the
  // client vertex-array state.
  void Draw(TCamera& Camera) override;
  virtual void AddParticle();
  // Re-emits the particle at Index; std::out_of_range for an index outside
  // the list.
  virtual void ResetParticle(int32_t Index);

  // Whether the particles go through a vertex array object of their own,
  // known after the first draw; without, the client state is saved and
  // restored around each draw.
  bool DrawsFromVertexArrayObject() const { return billboards_.UsesVertexArrayObject(); }

  // Loads Texture; TextureName := FileName only on success.
  bool LoadTexture(const std::string& FileName);
  // Replaces the particles by Count new ones; the emission fields are
  // copied into each, so set them first.
  void Init(int32_t Count);

  std::vector<std::unique_ptr<TParticle>> Particles;  // in emission order
  int32_t ParticleCount = 0;
  std::string TextureName;
  TVector Acceleration = MakeVector(0, 0.03f, 0);
  TVector Origin = MakeVector(0, 0, 0);
  float ParticleSize = 2.0f;
  // Copied into a particle when it is emitted; a change shows at its next emission.
  TColorRGBA Color = MakeColor(0.9215f, 0.8f, 0.466f, 1.0f);
  TTexture Texture;     // shared by every particle's billboard
  float Decay = 0.03f;  // life lost per update
  bool AllDead = false;
  // Read by the first draw: false keeps client arrays even where the
  // context offers buffer and vertex array objects (tests compare the two).
  bool UseBufferObjects = true;
  // Six draws per emission give the velocity.
  std::function<double()> Random = PlatformRandom;

 protected:
  // The draw after the AllDead test; with saveMatrix the translation by
  // Origin is also pushed and popped as the very last step.
  void DrawParticles(TCamera& Camera, bool saveMatrix);

 private:
  TVector RandomVelocity();
  void Emit(TParticle& particle);
  // Returns the texture bound last, null when no run had one.
  TTexture* DrawBillboards(TCamera& Camera);

  TBillboardArray billboards_;  // the particles' corners for the draw
  // Whether the context has blend factors for alpha of their own, known
  // after the first draw.
  std::optional<bool> separateAlphaBlend_;
};

class TFire : public TParticleSystem {
 public:
  // Draws even when AllDead, and keeps the model-view matrix it found after
  // the translation by Origin.
  void Draw(TCamera& Camera) override;
};

}  // namespace halvane
