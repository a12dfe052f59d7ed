// The real program on a desktop that does not hold still: other windows, a window manager that
// dies and another that comes, a screen that changes size, a session that ends, a storm of input.
#include "desktop_fixture.hpp"

#include <X11/Xatom.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace glider::e2e {
namespace {

bool HasState(XServer& server, Window window, const char* state) {
  const std::vector<Atom> states = server.AtomsOf(window, "_NET_WM_STATE");
  return std::find(states.begin(), states.end(), server.atom(state)) != states.end();
}

// Where among the root's children a window stands, from the bottom.
int StackingIndex(XServer& server, Window topLevel) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  XQueryTree(server.display(), server.root(), &root, &parent, &children, &count);
  int index = -1;
  for (unsigned i = 0; i < count; ++i) {
    if (children[i] == topLevel) {
      index = static_cast<int>(i);
    }
  }
  if (children != nullptr) {
    XFree(children);
  }
  return index;
}

// The sanitizers' own bookkeeping grows with every allocation, so memory is measured only without
// them; they find leaks for themselves when the program ends.
constexpr bool kMemoryMeasurable = GLIDER_SANITIZED == 0;

// Runs a command on the server and waits for it to succeed.
void RunCommand(XServer& server, const std::vector<std::string>& argv) {
  Process command(argv, server.name());
  ASSERT_EQ(command.WaitExit(), 0) << argv[0] << ": " << command.Stderr();
}

TEST_F(Desktop, NormalWindowRaisedAndActivatedStaysBelow) {
  if (wm == "none") {
    GTEST_SKIP() << "with no window manager, nothing keeps a window above the others";
  }
  Glider glider(server);
  const Window other = XCreateSimpleWindow(server.display(), server.root(), 0, 0, kScreenWidth,
                                           kScreenHeight, 0, 0, 0xFFFFFF);
  XMapRaised(server.display(), other);
  XSync(server.display(), False);
  ASSERT_TRUE(WaitFor([&] { return server.TopLevel(other) != other; }));
  // Asked to be raised and made the active window, as a pager or a click would.
  XRaiseWindow(server.display(), other);
  // 2: from a pager, to which no focus-stealing rules apply.
  server.SendToRoot(other, "_NET_ACTIVE_WINDOW", {2, CurrentTime});
  const auto above = [&] {
    return StackingIndex(server, server.TopLevel(glider.window())) >
           StackingIndex(server, server.TopLevel(other));
  };
  EXPECT_TRUE(WaitFor(above));
  EXPECT_FALSE(WaitFor([&] { return !above(); }, 500ms));
  XDestroyWindow(server.display(), other);
}

TEST_F(Desktop, WindowManagerRestartLeavesItGlidingAboveBorderlessAndOffTheTaskBar) {
  Glider glider(server);
  server.KillWindowManager();
  const std::string next = wm == "openbox" ? "fluxbox" : "openbox";
  server.StartWindowManager(next);
  ASSERT_TRUE(WaitFor([&] { return server.TopLevel(glider.window()) != glider.window(); }))
      << next << " did not take the window on";
  EXPECT_EQ(WatchMoves(server, glider.window(), 20).size(), 20U);
  EXPECT_TRUE(WaitFor([&] { return HasState(server, glider.window(), "_NET_WM_STATE_ABOVE"); }));
  EXPECT_TRUE(HasState(server, glider.window(), "_NET_WM_STATE_SKIP_TASKBAR"));
  XGrabServer(server.display());
  EXPECT_EQ(server.Geometry(server.TopLevel(glider.window())), glider.Geometry());
  XUngrabServer(server.display());
  EXPECT_EQ(glider.process().WaitExit(1ms), std::nullopt);
}

class ResizableDesktop : public Desktop {
 public:
  ResizableDesktop() : Desktop(kScreenWidth, kScreenHeight, ServerKind::XorgDummy) {}

  // The bounds of the next moves' positions.
  Rect Range(Glider& glider, std::size_t moves) {
    const std::vector<Rect> seen = WatchMoves(server, glider.window(), moves);
    EXPECT_EQ(seen.size(), moves);
    Rect range{100000, 100000, -100000, -100000};  // x, y: least; width, height: most
    for (const Rect& r : seen) {
      range = {std::min(range.x, r.x), std::min(range.y, r.y), std::max(range.width, r.x),
               std::max(range.height, r.y)};
    }
    return range;
  }
};

TEST_F(ResizableDesktop, BandFollowsTheScreenAndThePrimaryMonitor) {
  Glider glider(server);
  // Dragged up and to the left, into the corner that stays when the screen shrinks, held there
  // while it shrinks, and then thrown.
  const Point grab = Grab(glider, 300, 300);
  server.MovePointer(20 + grab.x, 20 + grab.y);
  ASSERT_TRUE(WaitAt(glider, 20, 20));
  ASSERT_TRUE(WaitStopped(glider));

  const int overshoot = KeepsWindowsOnScreen() ? 0 : 1;
  const Rect small{-overshoot, -overshoot, 36 + overshoot, 32 + overshoot};
  RunCommand(server, {"xrandr", "--output", "DUMMY0", "--mode", "800x600"});
  server.Button(1, false);
  EXPECT_EQ(Range(glider, 300), small);

  RunCommand(server, {"xrandr", "--output", "DUMMY0", "--mode", "1280x800"});
  EXPECT_GT(Range(glider, 400).width, 100);

  // A primary monitor of its own, 800 x 600 at the top-left corner, and then gone again.
  RunCommand(server, {"xrandr", "--setmonitor", "*left", "800/200x600/150+0+0", "none"});
  // Left outside the new band, it heads back into it, and then glides inside it. Managers keep
  // windows on the screen, not on a monitor: at the monitor's far edges it shows one pixel
  // beyond.
  const auto inBand = [&](int x, int y) {
    return x >= -overshoot && x <= 37 && y >= -overshoot && y <= 33;
  };
  EXPECT_TRUE(WaitFor([&] { return inBand(glider.Geometry().x, glider.Geometry().y); }))
      << glider.Geometry().x << "," << glider.Geometry().y;
  Range(glider, 4);
  const Rect onMonitor = Range(glider, 500);
  EXPECT_TRUE(inBand(onMonitor.x, onMonitor.y) && inBand(onMonitor.width, onMonitor.height) &&
              onMonitor.width - onMonitor.x >= 36 && onMonitor.height - onMonitor.y >= 32)
      << onMonitor.x << ".." << onMonitor.width << ", " << onMonitor.y << ".." << onMonitor.height;
  RunCommand(server, {"xrandr", "--delmonitor", "left"});
  EXPECT_GT(Range(glider, 400).width, 100);
}

TEST_F(Desktop, ServerGoneMidDragEndsItWithAMessage) {
  Glider glider(server);
  const Point grab = Grab(glider, 100, 100);
  server.MovePointer(200 + grab.x, 150 + grab.y);
  ASSERT_TRUE(WaitAt(glider, 200, 150));
  server.Kill();
  EXPECT_EQ(glider.process().WaitExit(), 1);
  EXPECT_EQ(glider.process().Stderr(), "glider: lost the connection to the X server\n");
}

TEST_F(Desktop, SignalMidDragClosesItAndLeavesThePointerFree) {
  Glider glider(server);
  const Point grab = Grab(glider, 100, 100);
  server.MovePointer(200 + grab.x, 150 + grab.y);
  ASSERT_TRUE(WaitAt(glider, 200, 150));
  glider.process().Signal(SIGTERM);
  EXPECT_EQ(glider.process().WaitExit(), 0);
  // The button is still down; another client can take the pointer all the same.
  EXPECT_EQ(XGrabPointer(server.display(), server.root(), False, ButtonPressMask, GrabModeAsync,
                         GrabModeAsync, None, None, CurrentTime),
            GrabSuccess);
  XUngrabPointer(server.display(), CurrentTime);
  server.Button(1, false);
}

TEST_F(Desktop, StormOfPointerMovesDuringADrag) {
  Glider glider(server);
  const Point grab = Grab(glider, 300, 300);
  const long before = StatusValue(glider.process().pid(), "VmRSS");
  // Ten seconds at a thousand moves a second, to and fro over the screen.
  for (int i = 0; i < 10000; ++i) {
    const int left = 20 + (i * 7) % 480;
    const int top = 20 + (i * 3) % 200;
    server.MovePointer(left + grab.x, top + grab.y);
    usleep(1000);
  }
  server.MovePointer(123 + grab.x, 45 + grab.y);
  EXPECT_TRUE(WaitAt(glider, 123, 45));
  server.Button(1, false);
  if (kMemoryMeasurable) {
    EXPECT_LE(StatusValue(glider.process().pid(), "VmRSS") - before, 256);
  }
}

TEST_F(Desktop, StormOfClicks) {
  Glider glider(server);
  const long before = StatusValue(glider.process().pid(), "VmRSS");
  // Fifty clicks a second for ten seconds, never two in the same place, so none is a double-click.
  for (int i = 0; i < 500; ++i) {
    const Rect r = glider.Geometry();
    server.MovePointer(r.x + 200 + (i % 2) * 40, r.y + 200);
    server.Button(1, true);
    usleep(5000);
    server.Button(1, false);
    usleep(15000);
  }
  EXPECT_TRUE(glider.process().Running());
  // Still answering: it follows a drag at once.
  const Point grab = Grab(glider, 100, 100);
  server.MovePointer(50 + grab.x, 60 + grab.y);
  EXPECT_TRUE(WaitAt(glider, 50, 60));
  server.Button(1, false);
  if (kMemoryMeasurable) {
    EXPECT_LE(StatusValue(glider.process().pid(), "VmRSS") - before, 256);
  }
}

// Long mode only: $GLIDER_SOAK_SECONDS of gliding (600 unless set). Memory must not grow after
// the first minute, and the tick rate must hold.
TEST_F(Desktop, Soak) {
  const char* seconds = std::getenv("GLIDER_SOAK_SECONDS");
  const int total = seconds != nullptr ? std::atoi(seconds) : 600;
  Glider glider(server);
  const Window top = server.TopLevel(glider.window());
  XSelectInput(server.display(), top, StructureNotifyMask);
  std::vector<int> movesPerSpan;
  long peakAfterAMinute = -1;
  constexpr int kSpan = 10;
  for (int elapsed = 0; elapsed < total; elapsed += kSpan) {
    int moves = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kSpan);
    while (std::chrono::steady_clock::now() < end) {
      while (XPending(server.display()) > 0) {
        XEvent event;
        XNextEvent(server.display(), &event);
        moves += event.type == ConfigureNotify ? 1 : 0;
      }
      usleep(1000);
    }
    movesPerSpan.push_back(moves);
    if (elapsed + kSpan == 60) {
      peakAfterAMinute = StatusValue(glider.process().pid(), "VmHWM");
    }
  }
  if (peakAfterAMinute >= 0) {
    EXPECT_EQ(StatusValue(glider.process().pid(), "VmHWM"), peakAfterAMinute);
  }
  const auto [least, most] = std::minmax_element(movesPerSpan.begin(), movesPerSpan.end());
  std::printf("ticks per second over %d s spans: %.1f to %.1f\n", kSpan, *least / 2.0 / kSpan,
              *most / 2.0 / kSpan);
  EXPECT_GE(*least * 100, *most * 95) << "the tick rate wavered by more than 5 %";
}

}  // namespace
}  // namespace glider::e2e
