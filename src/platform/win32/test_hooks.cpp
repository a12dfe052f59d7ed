/*
 * Settings come from environment variables: the timer hooks read theirs at each call, while
 * FaultyEvents reads its two once, when made, and hands every event it does not fault to the
 * wrapped form.
 */
#include "platform/win32/test_hooks.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/runtime_error.hpp"

namespace glider::win32::hooks {
namespace {

std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

long Number(const char* name) {
  // Unset or non-numeric text gives 0, which no tick matches, since the count is raised before it
  // is compared.
  return std::strtol(Setting(name).c_str(), nullptr, 10);
}

}  // namespace

bool RefuseTimer(bool highResolution, bool periodic) {
  const std::string refused = Setting("GLIDER_TEST_REFUSE_TIMER");
  // With "high-resolution-period" a one-shot arming still succeeds, so TickTimer falls back to
  // ArmOnce; "high-resolution" fails both and leads to the ordinary timer.
  return refused == "all" || (highResolution && refused == "high-resolution") ||
         (highResolution && periodic && refused == "high-resolution-period");
}

void TellTimer(const char* kind) {
  if (Setting("GLIDER_TEST_TELL_TIMER") == "1") {
    std::fprintf(stderr, "timer: %s\n", kind);
    std::fflush(stderr);
  }
}

FaultyEvents::FaultyEvents(FormEvents& form)
    : form_(form),
      errorTick_(Number("GLIDER_TEST_ERROR_TICK")),
      errorOnPress_(Setting("GLIDER_TEST_ERROR_ON_PRESS") == "1") {}

void FaultyEvents::Timer1_Timer() {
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

}  // namespace glider::win32::hooks
