/*
 * Loads an arrow from the cursor theme, puts it on a surface of its own and hands that surface to
 * pointers as they enter. Load fills in the theme, image and surface, and Unload clears them, so
 * SetScale can replace the whole set. Loading may stop partway; Enter then does nothing, and no
 * error is raised.
 */
#include "platform/wayland/pointer_cursor.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace glider::wayland {
namespace {

constexpr int kDefaultSize = 24;
constexpr int kLargestSize = 1024;
// Set_buffer_scale came with version 3 of wl_surface.
constexpr std::uint32_t kBufferScaleVersion = 3;

}  // namespace

// Text that is not wholly a number from 1 to 1024 falls back to 24: at scale 2, "32" gives 64 but
// "32px" gives 48.
int CursorPixels(const char* size, int scale) {
  scale = std::max(scale, 1);
  if (size == nullptr || *size == '\0') {
    return kDefaultSize * scale;
  }
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it, so an old value would look like a
  // failure.
  errno = 0;
  const long value = std::strtol(size, &end, 10);
  if (errno != 0 || *end != '\0' || value <= 0 || value > kLargestSize) {
    return kDefaultSize * scale;
  }
  return static_cast<int>(value) * scale;
}

PointerCursor::PointerCursor(wl_compositor* compositor, wl_shm* shm)
    : compositor_(compositor), shm_(shm) {
  Load();
}

PointerCursor::~PointerCursor() {
  Unload();
}

void PointerCursor::Unload() {
  if (surface_ != nullptr) {
    // The surface goes before the theme, which owns the image and the buffer attached here.
    wl_surface_destroy(surface_);
    surface_ = nullptr;
  }
  if (theme_ != nullptr) {
    wl_cursor_theme_destroy(theme_);
    theme_ = nullptr;
  }
  image_ = nullptr;
}

void PointerCursor::Load() {
  theme_ = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"),
                                CursorPixels(std::getenv("XCURSOR_SIZE"), scale_), shm_);
  if (theme_ == nullptr) {
    return;
  }
  // The arrow goes by either name, in older themes and newer ones.
  wl_cursor* cursor = wl_cursor_theme_get_cursor(theme_, "default");
  if (cursor == nullptr) {
    cursor = wl_cursor_theme_get_cursor(theme_, "left_ptr");
  }
  if (cursor == nullptr || cursor->image_count == 0) {
    return;
  }
  image_ = cursor->images[0];
  wl_buffer* buffer = wl_cursor_image_get_buffer(image_);
  if (buffer == nullptr) {
    image_ = nullptr;
    return;
  }
  surface_ = wl_compositor_create_surface(compositor_);
  if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface_)) >= kBufferScaleVersion) {
    wl_surface_set_buffer_scale(surface_, scale_);
  }
  wl_surface_attach(surface_, buffer, 0, 0);
  wl_surface_damage(surface_, 0, 0, INT32_MAX, INT32_MAX);
  wl_surface_commit(surface_);
}

bool PointerCursor::SetScale(int scale) {
  scale = std::max(scale, 1);
  if (scale == scale_) {
    return false;
  }
  // Load reads scale_, so the new value must be stored first.
  scale_ = scale;
  Unload();
  Load();
  return true;
}

void PointerCursor::Enter(wl_pointer* pointer, std::uint32_t serial) {
  if (image_ == nullptr || surface_ == nullptr) {
    return;
  }
  // The hotspot is counted in image pixels but wanted in surface units: 9 at scale 2 becomes 4.
  wl_pointer_set_cursor(pointer, serial, surface_,
                        static_cast<std::int32_t>(image_->hotspot_x) / scale_,
                        static_cast<std::int32_t>(image_->hotspot_y) / scale_);
}

}  // namespace glider::wayland
