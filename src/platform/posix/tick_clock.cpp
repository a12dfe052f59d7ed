/*
 * Steps a deadline along a fixed grid of nanoseconds on the monotonic clock.
 */
#include "platform/posix/tick_clock.hpp"

#include <ctime>

namespace glider {

void TickClock::Advance(std::int64_t now) {
  next_ += period_;
  if (next_ <= now) {
    // With period 10, next 20 and now 45, the deadline becomes 30, then gains two periods: 50.
    next_ += ((now - next_) / period_ + 1) * period_;
  }
}

std::int64_t MonotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace glider
