#include "effects/GLParticleSystem.h"

#include <GL/gl.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace halvane {

namespace {

// Every attribute group the particles' draw may touch.
constexpr GLbitfield kAllAttributeGroups = 0xFFFFF;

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
  glPushAttrib(kAllAttributeGroups);
  glDepthMask(GL_FALSE);
  glTranslatef(Origin.x, Origin.y, Origin.z);
  if (saveMatrix) glPushMatrix();
  for (const auto& particle : Particles) {
    TBillboard& billboard = particle->Billboard;
    billboard.Color.a = particle->Life;
    billboard.BeginDraw();
    billboard.Draw(Camera);
  }
  glPopAttrib();
  glDepthMask(GL_TRUE);
  if (saveMatrix) glPopMatrix();
}

void TParticleSystem::Draw(TCamera& Camera) {
  if (AllDead) return;
  DrawParticles(Camera, false);
}

void TFire::Draw(TCamera& Camera) {
  DrawParticles(Camera, true);
}

}  // namespace halvane
