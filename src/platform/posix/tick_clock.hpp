// Timer1's schedule: ticks fall on a fixed grid of the monotonic clock, so a late tick does not
// shift the ones after it, and ticks missed while the program was busy are merged into one.
#pragma once

#include <cstdint>

namespace glider {

class TickClock {
 public:
  explicit TickClock(std::int64_t periodNs) : period_(periodNs) {}

  void Start(std::int64_t now) { next_ = now + period_; }
  bool Due(std::int64_t now) const { return now >= next_; }
  // After a tick delivered at `now`: the next grid point still ahead.
  void Advance(std::int64_t now);
  std::int64_t Remaining(std::int64_t now) const { return next_ > now ? next_ - now : 0; }

 private:
  std::int64_t period_;
  std::int64_t next_ = 0;
};

// The monotonic clock in nanoseconds.
std::int64_t MonotonicNow();

}  // namespace glider
