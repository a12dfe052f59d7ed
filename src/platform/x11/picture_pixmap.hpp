// Puts a decoded picture into a pixmap on the server, in the screen's own pixel format, so that
// it can be the window's background: the server then repaints the window by itself.
#pragma once

#include <X11/Xlib.h>

#include "platform/bitmap.hpp"
#include "platform/x11/connection.hpp"

namespace glider::x11 {

// Needs a TrueColor or DirectColor screen; raises RuntimeError on any other.
Pixmap UploadPixmap(Connection& connection, Bitmap& picture);

}  // namespace glider::x11
