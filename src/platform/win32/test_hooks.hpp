// The Windows test build's own faults (glider_hooks.exe; the shared ones are test_faults.hpp),
// which Wine itself never shows. Environment variables choose them:
//   GLIDER_TEST_REFUSE_TIMER=high-resolution  arming the high-resolution timer fails;
//                           =high-resolution-period  only with a period (as on Windows 10 1809);
//                           =all                     every timer arming fails
//   GLIDER_TEST_TELL_TIMER=1                  the kind of timer Timer1 got goes to stderr
// The program users get is built without this file.
#pragma once

namespace glider::win32::hooks {

bool RefuseTimer(bool highResolution, bool periodic);
void TellTimer(const char* kind);

}  // namespace glider::win32::hooks
