// The Cocoa backend's GNUstep build, as an X window under a real window manager: what it shows
// of the window that only GNUstep's rendering of it can tell. The glide, the drag, the clicks and
// the closes are the X11 program's tests (glider_test.cpp), run on this program as they are.
// GoogleTest comes before the X headers, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "desktop_fixture.hpp"

namespace glider::e2e {
namespace {

// On macOS the window is at NSFloatingWindowLevel, above every ordinary window of every
// application, and the accessory application has no Dock icon. GNUstep turns the floating level
// into a utility window kept off the task bar and the pager, which openbox does not keep above
// other windows: so the level is checked here by what GNUstep makes of it, and the stacking
// above other applications' windows only a Mac can show.
TEST_F(Desktop, CocoaAppearsBorderlessCentredAtThePicturesSizeAtTheFloatingLevel) {
  Glider glider(server);
  ExpectBorderlessCentredAtThePicturesSize(server, glider);
  // GNUstep asks for the level once the window is mapped, so the properties follow a moment
  // later.
  const auto has = [&](const char* property, const char* value) {
    const std::vector<Atom> atoms = server.AtomsOf(glider.window(), property);
    return std::find(atoms.begin(), atoms.end(), server.atom(value)) != atoms.end();
  };
  EXPECT_TRUE(WaitFor([&] { return has("_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_UTILITY"); }));
  EXPECT_TRUE(WaitFor([&] { return has("_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR"); }));
}

// The window manager's close, both ways openbox offers it: asked of the manager by another client
// (_NET_CLOSE_WINDOW, as a task bar or a pager asks), and Alt+F4 once a click has given the window
// the focus. Either way the manager asks the window to close (WM_DELETE_WINDOW, which the window
// lists among its protocols), and that ends it with success; a window that listed no such way
// would have its connection killed instead, and end with failure.
TEST_F(Desktop, CocoaTheManagersCloseEitherWayEndsItWithSuccess) {
  for (const bool byKey : {false, true}) {
    SCOPED_TRACE(byKey ? "Alt+F4" : "_NET_CLOSE_WINDOW");
    Glider glider(server);
    ASSERT_TRUE(WaitFor([&] {
      const std::vector<Atom> protocols = server.AtomsOf(glider.window(), "WM_PROTOCOLS");
      return std::find(protocols.begin(), protocols.end(), server.atom("WM_DELETE_WINDOW")) !=
             protocols.end();
    })) << "the window does not list the manager's close";
    if (byKey) {
      const Rect r = glider.Geometry();
      server.Click(r.x + 100, r.y + 100);
      ASSERT_TRUE(WaitFor([&] { return server.ActiveWindow() == glider.window(); }))
          << "the click did not give it the focus";
      server.Key("Alt_L", true);
      server.Tap("F4");
      server.Key("Alt_L", false);
    } else {
      server.AskManagerToClose(glider.window());
    }
    EXPECT_EQ(glider.process().WaitExit(), 0) << glider.process().Stderr();
  }
}

// The system decodes the picture (NSBitmapImageRep; GNUstep's own decoder here), with other
// rounding than libjpeg-turbo's in the X11 program: most pixels equal, some a few levels apart,
// colour edges further. So the picture counts as shown one to one where it matches the X11
// program's decode closely at the window's place, and clearly better there than one pixel off
// in any direction: a picture scaled, shifted, turned or missing does neither.
TEST_F(Desktop, CocoaShowsThePictureOneToOneAsTheSystemDecodesIt) {
  Glider glider(server);
  const Picture picture = EmbeddedPicture();
  // Stopped inside the screen as the other tests stop it: held until it stands, then let go (a
  // quick click left it gliding once, on a loaded machine).
  Press(glider, kPictureWidth / 2, kPictureHeight / 2);
  server.Button(1, false);
  ASSERT_TRUE(WaitStopped(glider));
  // A program that paints for itself may take a moment to first do so.
  double at = 0;
  double nearest = 0;
  const auto matches = [&] {
    XGrabServer(server.display());
    const Rect w = glider.Geometry();
    XImage* image = XGetImage(server.display(), server.root(), w.x - 1, w.y - 1, kPictureWidth + 2,
                              kPictureHeight + 2, AllPlanes, ZPixmap);
    XUngrabServer(server.display());
    if (image == nullptr) {
      return false;
    }
    // The mean difference per channel, with the picture laid at (dx, dy) from the window's place.
    const auto mean = [&](int dx, int dy) {
      long sum = 0;
      long count = 0;
      for (int y = 1; y < kPictureHeight - 1; ++y) {
        for (int x = 1; x < kPictureWidth - 1; ++x) {
          const std::uint32_t want = picture.argb[static_cast<std::size_t>(y) * kPictureWidth + x];
          const unsigned long got = XGetPixel(image, x + 1 + dx, y + 1 + dy);
          for (const unsigned shift : {0U, 8U, 16U}) {
            sum += std::abs(static_cast<int>((want >> shift) & 0xFFU) -
                            static_cast<int>((got >> shift) & 0xFFU));
          }
          count += 3;
        }
      }
      return static_cast<double>(sum) / static_cast<double>(count);
    };
    at = mean(0, 0);
    nearest = 1e9;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (dx != 0 || dy != 0) {
          nearest = std::min(nearest, mean(dx, dy));
        }
      }
    }
    XDestroyImage(image);
    return at <= 2.0 && at * 1.25 < nearest;
  };
  EXPECT_TRUE(WaitFor(matches)) << "mean difference " << at << " at the window's place, " << nearest
                                << " one pixel off";
}

// The program's wake-ups since it started: its context switches, as the kernel counts them.
long WakeUps(pid_t pid) {
  return StatusValue(pid, "voluntary_ctxt_switches") +
         StatusValue(pid, "nonvoluntary_ctxt_switches");
}

// Wake-ups a second over a span of its own: a measurement, not a wait for a state.
double WakeUpsPerSecond(pid_t pid) {
  const auto began = std::chrono::steady_clock::now();
  const long before = WakeUps(pid);
  std::this_thread::sleep_for(1500ms);
  const long after = WakeUps(pid);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  return static_cast<double>(after - before) / seconds;
}

// Tells the program what the workspace tells every application: the notifications named.
void PostToTheWorkspace(XServer& server, const char* name) {
  Process post({GLIDER_WORKSPACE_POST, name}, server.name());
  ASSERT_EQ(post.WaitExit(), 0) << name << ": " << post.Stderr();
}

// One axis of the glide: a step of one pixel a tick, turned where the window stands beyond the
// band from 0 to `bandEnd` and heads further out (Form1's Timer1).
struct Axis {
  int at;
  int step;
  int bandEnd;
  void Tick() {
    if ((at < 0 && step < 0) || (at > bandEnd && step > 0)) {
      step = -step;
    }
    at += step;
  }
};

// A band of 36 x 32 pixels: a rest of a second and a half bounces on both axes, and the two
// together repeat only every 1292 ticks, so a place tells the ticks it stands for.
class CocoaSmallDesktop : public Desktop {
 public:
  static constexpr int kBandX = 36;
  static constexpr int kBandY = 32;
  CocoaSmallDesktop() : Desktop(kPictureWidth + kBandX, kPictureHeight + kBandY) {}
};

using Clock = std::chrono::steady_clock;

// The workspace's signs that nobody can see the screen: the displays asleep, the session handed
// to another user. While either lasts the program rests: it stops where it stands and wakes far
// less often than while it glides; when it ends, the window stands where the glide would stand
// had it gone on, bounces on both axes included, and glides on from there. The ticks it stands
// for are bounded by the test's own clock: at least those from the last move seen before the
// rest to the end of the rest, at most those from the sign until the first move after it, with
// room for one late tick before the sign and one owed after it.
TEST_F(CocoaSmallDesktop, RestsWhileTheDisplaysSleepOrTheSessionIsAwayAndComesBackOnTheGlide) {
  struct Case {
    const char* away;
    const char* back;
  };
  const Case cases[] = {
      {"NSWorkspaceScreensDidSleepNotification", "NSWorkspaceScreensDidWakeNotification"},
      {"NSWorkspaceSessionDidResignActiveNotification",
       "NSWorkspaceSessionDidBecomeActiveNotification"},
  };
  constexpr auto kTick = std::chrono::milliseconds(10);
  constexpr long kLateTicks = 50;  // a late tick on a loaded machine, not a measurement
  Glider glider(server);
  const pid_t pid = glider.process().pid();
  std::fprintf(stderr, "gliding: %.0f wake-ups a second\n", WakeUpsPerSecond(pid));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.away);
    MoveWatch watch(server, glider.window());
    // Each move as it is first seen, and when.
    std::vector<std::pair<Rect, Clock::time_point>> seen;
    const auto follow = [&] {
      const std::vector<Rect>& moves = watch.Take();
      while (seen.size() < moves.size()) {
        seen.emplace_back(moves[seen.size()], Clock::now());
      }
    };
    ASSERT_TRUE(WaitFor([&] {
      follow();
      return seen.size() >= 2;
    })) << "it does not glide";
    const Clock::time_point away = Clock::now();
    PostToTheWorkspace(server, c.away);
    const std::optional<Rect> stopped = HeldStill(server, glider);
    ASSERT_TRUE(stopped.has_value()) << "it glides on";
    follow();
    ASSERT_GE(seen.size(), 2U);
    ASSERT_EQ(seen.back().first, *stopped);
    const Rect before = seen[seen.size() - 2].first;
    const Clock::time_point stoppedSeen = seen.back().second;

    const double resting = WakeUpsPerSecond(pid);
    std::fprintf(stderr, "resting: %.1f wake-ups a second\n", resting);
    EXPECT_LT(resting, 10.0);
    EXPECT_EQ(glider.Geometry().x, stopped->x);

    watch.Clear();
    seen.clear();
    const Clock::time_point back = Clock::now();
    PostToTheWorkspace(server, c.back);
    ASSERT_TRUE(WaitFor([&] {
      follow();
      return seen.size() >= 6;
    })) << "it does not glide again";
    const Rect first = seen.front().first;
    const long least = (back - stoppedSeen) / kTick - 1;
    const long most = (seen.front().second - away) / kTick + 1 + kLateTicks;
    Axis x{stopped->x, stopped->x - before.x, kBandX};
    Axis y{stopped->y, stopped->y - before.y, kBandY};
    std::vector<long> matching;
    for (long ticks = 1; ticks <= most; ++ticks) {
      x.Tick();
      y.Tick();
      if (ticks >= least && x.at == first.x && y.at == first.y) {
        matching.push_back(ticks);
      }
    }
    EXPECT_FALSE(matching.empty())
        << "stopped at " << stopped->x << "," << stopped->y << ", back at " << first.x << ","
        << first.y << ": not where " << least << " to " << most << " ticks of the glide put it";
    // And on from there, a pixel a tick on each axis.
    for (std::size_t i = 1; i < seen.size(); ++i) {
      EXPECT_EQ(std::abs(seen[i].first.x - seen[i - 1].first.x), 1) << "move " << i;
      EXPECT_EQ(std::abs(seen[i].first.y - seen[i - 1].first.y), 1) << "move " << i;
    }
  }
}

// The end of the session, as the test build stands in for it (after its 50th tick it asks the
// application to quit, as a log-out does): Form1 unloads and it ends with success. Where the
// unload raises a run-time error, it ends at once with failure, the error on stderr and in the
// log (NSLog, on stderr here too): no alert waits for an answer that would hold the log-out up,
// and no refusal cancels it.
TEST_F(Desktop, CocoaTheSessionsEndEndsItAndARunTimeErrorThereEndsItWithFailureUnasked) {
  struct Case {
    bool fault;
    int status;
  };
  for (const Case c : {Case{false, 0}, Case{true, 1}}) {
    SCOPED_TRACE(c.fault ? "an error at the unload" : "no error");
    setenv("GLIDER_TEST_QUIT_TICK", "50", 1);
    if (c.fault) {
      setenv("GLIDER_TEST_ERROR_ON_UNLOAD", "1", 1);
    }
    Process program({GLIDER_HOOKS_BINARY}, server.name());
    unsetenv("GLIDER_TEST_QUIT_TICK");
    unsetenv("GLIDER_TEST_ERROR_ON_UNLOAD");
    EXPECT_EQ(program.WaitExit(kStartDeadline), c.status) << program.Stderr();
    const std::string said = program.Stderr();
    if (c.fault) {
      const std::string message = "glider: test fault at the unload";
      const std::size_t told = said.find(message + "\n");
      ASSERT_NE(told, std::string::npos) << said;
      EXPECT_NE(said.find(message, told + message.size()), std::string::npos)
          << "not logged: " << said;
    }
  }
}

// A run-time error once AppKit runs (the test build raises one at its 50th tick): the window
// goes, an alert tells the message (GNUstep titles it by its style), and once it is answered
// (its one button, OK, clicked where GNUstep lays it out: 9 px in from the panel's bottom-right
// corner) the program ends with failure. Before, the program aborted without an alert: the report
// ran inside main's catch, and the alert's loop met a file handle the run had left behind.
TEST_F(Desktop, CocoaARunTimeErrorIsToldInAnAlertWithNoWindowLeftAndEndsItWithFailure) {
  setenv("GLIDER_TEST_ERROR_TICK", "50", 1);
  Process program({GLIDER_HOOKS_BINARY}, server.name());
  unsetenv("GLIDER_TEST_ERROR_TICK");
  const std::optional<Window> alert = server.FindWindow(0, kStartDeadline, "Critical");
  ASSERT_TRUE(alert) << "no alert; " << program.Stderr();
  EXPECT_FALSE(server.FindWindow(0, 0ms, "Form1")) << "the program's window is left";
  EXPECT_FALSE(program.WaitExit(0ms)) << "it ended before the alert was answered";
  // Clicked again until it answers: GNUstep may not take clicks on the panel at once.
  std::optional<int> status;
  ASSERT_TRUE(WaitFor([&] {
    const Rect r = server.Geometry(*alert);
    server.Click(r.x + r.width - 44, r.y + r.height - 20);
    return (status = program.WaitExit(200ms)).has_value();
  })) << "the alert took no answer";
  EXPECT_EQ(status, 1) << program.Stderr();
  EXPECT_NE(program.Stderr().find("glider: test fault at tick 50"), std::string::npos)
      << program.Stderr();
}

TEST(CocoaNoDisplay, EndsWithAMessageAndFailure) {
  Process glider({GLIDER_BINARY}, "");
  EXPECT_EQ(glider.WaitExit(), 1);
  EXPECT_EQ(glider.Stderr(), "glider: cannot connect to the window server\n");
}

}  // namespace
}  // namespace glider::e2e
