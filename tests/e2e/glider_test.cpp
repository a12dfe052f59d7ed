// The real program on a quiet desktop: how it looks, glides, follows a drag and closes.
// GoogleTest comes before the X headers, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <X11/Xutil.h>
#include <csignal>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "desktop_fixture.hpp"

namespace glider::e2e {
namespace {

TEST_F(Desktop, AppearsBorderlessCentredAboveAndOffTheTaskBar) {
  Glider glider(server);
  ExpectBorderlessCentredAtThePicturesSize(server, glider);
  const std::vector<Atom> state = server.AtomsOf(glider.window(), "_NET_WM_STATE");
  for (const char* wanted : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR"}) {
    EXPECT_NE(std::find(state.begin(), state.end(), server.atom(wanted)), state.end()) << wanted;
  }
}

TEST_F(Desktop, ShowsThePictureOneToOne) {
  Glider glider(server);
  const Picture picture = EmbeddedPicture();
  // What the screen shows where the window stands, with the server held so that it cannot move
  // meanwhile (a window's own contents are not always where it is drawn: Wine's are not). A
  // program that paints for itself may take a moment to first do so.
  int wrong = -1;
  const auto matches = [&] {
    XGrabServer(server.display());
    const Rect r = glider.Geometry();
    XImage* image = XGetImage(server.display(), server.root(), r.x, r.y, kPictureWidth,
                              kPictureHeight, AllPlanes, ZPixmap);
    XUngrabServer(server.display());
    if (image == nullptr) {
      return false;
    }
    wrong = 0;
    for (int y = 0; y < kPictureHeight; ++y) {
      for (int x = 0; x < kPictureWidth; ++x) {
        const std::uint32_t want = picture.argb[static_cast<std::size_t>(y) * kPictureWidth + x];
        wrong += (XGetPixel(image, x, y) & 0xFFFFFFU) != (want & 0xFFFFFFU) ? 1 : 0;
      }
    }
    XDestroyImage(image);
    return wrong == 0;
  };
  EXPECT_TRUE(WaitFor(matches)) << wrong << " pixels differ from the picture's";
}

TEST_F(Desktop, GlidesDiagonallyOnePixelAtATime) {
  Glider glider(server);
  const std::vector<Rect> moves = WatchMoves(server, glider.window(), 200);
  ASSERT_EQ(moves.size(), 200U);
  int stepsX = 0;
  int stepsY = 0;
  for (std::size_t i = 1; i < moves.size(); ++i) {
    const int dx = moves[i].x - moves[i - 1].x;
    const int dy = moves[i].y - moves[i - 1].y;
    // A tick's writes of Left and Top are one move, one pixel on each axis; where icewm keeps
    // the window on the screen, the axis at the edge stays.
    const bool xAtEdge = moves[i].x == 0 || moves[i].x == kScreenWidth - kPictureWidth;
    const bool yAtEdge = moves[i].y == 0 || moves[i].y == kScreenHeight - kPictureHeight;
    const bool clamped = KeepsWindowsOnScreen();
    ASSERT_EQ(std::abs(dx), clamped && xAtEdge && dx == 0 ? 0 : 1) << "move " << i;
    ASSERT_EQ(std::abs(dy), clamped && yAtEdge && dy == 0 ? 0 : 1) << "move " << i;
    stepsX += std::abs(dx);
    stepsY += std::abs(dy);
  }
  EXPECT_LE(std::abs(stepsX - stepsY), 2);
}

class SmallDesktop : public Desktop {
 public:
  // A band of 36 x 32 pixels: the window reaches every edge within a second.
  SmallDesktop() : Desktop(kPictureWidth + 36, kPictureHeight + 32) {}
};

TEST_F(SmallDesktop, BouncesInsideTheBandWithOnePixelOvershoot) {
  Glider glider(server);
  const std::vector<Rect> moves = WatchMoves(server, glider.window(), 400);
  ASSERT_EQ(moves.size(), 400U);
  const auto [minX, maxX] =
      std::minmax_element(moves.begin(), moves.end(), [](Rect a, Rect b) { return a.x < b.x; });
  const auto [minY, maxY] =
      std::minmax_element(moves.begin(), moves.end(), [](Rect a, Rect b) { return a.y < b.y; });
  // icewm keeps windows on the screen: the pixel beyond each edge is not shown there, yet the
  // window turns back all the same.
  const int overshoot = KeepsWindowsOnScreen() ? 0 : 1;
  EXPECT_EQ(minX->x, -overshoot);
  EXPECT_EQ(maxX->x, 36 + overshoot);
  EXPECT_EQ(minY->y, -overshoot);
  EXPECT_EQ(maxY->y, 32 + overshoot);
}

class TinyDesktop : public Desktop {
 public:
  TinyDesktop() : Desktop(640, 480) {}
};

TEST_F(TinyDesktop, PictureLargerThanTheScreenKeepsItsSizeAndAlternates) {
  Glider glider(server);
  EXPECT_EQ(glider.Geometry().width, kPictureWidth);
  EXPECT_EQ(glider.Geometry().height, kPictureHeight);
  if (KeepsWindowsOnScreen()) {
    GTEST_SKIP() << wm << " does not let a window stand where it would stick out of the screen";
  }
  // Some managers place a window that does not fit the screen anew a moment after it shows;
  // it stays where they put it, so the moves are watched once it has settled there.
  std::vector<Rect> moves;
  std::set<int> xs;
  std::set<int> ys;
  WaitFor([&] {
    moves = WatchMoves(server, glider.window(), 40);
    xs.clear();
    ys.clear();
    for (const Rect& move : moves) {
      xs.insert(move.x);
      ys.insert(move.y);
    }
    return xs.size() <= 2 && ys.size() <= 2;
  });
  ASSERT_EQ(moves.size(), 40U);
  for (const Rect& move : moves) {
    EXPECT_EQ(move.width, kPictureWidth);
    EXPECT_EQ(move.height, kPictureHeight);
  }
  // Outside its band at every position, it turns on every tick: two places one pixel apart.
  EXPECT_EQ(xs.size(), 2U);
  EXPECT_EQ(ys.size(), 2U);
  EXPECT_EQ(*xs.rbegin() - *xs.begin(), 1);
  EXPECT_EQ(*ys.rbegin() - *ys.begin(), 1);
}

TEST_F(Desktop, DragFollowsThePointerAndStopsStrictlyInsideTheScreen) {
  Glider glider(server);
  const Point grab = Grab(glider, 100, 80);
  // Brings the grabbed point to where the window's corner is then to be at (left, top).
  const auto dragTo = [&](int left, int top) { server.MovePointer(left + grab.x, top + grab.y); };
  const int maxLeft = kScreenWidth - kPictureWidth;
  const int maxTop = kScreenHeight - kPictureHeight;

  dragTo(3, 50);
  EXPECT_TRUE(WaitAt(glider, 3, 50));
  dragTo(1, 50);
  EXPECT_TRUE(WaitAt(glider, 1, 50));
  // Left 0 and beyond are refused; the other axis still follows.
  dragTo(0, 60);
  EXPECT_TRUE(WaitAt(glider, 1, 60));
  dragTo(-20, 70);
  EXPECT_TRUE(WaitAt(glider, 1, 70));
  dragTo(maxLeft - 1, maxTop - 1);
  EXPECT_TRUE(WaitAt(glider, maxLeft - 1, maxTop - 1));
  dragTo(maxLeft, 100);
  EXPECT_TRUE(WaitAt(glider, maxLeft - 1, 100));
  dragTo(200, maxTop);
  EXPECT_TRUE(WaitAt(glider, 200, 100));
  // Back inside the range, it jumps to the pointer again.
  dragTo(300, 120);
  EXPECT_TRUE(WaitAt(glider, 300, 120));
  server.Button(1, false);
}

// A window standing at the edge, where a drag may not put it, follows a drag from there.
TEST_F(Desktop, ADragFromTheTopEdgeFollowsThePointer) {
  Glider glider(server);
  ASSERT_NO_FATAL_FAILURE(StandAt(glider, 100, 0));
  const Point grab = Grab(glider, 50, 50);
  server.MovePointer(200 + grab.x, 150 + grab.y);
  EXPECT_TRUE(WaitAt(glider, 200, 150));
  server.Button(1, false);
}

TEST_F(Desktop, ThrownItGlidesTheDragsWayAndAnAxisWithoutDragStaysStill) {
  Glider glider(server);
  const Point grab = Grab(glider, 50, 50);
  const Rect r = glider.Geometry();
  for (int i = 1; i <= 10; ++i) {
    server.MovePointer(r.x + grab.x - 3 * i, r.y + grab.y);  // to the left only
  }
  ASSERT_TRUE(WaitAt(glider, r.x - 30, r.y));
  ASSERT_TRUE(HeldStill(server, glider).has_value());  // a tick has seen where the drag ended
  server.Button(1, false);
  EXPECT_TRUE(WaitFor([&] { return glider.Geometry().x < r.x - 60; }));
  EXPECT_EQ(glider.Geometry().y, r.y);
}

TEST_F(Desktop, StillClickStopsIt) {
  Glider glider(server);
  Press(glider, 200, 200);
  server.Button(1, false);
  EXPECT_TRUE(StaysStill(glider));
}

TEST_F(Desktop, DoubleClickEndsItWithSuccess) {
  Glider glider(server);
  const Rect r = glider.Geometry();
  server.Click(r.x + 300, r.y + 300);
  server.Click(r.x + 300, r.y + 300);
  EXPECT_EQ(glider.process().WaitExit(), 0);
}

TEST_F(Desktop, WindowManagersCloseEndsItWithSuccess) {
  Glider glider(server);
  server.SendDeleteWindow(glider.window());
  EXPECT_EQ(glider.process().WaitExit(), 0);
}

TEST_F(Desktop, SignalsEndItWithSuccess) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    Glider glider(server);
    glider.process().Signal(signal);
    EXPECT_EQ(glider.process().WaitExit(), 0) << signal;
  }
}

TEST_F(Desktop, KilledServerEndsItWithAMessageAndFailure) {
  Glider glider(server);
  server.Kill();
  EXPECT_EQ(glider.process().WaitExit(), 1);
  EXPECT_EQ(glider.process().Stderr(), "glider: lost the connection to the X server\n");
}

TEST(NoDisplay, EndsWithAMessageAndFailure) {
  Process glider({GLIDER_BINARY}, "");
  EXPECT_EQ(glider.WaitExit(), 1);
  EXPECT_EQ(glider.Stderr(), "glider: DISPLAY is not set\n");
}

}  // namespace
}  // namespace glider::e2e
