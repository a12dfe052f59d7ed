#include "platform/own_moves.hpp"

#include <algorithm>

namespace glider {
namespace {

// Whether `reported` is `asked` kept inside [low, high]; with a window larger than the screen,
// managers keep either its near edge or its far edge on it.
bool KeptInside(int reported, int asked, int low, int high) {
  return reported == std::max(low, std::min(asked, high)) ||
         reported == std::min(std::max(asked, low), high);
}

// One axis of a report against one axis of a move of ours: as asked, or kept on the screen
// (from 0 to `screen` pixels) or in the work area (from `start`, `extent` pixels), `window`
// pixels wide.
bool Matches(int reported, int asked, int window, int screen, int start, int extent) {
  return reported == asked || KeptInside(reported, asked, 0, screen - window) ||
         KeptInside(reported, asked, start, start + extent - window);
}

}  // namespace

void OwnMoves::ForgetOlderThan(std::int64_t nowNs) {
  while (count_ > 0 && nowNs - At(0).atNs > kAnswerWithinNs) {
    first_ = (first_ + 1) % kMostOutstanding;
    --count_;
  }
}

void OwnMoves::Asked(PixelPoint place, std::int64_t nowNs) {
  ForgetOlderThan(nowNs);
  if (count_ == kMostOutstanding) {
    first_ = (first_ + 1) % kMostOutstanding;  // the oldest goes unanswered
    --count_;
  }
  asked_[(first_ + count_) % kMostOutstanding] = {place, nowNs};
  ++count_;
}

bool OwnMoves::Answered(PixelPoint place, std::int64_t nowNs, PixelSize screen, PixelSize window,
                        std::optional<PixelRect> workArea) {
  ForgetOlderThan(nowNs);
  const PixelRect work = workArea.value_or(PixelRect{0, 0, screen.width, screen.height});
  // Oldest first, as the answers come: near an edge that the manager keeps the window at, one
  // place answers several requests, and each report answers one of them.
  for (std::size_t i = 0; i < count_; ++i) {
    const PixelPoint& asked = At(i).place;
    if (Matches(place.x, asked.x, window.width, screen.width, work.x, work.width) &&
        Matches(place.y, asked.y, window.height, screen.height, work.y, work.height)) {
      first_ = (first_ + i + 1) % kMostOutstanding;
      count_ -= i + 1;
      lastAnswer_ = place;
      return true;
    }
  }
  return lastAnswer_ == place;
}

}  // namespace glider
