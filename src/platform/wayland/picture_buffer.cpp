#include "platform/wayland/picture_buffer.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/runtime_error.hpp"
#include "platform/wayland/output_size.hpp"

namespace glider::wayland {

PictureBuffer::PictureBuffer(wl_shm* shm, const Bitmap& picture, SurfaceScale scale)
    : scale_(scale) {
  const ScaledPicture scaled = ScalePicture(picture.width, picture.height, scale);
  bufferScale_ = scaled.bufferScale;
  surface_ = scaled.surface;
  opaque_ = scaled.opaque;
  const PixelSize size = scaled.buffer;
  const int stride = size.width * 4;
  const std::size_t bytes =
      static_cast<std::size_t>(stride) * static_cast<std::size_t>(size.height);
  const int fd = memfd_create("glider-picture", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    if (fd >= 0) {
      close(fd);
    }
    throw RuntimeError("cannot make shared memory for the picture");
  }
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    close(fd);
    throw RuntimeError("cannot map shared memory for the picture");
  }
  // ARGB8888 is the decoder's own order; the margin stays zero, that is transparent. With no
  // margin the buffer says it is opaque (XRGB): the compositor need not blend any of it.
  auto* pixels = static_cast<std::uint8_t*>(memory);
  for (int row = 0; row < picture.height; ++row) {
    std::memcpy(pixels + static_cast<std::size_t>(row) * static_cast<std::size_t>(stride),
                picture.argb.data() + static_cast<std::size_t>(row) * picture.width,
                static_cast<std::size_t>(picture.width) * 4);
  }
  munmap(memory, bytes);
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
  const bool padded = size.width != picture.width || size.height != picture.height;
  buffer_ = wl_shm_pool_create_buffer(pool, 0, size.width, size.height, stride,
                                      padded ? WL_SHM_FORMAT_ARGB8888 : WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the memory; the pool and our descriptor are no longer needed.
  wl_shm_pool_destroy(pool);
  close(fd);
}

PictureBuffer::~PictureBuffer() {
  wl_buffer_destroy(buffer_);
}

}  // namespace glider::wayland
