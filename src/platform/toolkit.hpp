// The seam between the window's logic and a window system.
//
// The logic (Form1) calls Toolkit and RandomSource; a backend implements them and delivers the
// window's events through FormEvents. Every position, size and step is in twips (1/1440 inch) as
// a float. Every operation that fails raises RuntimeError; none returns an error code, except
// SetWindowPos, whose result callers may ignore.
#pragma once

#include <cstdint>

namespace glider {

// The properties the logic reads and writes. Only the four of Form1 can be written.
enum class Property {
  FormLeft,
  FormTop,
  FormWidth,
  FormHeight,
  ImageWidth,
  ImageHeight,
  ScreenWidth,
  ScreenHeight,
  ScreenTwipsPerPixelX,
  ScreenTwipsPerPixelY,
};

// The native window handle, 32 bits wide on every system we run on.
using WindowHandle = std::int32_t;

// SetWindowPos's constants. A file that also includes <windows.h> must refer to them qualified
// and after this header, since that header defines macros of the same names.
namespace user32 {
inline constexpr WindowHandle HWND_TOPMOST = -1;
inline constexpr std::uint32_t SWP_NOSIZE = 0x0001;
inline constexpr std::uint32_t SWP_NOMOVE = 0x0002;
}  // namespace user32

class Toolkit {
 public:
  virtual ~Toolkit() = default;

  // Reads give current values; writes take effect at once for every read that follows. The
  // writes of one event handler reach the window system together, as one move or resize, when
  // the handler returns: a tick that writes Left and then Top moves the window once, diagonally.
  virtual float Get(Property property) = 0;
  virtual void Let(Property property, float value) = 0;

  // Form1.hWnd: valid from before Load on, while the window is not yet shown.
  virtual WindowHandle hWnd() = 0;

  // Raises QueryUnload, then destroys the window; a request made while an unload is under way
  // does nothing. The program ends once the running handler has returned.
  virtual void Unload() = 0;

  // Only the top-most form of it is supported: insertAfter HWND_TOPMOST with SWP_NOMOVE |
  // SWP_NOSIZE. Returns nonzero on success.
  virtual std::int32_t SetWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t x,
                                    std::int32_t y, std::int32_t cx, std::int32_t cy,
                                    std::uint32_t flags) = 0;

 protected:
  Toolkit() = default;
  Toolkit(const Toolkit&) = default;
  Toolkit& operator=(const Toolkit&) = default;
};

// The random source: Randomize re-seeds it from the clock, Rnd draws a float uniform in [0, 1).
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual void Randomize() = 0;
  virtual float Rnd() = 0;

 protected:
  RandomSource() = default;
  RandomSource(const RandomSource&) = default;
  RandomSource& operator=(const RandomSource&) = default;
};

// Why a close was asked for; passed to QueryUnload.
enum class UnloadMode : std::int16_t {
  FormControlMenu = 0,  // the window manager's close
  FormCode = 1,         // the program's own Unload
  AppWindows = 2,       // the desktop session is ending
  AppTaskManager = 3,   // the program was told to end from outside (a signal)
};

// The window's events, delivered by a backend one at a time on the UI thread. Mouse positions
// are relative to Image1's top-left corner.
class FormEvents {
 public:
  virtual ~FormEvents() = default;

  virtual void Form_Load() = 0;
  virtual void Form_QueryUnload(std::int16_t& Cancel, std::int16_t UnloadMode) = 0;
  virtual void Timer1_Timer() = 0;
  virtual void Image1_DblClick() = 0;
  virtual void Image1_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y) = 0;
  virtual void Image1_MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y) = 0;
  virtual void Image1_MouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y) = 0;

 protected:
  FormEvents() = default;
  FormEvents(const FormEvents&) = default;
  FormEvents& operator=(const FormEvents&) = default;
};

// Mouse buttons and shift keys as the mouse events report them.
namespace mouse {
inline constexpr std::int16_t kLeftButton = 1;
inline constexpr std::int16_t kRightButton = 2;
inline constexpr std::int16_t kMiddleButton = 4;
inline constexpr std::int16_t kShiftMask = 1;
inline constexpr std::int16_t kCtrlMask = 2;
inline constexpr std::int16_t kAltMask = 4;
}  // namespace mouse

}  // namespace glider
