/*
 * Checks the single-precision steps that turn invalid operations and overflow into RuntimeError,
 * while inexact results and underflow pass, and the rounding and sign functions beside them.
 */
#include <cfenv>
#include <cfloat>
#include <cmath>

#include <gtest/gtest.h>

#include "platform/numeric.hpp"
#include "platform/runtime_error.hpp"

namespace glider {
namespace {

TEST(Numeric, StepsRoundToSingleAndRaiseOnlyOnInvalidDivisionOrOverflow) {
  EXPECT_EQ(Add(15360.0F, -15.0F), 15345.0F);
  EXPECT_EQ(Subtract(0.1F, 0.2F), 0.1F - 0.2F);  // inexact: no error
  EXPECT_EQ(Multiply(-1.0F, 14.4F), -14.4F);
  // The product, 1e-60, is below the smallest subnormal float, so it rounds to zero.
  EXPECT_EQ(Multiply(1e-30F, 1e-30F), 0.0F);  // underflow: no error
  EXPECT_EQ(Negate(0.0F), 0.0F);

  // Constant operands: the steps must not be folded away from their test.
  EXPECT_THROW(Add(FLT_MAX, FLT_MAX), RuntimeError);
  EXPECT_THROW(Subtract(-FLT_MAX, FLT_MAX), RuntimeError);
  EXPECT_THROW(Multiply(FLT_MAX, 2.0F), RuntimeError);
  EXPECT_THROW(Subtract(INFINITY, INFINITY), RuntimeError);
  EXPECT_THROW(Multiply(0.0F, INFINITY), RuntimeError);
}

TEST(Numeric, AFlagLeftRaisedBeforeAStepIsNotItsError) {
  // Floating-point exception flags stay set until cleared, so a step that only tested them
  // afterwards would blame 1 + 2 for this earlier overflow.
  std::feraiseexcept(FE_OVERFLOW | FE_INVALID);
  EXPECT_EQ(Add(1.0F, 2.0F), 3.0F);
}

TEST(Numeric, IntRoundsTowardsMinusInfinityAndSgnGivesTheSign) {
  struct Row {
    float value, integer;
    std::int16_t sign;
  };
  // -0.5 tells rounding down (-1) from cutting off the fraction (0). FLT_MIN has integer part 0
  // and yet sign 1, so the sign can't be taken from the rounded value.
  for (const Row& row :
       {Row{0.0F, 0.0F, 0}, Row{-0.0F, 0.0F, 0}, Row{1.999F, 1.0F, 1}, Row{-0.5F, -1.0F, -1},
        Row{-FLT_MAX, -FLT_MAX, -1}, Row{FLT_MIN, 0.0F, 1}}) {
    EXPECT_EQ(Int(row.value), row.integer) << row.value;
    EXPECT_EQ(Sgn(row.value), row.sign) << row.value;
  }
  EXPECT_THROW(Sgn(NAN), RuntimeError);
}

}  // namespace
}  // namespace glider
