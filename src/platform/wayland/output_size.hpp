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
  std::optional<PixelPoint> place;   // in the layout, as xdg-output says
};

// The logical size: xdg-output's where it is known (it alone knows fractional scales), else the
// mode, turned by the transform, divided by the integer scale.
PixelSize LogicalSize(const OutputState& output);

// A picture of width x height device pixels on a surface at `scale`: the surface's size in
// logical pixels. A side that is no multiple of the scale rounds up; the buffer is then padded to
// the next multiple (BufferSize) with transparent pixels.
PixelSize SurfaceSize(int width, int height, int scale);
PixelSize BufferSize(int width, int height, int scale);

// The scale a surface is drawn at, in 120ths (the fractional-scale protocol's unit). A fractional
// one needs viewporter: the buffer is then drawn at scale 1 and shown at the viewport's size.
struct SurfaceScale {
  int per120 = 120;
  bool viewport = false;
  bool operator==(const SurfaceScale&) const = default;
};

// The compositor's preferred fractional scale where it sends one (`preferred120`), else, where
// only viewporter is offered, the mode's width over the logical width xdg-output gives, else the
// output's integer scale. A whole scale is drawn with the buffer scale, as without viewporter.
SurfaceScale ChooseScale(const OutputState& output, std::optional<int> preferred120,
                         bool viewporter);

// The picture of width x height device pixels on a surface at `scale`: the surface's size in
// logical pixels, the buffer's in device pixels (padded with transparent pixels so that the
// surface's size times the scale is the buffer's exactly, one picture pixel on one device pixel),
// and the buffer scale to set.
struct ScaledPicture {
  PixelSize surface;
  PixelSize buffer;
  int bufferScale = 1;
  // The part of the surface the picture covers whole, without the margin: its opaque region.
  PixelSize opaque;
};
ScaledPicture ScalePicture(int width, int height, SurfaceScale scale);

}  // namespace glider::wayland
