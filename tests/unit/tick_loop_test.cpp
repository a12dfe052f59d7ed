// The POSIX backends' loop against a core that records what reaches it and a native whose turns
// the test scripts. The cases that raise signals run in a child process: the handlers are the
// process's.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "in_child.hpp"
#include "platform/posix/tick_loop.hpp"

namespace glider {
namespace {

// Records the calls of the loop; unloaded once `ticks` ticks have come or a close came.
class RecordingCore final : public CoreInput {
 public:
  std::vector<std::string> calls;
  int ticksToRun = 3;
  bool resting = false;

  bool Start() override {
    calls.emplace_back("start");
    return true;
  }
  bool Unloaded() const override { return unloaded_; }
  void Tick() override {
    calls.emplace_back("tick");
    unloaded_ = --ticksToRun <= 0;
  }
  void Close(UnloadMode mode) override {
    calls.push_back("close " + std::to_string(static_cast<int>(mode)));
    unloaded_ = true;
  }
  void Press(std::int16_t, std::int16_t, PixelPoint, std::uint32_t) override {}
  void DoubleClick(PixelPoint) override {}
  void Release(std::int16_t, std::int16_t, PixelPoint) override {}
  void Motion(std::int16_t, std::int16_t, PixelPoint) override {}
  void LoseRelease() override {}
  void Cancel() override {}
  std::int16_t Held() const override { return 0; }
  void Reported(PixelPoint) override {}
  void MovedByOthers(PixelPoint) override {}
  void Mapped(bool) override {}
  void OthersGrabbed() override {}
  void OthersLetGo() override {}
  void ScreenChanged(const ScreenChange&) override {}
  void Seen(bool seen) override { resting = !seen; }
  bool Resting() const override { return resting; }

 private:
  bool unloaded_ = false;
};

// A native with no window: its loop's turns are the test's.
class ScriptedLoop final : public TickLoopNative {
 public:
  std::function<void(ScriptedLoop&)> onDispatch;
  std::function<void(ScriptedLoop&, std::int64_t)> onSleep;

  PixelRect Screen() override { return {}; }
  PixelTwips PixelSize() override { return {15.0F, 15.0F}; }
  glider::PixelSize Picture() override { return {}; }
  WindowHandle Handle() override { return 1; }
  void Make(glider::PixelSize /*design*/) override {}
  void Show(const PixelRect& /*rect*/) override {}
  void Place(const PixelRect& /*rect*/) override {}
  bool KeepAbove() override { return true; }
  void Destroy() override {}

  using TickLoopNative::Core;
  using TickLoopNative::TakeSignals;
  using TickLoopNative::Wait;

 private:
  void DispatchQueued() override {
    if (onDispatch) {
      onDispatch(*this);
    }
  }
  void Sleep(std::int64_t timeoutNs) override {
    if (onSleep) {
      onSleep(*this, timeoutNs);
    }
  }
};

TEST(TickLoop, BindsTheCoreForTheRunOnlyHoweverItEnds) {
  RecordingCore core;
  ScriptedLoop loop;
  bool boundInside = false;
  loop.onDispatch = [&](ScriptedLoop& self) { boundInside = self.Core() == &core; };
  loop.Run(core);
  EXPECT_TRUE(boundInside);
  EXPECT_EQ(loop.Core(), nullptr);
  EXPECT_EQ(core.calls, (std::vector<std::string>{"start", "tick", "tick", "tick"}));

  RecordingCore failing;
  loop.onDispatch = [](ScriptedLoop&) { throw std::runtime_error("the connection broke"); };
  EXPECT_THROW(loop.Run(failing), std::runtime_error);
  EXPECT_EQ(loop.Core(), nullptr);
}

// Resting, the loop sleeps for as long as it takes and delivers no tick; the sleep that ends
// the rest (the window system said the window is seen) lets the ticks come again.
TEST(TickLoop, WhileTheCoreRestsItSleepsUntilAnEventAndTicksNot) {
  RecordingCore core;
  core.ticksToRun = 1;
  core.resting = true;
  ScriptedLoop loop;
  std::vector<std::int64_t> sleeps;
  loop.onSleep = [&](ScriptedLoop& self, std::int64_t timeoutNs) {
    sleeps.push_back(timeoutNs);
    if (sleeps.size() == 3) {
      self.Core()->Seen(true);
    }
  };
  loop.Run(core);
  ASSERT_GE(sleeps.size(), 3U);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(sleeps[i], -1) << i;
  }
  for (std::size_t i = 3; i < sleeps.size(); ++i) {
    EXPECT_GE(sleeps[i], 0) << i;
  }
  EXPECT_EQ(core.calls, (std::vector<std::string>{"start", "tick"}));
}

// A signal wakes a sleep for as long as it takes, and its close reaches the core once.
TEST(TickLoop, ASignalWakesTheSleepAndItsCloseReachesTheCore) {
  const int ended = InChild([] {
    RecordingCore core;
    core.resting = true;
    ScriptedLoop loop;
    int connection[2];
    if (pipe(connection) != 0) {
      std::_Exit(10);
    }
    bool raised = false;
    loop.onDispatch = [&](ScriptedLoop&) {
      if (!std::exchange(raised, true)) {
        raise(SIGTERM);
      }
    };
    loop.onSleep = [&](ScriptedLoop& self, std::int64_t timeoutNs) {
      if (self.Wait(connection[0], ConnectionWait::Wake, timeoutNs).signal) {
        self.TakeSignals();
      }
    };
    loop.Run(core);
    const std::string close =
        "close " + std::to_string(static_cast<int>(UnloadMode::AppTaskManager));
    if (core.calls != std::vector<std::string>{"start", close}) {
      std::_Exit(11);
    }
  });
  EXPECT_EQ(ended, 0);
}

}  // namespace
}  // namespace glider
