// Puts a decoded picture into a pixmap on the server, in the screen's own pixel format, so that
// it can be the window's background: the server then repaints the window by itself.
#pragma once

#include <X11/Xlib.h>

#include "platform/bitmap.hpp"
#include "platform/pixels.hpp"
#include "platform/x11/connection.hpp"

namespace glider::x11 {

// Needs a TrueColor or DirectColor screen; raises RuntimeError on any other.
Pixmap UploadPixmap(Connection& connection, Bitmap& picture);

// The picture's pixmap, freed with it.
class PicturePixmap {
 public:
  PicturePixmap(Connection& connection, Bitmap picture)
      : display_(connection.display()),
        size_{picture.width, picture.height},
        pixmap_(UploadPixmap(connection, picture)) {}
  ~PicturePixmap() { XFreePixmap(display_, pixmap_); }
  PicturePixmap(const PicturePixmap&) = delete;
  PicturePixmap& operator=(const PicturePixmap&) = delete;

  Pixmap pixmap() const { return pixmap_; }
  PixelSize size() const { return size_; }

 private:
  ::Display* display_;
  PixelSize size_;
  Pixmap pixmap_;
};

}  // namespace glider::x11
