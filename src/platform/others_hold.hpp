// While someone else moves the window, it is theirs: the window manager moving it by Alt+drag or
// by keyboard, or another program. From the moment the window system shows that someone else
// holds it (another client's grab of the pointer over the window, Windows' own move loop, or a
// report of a place that answers no move of ours), the program sends no move and Form1 gets no
// tick, as Windows' move loop does to a program; a glide that went on unseen meanwhile would turn
// off edges the window never touched. The window is the program's again once it has been left
// alone for kLeftToOthersMs after the grab ended or the last such report came, or at once when
// the user presses on it; it then glides (or is dragged) on from where it was put, in the
// direction it had.
//
// The rule only: the backends tell it what happened and when, the core asks it.
#pragma once

#include <cstdint>

#include "platform/policy.hpp"

namespace glider {

class OthersHold {
 public:
  explicit OthersHold(std::int64_t leftAloneNs = kLeftToOthersNs) : leftAloneNs_(leftAloneNs) {}

  // Someone else took the pointer over the window, or began moving it.
  void Grabbed(std::int64_t nowNs);
  // The grab ended (a grab the window never heard of ending changes nothing).
  void Ungrabbed(std::int64_t nowNs);
  // Someone else put the window somewhere.
  void Moved(std::int64_t nowNs);
  // The user pressed on the window: it is the program's again. True if it was held.
  bool Pressed();

  // Whether the window is someone else's at `nowNs`.
  bool Holds(std::int64_t nowNs) const;
  // True once, at the first call after a hold has run out: where the window stands is then
  // taken over.
  bool RanOut(std::int64_t nowNs);
  // When the last hold runs out, or ran out, once no grab lasts.
  std::int64_t Until() const { return untilNs_; }

 private:
  std::int64_t leftAloneNs_;
  bool held_ = false;     // a hold is in force, or ran out and was not told yet
  bool grabbed_ = false;  // a grab lasts
  std::int64_t untilNs_ = 0;
};

}  // namespace glider
