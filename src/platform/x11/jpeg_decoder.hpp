// Decodes the embedded JPEG picture with libjpeg-turbo. Only pictures the program can show one
// to one are accepted: sequential Huffman-coded, 8 bits per sample, grey or YCbCr, no larger than
// kMaxPictureSide on a side and kMaxPicturePixels in all (checked before any pixel memory is
// taken). Anything else, and any corrupt data, raises RuntimeError naming the fault.
#pragma once

#include <cstdint>
#include <span>

#include "platform/bitmap.hpp"

namespace glider {

inline constexpr int kMaxPictureSide = 16384;
inline constexpr long kMaxPicturePixels = 32L * 1024 * 1024;

Bitmap DecodeJpeg(std::span<const std::uint8_t> data);

}  // namespace glider
