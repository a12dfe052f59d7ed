/*
 * Counts its own calls from one, so it must be called once per tick.
 */
#include "platform/cocoa/test_hooks.hpp"

#include "platform/test_faults.hpp"

namespace glider::cocoa::hooks {

bool QuitAtThisTick() {
  static const long kQuitTick = glider::hooks::Number("GLIDER_TEST_QUIT_TICK");
  static long ticks = 0;
  return ++ticks == kQuitTick;
}

}  // namespace glider::cocoa::hooks
