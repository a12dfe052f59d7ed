// The area the window glides in: the primary monitor as RandR reports it (its first monitor
// when none is marked primary), else the whole root window; and the part of it that the window
// manager's work area (_NET_WORKAREA) covers, which some managers keep windows inside. Kept up to
// date from RandR and root window events, so reading it costs no round trip.
#pragma once

#include <optional>

#include "platform/pixels.hpp"
#include "platform/x11/connection.hpp"

namespace glider::x11 {

class ScreenArea {
 public:
  explicit ScreenArea(Connection& connection);

  const PixelRect& primary() const { return primary_; }
  // The work area on the primary monitor, counted from its corner, if the manager names one.
  const std::optional<PixelRect>& workArea() const { return workArea_; }

  // Takes the events that may change the screen's layout; returns whether it was one of them.
  bool Handle(const XEvent& event);

 private:
  void Refresh();
  void RefreshMonitor();
  void RefreshWorkArea();

  Connection& connection_;
  PixelRect primary_;
  std::optional<PixelRect> workArea_;
  bool randr_ = false;
  int randrEventBase_ = 0;
};

}  // namespace glider::x11
