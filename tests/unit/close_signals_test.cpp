// The close signals, each case in a child process of its own: the handlers are the process's.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "in_child.hpp"
#include "platform/posix/close_signals.hpp"

namespace glider {
namespace {

TEST(CloseSignals, EachSignalAsksForItsClose) {
  const int ended = InChild([] {
    CloseSignals signals;
    if (signals.Take().has_value()) {
      std::_Exit(10);  // nothing came yet
    }
    raise(SIGHUP);
    if (signals.Take() != UnloadMode::AppWindows) {
      std::_Exit(11);
    }
    // The close finishes: its grace period must not end the process afterwards.
  });
  EXPECT_EQ(ended, 0);
  for (const int signal : {SIGINT, SIGTERM}) {
    EXPECT_EQ(InChild([signal] {
                CloseSignals signals;
                raise(signal);
                std::_Exit(signals.Take() == UnloadMode::AppTaskManager ? 0 : 12);
              }),
              0)
        << signal;
  }
}

TEST(CloseSignals, ASecondSignalOrACloseThatHangsEndsTheProcess) {
  EXPECT_EQ(InChild([] {
              CloseSignals signals;
              raise(SIGTERM);
              raise(SIGINT);
              std::_Exit(13);
            }),
            -SIGINT);
  // The close hangs (the window system does not read): a second later the first signal ends it,
  // also when the parent handed down the alarm and the close signals blocked.
  for (const bool blockedByParent : {false, true}) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(InChild([blockedByParent] {
                if (blockedByParent) {
                  sigset_t set;
                  sigemptyset(&set);
                  sigaddset(&set, SIGALRM);
                  sigaddset(&set, SIGTERM);
                  sigprocmask(SIG_BLOCK, &set, nullptr);
                }
                CloseSignals signals;
                raise(SIGTERM);
                std::this_thread::sleep_for(std::chrono::seconds(20));
                std::_Exit(14);
              }),
              -SIGTERM)
        << "blocked by the parent: " << blockedByParent;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
  }
}

TEST(CloseSignals, ASignalTheProgramWasStartedToIgnoreStaysIgnored) {
  EXPECT_EQ(InChild([] {
              signal(SIGHUP, SIG_IGN);  // as nohup starts it
              CloseSignals signals;
              raise(SIGHUP);
              std::_Exit(signals.Take().has_value() ? 15 : 0);
            }),
            0);
}

TEST(CloseSignals, AfterAFinishedCloseTheGracePeriodIsOver) {
  EXPECT_EQ(InChild([] {
              {
                CloseSignals signals;
                raise(SIGTERM);
              }
              std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            }),
            0);
  // The alarm's own handler, the program's before the close, is its own again.
  EXPECT_EQ(InChild([] {
              signal(SIGALRM, SIG_IGN);
              { const CloseSignals signals; }
              struct sigaction action {};
              sigaction(SIGALRM, nullptr, &action);
              std::_Exit(action.sa_handler == SIG_IGN ? 0 : 16);
            }),
            0);
}

}  // namespace
}  // namespace glider
