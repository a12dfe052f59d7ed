#include "platform/numeric.hpp"

#include <cfenv>
#include <cmath>

#include "platform/runtime_error.hpp"

namespace glider {
namespace {

constexpr int kErrorFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

[[noreturn]] void RaiseFloatingPointError(int flags) {
  if ((flags & FE_INVALID) != 0) {
    throw RuntimeError("floating-point error: invalid operation");
  }
  if ((flags & FE_DIVBYZERO) != 0) {
    throw RuntimeError("floating-point error: division by zero");
  }
  throw RuntimeError("floating-point error: overflow");
}

// The operands go through volatile loads after the flags are cleared, and the result through a
// volatile store before they are tested, so the compiler can neither fold the step at compile
// time nor move it out from between the two.
template <typename Operation>
float CheckedStep(double a, double b, Operation operation) {
  volatile double x = a;
  volatile double y = b;
  std::feclearexcept(kErrorFlags);
  volatile auto result = static_cast<float>(operation(x, y));
  if (const int raised = std::fetestexcept(kErrorFlags); raised != 0) {
    RaiseFloatingPointError(raised);
  }
  return result;
}

}  // namespace

// Sums and products of two singles formed in double are exact or correctly rounded once more
// on the way to single, so the result equals the single-precision operation.
float Add(float a, float b) {
  return CheckedStep(a, b, [](double x, double y) { return x + y; });
}

float Subtract(float a, float b) {
  return CheckedStep(a, b, [](double x, double y) { return x - y; });
}

float Multiply(float a, float b) {
  return CheckedStep(a, b, [](double x, double y) { return x * y; });
}

float Negate(float a) {
  return CheckedStep(a, 0.0, [](double x, double /*unused*/) { return -x; });
}

float Int(float value) {
  return std::floor(value);
}

std::int16_t Sgn(float value) {
  if (std::isnan(value)) {
    throw RuntimeError("invalid procedure call: the sign of a NaN");
  }
  if (value > 0.0F) {
    return 1;
  }
  if (value < 0.0F) {
    return -1;
  }
  return 0;
}

}  // namespace glider
