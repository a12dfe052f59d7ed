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

void OwnMoves::Asked(PixelPoint place) {
  const std::size_t latest = (next_ + kRemembered - 1) % kRemembered;
  if (count_ > 0 && asked_[latest] == place) {
    return;
  }
  asked_[next_] = place;
  next_ = (next_ + 1) % kRemembered;
  count_ = std::min(count_ + 1, kRemembered);
}

bool OwnMoves::Answers(PixelPoint place, PixelSize screen, PixelSize window,
                       std::optional<PixelRect> workArea) const {
  const PixelRect work = workArea.value_or(PixelRect{0, 0, screen.width, screen.height});
  // Newest first: an answer is mostly to one of the last few moves.
  for (std::size_t back = 1; back <= count_; ++back) {
    const PixelPoint& asked = asked_[(next_ + kRemembered - back) % kRemembered];
    if (Matches(place.x, asked.x, window.width, screen.width, work.x, work.width) &&
        Matches(place.y, asked.y, window.height, screen.height, work.y, work.height)) {
      return true;
    }
  }
  return false;
}

}  // namespace glider
