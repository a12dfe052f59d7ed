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
  pixels_ = CursorPixels(std::getenv("XCURSOR_SIZE"), scale_);
  loaded_ = Load(pixels_, scale_);
}

PointerCursor::~PointerCursor() {
  Unload(loaded_);
}

void PointerCursor::Unload(Loaded& loaded) {
  if (loaded.surface != nullptr) {
    wl_surface_destroy(loaded.surface);
  }
  if (loaded.theme != nullptr) {
    wl_cursor_theme_destroy(loaded.theme);
  }
  loaded = {};
}

PointerCursor::Loaded PointerCursor::Load(int pixels, int scale) {
  Loaded loaded;
  loaded.theme = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), pixels, shm_);
  if (loaded.theme == nullptr) {
    return loaded;
  }
  // The arrow goes by either name, in older themes and newer ones.
  wl_cursor* cursor = wl_cursor_theme_get_cursor(loaded.theme, "default");
  if (cursor == nullptr) {
    cursor = wl_cursor_theme_get_cursor(loaded.theme, "left_ptr");
  }
  if (cursor == nullptr || cursor->image_count == 0) {
    return loaded;
  }
  wl_buffer* buffer = wl_cursor_image_get_buffer(cursor->images[0]);
  if (buffer == nullptr) {
    return loaded;
  }
  loaded.image = cursor->images[0];
  loaded.surface = wl_compositor_create_surface(compositor_);
  if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(loaded.surface)) >= kBufferScaleVersion) {
    wl_surface_set_buffer_scale(loaded.surface, scale);
  }
  wl_surface_attach(loaded.surface, buffer, 0, 0);
  wl_surface_damage(loaded.surface, 0, 0, INT32_MAX, INT32_MAX);
  wl_surface_commit(loaded.surface);
  return loaded;
}

// The theme is loaded anew only for a new size in device pixels (a new scale, or the first
// time); the one shown stays until its successor exists, so no pointer is ever left with a
// surface that is gone.
bool PointerCursor::SetScale(int scale) {
  scale = std::max(scale, 1);
  const int pixels = CursorPixels(std::getenv("XCURSOR_SIZE"), scale);
  if (scale == scale_ && pixels == pixels_) {
    return false;
  }
  Loaded next = Load(pixels, scale);
  Unload(loaded_);
  loaded_ = next;
  scale_ = scale;
  pixels_ = pixels;
  return true;
}

void PointerCursor::Enter(wl_pointer* pointer, std::uint32_t serial) {
  if (loaded_.image == nullptr || loaded_.surface == nullptr) {
    return;
  }
  wl_pointer_set_cursor(pointer, serial, loaded_.surface,
                        static_cast<std::int32_t>(loaded_.image->hotspot_x) / scale_,
                        static_cast<std::int32_t>(loaded_.image->hotspot_y) / scale_);
}

}  // namespace glider::wayland
