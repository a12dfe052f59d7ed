#include "platform/posix/close_signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>
#include <type_traits>

#include "platform/runtime_error.hpp"

namespace glider {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr unsigned kGraceSeconds = 1;

// Written by the handlers, which may run at any moment, so only what is safe there.
volatile sig_atomic_t firstSignal = 0;
volatile sig_atomic_t writeEnd = -1;
// The alarm's action before the grace period took it, given back when the close is over.
struct sigaction previousAlarm {};

void EndByDefault(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigaction(signal, &action, nullptr);
  raise(signal);
}

void OnGraceOver(int /*signal*/) {
  EndByDefault(firstSignal);
}

void OnSignal(int signal) {
  if (firstSignal != 0) {
    EndByDefault(signal);
    return;
  }
  firstSignal = signal;
  alarm(kGraceSeconds);
  const int savedErrno = errno;  // the interrupted code may be about to read it
  const auto byte = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t written = write(writeEnd, &byte, 1);
  errno = savedErrno;
}

void Install(int signal, void (*handler)(int), struct sigaction* previous = nullptr) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, previous);
}

// A signal the program was started to ignore (nohup ignores SIGHUP) stays ignored.
bool Ignored(int signal) {
  struct sigaction action {};
  sigaction(signal, nullptr, &action);
  return action.sa_handler == SIG_IGN;
}

// Neither end may block the loop or a handler, nor pass to a program started from here.
bool NonBlockingAndPrivate(int fd) {
  const int status = fcntl(fd, F_GETFL);
  const int descriptor = fcntl(fd, F_GETFD);
  return status >= 0 && descriptor >= 0 && fcntl(fd, F_SETFL, status | O_NONBLOCK) == 0 &&
         fcntl(fd, F_SETFD, descriptor | FD_CLOEXEC) == 0;
}

}  // namespace

CloseSignals::CloseSignals() {
  static_assert(std::extent_v<decltype(watched_)> == std::size(kSignals));
  int ends[2];
  if (pipe(ends) != 0) {
    throw RuntimeError("cannot watch for signals");
  }
  if (!NonBlockingAndPrivate(ends[0]) || !NonBlockingAndPrivate(ends[1])) {
    close(ends[0]);
    close(ends[1]);
    throw RuntimeError("cannot watch for signals");
  }
  read_ = ends[0];
  writeEnd = ends[1];
  firstSignal = 0;
  sigset_t set;
  sigemptyset(&set);
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    watched_[i] = !Ignored(kSignals[i]);
    if (watched_[i]) {
      sigaddset(&set, kSignals[i]);
      Install(kSignals[i], OnSignal);
    }
  }
  Install(SIGALRM, OnGraceOver, &previousAlarm);
  // A parent may hand its blocked signals down; the grace period needs its alarm too.
  sigaddset(&set, SIGALRM);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

CloseSignals::~CloseSignals() {
  alarm(0);
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    if (watched_[i]) {
      Install(kSignals[i], SIG_DFL);
    }
  }
  sigaction(SIGALRM, &previousAlarm, nullptr);
  close(read_);
  close(writeEnd);
  writeEnd = -1;
}

std::optional<UnloadMode> CloseSignals::Take() {
  unsigned char signal = 0;
  if (read(read_, &signal, 1) != 1) {
    return std::nullopt;
  }
  return signal == SIGHUP ? UnloadMode::AppWindows : UnloadMode::AppTaskManager;
}

void CloseSignals::HandTo(CoreInput& core) {
  while (const std::optional<UnloadMode> mode = Take()) {
    core.Close(*mode);
  }
}

}  // namespace glider
