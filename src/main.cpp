// The program: one Form1 on the backend built in, until it is unloaded.
#include <cstdlib>
#include <exception>
#include <string>

#ifndef _WIN32
#include "command_line.hpp"
#endif
#include "platform/backend.hpp"
#include "platform/clock_random.hpp"
#include "window/form1.hpp"

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
#ifndef _WIN32
  if (const auto status = glider::AnswerCommandLine(argc, argv)) {
    return *status;
  }
#endif
  std::string failure;
  try {
    const auto backend = glider::CreateBackend();
    glider::ClockRandom random;
    glider::Form1 form(*backend, random);
    return backend->Run(form);
  } catch (const std::exception& error) {
    failure = error.what();
  }
  // Told once the error is handled: the report may run a toolkit's modal loop, whose own
  // exceptions (GNUstep raises and catches some there) must not meet one still being handled.
  glider::ReportRunTimeError(failure);
  return EXIT_FAILURE;
}
