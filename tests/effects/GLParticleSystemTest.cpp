#include "effects/GLParticleSystem.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "effects/FireSettings.h"

namespace halvane::test {
namespace {

// Draw n gives (n mod 97) / 97, so particle k's velocity comes from draws
// 6k to 6k + 5 and can be worked out by the test.
double Draw(int n) {
  return (n % 97) / 97.0;
}

TVector VelocityOf(int particle) {
  const int n = 6 * particle;
  return MakeVector(static_cast<float>((Draw(n) - Draw(n + 1)) / 10),
                    static_cast<float>((Draw(n + 2) - Draw(n + 3)) / 10),
                    static_cast<float>((Draw(n + 4) - Draw(n + 5)) / 10));
}

// The main window's fire of count particles, their velocities drawn from Draw.
void MakeFire(TParticleSystem& fire, int count) {
  fire.Random = [n = 0]() mutable { return Draw(n++); };
  ApplyFireSettings(fire);
  fire.Init(count);
}

bool JustEmitted(const TParticleSystem& system, int i, const TVector& origin) {
  const TParticle& p = *system.Particles[i];
  return p.Life == 1.0f && p.Billboard.Position.x == origin.x && p.Billboard.Position.y == origin.y &&
         p.Billboard.Position.z == origin.z;
}

TEST(ParticleSystemTest, NewSystemDefaults) {
  TParticleSystem system;
  EXPECT_TRUE(system.Particles.empty());
  EXPECT_EQ(system.ParticleCount, 0);
  EXPECT_EQ(system.Acceleration.y, 0.03f);
  EXPECT_EQ(system.ParticleSize, 2.0f);
  EXPECT_EQ(system.Color.r, 0.9215f);
  EXPECT_EQ(system.Color.b, 0.466f);
  EXPECT_EQ(system.Decay, 0.03f);
  EXPECT_FALSE(system.AllDead);
  for (int i = 0; i < 1000; ++i) {
    const double r = system.Random();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
  }
}

TEST(ParticleSystemTest, InitEmitsFromTheSettingsAndTheGenerator) {
  TParticleSystem fire;
  MakeFire(fire, 30);
  fire.Init(30);  // a second Init replaces, it does not add
  ASSERT_EQ(fire.Particles.size(), 30u);
  EXPECT_EQ(fire.ParticleCount, 30);
  for (int i = 0; i < 30; ++i) {
    const TParticle& p = *fire.Particles[i];
    // The second Init drew after the first one's 180 draws.
    const TVector v = VelocityOf(30 + i);
    EXPECT_EQ(p.Velocity.x, v.x) << i;
    EXPECT_EQ(p.Velocity.y, v.y) << i;
    EXPECT_EQ(p.Velocity.z, v.z) << i;
    EXPECT_EQ(p.Life, 1.0f);
    EXPECT_EQ(p.Acceleration.y, 0.03f);
    EXPECT_EQ(p.Billboard.Position.y, 1.0f);
    EXPECT_EQ(p.Billboard.Size, 0.5f);
    EXPECT_EQ(p.Billboard.Color.g, 0.8f);
    EXPECT_EQ(p.Billboard.Color.a, 0.5f);
    EXPECT_EQ(p.Billboard.UpdateInterval, 0u);
    EXPECT_EQ(p.Billboard.Texture, &fire.Texture);
  }
}

TEST(ParticleSystemTest, OneUpdateMovesEveryParticle) {
  TParticleSystem fire;
  MakeFire(fire, 30);
  EXPECT_TRUE(fire.Update(1000));
  EXPECT_FALSE(fire.AllDead);
  for (int i = 0; i < 30; ++i) {
    const TParticle& p = *fire.Particles[i];
    const TVector v = VelocityOf(i);
    EXPECT_FLOAT_EQ(p.Life, 0.9f);
    EXPECT_EQ(p.Billboard.Position.x, 0.0f + v.x) << i;
    EXPECT_EQ(p.Billboard.Position.y, 1.0f + v.y) << i;
    EXPECT_EQ(p.Billboard.Position.z, 0.0f + v.z) << i;
    EXPECT_EQ(p.Velocity.y, v.y + 0.03f) << i;
    EXPECT_EQ(p.Velocity.x, v.x) << i;
  }
}

TEST(ParticleSystemTest, ReEmitsAtMostOneParticlePerUpdate) {
  TParticleSystem fire;
  MakeFire(fire, 30);
  const TVector origin = fire.Origin;

  // Nine updates bring every life down to about 0.1; none is spent.
  for (uint32_t t = 1; t <= 9; ++t) {
    ASSERT_TRUE(fire.Update(t));
    for (int i = 0; i < 30; ++i) ASSERT_FALSE(JustEmitted(fire, i, origin)) << "update " << t;
  }
  const float ninth = fire.Particles[0]->Life;
  EXPECT_GT(ninth, 0.0f);
  EXPECT_LT(ninth, 0.11f);

  // The tenth takes particle 0 below zero, re-emits it and ends there: no
  // particle had survived, and the others keep their lives.
  ASSERT_TRUE(fire.Update(10));
  EXPECT_TRUE(JustEmitted(fire, 0, origin));
  EXPECT_TRUE(fire.AllDead);
  for (int i = 1; i < 30; ++i) EXPECT_EQ(fire.Particles[i]->Life, ninth) << i;
  // Its new velocity comes from the 31st set of draws.
  EXPECT_EQ(fire.Particles[0]->Velocity.x, VelocityOf(30).x);

  // The eleventh re-emits particle 1, the twelfth particle 2.
  for (int step = 1; step <= 2; ++step) {
    ASSERT_TRUE(fire.Update(10 + step));
    EXPECT_FALSE(fire.AllDead);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(JustEmitted(fire, i, origin), i == step) << "update " << 10 + step;
  }

  // From then on: one re-emission at most, and nothing after it is touched.
  // A particle re-emitted earlier may still be at 1.0 when a pass ended
  // before reaching it, so only a change to 1.0 counts.
  for (uint32_t t = 13; t <= 400; ++t) {
    std::vector<float> before;
    for (const auto& p : fire.Particles) before.push_back(p->Life);
    ASSERT_TRUE(fire.Update(t));
    int emitted = -1;
    for (int i = 0; i < 30; ++i) {
      if (fire.Particles[i]->Life == 1.0f && before[i] != 1.0f) {
        ASSERT_EQ(emitted, -1) << "two re-emissions in update " << t;
        emitted = i;
      }
    }
    if (emitted >= 0) {
      for (int i = emitted + 1; i < 30; ++i) ASSERT_EQ(fire.Particles[i]->Life, before[i]) << "update " << t;
    }
  }
}

TEST(ParticleSystemTest, UpdateBeforeTheIntervalChangesNothing) {
  TParticleSystem system;
  MakeFire(system, 3);
  system.UpdateInterval = 100;
  ASSERT_TRUE(system.Update(1000));
  const TVector position = system.Particles[0]->Billboard.Position;
  EXPECT_FALSE(system.Update(1099));
  EXPECT_FLOAT_EQ(system.Particles[0]->Life, 0.9f);
  EXPECT_EQ(system.Particles[0]->Billboard.Position.y, position.y);
  EXPECT_EQ(system.LastUpdate, 1000u);
  EXPECT_TRUE(system.Update(1100));
  EXPECT_FLOAT_EQ(system.Particles[0]->Life, 0.8f);
}

TEST(ParticleSystemTest, NoParticlesUpdateAsAllDead) {
  TParticleSystem system;
  MakeFire(system, 0);
  EXPECT_TRUE(system.Particles.empty());
  EXPECT_TRUE(system.Update(5));
  EXPECT_TRUE(system.AllDead);
  system.Init(-1);  // a negative count makes no particles either
  EXPECT_TRUE(system.Particles.empty());
}

TEST(ParticleSystemTest, AColourChangeShowsAtTheNextEmission) {
  TParticleSystem system;
  MakeFire(system, 2);
  system.Color = MakeColor(0, 0, 1, 1);
  EXPECT_EQ(system.Particles[0]->Billboard.Color.b, 0.1f);
  system.ResetParticle(1);
  EXPECT_EQ(system.Particles[0]->Billboard.Color.b, 0.1f);
  EXPECT_EQ(system.Particles[1]->Billboard.Color.b, 1.0f);
}

TEST(ParticleSystemTest, ResetOutsideTheListIsRefused) {
  TParticleSystem system;
  MakeFire(system, 2);
  EXPECT_THROW(system.ResetParticle(2), std::out_of_range);
  EXPECT_THROW(system.ResetParticle(-1), std::out_of_range);
}

TEST(ParticleSystemTest, FailedTextureLoadKeepsTheName) {
  TParticleSystem system;
  system.TextureName = "earlier.JPG";
  EXPECT_FALSE(system.LoadTexture("Data\\Textures\\none.xyz"));
  EXPECT_FALSE(system.LoadTexture("Data\\Textures\\missing.TGA"));
  EXPECT_EQ(system.TextureName, "earlier.JPG");
}

}  // namespace
}  // namespace halvane::test
