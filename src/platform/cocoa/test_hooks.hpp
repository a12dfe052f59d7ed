// Faults that the test build of the GNUstep program (glider_gnustep_hooks, compiled with
// GLIDER_TEST_HOOKS) provokes on purpose, so that the tests can drive the ways it meets faults
// once AppKit runs. Environment variables choose them:
//   GLIDER_TEST_ERROR_TICK=N      the Nth tick raises a run-time error
//   GLIDER_TEST_ERROR_ON_UNLOAD=1 Form_QueryUnload raises a run-time error
//   GLIDER_TEST_QUIT_TICK=N       after the Nth tick the application is asked to quit
//                                 (-[NSApplication terminate:]), as at a log-out
// The program users get is built without this file.
#pragma once

#include <cstdint>

#include "platform/toolkit.hpp"

namespace glider::cocoa::hooks {

// Whether the application is to be asked to quit after this tick.
bool QuitAtThisTick();

// Form1's events, with the faults asked for added.
class FaultyEvents final : public FormEvents {
 public:
  explicit FaultyEvents(FormEvents& form);

  void Form_Load() override { form_.Form_Load(); }
  void Form_QueryUnload(std::int16_t& Cancel, std::int16_t UnloadMode) override;
  void Timer1_Timer() override;
  void Image1_DblClick() override { form_.Image1_DblClick(); }
  void Image1_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y) override {
    form_.Image1_MouseDown(Button, Shift, X, Y);
  }
  void Image1_MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y) override {
    form_.Image1_MouseMove(Button, Shift, X, Y);
  }
  void Image1_MouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y) override {
    form_.Image1_MouseUp(Button, Shift, X, Y);
  }

 private:
  FormEvents& form_;
  long errorTick_;
  bool errorOnUnload_;
  long ticks_ = 0;
};

}  // namespace glider::cocoa::hooks
