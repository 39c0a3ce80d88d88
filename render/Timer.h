// The millisecond clock and periodic GUI-thread timers, which the message
// loop fires when they are due.
#pragma once

#include <cstdint>

#include "render/Component.h"

namespace halvane {

// Milliseconds since an arbitrary start, unsigned 32-bit, wrapping after
// about 49.7 days; compare two ticks by unsigned subtraction.
uint32_t GetTickCount();

// A periodic timer that fires on the GUI thread from the message loop.
class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  uint32_t Interval() const { return interval_; }
  void SetInterval(uint32_t ms);

  TNotifyEvent OnTimer;

  // For the message loop.
  uint32_t DueIn(uint32_t now) const;
  void FireIfDue(uint32_t now);

 private:
  bool enabled_ = true;
  uint32_t interval_ = 1000;
  uint32_t lastFired_ = 0;
};

}  // namespace halvane
