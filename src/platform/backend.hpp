// What a window-system backend offers the program's entry point: the toolkit, made with the
// window's design-time settings, and the event loop that runs the window until it is unloaded.
// On Windows the one backend is Win32. The Linux program holds two, Wayland and X11, and picks
// one when it starts (linux/backend_choice.hpp): Wayland where the compositor offers layer-shell,
// else X11; GLIDER_BACKEND=x11|wayland forces one.
#pragma once

#include <memory>
#include <string>

#include "platform/toolkit.hpp"

namespace glider {

class Backend : public Toolkit {
 public:
  // Raises Load, shows the window, then delivers its events until it is unloaded. Returns the
  // program's exit status. A run-time error raised by a handler passes out of it.
  virtual int Run(FormEvents& form) = 0;
};

// Connects to the window system and makes Form1, not yet shown, with Timer1 and Image1. Raises
// RuntimeError when no window system can be reached.
std::unique_ptr<Backend> CreateBackend();

// Tells the user about a run-time error that ends the program.
void ReportRunTimeError(const std::string& message);

}  // namespace glider
