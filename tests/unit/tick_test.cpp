#include <string>
#include <vector>

#include "form_fixture.hpp"

namespace glider::test {
namespace {

// The default screen is 1024 x 768 pixels and the picture 764 x 568, so the band runs from 0 to
// 260 horizontally and from 0 to 200 vertically.
constexpr float kBandRight = 260;
constexpr float kBandBottom = 200;

using TickTest = FormTest;

TEST_F(TickTest, GlideReadsBothAxesThenWritesLeftBeforeTop) {
  LoadAt(10, 20, kPlus, kMinus);
  Tick();
  const std::vector<std::string> expected = {
      "get Screen.Width", "get Form1.Width",   "get Form1.Left", "get Screen.Height",
      "get Form1.Height", "get Form1.Top",     "get Form1.Left", "let Form1.Left 165",
      "get Form1.Top",    "let Form1.Top 285",
  };
  EXPECT_EQ(ui.log, expected);
}

// One axis at a time: where the window starts, its direction, and where the next ticks take it.
struct EdgeCase {
  const char* name;
  bool vertical;
  float start;
  float draw;
  std::vector<float> positions;
  float windowSize = 0;  // pixels; 0 keeps the picture's size
};

class GlideEdges : public FormTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(GlideEdges, OutsideTheBandTheStepPointsTowardsIt) {
  const EdgeCase& c = GetParam();
  if (c.vertical) {
    LoadAt(100, c.start, kPlus, c.draw);
  } else {
    LoadAt(c.start, 100, c.draw, kPlus);
  }
  if (c.windowSize != 0) {
    (c.vertical ? ui.world.height : ui.world.width) = Px(c.windowSize);
  }
  std::vector<float> seen;
  for (std::size_t i = 0; i < c.positions.size(); ++i) {
    Tick();
    seen.push_back(c.vertical ? TopPx() : LeftPx());
  }
  EXPECT_EQ(seen, c.positions);
}

INSTANTIATE_TEST_SUITE_P(
    Axes, GlideEdges,
    ::testing::Values(
        // From inside, the turn is the bounce at the edge just crossed, one pixel beyond it.
        EdgeCase{"LeftEdgeShowsOnePixelBeyondForOneTick", false, 2, kMinus, {1, 0, -1, 0, 1, 2}},
        EdgeCase{"RightEdge",
                 false,
                 kBandRight - 1,
                 kPlus,
                 {kBandRight, kBandRight + 1, kBandRight, kBandRight - 1}},
        EdgeCase{"TopEdge", true, 1, kMinus, {0, -1, 0, 1}},
        EdgeCase{"BottomEdge",
                 true,
                 kBandBottom,
                 kPlus,
                 {kBandBottom + 1, kBandBottom, kBandBottom - 1}},
        EdgeCase{"InsideNeverTurns", false, 100, kMinus, {99, 98, 97, 96}},
        // Left outside by a screen that shrank: heading away it turns once, heading back it keeps
        // its way, and either way it comes back into the band and glides on.
        EdgeCase{
            "FarAboveHeadingAwayTurnsOnceAndComesBack", false, 400, kPlus, {399, 398, 397, 396}},
        EdgeCase{"FarAboveHeadingBackKeepsItsWay", false, 400, kMinus, {399, 398, 397, 396}},
        EdgeCase{"FarBelowHeadingAwayTurnsOnce", false, -50, kMinus, {-49, -48, -47}},
        EdgeCase{"FarBelowHeadingBackKeepsItsWay", true, -50, kPlus, {-49, -48, -47}},
        EdgeCase{"FarBelowComesBackIntoTheBandAndGlidesOn", true, -2, kPlus, {-1, 0, 1, 2}},
        EdgeCase{"OnePixelOutsideComesBackAndGlidesOn",
                 false,
                 kBandRight + 1,
                 kPlus,
                 {kBandRight, kBandRight - 1, kBandRight - 2}},
        // Larger than the screen: outside on both sides at once between its two ends, where it
        // alternates; from beyond either end it heads there first.
        EdgeCase{"WiderThanTheScreenAlternates", false, 0, kPlus, {-1, 0, -1, 0}, 1100},
        EdgeCase{"WiderThanTheScreenFromBelowItsEndsAlternates",
                 false,
                 -80,
                 kMinus,
                 {-79, -78, -77, -76, -75, -76, -75},
                 1100},
        EdgeCase{
            "TallerThanTheScreenHeadsBackThenAlternates", true, 2, kPlus, {1, 0, -1, 0, -1}, 800}),
    [](const auto& info) { return std::string(info.param.name); });

// Both axes outside at once, each turned on its own: the screen shrank under the window's corner.
TEST_F(TickTest, BothAxesOutsideEachPointsTowardsTheBand) {
  struct Row {
    float left, top;
    float drawX, drawY;
    float stepX, stepY;  // after one tick, twips
  };
  const std::vector<Row> rows = {
      {500, 400, kPlus, kPlus, -15, -15}, {500, 400, kMinus, kMinus, -15, -15},
      {-30, -30, kMinus, kPlus, 15, 15},  {-30, 400, kMinus, kMinus, 15, -15},
      {500, -30, kPlus, kMinus, -15, 15}, {100, 400, kMinus, kPlus, -15, -15},
  };
  for (const Row& row : rows) {
    LoadAt(row.left, row.top, row.drawX, row.drawY);
    Tick();
    EXPECT_EQ(R().StepX, row.stepX) << row.left << "," << row.top;
    EXPECT_EQ(R().StepY, row.stepY) << row.left << "," << row.top;
    EXPECT_EQ(LeftPx(), row.left + row.stepX / kTwips);
    EXPECT_EQ(TopPx(), row.top + row.stepY / kTwips);
  }
}

TEST_F(TickTest, SteeringReadsOnlyAndSetsStepsFromTheSignOfTheDisplacement) {
  LoadAt(100, 100);
  Press(150, 150);
  ui.TakeLog();

  struct Row {
    float left, top;  // where the drag has taken the window, pixels
    float stepX, stepY;
  };
  for (const Row& row : {Row{103, 100, 15, 0}, Row{99, 40, -15, -15}, Row{100, 101, 0, 15}}) {
    ui.world.left = Px(row.left);
    ui.world.top = Px(row.top);
    Tick();
    EXPECT_EQ(R().StepX, row.stepX) << row.left << "," << row.top;
    EXPECT_EQ(R().StepY, row.stepY) << row.left << "," << row.top;
    EXPECT_EQ(LeftPx(), row.left);
    EXPECT_EQ(TopPx(), row.top);
  }
  const std::vector<std::string> oneTick = {"get Screen.TwipsPerPixelX", "get Form1.Left",
                                            "get Screen.TwipsPerPixelY", "get Form1.Top"};
  const std::vector<std::string> log = ui.TakeLog();
  ASSERT_EQ(log.size(), 12U);
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 4), oneTick);
}

TEST_F(TickTest, ZeroStepStaysStillThroughEveryTurn) {
  LoadAt(100, 100);
  Press(150, 150);
  Tick();  // no displacement: both steps become zero
  Release();
  ui.world.width = Px(1100);  // outside the band at every position: turned on every tick
  Tick(5);
  EXPECT_EQ(LeftPx(), 100);
  EXPECT_EQ(TopPx(), 100);
  EXPECT_EQ(R().StepX, 0.0F);
}

}  // namespace
}  // namespace glider::test
