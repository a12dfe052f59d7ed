// Failures raise the run-time error out of the handler; nothing in the logic catches it.
#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "form_fixture.hpp"
#include "platform/runtime_error.hpp"

namespace glider::test {
namespace {

using FailureTest = FormTest;

// Each row on a Form1 of its own, loaded at (100, 100): what one row leaves behind (a drag
// under way, a step changed, an unload) never sets up the next.
TEST_F(FailureTest, FailingToolkitOperationsRaiseTheRunTimeError) {
  struct Row {
    const char* failOn;
    std::function<void(FormRig&)> handler;
  };
  const Row rows[] = {
      {"get Image1.Width", [](FormRig& t) { t.form.Form_Load(); }},
      {"let Form1.Height", [](FormRig& t) { t.form.Form_Load(); }},
      {"get Form1.hWnd", [](FormRig& t) { t.form.Form_Load(); }},
      {"Randomize", [](FormRig& t) { t.form.Form_Load(); }},
      {"get Screen.Width", [](FormRig& t) { t.Tick(); }},
      {"let Form1.Top", [](FormRig& t) { t.Tick(); }},
      {"get Form1.Top", [](FormRig& t) { t.Press(10, 10); }},
      {"let Form1.Left",
       [](FormRig& t) {
         t.Press(150, 150);
         t.MoveTo(160, 150);
       }},
      {"Unload", [](FormRig& t) { t.form.Image1_DblClick(); }},
  };
  for (const Row& row : rows) {
    FormRig rig;
    rig.LoadAt(100, 100);
    rig.ui.failOn = row.failOn;
    EXPECT_THROW(row.handler(rig), RuntimeError) << row.failOn;
    // The operation named is the one that failed, and nothing ran after it.
    const std::vector<std::string> log = rig.ui.TakeLog();
    ASSERT_FALSE(log.empty()) << row.failOn;
    EXPECT_TRUE(log.back().starts_with(row.failOn)) << row.failOn << ": " << log.back();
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
    std::function<void(FormRig&)> setUpAndRun;
  };
  const Row rows[] = {
      {"band limit overflows",
       [](FormRig& t) {
         t.ui.world.screenWidth = kMax;
         t.ui.world.width = -kMax;
         t.Tick();
       }},
      {"band limit is inf - inf",
       [](FormRig& t) {
         t.ui.world.screenHeight = kInf;
         t.ui.world.height = kInf;
         t.Tick();
       }},
      {"position sum overflows",
       [](FormRig& t) {
         t.ui.world.twipsPerPixelX = kMax;
         t.LoadAt(0, 0);  // StepX = FLT_MAX
         t.ui.world.left = kMax;
         t.ui.world.screenWidth = kMax;
         t.ui.world.width = 0;  // the band reaches FLT_MAX: no turn
         t.Tick();
       }},
      {"displacement overflows",
       [](FormRig& t) {
         t.ui.world.left = -kMax;
         t.Press(0, 0);
         t.ui.world.left = kMax;
         t.Tick();
       }},
      {"displacement is NaN",
       [](FormRig& t) {
         t.Press(110, 110);
         t.ui.world.top = NAN;
         t.Tick();
       }},
      {"drag target overflows",
       [](FormRig& t) {
         t.Press(110, 110);
         t.ui.world.left = kMax;
         t.form.Image1_MouseMove(1, 0, kMax, 0);
       }},
      {"drag range overflows",
       [](FormRig& t) {
         t.Press(110, 110);
         t.ui.world.screenWidth = kMax;
         t.ui.world.width = -kMax;
         t.MoveTo(120, 110);
       }},
      {"doubling the draw overflows",
       [](FormRig& t) {
         t.ui.draws = {kMax};
         t.form.Form_Load();
       }},
  };
  for (const Row& row : rows) {
    FormRig rig;
    rig.LoadAt(100, 100);
    EXPECT_THROW(row.setUpAndRun(rig), RuntimeError) << row.name;
  }
}

}  // namespace
}  // namespace glider::test
