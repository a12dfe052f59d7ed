// The numeric services of the toolkit. Every arithmetic step here is one floating-point step of
// the program: it is computed, rounded to single precision, and then the IEEE flags are tested; an
// invalid operation, a division by zero or an overflow raises RuntimeError. Underflow and inexact
// results are no error.
#pragma once

#include <cstdint>

namespace glider {

float Add(float a, float b);       // a + b
float Subtract(float a, float b);  // a - b
float Multiply(float a, float b);  // a * b
float Negate(float a);             // -a

// The largest whole number not greater than the value.
float Int(float value);

// -1, 0 or +1. A NaN has no sign and raises RuntimeError.
std::int16_t Sgn(float value);

}  // namespace glider
