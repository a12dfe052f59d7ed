/*
 * Passes ticks, presses and unload queries on to the wrapped form, unless environment settings
 * read once at construction make that call throw RuntimeError instead.
 */
#include "platform/test_faults.hpp"

#include <cstdlib>

#include "platform/runtime_error.hpp"

namespace glider::hooks {

std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  // A std::string cannot be built from null, so an unset variable reads as empty.
  return value != nullptr ? value : "";
}

long Number(const char* name) {
  // Text without a leading number gives 0; "12x" gives 12.
  return std::strtol(Setting(name).c_str(), nullptr, 10);
}

FaultyEvents::FaultyEvents(FormEvents& form)
    : form_(form),
      errorTick_(Number("GLIDER_TEST_ERROR_TICK")),
      errorOnPress_(Setting("GLIDER_TEST_ERROR_ON_PRESS") == "1"),
      errorOnUnload_(Setting("GLIDER_TEST_ERROR_ON_UNLOAD") == "1") {}

void FaultyEvents::Form_QueryUnload(std::int16_t& Cancel, std::int16_t UnloadMode) {
  if (errorOnUnload_) {
    throw RuntimeError("test fault at the unload");
  }
  form_.Form_QueryUnload(Cancel, UnloadMode);
}

void FaultyEvents::Timer1_Timer() {
  // Counting comes first, so ticks after the failed one no longer match and reach the form.
  if (++ticks_ == errorTick_) {
    throw RuntimeError("test fault at tick " + std::to_string(ticks_));
  }
  form_.Timer1_Timer();
}

void FaultyEvents::Image1_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y) {
  if (errorOnPress_) {
    throw RuntimeError("test fault at a press");
  }
  form_.Image1_MouseDown(Button, Shift, X, Y);
}

}  // namespace glider::hooks
