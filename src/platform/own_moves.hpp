// Tells the window system's reports of where the window stands that answer moves of ours from
// moves made by someone else: the window manager (a move by Alt+drag or by keyboard, a placement
// of its own) or, with no manager, another client.
//
// Window systems answer a client's requests in the order it made them. So only the requests not
// answered yet are kept: a report that names one of them, or that place kept on the screen or in
// its work area (managers that keep windows on the screen, or off the panels, answer a move past
// the edge with the edge), answers it and every request before it. A report that names none of
// them is someone else's move, wherever it lies: a place we asked for long ago, and whose answer
// came, is no excuse. So is a report that repeats the place of the last answer, which some
// window systems send twice: the window did not move.
//
// What stays unanswered is bounded by count and by age: a manager that never answers our moves
// would otherwise keep every place the glide ever took.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/pixels.hpp"

namespace glider {

class OwnMoves {
 public:
  // Answers come within a few ticks, even from a busy manager; a second of gliding is far more.
  static constexpr std::size_t kMostOutstanding = 128;
  static constexpr std::int64_t kAnswerWithinNs = 1'000'000'000;

  // We asked for the window at `place` at `nowNs` on the monotonic clock.
  void Asked(PixelPoint place, std::int64_t nowNs);

  // The window was reported at `place` at `nowNs`: true if that answers a request of ours, which
  // is then answered with every older one. `screen` is the area places count from, `window` the
  // window's size, `workArea` (counted from the same corner) the part of the screen that panels
  // leave free, where the window system has one.
  bool Answered(PixelPoint place, std::int64_t nowNs, PixelSize screen, PixelSize window,
                std::optional<PixelRect> workArea = std::nullopt);

  // Someone else put the window at `place`: a report of it again is no new move.
  void StandsAt(PixelPoint place) { lastAnswer_ = place; }

  // Requests not answered yet.
  std::size_t Outstanding() const { return count_; }
  // Whether one asked for no longer than the answers' time before `nowNs` is still unanswered.
  bool Awaited(std::int64_t nowNs) const {
    return count_ > 0 && nowNs - At(count_ - 1).atNs <= kAnswerWithinNs;
  }

 private:
  struct Request {
    PixelPoint place;
    std::int64_t atNs = 0;
  };
  void ForgetOlderThan(std::int64_t nowNs);
  const Request& At(std::size_t i) const { return asked_[(first_ + i) % kMostOutstanding]; }

  std::array<Request, kMostOutstanding> asked_{};  // oldest at first_
  std::size_t first_ = 0;
  std::size_t count_ = 0;
  std::optional<PixelPoint> lastAnswer_;  // where the window stood at the last report
};

}  // namespace glider
