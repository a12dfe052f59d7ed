// Form1's geometry as the program last wrote it, in twips, and its conversions to and from screen
// pixels, which every backend shares. Reads give back exactly what was written, whatever the
// pixel size. Positions count from the top-left corner of the screen the window glides on.
//
// Writes change only this model; the backend carries the model's place and size to the window
// system once the handler that wrote them has returned, in one request (Pixels tells what to ask
// for), so a tick that writes Left and then Top is one move.
#pragma once

#include "platform/pixels.hpp"
#include "platform/toolkit.hpp"

namespace glider {

class FormGeometry {
 public:
  FormGeometry(float twipsPerPixelX, float twipsPerPixelY);

  // Any property, given the picture's and the screen's sizes in pixels.
  float Get(Property property, int pictureWidth, int pictureHeight, int screenWidth,
            int screenHeight) const;

  // Takes a write of Left, Top, Width or Height; a value that is no place or size on a screen
  // raises RuntimeError and changes nothing.
  void Let(Property property, float value);

  int LeftPixels() const;
  int TopPixels() const;
  int WidthPixels() const;
  int HeightPixels() const;
  // The window's place and size in pixels, its place counted from (originX, originY).
  PixelRect Pixels(int originX, int originY) const;

  // The window stands at this place, in pixels: where it was first shown, or where someone else
  // put it.
  void PlaceAt(int leftPixels, int topPixels);

  // The desktop's resolution changed: the window keeps its place and size in pixels.
  void SetPixelSize(float twipsPerPixelX, float twipsPerPixelY);

  // The pointer's place in twips from the window's top-left corner, from its place in pixels
  // from the monitor's.
  float PointerX(int screenX) const;
  float PointerY(int screenY) const;

 private:
  float twipsPerPixelX_;
  float twipsPerPixelY_;
  float left_ = 0.0F;
  float top_ = 0.0F;
  float width_;
  float height_;
};

// Form1's size before Load gives it the picture's, in pixels of that many twips: what the window is
// made at.
PixelSize DesignPixels(float twipsPerPixelX, float twipsPerPixelY);

// Whether it is one of Form1's own four, which exist only while it is loaded.
bool IsFormProperty(Property property);

// A length in whole pixels as twips.
float PixelsToTwips(int pixels, float twipsPerPixel);

}  // namespace glider
