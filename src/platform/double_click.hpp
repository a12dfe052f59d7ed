// Tells a double-click from two clicks: a second press of the left button within the double-click
// time and distance of the first. Window systems that report only presses leave this to us.
// Times are milliseconds of the window system's clock, which wraps around at 2^32.
#pragma once

#include <cstdint>

namespace glider {

class DoubleClickDetector {
 public:
  DoubleClickDetector(int timeMs, int distancePx) : timeMs_(timeMs), distancePx_(distancePx) {}

  // A press of the left button at (x, y) pixels; true when it completes a double-click. The
  // press after a double-click starts afresh.
  bool Press(std::uint32_t timeMs, int x, int y);
  // A press of another button breaks a double-click in the making.
  void OtherPress() { armed_ = false; }
  // The desktop's settings changed.
  void SetLimits(int timeMs, int distancePx) {
    timeMs_ = timeMs;
    distancePx_ = distancePx;
  }

 private:
  int timeMs_;
  int distancePx_;
  bool armed_ = false;
  std::uint32_t time_ = 0;
  int x_ = 0;
  int y_ = 0;
};

}  // namespace glider
