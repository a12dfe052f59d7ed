#include "platform/cocoa/test_hooks.hpp"

#include <cstdlib>
#include <string>

#include "platform/runtime_error.hpp"

namespace glider::cocoa::hooks {
namespace {

std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

long Number(const char* name) {
  return std::strtol(Setting(name).c_str(), nullptr, 10);
}

}  // namespace

bool QuitAtThisTick() {
  static const long kQuitTick = Number("GLIDER_TEST_QUIT_TICK");
  static long ticks = 0;
  return ++ticks == kQuitTick;
}

FaultyEvents::FaultyEvents(FormEvents& form)
    : form_(form),
      errorTick_(Number("GLIDER_TEST_ERROR_TICK")),
      errorOnUnload_(Setting("GLIDER_TEST_ERROR_ON_UNLOAD") == "1") {}

void FaultyEvents::Form_QueryUnload(std::int16_t& Cancel, std::int16_t UnloadMode) {
  if (errorOnUnload_) {
    throw RuntimeError("test fault at the unload");
  }
  form_.Form_QueryUnload(Cancel, UnloadMode);
}

void FaultyEvents::Timer1_Timer() {
  if (++ticks_ == errorTick_) {
    throw RuntimeError("test fault at tick " + std::to_string(ticks_));
  }
  form_.Timer1_Timer();
}

}  // namespace glider::cocoa::hooks
