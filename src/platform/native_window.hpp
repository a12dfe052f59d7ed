// The few operations in which window systems really differ: what a backend implements so that
// the core (backend_core.hpp) can be Form1's toolkit on it. Each backend does only this:
// - tells the screen's facts and the picture's size, in its own pixels;
// - makes, shows, moves, sizes, raises and destroys the one window, as it is told;
// - runs its event loop, handing every tick, press, move, release and close to the core through
//   the way up (core_input.hpp).
// It does not keep Form1's geometry, check a SetWindowPos call, run the unload protocol, centre
// the window, route presses to double-clicks or tell our moves from other people's: the core
// does, once for every backend.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/core_input.hpp"
#include "platform/pixels.hpp"
#include "platform/toolkit.hpp"

namespace glider {

class NativeWindow {
 public:
  virtual ~NativeWindow() = default;
  NativeWindow(const NativeWindow&) = delete;
  NativeWindow& operator=(const NativeWindow&) = delete;

  // The screen the window glides on, in the coordinates that places are given in (X11's root;
  // Windows' virtual screen, whose origin is the primary monitor's corner; a Wayland output's own
  // corner).
  virtual PixelRect Screen() = 0;
  // The part of the screen that panels leave free, counted from the screen's corner, where the
  // window system has one.
  virtual std::optional<PixelRect> WorkArea() { return std::nullopt; }
  // How large a pixel is, in twips, when the window is made.
  virtual PixelTwips PixelSize() = 0;
  // The desktop's double-click limits when the window is made, where it names them.
  virtual std::optional<DoubleClickLimits> Clicks() { return std::nullopt; }
  // The picture, in the screen's pixels.
  virtual glider::PixelSize Picture() = 0;
  // The native handle, while the window exists.
  virtual WindowHandle Handle() = 0;
  // Whether the window system tells double-clicks itself (the core then counts no presses).
  virtual bool TellsDoubleClicks() { return false; }
  // Whether it tells when the window it was asked to show has been mapped (CoreInput::Mapped).
  virtual bool TellsMapped() { return false; }

  // Makes the window, not yet shown, at its design-time size `design` where the window system
  // sizes a window before it shows it (a Wayland surface has no size until its picture comes).
  virtual void Make(glider::PixelSize design) = 0;
  // Shows the window at `rect` for the first time; one request places, sizes and shows it.
  virtual void Show(const PixelRect& rect) = 0;
  // Moves it, and sizes it if the size is new, in one request.
  virtual void Place(const PixelRect& rect) = 0;
  // Keeps it above all ordinary windows; true if the window system took it.
  virtual bool KeepAbove() = 0;
  // Destroys it; no event of it reaches the core afterwards.
  virtual void Destroy() = 0;

  // Where the window stands now, in the screen's coordinates, as the window system has it; none
  // where nobody but the program moves it.
  virtual std::optional<PixelPoint> Where() { return std::nullopt; }
  // When someone else's hold on the window runs out: whether they still hold it in a way the
  // window system tells of by no event (X11: a button down over the window that was never
  // pressed on it, as i3's Alt+drag held still).
  virtual bool OthersStillHold() { return false; }
  // The monotonic clock, in nanoseconds.
  virtual std::int64_t NowNs();

  // Delivers the window's events to `core` until it is unloaded, starting with core.Start().
  virtual void Run(CoreInput& core) = 0;

 protected:
  NativeWindow() = default;
};

inline std::int64_t NativeWindow::NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace glider
