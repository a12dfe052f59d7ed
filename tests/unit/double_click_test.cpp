/*
 * Replays presses against DoubleClickDetector, whose limits on time and on distance along each
 * axis still accept a press that meets them exactly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/double_click.hpp"

namespace glider {
namespace {

TEST(DoubleClickDetector, SecondPressWithinTimeAndDistanceOnlyAndNeverAThird) {
  struct Press {
    std::uint32_t time;
    int x, y;
    bool other;  // another button
    bool doubleClick;
  };
  // With limits 400 and 5, a press 401 later makes no pair but serves as the first of the next
  // one. In the last row the unsigned difference 0x20 - 0xFFFFFF00 is 0x120, or 288, so it pairs.
  const std::vector<std::vector<Press>> sequences = {
      {{1000, 10, 10, false, false}, {1400, 15, 5, false, true}, {1500, 15, 5, false, false}},
      {{1000, 10, 10, false, false}, {1401, 10, 10, false, false}, {1500, 10, 10, false, true}},
      {{1000, 10, 10, false, false}, {1100, 16, 10, false, false}},
      {{1000, 10, 10, false, false}, {1100, 10, 10, true, false}, {1200, 10, 10, false, false}},
      {{0xFFFFFF00, 10, 10, false, false}, {0x20, 10, 10, false, true}},  // the clock wraps
  };
  for (const auto& sequence : sequences) {
    DoubleClickDetector detector(400, 5);
    for (std::size_t i = 0; i < sequence.size(); ++i) {
      const Press& p = sequence[i];
      if (p.other) {
        detector.OtherPress();
        continue;
      }
      EXPECT_EQ(detector.Press(p.time, p.x, p.y), p.doubleClick) << "press " << i;
    }
  }
}

TEST(DoubleClickDetector, NewLimitsCountFromTheNextPress) {
  DoubleClickDetector detector(400, 5);
  EXPECT_FALSE(detector.Press(1000, 10, 10));
  detector.SetLimits(1500, 20);  // the desktop's settings changed
  // 1200 later and 15 away: beyond the old limits, within the new.
  EXPECT_TRUE(detector.Press(2200, 25, 10));
}

}  // namespace
}  // namespace glider
