// What both benches measure with: the CPU time of a process, and the summary of several runs.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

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

// The median of the runs, with the lowest and the highest.
struct Summary {
  double median, low, high;
};

inline Summary Summarise(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values[values.size() / 2], values.front(), values.back()};
}

}  // namespace glider::e2e
