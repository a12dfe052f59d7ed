// One sleep of a POSIX event loop: until the next tick is due, a close signal comes, or, when
// the loop asks for it, the window system's connection has something to read.
#pragma once

#include <cstdint>

namespace glider {

// What the sleep does with the connection.
enum class ConnectionWait {
  Ignore,  // not looked at: the loop reads it before each tick anyway
  Peek,    // not woken by it, but told on waking whether it has something
  Wake,    // woken by it
};

struct Woken {
  bool failed = false;      // the wait itself failed; the rest is not to be trusted
  bool signal = false;      // the close signals' pipe has something
  bool connection = false;  // the connection has something, or broke
};

// A negative timeout waits for as long as it takes.
Woken SleepUntilEvent(int signalFd, int connectionFd, ConnectionWait wait, std::int64_t timeoutNs);

}  // namespace glider
