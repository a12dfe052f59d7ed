// The picture in a wl_shm buffer, attached to the surface once and never drawn again: the
// compositor shows it from then on by itself. At an output scale above one, the buffer is the
// picture's device pixels (with a transparent margin up to a multiple of the scale), so that one
// picture pixel lands on one device pixel.
#pragma once

#include <wayland-client.h>

#include "platform/bitmap.hpp"
#include "platform/pixels.hpp"

namespace glider::wayland {

class PictureBuffer {
 public:
  PictureBuffer(wl_shm* shm, const Bitmap& picture, int scale);
  ~PictureBuffer();
  PictureBuffer(const PictureBuffer&) = delete;
  PictureBuffer& operator=(const PictureBuffer&) = delete;

  wl_buffer* buffer() const { return buffer_; }
  int scale() const { return scale_; }
  // The surface's size in logical pixels.
  PixelSize surfaceSize() const { return surface_; }

 private:
  wl_buffer* buffer_ = nullptr;
  int scale_;
  PixelSize surface_;
};

}  // namespace glider::wayland
