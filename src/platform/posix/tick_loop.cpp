#include "platform/posix/tick_loop.hpp"

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/policy.hpp"
#include "platform/posix/tick_clock.hpp"
#include "platform/runtime_error.hpp"

namespace glider {
namespace {

// The core for as long as the run lasts, however it ends.
class Bound {
 public:
  Bound(CoreInput*& slot, CoreInput& core) : slot_(slot) { slot_ = &core; }
  ~Bound() { slot_ = nullptr; }
  Bound(const Bound&) = delete;
  Bound& operator=(const Bound&) = delete;

 private:
  CoreInput*& slot_;
};

}  // namespace

void TickLoopNative::Run(CoreInput& core) {
  const Bound bound(core_, core);
  if (!core.Start()) {
    return;
  }
  TickClock timer1(kTimer1IntervalNs);
  timer1.Start(MonotonicNow());
  while (!core.Unloaded()) {
    DispatchQueued();
    if (core.Unloaded()) {
      break;
    }
    const std::int64_t now = MonotonicNow();
    EveryTurn(now);
    if (core.Resting()) {
      Sleep(kUntilEvent);  // the grid stands: its next tick is due at once when the rest ends
      continue;
    }
    if (timer1.Due(now)) {
      timer1.Advance(now);
      core.Tick();
      continue;
    }
    Sleep(timer1.Remaining(now));
  }
}

Woken TickLoopNative::Wait(int connectionFd, ConnectionWait wait, std::int64_t timeoutNs) const {
  const Woken woken = SleepUntilEvent(signals_.fd(), connectionFd, wait, timeoutNs);
  if (woken.failed) {
    throw RuntimeError(std::string("waiting for events failed: ") + std::strerror(errno));
  }
  return woken;
}

void TickLoopNative::TakeSignals() {
  if (core_ != nullptr) {
    signals_.HandTo(*core_);
  }
}

}  // namespace glider
