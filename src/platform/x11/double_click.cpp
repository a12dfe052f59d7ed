#include "platform/x11/double_click.hpp"

#include <cstdlib>

namespace glider::x11 {

bool DoubleClick::Press(Time time, int x, int y) {
  // Server times are milliseconds that wrap around; unsigned subtraction takes care of that.
  const unsigned long elapsed = static_cast<unsigned long>(time - time_) & 0xFFFFFFFFUL;
  const bool second = armed_ && elapsed <= static_cast<unsigned long>(timeMs_) &&
                      std::abs(x - x_) <= distancePx_ && std::abs(y - y_) <= distancePx_;
  armed_ = !second;
  time_ = time;
  x_ = x;
  y_ = y;
  return second;
}

}  // namespace glider::x11
