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

// Every place the window's top-level takes, as the server reports it, while a test acts.
class Places {
 public:
  Places(XServer& server, Window window) : server_(server), top_(server.TopLevel(window)) {
    XSelectInput(server_.display(), top_, StructureNotifyMask);
    XSync(server_.display(), False);
  }
  ~Places() { XSelectInput(server_.display(), top_, NoEventMask); }
  Places(const Places&) = delete;
  Places& operator=(const Places&) = delete;

  // Reads what has come; returns every place seen so far.
  const std::vector<Rect>& Take() {
    XSync(server_.display(), False);
    while (XPending(server_.display()) > 0) {
      XEvent event;
      XNextEvent(server_.display(), &event);
      if (event.type == ConfigureNotify && event.xconfigure.window == top_) {
        seen_.push_back({event.xconfigure.x, event.xconfigure.y, 0, 0});
      }
    }
    return seen_;
  }
  void Clear() {
    Take();
    seen_.clear();
  }

 private:
  XServer& server_;
  Window top_;
  std::vector<Rect> seen_;
};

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
// went before.
void ExpectGlidesOnFrom(XServer& server, Glider& glider, const Rect& put, Direction before) {
  const std::vector<Rect> moves = WatchMoves(server, glider.window(), 20);
  ASSERT_EQ(moves.size(), 20U);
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
    return WaitFor([&] { return glider.Geometry().x == 480 && glider.Geometry().y == 420; }, 2s);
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

  Places places(server, glider.window());
  const Rect start = glider.Geometry();
  const int x = start.x + 300;
  const int y = start.y + 300;
  server.MovePointer(x, y);
  server.Key("Alt_L", true);
  server.Button(1, true);
  usleep(30'000);
  places.Clear();
  for (int i = 1; i <= 30; ++i) {
    server.MovePointer(x + stepX * i, y + stepY * i);
    usleep(10'000);
    places.Take();
  }
  // Held still a while, Alt and the button still down: still the manager's.
  usleep(800'000);
  const std::vector<Rect>& held = places.Take();
  ASSERT_GE(held.size(), 10U);
  // A move or two of the program's may have been on its way when the drag began: there and back.
  EXPECT_LE(MovesAgainst(held, stepX, stepY), 4) << "of " << held.size() << " moves while held";
  server.Button(1, false);
  server.Key("Alt_L", false);
  const Rect dropped = glider.Geometry();
  EXPECT_EQ(dropped.x, held.back().x);
  EXPECT_EQ(dropped.y, held.back().y);
  ExpectGlidesOnFrom(server, glider, dropped, before);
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
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = glider.window();
  event.xclient.message_type = server.atom("_NET_ACTIVE_WINDOW");
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // as a pager asks
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(server.display(), server.root(), False,
             SubstructureNotifyMask | SubstructureRedirectMask, &event);
  XSync(server.display(), False);
  const Direction before = Heading(server, glider);

  Places places(server, glider.window());
  server.WindowMenu();
  usleep(200'000);
  server.Tap("m");
  usleep(200'000);
  places.Clear();
  for (int i = 0; i < 8; ++i) {
    server.Tap("Right");
    usleep(150'000);
    places.Take();
  }
  const std::vector<Rect>& moved = places.Take();
  ASSERT_GE(moved.size(), 4U);
  // Each arrow moves it the same way by the same step, and nothing else moves it.
  const int step = moved[1].x - moved[0].x;
  EXPECT_GT(step, 0);
  EXPECT_LE(MovesAgainst(moved, step, 0), 2) << "of " << moved.size() << " moves";
  server.Tap("Return");
  const Rect put = glider.Geometry();
  EXPECT_EQ(put.x, moved.back().x);
  EXPECT_EQ(put.y, moved.back().y);
  ExpectGlidesOnFrom(server, glider, put, before);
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
  ASSERT_EQ(XGrabKeyboard(display, server.root(), False, GrabModeAsync, GrabModeAsync, CurrentTime),
            GrabSuccess);
  XSetInputFocus(display, other, RevertToPointerRoot, CurrentTime);
  XUngrabKeyboard(display, CurrentTime);
  XSync(display, False);
  const Rect put = glider.Geometry();
  ExpectGlidesOnFrom(server, glider, put, before);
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
  const Rect pressed = glider.Geometry();
  server.MovePointer(pressed.x + 200, pressed.y + 200);
  server.Key("Alt_L", true);
  server.Button(1, true);
  usleep(4'000'000);
  const Rect held = glider.Geometry();
  EXPECT_LE(std::abs(held.x - pressed.x), 3);
  EXPECT_LE(std::abs(held.y - pressed.y), 3);
  server.Button(1, false);
  server.Key("Alt_L", false);
  ExpectGlidesOnFrom(server, glider, held, before);
}

}  // namespace
}  // namespace glider::e2e
