#!/bin/sh
# The compiler of the configure-only macOS build (darwin-configure.cmake): the host's g++, given
# the commands CMake writes for Apple's clang. What only Apple's driver takes is dropped: the
# oldest macOS (-mmacosx-version-min=...), which the commands must still show.
for arg; do
  shift
  case $arg in
    -mmacosx-version-min=*) ;;
    *) set -- "$@" "$arg" ;;
  esac
done
exec /usr/bin/g++ "$@"
