# The X11 backend (Xlib, XRandR, the screen saver's libXss), one of the Linux program's two:
# -DGLIDER_X11.
if(NOT GLIDER_X11)
  return()
endif()

add_library(glider_x11 STATIC
  src/platform/x11/connection.cpp
  src/platform/x11/desktop_settings.cpp
  src/platform/x11/event_loop.cpp
  src/platform/x11/form_window.cpp
  src/platform/x11/picture_pixmap.cpp
  src/platform/x11/pointer_input.cpp
  src/platform/x11/screen_area.cpp
  src/platform/x11/unseen.cpp
  src/platform/x11/x11_native.cpp
)
glider_layer(glider_x11 platform/x11)
target_link_libraries(glider_x11 PUBLIC glider_platform glider_assets glider_posix_loop glider_jpeg
                      glider_linux_seam X11::X11 X11::Xrandr X11::Xss)
