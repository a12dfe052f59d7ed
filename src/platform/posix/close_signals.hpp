// SIGINT, SIGTERM and SIGHUP as close requests on POSIX systems: their handlers write to a pipe
// that the event loop waits on beside the window system's connection. A close must not hang on a
// window system that has stopped reading (another client's server grab, a dead remote link), so if
// the program is still there a second after the first signal, or when a second one comes, the
// signal's default action ends it. A signal the program was started to ignore stays ignored.
#pragma once

#include <optional>

#include "platform/core_input.hpp"
#include "platform/toolkit.hpp"

namespace glider {

class CloseSignals {
 public:
  CloseSignals();
  // The close has finished: the grace period stops. Destroy it last, once the connection to the
  // window system is closed, since closing may be what hangs.
  ~CloseSignals();
  CloseSignals(const CloseSignals&) = delete;
  CloseSignals& operator=(const CloseSignals&) = delete;

  // Readable when a signal has come.
  int fd() const { return read_; }

  // The close that a signal asks for, once for each signal that came; nothing when none did.
  std::optional<UnloadMode> Take();
  // Hands `core` the close that each signal come so far asks for.
  void HandTo(CoreInput& core);

 private:
  int read_ = -1;
  bool watched_[3] = {};  // SIGINT, SIGTERM, SIGHUP
};

}  // namespace glider
