// The rules every backend follows alike: how long a twip is, how often Timer1 ticks, how long the
// window is left to someone else who moves it, where it is first shown, and how large a picture
// may be.
#pragma once

#include <string>

namespace glider {

inline constexpr float kTwipsPerInch = 1440.0F;
// The resolution assumed when the desktop names none.
inline constexpr double kDefaultDpi = 96.0;
inline constexpr int kTimer1IntervalMs = 10;
inline constexpr long long kTimer1IntervalNs = kTimer1IntervalMs * 1'000'000LL;

// Both axes of a pixel at `dpi` pixels per inch, in twips.
inline float TwipsPerPixel(double dpi) {
  return static_cast<float>(kTwipsPerInch / dpi);
}

// While someone else moves the window (the window manager by Alt+drag or by keyboard, another
// program), it is theirs: the program neither moves it nor ticks until it has been left alone
// this long. Long enough to span the pauses between the steps of a move by keyboard, short
// enough that the glide seems to go on as soon as the window is let go.
inline constexpr int kLeftToOthersMs = 500;
inline constexpr long long kLeftToOthersNs = kLeftToOthersMs * 1'000'000LL;
// How often, while another client's grab lasts, the pointer is looked for: where it has left the
// window, the end of the grab will not be told to the window.
inline constexpr long long kOthersGrabCheckNs = 1'000'000'000LL;

// A double-click where the desktop names no limits: the second press within this time and
// this distance on each axis of the first.
inline constexpr int kDoubleClickMs = 400;
inline constexpr int kDoubleClickPx = 5;

// Where a window of `window` pixels starts out on a screen of `screen`: in the middle.
inline int Centred(int screen, int window) {
  return (screen - window) / 2;
}

// The largest picture shown: a side a window system can carry, and pixels few enough to hold.
inline constexpr long kMaxPictureSide = 16384;
inline constexpr long kMaxPicturePixels = 32L * 1024 * 1024;

// Empty or too large for the limits above: what is wrong with a picture of that size, else "".
inline std::string PictureSizeFault(long width, long height) {
  if (width <= 0 || height <= 0) {
    return "the picture is empty";
  }
  if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels) {
    return "the picture is larger than " + std::to_string(kMaxPictureSide) + " pixels a side or " +
           std::to_string(kMaxPicturePixels) + " pixels in all";
  }
  return "";
}

}  // namespace glider
