/*
 * Turns one finger's surface-local reports into steps and a place on the output, with `id_`
 * telling both which finger is followed and whether one is down.
 */
#include "platform/wayland/touch_point.hpp"

#include <cmath>

namespace glider::wayland {

void TouchPoint::Local(double x, double y) {
  const PixelPoint origin = fromPress_ ? pressedAt_ : applied_;
  // Floor, since the cast alone rounds toward zero: from origin 100, x = -0.5 gives 99, not 100.
  position_ = {origin.x + static_cast<int>(std::floor(x)),
               origin.y + static_cast<int>(std::floor(y))};
}

std::optional<TouchPoint::Step> TouchPoint::Down(std::int32_t id, double x, double y) {
  if (id_) {
    return std::nullopt;  // a second finger
  }
  id_ = id;
  // Before Local, which may measure from it.
  pressedAt_ = applied_;
  Local(x, y);
  return Step::Press;
}

std::optional<TouchPoint::Step> TouchPoint::Motion(std::int32_t id, double x, double y) {
  // An empty `id_` equals no id, so this also drops strays after the end.
  if (id_ != id) {
    return std::nullopt;
  }
  const PixelPoint before = position_;
  Local(x, y);
  if (position_ == before) {
    return std::nullopt;
  }
  return Step::Move;
}

std::optional<TouchPoint::Step> TouchPoint::Up(std::int32_t id) {
  if (id_ != id) {
    return std::nullopt;
  }
  id_.reset();
  return Step::Release;
}

std::optional<TouchPoint::Step> TouchPoint::End(Step step) {
  if (!id_) {
    return std::nullopt;
  }
  id_.reset();
  return step;
}

}  // namespace glider::wayland
