# The Cocoa backend's tests: its coordinates, scale rule, timer grid and mouse buttons on every
# build; where its GNUstep build is made, the include rule's cases for it and, with the heavy
# tests, the end-to-end suite.
# (Not in the Windows build, whose logic the unit tests check under Wine: nothing of it is here.)
if(GLIDER_WIN32)
  return()
endif()
add_executable(cocoa_unit_tests unit/cocoa_buttons_test.cpp unit/cocoa_points_test.cpp
                                unit/cocoa_timer_test.cpp)
target_link_libraries(cocoa_unit_tests PRIVATE glider_cocoa_points GTest::gtest_main)
gtest_discover_tests(cocoa_unit_tests NO_PRETTY_VALUES PROPERTIES LABELS unit)

if(NOT GLIDER_COCOA)
  return()
endif()
# The bundle's Info.plist, as the build fills it in: on a Mac in the bundle itself, in the GNUstep
# build in its layout (cmake/cocoa.cmake).
if(APPLE)
  set(bundle_contents "$<TARGET_BUNDLE_CONTENT_DIR:glider>")
else()
  set(bundle_contents "${GLIDER_BUNDLE_CONTENTS}")
endif()
add_test(NAME info_plist
         COMMAND /usr/bin/python3 "${CMAKE_CURRENT_SOURCE_DIR}/cocoa/info_plist_test.py"
                 "${bundle_contents}" "${PROJECT_VERSION}" "${GLIDER_DISPLAY_VERSION}"
                 "${CMAKE_OSX_DEPLOYMENT_TARGET}")
set_tests_properties(info_plist PROPERTIES LABELS unit)
if(APPLE)
  return()
endif()
# The bundle's icon file, as the GNUstep build makes it too.
add_test(NAME icns COMMAND /usr/bin/python3 "${CMAKE_CURRENT_SOURCE_DIR}/cocoa/icns_test.py"
                           "${PROJECT_BINARY_DIR}/glider.icns" "${PROJECT_BINARY_DIR}/icns/32.png")
set_tests_properties(icns PROPERTIES LABELS unit)

# The backend's macOS branches, against GNUstep's headers, where clang is there to compile them
# (GCC's Objective-C++ knows no @available).
find_program(GLIDER_CLANGXX NAMES clang++-14 clang++)
if(NOT GLIDER_CLANGXX)
  message(WARNING "no clang++: the Cocoa backend's macOS branches go unchecked "
                  "(scripts/install-deps.sh --test installs clang-14)")
else()
  add_test(NAME cocoa_macos_branches
           COMMAND /usr/bin/python3 "${CMAKE_CURRENT_SOURCE_DIR}/cocoa/macos_branches_test.py"
                   "${PROJECT_BINARY_DIR}/compile_commands.json" "${GLIDER_CLANGXX}")
  set_tests_properties(cocoa_macos_branches PROPERTIES LABELS unit)
endif()

list(APPEND include_cases
  "glider_cocoa platform/cocoa platform/cocoa/screen_points.hpp yes"
  "glider_cocoa platform/cocoa platform/backend_core.hpp yes"
  "glider_cocoa platform/cocoa platform/posix/close_signals.hpp yes"
  "glider_cocoa platform/cocoa window/form1.hpp no"
  "glider_cocoa platform/cocoa platform/x11/connection.hpp no"
  "glider_cocoa platform/cocoa platform/linux/linux_backends.hpp no"
  "glider_cocoa_points platform/cocoa platform/cocoa/cocoa_native.hpp no"
  "glider_x11 platform/x11 platform/cocoa/cocoa_native.hpp no")

# The GNUstep build in a private X server under openbox, watched and driven from outside as the
# X11 program is, one test program for the whole suite: GNUstep's daemon, which every test's
# program shares, is stopped once they are all done (cocoa/with_gnustep.sh). The X11 program's
# tests that the backend answers the same way, and its own (e2e/cocoa_test.cpp) for what GNUstep
# shows of the window and for the picture, which the system decodes with other rounding than
# libjpeg-turbo. Left out, as they test what this build cannot show or does otherwise:
# - the pixel-exact picture (the system's decoder), the state atoms "above" (GNUstep's floating
#   level is a utility window, which openbox does not keep above) and with them the stacking and
#   the window manager's restart;
# - moves by the window manager or another client (GNUstep's frame after a move is not where the
#   window stands, so the backend does not follow it there), XSETTINGS, a screen that changes;
# - the messages of a lost X server (Xlib's own, on GNUstep), and no DISPLAY (its own test);
# - the storm of clicks, whose memory is measured from the moment the window shows, while
#   GNUstep is still settling (1.7 MB more a second later; nothing during three storms after).
if(GLIDER_HEAVY_TESTS AND GLIDER_X11)
  add_executable(cocoa_e2e_tests e2e/harness.cpp e2e/glider_test.cpp e2e/desktop_test.cpp
                                 e2e/others_test.cpp e2e/cocoa_test.cpp)
  target_link_libraries(cocoa_e2e_tests PRIVATE glider_posix glider_jpeg glider_assets X11::X11
                                                X11::Xtst GTest::gtest_main)
  target_compile_definitions(cocoa_e2e_tests PRIVATE GLIDER_BINARY="$<TARGET_FILE:glider_gnustep>"
                                                    GLIDER_SANITIZED=$<BOOL:${GLIDER_SANITIZE}>
                                                    GLIDER_GNUSTEP)
  # The test build with the faults the tests ask for (test_hooks.hpp).
  target_compile_definitions(cocoa_e2e_tests PRIVATE
                             GLIDER_HOOKS_BINARY="$<TARGET_FILE:glider_gnustep_hooks>")
  add_dependencies(cocoa_e2e_tests glider_gnustep glider_gnustep_hooks)
  # What tells the program of the displays' sleep and the session's change, as the workspace does.
  add_executable(workspace_post cocoa/workspace_post.mm)
  target_include_directories(workspace_post SYSTEM PRIVATE ${gnustep_includes})
  target_compile_options(workspace_post PRIVATE ${gnustep_compile} -std=c++20)
  target_link_libraries(workspace_post PRIVATE ${gnustep_libs})
  target_compile_definitions(cocoa_e2e_tests PRIVATE
                             GLIDER_WORKSPACE_POST="$<TARGET_FILE:workspace_post>")
  add_dependencies(cocoa_e2e_tests workspace_post)
  set(gnustep_suite
    Desktop.Cocoa* CocoaNoDisplay.* Desktop.Glides* SmallDesktop.Bounces* TinyDesktop.*
    PanelDesktop.* Desktop.DragFollows* Desktop.Thrown* Desktop.StillClick*
    Desktop.DoubleClick* Desktop.WindowManagersClose* Desktop.SignalsEnd* Desktop.SignalMidDrag*
    Desktop.ASignalEndsItWhileAnotherClientHoldsTheServer Desktop.AReleaseLost*
    Desktop.StormOfPointerMoves* CocoaSmallDesktop.*)
  list(JOIN gnustep_suite ":" gnustep_filter)
  add_test(NAME gnustep_e2e
           COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/cocoa/with_gnustep.sh"
                   $<TARGET_FILE:cocoa_e2e_tests> "--gtest_filter=${gnustep_filter}")
  set(environment "GLIDER_E2E_WM=openbox;GLIDER_E2E_UNNAMED_PID=1")
  if(GLIDER_SANITIZE)
    set(suppressions "${CMAKE_CURRENT_SOURCE_DIR}/cocoa/lsan.supp")
    list(APPEND environment "LSAN_OPTIONS=suppressions=${suppressions}:print_suppressions=0")
  endif()
  set_tests_properties(gnustep_e2e PROPERTIES LABELS "heavy;gnustep" TIMEOUT 900 ENVIRONMENT
                       "${environment}")
endif()
