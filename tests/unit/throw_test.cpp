// Whole throws, event by event: press, moves, ticks, release, ticks.
#include "form_fixture.hpp"

namespace glider::test {
namespace {

using ThrowTest = FormTest;

TEST_F(ThrowTest, GlidesOnInTheDirectionOfTheDragAtOnePixelPerTick) {
  LoadAt(100, 100, kMinus, kMinus);  // gliding up and left
  Press(150, 150);
  Tick();  // held: the window does not move
  EXPECT_EQ(LeftPx(), 100);
  MoveTo(170, 190);  // dragged right and down, far
  Tick();
  Release();
  Tick(3);
  EXPECT_EQ(LeftPx(), 123);
  EXPECT_EQ(TopPx(), 143);
}

TEST_F(ThrowTest, OnlyTheNetDisplacementAtTheLastTickCounts) {
  LoadAt(100, 100);
  Press(150, 150);
  MoveTo(190, 150);
  Tick();            // right
  MoveTo(140, 150);  // back left past the start
  Tick();
  MoveTo(145, 150);  // after the last tick: does not count
  Release();
  Tick(2);
  EXPECT_EQ(LeftPx(), 93);  // dragged to 95, then two ticks left
  EXPECT_EQ(TopPx(), 100);  // no vertical displacement: stands still on that axis
  EXPECT_EQ(R().StepY, 0.0F);
}

TEST_F(ThrowTest, StillClickWithATickStopsTheWindow) {
  LoadAt(100, 100);
  Press(150, 150);
  Tick();
  Release();
  Tick(10);
  EXPECT_EQ(LeftPx(), 100);
  EXPECT_EQ(TopPx(), 100);
}

TEST_F(ThrowTest, ClickWithNoTickBetweenLeavesTheGlideAsItWas) {
  LoadAt(100, 100, kPlus, kMinus);
  Press(150, 150);
  Release();
  Tick(2);
  EXPECT_EQ(LeftPx(), 102);
  EXPECT_EQ(TopPx(), 98);
}

TEST_F(ThrowTest, AxisHeldAgainstAnEdgeIsLeftStill) {
  LoadAt(1, 100);
  Press(11, 110);
  MoveTo(5, 140);  // towards the left edge: refused there; down: followed
  Tick();
  Release();
  Tick(2);
  EXPECT_EQ(LeftPx(), 1);
  EXPECT_EQ(TopPx(), 132);
}

}  // namespace
}  // namespace glider::test
