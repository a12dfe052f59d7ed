#include "platform/wayland/pointer_position.hpp"

#include <algorithm>
#include <cmath>

namespace glider::wayland {
namespace {

// The compositor keeps its pointer inside the last fixed-point step of the output.
constexpr double kLastStep = 1.0 / 256;

}  // namespace

// Counted, not compared by place: a commit that goes back to where the surface was last
// applied is still outstanding, and so is the one before it.
void PointerPosition::Committed(PixelPoint /*place*/) {
  ++outstanding_;
}

void PointerPosition::Applied(PixelPoint place) {
  applied_ = {static_cast<double>(place.x), static_cast<double>(place.y)};
  if (outstanding_ > 0) {
    --outstanding_;
  }
}

// Whether the frame's surface-local report sets the place: never while a commit of ours is
// outstanding; during a grab, where every reading agrees (the surface stands where it stood at
// the press) or where there is no relative delta to go by (an absolute pointer).
bool PointerPosition::ReadsLocal() const {
  const bool settled = outstanding_ == 0;
  const bool atPress = applied_.x == pressedAt_.x && applied_.y == pressedAt_.y;
  return haveLocal_ && settled && (!held_ || atPress || !haveRelative_);
}

void PointerPosition::Enter(double x, double y) {
  if (!followRelative_) {
    Local(x, y);
    return;
  }
  // Where it comes in is all there is to go by.
  position_ = {applied_.x + x, applied_.y + y};
  haveLocal_ = false;
  moved_ = true;
}

void PointerPosition::Keep(Point& point) const {
  if (bounds_.width > 0 && bounds_.height > 0) {
    point.x = std::clamp(point.x, 0.0, bounds_.width - kLastStep);
    point.y = std::clamp(point.y, 0.0, bounds_.height - kLastStep);
  }
}

void PointerPosition::Local(double x, double y) {
  if (followRelative_) {
    local_ = {x, y};
    haveLocal_ = true;
    return;
  }
  // No relative motion comes, so no verdict: the surface's place now.
  position_ = {applied_.x + x, applied_.y + y};
  moved_ = true;
}

// Which reading of the frame's report lands where the relative motion says the pointer went.
void PointerPosition::Judge(const Point& expected) {
  const Point fromPress{pressedAt_.x + local_.x, pressedAt_.y + local_.y};
  const Point current{applied_.x + local_.x, applied_.y + local_.y};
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

void PointerPosition::Relative(double dx, double dy) {
  relative_.x += dx;
  relative_.y += dy;
  haveRelative_ = true;
}

bool PointerPosition::Frame() {
  if (followRelative_) {
    const PixelPoint before = Position();
    if (held_ && haveLocal_ && haveRelative_) {
      Judge({position_.x + relative_.x, position_.y + relative_.y});
    }
    if (ReadsLocal()) {
      const Point& origin = held_ && fromPress_ ? pressedAt_ : applied_;
      position_ = {origin.x + local_.x, origin.y + local_.y};
    } else if (haveRelative_) {
      position_.x += relative_.x;
      position_.y += relative_.y;
      Keep(position_);
    }
    moved_ = moved_ || Position() != before;  // a part of a pixel is no move yet
  }
  const bool moved = moved_;
  relative_ = {};
  haveRelative_ = false;
  haveLocal_ = false;
  moved_ = false;
  return moved;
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
