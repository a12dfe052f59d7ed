#include "platform/own_moves.hpp"

#include <algorithm>

namespace glider {
namespace {

// Whether `reported` is `asked` or `asked` kept inside [0, limit]; with a window larger than the
// screen, managers keep either its near edge or its far edge on it.
bool Matches(int reported, int asked, int limit) {
  return reported == asked || reported == std::max(0, std::min(asked, limit)) ||
         reported == std::min(std::max(asked, 0), limit);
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

bool OwnMoves::Answers(PixelPoint place, PixelSize screen, PixelSize window) const {
  const int limitX = screen.width - window.width;
  const int limitY = screen.height - window.height;
  for (std::size_t i = 0; i < count_; ++i) {
    const PixelPoint& asked = asked_[i];
    if (Matches(place.x, asked.x, limitX) && Matches(place.y, asked.y, limitY)) {
      return true;
    }
  }
  return false;
}

}  // namespace glider
