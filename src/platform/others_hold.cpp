#include "platform/others_hold.hpp"

#include <algorithm>

namespace glider {

void OthersHold::Grabbed(std::int64_t /*nowNs*/) {
  held_ = true;
  grabbed_ = true;
}

void OthersHold::Ungrabbed(std::int64_t nowNs) {
  if (!grabbed_) {
    return;
  }
  grabbed_ = false;
  untilNs_ = std::max(untilNs_, nowNs + leftAloneNs_);
}

// Each move by someone else starts the time anew: a move by keyboard comes a step at a time.
void OthersHold::Moved(std::int64_t nowNs) {
  if (!held_) {
    untilNs_ = 0;
  }
  held_ = true;
  untilNs_ = std::max(untilNs_, nowNs + leftAloneNs_);
}

bool OthersHold::Pressed() {
  const bool wasHeld = held_;
  held_ = false;
  grabbed_ = false;
  untilNs_ = 0;
  return wasHeld;
}

bool OthersHold::Holds(std::int64_t nowNs) const {
  return held_ && (grabbed_ || nowNs < untilNs_);
}

bool OthersHold::RanOut(std::int64_t nowNs) {
  if (!held_ || Holds(nowNs)) {
    return false;
  }
  held_ = false;
  untilNs_ = 0;
  return true;
}

}  // namespace glider
