#include "platform/wayland/pointer_position.hpp"

#include <cmath>

namespace glider::wayland {

void PointerPosition::Applied(PixelPoint place) {
  applied_ = {static_cast<double>(place.x), static_cast<double>(place.y)};
}

void PointerPosition::Local(double x, double y) {
  const Point current{applied_.x + x, applied_.y + y};
  if (!held_) {
    position_ = current;
  } else {
    const Point fromPress{pressedAt_.x + x, pressedAt_.y + y};
    if (haveRelative_) {
      const Point expected{position_.x + relative_.x, position_.y + relative_.y};
      const auto off = [&](const Point& p) {
        return std::abs(p.x - expected.x) + std::abs(p.y - expected.y);
      };
      const double offPress = off(fromPress);
      const double offCurrent = off(current);
      if (offPress < offCurrent) {
        fromPress_ = true;
      } else if (offCurrent < offPress) {
        fromPress_ = false;
      }
    }
    position_ = fromPress_ ? fromPress : current;
  }
  relative_ = {};
  haveRelative_ = false;
}

void PointerPosition::Relative(double dx, double dy) {
  relative_.x += dx;
  relative_.y += dy;
  haveRelative_ = true;
}

void PointerPosition::Frame() {
  relative_ = {};
  haveRelative_ = false;
}

void PointerPosition::Grab(bool held) {
  if (held && !held_) {
    pressedAt_ = applied_;
  }
  held_ = held;
}

PixelPoint PointerPosition::Position() const {
  return {static_cast<int>(std::floor(position_.x)), static_cast<int>(std::floor(position_.y))};
}

}  // namespace glider::wayland
