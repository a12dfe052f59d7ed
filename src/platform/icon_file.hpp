// Reads an icon file holding palette images (1, 4 or 8 bits per pixel with a 1-bit mask) into
// ARGB; of several images, the first. Bad input raises RuntimeError.
#pragma once

#include <cstdint>
#include <span>

#include "platform/bitmap.hpp"

namespace glider {

Bitmap ReadIcon(std::span<const std::uint8_t> file);

// The bytes of the file's first image, as its directory places them; a file that is no icon, or
// whose image lies outside it, raises RuntimeError.
std::span<const std::uint8_t> IconImage(std::span<const std::uint8_t> file);

}  // namespace glider
