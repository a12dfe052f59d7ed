// The GNUstep test build's own fault (glider_gnustep_hooks; the shared ones are
// test_faults.hpp), chosen by an environment variable:
//   GLIDER_TEST_QUIT_TICK=N  after the Nth tick the application is asked to quit
//                            (-[NSApplication terminate:]), as at a log-out
// The program users get is built without this file.
#pragma once

namespace glider::cocoa::hooks {

// Whether the application is to be asked to quit after this tick.
bool QuitAtThisTick();

}  // namespace glider::cocoa::hooks
