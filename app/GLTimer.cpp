/*
 * Drives rendering from the application's idle event. While the timer runs, its idle hook calls
 * Tick, which measures the time since the last tick, samples the frame rate and calls OnTimer.
 * Activation messages take the hook out and put it back when activeOnly_ is set, so running_ can
 * be true with no hook installed.
 */
#include "app/GLTimer.h"

#include <algorithm>
#include <cmath>

namespace halvane {

TCustomGLTimer::TCustomGLTimer(TComponent* owner) : TComponent(owner) {
  // Both true without their setters: a timer made at run time does not start
  // by itself.
  activeOnly_ = true;
  enabled_ = true;
  SetInterval(1000);
  hookId_ = Application().HookMainWindow([this](TMessage& message) { return ActivationHook(message); });
}

TCustomGLTimer::~TCustomGLTimer() {
  Stop();
  Application().UnhookMainWindow(hookId_);
}

void TCustomGLTimer::Loaded() {
  TComponent::Loaded();
  if (!Designing() && enabled_) Start();
}

void TCustomGLTimer::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  if (Loading()) return;  // Loaded takes over
  if (value)
    Start();
  else
    Stop();
}

void TCustomGLTimer::SetInterval(uint32_t value) {
  if (value == interval_) return;
  interval_ = value;
  // Interval 0 means a tick on every idle pass; the divisor stays at least 1 because Tick divides
  // by it.
  intervalDivisor_ = std::max<uint32_t>(1, value);
}

void TCustomGLTimer::SetActiveOnly(bool value) {
  if (value == activeOnly_) return;
  activeOnly_ = value;
  // While the application is active a running timer has its hook in already, so the switch only
  // matters when it is inactive.
  if (running_ && !Application().Active()) {
    if (value)
      RemoveIdleHook();
    else
      InstallIdleHook();
  }
}

void TCustomGLTimer::DoActivate() {
  if (OnActivate) OnActivate(this);
}

void TCustomGLTimer::DoDeactivate() {
  if (OnDeactivate) OnDeactivate(this);
}

void TCustomGLTimer::DoTimer(int32_t lagCount) {
  if (OnTimer) OnTimer(this, lagCount);
}

void TCustomGLTimer::Start() {
  Stop();
  if (!activeOnly_ || Application().Active()) InstallIdleHook();
  running_ = true;
}

void TCustomGLTimer::Stop() {
  if (!running_) return;
  RemoveIdleHook();
  running_ = false;
}

void TCustomGLTimer::InstallIdleHook() {
  // Both times start afresh, so a pause does not come back as one huge lag count or a low frame
  // rate.
  lastTick_ = Clock();
  lastSample_ = Clock();
  Application().SetOnIdle([this](bool& done) { IdleHandler(done); });
}

void TCustomGLTimer::RemoveIdleHook() {
  Application().SetOnIdle(nullptr);
}

void TCustomGLTimer::IdleHandler(bool& done) {
  done = false;  // come back at once: continuous rendering
  Tick();
}

void TCustomGLTimer::Tick() {
  const uint32_t now = Clock();
  const uint32_t elapsed = now - lastTick_;  // unsigned: a wrap of the clock is harmless
  if (elapsed < interval_) return;
  lastTick_ = now;
  // The lag is counted in whole intervals: 35 ms at interval 10 gives 3. At interval 0 it is the
  // milliseconds passed, and two ticks within one millisecond give 0, raised to 1 below.
  int32_t lagCount = static_cast<int32_t>(elapsed / intervalDivisor_);
  if (lagCount < 1) lagCount = 1;
  ++frameCount_;
  const uint32_t span = std::max<uint32_t>(1, now - lastSample_);
  if (span >= 1000) {
    // Scaled by the real span, which is seldom exactly a second: 61 frames in 1016 ms give 60.04,
    // stored as 60. The 64-bit product cannot overflow.
    framesPerSecond_ = static_cast<int32_t>(
        std::nearbyint(static_cast<double>(static_cast<int64_t>(frameCount_) * 1000) / span));
    frameCount_ = 0;
    lastSample_ = now;
  }
  DoTimer(lagCount);
}

bool TCustomGLTimer::ActivationHook(TMessage& message) {
  if (message.Msg == CM_ACTIVATE) {
    DoActivate();
    if (running_ && activeOnly_) InstallIdleHook();
  } else if (message.Msg == CM_DEACTIVATE) {
    DoDeactivate();
    if (running_ && activeOnly_) RemoveIdleHook();
  }
  return false;
}

}  // namespace halvane
