// glider.exe under Wine, driven and watched from outside as the end-to-end tests drive the X11
// program, and acted on from Windows' side by wine_helper.exe: what the test build's hooks provoke
// (a timer the system will not arm, a run-time error), a storm of messages, the end of a
// session, a move by another program, a release lost to the system, a minimise by another
// program, and a session or display nobody can see.
#include "desktop_fixture.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace glider::e2e {
namespace {

std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') {
    throw std::runtime_error(std::string(name) + " is not set");
  }
  return value;
}

// Each move one pixel on an axis at most: no jump back to where the program last had it.
void ExpectSteadyGlide(const std::vector<Rect>& moves) {
  for (std::size_t i = 1; i < moves.size(); ++i) {
    EXPECT_LE(std::abs(moves[i].x - moves[i - 1].x), 1) << "move " << i;
    EXPECT_LE(std::abs(moves[i].y - moves[i - 1].y), 1) << "move " << i;
  }
}

// The top-level windows on the screen.
std::vector<Window> ViewableTopLevels(XServer& server) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  std::vector<Window> viewable;
  if (XQueryTree(server.display(), server.root(), &root, &parent, &children, &count) != 0) {
    for (unsigned i = 0; i < count; ++i) {
      if (Viewable(server, children[i])) {
        viewable.push_back(children[i]);
      }
    }
    if (children != nullptr) {
      XFree(children);
    }
  }
  return viewable;
}

struct PointerAt {
  int x = 0;
  int y = 0;
  bool operator==(const PointerAt&) const = default;
};
PointerAt Pointer(XServer& server) {
  Window root = 0;
  Window child = 0;
  PointerAt at;
  int x = 0;
  int y = 0;
  unsigned mask = 0;
  XQueryPointer(server.display(), server.root(), &root, &child, &at.x, &at.y, &x, &y, &mask);
  return at;
}

// The window's moves from the moment it is made on: reports of what `action` brings about are
// never missed, however soon they come.
class MoveWatch {
 public:
  MoveWatch(XServer& server, Window window) : server_(server), top_(server.TopLevel(window)) {
    XSelectInput(server_.display(), top_, StructureNotifyMask);
    XSync(server_.display(), False);
    XEvent stale;
    while (XCheckTypedWindowEvent(server_.display(), top_, ConfigureNotify, &stale)) {
    }
  }
  ~MoveWatch() { XSelectInput(server_.display(), top_, NoEventMask); }
  MoveWatch(const MoveWatch&) = delete;
  MoveWatch& operator=(const MoveWatch&) = delete;

  // The next reported place, or nothing by the deadline.
  std::optional<Rect> Next(std::chrono::milliseconds deadline = 30s) {
    std::optional<Rect> next;
    WaitFor(
        [&] {
          while (!next && XPending(server_.display()) > 0) {
            XEvent event;
            XNextEvent(server_.display(), &event);
            if (event.type == ConfigureNotify && event.xconfigure.window == top_) {
              next = Rect{event.xconfigure.x, event.xconfigure.y, event.xconfigure.width,
                          event.xconfigure.height};
            }
          }
          return next.has_value();
        },
        deadline);
    return next;
  }
  // The next `count` places, fewer if they do not come by the deadline.
  std::vector<Rect> Moves(std::size_t count, std::chrono::milliseconds deadline = 30s) {
    std::vector<Rect> moves;
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (moves.size() < count) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      const std::optional<Rect> next = Next(std::max(left, 0ms));
      if (!next) {
        break;
      }
      moves.push_back(*next);
    }
    return moves;
  }

 private:
  XServer& server_;
  Window top_;
};

// The longest the 200 moves of a glide at the timer's pace may take. One a tick at 100 ticks a
// second takes 2 s; the limit is no measure of the pace (the tests print the rate): it holds on a
// loaded machine and still tells a timer at its 10 ms from one armed at ten times that (20 s).
constexpr double kPaceLimitSeconds = 15.0;

constexpr const char* kFaultSettings[] = {"GLIDER_TEST_REFUSE_TIMER", "GLIDER_TEST_ERROR_TICK",
                                          "GLIDER_TEST_ERROR_ON_PRESS"};

class Wine : public Desktop {
 public:
  explicit Wine(int width = kScreenWidth, int height = kScreenHeight,
                ServerKind kind = ServerKind::Xvfb)
      : Desktop(width, height, kind) {
    Use(Setting("GLIDER_WIN32_EXE"));
  }
  ~Wine() override {
    for (const char* name : kFaultSettings) {
      unsetenv(name);
    }
  }

  // The next program the test starts: glider.exe, or the test build with the faults chosen.
  static void Use(const std::string& program) {
    setenv("GLIDER_E2E_COMMAND", ("wine " + program).c_str(), 1);
  }
  static void UseFault(const char* setting, const char* value) {
    setenv(setting, value, 1);
    Use(Setting("GLIDER_HOOKS_EXE"));
  }

  std::vector<std::string> HelperCommand(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv = {"wine", Setting("GLIDER_WINE_HELPER")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
  }
  // Runs the helper to its end: whether it did what it was asked, and what it said.
  bool Helper(const std::vector<std::string>& arguments, std::string* said = nullptr) {
    // Its run takes a start of Wine's.
    Process helper(HelperCommand(arguments), server.name());
    const std::optional<int> status = helper.WaitExit(kStartDeadline);
    if (said != nullptr) {
      *said = helper.Stderr();
    }
    EXPECT_EQ(status, 0) << arguments[0] << ": " << helper.Stderr();
    return status == 0;
  }
};

// Where the system refuses the high-resolution timer a period, it is armed for each tick and the
// system's timer resolution is left alone; where it refuses the high-resolution timer altogether,
// the ordinary one with a raised resolution takes its place. Either way it glides at the timer's
// pace.
TEST_F(Wine, ATimerTheSystemWillNotArmGivesWayAndItGlides) {
  struct Row {
    const char* refused;
    const char* timer;
  };
  for (const Row& row : {Row{"", "high-resolution, periodic"},
                         Row{"high-resolution-period", "high-resolution, armed for each tick"},
                         Row{"high-resolution", "ordinary, the system's resolution raised"}}) {
    SCOPED_TRACE(row.refused);
    UseFault("GLIDER_TEST_REFUSE_TIMER", row.refused);
    setenv("GLIDER_TEST_TELL_TIMER", "1", 1);
    Glider glider(server);
    const auto start = std::chrono::steady_clock::now();
    const std::vector<Rect> moves = WatchMoves(server, glider.window(), 200);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(moves.size(), 200U);
    std::printf("%.0f moves a second on the %s timer\n", 200 / took.count(), row.timer);
    EXPECT_LT(took.count(), kPaceLimitSeconds);
    ExpectSteadyGlide(moves);
    EXPECT_NE(glider.process().Stderr().find(std::string("timer: ") + row.timer), std::string::npos)
        << glider.process().Stderr();
  }
  unsetenv("GLIDER_TEST_TELL_TIMER");
}

// Each run-time error closes the window first; then its message stays until it is answered, and
// the program ends with failure.
TEST_F(Wine, ARunTimeErrorClosesTheWindowAndItsMessageStaysUntilAnswered) {
  struct Fault {
    const char* setting;
    const char* value;
    bool raisedByAPress;
  };
  for (const Fault& fault : {Fault{"GLIDER_TEST_REFUSE_TIMER", "all", false},
                             Fault{"GLIDER_TEST_ERROR_TICK", "50", false},
                             Fault{"GLIDER_TEST_ERROR_ON_PRESS", "1", true}}) {
    SCOPED_TRACE(std::string(fault.setting) + "=" + fault.value);
    UseFault(fault.setting, fault.value);
    Process program({"wine", Setting("GLIDER_HOOKS_EXE")}, server.name());
    if (fault.raisedByAPress) {
      const std::optional<Window> form = server.FindWindow(program.pid());
      ASSERT_TRUE(form);
      const Rect r = server.Geometry(*form);
      server.MovePointer(r.x + 100, r.y + 100);
      server.Button(1, true);
    }
    // Shown at the start for most faults: as long as a start may take.
    const std::optional<Window> box = server.FindWindow(program.pid(), kStartDeadline, "glider");
    ASSERT_TRUE(box) << program.Stderr();
    EXPECT_FALSE(server.FindWindow(program.pid(), 0ms)) << "the window outlives the error";
    EXPECT_FALSE(WaitFor([&] { return !program.Running() || !Viewable(server, *box); }, 3s))
        << "the message went by itself";
    server.SendDeleteWindow(*box);
    EXPECT_EQ(program.WaitExit(), 1);
    if (fault.raisedByAPress) {
      server.Button(1, false);
    }
    unsetenv(fault.setting);
  }
}

// Another program floods the window with messages: the glide keeps its pace, and a close still
// comes through.
TEST_F(Wine, AStormOfMessagesHoldsBackNeitherTheGlideNorAClose) {
  Glider glider(server);
  // Longer than the limit on the moves: a glide held back until the storm is over is caught,
  // however slow the machine. The storm ends with the window.
  Process storm(HelperCommand({"storm", "30000"}), server.name());
  ASSERT_TRUE(WaitFor([&] { return storm.Stderr().find("storming") != std::string::npos; },
                      kStartDeadline));
  const auto start = std::chrono::steady_clock::now();
  const std::vector<Rect> moves = WatchMoves(server, glider.window(), 200);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(moves.size(), 200U);
  std::printf("%.0f moves a second in the storm\n",
              static_cast<double>(moves.size()) / took.count());
  EXPECT_LT(took.count(), kPaceLimitSeconds);
  EXPECT_TRUE(storm.Running()) << "the storm was over before the moves were counted";
  server.SendDeleteWindow(glider.window());
  EXPECT_EQ(glider.process().WaitExit(), 0);
  EXPECT_EQ(storm.WaitExit(kStartDeadline), 0);
  std::printf("%s", storm.Stderr().c_str());
}

// The question alone, or a session's end called off, leaves it gliding; the end itself closes it.
TEST_F(Wine, TheSessionsEndIsOnlyAskedThenCalledOffThenCarriedOut) {
  Glider glider(server);
  std::string said;
  ASSERT_TRUE(Helper({"query-end-session"}, &said));
  EXPECT_NE(said.find("answer 1"), std::string::npos) << said;
  ASSERT_TRUE(Helper({"end-session", "0"}));
  EXPECT_EQ(WatchMoves(server, glider.window(), 20).size(), 20U);
  EXPECT_TRUE(glider.process().Running());
  ASSERT_TRUE(Helper({"end-session", "1"}));
  EXPECT_EQ(glider.process().WaitExit(), 0);
}

// Whether the window stands `least` to `most` pixels from (x, y) on each axis.
bool Near(const Rect& r, int x, int y, int least, int most) {
  const int dx = std::abs(r.x - x);
  const int dy = std::abs(r.y - y);
  return dx >= least && dx <= most && dy >= least && dy <= most;
}

// The moves are watched from before the other program's: a glance at the place could come too
// late for the few ticks after it.
TEST_F(Wine, AnotherProgramsMoveIsKeptGlidingAndStandingAndADragGoesOnFromThere) {
  Glider glider(server);
  std::vector<Rect> moves;
  {
    MoveWatch watch(server, glider.window());
    ASSERT_TRUE(Helper({"move", "300", "150"}));
    // Its move, then the glide on from there, 2 to 6 pixels on by now.
    std::optional<Rect> r;
    while ((r = watch.Next()) && !(r->x == 300 && r->y == 150)) {
    }
    ASSERT_TRUE(r) << "no move to 300,150 reported";
    while ((r = watch.Next()) && !Near(*r, 300, 150, 2, 6)) {
      ASSERT_TRUE(Near(*r, 300, 150, 0, 6)) << r->x << "," << r->y;
    }
    ASSERT_TRUE(r) << "it did not glide on from 300,150";
    moves = watch.Moves(30);
  }
  ASSERT_EQ(moves.size(), 30U);
  ExpectSteadyGlide(moves);
  for (const Rect& r : moves) {
    EXPECT_TRUE(Near(r, 300, 150, 0, 40)) << r.x << "," << r.y;
  }

  Grab(glider, 100, 100);
  server.Button(1, false);
  ASSERT_TRUE(StaysStill(glider));
  ASSERT_TRUE(Helper({"move", "100", "100"}));
  ASSERT_TRUE(WaitAt(glider, 100, 100));
  const Point grab = Grab(glider, 50, 50);
  server.MovePointer(110 + grab.x, 110 + grab.y);
  EXPECT_TRUE(WaitAt(glider, 110, 110));
  server.Button(1, false);
}

// The system cancels the modes of the window (WM_CANCELMODE), or another window takes the capture
// while the button is held: the drag ends there, and the window glides the drag's way with the
// button still down. Released and hovered over, it does not follow the pointer.
TEST_F(Wine, AReleaseLostToTheSystemEndsTheDrag) {
  for (const std::vector<std::string>& loss : {std::vector<std::string>{"cancel-mode"},
                                               std::vector<std::string>{"take-capture", "2000"}}) {
    SCOPED_TRACE(loss[0]);
    Glider glider(server);
    const Point grab = Grab(glider, 200, 200);
    const Rect r = glider.Geometry();
    for (int i = 1; i <= 10; ++i) {
      server.MovePointer(r.x + grab.x - 3 * i, r.y + grab.y);  // to the left only
    }
    ASSERT_TRUE(WaitAt(glider, r.x - 30, r.y));
    ASSERT_TRUE(StaysStill(glider, 100ms));  // the ticks see where the drag went
    Process helper(HelperCommand(loss), server.name());
    EXPECT_TRUE(WaitFor([&] { return glider.Geometry().x < r.x - 60; }));
    EXPECT_EQ(helper.WaitExit(30s), 0) << helper.Stderr();
    server.Button(1, false);
    const Rect released = glider.Geometry();
    server.MovePointer(released.x + 100, released.y + 100);
    EXPECT_FALSE(WaitFor([&] { return glider.Geometry().y != r.y; }, 300ms))
        << "it follows the pointer";
  }
}

// The user is in another window when glider starts: it keeps the keyboard, glider shows and
// glides without taking it. Clicked, glider has the focus, and Alt+F4 closes it.
TEST_F(Wine, TheForegroundWindowKeepsTheFocusAndAltF4ClosesItOnceClicked) {
  // The helper holds the foreground until glider's window has been there for 3 s, however long
  // either takes to start.
  Process helper(HelperCommand({"foreground", "3000"}), server.name());
  ASSERT_TRUE(server.FindWindow(0, kStartDeadline, "helper"))
      << (helper.Running() ? "the helper runs" : "the helper ended") << ": " << helper.Stderr();
  Glider glider(server);
  EXPECT_EQ(WatchMoves(server, glider.window(), 50).size(), 50U);
  EXPECT_EQ(helper.WaitExit(kStartDeadline), 0) << helper.Stderr();

  const Rect r = glider.Geometry();
  server.Click(r.x + 100, r.y + 100);
  ASSERT_TRUE(WaitStopped(glider));
  server.Key("Alt_L", true);
  server.Key("F4", true);
  server.Key("F4", false);
  server.Key("Alt_L", false);
  EXPECT_EQ(glider.process().WaitExit(), 0);
}

int Sign(int value) {
  return (value > 0) - (value < 0);
}

// Thrown down and to the right, it has the focus; Alt+Space opens its system menu, M starts the
// system's move by keyboard, and each arrow moves it while it glides no further. Let go, it waits
// a moment and glides on from there, the way it went.
TEST_F(Wine, AltSpaceMovesItByKeyboardAndTheGlideGoesOnFromThere) {
  Glider glider(server);
  const Point grab = Grab(glider, 100, 100);
  const Rect held = glider.Geometry();
  server.MovePointer(held.x + grab.x + 10, held.y + grab.y + 10);
  ASSERT_TRUE(WaitAt(glider, held.x + 10, held.y + 10));
  ASSERT_TRUE(StaysStill(glider, 50ms));  // a tick sees where the drag went
  server.Button(1, false);
  ASSERT_TRUE(WaitFor([&] { return glider.Geometry().x > held.x + 20; }));

  // Each key waits for the system's answer: the menu shown; the menu gone and the pointer put
  // on the window, which begins the move; then for each arrow the pointer a step on and the
  // window after it, the pointer where it was on the window.
  const std::vector<Window> before = ViewableTopLevels(server);
  server.WindowMenu();
  ASSERT_TRUE(WaitFor([&] { return ViewableTopLevels(server).size() > before.size(); }))
      << "no menu";
  const PointerAt thrownFrom = Pointer(server);
  server.Tap("m");
  ASSERT_TRUE(WaitFor([&] {
    return ViewableTopLevels(server).size() == before.size() && !(Pointer(server) == thrownFrom);
  })) << "the move did not begin";
  std::vector<Rect> moved{glider.Geometry()};
  const PointerAt on = Pointer(server);
  const int onX = on.x - moved[0].x;
  const int onY = on.y - moved[0].y;
  for (int i = 0; i < 4; ++i) {
    server.Tap("Left");
    Rect r;
    EXPECT_TRUE(WaitFor([&] {
      r = glider.Geometry();
      const PointerAt p = Pointer(server);
      return r != moved.back() && p.x - r.x == onX && p.y - r.y == onY;
    })) << "arrow "
        << i + 1 << ": at " << r.x << "," << r.y;
    moved.push_back(r);
  }
  // Each arrow moves it the same step to the left, and nothing else moves it.
  const int step = moved[1].x - moved[0].x;
  EXPECT_LT(step, 0);
  for (std::size_t i = 1; i < moved.size(); ++i) {
    EXPECT_EQ(moved[i].x - moved[i - 1].x, step) << "arrow " << i;
    EXPECT_EQ(moved[i].y, moved[0].y) << "arrow " << i;
  }
  // Where the arrows put it, its first move after the Return starts from; watched from before
  // the Return, so that none is missed.
  const Rect put = moved.back();
  std::vector<Rect> after;
  {
    MoveWatch watch(server, glider.window());
    server.Tap("Return");
    after = watch.Moves(20);
  }
  ASSERT_EQ(after.size(), 20U);
  EXPECT_LE(std::abs(after.front().x - put.x), 2);
  EXPECT_LE(std::abs(after.front().y - put.y), 2);
  ExpectSteadyGlide(after);
  EXPECT_EQ(Sign(after.back().x - after.front().x), 1);
  EXPECT_EQ(Sign(after.back().y - after.front().y), 1);
}

// ---- Nobody to see it, and never lost ----

// The program's wake-ups so far, of all its threads: each sleep it was woken from, and each turn
// it was made to give up.
long WakeUps(pid_t pid) {
  long sum = 0;
  std::error_code error;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    const pid_t thread = std::stoi(task.path().filename().string());
    sum += std::max(StatusValue(thread, "voluntary_ctxt_switches"), 0L) +
           std::max(StatusValue(thread, "nonvoluntary_ctxt_switches"), 0L);
  }
  return sum;
}

// Wake-ups a second from `from` on.
struct WakeRate {
  pid_t pid;
  long wakeUps = WakeUps(pid);
  std::chrono::steady_clock::time_point from = std::chrono::steady_clock::now();
  double PerSecond() const {
    const std::chrono::duration<double> span = std::chrono::steady_clock::now() - from;
    return static_cast<double>(WakeUps(pid) - wakeUps) / span.count();
  }
};

// A move, and when the test read it: a tick's move reaches the test a moment after it is made,
// and the moment is the same for every move.
struct TimedMove {
  Rect place;
  std::chrono::steady_clock::time_point read;
};

class TimedWatch {
 public:
  TimedWatch(XServer& server, Window window) : watch_(server, window) {}

  std::optional<TimedMove> Next(std::chrono::milliseconds deadline) {
    const std::optional<Rect> next = watch_.Next(deadline);
    if (!next) {
      return std::nullopt;
    }
    moves_.push_back({*next, std::chrono::steady_clock::now()});
    return moves_.back();
  }
  // The next `count`, fewer if they do not come by the deadline.
  std::vector<TimedMove> Take(std::size_t count, std::chrono::milliseconds deadline = 30s) {
    const std::size_t from = moves_.size();
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (moves_.size() - from < count && std::chrono::steady_clock::now() < end &&
           Next(std::chrono::duration_cast<std::chrono::milliseconds>(
               end - std::chrono::steady_clock::now()))) {
    }
    return {moves_.begin() + static_cast<std::ptrdiff_t>(from), moves_.end()};
  }
  // Those that come while `process` runs, each read as it comes.
  std::vector<TimedMove> While(Process& process) {
    const std::size_t from = moves_.size();
    while (process.Running()) {
      Next(5ms);
    }
    while (Next(0ms)) {
    }
    return {moves_.begin() + static_cast<std::ptrdiff_t>(from), moves_.end()};
  }
  // All the moves read so far.
  const std::vector<TimedMove>& moves() const { return moves_; }

 private:
  MoveWatch watch_;
  std::vector<TimedMove> moves_;
};

// Where an uninterrupted glide stands `ticks` ticks on from `at` on one axis, one pixel a tick in
// the band 0 to `bandEnd`: outside the band it heads back in, one pixel beyond each end.
int GlideOn(int at, int step, int bandEnd, long ticks) {
  for (long i = 0; i < ticks; ++i) {
    if ((at < 0 && step < 0) || (at > bandEnd && step > 0)) {
      step = -step;
    }
    at += step;
  }
  return at;
}

// Whether `back` stands where the glide from the last two moves of `before` stands some ticks
// on: as many as passed between the test's readings of the two, within a tenth of a second
// either way (Wine's reports reach the test late, and later under load, by times that differ);
// says where the glide would be.
::testing::AssertionResult AtTheGlidesPlace(const std::vector<TimedMove>& before,
                                            const TimedMove& back) {
  if (before.size() < 2) {
    return ::testing::AssertionFailure() << "too few moves before";
  }
  const TimedMove& last = before.back();
  const Rect& previous = before[before.size() - 2].place;
  const long ticks =
      std::lround(std::chrono::duration<double, std::milli>(back.read - last.read).count() / 10.0);
  const auto glide = [&](long on) {
    return std::pair{GlideOn(last.place.x, last.place.x - previous.x >= 0 ? 1 : -1,
                             kScreenWidth - last.place.width, on),
                     GlideOn(last.place.y, last.place.y - previous.y >= 0 ? 1 : -1,
                             kScreenHeight - last.place.height, on)};
  };
  constexpr long kSlack = 10;
  for (long on = std::max(0L, ticks - kSlack); on <= ticks + kSlack; ++on) {
    const auto [x, y] = glide(on);
    if (std::abs(back.place.x - x) <= 1 && std::abs(back.place.y - y) <= 1) {
      return ::testing::AssertionSuccess();
    }
  }
  const auto [x, y] = glide(ticks);
  return ::testing::AssertionFailure()
         << "back at " << back.place.x << "," << back.place.y << ", the glide " << ticks
         << " ticks on from " << last.place.x << "," << last.place.y << " at " << x << "," << y;
}

bool OnTheScreen(const Rect& r) {
  return r.x > -r.width && r.x < kScreenWidth && r.y > -r.height && r.y < kScreenHeight;
}

// The helper's own look at the window, from Windows' side.
struct WindowState {
  bool iconic = true;
  bool topmost = false;
  Rect rect;
};
std::optional<WindowState> ParseState(const std::string& said) {
  const std::size_t at = said.rfind("iconic ");
  WindowState state;
  int iconic = 0;
  int topmost = 0;
  if (at == std::string::npos ||
      std::sscanf(said.c_str() + at, "iconic %d topmost %d at %d,%d size %dx%d", &iconic, &topmost,
                  &state.rect.x, &state.rect.y, &state.rect.width, &state.rect.height) != 6) {
    return std::nullopt;
  }
  state.iconic = iconic != 0;
  state.topmost = topmost != 0;
  return state;
}

// Another program minimises, maximises or sizes it through the system menu's commands (which
// the menu does not even offer), or minimises it with ShowWindow; or the display is dimmed. Each
// time it is on the screen after, at the picture's size, top-most, gliding on from the glide's
// place; the commands and the dimmed display do not even interrupt the glide.
TEST_F(Wine, NoOtherProgramCanLeaveItMinimisedAndADimmedDisplayStillSeesIt) {
  struct Row {
    std::vector<std::string> command;
    bool interrupts;  // it is minimised a moment, and comes back
  };
  Glider glider(server);
  const Rect shown = glider.Geometry();
  for (const Row& row :
       {Row{{"syscommand", "minimize"}, false}, Row{{"syscommand", "maximize"}, false},
        Row{{"syscommand", "size"}, false}, Row{{"show", "minimize"}, true},
        Row{{"show", "minimize-no-activate"}, true}, Row{{"display-state", "dimmed"}, false}}) {
    SCOPED_TRACE(row.command[0] + " " + row.command[1]);
    TimedWatch watch(server, glider.window());
    const std::vector<TimedMove> before = watch.Take(20);
    ASSERT_EQ(before.size(), 20U) << "not gliding";
    Process helper(HelperCommand(row.command), server.name());
    watch.While(helper);
    EXPECT_EQ(helper.WaitExit(kStartDeadline), 0) << helper.Stderr();
    // On the screen again, and mapped, as long as a loaded machine may take.
    EXPECT_TRUE(WaitFor(
        [&] { return Viewable(server, glider.window()) && OnTheScreen(glider.Geometry()); }, 10s))
        << "left at " << glider.Geometry().x << "," << glider.Geometry().y;
    const std::vector<TimedMove> after = watch.Take(30);
    ASSERT_EQ(after.size(), 30U) << "it does not glide on";
    // Every place from before on: on the screen, at its size, the glide's next step or, after a
    // minimise, where the glide would stand by then.
    const std::vector<TimedMove>& moves = watch.moves();
    std::vector<Rect> places;
    for (std::size_t i = 1; i < moves.size(); ++i) {
      const Rect& r = moves[i].place;
      if (!OnTheScreen(r)) {
        EXPECT_TRUE(row.interrupts) << "off the screen at " << r.x << "," << r.y;
        continue;
      }
      EXPECT_EQ(r.width, shown.width);
      EXPECT_EQ(r.height, shown.height);
      places.push_back(r);
    }
    if (row.interrupts) {
      // The first place on the screen after the last step of the glide before.
      std::size_t gap = 1;
      while (gap + 1 < moves.size() && std::abs(moves[gap].place.x - moves[gap - 1].place.x) <= 1 &&
             std::abs(moves[gap].place.y - moves[gap - 1].place.y) <= 1) {
        ++gap;
      }
      std::size_t back = gap;
      while (back < moves.size() && !OnTheScreen(moves[back].place)) {
        ++back;
      }
      ASSERT_LT(back, moves.size());
      const std::vector<TimedMove> glided(moves.begin(),
                                          moves.begin() + static_cast<std::ptrdiff_t>(gap));
      EXPECT_TRUE(AtTheGlidesPlace(glided, moves[back]));
      std::vector<Rect> since;
      for (std::size_t i = back; i < moves.size(); ++i) {
        since.push_back(moves[i].place);
      }
      ExpectSteadyGlide(since);
    } else {
      ExpectSteadyGlide(places);
    }
    std::string said;
    ASSERT_TRUE(Helper({"state"}, &said));
    const std::optional<WindowState> state = ParseState(said);
    ASSERT_TRUE(state) << said;
    EXPECT_FALSE(state->iconic);
    EXPECT_TRUE(state->topmost);
    EXPECT_EQ(state->rect.width, shown.width);
    EXPECT_EQ(state->rect.height, shown.height);
  }
}

// Another program moves it and minimises it at once, while the glide still waits where that
// program put it: it comes back there, not where the glide had it before.
TEST_F(Wine, MinimisedJustAfterAnotherProgramsMoveItComesBackWhereThatPutIt) {
  Glider glider(server);
  // Far from where it glides, so that its place before the move cannot pass for the new one.
  const Rect r = glider.Geometry();
  const int x = r.x < (kScreenWidth - r.width) / 2 ? kScreenWidth - r.width - 20 : 20;
  const int y = r.y < (kScreenHeight - r.height) / 2 ? kScreenHeight - r.height - 20 : 20;
  TimedWatch watch(server, glider.window());
  ASSERT_TRUE(Helper({"move", std::to_string(x), std::to_string(y), "minimize"}));
  EXPECT_TRUE(WaitFor(
      [&] { return Viewable(server, glider.window()) && OnTheScreen(glider.Geometry()); }, 10s))
      << "left at " << glider.Geometry().x << "," << glider.Geometry().y;
  // Until it glides on from there, each place on the screen is there or a few steps on.
  ASSERT_TRUE(WaitFor([&] {
    const std::optional<TimedMove> next = watch.Next(1s);
    return next && Near(next->place, x, y, 2, 6);
  })) << "it did not glide on from "
      << x << "," << y;
  const std::vector<TimedMove>& moves = watch.moves();
  const auto moved = std::find_if(moves.begin(), moves.end(), [&](const TimedMove& m) {
    return m.place.x == x && m.place.y == y;
  });
  ASSERT_NE(moved, moves.end()) << "no move to " << x << "," << y << " reported";
  for (auto m = moved; m != moves.end(); ++m) {
    if (OnTheScreen(m->place)) {
      EXPECT_TRUE(Near(m->place, x, y, 0, 6)) << "at " << m->place.x << "," << m->place.y;
    }
  }
}

// The session is locked, cut off from its remote connection or from the console, or the display
// goes off: its moves stop, and so do its wake-ups, all the while nobody can see it. Seen again,
// it comes back at once where an uninterrupted glide would stand, and glides on from there.
TEST_F(Wine, NobodyToSeeItItRestsAndComesBackWhereTheGlideStands) {
  struct Row {
    const char* command;
    const char* hide;
    const char* show;
  };
  Glider glider(server);
  for (const Row& row :
       {Row{"session", "lock", "unlock"}, Row{"session", "remote-disconnect", "remote-connect"},
        Row{"session", "console-disconnect", "console-connect"},
        Row{"display-state", "off", "on"}}) {
    SCOPED_TRACE(std::string(row.command) + " " + row.hide);
    TimedWatch watch(server, glider.window());
    const WakeRate gliding{glider.process().pid()};
    ASSERT_EQ(watch.Take(100).size(), 100U) << "not gliding";
    const double glidingRate = gliding.PerSecond();

    Process hide(HelperCommand({row.command, row.hide}), server.name());
    watch.While(hide);
    ASSERT_EQ(hide.WaitExit(kStartDeadline), 0) << hide.Stderr();
    const auto ended = std::chrono::steady_clock::now();
    // Answered, so told: from now on no move comes, and hardly a wake-up.
    const WakeRate hidden{glider.process().pid()};
    const std::optional<TimedMove> moved = watch.Next(1s);
    const double hiddenRate = hidden.PerSecond();
    std::ostringstream told;
    told << "the test's window is X window 0x" << std::hex << glider.window()
         << ", the helper said: " << hide.Stderr();
    EXPECT_FALSE(moved) << "moved to " << moved->place.x << "," << moved->place.y << ", read "
                        << (moved->read - ended) / 1ms << " ms after the helper ended; "
                        << told.str();
    EXPECT_LT(hiddenRate, 10.0) << told.str();
    std::printf("%s %s: %.0f wake-ups a second gliding, %.1f while nobody sees it\n", row.command,
                row.hide, glidingRate, hiddenRate);

    const std::vector<TimedMove> before = watch.moves();
    Process show(HelperCommand({row.command, row.show}), server.name());
    watch.While(show);
    ASSERT_EQ(show.WaitExit(kStartDeadline), 0) << show.Stderr();
    const std::optional<TimedMove> back =
        watch.moves().size() > before.size() ? watch.moves()[before.size()] : watch.Next(10s);
    ASSERT_TRUE(back) << "it does not come back";
    EXPECT_TRUE(AtTheGlidesPlace(before, *back));
    // From the place it came back at on, those read with it included.
    watch.Take(30);
    std::vector<Rect> on;
    for (std::size_t i = before.size(); i < watch.moves().size(); ++i) {
      on.push_back(watch.moves()[i].place);
    }
    ASSERT_GE(on.size(), 31U) << "it does not glide on";
    ExpectSteadyGlide(on);
  }
}

// The display goes from 1280 x 1024 to 1024 x 768 with the window thrown far into the part that
// goes: the band is now 0..260 by 0..200, and it comes back into it and glides there. On a
// server whose screen can change size; Wine keeps the display size of the first server it saw,
// so this runs with a Wine server of its own.
class WineDisplay : public Wine {
 public:
  WineDisplay() : Wine(1280, 1024, ServerKind::XorgDummy) {}
};

TEST_F(WineDisplay, ASmallerDisplayBringsItBackIntoItsBand) {
  Glider glider(server);
  const Point grab = Grab(glider, 300, 300);
  server.MovePointer(480 + grab.x, 420 + grab.y);
  ASSERT_TRUE(WaitAt(glider, 480, 420));
  ASSERT_TRUE(WaitStopped(glider));
  server.Button(1, false);
  std::string said;
  ASSERT_TRUE(Helper({"display", "1024", "768"}, &said)) << said;

  const auto inBand = [](const Rect& r) {
    return r.x >= -1 && r.x <= 261 && r.y >= -1 && r.y <= 201;
  };
  EXPECT_TRUE(WaitFor([&] { return inBand(glider.Geometry()) && glider.Geometry().x < 240; }, 15s))
      << "left at " << glider.Geometry().x << "," << glider.Geometry().y;
  const std::vector<Rect> moves = WatchMoves(server, glider.window(), 100);
  ASSERT_EQ(moves.size(), 100U);
  ExpectSteadyGlide(moves);
  for (const Rect& r : moves) {
    EXPECT_TRUE(inBand(r)) << r.x << "," << r.y;
  }
}

}  // namespace
}  // namespace glider::e2e
