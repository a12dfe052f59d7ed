# The Cocoa backend's tests: its coordinates and scale rule on every build; where its GNUstep
# build is made, the include rule's cases for it and, with the heavy tests, the end-to-end suite.
# (Not in the Windows build, whose logic the unit tests check under Wine: nothing of it is here.)
if(CMAKE_CROSSCOMPILING)
  return()
endif()
add_executable(cocoa_unit_tests unit/cocoa_points_test.cpp)
target_link_libraries(cocoa_unit_tests PRIVATE glider_cocoa_points GTest::gtest_main)
gtest_discover_tests(cocoa_unit_tests NO_PRETTY_VALUES PROPERTIES LABELS unit)

if(NOT GLIDER_COCOA OR APPLE)
  return()
endif()
# The bundle's icon file, as the GNUstep build makes it too.
add_test(NAME icns COMMAND /usr/bin/python3 "${CMAKE_CURRENT_SOURCE_DIR}/cocoa/icns_test.py"
                           "${PROJECT_BINARY_DIR}/glider.icns" "${PROJECT_BINARY_DIR}/icns/32.png")
set_tests_properties(icns PROPERTIES LABELS unit)

list(APPEND include_cases
  "glider_cocoa platform/cocoa platform/cocoa/screen_points.hpp yes"
  "glider_cocoa platform/cocoa platform/backend_core.hpp yes"
  "glider_cocoa platform/cocoa platform/posix/close_signals.hpp yes"
  "glider_cocoa platform/cocoa window/form1.hpp no"
  "glider_cocoa platform/cocoa platform/x11/connection.hpp no"
  "glider_cocoa_points platform/cocoa platform/cocoa/cocoa_window.hpp no"
  "glider_x11 platform/x11 platform/cocoa/cocoa_window.hpp no")

# The GNUstep build in a private X server under openbox, watched and driven from outside as the
# X11 program is, one test program for the whole suite: GNUstep's daemon, which every test's
# program shares, is stopped once they are all done (cocoa/with_gnustep.sh). The X11 program's
# tests that the backend answers the same way, and its own (e2e/cocoa_test.cpp) for what GNUstep
# shows of the window and for the picture, which the system decodes with other rounding than
# libjpeg-turbo, so that the X11 program's pixel-exact comparison is left out. Not run here: what
# depends on X11's own ways (the window manager's state atoms, its restart, others' grabs,
# XSETTINGS, a killed server's message) or on a screen that changes.
if(GLIDER_HEAVY_TESTS AND GLIDER_X11)
  add_executable(cocoa_e2e_tests e2e/harness.cpp e2e/glider_test.cpp e2e/cocoa_test.cpp)
  target_link_libraries(cocoa_e2e_tests PRIVATE glider_posix glider_jpeg glider_assets X11::X11 X11::Xtst
                                                GTest::gtest_main)
  target_compile_definitions(cocoa_e2e_tests PRIVATE GLIDER_BINARY="$<TARGET_FILE:glider_gnustep>")
  add_dependencies(cocoa_e2e_tests glider_gnustep)
  set(cocoa_e2e_filter
      "Desktop.Cocoa*:CocoaNoDisplay.*:Desktop.Glides*:SmallDesktop.Bounces*:TinyDesktop.*:Desktop.DragFollows*:Desktop.Thrown*:Desktop.StillClick*:Desktop.DoubleClick*:Desktop.WindowManagersClose*:Desktop.SignalsEnd*")
  add_test(NAME gnustep_e2e
           COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/cocoa/with_gnustep.sh"
                   $<TARGET_FILE:cocoa_e2e_tests> "--gtest_filter=${cocoa_e2e_filter}")
  set(environment "GLIDER_E2E_WM=openbox;GLIDER_E2E_UNNAMED_PID=1")
  if(GLIDER_SANITIZE)
    list(APPEND environment
         "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/cocoa/lsan.supp:print_suppressions=0")
  endif()
  set_tests_properties(gnustep_e2e PROPERTIES LABELS "heavy;gnustep" TIMEOUT 900 ENVIRONMENT
                       "${environment}")
endif()
