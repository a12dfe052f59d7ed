#include "platform/linux/jpeg_decoder.hpp"

#include <bit>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <string>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

#include "platform/policy.hpp"
#include "platform/runtime_error.hpp"

namespace glider {
namespace {

// libjpeg reports errors through a callback that must not return; it jumps back to Decode.
struct ErrorManager {
  jpeg_error_mgr base{};
  std::jmp_buf jump{};
  char message[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void OnError(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

// A warning means corrupt or truncated data, which libjpeg would otherwise paper over with grey.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level < 0) {
    OnError(cinfo);
  }
}

// The pixel layout whose bytes in memory read as 0xAARRGGBB in this machine's order.
constexpr J_COLOR_SPACE kArgbSpace =
    std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;

// Everything that lives across setjmp belongs to the caller, so a jump back leaves no object of
// this frame half-changed. Returns an empty string on success, else the fault.
std::string Decode(jpeg_decompress_struct& cinfo, ErrorManager& errors,
                   std::span<const std::uint8_t> data, Bitmap& out) {
  if (setjmp(errors.jump) != 0) {
    return errors.message;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.progressive_mode != 0) {
    return "progressive JPEG is not supported";
  }
  if (cinfo.arith_code != 0) {
    return "arithmetic-coded JPEG is not supported";
  }
  if (cinfo.data_precision != 8) {
    return "only 8 bits per sample are supported";
  }
  if (cinfo.jpeg_color_space != JCS_YCbCr && cinfo.jpeg_color_space != JCS_GRAYSCALE) {
    return "only grey or YCbCr JPEG is supported, not CMYK or other colour spaces";
  }
  if (std::string fault = PictureSizeFault(cinfo.image_width, cinfo.image_height); !fault.empty()) {
    return fault;
  }
  cinfo.out_color_space = kArgbSpace;
  jpeg_start_decompress(&cinfo);
  out.width = static_cast<int>(cinfo.output_width);
  out.height = static_cast<int>(cinfo.output_height);
  out.argb.resize(static_cast<std::size_t>(out.width) * out.height);
  while (cinfo.output_scanline < cinfo.output_height) {
    auto* row = reinterpret_cast<JSAMPROW>(
        &out.argb[static_cast<std::size_t>(cinfo.output_scanline) * out.width]);
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  return {};
}

}  // namespace

Bitmap DecodeJpeg(std::span<const std::uint8_t> data) {
  if (data.empty()) {
    throw RuntimeError("picture: no data");
  }
  jpeg_decompress_struct cinfo{};
  ErrorManager errors;
  cinfo.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = OnError;
  errors.base.emit_message = OnMessage;
  Bitmap out;
  const std::string fault = Decode(cinfo, errors, data, out);
  jpeg_destroy_decompress(&cinfo);
  if (!fault.empty()) {
    throw RuntimeError("picture: " + fault);
  }
  return out;
}

}  // namespace glider
