// The touch screen as a pointer with one button: the first point that comes down while none is
// down acts as the left button (down, motion, up), and further points are ignored until it is
// up. A cancel, the compositor taking the touch sequence for itself, ends a drag with the window
// standing where it is; a touch screen the seat loses ends it as a lost release does. A double tap
// is two presses of that button, and goes the double-click's way.
//
// Touch brings no relative motion, so its place follows the rule that pointer reports follow
// without relative-pointer (pointer_position.hpp): measured from the surface's applied place, or
// from its place at the down where the pointer was found to be measured so.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/own_moves.hpp"

namespace glider::wayland {

class TouchPoint {
 public:
  enum class Step { Press, Move, Release, Cancel, LostRelease };

  // The compositor has applied the surface at `place`, in output coordinates.
  void Applied(PixelPoint place) { applied_ = place; }
  // What the seat's pointer found out about the compositor's grabbed reports.
  void MeasureFromPress(bool fromPress) { fromPress_ = fromPress; }

  // Surface-local reports of point `id`; what each is for the window, if anything.
  std::optional<Step> Down(std::int32_t id, double x, double y);
  std::optional<Step> Motion(std::int32_t id, double x, double y);
  std::optional<Step> Up(std::int32_t id);
  std::optional<Step> Cancel() { return End(Step::Cancel); }
  std::optional<Step> Lose() { return End(Step::LostRelease); }

  bool Down() const { return id_.has_value(); }
  // In whole logical pixels on the output.
  PixelPoint Position() const { return position_; }

 private:
  void Local(double x, double y);
  std::optional<Step> End(Step step);

  std::optional<std::int32_t> id_;
  bool fromPress_ = false;
  PixelPoint pressedAt_;  // where the surface stood at the down
  PixelPoint applied_;
  PixelPoint position_;
};

}  // namespace glider::wayland
