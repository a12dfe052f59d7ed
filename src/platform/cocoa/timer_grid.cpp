#include "platform/cocoa/timer_grid.hpp"

#include <cmath>

namespace glider::cocoa {

// A grid with no interval, or a time that is no number, has no other point to go to.
double LastGridPoint(double due, double interval, double now) {
  if (!(now > due) || !(interval > 0.0) || !std::isfinite(now - due)) {
    return due;
  }
  return due + std::floor((now - due) / interval) * interval;
}

}  // namespace glider::cocoa
