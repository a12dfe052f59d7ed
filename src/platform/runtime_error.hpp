// The toolkit's run-time error: the one error type that a failing toolkit operation or a failed
// floating-point check raises. Nothing in the window's logic catches it; the event loop reports it
// and ends the program with a failure status.
#pragma once

#include <stdexcept>
#include <string>

namespace glider {

class RuntimeError : public std::runtime_error {
 public:
  explicit RuntimeError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace glider
