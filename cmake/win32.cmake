# The Win32 backend and the Windows program: -DGLIDER_WIN32, on where the build is for Windows.
if(NOT GLIDER_WIN32)
  return()
endif()

# A single glider.exe that needs no DLL beyond the system's.
set(GLIDER_MANIFEST "${CMAKE_CURRENT_BINARY_DIR}/glider.manifest")
configure_file(src/platform/win32/glider.manifest "${GLIDER_MANIFEST}" @ONLY)
configure_file(src/platform/win32/glider.rc "${CMAKE_CURRENT_BINARY_DIR}/glider.rc" @ONLY)
# The resource compiler's dependencies are not scanned: a new manifest or icon rebuilds it.
set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/glider.rc" PROPERTIES OBJECT_DEPENDS
                            "${GLIDER_MANIFEST};${GLIDER_ICON}")
set(glider_win32_sources
  src/platform/win32/event_loop.cpp
  src/platform/win32/tick_timer.cpp
  src/platform/win32/wic_picture.cpp
  src/platform/win32/win32_native.cpp
)
# A program and its backend, a library of the Win32 layer: NAME and NAME_win32.
function(glider_win32_program name)
  add_library(${name}_win32 STATIC ${glider_win32_sources} ${ARGN})
  glider_layer(${name}_win32 platform/win32)
  target_link_libraries(${name}_win32 PUBLIC glider_platform glider_assets windowscodecs ole32
                        winmm wtsapi32)
  add_executable(${name} WIN32 src/main.cpp "${CMAKE_CURRENT_BINARY_DIR}/glider.rc")
  target_link_libraries(${name} PRIVATE glider_window ${name}_win32)
  # The optimised program goes out without its symbols; the debug build keeps them.
  target_link_options(${name} PRIVATE -static -static-libgcc -static-libstdc++
                      $<$<CONFIG:Release>:-s>)
endfunction()
glider_win32_program(glider)
# The same program with faults the tests can provoke on purpose; never shipped.
if(BUILD_TESTING)
  glider_win32_program(glider_hooks src/platform/win32/test_hooks.cpp
                       src/platform/test_faults.cpp)
  target_compile_definitions(glider_hooks_win32 PRIVATE GLIDER_TEST_HOOKS)
endif()
