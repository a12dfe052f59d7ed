/*
 * Lets the environment decide whether a timer arming fails: Arm asks RefuseTimer before each
 * system call, and TickTimer reports through TellTimer once an arming has succeeded.
 */
#include "platform/win32/test_hooks.hpp"

#include <cstdio>
#include <string>

#include "platform/test_faults.hpp"

namespace glider::win32::hooks {

bool RefuseTimer(bool highResolution, bool periodic) {
  const std::string refused = glider::hooks::Setting("GLIDER_TEST_REFUSE_TIMER");
  // With "high-resolution-period", (true, true) is refused but (true, false) passes, so TickTimer
  // falls back to arming once per tick.
  return refused == "all" || (highResolution && refused == "high-resolution") ||
         (highResolution && periodic && refused == "high-resolution-period");
}

void TellTimer(const char* kind) {
  if (glider::hooks::Setting("GLIDER_TEST_TELL_TIMER") == "1") {
    std::fprintf(stderr, "timer: %s\n", kind);
    // Pushes the line out now, even where stderr is buffered.
    std::fflush(stderr);
  }
}

}  // namespace glider::win32::hooks
