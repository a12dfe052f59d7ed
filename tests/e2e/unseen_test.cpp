// The real program while nobody can see it, and when someone takes it off the screen: it rests
// while the screen saver has the screen or a window covers it whole, and comes back where its
// glide would stand by then; minimised or unmapped, it is back at once, without the focus.
// GoogleTest comes before the X headers, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "desktop_fixture.hpp"
#include "glide_model.hpp"

namespace glider::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Its wake-ups so far: every sleep it is woken from, and every time it is put off the CPU.
long WakeUps(Glider& glider) {
  const pid_t pid = glider.process().pid();
  return StatusValue(pid, "voluntary_ctxt_switches") +
         StatusValue(pid, "nonvoluntary_ctxt_switches");
}

// Wake-ups per second over the span from now until `until` says it is over.
double WakeUpsPerSecond(Glider& glider, const std::function<bool()>& until) {
  const long before = WakeUps(glider);
  const auto start = Clock::now();
  EXPECT_TRUE(WaitFor(until, 60s)) << "the span did not end";
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return static_cast<double>(WakeUps(glider) - before) / seconds;
}

// Where the window stands and which way it glides: two places a tick apart, the time the later
// was seen. Two readings on a loaded machine may lie ticks apart; those a pixel apart on both axes
// are one tick apart.
struct Seen {
  Glide glide;
  Clock::time_point at;
};

std::optional<Seen> SeeGliding(Glider& glider) {
  Rect first = glider.Geometry();
  Rect now = first;
  const bool seen = WaitFor(
      [&] {
        now = glider.Geometry();
        if (std::abs(now.x - first.x) == 1 && std::abs(now.y - first.y) == 1) {
          return true;
        }
        first = now;
        return false;
      },
      20s);
  if (!seen) {
    return std::nullopt;
  }
  const auto at = Clock::now();
  return Seen{{{now.x, now.x - first.x, kScreenWidth - kPictureWidth},
               {now.y, now.y - first.y, kScreenHeight - kPictureHeight}},
              at};
}

// Whether `place` is where the glide from `from` stands between `least` and `most` ticks on,
// within `slack` pixels on each axis; `ticks` gets the nearest.
bool OnTheGlide(Glide from, const Rect& place, long least, long most, int slack, long& ticks) {
  int best = 1 << 30;
  for (long n = 0; n <= most; ++n) {
    const int off = std::max(std::abs(from.x.at - place.x), std::abs(from.y.at - place.y));
    if (n >= least && off < best) {
      best = off;
      ticks = n;
    }
    from.Tick();
  }
  return best <= slack;
}

// Twenty reports in a row of a pixel's move on both axes, and none longer (mutter reports every
// move twice).
void ExpectGlidingOn(XServer& server, Glider& glider) {
  const std::vector<Rect> moves = WatchMoves(server, glider.window(), 20);
  ASSERT_EQ(moves.size(), 20U) << "it does not glide";
  std::size_t steps = 0;
  for (std::size_t i = 1; i < moves.size(); ++i) {
    const int dx = std::abs(moves[i].x - moves[i - 1].x);
    const int dy = std::abs(moves[i].y - moves[i - 1].y);
    EXPECT_TRUE(dx <= 1 && dy <= 1 && dx == dy) << "move " << i << ": " << dx << "," << dy;
    steps += dx == 1 ? 1 : 0;
  }
  EXPECT_GE(steps, (moves.size() - 1) / 2) << "it does not glide";
}

long Ticks(Clock::duration d) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(d).count() / 10;
}

// ---- Nobody can see it ----

// A window of the test's own over the whole screen, kept out of the manager's hands.
class Cover {
 public:
  explicit Cover(XServer& server) : display_(server.display()) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0;
    window_ =
        XCreateWindow(display_, server.root(), 0, 0, kScreenWidth, kScreenHeight, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  }
  ~Cover() { XDestroyWindow(display_, window_); }
  Cover(const Cover&) = delete;
  Cover& operator=(const Cover&) = delete;
  void Show(bool shown) {
    if (shown) {
      XMapRaised(display_, window_);
    } else {
      XUnmapWindow(display_, window_);
    }
    XSync(display_, False);
  }

 private:
  ::Display* display_;
  Window window_ = 0;
};

struct HideCase {
  const char* name;
  bool saver;  // the screen saver (as `xset s activate` and `xset s reset`), else a cover
};

class Unseen : public Desktop, public ::testing::WithParamInterface<HideCase> {};

// Hidden, it stops and wakes no more than a few times a second against the hundred of a glide;
// shown again, it stands where the glide would have gone meanwhile, turns at both edges
// included (it is hidden until the glide would have turned on both axes), and glides on.
TEST_P(Unseen, RestsAndComesBackWhereTheGlideWouldStand) {
  Glider glider(server);
  Cover cover(server);
  const auto hide = [&](bool hidden) {
    if (GetParam().saver) {
      XForceScreenSaver(server.display(), hidden ? ScreenSaverActive : ScreenSaverReset);
      XSync(server.display(), False);
    } else {
      cover.Show(hidden);
    }
  };
  double shown = 0;
  {
    MoveWatch watch(server, glider.window());
    watch.Take(10);  // past the manager's taking it on
    const std::size_t from = watch.Take().size();
    shown = WakeUpsPerSecond(glider, [&] { return watch.Take().size() - from >= 100; });
    EXPECT_GT(shown, 30.0) << "wake-ups a second while it glides";
  }

  const std::optional<Seen> before = SeeGliding(glider);
  ASSERT_TRUE(before.has_value()) << "it does not glide";
  hide(true);
  const std::optional<Rect> still = HeldStill(server, glider);
  ASSERT_TRUE(still.has_value()) << "it glides on while hidden";
  Glide turns = before->glide;
  long ticksToTurn = 0;
  while (!turns.x.turned || !turns.y.turned) {
    turns.Tick();
    ++ticksToTurn;
  }
  const auto turned = before->at + std::chrono::milliseconds(10 * (ticksToTurn + 20));
  const double hidden = WakeUpsPerSecond(
      glider, [&] { return Clock::now() >= turned && Clock::now() - before->at >= 2s; });
  EXPECT_LT(hidden, 10.0) << "wake-ups a second while hidden";
  EXPECT_EQ(glider.Geometry(), *still) << "it moved while hidden";

  const auto shownAgain = Clock::now();
  hide(false);
  Rect back;
  ASSERT_TRUE(WaitFor([&] { return (back = glider.Geometry()) != *still; }, 20s))
      << "it does not move again";
  const auto seenBack = Clock::now();
  // Between the ticks since the glide was last seen and the saver's end, and those until it was
  // seen back; a few more either way for a report seen late, and a few pixels.
  long ticks = -1;
  EXPECT_TRUE(OnTheGlide(before->glide, back, Ticks(shownAgain - before->at) - 3,
                         Ticks(seenBack - before->at) + 5, 2, ticks))
      << "back at " << back.x << "," << back.y << ", not on the glide from " << before->glide.x.at
      << "," << before->glide.y.at << " between " << Ticks(shownAgain - before->at) << " and "
      << Ticks(seenBack - before->at) << " ticks on";
  std::fprintf(stderr, "%s: %.1f wake-ups a second gliding, %.1f hidden; back %ld ticks on\n",
               GetParam().name, shown, hidden, ticks);
  ExpectGlidingOn(server, glider);
}

INSTANTIATE_TEST_SUITE_P(Cases, Unseen,
                         ::testing::Values(HideCase{"ScreenSaver", true},
                                           HideCase{"CoveredWhole", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Never lost ----

// The maps and unmaps of the program's window, on a connection of their own.
class MapWatch {
 public:
  MapWatch(XServer& server, Window window)
      : display_(XOpenDisplay(server.name().c_str())), window_(window) {
    XSelectInput(display_, window_, StructureNotifyMask);
    XSync(display_, False);
  }
  ~MapWatch() { XCloseDisplay(display_); }
  MapWatch(const MapWatch&) = delete;
  MapWatch& operator=(const MapWatch&) = delete;
  int unmaps() {
    Read();
    return unmaps_;
  }
  int maps() {
    Read();
    return maps_;
  }

 private:
  void Read() {
    XSync(display_, False);
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      unmaps_ += event.type == UnmapNotify && event.xunmap.window == window_;
      maps_ += event.type == MapNotify && event.xmap.window == window_;
    }
  }
  ::Display* display_;
  Window window_;
  int unmaps_ = 0;
  int maps_ = 0;
};

struct AwayCase {
  const char* name;
  // The managers that take the window off the screen for it; under the others nothing changes.
  std::set<std::string> away;
  bool iconify;  // minimised as xdotool windowminimize does it (WM_CHANGE_STATE), else unmapped
};

class NeverLost : public Desktop, public ::testing::WithParamInterface<AwayCase> {
 public:
  // The first value of the window's WM_STATE; -1 without one.
  long WmState(Window window) {
    const Atom property = server.atom("WM_STATE");
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long state = -1;
    if (XGetWindowProperty(server.display(), window, property, 0, 2, False, property, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr) {
      if (format == 32 && count >= 1) {
        state = *reinterpret_cast<const long*>(data);
      }
      XFree(data);
    }
    return state;
  }
  Window Focus() {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(server.display(), &focus, &revert);
    return focus;
  }
};

// Minimised, or unmapped by another client (which withdraws it from the manager), it is mapped
// again and glides on, above, with no task-bar entry, on every desktop, and the focus stays with
// the window that had it; a manager that does not minimise it leaves it where it is.
TEST_P(NeverLost, ComesBackAtOnceWithoutTheFocus) {
  const AwayCase& c = GetParam();
  Glider glider(server);
  WatchMoves(server, glider.window(), 10);  // past the manager's taking it on
  // Another window of the test's own, with the focus.
  const Window other =
      XCreateSimpleWindow(server.display(), server.root(), 0, 0, 200, 100, 0, 0, 0);
  XStoreName(server.display(), other, "other");
  XMapWindow(server.display(), other);
  XSync(server.display(), False);
  ASSERT_TRUE(WaitFor([&] { return Viewable(server, other); })) << "the other window does not show";
  ASSERT_TRUE(WaitFor([&] {
    XSetInputFocus(server.display(), other, RevertToPointerRoot, CurrentTime);
    XSync(server.display(), False);
    Prober prober(server);
    return prober.ManagerCaughtUp() && Focus() == other;
  })) << "the other window does not keep the focus";

  MapWatch maps(server, glider.window());
  if (c.iconify) {
    XIconifyWindow(server.display(), glider.window(), DefaultScreen(server.display()));
  } else {
    XUnmapWindow(server.display(), glider.window());
  }
  XSync(server.display(), False);
  const bool goesAway = c.away.count(wm) > 0;
  if (goesAway) {
    EXPECT_TRUE(WaitFor(
        [&] { return maps.unmaps() > 0 && maps.maps() > 0 && Viewable(server, glider.window()); },
        20s))
        << "not back: " << maps.unmaps() << " unmaps, " << maps.maps() << " maps";
  } else {
    // The manager has handled the request, and the program has read what came of it.
    Prober prober(server);
    EXPECT_TRUE(prober.ManagerCaughtUp() && prober.Pinged(glider.window()) &&
                prober.ManagerCaughtUp());
    EXPECT_EQ(maps.unmaps(), 0) << wm << " took it off the screen";
  }
  EXPECT_TRUE(Viewable(server, glider.window()));
  if (wm != "none") {
    EXPECT_EQ(WmState(glider.window()), NormalState);
    // What the window asked of the manager before its first map, which a withdrawn window's
    // manager forgot.
    for (const char* name : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR"}) {
      EXPECT_TRUE(WaitFor([&] {
        const std::vector<Atom> state = server.AtomsOf(glider.window(), "_NET_WM_STATE");
        return std::find(state.begin(), state.end(), server.atom(name)) != state.end();
      })) << name;
    }
  }
  ExpectGlidingOn(server, glider);
  EXPECT_EQ(Focus(), other) << "the focus moved to " << Focus() << "; the program's window is "
                            << glider.window();
  XDestroyWindow(server.display(), other);
}

// icewm, like mutter, offers no minimise for a window whose hints name only move and close.
const std::set<std::string> kMinimising = {"openbox", "fluxbox", "xfwm4"};
// Another client's unmap takes it off the screen under every manager, and under none.
const std::set<std::string> kEveryManager = {"openbox", "fluxbox", "xfwm4", "icewm",
                                             "mutter",  "i3",      "none"};

INSTANTIATE_TEST_SUITE_P(Cases, NeverLost,
                         ::testing::Values(AwayCase{"Minimised", kMinimising, true},
                                           AwayCase{"UnmappedByOthers", kEveryManager, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace glider::e2e
