// The program: one Form1 on the backend built in, until it is unloaded.
#include <cstdlib>
#include <exception>

#include "platform/backend.hpp"
#include "platform/clock_random.hpp"
#include "window/form1.hpp"

int main() {
  try {
    const auto backend = glider::CreateBackend();
    glider::ClockRandom random;
    glider::Form1 form(*backend, random);
    return backend->Run(form);
  } catch (const std::exception& error) {
    glider::ReportRunTimeError(error.what());
    return EXIT_FAILURE;
  }
}
