// A decoded image: rows top-down, each pixel 0xAARRGGBB in the machine's byte order.
#pragma once

#include <cstdint>
#include <vector>

namespace glider {

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
};

}  // namespace glider
