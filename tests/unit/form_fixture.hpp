// A Form1 on the fake toolkit, with helpers that speak in screen pixels.
#pragma once

#include <gtest/gtest.h>

#include "fake_toolkit.hpp"
#include "window/form1.hpp"

namespace glider::test {

// Draws that make RandomDirection return +1 and -1.
inline constexpr float kPlus = 0.0F;
inline constexpr float kMinus = 0.5F;

constexpr float Px(float pixels) {
  return pixels * kTwips;
}

// A Form1 on a fake toolkit of its own: a test's fixture, and each row of a table its own one.
class FormRig {
 public:
  FormRig() { ui.form = &form; }
  FormRig(const FormRig&) = delete;
  FormRig& operator=(const FormRig&) = delete;

  // Loads the form with the given draws for the two directions, places the window at (left, top)
  // pixels and empties the log.
  void LoadAt(float left, float top, float drawX = kPlus, float drawY = kPlus) {
    ui.draws = {drawX, drawY};
    form.Form_Load();
    ui.world.left = Px(left);
    ui.world.top = Px(top);
    ui.TakeLog();
  }

  // Mouse events at a pointer position given in screen pixels; X and Y are measured from where the
  // window is at that moment, as a backend reports them.
  void Press(float screenX, float screenY) {
    form.Image1_MouseDown(mouse::kLeftButton, 0, Px(screenX) - ui.world.left,
                          Px(screenY) - ui.world.top);
  }
  void MoveTo(float screenX, float screenY) {
    form.Image1_MouseMove(mouse::kLeftButton, 0, Px(screenX) - ui.world.left,
                          Px(screenY) - ui.world.top);
  }
  void Release() { form.Image1_MouseUp(mouse::kLeftButton, 0, 0.0F, 0.0F); }
  void Tick(int count = 1) {
    for (int i = 0; i < count; ++i) {
      form.Timer1_Timer();
    }
  }

  float LeftPx() const { return ui.world.left / kTwips; }
  float TopPx() const { return ui.world.top / kTwips; }
  const Form1Record& R() const { return form.Record(); }

  FakeToolkit ui;
  Form1 form{ui, ui};
};

class FormTest : public ::testing::Test, public FormRig {};

}  // namespace glider::test
