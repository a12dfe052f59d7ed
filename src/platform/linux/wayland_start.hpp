// How far the Wayland backend got when it could not start: what the backend raises and the
// Linux program's choice of backend (backend_choice.hpp) reads. Below both, so that the backend
// need not include the choice to say why it did not start.
#pragma once

#include <string>

#include "platform/runtime_error.hpp"

namespace glider {

enum class WaylandStart {
  Unreachable,   // no compositor answered on the socket
  NoLayerShell,  // it answered, but offers no layer-shell
};

// The Wayland backend did not start, for a reason that lets another backend try.
class WaylandNotStarted : public RuntimeError {
 public:
  WaylandNotStarted(WaylandStart reason, const std::string& message)
      : RuntimeError(message), reason_(reason) {}
  WaylandStart reason() const { return reason_; }

 private:
  WaylandStart reason_;
};

}  // namespace glider
