// The frame timer: a component that calls its OnTimer handler from the
// application's idle processing, so that the render loop runs as fast as the
// message loop allows, and pauses while another application is active.
// The main window creates one with interval 0.
#pragma once

#include <cstdint>
#include <functional>

#include "render/Application.h"
#include "render/Component.h"
#include "render/Timer.h"

namespace halvane {

using TGLTimerEvent = std::function<void(TComponent* sender, int32_t lagCount)>;
using TTimerNotifyEvent = std::function<void(TComponent* sender)>;

class TCustomGLTimer : public TComponent {
 public:
  explicit TCustomGLTimer(TComponent* owner);
  ~TCustomGLTimer() override;

  void Loaded() override;

  bool ActiveOnly() const { return activeOnly_; }
  void SetActiveOnly(bool value);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  uint32_t Interval() const { return interval_; }
  void SetInterval(uint32_t value);

  // The idle handler's tick without its done flag: the lag, the frame count,
  // the frames-per-second sample and OnTimer. The Frame console command draws
  // through it, so scripted frames count as idle ones do, also while paused.
  void Tick();

  int32_t FramesPerSecond() const { return framesPerSecond_; }
  bool Running() const { return running_; }
  uint32_t IntervalDivisor() const { return intervalDivisor_; }
  int32_t FrameCount() const { return frameCount_; }
  uint32_t LastTick() const { return lastTick_; }
  uint32_t LastSample() const { return lastSample_; }

  TTimerNotifyEvent OnActivate;
  TTimerNotifyEvent OnDeactivate;
  TGLTimerEvent OnTimer;

  // The millisecond clock; tests put a clock of their own here.
  std::function<uint32_t()> Clock = GetTickCount;

 protected:
  virtual void DoActivate();
  virtual void DoDeactivate();
  virtual void DoTimer(int32_t lagCount);

 private:
  void Start();
  void Stop();
  void InstallIdleHook();
  void RemoveIdleHook();
  void IdleHandler(bool& done);
  bool ActivationHook(TMessage& message);

  bool activeOnly_ = true;
  bool enabled_ = true;
  int32_t framesPerSecond_ = 0;
  bool running_ = false;
  uint32_t interval_ = 1000;
  uint32_t intervalDivisor_ = 1000;
  int32_t frameCount_ = 0;
  uint32_t lastTick_ = 0;
  uint32_t lastSample_ = 0;
  int hookId_ = 0;
};

// The published form; all behaviour is in TCustomGLTimer.
class TGLTimer : public TCustomGLTimer {
 public:
  using TCustomGLTimer::TCustomGLTimer;
};

}  // namespace halvane
