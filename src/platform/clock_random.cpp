#include "platform/clock_random.hpp"

#include <chrono>

namespace glider {
namespace {

constexpr std::uint64_t kGoldenGamma = 0x9E3779B97F4A7C15U;

// splitmix64's finaliser: every input bit reaches every output bit.
std::uint64_t Scramble(std::uint64_t z) {
  z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9U;
  z = (z ^ (z >> 27U)) * 0x94D049BB133111EBU;
  return z ^ (z >> 31U);
}

}  // namespace

void ClockRandom::Randomize() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  MixIn(static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

void ClockRandom::MixIn(std::uint64_t clock) {
  state_ = Scramble(state_ ^ clock) + kGoldenGamma;
}

float ClockRandom::Rnd() {
  state_ += kGoldenGamma;
  // The top 24 bits give a multiple of 2^-24: exact as a float, and never 1.0.
  constexpr float kUnit = 1.0F / 16777216.0F;
  return static_cast<float>(Scramble(state_) >> 40U) * kUnit;
}

}  // namespace glider
