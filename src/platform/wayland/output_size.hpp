// The arithmetic of outputs and surfaces that needs no compositor: an output's size in logical
// pixels (the unit of layer-shell margins and pointer positions), and the picture's size on a
// surface whose buffer is drawn at the output's integer scale, one picture pixel to one device
// pixel.
#pragma once

#include <optional>

#include "platform/pixels.hpp"

namespace glider::wayland {

struct OutputState {
  int modeWidth = 0;  // the current mode, in device pixels
  int modeHeight = 0;
  int scale = 1;
  int transform = 0;                 // wl_output's transform: odd values turn it a quarter
  std::optional<PixelSize> logical;  // what xdg-output says, where it is offered
};

// The logical size: xdg-output's where it is known (it alone knows fractional scales), else the
// mode, turned by the transform, divided by the integer scale.
PixelSize LogicalSize(const OutputState& output);

// A picture of width x height device pixels on a surface at `scale`: the surface's size in
// logical pixels. A side that is no multiple of the scale rounds up; the buffer is then padded to
// the next multiple (BufferSize) with transparent pixels.
PixelSize SurfaceSize(int width, int height, int scale);
PixelSize BufferSize(int width, int height, int scale);

}  // namespace glider::wayland
