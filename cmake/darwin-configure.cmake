# Configures the macOS build on Linux, to check that CMake generates it: with tests and without.
# Nothing is built with it (no SDK, no Apple compiler: the host's GCC stands in, and CMake's
# probes only compile, never link).
#   cmake -S . -B build/darwin -DCMAKE_TOOLCHAIN_FILE=cmake/darwin-configure.cmake
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_PROCESSOR arm64)
set(CMAKE_C_COMPILER /usr/bin/gcc)
set(CMAKE_CXX_COMPILER /usr/bin/g++)
set(CMAKE_OBJCXX_COMPILER /usr/bin/g++)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# Linking is never done here: the Mac tool CMake asks for has nothing to do.
set(CMAKE_INSTALL_NAME_TOOL /bin/true)
# The host's GoogleTest stands in for the Mac's, found where the host keeps its libraries.
execute_process(COMMAND /usr/bin/gcc -print-multiarch OUTPUT_VARIABLE CMAKE_LIBRARY_ARCHITECTURE
                OUTPUT_STRIP_TRAILING_WHITESPACE)
