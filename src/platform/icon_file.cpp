/*
 * Turns the first image of an icon file into top-down ARGB pixels. ReadIcon has IconImage check
 * the file header and cut out the image's bytes, then reads header, palette, colour rows and mask
 * rows at offsets counted from the start of that span. Multi-byte fields go through Le, which
 * checks bounds, and every fault leaves through Fail as a RuntimeError.
 */
#include "platform/icon_file.hpp"

#include <string>

#include "platform/runtime_error.hpp"

namespace glider {
namespace {

[[noreturn]] void Fail(const char* fault) {
  throw RuntimeError(std::string("icon: ") + fault);
}

// Reads size bytes, lowest first, by folding them in from the last: 34 12 gives 0x1234. With size
// at most 4 nothing is shifted out.
std::uint32_t Le(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t size) {
  if (at + size > bytes.size()) {
    Fail("truncated");
  }
  std::uint32_t v = 0;
  for (std::size_t i = size; i-- > 0;) {
    v = (v << 8U) | bytes[at + i];
  }
  return v;
}

}  // namespace

std::span<const std::uint8_t> IconImage(std::span<const std::uint8_t> file) {
  if (Le(file, 0, 2) != 0 || Le(file, 2, 2) != 1 || Le(file, 4, 2) == 0) {
    Fail("not an icon file");
  }
  // The first directory entry: where its image lies.
  const std::uint32_t size = Le(file, 6 + 8, 4);
  const std::uint32_t offset = Le(file, 6 + 12, 4);
  // The offset is tested first so that the subtraction cannot wrap below zero.
  if (offset > file.size() || size > file.size() - offset) {
    Fail("image lies outside the file");
  }
  return file.subspan(offset, size);
}

Bitmap ReadIcon(std::span<const std::uint8_t> file) {
  const std::span<const std::uint8_t> image = IconImage(file);

  const std::uint32_t header = Le(image, 0, 4);
  const auto width = static_cast<std::int32_t>(Le(image, 4, 4));
  const auto doubleHeight = static_cast<std::int32_t>(Le(image, 8, 4));
  const std::uint32_t bits = Le(image, 14, 2);
  const std::uint32_t compression = Le(image, 16, 4);
  std::uint32_t colours = Le(image, 32, 4);
  if (header < 40 || compression != 0 || (bits != 1 && bits != 4 && bits != 8)) {
    Fail("only uncompressed palette images are supported");
  }
  if (width <= 0 || width > 256 || doubleHeight <= 0 || doubleHeight > 512 ||
      doubleHeight % 2 != 0) {
    Fail("bad size");
  }
  // The stored height counts the colour rows and the mask rows together, so 64 means a picture 32
  // high.
  const int height = doubleHeight / 2;
  if (colours == 0 || colours > (1U << bits)) {
    colours = 1U << bits;
  }
  // Rows are padded to whole 32-bit words.
  const auto columns = static_cast<std::size_t>(width);
  const auto rows = static_cast<std::size_t>(height);
  const std::size_t palette = header;
  // For 20 columns at 4 bits, 80 bits round up to 12 bytes; the mask row takes 4.
  const std::size_t xorStride = (columns * bits + 31) / 32 * 4;
  const std::size_t andStride = (columns + 31) / 32 * 4;
  const std::size_t xorAt = palette + std::size_t{colours} * 4;
  const std::size_t andAt = xorAt + xorStride * rows;
  // The loops below index the image unchecked and rely on this test.
  if (andAt + andStride * rows > image.size()) {
    Fail("truncated");
  }

  Bitmap out{width, height, std::vector<std::uint32_t>(columns * rows)};
  for (std::size_t y = 0; y < rows; ++y) {
    const std::size_t row = rows - 1 - y;  // stored bottom-up
    for (std::size_t x = 0; x < columns; ++x) {
      const std::size_t bit = x * bits;
      const std::uint8_t byte = image[xorAt + row * xorStride + bit / 8];
      // The leftmost pixel sits in the highest bits: at 4 bits, x = 3 is the low half of byte 1.
      const std::uint32_t index = (byte >> (8 - bits - bit % 8)) & ((1U << bits) - 1);
      const bool transparent = ((image[andAt + row * andStride + x / 8] >> (7 - x % 8)) & 1U) != 0;
      std::uint32_t argb = 0;
      if (!transparent && index < colours) {
        const std::size_t entry = palette + std::size_t{index} * 4;  // blue, green, red, unused
        argb = 0xFF000000U | (image[entry + 2] << 16U) | (image[entry + 1] << 8U) | image[entry];
      }
      out.argb[y * columns + x] = argb;
    }
  }
  return out;
}

}  // namespace glider
