// Reads an icon file holding palette images (1, 4 or 8 bits per pixel with a 1-bit mask) into
// ARGB; of several images, the first. Bad input raises RuntimeError.
#pragma once

#include <cstdint>
#include <span>

#include "platform/bitmap.hpp"

namespace glider {

Bitmap ReadIcon(std::span<const std::uint8_t> file);

}  // namespace glider
