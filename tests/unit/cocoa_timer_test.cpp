// Where Timer1 takes up its beat after a rest: the last point of its old grid that has come.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "platform/cocoa/timer_grid.hpp"

namespace glider::cocoa {
namespace {

struct GridCase {
  const char* what;
  double due;
  double interval;
  double now;
  double resumed;
};

// Times as AppKit's reference date counts them (seconds since 2001), where a due time of today
// is some 7e8 seconds: the grid of 10 ms must hold at that size too.
const GridCase kGrid[] = {
    {"seen again before the next tick was due", 100.0, 0.01, 99.995, 100.0},
    {"seen again just as it was due", 100.0, 0.01, 100.0, 100.0},
    {"seen again within the first interval", 100.0, 0.01, 100.004, 100.0},
    {"seen again within the second interval", 100.0, 0.01, 100.013, 100.01},
    {"a rest of an hour and a bit", 100.0, 0.01, 3700.0057, 3700.0},
    {"a grid of today's times", 7.5e8 + 0.003, 0.01, 7.5e8 + 12.3456, 7.5e8 + 12.343},
    {"a grid of whole seconds", 10.0, 1.0, 14.5, 14.0},
};

TEST(CocoaTimerGrid, ResumesOnTheLastPointOfTheOldGrid) {
  for (const GridCase& c : kGrid) {
    SCOPED_TRACE(c.what);
    const double resumed = LastGridPoint(c.due, c.interval, c.now);
    // On the grid to within rounding, not after now, and less than an interval before it.
    EXPECT_NEAR(resumed, c.resumed, 1e-6);
    EXPECT_LE(resumed, std::max(c.now, c.due));
    EXPECT_GT(resumed, c.now - c.interval);
  }
}

// A timer with no interval, or a clock that gives no number, leaves the due time as it was.
TEST(CocoaTimerGrid, NoGridKeepsTheDueTime) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  EXPECT_EQ(LastGridPoint(100.0, 0.0, 105.0), 100.0);
  EXPECT_EQ(LastGridPoint(100.0, -0.01, 105.0), 100.0);
  EXPECT_EQ(LastGridPoint(100.0, nan, 105.0), 100.0);
  EXPECT_EQ(LastGridPoint(100.0, 0.01, nan), 100.0);
  EXPECT_EQ(LastGridPoint(100.0, 0.01, infinity), 100.0);
}

}  // namespace
}  // namespace glider::cocoa
