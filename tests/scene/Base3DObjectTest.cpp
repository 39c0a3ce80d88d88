/*
 * Exercises the timing and the drawing transform of the scene-object base class through a minimal
 * subclass. The timing tests need no GL: Update compares the caller's clock with LastUpdate and
 * stamps it when it reports true. The drawing tests work on the model-view stack, where BeginDraw
 * pushes a level and multiplies the object's transform onto it and EndDraw pops it, so the two
 * must be called in pairs.
 */
#include "scene/Base3DObject.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>

#include "tests/support/GLTestContext.h"

namespace halvane::test {
namespace {

// Draw is left empty: the tests call Update, GetMatrix, BeginDraw and EndDraw, and render nothing.
class Probe : public T3DObject {
 public:
  void Draw(TCamera&) override {}
};

TEST(BaseObjectTest, UpdateGatesOnTheInterval) {
  struct Step {
    uint32_t time;
    bool reports;
    // Expected LastUpdate after the step; a refused call must leave the old stamp, or frequent
    // calls would keep postponing the update.
    uint32_t lastUpdate;
  };
  struct Case {
    const char* name;
    uint32_t interval;
    uint32_t lastUpdate;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"interval 100",
       100,
       0,
       {{1000, true, 1000}, {1050, false, 1000}, {1099, false, 1000}, {1100, true, 1100}}},
      {"interval 0", 0, 0, {{0, true, 0}, {0, true, 0}, {5, true, 5}}},
      // The counter wrapped: 0xFFFFFFF0 to 0x10 is 32 ms, not minus four billion.
      {"wrap", 30, 0xFFFFFFF0u, {{0x0Au, false, 0xFFFFFFF0u}, {0x10u, true, 0x10u}}},
      // A clock that stepped back looks like a long wait to the unsigned difference.
      {"backwards", 100, 5000, {{4990, true, 4990}}},
  };
  for (const Case& c : cases) {
    // One object runs through all steps of a case, so each stamp decides the next answer: with
    // interval 100 and stamp 1000, time 1099 is 99 ms on and refused, 1100 is exactly 100 and
    // accepted.
    Probe object;
    object.UpdateInterval = c.interval;
    object.LastUpdate = c.lastUpdate;
    for (const Step& s : c.steps) {
      EXPECT_EQ(object.Update(s.time), s.reports) << c.name << " at " << s.time;
      EXPECT_EQ(object.LastUpdate, s.lastUpdate) << c.name << " at " << s.time;
    }
  }
}

TEST(BaseObjectTest, InactiveObjectNeverUpdates) {
  Probe object;
  object.Active = false;
  EXPECT_FALSE(object.Update(1000));
  EXPECT_EQ(object.LastUpdate, 0u);
  object.Active = true;
  EXPECT_TRUE(object.Update(1000));
  EXPECT_EQ(object.LastUpdate, 1000u);
}

TEST(BaseObjectTest, NewObjectDefaults) {
  Probe object;
  EXPECT_TRUE(object.Active);
  EXPECT_EQ(object.UpdateInterval, 0u);
  EXPECT_EQ(object.LastUpdate, 0u);
  TMatrix m;
  object.GetMatrix(m);
  TMatrix identity;
  IdentityMatrix(identity);
  EXPECT_EQ(m, identity);
}

class Base3DObjectGLTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  static GLint StackDepth() {
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    return depth;
  }
  static TMatrix ModelView() {
    TMatrix m;
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
    return m;
  }
};

TEST_F(Base3DObjectGLTest, BeginDrawPushesAndTranslatesByPosition) {
  Probe object;
  object.Position = MakeVector(1, 2, 3);
  glTranslatef(10, 0, 0);  // what BeginDraw multiplies onto
  const GLint depth = StackDepth();

  object.BeginDraw();
  EXPECT_EQ(StackDepth(), depth + 1);
  // The expected matrix is built with the same kind of GL calls on a spare stack level, so exact
  // comparison is possible and the pop brings BeginDraw's result back.
  glPushMatrix();
  glLoadIdentity();
  glTranslatef(10, 0, 0);
  glTranslatef(1, 2, 3);
  const TMatrix expected = ModelView();
  glPopMatrix();
  EXPECT_EQ(ModelView(), expected);

  object.EndDraw();
  EXPECT_EQ(StackDepth(), depth);
  // Element 12 is the x translation: the caller's 10 is back, without the object's 1.
  EXPECT_EQ(ModelView()[12], 10.0f);
}

TEST_F(Base3DObjectGLTest, PointsAreMovedByPositionThenTurnedByTheAxes) {
  // A quarter turn about z: local x goes to world y, local y to world -x.
  Probe object;
  object.Position = MakeVector(1, 0, 0);
  object.AxisX = MakeVector(0, 1, 0);
  object.AxisY = MakeVector(-1, 0, 0);
  object.AxisZ = MakeVector(0, 0, 1);
  object.BeginDraw();
  const TMatrix m = ModelView();
  object.EndDraw();

  // The local point (0, 0, 0) lands at R * (0 + Position) = (0, 1, 0); the
  // local point (1, 0, 0) at R * (2, 0, 0) = (0, 2, 0).
  auto transform = [&](float x, float y, float z) {
    return std::array<float, 3>{m[0] * x + m[4] * y + m[8] * z + m[12],
                                m[1] * x + m[5] * y + m[9] * z + m[13],
                                m[2] * x + m[6] * y + m[10] * z + m[14]};
  };
  // Turning first and moving afterwards would leave the origin at (1, 0, 0), so this point tells
  // the two orders apart.
  EXPECT_EQ(transform(0, 0, 0), (std::array<float, 3>{0, 1, 0}));
  EXPECT_EQ(transform(1, 0, 0), (std::array<float, 3>{0, 2, 0}));
  EXPECT_EQ(transform(0, 1, 0), (std::array<float, 3>{-1, 1, 0}));
}

}  // namespace
}  // namespace halvane::test
