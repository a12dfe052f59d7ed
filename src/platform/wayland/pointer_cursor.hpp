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
  // pointers showed is gone (once the new one exists), so each must be given the new one.
  bool SetScale(int scale);
  // Shows it for `pointer`'s enter of `serial`.
  void Enter(wl_pointer* pointer, std::uint32_t serial);

 private:
  struct Loaded {
    wl_cursor_theme* theme = nullptr;
    wl_cursor_image* image = nullptr;
    wl_surface* surface = nullptr;
  };
  Loaded Load(int pixels, int scale);
  static void Unload(Loaded& loaded);

  wl_compositor* compositor_;
  wl_shm* shm_;
  int scale_ = 1;
  int pixels_ = 0;  // the size loaded, in device pixels
  Loaded loaded_;
};

}  // namespace glider::wayland
