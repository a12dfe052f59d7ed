// The loop of a backend on a POSIX system: Load and show, then in turn what the window system
// has sent, Timer1's tick when it is due, and a sleep until the next one or a signal, until
// Form1 is unloaded. Ticks fall on a fixed grid (TickClock). What every such backend shares is
// here, once: the close signals, made before the backend's connection and closed after it; their
// closes handed to the core; the core the run delivers to, bound for the run only; and the end of
// the run when the wait itself fails.
#pragma once

#include <cstdint>

#include "platform/core_input.hpp"
#include "platform/native_window.hpp"
#include "platform/posix/close_signals.hpp"
#include "platform/posix/event_wait.hpp"

namespace glider {

class TickLoopNative : public NativeWindow {
 public:
  void Run(CoreInput& core) final;

 protected:
  TickLoopNative() = default;

  // Delivers the events read already, in one batch: a storm of them cannot hold back the tick.
  virtual void DispatchQueued() = 0;
  // Anything to look after once a turn, at `now` on the monotonic clock.
  virtual void EveryTurn(std::int64_t /*now*/) {}
  // Sleeps for at most `timeoutNs` (Wait), then hands the closes that signals asked for to the
  // core (TakeSignals). While the window rests, the timeout is kUntilEvent, and the sleep is to
  // end at anything the window system says.
  virtual void Sleep(std::int64_t timeoutNs) = 0;
  static constexpr std::int64_t kUntilEvent = -1;

  // Until `timeoutNs` has passed, a signal comes or, as `wait` says, the connection has something;
  // raises RuntimeError when the wait itself fails.
  Woken Wait(int connectionFd, ConnectionWait wait, std::int64_t timeoutNs) const;
  void TakeSignals();
  // Readable when a signal has come.
  int SignalFd() const { return signals_.fd(); }
  // The core, while Run runs; nullptr else.
  CoreInput* Core() const { return core_; }

 private:
  CloseSignals signals_;  // the base's own: made before the connection, destroyed after it
  CoreInput* core_ = nullptr;
};

}  // namespace glider
