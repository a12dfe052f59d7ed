// A test case that needs a process of its own (signal handlers are the process's).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace glider {

// Runs `body` in a child and returns how it ended: its exit status, or minus the signal.
template <typename Body>
int InChild(Body body) {
  const pid_t child = fork();
  if (child == 0) {
    body();
    std::_Exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

}  // namespace glider
