// Faults that a test build of the program (compiled with GLIDER_TEST_HOOKS) provokes on purpose,
// so that the tests can see how it meets faults its window system never shows. Environment
// variables choose them:
//   GLIDER_TEST_ERROR_TICK=N       the Nth tick raises a run-time error
//   GLIDER_TEST_ERROR_ON_PRESS=1   a button press raises a run-time error
//   GLIDER_TEST_ERROR_ON_UNLOAD=1  Form_QueryUnload raises a run-time error
// A backend's own test_hooks.hpp adds faults of its window system. The program users get is
// built without this file.
#pragma once

#include <cstdint>
#include <string>

#include "platform/backend_core.hpp"
#include "platform/toolkit.hpp"

namespace glider::hooks {

// The environment variable's value, "" where it is unset; as a number, 0 where it is none.
std::string Setting(const char* name);
long Number(const char* name);

// Form1's events, with the faults asked for added.
class FaultyEvents final : public FormEvents {
 public:
  explicit FaultyEvents(FormEvents& form);

  void Form_Load() override { form_.Form_Load(); }
  void Form_QueryUnload(std::int16_t& Cancel, std::int16_t UnloadMode) override;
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
  bool errorOnUnload_;
  long ticks_ = 0;
};

// The core with the faults between it and Form1.
class FaultyCore final : public BackendCore {
 public:
  using BackendCore::BackendCore;
  int Run(FormEvents& form) override {
    FaultyEvents faulty(form);
    return BackendCore::Run(faulty);
  }
};

}  // namespace glider::hooks
