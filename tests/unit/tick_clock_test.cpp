// The POSIX tier's schedule of Timer1's ticks.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/posix/tick_clock.hpp"

namespace glider {
namespace {

TEST(TickClock, StaysOnItsGridAndMergesMissedTicks) {
  constexpr std::int64_t kMs = 1'000'000;
  TickClock clock(10 * kMs);
  clock.Start(0);
  EXPECT_FALSE(clock.Due(9 * kMs));
  EXPECT_EQ(clock.Remaining(4 * kMs), 6 * kMs);
  EXPECT_TRUE(clock.Due(10 * kMs));
  clock.Advance(12 * kMs);  // delivered late: the next stays at 20
  EXPECT_EQ(clock.Remaining(12 * kMs), 8 * kMs);
  clock.Advance(95 * kMs);  // busy for most of 80 ms: one tick now, the next at 100
  EXPECT_FALSE(clock.Due(99 * kMs));
  EXPECT_TRUE(clock.Due(100 * kMs));
}

}  // namespace
}  // namespace glider
