/*
 * Flips rects and points between AppKit's coordinates and ours about the primary screen's height,
 * and works out a picture's extent in points. Both directions need the same height, or a rect does
 * not come back where it was.
 */
#include "platform/cocoa/screen_points.hpp"

#include <cmath>

#include "platform/policy.hpp"

namespace glider::cocoa {
namespace {

int Nearest(double value) {
  return static_cast<int>(std::lround(value));
}

// NaN and infinities are no scale either.
double OrOne(double scale) {
  return std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
}

}  // namespace

// The top edge is the same line in both: AppKit's y + height from the bottom is our
// primaryHeight - (y + height) from the top.
PixelRect FromAppKit(const AppKitRect& rect, double primaryHeight) {
  // Edges are rounded rather than the size, so rects that share an edge still share it: x 10.4
  // with width 100.4 runs from 10 to 111, width 101.
  const int left = Nearest(rect.x);
  const int top = Nearest(primaryHeight - (rect.y + rect.height));
  const int right = Nearest(rect.x + rect.width);
  const int bottom = Nearest(primaryHeight - rect.y);
  return {left, top, right - left, bottom - top};
}

AppKitRect ToAppKit(const PixelRect& rect, double primaryHeight) {
  return {static_cast<double>(rect.x),
          primaryHeight - static_cast<double>(rect.y) - static_cast<double>(rect.height),
          static_cast<double>(rect.width), static_cast<double>(rect.height)};
}

PixelPoint PointFromAppKit(const AppKitPoint& point, double primaryHeight) {
  // A plain cast would turn -0.5, on a screen to the left, into 0 instead of -1.
  return {static_cast<int>(std::floor(point.x)),
          static_cast<int>(std::floor(primaryHeight - point.y))};
}

PictureScale ScalePicture(PixelSize picture, double backingScale, double pointsPerInch) {
  const double scale = OrOne(backingScale);
  const double inch =
      std::isfinite(pointsPerInch) && pointsPerInch > 0.0 ? pointsPerInch : kPointsPerInch;
  PictureScale shown;
  shown.drawnWidth = picture.width / scale;
  shown.drawnHeight = picture.height / scale;
  // Rounded up so that no picture pixel is cut off: 101 pixels at scale 2 draw 50.5 points in a
  // window of 51.
  shown.window = {static_cast<int>(std::ceil(shown.drawnWidth)),
                  static_cast<int>(std::ceil(shown.drawnHeight))};
  shown.twipsPerPixel = TwipsPerPixel(inch);
  return shown;
}

}  // namespace glider::cocoa
