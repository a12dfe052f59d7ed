// Faults that the test build of the program (glider_hooks.exe, compiled with GLIDER_TEST_HOOKS)
// provokes on purpose, so that the tests under Wine can see how it meets faults that Wine itself
// never shows. Environment variables choose them:
//   GLIDER_TEST_REFUSE_TIMER=high-resolution  arming the high-resolution timer fails;
//                           =high-resolution-period  only with a period (as on Windows 10 1809);
//                           =all                     every timer arming fails
//   GLIDER_TEST_TELL_TIMER=1                  the kind of timer Timer1 got goes to stderr
//   GLIDER_TEST_ERROR_TICK=N                  the Nth tick raises a run-time error
//   GLIDER_TEST_ERROR_ON_PRESS=1              a button press raises a run-time error
// The program users get is built without this file.
#pragma once

#include "platform/toolkit.hpp"

namespace glider::win32::hooks {

bool RefuseTimer(bool highResolution, bool periodic);
void TellTimer(const char* kind);

// Form1's events, with the faults asked for added.
class FaultyEvents final : public FormEvents {
 public:
  explicit FaultyEvents(FormEvents& form);

  void Form_Load() override { form_.Form_Load(); }
  void Form_QueryUnload(std::int16_t& Cancel, std::int16_t UnloadMode) override {
    form_.Form_QueryUnload(Cancel, UnloadMode);
  }
  void Timer1_Timer() override;
  void Image1_DblClick() override { form_.Image1_DblClick(); }
  void Image1_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y) override;
  void Image1_MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y) override {
    form_.Image1_MouseMove(Button, Shift, X, Y);
  }
  void Image1_MouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y) override {
    form_.Image1_MouseUp(Button, Shift, X, Y);
  }

 private:
  FormEvents& form_;
  long errorTick_;
  bool errorOnPress_;
  long ticks_ = 0;
};

}  // namespace glider::win32::hooks
