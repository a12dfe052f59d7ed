// The fixture of the end-to-end tests: a private X server under the window manager the suite runs
// under, and the ways the tests watch and drive the program's window.
#pragma once

// GoogleTest comes before the X headers, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "harness.hpp"

namespace glider::e2e {

inline constexpr int kScreenWidth = 1280;
inline constexpr int kScreenHeight = 800;
inline constexpr int kPictureWidth = 764;
inline constexpr int kPictureHeight = 568;

class Desktop : public ::testing::Test {
 public:
  explicit Desktop(int width = kScreenWidth, int height = kScreenHeight,
                   ServerKind kind = ServerKind::Xvfb)
      : server(kind, width, height) {
    server.StartWindowManager(wm);
  }

  // Waits until the window stands at (x, y).
  bool WaitAt(Glider& glider, int x, int y) {
    return WaitFor([&] {
      const Rect r = glider.Geometry();
      return r.x == x && r.y == y;
    });
  }

  // Waits until the window has stopped: a press takes its time to reach the program when the
  // window manager sees it first.
  bool WaitStopped(Glider& glider) {
    return WaitFor([&] { return StaysStill(glider, 60ms); });
  }

  struct Point {
    int x, y;
  };
  // Presses the left button over the window, about (x, y) from its corner, and waits until it
  // holds still. Returns the point of the picture that was grabbed: the window may have moved on
  // a little before the press reached it.
  Point Grab(Glider& glider, int x, int y) {
    const Rect before = glider.Geometry();
    const Point pointer{before.x + x, before.y + y};
    server.MovePointer(pointer.x, pointer.y);
    server.Button(1, true);
    EXPECT_TRUE(WaitStopped(glider));
    const Rect held = glider.Geometry();
    return {pointer.x - held.x, pointer.y - held.y};
  }

  // Holds for a while and says whether the window stayed where it was meanwhile.
  bool StaysStill(Glider& glider, std::chrono::milliseconds time = 400ms) {
    const Rect before = glider.Geometry();
    return !WaitFor([&] { return glider.Geometry() != before; }, time);
  }

  // icewm answers a move past the screen's edge with the edge.
  bool KeepsWindowsOnScreen() const { return wm == "icewm"; }

  const std::string wm = WindowManagerUnderTest();
  XServer server;
};

// Titled "Form1", at the picture's size, some way along a diagonal from the centre (it glides from
// the first tick on), and with no frame: what stands among the root's children is exactly the
// picture. Both are read with the server held, so that no move falls between the two.
inline void ExpectBorderlessCentredAtThePicturesSize(XServer& server, Glider& glider) {
  const Rect r = glider.Geometry();
  EXPECT_EQ(server.Text(glider.window(), "WM_NAME"), "Form1");
  EXPECT_EQ(r.width, kPictureWidth);
  EXPECT_EQ(r.height, kPictureHeight);
  const int dx = std::abs(r.x - (kScreenWidth - kPictureWidth) / 2);
  const int dy = std::abs(r.y - (kScreenHeight - kPictureHeight) / 2);
  EXPECT_LE(dx, 60);
  EXPECT_LE(std::abs(dx - dy), 1);
  XGrabServer(server.display());
  EXPECT_EQ(server.Geometry(server.TopLevel(glider.window())), glider.Geometry());
  XUngrabServer(server.display());
}

// Every move the server carries out, as the window's top-level window reports it.
inline std::vector<Rect> WatchMoves(XServer& server, Window window, std::size_t count) {
  Window top = server.TopLevel(window);
  XSelectInput(server.display(), top, StructureNotifyMask);
  // Reports still queued from an earlier watch are old moves: under load a watch stops reading
  // with many of them in the queue. Once the server has answered, every report sent before the
  // selection took effect is in the queue, and goes.
  XSync(server.display(), False);
  XEvent stale;
  while (XCheckTypedWindowEvent(server.display(), top, ConfigureNotify, &stale)) {
  }
  std::vector<Rect> moves;
  WaitFor(
      [&] {
        while (moves.size() < count && XPending(server.display()) > 0) {
          XEvent event;
          XNextEvent(server.display(), &event);
          if (event.type == ConfigureNotify && event.xconfigure.window == top) {
            moves.push_back({event.xconfigure.x, event.xconfigure.y, event.xconfigure.width,
                             event.xconfigure.height});
          }
        }
        return moves.size() >= count;
      },
      20s);
  XSelectInput(server.display(), top, NoEventMask);
  return moves;
}

}  // namespace glider::e2e
