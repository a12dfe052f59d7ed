// Failures raise the run-time error out of the handler; nothing in the logic catches it.
#include <cfloat>
#include <cmath>
#include <functional>
#include <string>

#include "form_fixture.hpp"
#include "platform/runtime_error.hpp"

namespace glider::test {
namespace {

using FailureTest = FormTest;

TEST_F(FailureTest, FailingToolkitOperationsRaiseTheRunTimeError) {
  struct Row {
    const char* failOn;
    std::function<void(FailureTest&)> handler;
  };
  const Row rows[] = {
      {"get Image1.Width", [](FailureTest& t) { t.form.Form_Load(); }},
      {"let Form1.Height", [](FailureTest& t) { t.form.Form_Load(); }},
      {"get Form1.hWnd", [](FailureTest& t) { t.form.Form_Load(); }},
      {"Randomize", [](FailureTest& t) { t.form.Form_Load(); }},
      {"get Screen.Width", [](FailureTest& t) { t.Tick(); }},
      {"let Form1.Top", [](FailureTest& t) { t.Tick(); }},
      {"get Form1.Top", [](FailureTest& t) { t.Press(10, 10); }},
      {"let Form1.Left",
       [](FailureTest& t) {
         t.Press(150, 150);
         t.MoveTo(160, 150);
       }},
      {"Unload", [](FailureTest& t) { t.form.Image1_DblClick(); }},
  };
  for (const Row& row : rows) {
    FailureTest& self = *this;
    LoadAt(100, 100);
    ui.failOn = row.failOn;
    EXPECT_THROW(row.handler(self), RuntimeError) << row.failOn;
    ui.failOn.clear();
  }
}

TEST_F(FailureTest, GlidingIsSetOnlyAfterBothSteps) {
  ui.draws = {kMinus, kMinus};
  ui.failOn = "get Screen.TwipsPerPixelY";
  EXPECT_THROW(form.Form_Load(), RuntimeError);
  EXPECT_EQ(R().StepX, -15.0F);
  EXPECT_EQ(R().StepY, 0.0F);
  EXPECT_EQ(R().Gliding, 0);
}

// Each floating-point check, made to fire with values a real display never gives.
TEST_F(FailureTest, FloatingPointFaultsRaiseTheRunTimeError) {
  constexpr float kMax = FLT_MAX;
  constexpr float kInf = INFINITY;
  struct Row {
    const char* name;
    std::function<void(FailureTest&)> setUpAndRun;
  };
  const Row rows[] = {
      {"band limit overflows",
       [](FailureTest& t) {
         t.ui.world.screenWidth = kMax;
         t.ui.world.width = -kMax;
         t.Tick();
       }},
      {"band limit is inf - inf",
       [](FailureTest& t) {
         t.ui.world.screenHeight = kInf;
         t.ui.world.height = kInf;
         t.Tick();
       }},
      {"position sum overflows",
       [](FailureTest& t) {
         t.ui.world.twipsPerPixelX = kMax;
         t.LoadAt(0, 0);  // StepX = FLT_MAX
         t.ui.world.left = kMax;
         t.ui.world.screenWidth = kMax;
         t.ui.world.width = 0;  // the band reaches FLT_MAX: no turn
         t.Tick();
       }},
      {"displacement overflows",
       [](FailureTest& t) {
         t.ui.world.left = -kMax;
         t.Press(0, 0);
         t.ui.world.left = kMax;
         t.Tick();
       }},
      {"displacement is NaN",
       [](FailureTest& t) {
         t.Press(110, 110);
         t.ui.world.top = NAN;
         t.Tick();
       }},
      {"drag target overflows",
       [](FailureTest& t) {
         t.Press(110, 110);
         t.ui.world.left = kMax;
         t.form.Image1_MouseMove(1, 0, kMax, 0);
       }},
      {"drag range overflows",
       [](FailureTest& t) {
         t.Press(110, 110);
         t.ui.world.screenWidth = kMax;
         t.ui.world.width = -kMax;
         t.MoveTo(120, 110);
       }},
      {"doubling the draw overflows",
       [](FailureTest& t) {
         t.ui.draws = {kMax};
         t.form.Form_Load();
       }},
  };
  for (const Row& row : rows) {
    FakeToolkit fresh;
    ui.world = fresh.world;
    LoadAt(100, 100);
    FailureTest& self = *this;
    EXPECT_THROW(row.setUpAndRun(self), RuntimeError) << row.name;
  }
}

}  // namespace
}  // namespace glider::test
