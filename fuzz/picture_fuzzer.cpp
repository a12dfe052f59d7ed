// Fuzz target for the path a built-in picture takes: the record reader, then the JPEG decoder.
// Bad input must end in RuntimeError, never in a crash, a leak or a read out of bounds.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/asset_record.hpp"
#include "platform/linux/jpeg_decoder.hpp"
#include "platform/runtime_error.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const glider::Bitmap picture =
        glider::DecodeJpeg(glider::RecordData(std::span(data, size), "picture"));
    // Every pixel of a decoded picture is there to be read.
    volatile std::uint32_t sum = 0;
    for (const std::uint32_t pixel : picture.argb) {
      sum = sum + pixel;
    }
  } catch (const glider::RuntimeError&) {
  }
  return 0;
}
