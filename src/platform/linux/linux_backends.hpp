// The two backends of the Linux program, as the choice between them (backend_choice.hpp) sees
// them: a factory each, without either window system's headers.
#pragma once

#include <memory>

#include "platform/backend.hpp"
#include "platform/linux/wayland_start.hpp"

namespace glider {

namespace x11 {
// Connects to $DISPLAY and makes Form1 there.
std::unique_ptr<Backend> CreateX11Backend();
}  // namespace x11

namespace wayland {
// Connects to $WAYLAND_DISPLAY and makes Form1 there as a layer surface. Raises WaylandNotStarted
// when no compositor answers or it offers no layer-shell, RuntimeError for anything else.
std::unique_ptr<Backend> CreateWaylandBackend();
}  // namespace wayland

}  // namespace glider
