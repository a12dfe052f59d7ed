#include <string>
#include <vector>

#include "form_fixture.hpp"

namespace glider::test {
namespace {

// Screen 1024 x 768, window 764 x 568: a target is accepted for 0 < Left < 260, 0 < Top < 200.
using DragTest = FormTest;

TEST_F(DragTest, PressHaltsTheGlideAndRecordsGrabAndStart) {
  LoadAt(100, 50);
  Press(130, 90);
  EXPECT_EQ(R().Dragging, -1);
  EXPECT_EQ(R().Gliding, 0);
  EXPECT_EQ(R().GrabX, Px(30));
  EXPECT_EQ(R().GrabY, Px(40));
  EXPECT_EQ(R().DragStartLeft, Px(100));
  EXPECT_EQ(R().DragStartTop, Px(50));
  EXPECT_EQ(ui.log, (std::vector<std::string>{"get Form1.Left", "get Form1.Top"}));
}

TEST_F(DragTest, MoveReadsBothTargetsBeforeTestingEitherAxis) {
  LoadAt(100, 50);
  Press(130, 90);
  ui.TakeLog();
  MoveTo(135, 88);
  const std::vector<std::string> expected = {
      "get Form1.Left",      "get Form1.Top",     "get Screen.Width", "get Form1.Width",
      "let Form1.Left 1575", "get Screen.Height", "get Form1.Height", "let Form1.Top 720"};
  EXPECT_EQ(ui.log, expected);
  EXPECT_EQ(R().NewLeft, Px(105));
  EXPECT_EQ(R().NewTop, Px(48));
}

// The window pressed at (100, 100) with the grab at (10, 10) inside it; the pointer then goes to
// where the target is the given position.
struct RangeCase {
  float targetLeft, targetTop;
  float left, top;  // where the window stands after the move
};

class DragRange : public FormTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(DragRange, AcceptsOnlyTargetsStrictlyInsideAndDecidesAxesApart) {
  const RangeCase& c = GetParam();
  LoadAt(100, 100);
  Press(110, 110);
  MoveTo(c.targetLeft + 10, c.targetTop + 10);
  EXPECT_EQ(LeftPx(), c.left);
  EXPECT_EQ(TopPx(), c.top);
}

INSTANTIATE_TEST_SUITE_P(Edges, DragRange,
                         ::testing::Values(RangeCase{1, 199, 1, 199},      // just inside
                                           RangeCase{0, 50, 100, 50},      // low end refused
                                           RangeCase{259, 0, 259, 100},    // top refused
                                           RangeCase{260, 200, 100, 100},  // high ends refused
                                           RangeCase{-40, 150, 100, 150},  // no clamping
                                           RangeCase{300, 10, 100, 10}));

TEST_F(DragTest, RefusedMovesShiftNothingAndTheWindowCatchesUp) {
  LoadAt(100, 100);
  Press(110, 110);
  MoveTo(12, 110);  // target 2: accepted
  MoveTo(9, 110);   // target -1: refused, window stays at 2
  EXPECT_EQ(LeftPx(), 2);
  MoveTo(40, 110);  // back inside: the grabbed point is under the pointer again
  EXPECT_EQ(LeftPx(), 30);
}

TEST_F(DragTest, WindowAsWideAsTheScreenMovesOnlyVertically) {
  LoadAt(0, 100);
  ui.world.width = ui.world.screenWidth;
  Press(10, 110);
  MoveTo(20, 130);
  EXPECT_EQ(LeftPx(), 0);
  EXPECT_EQ(TopPx(), 120);
}

TEST_F(DragTest, MovesWithoutADragChangeNothing) {
  LoadAt(100, 100);
  MoveTo(150, 150);
  Press(150, 150);
  Release();
  ui.TakeLog();
  MoveTo(170, 170);
  EXPECT_TRUE(ui.log.empty());
  EXPECT_EQ(LeftPx(), 100);
}

TEST_F(DragTest, SecondPressStartsTheDragAfresh) {
  LoadAt(100, 100);
  Press(110, 110);
  MoveTo(130, 110);  // window at 120
  Press(150, 140);   // grab (30, 40) from where the window now stands
  EXPECT_EQ(R().DragStartLeft, Px(120));
  EXPECT_EQ(R().GrabX, Px(30));
  EXPECT_EQ(R().GrabY, Px(40));
  MoveTo(160, 140);
  EXPECT_EQ(LeftPx(), 130);
}

TEST_F(DragTest, ReleaseWithoutPressKeepsGlidingWithTheSameSteps) {
  LoadAt(100, 100, kMinus, kPlus);
  Release();
  EXPECT_EQ(R().Gliding, -1);
  EXPECT_EQ(R().Dragging, 0);
  EXPECT_EQ(R().StepX, -15.0F);
  EXPECT_EQ(R().StepY, 15.0F);
  EXPECT_TRUE(ui.log.empty());
}

}  // namespace
}  // namespace glider::test
