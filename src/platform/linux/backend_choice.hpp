// Which window system the Linux program runs on, decided when it starts. A pure function of the
// environment and of how far the Wayland backend got, so that every row of the decision can be
// tested without a display.
//
// - GLIDER_BACKEND=x11 or =wayland forces that backend; when it cannot start, the program ends
//   with its error. Any other value is an error.
// - Otherwise, with WAYLAND_DISPLAY set, the Wayland backend is tried first. A compositor that
//   offers no layer-shell (GNOME's, weston) leaves the window to X11, through XWayland. One that
//   cannot be reached leaves it to X11 when DISPLAY is set, and is an error when it is not.
// - With WAYLAND_DISPLAY unset, X11.
#pragma once

#include <optional>
#include <string>

#include "platform/linux/wayland_start.hpp"

namespace glider {

struct BackendEnvironment {
  std::optional<std::string> forced;  // GLIDER_BACKEND
  bool waylandDisplay = false;        // WAYLAND_DISPLAY set and not empty
  bool x11Display = false;            // DISPLAY set and not empty
};

struct BackendStep {
  enum class Action { TryWayland, TryX11, Fail } action;
  std::string error;  // for Fail: what to tell the user
  bool operator==(const BackendStep&) const = default;
};

// The next thing to do: at first (failed empty), and after the Wayland backend failed to start.
BackendStep NextBackendStep(const BackendEnvironment& environment,
                            std::optional<WaylandStart> failed);

// The environment of this process.
BackendEnvironment ProcessEnvironment();

}  // namespace glider
