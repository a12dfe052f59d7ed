# The Wayland backend, on layer-shell, one of the Linux program's two: -DGLIDER_WAYLAND. Its
# protocols' glue is generated at build time: the descriptions Debian ships, and our own of
# layer-shell (protocols/).
if(NOT GLIDER_WAYLAND)
  return()
endif()

enable_language(C)
# glider_wayland_protocol(TARGET XML): a static library of XML's glue, its header on the
# include path as <basename>-client-protocol.h.
function(glider_wayland_protocol target xml)
  add_dependencies(generated_sources ${target})
  get_filename_component(base "${xml}" NAME_WE)
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/protocols")
  add_custom_command(
    OUTPUT "${dir}/${base}-client-protocol.h" "${dir}/${base}-protocol.c"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${dir}"
    COMMAND "${WAYLAND_SCANNER}" client-header "${xml}" "${dir}/${base}-client-protocol.h"
    COMMAND "${WAYLAND_SCANNER}" private-code "${xml}" "${dir}/${base}-protocol.c"
    DEPENDS "${xml}"
    VERBATIM)
  add_library(${target} STATIC "${dir}/${base}-protocol.c" "${dir}/${base}-client-protocol.h")
  target_include_directories(${target} PUBLIC "${dir}")
  target_link_libraries(${target} PUBLIC PkgConfig::WAYLAND_CLIENT)
endfunction()
glider_wayland_protocol(glider_layer_shell
                        "${CMAKE_CURRENT_SOURCE_DIR}/protocols/layer-shell.xml")
# Only for the type of an argument of layer-shell's that we never send.
glider_wayland_protocol(glider_xdg_shell
                        "${WAYLAND_PROTOCOLS_DIR}/stable/xdg-shell/xdg-shell.xml")
target_link_libraries(glider_layer_shell PUBLIC glider_xdg_shell)
glider_wayland_protocol(glider_xdg_output
  "${WAYLAND_PROTOCOLS_DIR}/unstable/xdg-output/xdg-output-unstable-v1.xml")
glider_wayland_protocol(glider_relative_pointer
  "${WAYLAND_PROTOCOLS_DIR}/unstable/relative-pointer/relative-pointer-unstable-v1.xml")
glider_wayland_protocol(glider_fractional_scale
  "${WAYLAND_PROTOCOLS_DIR}/staging/fractional-scale/fractional-scale-v1.xml")
glider_wayland_protocol(glider_viewporter
                        "${WAYLAND_PROTOCOLS_DIR}/stable/viewporter/viewporter.xml")
# The pointer the tests and the bench drive the program with.
glider_wayland_protocol(glider_virtual_pointer
                        "${CMAKE_CURRENT_SOURCE_DIR}/protocols/virtual-pointer.xml")
add_library(glider_wayland STATIC
  src/platform/wayland/connection.cpp
  src/platform/wayland/event_loop.cpp
  src/platform/wayland/layer_window.cpp
  src/platform/wayland/output_size.cpp
  src/platform/wayland/picture_buffer.cpp
  src/platform/wayland/pointer_cursor.cpp
  src/platform/wayland/pointer_input.cpp
  src/platform/wayland/pointer_position.cpp
  src/platform/wayland/touch_input.cpp
  src/platform/wayland/touch_point.cpp
  src/platform/wayland/wayland_native.cpp
)
glider_layer(glider_wayland platform/wayland)
target_link_libraries(glider_wayland PUBLIC glider_platform glider_assets glider_posix_loop glider_jpeg
                      glider_linux_seam glider_layer_shell glider_xdg_output glider_relative_pointer
                      glider_fractional_scale glider_viewporter PkgConfig::WAYLAND_CLIENT
                      PkgConfig::WAYLAND_CURSOR)
