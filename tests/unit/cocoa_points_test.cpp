// The Cocoa backend's pieces that need no AppKit: the turn between our coordinates (top-left,
// y down) and AppKit's (bottom-left, y up), and the scale the picture is shown at.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/cocoa/screen_points.hpp"

namespace glider::cocoa {
namespace {

struct RectCase {
  const char* what;
  double primaryHeight;
  AppKitRect appKit;
  PixelRect ours;
};

// A primary screen of 1440 x 900 points; other screens beside, above and below it, where AppKit
// counts negative coordinates for those left of it or below it, and we for those above it.
const RectCase kRects[] = {
    {"the primary screen", 900, {0, 0, 1440, 900}, {0, 0, 1440, 900}},
    {"a window at the top-left corner", 900, {0, 832, 100, 68}, {0, 0, 100, 68}},
    {"a window at the bottom-right corner", 900, {1340, 0, 100, 68}, {1340, 832, 100, 68}},
    {"a window one point past the top edge", 900, {10, 833, 100, 68}, {10, -1, 100, 68}},
    {"a window one point past the bottom edge", 900, {10, -1, 100, 68}, {10, 833, 100, 68}},
    {"a screen left of the primary one", 900, {-1920, -180, 1920, 1080}, {-1920, 0, 1920, 1080}},
    {"a screen above the primary one", 900, {0, 900, 2560, 1440}, {0, -1440, 2560, 1440}},
    {"a screen below and left of it", 900, {-800, -600, 800, 600}, {-800, 900, 800, 600}},
    {"a primary screen of odd height", 1117, {200, 17, 382, 284}, {200, 816, 382, 284}},
};

TEST(CocoaCoordinates, RectsTurnBothWaysWithNegativeOrigins) {
  for (const RectCase& c : kRects) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FromAppKit(c.appKit, c.primaryHeight), c.ours);
    const AppKitRect back = ToAppKit(c.ours, c.primaryHeight);
    EXPECT_DOUBLE_EQ(back.x, c.appKit.x);
    EXPECT_DOUBLE_EQ(back.y, c.appKit.y);
    EXPECT_DOUBLE_EQ(back.width, c.appKit.width);
    EXPECT_DOUBLE_EQ(back.height, c.appKit.height);
  }
}

// Edges between whole points (a frame AppKit scaled) go to the nearest point, and the size is
// what lies between the rounded edges, so neighbours never overlap or part.
TEST(CocoaCoordinates, FractionalEdgesRoundToTheNearestPoint) {
  EXPECT_EQ(FromAppKit({10.4, 20.6, 100.2, 50.0}, 900), (PixelRect{10, 829, 101, 50}));
  EXPECT_EQ(FromAppKit({-10.6, -0.4, 0.5, 0.5}, 900), (PixelRect{-11, 900, 1, 0}));
}

struct PointCase {
  AppKitPoint appKit;
  PixelPoint ours;
};

TEST(CocoaCoordinates, ThePointerIsOnThePointBelowAndRightOfItsLocation) {
  const PointCase cases[] = {
      {{0, 900}, {0, 0}},            // the primary screen's top-left corner
      {{1439.5, 0.5}, {1439, 899}},  // inside its bottom-right point
      {{100, 800}, {100, 100}},
      {{-0.5, 900.5}, {-1, -1}},       // on the screen left and above
      {{-1920, -180}, {-1920, 1080}},  // a corner of a screen below and left
  };
  for (const PointCase& c : cases) {
    EXPECT_EQ(PointFromAppKit(c.appKit, 900), c.ours) << c.appKit.x << ", " << c.appKit.y;
  }
}

struct ScaleCase {
  const char* what;
  PixelSize picture;
  double backing;
  double pointsPerInch;
  PixelSize window;
  double drawnWidth;
  float twips;
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One picture pixel on one device pixel: the window is the picture divided by the scale.
const ScaleCase kScales[] = {
    {"a screen of 1 pixel a point", {764, 568}, 1.0, 72.0, {764, 568}, 764.0, 20.0F},
    {"Retina", {764, 568}, 2.0, 72.0, {382, 284}, 382.0, 20.0F},
    {"a scale of 3", {764, 568}, 3.0, 72.0, {255, 190}, 764.0 / 3.0, 20.0F},
    {"an odd side at 2 rounds up", {765, 567}, 2.0, 72.0, {383, 284}, 382.5, 20.0F},
    {"no scale told", {764, 568}, 0.0, 72.0, {764, 568}, 764.0, 20.0F},
    {"a scale that is no number", {764, 568}, kNaN, 72.0, {764, 568}, 764.0, 20.0F},
    {"no resolution told", {764, 568}, 2.0, 0.0, {382, 284}, 382.0, 20.0F},
    {"a resolution that is no number", {764, 568}, 1.0, kNaN, {764, 568}, 764.0, 20.0F},
    {"96 points an inch", {764, 568}, 1.0, 96.0, {764, 568}, 764.0, 15.0F},
};

TEST(CocoaScale, WindowIsThePictureOverTheBackingScaleAndTwipsComeFromTheResolution) {
  for (const ScaleCase& c : kScales) {
    SCOPED_TRACE(c.what);
    const PictureScale shown = ScalePicture(c.picture, c.backing, c.pointsPerInch);
    EXPECT_EQ(shown.window.width, c.window.width);
    EXPECT_EQ(shown.window.height, c.window.height);
    EXPECT_DOUBLE_EQ(shown.drawnWidth, c.drawnWidth);
    EXPECT_LE(shown.drawnHeight, shown.window.height);
    EXPECT_GT(shown.drawnHeight, shown.window.height - 1);
    EXPECT_FLOAT_EQ(shown.twipsPerPixel, c.twips);
  }
}

}  // namespace
}  // namespace glider::cocoa
