// Tells a double-click from two clicks: a second press of the left button within the desktop's
// double-click time and distance of the first. X reports only presses, so this is ours to do.
#pragma once

#include <X11/Xlib.h>

namespace glider::x11 {

class DoubleClick {
 public:
  DoubleClick(int timeMs, int distancePx) : timeMs_(timeMs), distancePx_(distancePx) {}

  // A press of the left button; true when it completes a double-click. The press after a
  // double-click starts afresh.
  bool Press(Time time, int x, int y);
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
  Time time_ = 0;
  int x_ = 0;
  int y_ = 0;
};

}  // namespace glider::x11
