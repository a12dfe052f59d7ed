/*
 * Holds the form's place and size as floats in twips and derives whole pixels from them on demand.
 * Let tests a value by the same rounding that the pixel getters use later, so what it accepts
 * converts without an error while the pixel size stays the same. SetPixelSize keeps the pixels and
 * recomputes the twips. Picture and screen sizes are not stored: the caller passes them to Get.
 */
#include "platform/form_geometry.hpp"

#include <cmath>
#include <string>

#include "platform/runtime_error.hpp"

namespace glider {
namespace {

// Form1's client area before Load gives it the picture's size; never seen on the screen.
constexpr float kDesignWidth = 9810.0F;
constexpr float kDesignHeight = 7635.0F;

// Window systems carry positions and sizes in 16 bits; anything outside is no place at all.
int ToPixels(float twips, float twipsPerPixel, const char* property) {
  const double pixels = std::round(static_cast<double>(twips) / twipsPerPixel);
  // Written as a negated range test so that NaN, which fails both comparisons, is refused too;
  // casting it to int would be undefined.
  if (!(pixels >= -32768.0 && pixels <= 32767.0)) {
    throw RuntimeError(std::string("invalid value for ") + property);
  }
  return static_cast<int>(pixels);
}

}  // namespace

FormGeometry::FormGeometry(float twipsPerPixelX, float twipsPerPixelY)
    : twipsPerPixelX_(twipsPerPixelX),
      twipsPerPixelY_(twipsPerPixelY),
      width_(kDesignWidth),
      height_(kDesignHeight) {}

float FormGeometry::Get(Property property, int pictureWidth, int pictureHeight, int screenWidth,
                        int screenHeight) const {
  switch (property) {
    case Property::FormLeft:
      return left_;
    case Property::FormTop:
      return top_;
    case Property::FormWidth:
      return width_;
    case Property::FormHeight:
      return height_;
    case Property::ImageWidth:
      return PixelsToTwips(pictureWidth, twipsPerPixelX_);
    case Property::ImageHeight:
      return PixelsToTwips(pictureHeight, twipsPerPixelY_);
    case Property::ScreenWidth:
      return PixelsToTwips(screenWidth, twipsPerPixelX_);
    case Property::ScreenHeight:
      return PixelsToTwips(screenHeight, twipsPerPixelY_);
    case Property::ScreenTwipsPerPixelX:
      return twipsPerPixelX_;
    case Property::ScreenTwipsPerPixelY:
      return twipsPerPixelY_;
  }
  throw RuntimeError("no such property");
}

// A throwaway model gives the design size by the usual rounding: at 15 twips per pixel, 654 by
// 509.
PixelSize DesignPixels(float twipsPerPixelX, float twipsPerPixelY) {
  const FormGeometry design(twipsPerPixelX, twipsPerPixelY);
  return {design.WidthPixels(), design.HeightPixels()};
}

// These are the four properties Let accepts; keep the two in step.
bool IsFormProperty(Property property) {
  return property == Property::FormLeft || property == Property::FormTop ||
         property == Property::FormWidth || property == Property::FormHeight;
}

void FormGeometry::Let(Property property, float value) {
  switch (property) {
    case Property::FormLeft:
      // Called only for its range check: it throws before the assignment, so a refused value
      // leaves the old one in place.
      ToPixels(value, twipsPerPixelX_, "Form1.Left");
      left_ = value;
      return;
    case Property::FormTop:
      ToPixels(value, twipsPerPixelY_, "Form1.Top");
      top_ = value;
      return;
    case Property::FormWidth:
      // The size must round to at least one pixel: at 15 twips per pixel, 7.5 passes and 7 is
      // refused.
      if (ToPixels(value, twipsPerPixelX_, "Form1.Width") < 1) {
        throw RuntimeError("invalid value for Form1.Width");
      }
      width_ = value;
      return;
    case Property::FormHeight:
      if (ToPixels(value, twipsPerPixelY_, "Form1.Height") < 1) {
        throw RuntimeError("invalid value for Form1.Height");
      }
      height_ = value;
      return;
    default:
      throw RuntimeError("the property is read-only");
  }
}

int FormGeometry::LeftPixels() const {
  return ToPixels(left_, twipsPerPixelX_, "Form1.Left");
}
int FormGeometry::TopPixels() const {
  return ToPixels(top_, twipsPerPixelY_, "Form1.Top");
}
int FormGeometry::WidthPixels() const {
  return ToPixels(width_, twipsPerPixelX_, "Form1.Width");
}
int FormGeometry::HeightPixels() const {
  return ToPixels(height_, twipsPerPixelY_, "Form1.Height");
}

// The origin is added after rounding and lies outside the 16-bit check. Place and size round
// separately, so moving the form never changes its pixel size.
PixelRect FormGeometry::Pixels(int originX, int originY) const {
  return {originX + LeftPixels(), originY + TopPixels(), WidthPixels(), HeightPixels()};
}

void FormGeometry::SetPixelSize(float twipsPerPixelX, float twipsPerPixelY) {
  // Must be read before the factors change. From 15 to 12 twips per pixel, a width of 9810 is 654
  // pixels and becomes 7848.
  const PixelRect pixels = Pixels(0, 0);
  twipsPerPixelX_ = twipsPerPixelX;
  twipsPerPixelY_ = twipsPerPixelY;
  PlaceAt(pixels.x, pixels.y);
  width_ = PixelsToTwips(pixels.width, twipsPerPixelX_);
  height_ = PixelsToTwips(pixels.height, twipsPerPixelY_);
}

// No range check here, unlike Let: a place beyond 16 bits makes the next LeftPixels or TopPixels
// throw.
void FormGeometry::PlaceAt(int leftPixels, int topPixels) {
  left_ = PixelsToTwips(leftPixels, twipsPerPixelX_);
  top_ = PixelsToTwips(topPixels, twipsPerPixelY_);
}

// Measured against the model rather than where the window system has the window, so that a move
// always sees the window where the program last put it.
float FormGeometry::PointerX(int screenX) const {
  // `screenX` must count from the same origin as `left_`. At 15 twips per pixel, 210 with the form
  // at 3000 gives 150.
  return static_cast<float>(screenX * static_cast<double>(twipsPerPixelX_) - left_);
}

float FormGeometry::PointerY(int screenY) const {
  return static_cast<float>(screenY * static_cast<double>(twipsPerPixelY_) - top_);
}

float PixelsToTwips(int pixels, float twipsPerPixel) {
  return static_cast<float>(pixels) * twipsPerPixel;
}

}  // namespace glider
