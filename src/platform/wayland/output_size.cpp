/*
 * Works out output and picture sizes in integer arithmetic, keeping no state between calls.
 * ChooseScale settles a scale and whether it needs a viewport; ScalePicture turns that into
 * surface, buffer and opaque sizes. LogicalSize measures the output itself and takes no part in
 * that path.
 */
#include "platform/wayland/output_size.hpp"

#include <algorithm>

namespace glider::wayland {
namespace {

int RoundUpDivide(int value, int divisor) {
  return (value + divisor - 1) / divisor;
}

constexpr int kWhole = 120;

// The fewest logical pixels that cover `device` pixels at `per120` and come to a whole number of
// device pixels; past a scale's full period (120 steps) the nearest, a little scaled.
int CoveringSide(int device, int per120) {
  const int least = RoundUpDivide(device * kWhole, per120);
  // At 150, a device side of 101 starts at 81 and stops at 84, since 84 * 150 / 120 is exactly
  // 105. Any 120 numbers in a row include a multiple of 120, which leaves no remainder.
  for (int n = least; n < least + kWhole; ++n) {
    if (n * per120 % kWhole == 0) {
      return n;
    }
  }
  return least;
}

}  // namespace

SurfaceScale ChooseScale(const OutputState& output, std::optional<int> preferred120,
                         bool viewporter) {
  const int whole = std::max(output.scale, 1) * kWhole;
  int per120 = whole;
  if (viewporter && preferred120 && *preferred120 > 0) {
    per120 = *preferred120;
  } else if (viewporter && output.logical && output.logical->width > 0) {
    const bool turned = output.transform % 2 == 1;
    const int mode = turned ? output.modeHeight : output.modeWidth;
    if (mode > 0) {
      // Rounds to the nearest 120th, because the logical width is itself a whole number: 2560 over
      // 1707 gives 180, where truncation would give 179.
      per120 = (mode * kWhole + output.logical->width / 2) / output.logical->width;
    }
  }
  if (per120 % kWhole == 0) {
    return {per120, false};
  }
  return {per120, true};
}

ScaledPicture ScalePicture(int width, int height, SurfaceScale scale) {
  ScaledPicture scaled;
  if (!scale.viewport) {
    const int whole = std::max(scale.per120 / kWhole, 1);
    scaled = {SurfaceSize(width, height, whole), BufferSize(width, height, whole), whole, {}};
  } else {
    const PixelSize surface{CoveringSide(width, scale.per120), CoveringSide(height, scale.per120)};
    // The buffer must not be smaller than the picture, because PictureBuffer copies whole rows
    // into it.
    const PixelSize buffer{std::max(width, surface.width * scale.per120 / kWhole),
                           std::max(height, surface.height * scale.per120 / kWhole)};
    scaled = {surface, buffer, 1, {}};
  }
  // The buffer covers the surface exactly; the picture is its top left part, rounded in.
  scaled.opaque = {width * scaled.surface.width / scaled.buffer.width,
                   height * scaled.surface.height / scaled.buffer.height};
  return scaled;
}

PixelSize LogicalSize(const OutputState& output) {
  if (output.logical && output.logical->width > 0 && output.logical->height > 0) {
    return *output.logical;
  }
  const int scale = std::max(output.scale, 1);
  // An odd transform swaps the sides: a 3840x2160 mode at scale 2 comes out as 1080x1920.
  const bool turned = output.transform % 2 == 1;
  const int width = turned ? output.modeHeight : output.modeWidth;
  const int height = turned ? output.modeWidth : output.modeHeight;
  return {width / scale, height / scale};
}

PixelSize SurfaceSize(int width, int height, int scale) {
  scale = std::max(scale, 1);
  return {RoundUpDivide(width, scale), RoundUpDivide(height, scale)};
}

PixelSize BufferSize(int width, int height, int scale) {
  const PixelSize surface = SurfaceSize(width, height, scale);
  // SurfaceSize clamped only its own copy; a scale of 0 here would make the buffer empty.
  scale = std::max(scale, 1);
  return {surface.width * scale, surface.height * scale};
}

}  // namespace glider::wayland
