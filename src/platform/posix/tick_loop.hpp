// The loop of a backend on a POSIX system: Load and show, then in turn what the window system
// has sent, Timer1's tick when it is due, and a sleep until the next one or a signal, until
// Form1 is unloaded. Ticks fall on a fixed grid (TickClock).
#pragma once

#include <cstdint>

#include "platform/backend_core.hpp"

namespace glider {

class TickLoopSteps {
 public:
  virtual ~TickLoopSteps() = default;
  TickLoopSteps(const TickLoopSteps&) = delete;
  TickLoopSteps& operator=(const TickLoopSteps&) = delete;

  // Delivers the events read already, in one batch: a storm of them cannot hold back the tick.
  virtual void DispatchQueued() = 0;
  // Anything to look after once a turn, at `now` on the monotonic clock.
  virtual void EveryTurn(std::int64_t /*now*/) {}
  // Sleeps for at most `timeoutNs`, and hands a close signal that came to the core.
  virtual void Sleep(std::int64_t timeoutNs) = 0;

 protected:
  TickLoopSteps() = default;
};

void RunTickLoop(BackendCore& core, TickLoopSteps& steps);

}  // namespace glider
