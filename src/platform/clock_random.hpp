// The random source every backend uses: a 64-bit generator into whose running state Randomize
// mixes the clock. Mixing rather than replacing keeps two re-seeds within one tick of the clock
// apart, while the draws still depend on the time at which they are made.
#pragma once

#include <cstdint>

#include "platform/toolkit.hpp"

namespace glider {

class ClockRandom final : public RandomSource {
 public:
  void Randomize() override;
  float Rnd() override;

  // The same as Randomize, with the clock's reading given.
  void MixIn(std::uint64_t clock);

 private:
  std::uint64_t state_ = 0;
};

}  // namespace glider
