// glBlendFuncSeparate is called directly; it is part of GL 1.4.
#define GL_GLEXT_PROTOTYPES
#include "effects/GLParticleSystem.h"

#include <GL/gl.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "render/GLBufferObjects.h"
#include "scene/Camera.h"

namespace halvane {

namespace {

// Blend factors in the order glBlendFuncSeparate takes them.
struct TBlendFactors {
  GLint sourceRGB, destinationRGB, sourceAlpha, destinationAlpha;
  bool operator==(const TBlendFactors&) const = default;
};
constexpr TBlendFactors kAdditive = {GL_SRC_ALPHA, GL_ONE, GL_SRC_ALPHA, GL_ONE};

// The caller's GL state that the draw changes besides depth writes, read
// before it and put back by hand after it: blending and its factors and the
// 2D texture binding, which a run with a texture sets, and the current colour
// and texture coordinate, which drawing from colour and texture-coordinate
// arrays leaves undefined. Popping attribute groups from the stack sets every
// piece of their state again; reading back only these, and setting only what
// the draw left different, costs less where the fire has little to fill.
struct TCallersState {
  GLboolean blend = GL_FALSE;
  TBlendFactors factors{};
  GLint texture = 0;
  GLfloat colour[4] = {};
  GLfloat texCoord[4] = {};

  // separateAlpha: the context keeps blend factors for alpha of their own.
  void Read(bool separateAlpha) {
    blend = glIsEnabled(GL_BLEND);
    glGetIntegerv(GL_BLEND_SRC, &factors.sourceRGB);
    glGetIntegerv(GL_BLEND_DST, &factors.destinationRGB);
    if (separateAlpha) {
      glGetIntegerv(GL_BLEND_SRC_ALPHA, &factors.sourceAlpha);
      glGetIntegerv(GL_BLEND_DST_ALPHA, &factors.destinationAlpha);
    } else {
      factors.sourceAlpha = factors.sourceRGB;
      factors.destinationAlpha = factors.destinationRGB;
    }
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, texCoord);
  }

  // After a draw whose last run bound bound with additive blending (null:
  // no run had a texture, and neither was touched).
  void Restore(const TTexture* bound) const {
    if (bound) {
      if (!blend) glDisable(GL_BLEND);
      if (factors.sourceAlpha != factors.sourceRGB || factors.destinationAlpha != factors.destinationRGB)
        glBlendFuncSeparate(
            static_cast<GLenum>(factors.sourceRGB), static_cast<GLenum>(factors.destinationRGB),
            static_cast<GLenum>(factors.sourceAlpha), static_cast<GLenum>(factors.destinationAlpha));
      else if (!(factors == kAdditive))
        glBlendFunc(static_cast<GLenum>(factors.sourceRGB), static_cast<GLenum>(factors.destinationRGB));
      if (static_cast<GLint>(bound->GetID()) != texture)
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    }
    glColor4fv(colour);
    glTexCoord4fv(texCoord);
  }
};

}  // namespace

double PlatformRandom() {
  return std::rand() / (static_cast<double>(RAND_MAX) + 1.0);
}

TVector TParticleSystem::RandomVelocity() {
  // Drawn one by one: the order of the six draws is part of the behaviour.
  double r[6];
  for (double& value : r) value = Random();
  return MakeVector(static_cast<float>((r[0] - r[1]) / 10), static_cast<float>((r[2] - r[3]) / 10),
                    static_cast<float>((r[4] - r[5]) / 10));
}

void TParticleSystem::Emit(TParticle& particle) {
  particle.Velocity = RandomVelocity();
  particle.Life = 1.0f;
  particle.Acceleration = Acceleration;
  particle.Billboard.Position = Origin;
  particle.Billboard.Size = ParticleSize;
  particle.Billboard.Color = Color;
}

void TParticleSystem::AddParticle() {
  auto particle = std::make_unique<TParticle>(Texture);
  Emit(*particle);
  particle->Billboard.UpdateInterval = 0;
  Particles.push_back(std::move(particle));
}

void TParticleSystem::ResetParticle(int32_t Index) {
  if (Index < 0 || static_cast<size_t>(Index) >= Particles.size())
    throw std::out_of_range("ResetParticle: index " + std::to_string(Index) + " outside the particle list");
  Emit(*Particles[static_cast<size_t>(Index)]);
}

bool TParticleSystem::LoadTexture(const std::string& FileName) {
  const bool loaded = Texture.LoadFromFile(FileName);
  if (loaded) TextureName = FileName;
  return loaded;
}

void TParticleSystem::Init(int32_t Count) {
  Particles.clear();
  ParticleCount = Count;
  if (Count > 0) Particles.reserve(static_cast<size_t>(Count));
  for (int32_t i = 0; i < Count; ++i) AddParticle();
}

bool TParticleSystem::Update(uint32_t Time) {
  if (!TBaseObject::Update(Time)) return false;
  AllDead = true;
  for (size_t i = 0; i < Particles.size(); ++i) {
    TParticle& p = *Particles[i];
    p.Life -= Decay;
    if (!(p.Life > 0.0f)) {
      ResetParticle(static_cast<int32_t>(i));
      return true;
    }
    AllDead = false;
    AddVector(p.Billboard.Position, p.Velocity, p.Billboard.Position);
    AddVector(p.Velocity, p.Acceleration, p.Velocity);
  }
  return true;
}

void TParticleSystem::DrawParticles(TCamera& Camera, bool saveMatrix) {
  if (!separateAlphaBlend_) separateAlphaBlend_ = ContextVersionAtLeast(1, 4);  // separate alpha factors
  TCallersState callers;
  callers.Read(*separateAlphaBlend_);
  glDepthMask(GL_FALSE);
  glTranslatef(Origin.x, Origin.y, Origin.z);
  if (saveMatrix) glPushMatrix();
  callers.Restore(DrawBillboards(Camera));
  glDepthMask(GL_TRUE);
  if (saveMatrix) glPopMatrix();
}

TTexture* TParticleSystem::DrawBillboards(TCamera& Camera) {
  const size_t count = Particles.size();
  if (count == 0) return nullptr;
  TMatrix rotation;  // every billboard turns by the same matrix
  Camera.GetRotationMatrix(rotation);
  const std::span<TBillboardCorner> corners = billboards_.Corners(count);
  for (size_t i = 0; i < count; ++i) {
    TParticle& particle = *Particles[i];
    particle.Billboard.Color.a = particle.Life;
    particle.Billboard.GetCorners(rotation, corners.subspan(i * 4).first<4>());
  }
  billboards_.BeginDraw(count, UseBufferObjects);
  // As each billboard's draw does: additive blending with its texture bound,
  // nothing of either for one without a texture.
  TTexture* bound = nullptr;
  for (size_t first = 0; first < count;) {
    TTexture* texture = Particles[first]->Billboard.Texture;
    size_t end = first + 1;
    while (end < count && Particles[end]->Billboard.Texture == texture) ++end;
    if (texture) {
      TTexture::AdditiveBlend();
      texture->Bind();
      bound = texture;
    }
    glDrawArrays(GL_QUADS, static_cast<GLint>(first * 4), static_cast<GLsizei>((end - first) * 4));
    first = end;
  }
  billboards_.EndDraw();
  return bound;
}

void TParticleSystem::Draw(TCamera& Camera) {
  if (AllDead) return;
  DrawParticles(Camera, false);
}

void TFire::Draw(TCamera& Camera) {
  DrawParticles(Camera, true);
}

}  // namespace halvane
