/*
 * Checks what Form_Load does to a fresh form: the toolkit calls it makes, in order, and the record
 * it leaves behind. The fake toolkit supplies the draws and the pixel size and logs the calls, so
 * draws have to be queued before Form_Load runs. The last test queues none and counts the
 * directions over many loads instead.
 */
#include <cmath>
#include <string>
#include <vector>

#include "form_fixture.hpp"

namespace glider::test {
namespace {

using LoadTest = FormTest;

TEST_F(LoadTest, SizesToThePictureBeforeTopMostAndDrawsDirectionsLast) {
  ui.draws = {kPlus, kMinus};
  form.Form_Load();

  // The whole log is compared, so an extra, missing or swapped call fails the test. The sizes are
  // the picture's 764 x 568 pixels at 15 twips each.
  const std::vector<std::string> expected = {
      "get Image1.Width",
      "let Form1.Width 11460",
      "get Image1.Height",
      "let Form1.Height 8520",
      "get Form1.hWnd",
      "SetWindowPos 0x2a00001 -1 0 0 0 0 3",
      "Randomize",
      "Rnd",
      "get Screen.TwipsPerPixelX",
      "Randomize",
      "Rnd",
      "get Screen.TwipsPerPixelY",
  };
  EXPECT_EQ(ui.log, expected);
  EXPECT_EQ(R().Gliding, -1);
  EXPECT_EQ(R().Dragging, 0);
  EXPECT_EQ(R().StepX, 15.0F);
  // The first draw decides X and the second Y, so the kMinus queued second makes only this step
  // negative.
  EXPECT_EQ(R().StepY, -15.0F);
  for (const float single :
       {R().DragStartLeft, R().DragStartTop, R().GrabX, R().GrabY, R().NewLeft, R().NewTop}) {
    EXPECT_EQ(single, 0.0F);
  }
}

struct DirectionCase {
  float drawX, drawY;
  float twipsX, twipsY;
  float stepX, stepY;
};

class LoadDirections : public FormTest, public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(LoadDirections, StepIsExactlyPlusOrMinusThePixelSize) {
  const DirectionCase& c = GetParam();
  ui.world.twipsPerPixelX = c.twipsX;
  ui.world.twipsPerPixelY = c.twipsY;
  ui.draws = {c.drawX, c.drawY};
  form.Form_Load();
  EXPECT_EQ(R().StepX, c.stepX);
  EXPECT_EQ(R().StepY, c.stepY);
}

// The floats next below 0.5 and 1 test the boundary itself: 0.5 already gives minus, the float
// just under it still gives plus.
const float kBelowHalf = std::nextafter(0.5F, 0.0F);
const float kBelowOne = std::nextafter(1.0F, 0.0F);
const float kOddTwips = 1440.0F / 100.0F;  // 14.4 is not exact in binary

INSTANTIATE_TEST_SUITE_P(Draws, LoadDirections,
                         ::testing::Values(DirectionCase{0.0F, kBelowHalf, 15, 15, 15, 15},
                                           DirectionCase{0.5F, kBelowOne, 15, 15, -15, -15},
                                           DirectionCase{kBelowHalf, 0.5F, 12, 10, 12, -10},
                                           DirectionCase{kBelowOne, 0.0F, kOddTwips, 7.5F,
                                                         -kOddTwips, 7.5F}));

TEST_F(LoadTest, FailedSetWindowPosIsIgnored) {
  ui.setWindowPosResult = 0;
  ui.draws = {kMinus, kPlus};
  form.Form_Load();
  EXPECT_EQ(R().Gliding, -1);
  EXPECT_EQ(R().StepX, -15.0F);
  EXPECT_EQ(R().StepY, 15.0F);
  EXPECT_EQ(ui.world.width, 11460.0F);
}

TEST_F(LoadTest, RealDrawsGiveAllFourDirectionsAboutEquallyOften) {
  constexpr int kRuns = 4000;
  int counts[2][2] = {};
  for (int i = 0; i < kRuns; ++i) {
    // A new toolkit and form for each run keep one load's state out of the next.
    FakeToolkit fresh;
    Form1 run(fresh, fresh);
    run.Form_Load();
    // The comparisons index as 0 or 1: a step right and up, (15, -15), counts in counts[1][0].
    ++counts[run.Record().StepX > 0][run.Record().StepY > 0];
  }
  // A quarter is 1000; 200 off is more than seven standard deviations.
  for (const auto& row : counts) {
    for (const int count : row) {
      EXPECT_GT(count, 800);
      EXPECT_LT(count, 1200);
    }
  }
}

}  // namespace
}  // namespace glider::test
