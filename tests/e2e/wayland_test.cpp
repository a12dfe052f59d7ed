// The real program natively as a layer surface on a headless compositor (sway, phoc or Mir, as
// $GLIDER_E2E_COMPOSITOR says): how it looks, glides, follows a drag exactly and closes, at scale
// 1 and 2, what it is sent during a drag, and how it ends while the compositor does not read. On
// sway, through its IPC: staying above a full-screen window, the output's scale and size changing
// under it, resting while its output is off, and which backend it picks; on each, resting while
// the compositor is stopped. Observed from outside with screenshots, driven with a virtual
// pointer.
#include <gtest/gtest.h>
#include <sys/syscall.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "glide_model.hpp"
#include "sway_harness.hpp"

namespace glider::e2e {
namespace {

constexpr int kPictureWidth = 764;
constexpr int kPictureHeight = 568;

class WaylandDesktop : public ::testing::Test {
 public:
  explicit WaylandDesktop(const CompositorOptions& options = {})
      : WaylandDesktop(StartCompositor(options)) {}
  explicit WaylandDesktop(std::unique_ptr<Compositor> started)
      : owned(std::move(started)), sway(*owned), pointer(sway), picture(EmbeddedPicture()) {}

  // Where the picture is, once it is seen: as long as a start may take, since the first look
  // after a start waits for the program to show.
  Rect Seen() {
    std::optional<Rect> seen;
    WaitFor([&] { return (seen = PictureOnScreen(sway, picture)).has_value(); }, kStartDeadline);
    if (!seen) {
      ADD_FAILURE() << "the picture is not on the screen";
      return {};
    }
    return *seen;
  }

  bool WaitSeenAt(int x, int y) {
    return WaitFor([&] {
      const auto seen = PictureOnScreen(sway, picture);
      return seen && seen->x == x && seen->y == y;
    });
  }

  // The size of the program's log (it runs with WAYLAND_DEBUG=1) before a press: what is
  // looked for after it must come from that press.
  static std::size_t LogSize(WaylandGlider& glider) { return glider.process().Stderr().size(); }

  // Held by the press sent once the log had `from` bytes, and where.
  std::optional<Rect> WaitHeld(WaylandGlider& glider, std::size_t from) {
    return e2e::WaitHeld(glider.process(), from, sway.options().scale,
                         [&] { return PictureOnScreen(sway, picture); });
  }

  // Waits until two screenshots a while apart show it at one place, and says where.
  std::optional<Rect> WaitStill(std::chrono::milliseconds apart) {
    std::optional<Rect> still;
    WaitFor([&] {
      const auto first = PictureOnScreen(sway, picture);
      const auto end = std::chrono::steady_clock::now() + apart;
      WaitFor([&] { return std::chrono::steady_clock::now() >= end; }, apart + 1s);
      const auto second = PictureOnScreen(sway, picture);
      if (first && second && *first == *second) {
        still = second;
        return true;
      }
      return false;
    });
    return still;
  }

  int CentreX() const { return (sway.logicalWidth() - kPictureWidth / sway.options().scale) / 2; }
  int CentreY() const { return (sway.logicalHeight() - kPictureHeight / sway.options().scale) / 2; }

  std::unique_ptr<Compositor> owned;
  Compositor& sway;  // the compositor, whichever it is
  VirtualPointer pointer;
  Picture picture;
};

// The tests that need sway's IPC run on sway whatever the suite's compositor.
class SwayDesktop : public WaylandDesktop {
 public:
  explicit SwayDesktop(const CompositorOptions& options = {})
      : WaylandDesktop(std::make_unique<Sway>(options)) {}
};

// Ticks of 10 ms since `start`, at most.
long TicksSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
             .count() /
         10;
}

class LargeDesktop : public WaylandDesktop {
 public:
  // Seconds of gliding from the centre before the first turn, however slowly the program starts.
  LargeDesktop() : WaylandDesktop({1920, 1200, 1, false}) {}
};

TEST_F(LargeDesktop, AppearsCentredAtItsSizeNoWindowOfTheDesktopsAndGlidesOnePixelATick) {
  const auto start = std::chrono::steady_clock::now();
  WaylandGlider glider(sway);
  const Rect first = Seen();
  EXPECT_EQ(first.width, kPictureWidth);
  EXPECT_EQ(first.height, kPictureHeight);
  // It glides from the first tick on, so it is seen some way along a diagonal from the centre,
  // never further than a pixel a tick.
  const int dx = std::abs(first.x - CentreX());
  EXPECT_EQ(dx, std::abs(first.y - CentreY()));
  EXPECT_LE(dx, TicksSince(start) + 1);
  // A layer surface is no window of the desktop's: no task-bar entry, nothing in sway's tree.
  EXPECT_EQ(sway.Tree().find(std::to_string(glider.process().pid())), std::string::npos);
  // Later on the same diagonal, still no faster.
  Rect later = first;
  EXPECT_TRUE(WaitFor([&] {
    later = Seen();
    return std::abs(later.x - first.x) >= 10;
  }));
  EXPECT_EQ(std::abs(later.x - CentreX()), std::abs(later.y - CentreY()));
  EXPECT_LE(std::abs(later.x - CentreX()), TicksSince(start) + 1);
}

TEST_F(SwayDesktop, StaysAboveAFocusedFullScreenWindow) {
  WaylandGlider glider(sway);
  Seen();
  Process terminal(sway.Argv({"foot"}), "");
  ASSERT_TRUE(WaitFor([&] { return sway.Command("[app_id=\"foot\"] focus"); }, kStartDeadline))
      << terminal.Stderr();
  ASSERT_TRUE(sway.Command("[app_id=\"foot\"] fullscreen enable"));
  ASSERT_TRUE(WaitFor(
      [&] { return std::regex_search(sway.Tree(), std::regex("\"fullscreen_mode\": ?1")); }));
  // Every pixel of it that is on the screen is the picture's, and it goes on gliding.
  const Rect a = Seen();
  EXPECT_TRUE(WaitFor([&] { return Seen().x != a.x; }));
  EXPECT_TRUE(terminal.Running());
}

TEST_F(WaylandDesktop, DragFollowsThePointerExactlyAndThrows) {
  WaylandGlider glider(sway, {"WAYLAND_DEBUG=1"});
  // The pointer comes to rest on the picture, which glides on under it: a press must take its
  // place from where the pointer is now, not from where it last came over the picture.
  const Rect shown = Seen();
  const int px = shown.x + kPictureWidth / 2;
  const int py = shown.y + kPictureHeight / 2;
  pointer.MoveTo(px, py);
  ASSERT_TRUE(WaitFor([&] { return std::abs(Seen().x - shown.x) >= 8; }));
  const std::size_t beforePress = LogSize(glider);
  pointer.Button(true);
  const auto held = WaitHeld(glider, beforePress);
  ASSERT_TRUE(held);
  // Towards the middle, so that every step stays inside the drag range.
  const int sx = held->x < CentreX() ? 1 : -1;
  const int sy = held->y < CentreY() ? 1 : -1;
  for (int step = 1; step <= 4; ++step) {
    pointer.MoveTo(px + sx * 10 * step, py + sy * 7 * step);
    EXPECT_TRUE(WaitSeenAt(held->x + sx * 10 * step, held->y + sy * 7 * step))
        << "step " << step << ": seen at " << Seen().x << ", " << Seen().y;
  }
  pointer.Button(false);
  // Thrown the way it was dragged.
  const Rect released = Seen();
  EXPECT_TRUE(WaitFor([&] {
    const Rect r = Seen();
    return (r.x - released.x) * sx >= 3 && (r.y - released.y) * sy >= 3;
  }));
}

// The messages the program was sent while the left button was held, as the client library
// logs them (WAYLAND_DEBUG=1): what it received between the press and the release, and how many
// of each kind (interface.event).
long MessagesWhileHeld(const std::string& log, std::map<std::string, long>* kinds = nullptr) {
  std::istringstream lines(log);
  std::string line;
  const std::regex button(R"(wl_pointer@\d+\.button\(\d+, \d+, 272, (\d)\))");
  const std::regex kind(R"(\] +([a-z0-9_]+)@\d+\.([a-z0-9_]+)\()");
  bool held = false;
  long count = 0;
  while (std::getline(lines, line)) {
    std::smatch m;
    if (std::regex_search(line, m, button)) {
      held = m[1] == "1";
      continue;
    }
    // Received ones have no arrow: "-> " marks what the program sent.
    if (held && line.find("] ") != std::string::npos && line.find(" -> ") == std::string::npos &&
        line.find('@') != std::string::npos) {
      ++count;
      std::smatch k;
      if (kinds != nullptr && std::regex_search(line, k, kind)) {
        ++(*kinds)[k[1].str() + "." + k[2].str()];
      }
    }
  }
  return count;
}

// Pressed on the picture once it has glided under the still pointer: where the pointer is and
// where the picture stands held.
struct Grabbed {
  int px = 0;
  int py = 0;
  Rect held;
};

// The program runs with WAYLAND_DEBUG=1.
std::optional<Grabbed> GrabAtCentre(WaylandDesktop& d, WaylandGlider& glider) {
  const Rect shown = d.Seen();
  Grabbed g{shown.x + kPictureWidth / 2, shown.y + kPictureHeight / 2, {}};
  d.pointer.MoveTo(g.px, g.py);
  if (!WaitFor([&] { return std::abs(d.Seen().x - shown.x) >= 4; })) {
    return std::nullopt;
  }
  const std::size_t beforePress = WaylandDesktop::LogSize(glider);
  d.pointer.Button(true);
  const auto held = d.WaitHeld(glider, beforePress);
  if (!held) {
    return std::nullopt;
  }
  g.held = *held;
  return g;
}

// 1 px steps and 10 px steps, each followed exactly, and a bounded number of messages a step:
// no motion the program's own moves cause may move it again.
TEST_F(WaylandDesktop, DragExactInOnePixelAndTenPixelStepsWithFewMessagesAStep) {
  WaylandGlider glider(sway, {"WAYLAND_DEBUG=1"});
  const auto g = GrabAtCentre(*this, glider);
  ASSERT_TRUE(g);
  const int sx = g->held.x < CentreX() ? 1 : -1;
  const int sy = g->held.y < CentreY() ? 1 : -1;
  int dx = 0;
  int dy = 0;
  int steps = 0;
  const auto step = [&](int ddx, int ddy) {
    dx += ddx;
    dy += ddy;
    ++steps;
    pointer.MoveTo(g->px + dx, g->py + dy);
    EXPECT_TRUE(WaitSeenAt(g->held.x + dx, g->held.y + dy))
        << "step " << steps << " (" << dx << ", " << dy << "): seen at " << Seen().x << ", "
        << Seen().y;
  };
  for (int i = 0; i < 12; ++i) {
    step(sx, i % 2 == 0 ? sy : 0);
  }
  for (int i = 0; i < 6; ++i) {
    step(10 * sx, 7 * sy);
  }
  pointer.Button(false);
  glider.process().Signal(SIGTERM);
  ASSERT_EQ(glider.process().WaitExit(), 0);
  std::map<std::string, long> kinds;
  const long messages = MessagesWhileHeld(glider.process().Stderr(), &kinds);
  const double perStep = static_cast<double>(messages) / steps;
  std::string each;
  for (const auto& [name, count] : kinds) {
    each += " " + name + " " + std::to_string(count);
  }
  RecordProperty("messages_per_step", std::to_string(perStep));
  RecordProperty("messages", each);
  std::printf("%s: %ld messages during %d drag steps, %.1f a step:%s\n", sway.name().c_str(),
              messages, steps, perStep, each.c_str());
  EXPECT_GT(messages, 0);  // the log was read
  EXPECT_LE(perStep, 20.0);
}

// The window's corner stays strictly inside the output: a move that would reach an edge or go
// past it is refused on that axis, and back inside the range the picture is under the pointer
// again.
TEST_F(WaylandDesktop, DragStopsStrictlyInsideTheOutput) {
  WaylandGlider glider(sway, {"WAYLAND_DEBUG=1"});
  const auto g = GrabAtCentre(*this, glider);
  ASSERT_TRUE(g);
  const int gx = g->px - g->held.x;
  const int gy = g->py - g->held.y;
  const int maxLeft = sway.logicalWidth() - kPictureWidth;
  const int maxTop = sway.logicalHeight() - kPictureHeight;
  struct Row {
    int left, top;  // where the drag would put the corner
    int x, y;       // where it is to be seen
  };
  // Each step stays within the picture's half from where it stands, so that the pointer never
  // leaves the picture: phoc tells a client nothing of a pointer that is off its surface.
  const std::vector<Row> rows = {
      {3, 50, 3, 50},
      {1, 50, 1, 50},
      {0, 60, 1, 60},
      {-20, 70, 1, 70},
      {100, 100, 100, 100},
      {300, 150, 300, 150},
      {maxLeft - 1, maxTop - 1, maxLeft - 1, maxTop - 1},
      {maxLeft, 100, maxLeft - 1, 100},
      {200, maxTop, 200, 100},
      {300, 120, 300, 120},
  };
  for (const Row& row : rows) {
    pointer.MoveTo(row.left + gx, row.top + gy);
    EXPECT_TRUE(WaitSeenAt(row.x, row.y)) << "dragged to " << row.left << ", " << row.top
                                          << ": seen at " << Seen().x << ", " << Seen().y;
  }
  pointer.Button(false);
}

// On every enter the pointer takes the cursor theme's arrow: a surface of the program's own, set
// with the enter's serial (the request as the client library logs it).
TEST_F(WaylandDesktop, ThePointerTakesTheArrowOnEveryEnter) {
  WaylandGlider glider(sway, {"WAYLAND_DEBUG=1"});
  const Rect shown = Seen();
  const std::regex enter(R"(wl_pointer@\d+\.enter\((\d+), wl_surface@)");
  const std::regex setCursor(R"(-> wl_pointer@\d+\.set_cursor\((\d+), wl_surface@\d+, \d+, \d+\))");
  const auto count = [](const std::string& text, const std::regex& re,
                        std::vector<std::string>* serials) {
    long n = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
         ++it) {
      ++n;
      if (serials != nullptr) {
        serials->push_back((*it)[1].str());
      }
    }
    return n;
  };
  const std::regex leave(R"(wl_pointer@\d+\.leave\()");
  for (int visit = 1; visit <= 2; ++visit) {
    const Rect now = visit == 1 ? shown : Seen();
    pointer.MoveTo(now.x + kPictureWidth / 2, now.y + kPictureHeight / 2);
    ASSERT_TRUE(WaitFor([&] {
      return count(glider.process().Stderr(), setCursor, nullptr) >= visit;
    })) << "visit "
        << visit;
    // Off the picture, to the corner farthest from it.
    const bool right = now.x + kPictureWidth / 2 < sway.logicalWidth() / 2;
    const bool down = now.y + kPictureHeight / 2 < sway.logicalHeight() / 2;
    pointer.MoveTo(right ? sway.logicalWidth() - 1 : 0, down ? sway.logicalHeight() - 1 : 0);
    ASSERT_TRUE(WaitFor([&] { return count(glider.process().Stderr(), leave, nullptr) >= visit; }))
        << "visit " << visit;
  }
  glider.process().Signal(SIGTERM);
  ASSERT_EQ(glider.process().WaitExit(), 0);
  std::vector<std::string> enters;
  std::vector<std::string> cursors;
  count(glider.process().Stderr(), enter, &enters);
  count(glider.process().Stderr(), setCursor, &cursors);
  EXPECT_EQ(cursors, enters);
}

// While the compositor is stopped the program soon waits on it, with no time limit, and nowhere
// else: it rests once a few commits have gone unshown, or, where its writes pile up faster than
// that, waits for room in the full socket.
bool WaitsOnlyOnTheCompositor(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  std::string fds;
  std::string count;
  std::string timeout;
  in >> number >> fds >> count >> timeout;
#ifdef SYS_poll
  if (number == SYS_poll) {
    return timeout == "0xffffffff" || timeout == "0xffffffffffffffff";
  }
#endif
  return number == SYS_ppoll && timeout == "0x0";
}

TEST_F(WaylandDesktop, ASignalWhileTheCompositorDoesNotReadEndsItAsUsual) {
  WaylandGlider glider(sway, {"WAYLAND_DEBUG=1"});
  const auto g = GrabAtCentre(*this, glider);
  ASSERT_TRUE(g);
  // Thrown (a still click would stop it): it glides on, a commit a tick.
  pointer.MoveTo(g->px + 6, g->py + 6);
  ASSERT_TRUE(WaitFor([&] { return !(Seen() == g->held); }));
  pointer.Button(false);
  const Rect thrown = Seen();
  ASSERT_TRUE(WaitFor([&] { return !(Seen() == thrown); }));
  sway.Signal(SIGSTOP);
  ASSERT_TRUE(WaitFor([&] { return WaitsOnlyOnTheCompositor(glider.process().pid()); }, 60s))
      << "waits in " << FileText("/proc/" + std::to_string(glider.process().pid()) + "/syscall")
      << (glider.process().Running()
              ? ""
              : "; it ended with status " + std::to_string(*glider.process().WaitExit(0ms)))
      << "; stderr: " << glider.process().Stderr();
  glider.process().Signal(SIGTERM);
  // Ended by its own close, not by the grace period's alarm a second later (status 143).
  EXPECT_EQ(glider.process().WaitExit(5s), 0) << glider.process().Stderr();
  sway.Signal(SIGCONT);
}

TEST(Seat, ADragEndsWhenTheSeatLosesItsPointer) {
  if (CompositorUnderTest() == "mir") {
    // Its seat has a pointer of its own (the X11 window's), with or without the tests' one.
    GTEST_SKIP() << "Mir's seat never loses its pointer here";
  }
  const std::unique_ptr<Compositor> compositor = StartCompositor();
  Compositor& sway = *compositor;
  const Picture picture = EmbeddedPicture();
  std::optional<VirtualPointer> pointer(std::in_place, sway);
  WaylandGlider glider(sway, {"WAYLAND_DEBUG=1"});
  std::optional<Rect> shown;
  ASSERT_TRUE(WaitFor([&] { return (shown = PictureOnScreen(sway, picture)).has_value(); },
                      kStartDeadline));
  const int px = shown->x + kPictureWidth / 2;
  const int py = shown->y + kPictureHeight / 2;
  pointer->MoveTo(px, py);
  const std::size_t beforePress = glider.process().Stderr().size();
  pointer->Button(true);
  const std::optional<Rect> held = WaitHeld(glider.process(), beforePress, sway.options().scale,
                                            [&] { return PictureOnScreen(sway, picture); });
  ASSERT_TRUE(held);
  // Dragged right and down, then the only pointer goes with its button still down: the release
  // can never come, and the window glides on the way it was dragged.
  pointer->MoveTo(px + 12, py + 9);
  ASSERT_TRUE(WaitFor([&] {
    const auto r = PictureOnScreen(sway, picture);
    return r && r->x == held->x + 12 && r->y == held->y + 9;
  }));
  pointer.reset();
  EXPECT_TRUE(WaitFor([&] {
    const auto r = PictureOnScreen(sway, picture);
    return r && r->x > held->x + 15 && r->y > held->y + 12;
  })) << glider.process().Stderr();
}

TEST_F(WaylandDesktop, StillClickStopsItAndDoubleClickEndsIt) {
  WaylandGlider glider(sway, {"WAYLAND_DEBUG=1"});
  const Rect shown = Seen();
  pointer.MoveTo(shown.x + kPictureWidth / 2, shown.y + kPictureHeight / 2);
  const std::size_t beforePress = LogSize(glider);
  pointer.Button(true);
  ASSERT_TRUE(WaitHeld(glider, beforePress));
  const std::size_t beforeRelease = LogSize(glider);
  pointer.Button(false);
  // Taken by the program before it is looked at: else a window still held passes for stopped.
  const std::regex released(R"(wl_pointer@\d+\.button\(\d+, \d+, 272, 0\))");
  ASSERT_TRUE(WaitFor([&] {
    const std::string log = glider.process().Stderr();
    return std::regex_search(log.begin() + static_cast<std::ptrdiff_t>(beforeRelease), log.end(),
                             released);
  }));
  const auto still = WaitStill(400ms);
  ASSERT_TRUE(still);
  pointer.Click();
  pointer.Click();
  EXPECT_EQ(glider.process().WaitExit(), 0) << glider.process().Stderr();
}

TEST_F(WaylandDesktop, CloseSignalsEndItWithStatusZero) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    WaylandGlider glider(sway);
    Seen();
    glider.process().Signal(signal);
    EXPECT_EQ(glider.process().WaitExit(), 0) << "signal " << signal;
  }
}

TEST_F(WaylandDesktop, CompositorGoneIsARunTimeError) {
  WaylandGlider glider(sway);
  Seen();
  sway.Kill(SIGKILL);
  const auto status = glider.process().WaitExit();
  ASSERT_TRUE(status);
  EXPECT_NE(*status, 0);
  EXPECT_NE(glider.process().Stderr().find("lost the connection to the Wayland compositor"),
            std::string::npos)
      << glider.process().Stderr();
}

// The requests the program sent that destroyed a buffer while it was still the one attached to
// the window's surface, as the client library logs them (WAYLAND_DEBUG=1); and how many buffers
// it attached there.
struct BufferUse {
  int attached = 0;
  std::vector<std::string> destroyedWhileAttached;
};
BufferUse WindowBuffers(const std::string& log) {
  const std::regex layer(
      R"(-> zwlr_layer_shell_v1@\d+\.get_layer_surface\(new id [^,]+, (wl_surface@\d+))");
  const std::regex attach(R"(-> (wl_surface@\d+)\.attach\((wl_buffer@\d+|nil))");
  const std::regex destroy(R"(-> (wl_buffer@\d+)\.destroy\(\))");
  std::istringstream lines(log);
  std::string line;
  std::string surface;
  std::string current;
  BufferUse use;
  while (std::getline(lines, line)) {
    std::smatch m;
    if (std::regex_search(line, m, layer)) {
      surface = m[1];
    } else if (std::regex_search(line, m, attach) && m[1] == surface) {
      current = m[2];
      ++use.attached;
    } else if (std::regex_search(line, m, destroy) && m[1] == current) {
      use.destroyedWhileAttached.push_back(line);
    } else if (line.find("-> " + surface + ".destroy()") != std::string::npos) {
      current.clear();  // the surface is gone, and its buffer with it
    }
  }
  return use;
}

TEST_F(SwayDesktop, FollowsItsOutputsScaleAndSize) {
  WaylandGlider glider(sway, {"WAYLAND_DEBUG=1"});
  Seen();
  // At another scale the picture is attached anew, one picture pixel on one device pixel still
  // (a buffer left at the old scale would be shown stretched, and not be found).
  for (const int scale : {2, 1}) {
    ASSERT_TRUE(sway.Command("output HEADLESS-1 scale " + std::to_string(scale)));
    std::optional<Rect> device;
    EXPECT_TRUE(WaitFor([&] {
      const Shot shot = Screenshot(sway);
      device = FindPicture(shot, picture);
      return shot.width == 1280 && device && device->x % scale == 0 && device->y % scale == 0;
    })) << "scale "
        << scale;
  }
  // A larger output: the glide goes past where the old one's edges would have turned it.
  ASSERT_TRUE(sway.Command("output HEADLESS-1 resolution 1600x1000"));
  EXPECT_TRUE(WaitFor(
      [&] {
        const auto r = PictureOnScreen(sway, picture);
        return r && (r->x > 1280 - kPictureWidth + 1 || r->y > 800 - kPictureHeight + 1);
      },
      60s));
  // Each old picture was let go only once the new one had replaced it.
  glider.process().Signal(SIGTERM);
  ASSERT_EQ(glider.process().WaitExit(), 0);
  const BufferUse use = WindowBuffers(glider.process().Stderr());
  EXPECT_EQ(use.attached, 3);  // at 1, 2 and 1 again
  for (const std::string& line : use.destroyedWhileAttached) {
    ADD_FAILURE() << "destroyed while attached: " << line;
  }
}

// The program's wake-ups per second over `span`: its context switches, those it slept for and
// those it was preempted at, from /proc; nothing when they cannot be read.
std::optional<double> WakeUpsPerSecond(pid_t pid, std::chrono::milliseconds span) {
  const auto switches = [pid] {
    const long slept = StatusValue(pid, "voluntary_ctxt_switches");
    const long preempted = StatusValue(pid, "nonvoluntary_ctxt_switches");
    return slept < 0 || preempted < 0 ? -1 : slept + preempted;
  };
  const long before = switches();
  const auto begun = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(span);
  const long after = switches();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
  if (before < 0 || after < 0) {
    return std::nullopt;
  }
  return static_cast<double>(after - before) / seconds;
}

// Moves the program asked for in its log from byte `from` on.
long MarginsAskedSince(const std::string& log, std::size_t from) {
  long moves = 0;
  for (std::size_t at = log.find("zwlr_layer_surface_v1@", from); at != std::string::npos;
       at = log.find("zwlr_layer_surface_v1@", at + 1)) {
    const std::size_t lineStart = log.rfind('\n', at);
    const std::size_t begin = lineStart == std::string::npos ? 0 : lineStart + 1;
    const std::size_t end = log.find('\n', at);
    const std::string line = log.substr(begin, end - begin);
    moves +=
        line.find(" -> ") != std::string::npos && line.find(".set_margin(") != std::string::npos
            ? 1
            : 0;
  }
  return moves;
}

// A way for the compositor to stop showing the window, and to show it again; false when this
// compositor cannot.
struct Unseen {
  const char* name;
  const char* cannot;  // why a compositor may not
  std::function<bool(Compositor&)> hide;
  std::function<void(Compositor&)> show;
};

// The output off, by the verb this sway knows, and seen off in its state: the headless backend of
// some wlroots versions refuses to turn its output off, though swaymsg reports success. Only sway
// has the IPC for it.
bool OutputOff(Compositor& sway) {
  if (!sway.Command("output HEADLESS-1 power off") && !sway.Command("output HEADLESS-1 dpms off")) {
    return false;
  }
  return std::regex_search(sway.Outputs(), std::regex(R"re("(power|dpms)": ?false)re"));
}

const Unseen kUnseen[] = {
    {"OutputOff", "sway's headless backend keeps its output on, and others have no IPC", OutputOff,
     [](Compositor& sway) {
       if (!sway.Command("output HEADLESS-1 power on")) {
         sway.Command("output HEADLESS-1 dpms on");
       }
     }},
    // Stopped, it shows nothing new and sends nothing, frame callbacks included.
    {"CompositorStopped", "",
     [](Compositor& sway) {
       sway.Signal(SIGSTOP);
       return true;
     },
     [](Compositor& sway) { sway.Signal(SIGCONT); }},
};

void PrintTo(const Unseen& unseen, std::ostream* out) {
  *out << unseen.name;
}

class WaylandUnseen : public WaylandDesktop, public ::testing::WithParamInterface<Unseen> {};

// While the compositor shows nothing, it sends no frame callback: the program rests, waking a few
// times a second at most where it woke once a tick, and asks for no move. Shown again, the
// callback it still awaits comes, and it glides on.
TEST_P(WaylandUnseen, RestsWhileNotShownAndGlidesOnOnceShown) {
  WaylandGlider glider(sway, {"WAYLAND_DEBUG=1"});
  const pid_t pid = glider.process().pid();
  Seen();
  const auto gliding = WakeUpsPerSecond(pid, 1s);
  ASSERT_TRUE(gliding);
  // A tick a hundredth of a second: well above the bound for resting, even when loaded.
  EXPECT_GE(*gliding, 30.0);
  const std::size_t beforeHidden = LogSize(glider);
  if (!GetParam().hide(sway)) {
    GTEST_SKIP() << GetParam().name << ": not on this " << sway.name() << ", " << GetParam().cannot;
  }
  std::optional<double> hidden;
  long movesWhileHidden = -1;
  EXPECT_TRUE(WaitFor([&] {
    const std::size_t from = LogSize(glider);
    hidden = WakeUpsPerSecond(pid, 1s);
    movesWhileHidden = MarginsAskedSince(glider.process().Stderr(), from);
    return hidden && *hidden < 10.0 && movesWhileHidden == 0;
  })) << "wake-ups per second: "
      << hidden.value_or(-1) << ", moves asked for " << movesWhileHidden;
  // It stopped within the half second a frame may be late, some fifty ticks, not once the
  // compositor's socket had filled up (a stopped compositor reads nothing; the socket takes a
  // couple of hundred ticks' moves).
  EXPECT_LT(MarginsAskedSince(glider.process().Stderr(), beforeHidden), 100);
  std::fprintf(stderr, "wake-ups per second: %.1f gliding, %.1f not shown; %ld moves until rest\n",
               *gliding, hidden.value_or(-1),
               MarginsAskedSince(glider.process().Stderr(), beforeHidden));
  ASSERT_TRUE(glider.process().Running()) << glider.process().Stderr();
  const std::size_t beforeShown = LogSize(glider);
  GetParam().show(sway);
  EXPECT_TRUE(
      WaitFor([&] { return MarginsAskedSince(glider.process().Stderr(), beforeShown) >= 2; }));
  const Rect back = Seen();
  EXPECT_TRUE(WaitFor([&] { return !(Seen() == back); }));
}

INSTANTIATE_TEST_SUITE_P(Ways, WaylandUnseen, ::testing::ValuesIn(kUnseen),
                         [](const auto& info) { return std::string(info.param.name); });

// At 1.5 sway reports the integer scale 2 and offers viewporter only: the scale follows from the
// mode and the logical size, and the picture covers its own size in device pixels (at the
// integer scale, three quarters of it). sway resamples it a little on the way, so the pixels
// themselves are not compared.
TEST_F(SwayDesktop, AtAFractionalScaleThePictureCoversItsOwnSizeInDevicePixels) {
  WaylandGlider glider(sway);
  Seen();
  ASSERT_TRUE(sway.Command("output HEADLESS-1 scale 1.5"));
  std::optional<Rect> box;
  EXPECT_TRUE(WaitFor([&] {
    const Shot shot = Screenshot(sway);
    box = ShownBox(shot);
    return shot.width == 1280 && box && std::abs(box->width - kPictureWidth) <= 1;
  })) << (box ? std::to_string(box->width) : "nothing")
      << " pixels wide";
  // Back at 1, one to one as before.
  ASSERT_TRUE(sway.Command("output HEADLESS-1 scale 1"));
  EXPECT_TRUE(WaitFor([&] { return PictureOnScreen(sway, picture).has_value(); }));
}

// The program learns the first output's scale (1) before the compositor puts the surface on
// the focused one (2): there it is centred with the size it has at that scale, inside the
// output, and never shown stretched.
TEST(SwayOutputs, ShownOnAnOutputOfAnotherScaleItIsCentredWithItsSizeThere) {
  Sway sway({1280, 800, 1, false, 2});
  const Picture picture = EmbeddedPicture();
  ASSERT_TRUE(sway.Command("focus output HEADLESS-2"));
  const auto start = std::chrono::steady_clock::now();
  WaylandGlider glider(sway);
  std::optional<Rect> device;
  ASSERT_TRUE(WaitFor(
      [&] {
        device = FindPicture(Screenshot(sway, "HEADLESS-2"), picture);
        return device.has_value();
      },
      kStartDeadline))
      << glider.process().Stderr();
  // 640 x 400 logical pixels; the picture covers 382 x 284 of them.
  const int centreX = (640 - kPictureWidth / 2) / 2;
  const int centreY = (400 - kPictureHeight / 2) / 2;
  EXPECT_EQ(device->x % 2, 0);
  EXPECT_EQ(device->y % 2, 0);
  const int dx = std::abs(device->x / 2 - centreX);
  EXPECT_EQ(dx, std::abs(device->y / 2 - centreY)) << device->x << ", " << device->y;
  EXPECT_LE(dx, TicksSince(start) + 1);
  EXPECT_GE(device->x, 0);
  EXPECT_GE(device->y, 0);
}

class SmallDesktop : public WaylandDesktop {
 public:
  // A band of 36 x 32 pixels: the window reaches every edge within a second.
  SmallDesktop() : WaylandDesktop({kPictureWidth + 36, kPictureHeight + 32, 1, false}) {}
};

TEST_F(SmallDesktop, BouncesInsideTheBand) {
  WaylandGlider glider(sway);
  Seen();  // started
  std::vector<Rect> seen;
  const auto extremes = [&] {
    const auto [minX, maxX] =
        std::minmax_element(seen.begin(), seen.end(), [](Rect a, Rect b) { return a.x < b.x; });
    const auto [minY, maxY] =
        std::minmax_element(seen.begin(), seen.end(), [](Rect a, Rect b) { return a.y < b.y; });
    return std::vector<int>{minX->x, maxX->x, minY->y, maxY->y};
  };
  // Until it has been seen near both ends of both axes.
  EXPECT_TRUE(WaitFor(
      [&] {
        if (const auto r = PictureOnScreen(sway, picture)) {
          seen.push_back(*r);
        }
        if (seen.empty()) {
          return false;
        }
        const std::vector<int> e = extremes();
        return e[0] <= 4 && e[1] >= 32 && e[2] <= 4 && e[3] >= 28;
      },
      30s));
  ASSERT_FALSE(seen.empty());
  // Never more than one pixel beyond an edge; shots rarely catch that one tick.
  const std::vector<int> e = extremes();
  EXPECT_GE(e[0], -1);
  EXPECT_LE(e[1], 37);
  EXPECT_GE(e[2], -1);
  EXPECT_LE(e[3], 33);
  RecordProperty("range", std::to_string(e[0]) + ".." + std::to_string(e[1]) + " x " +
                              std::to_string(e[2]) + ".." + std::to_string(e[3]));
}

class HiDpiDesktop : public WaylandDesktop {
 public:
  HiDpiDesktop() : WaylandDesktop({2560, 1600, 2, false}) {}
};

TEST_F(HiDpiDesktop, OnePicturePixelOnOneDevicePixelAndOneLogicalPixelATick) {
  const auto start = std::chrono::steady_clock::now();
  WaylandGlider glider(sway);
  std::optional<Rect> device;
  ASSERT_TRUE(WaitFor([&] { return (device = FindPicture(Screenshot(sway), picture)).has_value(); },
                      kStartDeadline));
  // The device pixels of the picture, one to one, on the grid of logical pixels.
  EXPECT_EQ(device->width, kPictureWidth);
  EXPECT_EQ(device->x % 2, 0);
  EXPECT_EQ(device->y % 2, 0);
  // The glide, tick by tick, from the centre to where it is first seen (a slow first screenshot
  // may come after turns) and on from there to a later place: both axes one logical pixel a tick,
  // each turning once it stands beyond the band heading away from it, in no more ticks than have
  // passed.
  const int bandRight = sway.logicalWidth() - kPictureWidth / sway.options().scale;
  const int bandBottom = sway.logicalHeight() - kPictureHeight / sway.options().scale;
  // A glide as it stands after some ticks on from the start.
  struct Reached {
    Glide glide;
    long ticks;
  };
  // The glides from `from` (either way on an axis whose step is 0) that reach (x, y) after
  // `fewest` to `most` ticks, as they stand there.
  const auto reaching = [&](const Reached& from, int x, int y, long fewest, long most) {
    std::vector<Reached> found;
    for (const int dx : {1, -1}) {
      for (const int dy : {1, -1}) {
        const Glide& f = from.glide;
        if ((f.x.step != 0 && dx != f.x.step) || (f.y.step != 0 && dy != f.y.step)) {
          continue;
        }
        Glide g{{f.x.at, dx, bandRight}, {f.y.at, dy, bandBottom}};
        for (long t = 0; t <= most; ++t) {
          if (t >= fewest && g.x.at == x && g.y.at == y) {
            found.push_back({g, from.ticks + t});
          }
          g.Tick();
        }
      }
    }
    return found;
  };
  const std::vector<Reached> first =
      reaching({{{CentreX(), 0, bandRight}, {CentreY(), 0, bandBottom}}, 0}, device->x / 2,
               device->y / 2, 0, TicksSince(start) + 1);
  EXPECT_FALSE(first.empty()) << "first seen at " << device->x << "," << device->y << " device px";
  std::optional<Rect> later;
  ASSERT_TRUE(WaitFor([&] {
    later = FindPicture(Screenshot(sway), picture);
    return later && std::abs(later->x - device->x) >= 10;
  }));
  const long elapsed = TicksSince(start);
  EXPECT_EQ(later->x % 2, 0);
  EXPECT_EQ(later->y % 2, 0);
  EXPECT_TRUE(
      first.empty() ||
      std::any_of(
          first.begin(), first.end(),
          [&](const Reached& seen) {
            return !reaching(seen, later->x / 2, later->y / 2, 1, elapsed + 1 - seen.ticks).empty();
          }))
      << "from " << device->x << "," << device->y << " to " << later->x << "," << later->y
      << " device px";
}

class XwaylandSwayDesktop : public SwayDesktop {
 public:
  XwaylandSwayDesktop() : SwayDesktop({1280, 800, 1, true}) {}
};

TEST_F(XwaylandSwayDesktop, BackendChosenByTheEnvironment) {
  const std::string display = "DISPLAY=" + sway.x11Display();
  const std::string nowhere = "WAYLAND_DISPLAY=glider-no-such-socket";
  struct Case {
    std::vector<std::string> environment;
    const char* runsOn;  // "wayland", "x11", or nullptr: it fails with `error`
    const char* error;
  };
  const std::vector<Case> cases = {
      {{display}, "wayland", nullptr},
      {{display, "GLIDER_BACKEND=x11"}, "x11", nullptr},
      {{display, nowhere}, "x11", nullptr},
      {{display, "GLIDER_BACKEND=wayland"}, "wayland", nullptr},
      {{nowhere}, nullptr, "cannot connect to the Wayland compositor, and DISPLAY is not set"},
      {{display, nowhere, "GLIDER_BACKEND=wayland"},
       nullptr,
       "GLIDER_BACKEND=wayland, but no Wayland compositor can be reached"},
      {{"GLIDER_BACKEND=x11"}, nullptr, "GLIDER_BACKEND=x11, but DISPLAY is not set"},
      {{display, "GLIDER_BACKEND=gtk"}, nullptr, "it must be x11 or wayland"},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& word : c.environment) {
      name += word + " ";
    }
    SCOPED_TRACE(name);
    WaylandGlider glider(sway, c.environment);
    if (c.runsOn == nullptr) {
      EXPECT_EQ(glider.process().WaitExit(), 1);
      EXPECT_NE(glider.process().Stderr().find(c.error), std::string::npos)
          << glider.process().Stderr();
      continue;
    }
    // Through XWayland it is one of sway's windows, with its process id; natively it is not.
    const std::regex x11Window("\"pid\": ?" + std::to_string(glider.process().pid()) +
                               R"(,[^{}]*"shell": ?"xwayland")");
    if (std::string(c.runsOn) == "x11") {
      EXPECT_TRUE(
          WaitFor([&] { return std::regex_search(sway.Tree(), x11Window); }, kStartDeadline))
          << glider.process().Stderr();
    } else {
      const Rect a = Seen();
      EXPECT_TRUE(WaitFor([&] { return Seen().x != a.x; }));
      EXPECT_FALSE(std::regex_search(sway.Tree(), x11Window));
    }
    glider.process().Signal(SIGTERM);
    EXPECT_EQ(glider.process().WaitExit(), 0);
    EXPECT_TRUE(WaitFor([&] { return !PictureOnScreen(sway, picture); }));
  }
}

}  // namespace
}  // namespace glider::e2e
