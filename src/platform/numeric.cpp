#include "platform/numeric.hpp"

#include <cfenv>
#include <cmath>
#if defined(__MINGW32__) && defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "platform/runtime_error.hpp"

namespace glider {
namespace {

constexpr int kErrorFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

#if defined(__MINGW32__) && defined(__x86_64__)
// mingw-w64's feclearexcept and fetestexcept ask the processor (cpuid) at every call whether it
// has SSE, which costs more than the step itself, and far more in a virtual machine: a catch-up
// after a long rest runs them millions of times. Its doubles are SSE's, whose flags MXCSR holds,
// in the bits the FE_ names give.
static_assert(FE_INVALID == 0x01 && FE_DIVBYZERO == 0x04 && FE_OVERFLOW == 0x08);
void ClearFlags() {
  _mm_setcsr(_mm_getcsr() & ~static_cast<unsigned>(kErrorFlags));
}
int RaisedFlags() {
  return static_cast<int>(_mm_getcsr()) & kErrorFlags;
}
#else
void ClearFlags() {
  std::feclearexcept(kErrorFlags);
}
int RaisedFlags() {
  return std::fetestexcept(kErrorFlags);
}
#endif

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
  ClearFlags();
  volatile auto result = static_cast<float>(operation(x, y));
  if (const int raised = RaisedFlags(); raised != 0) {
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
