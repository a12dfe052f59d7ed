// Decodes the embedded JPEG picture with libjpeg-turbo. Only pictures the program can show one
// to one are accepted: sequential Huffman-coded, 8 bits per sample, grey or YCbCr, within the
// size limits of policy.hpp (checked before any pixel memory is taken). Anything else, and any
// corrupt data, raises RuntimeError naming the fault.
#pragma once

#include <cstdint>
#include <span>

#include "platform/bitmap.hpp"

namespace glider {

Bitmap DecodeJpeg(std::span<const std::uint8_t> data);

}  // namespace glider
