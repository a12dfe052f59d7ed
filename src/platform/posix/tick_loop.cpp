/*
 * Starts the core, then repeats queued events, per-turn work and either a tick or a sleep until
 * the core is unloaded.
 */
#include "platform/posix/tick_loop.hpp"

#include "platform/policy.hpp"
#include "platform/posix/tick_clock.hpp"

namespace glider {

void RunTickLoop(BackendCore& core, TickLoopSteps& steps) {
  if (!core.Start()) {
    return;
  }
  TickClock timer1(kTimer1IntervalNs);
  timer1.Start(MonotonicNow());
  while (!core.Unloaded()) {
    steps.DispatchQueued();
    if (core.Unloaded()) {
      break;
    }
    const std::int64_t now = MonotonicNow();
    steps.EveryTurn(now);
    if (timer1.Due(now)) {
      timer1.Advance(now);
      core.Tick();
      // No sleep after a tick: events queued meanwhile, or an unload, are looked at first.
      continue;
    }
    steps.Sleep(timer1.Remaining(now));
  }
}

}  // namespace glider
