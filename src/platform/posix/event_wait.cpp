#include "platform/posix/event_wait.hpp"

#include <poll.h>

#include <cerrno>
#include <ctime>

namespace glider {

// ppoll rather than poll: the tick's deadline in nanoseconds, where milliseconds would wake the
// loop early and have it spin, or late.
Woken SleepUntilEvent(int signalFd, int connectionFd, ConnectionWait wait, std::int64_t timeoutNs) {
  enum Slot { kSignal, kConnection, kSlots };
  pollfd fds[kSlots] = {};
  fds[kSignal] = {signalFd, POLLIN, 0};
  fds[kConnection] = {connectionFd, POLLIN, 0};
  const nfds_t watched = wait == ConnectionWait::Wake ? kSlots : 1;
  const timespec timeout{static_cast<time_t>(timeoutNs / 1'000'000'000),
                         static_cast<long>(timeoutNs % 1'000'000'000)};
  Woken woken;
  if (ppoll(fds, watched, timeoutNs < 0 ? nullptr : &timeout, nullptr) < 0 && errno != EINTR) {
    woken.failed = true;
    return woken;
  }
  if (wait == ConnectionWait::Peek && poll(&fds[kConnection], 1, 0) < 0) {
    woken.failed = true;
    return woken;
  }
  woken.signal = (fds[kSignal].revents & POLLIN) != 0;
  woken.connection = (fds[kConnection].revents & (POLLIN | POLLERR | POLLHUP)) != 0;
  return woken;
}

}  // namespace glider
