// Timer1's clock: a periodic waitable timer the event loop waits on, ticking every
// kTimer1IntervalMs. It is of high resolution where the system offers one; where the system makes
// one but will not arm it (Windows 10 1809 refuses a period on it), an ordinary waitable timer
// with the system's timer resolution raised to 1 ms for as long as it lives; where neither can be
// armed, making it raises RuntimeError, so that the window never stands still without a word.
#pragma once

namespace glider::win32 {

class TickTimer {
 public:
  TickTimer();
  ~TickTimer();
  TickTimer(const TickTimer&) = delete;
  TickTimer& operator=(const TickTimer&) = delete;

  // Signalled at each tick; a wait takes the signal, and ticks missed meanwhile come as one.
  void* handle() const { return timer_; }  // a HANDLE

 private:
  void Release();

  void* timer_ = nullptr;
  bool finerPeriod_ = false;  // timeBeginPeriod(1) is in force and is ours to end
};

}  // namespace glider::win32
