#include "platform/double_click.hpp"

#include <cstdlib>

namespace glider {

bool DoubleClickDetector::Press(std::uint32_t timeMs, int x, int y) {
  // Unsigned subtraction takes care of the clock's wrap-around.
  const std::uint32_t elapsed = timeMs - time_;
  const bool second = armed_ && elapsed <= static_cast<std::uint32_t>(timeMs_) &&
                      std::abs(x - x_) <= distancePx_ && std::abs(y - y_) <= distancePx_;
  armed_ = !second;
  time_ = timeMs;
  x_ = x;
  y_ = y;
  return second;
}

}  // namespace glider
