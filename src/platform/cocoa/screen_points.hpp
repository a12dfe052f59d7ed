// What the Cocoa backend computes without AppKit, so that it is tested on any system: the turn
// between our coordinates and AppKit's, and the scale rule.
//
// Our coordinates count from the primary screen's top-left corner, y down, in whole points.
// AppKit's count from the same screen's bottom-left corner, y up: a rect's origin is its
// bottom-left corner. Other screens may lie left of or above the primary one, at negative
// coordinates in either system.
#pragma once

#include "platform/pixels.hpp"

namespace glider::cocoa {

// A rect as AppKit gives it, in points from the primary screen's bottom-left corner.
struct AppKitRect {
  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;
};

struct AppKitPoint {
  double x = 0.0;
  double y = 0.0;
};

// `rect` in our coordinates; `primaryHeight` is the primary screen's height in points. Edges
// between whole points round to the nearest.
PixelRect FromAppKit(const AppKitRect& rect, double primaryHeight);
// Our `rect` as AppKit's frame.
AppKitRect ToAppKit(const PixelRect& rect, double primaryHeight);
// The point the pointer is on: AppKit's location names the corner between points, so the point
// below and to the right of it.
PixelPoint PointFromAppKit(const AppKitPoint& point, double primaryHeight);

// How a picture is shown on a screen of a given backing scale: one picture pixel on one device
// pixel, so the window is the picture's pixels divided by the scale, in points (a side that is
// no whole number of points rounds up, and the view fills the rest). A point is the smallest
// move the window server takes, so it is the pixel Form1 counts in.
struct PictureScale {
  PixelSize window;       // in points
  double drawnWidth = 0;  // the picture's own extent in points, drawn from the top-left
  double drawnHeight = 0;
  float twipsPerPixel = 0;  // a point's size in twips, on both axes
};

// `backingScale` is the screen's device pixels per point (anything not above zero counts as 1);
// `pointsPerInch` the screen's resolution in points (NSDeviceResolution divided by the scale),
// AppKit's 72 when it tells none (anything not above zero).
PictureScale ScalePicture(PixelSize picture, double backingScale, double pointsPerInch);

// AppKit's unit: a point is 1/72 inch.
inline constexpr double kPointsPerInch = 72.0;

}  // namespace glider::cocoa
