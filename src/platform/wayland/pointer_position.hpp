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
// Where the compositor offers relative-pointer, the pointer's own motion counts instead: the
// relative deltas of each wl_pointer.frame, summed, move the pointer's place, kept within the
// whole layout as the compositor keeps the real pointer (it goes on over the other outputs; the
// window's drag rule keeps the window on its own). A surface-local report is never read while a
// commit of ours is outstanding, since the compositors differ in what they measure it from and
// some send one whenever the surface moves under a still pointer (phoc, after every commit that
// moves it, measured from the place just committed, before the sync's answer, with no relative
// delta). Otherwise it sets the place anew, read as above, when no button is held, when the
// surface stands where it stood at the press (every reading agrees), or when its frame brings no
// relative delta: some compositors (KWin) send none for an absolute pointer (a tablet, a virtual
// machine's pointer), and its reports are all there is to follow. During a grab:
//
//   the frame brings   commit outstanding   surface where pressed   surface moved since
//   report + delta     delta                report                  delta (report judges)
//   report only        nothing              report                  report, by the verdict
//   delta only         delta                delta                   delta
//
// An absolute pointer on a compositor that measures from the press follows only once relative
// motion gave the verdict. An enter sets the place always.
//
// It decides nothing about the drag; it only says where the pointer is.
//
// PointerButtons, below, keeps one seat's buttons as the window hears them across enter and
// leave.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/pixels.hpp"

namespace glider::wayland {

class PointerPosition {
 public:
  // The compositor offers relative-pointer: a held drag follows the relative deltas.
  void FollowRelative(bool offered) { followRelative_ = offered; }
  // The layout the compositor keeps its pointer within: every output's place and size in
  // logical pixels, measured from the corner of the output the window is on. None known, no
  // bound.
  void Bounds(std::vector<PixelRect> layout) { layout_ = std::move(layout); }
  // A commit of ours asked for the surface at `place`; each is answered by one Applied, in order.
  void Committed(PixelPoint place);
  // The compositor has applied the surface at `place`, in output coordinates.
  void Applied(PixelPoint place);
  // An enter report, surface-local.
  void Enter(double x, double y);
  // A motion report, surface-local.
  void Local(double x, double y);
  // A relative motion report, while it follows relative-pointer: how far the pointer moved,
  // accelerated as it moves on the screen.
  void Relative(double dx, double dy);
  // The end of a group of reports; true when the pointer's place changed with it.
  bool Frame();
  // The first button went down / the last one came up.
  void Grab(bool held);

  // In whole logical pixels, rounded down.
  PixelPoint Position() const;
  // Whether the compositor was found to measure grabbed reports against the place at the press
  // (where a report and relative motion came together; the touch screen goes by it).
  bool MeasuresFromPress() const { return fromPress_; }

 private:
  struct Point {
    double x = 0;
    double y = 0;
  };
  bool ReadsLocal() const;
  void Judge(const Point& expected);
  void Keep(Point& point) const;

  Point applied_;
  int outstanding_ = 0;  // commits not yet answered
  Point pressedAt_;      // where the surface stood at the press
  Point position_;
  Point relative_;
  Point local_;  // the last report of the frame, while the drag follows relative motion
  bool haveRelative_ = false;
  bool haveLocal_ = false;
  bool moved_ = false;
  bool held_ = false;
  bool fromPress_ = false;
  bool followRelative_ = false;
  std::vector<PixelRect> layout_;
};

// One seat's buttons on the window. A press counts while the pointer is over the window; a leave
// while a button is held is no release (phoc sends one whenever the held pointer leaves the
// picture, as at an edge the drag holds the window back from, and sends the release to nobody
// if it comes out there): the drag stays held, and while the pointer is away nothing moves it.
// An enter tells nothing of the buttons, and phoc sends one while the button is still down when
// the pointer comes back: the drag follows again from there. It ends at the release, or, if
// that came where the window could not hear it, at the seat's next press of a held button (a
// lost release, then the press), or when the seat loses its pointer.
class PointerButtons {
 public:
  enum class Step { Press, Release, LostRelease, LostReleaseThenPress };

  // What the report is for the window, if anything.
  void Enter() { inside_ = true; }
  void Leave() { inside_ = false; }
  std::optional<Step> Button(std::int16_t button, bool pressed);
  // The seat's pointer is gone: what it held can no longer come up.
  std::optional<Step> Lost();

  // Whether its reports move the pointer over the window.
  bool Inside() const { return inside_; }
  std::int16_t Held() const { return held_; }

 private:
  bool inside_ = false;
  std::int16_t held_ = 0;
};

}  // namespace glider::wayland
