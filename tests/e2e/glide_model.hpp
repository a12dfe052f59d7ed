// The glide as the program steps it, for tests that tell where it must stand after some ticks.
#pragma once

namespace glider::e2e {

// One axis: a pixel a tick, turned back once it stands past either end of its band (0 to
// `limit`, the screen's size less the window's) and still heads away.
struct Axis {
  int at;
  int step;
  int limit;
  bool turned = false;
  void Tick() {
    if ((at < 0 && step < 0) || (at > limit && step > 0)) {
      step = -step;
      turned = true;
    }
    at += step;
  }
};

struct Glide {
  Axis x, y;
  void Tick() {
    x.Tick();
    y.Tick();
  }
};

}  // namespace glider::e2e
