#include "app/GLTimer.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/MessageBox.h"

namespace halvane::test {
namespace {

// A timer on a clock the test moves by hand, with its ticks recorded.
class GLTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application().SetActive(true);
    timer.Clock = [this] { return now; };
    timer.OnTimer = [this](TComponent*, int32_t lag) { lags.push_back(lag); };
  }
  void TearDown() override { Application().SetActive(true); }

  // Runs one idle pass; returns the handler's done flag.
  bool Idle() { return Application().Idle(); }
  void Start(uint32_t interval) {
    timer.SetInterval(interval);
    timer.SetEnabled(false);
    timer.SetEnabled(true);
  }

  uint32_t now = 5000;
  TGLTimer timer{nullptr};
  std::vector<int32_t> lags;
};

TEST_F(GLTimerTest, ConstructionSetsDefaultsWithoutStarting) {
  EXPECT_TRUE(timer.ActiveOnly());
  EXPECT_TRUE(timer.Enabled());
  EXPECT_FALSE(timer.Running());
  EXPECT_EQ(timer.Interval(), 1000u);
  EXPECT_EQ(timer.IntervalDivisor(), 1000u);
  EXPECT_FALSE(Application().HasOnIdle());
  timer.SetEnabled(true);  // already true: still not started
  EXPECT_FALSE(timer.Running());
  timer.Loaded();
  EXPECT_TRUE(timer.Running());
}

TEST_F(GLTimerTest, IntervalZeroTicksEveryPassWithLagOfElapsedMilliseconds) {
  Start(0);
  EXPECT_EQ(timer.IntervalDivisor(), 1u);
  EXPECT_FALSE(Idle());  // done stays false: continuous rendering
  now += 16;
  Idle();
  now += 3;
  Idle();
  EXPECT_EQ(lags, (std::vector<int32_t>{1, 16, 3}));
}

TEST_F(GLTimerTest, LagCountsWholeIntervalsAndEarlyPassesChangeNothing) {
  Start(1000);
  now += 999;
  Idle();
  EXPECT_TRUE(lags.empty());
  EXPECT_EQ(timer.FrameCount(), 0);
  now += 1501;  // 2500 ms since the hook was installed
  Idle();
  EXPECT_EQ(lags, (std::vector<int32_t>{2}));
}

TEST_F(GLTimerTest, ClockWrapIsHarmless) {
  now = 0xFFFFFFF0u;
  Start(0);
  now = 0x10;  // 32 ms later, across the wrap
  Idle();
  EXPECT_EQ(lags, (std::vector<int32_t>{32}));
}

TEST_F(GLTimerTest, FramesPerSecondSamples) {
  Start(0);
  for (int i = 0; i < 59; ++i) {
    now += 16;
    Idle();
  }
  EXPECT_EQ(timer.FramesPerSecond(), 0);
  now = 6000;  // the 60th tick exactly 1000 ms after the sample began
  Idle();
  EXPECT_EQ(timer.FramesPerSecond(), 60);
  EXPECT_EQ(timer.FrameCount(), 0);
  for (int i = 0; i < 4; ++i) {
    now += 100;
    Idle();
  }
  now = 8000;  // the 5th tick 2000 ms after: 2.5 rounds to even
  Idle();
  EXPECT_EQ(timer.FramesPerSecond(), 2);
}

TEST_F(GLTimerTest, ActiveOnlyPausesWhileInactiveAndResumesWithAFreshTick) {
  int activations = 0, deactivations = 0;
  timer.OnActivate = [&](TComponent*) { ++activations; };
  timer.OnDeactivate = [&](TComponent*) { ++deactivations; };
  Start(0);
  Application().SetActive(false);
  EXPECT_EQ(deactivations, 1);
  EXPECT_FALSE(Application().HasOnIdle());
  EXPECT_TRUE(timer.Running());  // paused, not stopped
  now += 60000;
  Application().SetActive(true);
  EXPECT_EQ(activations, 1);
  EXPECT_EQ(timer.LastTick(), now);
  now += 5;
  Idle();
  EXPECT_EQ(lags, (std::vector<int32_t>{5}));  // not the length of the pause
}

// The Frame console command ticks the timer itself: its frames count into
// the samples like idle ones, also while the idle hook is away.
TEST_F(GLTimerTest, ATickFromOutsideTheIdlePassCountsWhilePaused) {
  Start(0);
  Application().SetActive(false);
  for (int i = 0; i < 10; ++i) {
    now += 100;
    timer.Tick();
  }
  EXPECT_EQ(lags.size(), 10u);
  EXPECT_EQ(timer.FramesPerSecond(), 10);
}

TEST_F(GLTimerTest, WithoutActiveOnlyTicksGoOnAndEventsStillFire) {
  int deactivations = 0;
  timer.OnDeactivate = [&](TComponent*) { ++deactivations; };
  timer.SetActiveOnly(false);
  Start(0);
  Application().SetActive(false);
  EXPECT_EQ(deactivations, 1);
  EXPECT_TRUE(Application().HasOnIdle());
  timer.SetActiveOnly(true);  // inactive now: pauses
  EXPECT_FALSE(Application().HasOnIdle());
  timer.SetActiveOnly(false);
  EXPECT_TRUE(Application().HasOnIdle());
}

TEST_F(GLTimerTest, StartingWhileInactiveIsPausedAndDisablingStops) {
  Application().SetActive(false);
  Start(0);
  EXPECT_TRUE(timer.Running());
  EXPECT_FALSE(Application().HasOnIdle());
  timer.SetEnabled(false);
  EXPECT_FALSE(timer.Running());
}

TEST_F(GLTimerTest, SetIntervalWithTheSameValueChangesNothing) {
  timer.SetInterval(0);
  timer.SetInterval(0);
  EXPECT_EQ(timer.IntervalDivisor(), 1u);
  timer.SetInterval(250);
  EXPECT_EQ(timer.IntervalDivisor(), 250u);
}

TEST_F(GLTimerTest, AnExceptionFromTheHandlerKeepsTheNewCounts) {
  SetMessageBoxSink([](const std::string&, const std::string&) {});
  timer.OnTimer = [](TComponent*, int32_t) { throw std::runtime_error("boom"); };
  Start(0);
  now += 7;
  Idle();
  EXPECT_EQ(timer.LastTick(), now);
  EXPECT_EQ(timer.FrameCount(), 1);
  SetMessageBoxSink(nullptr);
}

}  // namespace
}  // namespace halvane::test
