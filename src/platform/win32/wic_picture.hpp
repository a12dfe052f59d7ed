// Decodes the embedded picture with the Windows Imaging Component into a DIB section the window
// blits on paint, and makes the window's icon from the embedded icon file. Bad input raises
// RuntimeError.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

namespace glider::win32 {

struct DecodedPicture {
  HBITMAP bitmap;
  int width;
  int height;
};

DecodedPicture DecodePicture(std::span<const std::uint8_t> jpeg);
HICON MakeIcon(std::span<const std::uint8_t> iconFile);

}  // namespace glider::win32
