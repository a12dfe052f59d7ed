// The real program on a desktop where others act too: the window manager or another client moves
// the window, a grab or a desktop switch takes the release, another client holds the server, the
// desktop's settings change.
#include "desktop_fixture.hpp"

#include <X11/Xatom.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>

namespace glider::e2e {
namespace {

// Each move one pixel on an axis at most: no jump back to where the program last had it.
void ExpectSteadyGlide(const std::vector<Rect>& moves) {
  for (std::size_t i = 1; i < moves.size(); ++i) {
    EXPECT_LE(std::abs(moves[i].x - moves[i - 1].x), 1) << "move " << i;
    EXPECT_LE(std::abs(moves[i].y - moves[i - 1].y), 1) << "move " << i;
  }
}

// Whether the window stands `least` to `most` pixels from (x, y) on each axis.
bool Near(const Rect& r, int x, int y, int least, int most) {
  const int dx = std::abs(r.x - x);
  const int dy = std::abs(r.y - y);
  return dx >= least && dx <= most && dy >= least && dy <= most;
}

TEST_F(Desktop, AManagersMoveWhileItGlidesIsKeptAndTheGlideGoesOnFromThere) {
  if (wm == "none" || wm == "fluxbox") {
    // fluxbox takes the Alt+press in the tests' setup but does not move this window.
    GTEST_SKIP() << "no window manager here moves it by Alt+drag";
  }
  Glider glider(server);
  // Alt+drag, the managers' own way to move a window, by 150 and 120 pixels in 30 small steps,
  // away from the edges it is nearest: managers keep windows on the screen, and one kept at an
  // edge is no longer where the drag put it. The glide brings it to where the drag fits.
  constexpr int kSteps = 30;
  constexpr int kMargin = 12;  // the glide goes on a little until the manager has taken it
  const int bandX = kScreenWidth - kPictureWidth;
  const int bandY = kScreenHeight - kPictureHeight;
  const Window top = server.TopLevel(glider.window());
  const auto fits = [&](const Rect& r) {
    return std::max(r.x, bandX - r.x) >= 5 * kSteps + kMargin &&
           std::max(r.y, bandY - r.y) >= 4 * kSteps + kMargin;
  };
  ASSERT_TRUE(WaitFor([&] { return fits(server.Geometry(top)); }));
  const Rect aimed = server.Geometry(top);
  const int stepX = aimed.x > bandX / 2 ? -5 : 5;
  const int stepY = aimed.y > bandY / 2 ? -4 : 4;
  const int x = aimed.x + 200;
  const int y = aimed.y + 200;

  // Every place the window takes from the press on is watched; the manager's answer to each
  // step is waited for (ManagerDrag).
  MoveWatch watch(server, glider.window());
  const std::optional<Rect> start = ManagerDrag(server, glider, watch, x, y, stepX, stepY, kSteps);
  ASSERT_TRUE(start.has_value());
  const std::vector<Rect> held = watch.Take();
  // No fight: the window follows the manager's steps and does not go back to the glide's path.
  // A move or two of the program's may have been on its way when the manager took the pointer:
  // there and back, two jumps each.
  int jumps = 0;
  for (std::size_t i = 1; i < held.size(); ++i) {
    const bool jump =
        std::abs(held[i].x - held[i - 1].x) > 12 || std::abs(held[i].y - held[i - 1].y) > 12;
    jumps += jump ? 1 : 0;
  }
  EXPECT_LE(jumps, 4) << "of " << held.size() << " moves while held";
  server.Button(1, false);
  server.Key("Alt_L", false);
  // Where the manager put it, exactly, and the glide goes on from there: the watch, begun before
  // the release, sees the first move after it.
  const Rect dropped{start->x + stepX * kSteps, start->y + stepY * kSteps, 0, 0};
  const std::vector<Rect>& after = watch.Take(held.size() + 60);
  ASSERT_GE(after.size(), held.size() + 60);
  const auto first = after.begin() + static_cast<std::ptrdiff_t>(held.size());
  const std::vector<Rect> moves(first, first + 60);
  EXPECT_TRUE(Near(moves.front(), dropped.x, dropped.y, 0, 3))
      << moves.front().x << "," << moves.front().y << " from " << dropped.x << "," << dropped.y;
  ExpectSteadyGlide(moves);
}

TEST_F(Desktop, AnotherClientsMoveIsKeptGlidingAndStandingAndADragGoesOnFromThere) {
  Glider glider(server);
  // Once it glides: a place reported before its first tick is the manager's placement of the
  // window it maps (under load the other client's move came that early, and was taken for it).
  const Rect shown = glider.Geometry();
  ASSERT_TRUE(WaitFor([&] { return glider.Geometry() != shown; }, kStartDeadline));
  // While it glides: it glides on from where it was put. Moves of ours on their way when the
  // other client's came may still land after it; once it stands a few pixels along from the
  // place, it glides from there. Watched from before the move, so none of it is missed.
  {
    MoveWatch watch(server, glider.window());
    XMoveWindow(server.display(), glider.window(), 300, 150);
    XSync(server.display(), False);
    std::size_t along = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
          const std::vector<Rect>& seen = watch.Take();
          for (; along < seen.size(); ++along) {
            if (Near(seen[along], 300, 150, 2, 6)) {
              return true;
            }
          }
          return false;
        },
        20s));
    const std::vector<Rect>& seen = watch.Take(along + 30);
    ASSERT_GE(seen.size(), along + 30);
    const auto first = seen.begin() + static_cast<std::ptrdiff_t>(along);
    const std::vector<Rect> moves(first, first + 30);
    ExpectSteadyGlide(moves);
    for (const Rect& r : moves) {
      EXPECT_TRUE(Near(r, 300, 150, 0, 40)) << r.x << "," << r.y;
    }
  }

  // Standing: a still click, then the move, then a drag of (+10, +10) from there.
  ASSERT_NO_FATAL_FAILURE(StandAt(glider, 100, 100));
  const Point grab = Grab(glider, 50, 50);
  server.MovePointer(110 + grab.x, 110 + grab.y);
  EXPECT_TRUE(WaitAt(glider, 110, 110));
  server.Button(1, false);
}

class PanelDesktop : public Desktop {
 public:
  // A band of 36 x 32 pixels, less the panel's: the window reaches every edge within a second.
  // icewm keeps windows off its own task bar, which it then shows.
  PanelDesktop() : Desktop(kPictureWidth + 36, kPictureHeight + 32) {
    if (wm == "icewm") {
      server.KillWindowManager();
      server.StartWindowManager(wm, true);
    }
  }
};

// The most moves in a row that leave the window at the same height.
std::size_t LongestLevelRun(const std::vector<Rect>& moves) {
  std::size_t longest = 0;
  std::size_t run = 0;
  for (std::size_t i = 1; i < moves.size(); ++i) {
    run = moves[i].y == moves[i - 1].y ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

TEST_F(PanelDesktop, APanelsWorkAreaDoesNotStallTheGlide) {
  if (wm == "none") {
    GTEST_SKIP() << "no window manager to keep a work area";
  }
  // A panel 12 pixels high along the bottom, reserving its strip of the screen, unless the
  // manager shows its own.
  ::Display* display = server.display();
  const int height = kPictureHeight + 32;
  const Window panel =
      XCreateSimpleWindow(display, server.root(), 0, height - 12, kPictureWidth + 36, 12, 0, 0, 0);
  if (wm != "icewm") {
    const Atom dock = server.atom("_NET_WM_WINDOW_TYPE_DOCK");
    XChangeProperty(display, panel, server.atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&dock), 1);
    const long strut[12] = {0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, kPictureWidth + 35};
    XChangeProperty(display, panel, server.atom("_NET_WM_STRUT_PARTIAL"), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 12);
    XChangeProperty(display, panel, server.atom("_NET_WM_STRUT"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strut), 4);
    XMapWindow(display, panel);
    XSync(display, False);
  }
  long workHeight = 0;
  if (!WaitFor([&] {
        const std::vector<long> area = server.Cardinals(server.root(), "_NET_WORKAREA");
        workHeight = area.size() >= 4 ? area[3] : 0;
        return workHeight < height && workHeight > kPictureHeight;
      })) {
    GTEST_SKIP() << wm << " keeps no work area for a panel";
  }

  Glider glider(server);
  const std::vector<Rect> moves = WatchMoves(server, glider.window(), 300);
  ASSERT_EQ(moves.size(), 300U);
  // It glides the screen's band, 32 pixels, turning one past its edge; a manager that keeps it
  // above the panel shows it at the work area's edge meanwhile, but only until the glide comes
  // back: it never slides along the panel for good.
  const long hidden = 32 + 1 - (workHeight - kPictureHeight);
  EXPECT_LE(LongestLevelRun(moves), static_cast<std::size_t>(2 * hidden + 4));

  XDestroyWindow(display, panel);
  XSync(display, False);
}

TEST_F(Desktop, AReleaseLostToAnUnmapEndsTheDrag) {
  Glider glider(server);
  const Point grab = Grab(glider, 200, 200);
  const Rect held = glider.Geometry();
  // A drag out and back: no net displacement, so once it ends the window stands still.
  server.MovePointer(held.x + grab.x + 40, held.y + grab.y);
  ASSERT_TRUE(WaitAt(glider, held.x + 40, held.y));
  server.MovePointer(held.x + grab.x, held.y + grab.y);
  ASSERT_TRUE(WaitAt(glider, held.x, held.y));
  // A tick has seen there is no net displacement (HeldStill).
  ASSERT_TRUE(HeldStill(server, glider).has_value());

  // The window goes away under the held button, which is let go once it has gone, and comes
  // back: the X11 program maps it again itself; the GNUstep one, whose windows another client
  // does not unmap on a Mac, is mapped again by the test. Not by a desktop switch, which leaves it
  // shown: it is on every desktop.
  ::Display* watch = XOpenDisplay(server.name().c_str());
  ASSERT_NE(watch, nullptr);
  XSelectInput(watch, glider.window(), StructureNotifyMask);
  XSync(watch, False);
  XUnmapWindow(server.display(), glider.window());
  XSync(server.display(), False);
  XEvent unmapped;
  ASSERT_TRUE(WaitFor([&] {
    return XCheckTypedWindowEvent(watch, glider.window(), UnmapNotify, &unmapped) != False;
  }));
  XCloseDisplay(watch);
  server.Button(1, false);
#ifdef GLIDER_GNUSTEP
  XMapWindow(server.display(), glider.window());
  XSync(server.display(), False);
#endif
  ASSERT_TRUE(WaitFor([&] { return Viewable(server, glider.window()); }));

  // The pointer passes over it with no button held: it does not follow.
  for (int i = 1; i <= 20; ++i) {
    server.MovePointer(held.x + grab.x + 3 * i, held.y + grab.y + 2 * i);
    usleep(10'000);
  }
  EXPECT_TRUE(StaysStill(glider));
  const Rect after = glider.Geometry();
  EXPECT_EQ(after.x, held.x);
  EXPECT_EQ(after.y, held.y);
}

TEST_F(Desktop, ASignalEndsItWhileAnotherClientHoldsTheServer) {
  Glider glider(server);
  XGrabServer(server.display());
  XSync(server.display(), False);
  glider.process().Signal(SIGTERM);
  const std::optional<int> status = glider.process().WaitExit(5s);
  XUngrabServer(server.display());
  XSync(server.display(), False);
  ASSERT_TRUE(status.has_value()) << "it waited for the server";
  // It closes as usual where it can, else the signal's own action ends it.
  EXPECT_TRUE(*status == 0 || *status == -SIGTERM) << *status;
}

// An XSETTINGS blob with one integer setting, in this machine's byte order (little-endian).
std::vector<std::uint8_t> IntegerSetting(const std::string& name, std::uint32_t value) {
  std::vector<std::uint8_t> out;
  const auto card = [&](std::uint32_t v, int size) {
    for (int i = 0; i < size; ++i) {
      out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
  };
  card(0, 4);  // LSBFirst, then padding
  card(1, 4);  // serial
  card(1, 4);  // one setting
  card(0, 1);  // an integer
  card(0, 1);
  card(static_cast<std::uint32_t>(name.size()), 2);
  out.insert(out.end(), name.begin(), name.end());
  out.resize(out.size() + (4 - name.size() % 4) % 4);
  card(0, 4);  // last change
  card(value, 4);
  return out;
}

TEST_F(Desktop, ANewDoubleClickTimeFromTheDesktopCountsAtOnce) {
  Glider glider(server);
  const Rect r = glider.Geometry();
  const int x = r.x + 150;
  const int y = r.y + 150;
  const auto clicksApart = [&] {
    server.Click(x, y);
    usleep(700'000);
    server.Click(x, y);
  };
  // At the default 400 ms, two clicks 700 ms apart are two clicks.
  clicksApart();
  ASSERT_FALSE(glider.process().WaitExit(500ms).has_value());

  // A settings manager comes and says 2 s.
  ::Display* display = server.display();
  const Window manager = XCreateSimpleWindow(display, server.root(), 0, 0, 1, 1, 0, 0, 0);
  const Atom settings = server.atom("_XSETTINGS_SETTINGS");
  const std::vector<std::uint8_t> blob = IntegerSetting("Net/DoubleClickTime", 2000);
  XChangeProperty(display, manager, settings, settings, 8, PropModeReplace, blob.data(),
                  static_cast<int>(blob.size()));
  const Atom selection = server.atom("_XSETTINGS_S0");
  XSetSelectionOwner(display, selection, manager, CurrentTime);
  server.SendToRoot(server.root(), "MANAGER",
                    {CurrentTime, static_cast<long>(selection), static_cast<long>(manager)},
                    StructureNotifyMask);

  // The same two clicks now close it; a few tries leave it time to read the news.
  bool closed = false;
  for (int attempt = 0; attempt < 5 && !closed; ++attempt) {
    clicksApart();
    closed = glider.process().WaitExit(500ms).has_value();
  }
  EXPECT_TRUE(closed);
  XDestroyWindow(display, manager);
  XSync(display, False);
}

}  // namespace
}  // namespace glider::e2e
