# Configures the macOS build on Linux, to check that CMake generates it: with tests and without.
# Nothing is built with it (no SDK, no Apple compiler: the host's GCC stands in, and CMake's
# probes only compile, never link).
#   cmake -S . -B build/darwin -DCMAKE_TOOLCHAIN_FILE=cmake/darwin-configure.cmake
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_PROCESSOR arm64)
set(CMAKE_C_COMPILER /usr/bin/gcc)
set(CMAKE_CXX_COMPILER "${CMAKE_CURRENT_LIST_DIR}/darwin-g++.sh")
set(CMAKE_OBJCXX_COMPILER "${CMAKE_CURRENT_LIST_DIR}/darwin-g++.sh")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# Linking is never done here: the Mac tool CMake asks for has nothing to do.
set(CMAKE_INSTALL_NAME_TOOL /bin/true)
# The host's GoogleTest stands in for the Mac's, found where the host keeps its libraries.
execute_process(COMMAND /usr/bin/gcc -print-multiarch OUTPUT_VARIABLE CMAKE_LIBRARY_ARCHITECTURE
                OUTPUT_STRIP_TRAILING_WHITESPACE)
# Apple's clang names the oldest macOS with -mmacosx-version-min, which CMake gives GCC only where
# GCC takes it: given here as to Apple's, so that the commands show it (scripts/check-darwin.sh
# looks for it); darwin-g++.sh drops it before the host's g++ sees it.
foreach(lang CXX OBJCXX)
  set(CMAKE_${lang}_OSX_DEPLOYMENT_TARGET_FLAG "-mmacosx-version-min=")
endforeach()
