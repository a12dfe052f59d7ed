// The pointer's image over the window: the cursor theme's default arrow (XCURSOR_THEME, else the
// theme the cursor library falls back to), at XCURSOR_SIZE logical pixels, else 24, drawn at the
// output's integer scale. Set on every enter, and again for the pointers inside when the scale
// changes; where no image can be loaded, none is set and the compositor shows what it shows.
#pragma once

#include <wayland-client.h>
#include <wayland-cursor.h>

#include <cstdint>

namespace glider::wayland {

// The cursor's size in device pixels, from XCURSOR_SIZE's text (may be null) and the scale.
int CursorPixels(const char* size, int scale);

class PointerCursor {
 public:
  PointerCursor(wl_compositor* compositor, wl_shm* shm);
  ~PointerCursor();
  PointerCursor(const PointerCursor&) = delete;
  PointerCursor& operator=(const PointerCursor&) = delete;

  // The image at `scale`, loaded anew when the scale is new: true then, and the surface the
  // pointers showed is gone, so each must be given the new one.
  bool SetScale(int scale);
  // Shows it for `pointer`'s enter of `serial`.
  void Enter(wl_pointer* pointer, std::uint32_t serial);

 private:
  void Load();
  void Unload();

  wl_compositor* compositor_;
  wl_shm* shm_;
  int scale_ = 1;
  wl_cursor_theme* theme_ = nullptr;
  wl_cursor_image* image_ = nullptr;
  wl_surface* surface_ = nullptr;
};

}  // namespace glider::wayland
