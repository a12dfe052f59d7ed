# The Cocoa backend: on by default on Apple, where it is the program (a .app bundle); elsewhere
# off, and on Linux a test build against GNUstep (glider_gnustep), never packaged or installed.
#
# Its coordinates, scale rule, timer grid and mouse buttons are plain C++ (glider_cocoa_points),
# built everywhere so that their unit tests run on every build.
add_library(glider_cocoa_points STATIC src/platform/cocoa/mouse_buttons.cpp
                                       src/platform/cocoa/screen_points.cpp
                                       src/platform/cocoa/timer_grid.cpp)
glider_layer(glider_cocoa_points HEADERS platform/cocoa/mouse_buttons.hpp
                                         platform/cocoa/screen_points.hpp
                                         platform/cocoa/timer_grid.hpp)
target_link_libraries(glider_cocoa_points PUBLIC glider_platform)

if(APPLE)
  option(GLIDER_COCOA "Build the macOS program (AppKit)" ON)
else()
  option(GLIDER_COCOA "Build the Cocoa backend against GNUstep, as a test build" OFF)
endif()
if(NOT GLIDER_COCOA)
  return()
endif()

# On Linux, GCC's Objective-C++, the compiler GNUstep's runtime is built for.
if(NOT APPLE AND NOT CMAKE_OBJCXX_COMPILER)
  set(CMAKE_OBJCXX_COMPILER "${CMAKE_CXX_COMPILER}")
endif()
enable_language(OBJCXX)

# The icon as .icns, written by our own code from the icon's PNGs at the sizes the system shows
# it at: glider_icns(OUTPUT).
if(NOT TARGET icon_png)
  add_executable(icon_png packaging/icon_png.cpp)
  target_link_libraries(icon_png PRIVATE glider_platform)
endif()
add_executable(make_icns packaging/macos/make_icns.cpp)
function(glider_icns icns)
  set(pngs)
  set(commands)
  foreach(size 16 32 64 128 256 512 1024)
    set(png "${CMAKE_CURRENT_BINARY_DIR}/icns/${size}.png")
    list(APPEND pngs "${png}")
    list(APPEND commands COMMAND icon_png "${GLIDER_ICON}" ${size} "${png}")
  endforeach()
  add_custom_command(
    OUTPUT "${icns}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/icns"
    ${commands}
    COMMAND make_icns "${icns}" ${pngs}
    DEPENDS icon_png make_icns "${GLIDER_ICON}"
    VERBATIM)
endfunction()

set(CMAKE_OBJCXX_STANDARD 20)
set(CMAKE_OBJCXX_STANDARD_REQUIRED ON)
set(CMAKE_OBJCXX_EXTENSIONS OFF)

add_library(glider_cocoa STATIC
  src/platform/cocoa/cocoa_native.mm
  src/platform/cocoa/event_loop.mm
)
glider_layer(glider_cocoa platform/cocoa)
target_link_libraries(glider_cocoa PUBLIC glider_platform glider_assets glider_posix
                      glider_cocoa_points)

# The bundle's Info.plist, from packaging/macos/Info.plist.in: the names and versions here, the
# oldest macOS from CMAKE_OSX_DEPLOYMENT_TARGET (CMakeLists.txt).
set(glider_bundle_properties
  MACOSX_BUNDLE_BUNDLE_NAME glider
  MACOSX_BUNDLE_GUI_IDENTIFIER org.glider.Glider
  MACOSX_BUNDLE_SHORT_VERSION_STRING "${GLIDER_DISPLAY_VERSION}"
  MACOSX_BUNDLE_BUNDLE_VERSION "${PROJECT_VERSION}"
  MACOSX_BUNDLE_ICON_FILE glider.icns)

if(APPLE)
  # Apple's clang, manual retain and release.
  target_compile_options(glider_cocoa PRIVATE -fno-objc-arc)
  target_link_libraries(glider_cocoa PUBLIC "-framework AppKit" "-framework Foundation")

  glider_icns("${CMAKE_CURRENT_BINARY_DIR}/glider.icns")
  set(icns "${CMAKE_CURRENT_BINARY_DIR}/glider.icns")
  set_source_files_properties("${icns}" PROPERTIES MACOSX_PACKAGE_LOCATION Resources)

  add_executable(glider MACOSX_BUNDLE src/main.cpp "${icns}")
  target_link_libraries(glider PRIVATE glider_command_line glider_window glider_cocoa)
  set_target_properties(glider PROPERTIES
    MACOSX_BUNDLE_INFO_PLIST "${CMAKE_CURRENT_SOURCE_DIR}/packaging/macos/Info.plist.in"
    ${glider_bundle_properties})
  # Signed ad hoc once linked, the bundle whole (its Info.plist and icon sealed in), so that a
  # build opens on the Mac it was made on; a copy for others needs a Developer ID (README).
  add_custom_command(TARGET glider POST_BUILD
                     COMMAND codesign --force --sign - "$<TARGET_BUNDLE_DIR:glider>"
                     VERBATIM)
  return()
endif()

# GNUstep: its flags as gnustep-config gives them, less what a build of ours sets itself
# (dependency files, optimisation, debug information, warnings) and the current folder.
find_program(GNUSTEP_CONFIG gnustep-config REQUIRED)
execute_process(COMMAND "${GNUSTEP_CONFIG}" --objc-flags OUTPUT_VARIABLE gnustep_flags
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${GNUSTEP_CONFIG}" --gui-libs OUTPUT_VARIABLE gnustep_libs
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(gnustep_flags UNIX_COMMAND "${gnustep_flags}")
separate_arguments(gnustep_libs UNIX_COMMAND "${gnustep_libs}")
set(gnustep_compile)
set(gnustep_includes)
foreach(flag IN LISTS gnustep_flags)
  if(flag MATCHES "^-I(.+)$")
    if(NOT CMAKE_MATCH_1 STREQUAL "." AND IS_DIRECTORY "${CMAKE_MATCH_1}")
      list(APPEND gnustep_includes "${CMAKE_MATCH_1}")
    endif()
  elseif(flag MATCHES "^-(D|f|pthread)")
    list(APPEND gnustep_compile "${flag}")
  endif()
endforeach()
find_package(X11 REQUIRED)
# The backend on GNUstep: glider_cocoa, and with BUILD_TESTING the same with the test hooks
# (test_hooks.hpp), glider_cocoa_hooks.
function(glider_gnustep_backend name)
  if(NOT name STREQUAL "glider_cocoa")
    add_library(${name} STATIC src/platform/cocoa/cocoa_native.mm
                               src/platform/cocoa/event_loop.mm ${ARGN})
    glider_layer(${name} platform/cocoa)
    target_link_libraries(${name} PUBLIC glider_platform glider_assets glider_posix
                          glider_cocoa_points)
  endif()
  # GNUstep's headers are the system's: our warnings are not theirs.
  target_include_directories(${name} SYSTEM PRIVATE ${gnustep_includes})
  # CMake knows no standard flags for GCC's Objective-C++: ours, as the C++ sources have them.
  target_compile_options(${name} PRIVATE
                         "$<$<COMPILE_LANGUAGE:OBJCXX>:${gnustep_compile};-std=c++20>")
  target_link_libraries(${name} PUBLIC ${gnustep_libs})
  # What GNUstep does otherwise than macOS on X11, mended there (gnustep_x11.hpp).
  target_sources(${name} PRIVATE src/platform/cocoa/gnustep_x11.mm)
  target_link_libraries(${name} PRIVATE X11::X11)
endfunction()
glider_gnustep_backend(glider_cocoa)
if(BUILD_TESTING)
  glider_gnustep_backend(glider_cocoa_hooks src/platform/cocoa/test_hooks.cpp
                         src/platform/test_faults.cpp)
  target_compile_definitions(glider_cocoa_hooks PRIVATE GLIDER_TEST_HOOKS)
  # The test build of the program, never installed: faults the tests ask for.
  add_executable(glider_gnustep_hooks src/main.cpp)
  target_link_libraries(glider_gnustep_hooks PRIVATE glider_command_line glider_window
                        glider_cocoa_hooks)
endif()

add_executable(glider_gnustep src/main.cpp)
# The bundle's icon file and Info.plist, made here too so that their tests run: in the bundle's
# layout (glider.app/Contents, Resources), with no program in it.
glider_icns("${CMAKE_CURRENT_BINARY_DIR}/glider.icns")
set(GLIDER_BUNDLE_CONTENTS "${CMAKE_CURRENT_BINARY_DIR}/glider.app/Contents")
add_custom_command(
  OUTPUT "${GLIDER_BUNDLE_CONTENTS}/Resources/glider.icns"
  COMMAND "${CMAKE_COMMAND}" -E copy "${CMAKE_CURRENT_BINARY_DIR}/glider.icns"
          "${GLIDER_BUNDLE_CONTENTS}/Resources/glider.icns"
  DEPENDS "${CMAKE_CURRENT_BINARY_DIR}/glider.icns"
  VERBATIM)
add_custom_target(glider_icns ALL DEPENDS "${GLIDER_BUNDLE_CONTENTS}/Resources/glider.icns")
block()
  # As CMake fills in the template for a bundle: the target's properties as variables.
  set(MACOSX_BUNDLE_EXECUTABLE_NAME glider)
  set(properties ${glider_bundle_properties})
  while(properties)
    list(POP_FRONT properties name value)
    set(${name} "${value}")
  endwhile()
  configure_file(packaging/macos/Info.plist.in "${GLIDER_BUNDLE_CONTENTS}/Info.plist")
endblock()
target_link_libraries(glider_gnustep PRIVATE glider_command_line glider_window glider_cocoa)
