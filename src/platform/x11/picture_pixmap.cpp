/*
 * Turns a picture's 32-bit pixels into an XImage laid out for the default visual and sends it to a
 * new pixmap, which the caller must free. If the image's layout equals the picture's, the image
 * borrows the picture's memory; if not, Channel rebuilds each pixel from the visual's colour masks
 * in a temporary buffer. In neither case does the image own its pixels, which decides how it is
 * torn down.
 */
#include "platform/x11/picture_pixmap.hpp"

#include <X11/Xutil.h>

#include <bit>
#include <vector>

#include "platform/runtime_error.hpp"

namespace glider::x11 {
namespace {

// The screen's value for a colour channel of 8 bits, scaled to the width of its mask.
unsigned long Channel(std::uint32_t value8, unsigned long mask) {
  // An empty mask has no lowest bit: countr_zero would give the full width of the type, and
  // shifting by that is undefined.
  if (mask == 0) {
    return 0;
  }
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  // For a 6-bit green mask of 0x7E0, shift is 5 and bits is 6, so 255 becomes 255 >> 2 = 63 and
  // lands as 0x7E0.
  const unsigned long scaled = bits >= 8 ? value8 << (bits - 8) : value8 >> (8 - bits);
  return (scaled << shift) & mask;
}

}  // namespace

Pixmap UploadPixmap(Connection& connection, Bitmap& picture) {
  ::Display* display = connection.display();
  const int screen = connection.screen();
  Visual* visual = DefaultVisual(display, screen);
  const int depth = DefaultDepth(display, screen);
  if (visual->c_class != TrueColor && visual->c_class != DirectColor) {
    throw RuntimeError("the screen has no true-colour visual");
  }
  const auto width = static_cast<unsigned>(picture.width);
  const auto height = static_cast<unsigned>(picture.height);
  // With no data and a line length of 0, Xlib works out the padded line length itself, so the
  // layout can be compared before a buffer is chosen.
  XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                               width, height, 32, 0);
  if (image == nullptr) {
    throw RuntimeError("cannot make an image of the picture");
  }

  // The common screen stores 0x00RRGGBB in 32 bits in our byte order: the picture is then
  // already in its format. Any other goes pixel by pixel.
  const bool hostOrder =
      (image->byte_order == LSBFirst) == (std::endian::native == std::endian::little);
  const bool sameFormat = image->bits_per_pixel == 32 && hostOrder &&
                          visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
                          visual->blue_mask == 0xFF &&
                          image->bytes_per_line == static_cast<int>(width * 4);
  std::vector<char> converted;
  if (sameFormat) {
    image->data = reinterpret_cast<char*>(picture.argb.data());
  } else {
    converted.resize(static_cast<std::size_t>(image->bytes_per_line) * height);
    image->data = converted.data();
    for (unsigned y = 0; y < height; ++y) {
      for (unsigned x = 0; x < width; ++x) {
        const std::uint32_t argb = picture.argb[static_cast<std::size_t>(y) * width + x];
        XPutPixel(image, static_cast<int>(x), static_cast<int>(y),
                  Channel((argb >> 16U) & 0xFFU, visual->red_mask) |
                      Channel((argb >> 8U) & 0xFFU, visual->green_mask) |
                      Channel(argb & 0xFFU, visual->blue_mask));
      }
    }
  }

  const Pixmap pixmap =
      XCreatePixmap(display, connection.root(), width, height, static_cast<unsigned>(depth));
  GC gc = XCreateGC(display, pixmap, 0, nullptr);
  XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, width, height);
  XFreeGC(display, gc);
  // XDestroyImage would otherwise free memory that belongs to the picture or to converted.
  image->data = nullptr;  // the pixels are ours, not the image's
  XDestroyImage(image);
  return pixmap;
}

}  // namespace glider::x11
