// The millisecond clock and the GUI-thread timers the message loop fires.
#include "render/Timer.h"

#include <SDL.h>

#include "render/Application.h"

namespace halvane {

uint32_t GetTickCount() {
  return SDL_GetTicks();
}

TTimer::TTimer(TComponent* owner) : TComponent(owner), lastFired_(GetTickCount()) {
  Application().AddTimer(this);
}

TTimer::~TTimer() {
  Application().RemoveTimer(this);
}

void TTimer::SetEnabled(bool value) {
  // Only a change from off to on restarts the period; enabling a running timer leaves its next
  // firing alone.
  if (value && !enabled_) lastFired_ = GetTickCount();
  enabled_ = value;
}

void TTimer::SetInterval(uint32_t ms) {
  interval_ = ms;
  lastFired_ = GetTickCount();
}

uint32_t TTimer::DueIn(uint32_t now) const {
  if (!enabled_ || interval_ == 0 || !OnTimer) return UINT32_MAX;
  const uint32_t elapsed = now - lastFired_;
  return elapsed >= interval_ ? 0 : interval_ - elapsed;
}

void TTimer::FireIfDue(uint32_t now) {
  if (!enabled_ || interval_ == 0 || !OnTimer) return;
  if (now - lastFired_ < interval_) return;
  // Set before the handler, so a message loop run inside it does not fire this timer again at
  // once. Missed periods are dropped: at 1000 ms, a check 3500 ms late fires once.
  lastFired_ = now;
  OnTimer();
}

}  // namespace halvane
