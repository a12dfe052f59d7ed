#include "platform/wayland/pointer_position.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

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

// Where it is off the layout, to the nearest point of an output, as the compositor keeps its
// pointer (past the edge of one output, on to the next where they adjoin).
void PointerPosition::Keep(Point& point) const {
  Point nearest = point;
  double best = std::numeric_limits<double>::infinity();
  for (const PixelRect& output : layout_) {
    if (output.width <= 0 || output.height <= 0) {
      continue;
    }
    const Point kept{
        std::clamp(point.x, static_cast<double>(output.x), output.x + output.width - kLastStep),
        std::clamp(point.y, static_cast<double>(output.y), output.y + output.height - kLastStep)};
    const double off = std::hypot(kept.x - point.x, kept.y - point.y);
    if (off < best) {
      best = off;
      nearest = kept;
    }
  }
  point = nearest;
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
    // A report read while a commit is outstanding may be measured from a place not applied yet
    // (phoc's, after each commit): no evidence of either reading.
    if (held_ && haveLocal_ && haveRelative_ && outstanding_ == 0) {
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

std::optional<PointerButtons::Step> PointerButtons::Button(std::int16_t button, bool pressed) {
  if (button == 0) {
    return std::nullopt;
  }
  if (pressed) {
    if (!inside_) {
      return std::nullopt;
    }
    if ((held_ & button) != 0) {
      held_ = button;  // every release before this press was lost
      return Step::LostReleaseThenPress;
    }
    held_ = static_cast<std::int16_t>(held_ | button);
    return Step::Press;
  }
  if ((held_ & button) == 0) {
    return std::nullopt;  // pressed before the pointer came in, or a lost release already heard
  }
  held_ = static_cast<std::int16_t>(held_ & ~button);
  return Step::Release;
}

std::optional<PointerButtons::Step> PointerButtons::Lost() {
  inside_ = false;
  if (held_ == 0) {
    return std::nullopt;
  }
  held_ = 0;
  return Step::LostRelease;
}

}  // namespace glider::wayland
