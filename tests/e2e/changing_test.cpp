// The real program on desktops that change under it: a screen that shrinks under the window, and
// the window manager moving the window by Alt+drag or by keyboard, or holding it still for a
// while. The window is never left outside its band, and never fought for.
#include "desktop_fixture.hpp"

#include <unistd.h>

#include <cstdlib>

namespace glider::e2e {
namespace {

void RunOn(XServer& server, const std::vector<std::string>& argv) {
  Process command(argv, server.name());
  ASSERT_EQ(command.WaitExit(), 0) << argv[0] << ": " << command.Stderr();
}

int Sign(int value) {
  return (value > 0) - (value < 0);
}

struct Direction {
  int x = 0;
  int y = 0;
  bool operator==(const Direction&) const = default;
};

// The way the next moves go, on each axis.
Direction Heading(XServer& server, Glider& glider, std::size_t moves = 20) {
  const std::vector<Rect> seen = WatchMoves(server, glider.window(), moves);
  if (seen.size() < 2) {
    return {};
  }
  return {Sign(seen.back().x - seen.front().x), Sign(seen.back().y - seen.front().y)};
}

// The moves between two places seen that are not a whole number of the drag's steps: moves of
// the program's own against the manager's.
int MovesAgainst(const std::vector<Rect>& places, int stepX, int stepY) {
  int against = 0;
  for (std::size_t i = 1; i < places.size(); ++i) {
    const int dx = places[i].x - places[i - 1].x;
    const int dy = places[i].y - places[i - 1].y;
    const int n = stepX != 0 ? dx / stepX : dy / stepY;
    const bool alongTheDrag = n >= 0 && dx == n * stepX && dy == n * stepY;
    against += alongTheDrag ? 0 : 1;
  }
  return against;
}

// After the manager let it go: it glides on from where it was put, one pixel a tick, the way it
// went before. `watch` was made before the input that let it go, and `from` moves of it came
// before that input: so the first move after it is seen, however late the test reads.
void ExpectGlidesOnFrom(MoveWatch& watch, std::size_t from, const Rect& put, Direction before) {
  const std::vector<Rect>& seen = watch.Take(from + 20);
  ASSERT_GE(seen.size(), from + 20);
  const auto first = seen.begin() + static_cast<std::ptrdiff_t>(from);
  const std::vector<Rect> moves(first, first + 20);
  EXPECT_LE(std::abs(moves.front().x - put.x), 2) << moves.front().x << " from " << put.x;
  EXPECT_LE(std::abs(moves.front().y - put.y), 2) << moves.front().y << " from " << put.y;
  for (std::size_t i = 1; i < moves.size(); ++i) {
    EXPECT_LE(std::abs(moves[i].x - moves[i - 1].x), 1) << "move " << i;
    EXPECT_LE(std::abs(moves[i].y - moves[i - 1].y), 1) << "move " << i;
  }
  const Direction after{Sign(moves.back().x - moves.front().x),
                        Sign(moves.back().y - moves.front().y)};
  EXPECT_EQ(after, before) << "before " << before.x << "," << before.y << ", after " << after.x
                           << "," << after.y;
}

// The windows on show among the root's children: a manager's menu comes and goes among them.
int WindowsShown(XServer& server) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  int shown = 0;
  XQueryTree(server.display(), server.root(), &root, &parent, &children, &count);
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(server.display(), children[i], &attributes) != 0 &&
        attributes.map_state == IsViewable) {
      ++shown;
    }
  }
  if (children != nullptr) {
    XFree(children);
  }
  return shown;
}

// ---- A screen that shrinks under the window ----

class ShrinkingDesktop : public Desktop {
 public:
  ShrinkingDesktop() : Desktop(1280, 1024, ServerKind::XorgDummy) {}
};

// Thrown down and to the right, far into the part of the screen that goes, and the screen
// shrinks to 1024 x 768: the band is now 0..260 by 0..200. Managers that keep windows on the
// screen move it to the edge themselves; with the others it lies far outside. Either way it comes
// back into the band and glides there.
TEST_F(ShrinkingDesktop, TheWindowComesBackIntoItsBandAndGlides) {
  Glider glider(server);
  // Past the manager's own placement, which a busy one may send late, in the middle of the drag.
  WatchMoves(server, glider.window(), 30);
  const Point grab = Grab(glider, 300, 300);
  const auto dragged = [&] {
    server.MovePointer(481 + grab.x, 421 + grab.y);
    server.MovePointer(480 + grab.x, 420 + grab.y);
    return WaitFor([&] { return glider.Geometry().x == 480 && glider.Geometry().y == 420; }, 10s);
  };
  ASSERT_TRUE(dragged() || dragged() || dragged())
      << glider.Geometry().x << "," << glider.Geometry().y;
  ASSERT_TRUE(WaitStopped(glider));
  server.Button(1, false);
  RunOn(server, {"xrandr", "--output", "DUMMY0", "--mode", "1024x768"});

  constexpr int kBandRight = 1024 - kPictureWidth;
  constexpr int kBandBottom = 768 - kPictureHeight;
  const auto inBand = [&](const Rect& r) {
    return r.x >= -1 && r.x <= kBandRight + 1 && r.y >= -1 && r.y <= kBandBottom + 1;
  };
  // Kept at the edge by the manager, it leaves it once the glide has come back that far.
  const auto awayFromTheEdges = [&](const Rect& r) {
    return inBand(r) && r.x < kBandRight - 20 && r.y < kBandBottom - 20;
  };
  EXPECT_TRUE(WaitFor([&] { return awayFromTheEdges(glider.Geometry()); }, 15s))
      << "left at " << glider.Geometry().x << "," << glider.Geometry().y;
  // Some managers report each move twice.
  const std::vector<Rect> moves = WatchMoves(server, glider.window(), 300);
  ASSERT_EQ(moves.size(), 300U);
  int least = 100000;
  int most = -100000;
  for (std::size_t i = 0; i < moves.size(); ++i) {
    EXPECT_TRUE(inBand(moves[i])) << "move " << i << " at " << moves[i].x << "," << moves[i].y;
    if (i > 0) {
      EXPECT_LE(std::abs(moves[i].x - moves[i - 1].x), 1) << "move " << i;
    }
    least = std::min(least, moves[i].x);
    most = std::max(most, moves[i].x);
  }
  EXPECT_GT(most - least, 50) << "it does not glide: " << least << ".." << most;
}

// ---- The window manager moves it ----

// A screen large enough that no edge comes into these tests' glides.
class LargeDesktop : public Desktop {
 public:
  LargeDesktop() : Desktop(1600, 1200) {}
};

struct DragCase {
  const char* name;
  bool retrace;  // back along the glide's own recent path, else across it
};

class I3Drag : public LargeDesktop, public ::testing::WithParamInterface<DragCase> {};

// i3 tells of its Alt+drag by no grab and no crossing, only by the places it puts the window at.
// Retracing the glide's path, those places are ones the program asked for a moment ago.
TEST_P(I3Drag, IsNotFoughtAndTheGlideGoesOnFromTheDrop) {
  if (wm != "i3") {
    GTEST_SKIP() << "i3's Alt+drag";
  }
  Glider glider(server);
  WatchMoves(server, glider.window(), 50);  // past i3's placement of its own
  const Direction before = Heading(server, glider);
  ASSERT_NE(before.x, 0);
  ASSERT_NE(before.y, 0);
  constexpr int kStep = 3;
  const int stepX = (GetParam().retrace ? -before.x : before.x) * kStep;
  const int stepY = -before.y * kStep;

  MoveWatch watch(server, glider.window());
  const Rect aim = glider.Geometry();
  constexpr int kSteps = 30;
  const std::optional<Rect> start =
      ManagerDrag(server, glider, watch, aim.x + 300, aim.y + 300, stepX, stepY, kSteps);
  ASSERT_TRUE(start.has_value());
  // Held still a while, Alt and the button still down: still the manager's.
  usleep(800'000);
  const std::vector<Rect> held = watch.Take();
  ASSERT_GE(held.size(), 10U);
  // A move or two of the program's may have been on its way when the drag began: there and back.
  EXPECT_LE(MovesAgainst(held, stepX, stepY), 4) << "of " << held.size() << " moves while held";
  // Where the manager's last step put it, exactly, and the glide goes on from there.
  const Rect dropped{start->x + stepX * kSteps, start->y + stepY * kSteps, 0, 0};
  EXPECT_EQ(held.back().x, dropped.x);
  EXPECT_EQ(held.back().y, dropped.y);
  server.Button(1, false);
  server.Key("Alt_L", false);
  ExpectGlidesOnFrom(watch, held.size(), dropped, before);
}

INSTANTIATE_TEST_SUITE_P(Paths, I3Drag,
                         ::testing::Values(DragCase{"RetracingTheGlidesPath", true},
                                           DragCase{"AcrossTheGlidesPath", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// openbox's move by keyboard (Alt+Space, M, the arrows) with the pointer far from the window: no
// crossing reaches the window, only the manager's grab of the keyboard and the places it puts the
// window at, one arrow at a time.
TEST_F(LargeDesktop, AKeyboardMoveWithThePointerAwayIsNotFought) {
  if (wm != "openbox") {
    GTEST_SKIP() << "openbox's keyboard move";
  }
  Glider glider(server);
  server.MovePointer(1599, 1199);
  // The client menu acts on the window with the focus.
  server.SendToRoot(glider.window(), "_NET_ACTIVE_WINDOW", {2, CurrentTime});  // as a pager asks
  const Direction before = Heading(server, glider);

  // Each key once the manager has answered the one before: the menu shown, the menu gone (the
  // move begun), the window moved on by the arrow.
  MoveWatch watch(server, glider.window());
  const int menus = WindowsShown(server);
  server.WindowMenu();
  ASSERT_TRUE(WaitFor([&] { return WindowsShown(server) > menus; }, 20s));
  server.Tap("m");
  ASSERT_TRUE(WaitFor([&] { return WindowsShown(server) <= menus; }, 20s));
  const std::optional<Rect> start = HeldStill(server, glider);
  ASSERT_TRUE(start.has_value());
  watch.Clear();
  int rightmost = server.Geometry(server.TopLevel(glider.window())).x;
  for (int i = 0; i < 8; ++i) {
    server.Tap("Right");
    ASSERT_TRUE(WaitFor(
        [&] {
          const std::vector<Rect>& seen = watch.Take();
          return !seen.empty() && seen.back().x > rightmost;
        },
        20s))
        << "arrow " << i;
    rightmost = watch.Take().back().x;
  }
  const std::vector<Rect> moved = watch.Take();
  ASSERT_GE(moved.size(), 4U);
  // Each arrow moves it the same way by the same step, and nothing else moves it.
  const int step = moved[1].x - moved[0].x;
  EXPECT_GT(step, 0);
  EXPECT_LE(MovesAgainst(moved, step, 0), 2) << "of " << moved.size() << " moves";
  server.Tap("Return");
  ExpectGlidesOnFrom(watch, moved.size(), moved.back(), before);
}

// Another client takes the keyboard while the window has the focus, gives the focus to a window
// of its own and lets go: the end of that grab is told to the new focus, not to the window, which
// glides on all the same once left alone, the way it went.
TEST_F(Desktop, AKeyboardGrabThatMovesTheFocusOnLetsItGlideOn) {
  Glider glider(server);
  ::Display* display = server.display();
  const Window other = XCreateSimpleWindow(display, server.root(), 0, 0, 100, 100, 0, 0, 0);
  XMapWindow(display, other);
  XSync(display, False);
  ASSERT_TRUE(WaitFor([&] {
    XSetInputFocus(display, glider.window(), RevertToPointerRoot, CurrentTime);
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus == glider.window();
  }));
  const Direction before = Heading(server, glider);
  // Watched from before the grab: every move it makes from here on is seen.
  MoveWatch watch(server, glider.window());
  const Rect put = glider.Geometry();
  ASSERT_EQ(XGrabKeyboard(display, server.root(), False, GrabModeAsync, GrabModeAsync, CurrentTime),
            GrabSuccess);
  XSetInputFocus(display, other, RevertToPointerRoot, CurrentTime);
  XUngrabKeyboard(display, CurrentTime);
  XSync(display, False);
  ExpectGlidesOnFrom(watch, 0, put, before);
  XDestroyWindow(display, other);
  XSync(display, False);
}

// The manager holds the window for 4 s (Alt and the button down over it, the pointer still): the
// glide does not go on unseen meanwhile, so it comes out the way it went in, from where it was.
// Under the default screen the hidden glide would have turned off an edge on the way.
TEST_F(Desktop, HeldByTheManagerForSecondsItComesOutTheWayItWentIn) {
  if (wm != "openbox" && wm != "icewm" && wm != "i3") {
    GTEST_SKIP() << "no window manager here holds it by Alt+press";
  }
  Glider glider(server);
  WatchMoves(server, glider.window(), 30);
  const Direction before = Heading(server, glider);
  const Rect aim = glider.Geometry();
  server.MovePointer(aim.x + 200, aim.y + 200);
  server.Key("Alt_L", true);
  server.Button(1, true);
  // Where the manager took it: the program has stopped gliding it.
  const std::optional<Rect> pressed = HeldStill(server, glider);
  ASSERT_TRUE(pressed.has_value());
  usleep(4'000'000);
  const Rect held = glider.Geometry();
  EXPECT_LE(std::abs(held.x - pressed->x), 3);
  EXPECT_LE(std::abs(held.y - pressed->y), 3);
  MoveWatch watch(server, glider.window());
  server.Button(1, false);
  server.Key("Alt_L", false);
  ExpectGlidesOnFrom(watch, 0, held, before);
}

}  // namespace
}  // namespace glider::e2e
