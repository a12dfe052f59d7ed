// Where the pointer is on the output, in logical pixels, from what the compositor reports. The
// surface moves under the pointer while it glides, so the backend keeps the pointer's place on
// the output rather than on the surface: a still pointer stays where it was while the surface
// goes by, and a press takes its place from here, although a button report carries none.
//
// A surface-local report is measured against where the compositor had the surface when it sent
// it. Outside a grab, that is where the surface was last applied (the backend learns it from a
// sync after each commit; every report read after the sync's answer was measured there or at a
// later place). While a button is held, compositors differ: some go on measuring against the
// surface's current place, sway measures against where it stood at the press. The two readings
// agree until the surface has moved during the grab; from then on the pointer's relative motion,
// where the compositor sends it, tells which one the compositor uses, and the last verdict
// stands for the reports that bring no relative motion. With no verdict yet, the current place.
//
// It decides nothing about the drag; it only says where the pointer is.
#pragma once

#include "platform/pixels.hpp"

namespace glider::wayland {

class PointerPosition {
 public:
  // The compositor has applied the surface at `place`, in output coordinates.
  void Applied(PixelPoint place);
  // An enter or motion report, surface-local.
  void Local(double x, double y);
  // A relative motion report: how far the pointer moved, accelerated as it moves on the screen.
  void Relative(double dx, double dy);
  // The end of a group of reports: a relative motion that brought no new place with it (the
  // pointer stood at the edge of the layout) is no evidence for the next one.
  void Frame();
  // The first button went down / the last one came up.
  void Grab(bool held);

  // In whole logical pixels, rounded down.
  PixelPoint Position() const;
  // Whether the compositor was found to measure grabbed reports against the place at the press.
  bool MeasuresFromPress() const { return fromPress_; }

 private:
  struct Point {
    double x = 0;
    double y = 0;
  };
  Point applied_;
  Point pressedAt_;  // where the surface stood at the press
  Point position_;
  Point relative_;
  bool haveRelative_ = false;
  bool held_ = false;
  bool fromPress_ = false;
};

}  // namespace glider::wayland
