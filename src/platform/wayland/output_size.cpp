#include "platform/wayland/output_size.hpp"

#include <algorithm>

namespace glider::wayland {
namespace {

int RoundUpDivide(int value, int divisor) {
  return (value + divisor - 1) / divisor;
}

}  // namespace

PixelSize LogicalSize(const OutputState& output) {
  if (output.logical && output.logical->width > 0 && output.logical->height > 0) {
    return *output.logical;
  }
  const int scale = std::max(output.scale, 1);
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
  scale = std::max(scale, 1);
  return {surface.width * scale, surface.height * scale};
}

}  // namespace glider::wayland
