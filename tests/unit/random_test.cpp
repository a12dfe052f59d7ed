/*
 * Checks the random source: the range and grain of its draws, and how clock readings mixed in
 * through MixIn change them.
 */
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "platform/clock_random.hpp"

namespace glider {
namespace {

TEST(ClockRandom, DrawsAreMultiplesOfTwoToTheMinus24InZeroToOne) {
  ClockRandom random;
  random.Randomize();
  float lowest = 1.0F;
  float highest = 0.0F;
  for (int i = 0; i < 200000; ++i) {
    const float r = random.Rnd();
    ASSERT_GE(r, 0.0F);
    ASSERT_LT(r, 1.0F);
    // Scaling by a power of two is exact, so equality with the floor proves that r is a whole
    // number of 2^-24 steps.
    ASSERT_EQ(std::ldexp(r, 24), std::floor(std::ldexp(r, 24)));
    lowest = std::min(lowest, r);
    highest = std::max(highest, r);
  }
  EXPECT_LT(lowest, 0.001F);
  EXPECT_GT(highest, 0.999F);
}

TEST(ClockRandom, ReseedsWithinOneClockTickStillDiffer) {
  ClockRandom random;
  std::set<float> draws;
  for (int i = 0; i < 64; ++i) {
    random.MixIn(1234567);  // the same clock reading every time
    draws.insert(random.Rnd());
  }
  // A few chance repeats among the 64 draws are tolerated; a reseed that forgot the earlier state
  // would give a single value.
  EXPECT_GT(draws.size(), 60U);
}

TEST(ClockRandom, TheClockDecidesTheDraws) {
  ClockRandom early;
  ClockRandom same;
  ClockRandom late;
  early.MixIn(1000);
  same.MixIn(1000);
  late.MixIn(1001);
  // Kept in a variable because a second call would move on to the next draw.
  const float first = early.Rnd();
  EXPECT_EQ(first, same.Rnd());
  EXPECT_NE(first, late.Rnd());
}

}  // namespace
}  // namespace glider
