// The picture in a wl_shm buffer, attached to the surface once and never drawn again: the
// compositor shows it from then on by itself. At an output scale above one, the buffer is the
// picture's device pixels (with a transparent margin up to a multiple of the scale), so that one
// picture pixel lands on one device pixel; at a fractional scale too, shown through a viewport
// whose size times the scale is the buffer's exactly (output_size.hpp).
#pragma once

#include <wayland-client.h>

#include "platform/bitmap.hpp"
#include "platform/pixels.hpp"
#include "platform/wayland/output_size.hpp"

namespace glider::wayland {

class PictureBuffer {
 public:
  PictureBuffer(wl_shm* shm, const Bitmap& picture, SurfaceScale scale);
  ~PictureBuffer();
  PictureBuffer(const PictureBuffer&) = delete;
  PictureBuffer& operator=(const PictureBuffer&) = delete;

  wl_buffer* buffer() const { return buffer_; }
  // The scale it is drawn for; the buffer scale to set; whether it is shown through a viewport
  // (at a fractional scale), at surfaceSize().
  SurfaceScale scale() const { return scale_; }
  int bufferScale() const { return bufferScale_; }
  // The surface's size in logical pixels.
  PixelSize surfaceSize() const { return surface_; }
  // The part of the surface that is picture, not margin, in logical pixels: no blending there.
  PixelSize opaqueSize() const { return opaque_; }

 private:
  wl_buffer* buffer_ = nullptr;
  SurfaceScale scale_;
  int bufferScale_ = 1;
  PixelSize surface_;
  PixelSize opaque_;
};

}  // namespace glider::wayland
