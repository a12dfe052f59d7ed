// Timer1's clock: a waitable timer the event loop waits on, ticking every kTimer1IntervalMs. It
// is of high resolution where the system offers one, and periodic where the system arms it so.
// Where the system makes a high-resolution timer but refuses it a period (Windows 10 1809), it is
// armed once for each tick instead, each time for the next point of a fixed grid, so that a late
// tick does not shift the ones after it. Only where no high-resolution timer can be armed at all
// is it an ordinary waitable timer with the system's timer resolution raised to 1 ms for as long
// as it lives (before Windows 10 2004 that raises it for every program). Where none can be armed,
// making it raises RuntimeError, so that the window never stands still without a word.
#pragma once

#include <cstdint>
#include <memory>

namespace glider::win32 {

// A timer's HANDLE, closed with its owner.
struct HandleClose {
  void operator()(void* handle) const;
};
using OwnedHandle = std::unique_ptr<void, HandleClose>;

// timeBeginPeriod(1) for as long as it lives.
class FinerPeriod {
 public:
  FinerPeriod();  // raises RuntimeError where the system refuses it
  ~FinerPeriod();
  FinerPeriod(const FinerPeriod&) = delete;
  FinerPeriod& operator=(const FinerPeriod&) = delete;
};

class TickTimer {
 public:
  enum class Kind { HighResolutionPeriodic, HighResolutionOnce, Ordinary };

  TickTimer();

  // Signalled at each tick; a wait takes the signal, and ticks missed meanwhile come as one.
  void* handle() const { return timer_.get(); }  // a HANDLE
  // After each wait that took a tick: arms the timer for the next one where it ticks only once.
  void Took();
  Kind kind() const { return kind_; }

 private:
  bool ArmOnce();

  std::unique_ptr<FinerPeriod> finerPeriod_;  // for an ordinary timer only; outlives it
  OwnedHandle timer_;
  Kind kind_ = Kind::HighResolutionPeriodic;
  std::int64_t frequency_ = 0;  // performance counter ticks a second
  std::int64_t nextDue_ = 0;    // the next tick, on the performance counter
};

}  // namespace glider::win32
