// Tells the window system's reports of where the window stands that answer moves of ours from
// moves made by someone else: the window manager (a move by Alt+drag or by keyboard, a placement
// of its own) or, with no manager, another client.
//
// A report is the answer to a move of ours when it names one of the places we asked for lately,
// or that place kept on the screen or in its work area: managers that keep windows on the screen
// (or off the panels) answer a move past the edge with the edge. Any other place is someone else's
// move, which the caller takes over. Telling them apart by place rather than by time means that a
// late answer never undoes a move by someone else, and a clamped answer never stalls the glide,
// however slow the manager is.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "platform/pixels.hpp"

namespace glider {

class OwnMoves {
 public:
  // We asked for the window at `place`.
  void Asked(PixelPoint place);

  // Whether the window reported at `place` answers a move of ours; `screen` is the area places
  // count from, `window` the window's size, `workArea` (counted from the same corner) the part
  // of the screen that panels leave free, where the window system has one.
  bool Answers(PixelPoint place, PixelSize screen, PixelSize window,
               std::optional<PixelRect> workArea = std::nullopt) const;

 private:
  // Five seconds of gliding: answers come within a few ticks, even from a busy manager.
  static constexpr std::size_t kRemembered = 512;
  std::array<PixelPoint, kRemembered> asked_{};
  std::size_t count_ = 0;
  std::size_t next_ = 0;
};

}  // namespace glider
