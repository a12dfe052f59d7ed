// CPU time of a process so far, for the benches.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace glider::e2e {

// In milliseconds, to the nanosecond: the process's own CPU-time clock, which another process may
// read. A process whose clock cannot be read ends the bench: its figures would be meaningless.
inline double CpuMs(pid_t pid) {
  clockid_t clock = 0;
  timespec t{};
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &t) != 0) {
    std::fprintf(stderr, "cannot read the CPU time of process %d\n", static_cast<int>(pid));
    std::exit(1);
  }
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace glider::e2e
