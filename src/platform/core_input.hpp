// The way up: what a backend's event loop tells the core (backend_core.hpp) of what happened to
// the window. A backend says what the window system did, in the window system's pixels; the core
// decides what follows from it, once for every backend. Places are in the screen's coordinates
// (NativeWindow::Screen).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/pixels.hpp"
#include "platform/toolkit.hpp"

namespace glider {

// A pixel's size in twips on each axis.
struct PixelTwips {
  float x = 0.0F;
  float y = 0.0F;
};

struct DoubleClickLimits {
  int timeMs = 0;
  int distancePx = 0;
};

// The screen, its scale or the desktop's settings changed.
struct ScreenChange {
  PixelTwips pixel;  // a pixel's size now
  // The window's new size, where a new picture scale changed it.
  std::optional<glider::PixelSize> window = std::nullopt;
  // The desktop's double-click limits, where it names them.
  std::optional<DoubleClickLimits> clicks = std::nullopt;
  // The window is first seen on another screen than the one it was centred on.
  bool firstSeenElsewhere = false;
};

class CoreInput {
 public:
  CoreInput(const CoreInput&) = delete;
  CoreInput& operator=(const CoreInput&) = delete;

  // Raises Load and shows the window; false if Load unloaded it, and the loop is to end.
  virtual bool Start() = 0;
  // Whether Form1 is unloaded: the loop ends.
  virtual bool Unloaded() const = 0;
  // Timer1's tick.
  virtual void Tick() = 0;
  // A close request from outside the program.
  virtual void Close(UnloadMode mode) = 0;

  // The pointer, at `at`. Unless the window system tells double-clicks itself, a press of the
  // left button within the double-click limits of the one before is a double-click.
  virtual void Press(std::int16_t button, std::int16_t shift, PixelPoint at,
                     std::uint32_t timeMs) = 0;
  // The window system told a double-click itself: the button is down again.
  virtual void DoubleClick(PixelPoint at) = 0;
  // A release of a button not held (pressed elsewhere, or released already) is dropped.
  virtual void Release(std::int16_t button, std::int16_t shift, PixelPoint at) = 0;
  // `down` are the buttons the window system says are down: any other that is held was released
  // where the window could not see it.
  virtual void Motion(std::int16_t down, std::int16_t shift, PixelPoint at) = 0;
  // Every button held is released where the pointer was last seen: its release cannot come.
  virtual void LoseRelease() = 0;
  // The window system took the held buttons for itself (a touch screen's sequence it took for a
  // gesture): the drag ends where the window stands, with no throw.
  virtual void Cancel() = 0;
  // The buttons held on the window.
  virtual std::int16_t Held() const = 0;

  // The window system says the window stands at `at`: an answer to a move of ours, or else
  // someone else's move.
  virtual void Reported(PixelPoint at) = 0;
  // The window system says someone else put the window at `at` (it tells our moves apart).
  virtual void MovedByOthers(PixelPoint at) = 0;
  // The window it was asked to show is mapped now (where the native window TellsMapped), and
  // whether the manager told the window's place already, before the map.
  virtual void Mapped(bool placeToldBefore) = 0;
  // Someone else took the pointer or the keyboard while it was on the window, or began moving
  // it; and the end of that.
  virtual void OthersGrabbed() = 0;
  virtual void OthersLetGo() = 0;

  // Whether anybody can see the window now: nobody while a screen saver or a lock covers the
  // screen, the display sleeps, or the window is minimised or covered whole.
  virtual void Seen(bool seen) = 0;
  // Whether the window rests: nobody can see it and nobody holds it. The loop then delivers no
  // tick and sleeps until the window system says something.
  virtual bool Resting() const = 0;

  // The core sets the pixel's size and the limits, and, once the window is shown, resizes it,
  // centres it on the screen it was first seen on, and places it anew: the window system may
  // have moved it (AppKit keeps its bottom-left corner through a change of resolution).
  virtual void ScreenChanged(const ScreenChange& change) = 0;

 protected:
  CoreInput() = default;
  ~CoreInput() = default;
};

}  // namespace glider
