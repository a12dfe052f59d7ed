// The fixture of the end-to-end tests: a private X server under the window manager the suite runs
// under, and the ways the tests watch and drive the program's window.
#pragma once

// GoogleTest comes before the X headers, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "harness.hpp"

namespace glider::e2e {

inline constexpr int kScreenWidth = 1280;
inline constexpr int kScreenHeight = 800;
inline constexpr int kPictureWidth = 764;
inline constexpr int kPictureHeight = 568;

// Whether the window is mapped and all its ancestors are.
inline bool Viewable(XServer& server, Window window) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(server.display(), window, &attributes) != 0 &&
         attributes.map_state == IsViewable;
}

// A connection of the tests' own for asking the window manager and the program whether they have
// caught up, apart from the main one: what it selects and reads never mixes with the watches
// there. Made for one wait and closed after it, so a test that kills the server later leaves
// none of these to break.
class Prober {
 public:
  explicit Prober(XServer& server) : display_(XOpenDisplay(server.name().c_str())) {
    if (display_ == nullptr) {
      throw std::runtime_error("cannot connect to " + server.name());
    }
    root_ = DefaultRootWindow(display_);
    probe_ = XCreateWindow(display_, root_, 0, 0, 1, 1, 0, CopyFromParent, InputOnly,
                           CopyFromParent, 0, nullptr);
    XSelectInput(display_, probe_, StructureNotifyMask);
    // The program answers a ping to the root, for those that select its substructure.
    XSelectInput(display_, root_, SubstructureNotifyMask);
    XSync(display_, False);
  }
  ~Prober() { XCloseDisplay(display_); }
  Prober(const Prober&) = delete;
  Prober& operator=(const Prober&) = delete;

  // The window manager has handled every request and event that reached it before this call,
  // the presses it takes first and the moves the program asked for among them: it handles them
  // in order, and the move of an unmapped window of ours is one it has to pass on (with no
  // manager, the server carries it out itself).
  bool ManagerCaughtUp() {
    x_ = 1 - x_;
    XMoveWindow(display_, probe_, x_, 0);
    return Await([&](const XEvent& e) {
      return e.type == ConfigureNotify && e.xconfigure.window == probe_ && e.xconfigure.x == x_;
    });
  }

  // Whether the program's window takes pings (_NET_WM_PING).
  bool TakesPings(Window window) {
    Atom* protocols = nullptr;
    int count = 0;
    bool takes = false;
    if (XGetWMProtocols(display_, window, &protocols, &count) != 0) {
      const Atom ping = XInternAtom(display_, "_NET_WM_PING", False);
      takes = std::find(protocols, protocols + count, ping) != protocols + count;
      XFree(protocols);
    }
    return takes;
  }

  // The program has read every event that reached it before this call: it answers a ping in
  // the order its events came.
  bool Pinged(Window window) {
    const Atom protocols = XInternAtom(display_, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display_, "_NET_WM_PING", False);
    const long token = ++token_;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping);
    event.xclient.data.l[1] = token;  // where a manager puts its time: ours tells our answers
    event.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(display_, window, False, NoEventMask, &event);
    return Await([&](const XEvent& e) {
      return e.type == ClientMessage && e.xclient.message_type == protocols &&
             e.xclient.format == 32 && static_cast<Atom>(e.xclient.data.l[0]) == ping &&
             e.xclient.data.l[1] == token;
    });
  }

 private:
  template <class Matches>
  bool Await(Matches matches) {
    XFlush(display_);
    return WaitFor(
        [&] {
          while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (matches(event)) {
              return true;
            }
          }
          return false;
        },
        20s);
  }

  ::Display* display_;
  Window root_ = 0;
  Window probe_ = 0;
  int x_ = 0;
  inline static long token_ = 0x6c000000;
};

// Waits until nothing moves the window any more: the program no longer glides it and the
// manager has made every move asked of it. Returns where it then stands.
//
// Each round waits for the manager to catch up (a press it takes first has then been passed on
// to the program), for the program's answer to a ping (it has then read that press) and for the
// manager again (the moves the program asked for before answering have then been made). The
// program's loop reads its events, ticks, reads them again and only then sleeps until the next
// tick: so between the answers of any three rounds in a row it has ticked, and a tick while it
// glides is a move. Four rounds with the window at one place therefore show it held, however a
// stall of the program, the manager or the server falls: a slow machine only takes more rounds.
// The rounds are two ticks apart, so that a toolkit that answers pings while it waits for its
// timer (Wine, GNUstep) has reached a timer in between too; and so, while a button is held, a
// tick has come after every event the program had read before the first round (a drag's end).
inline std::optional<Rect> HeldStill(XServer& server, Glider& glider,
                                     std::chrono::milliseconds deadline = 60s) {
  Prober prober(server);
  if (!prober.TakesPings(glider.window())) {
    ADD_FAILURE() << "the window takes no pings: nothing tells when the program has read an event";
    return std::nullopt;
  }
  std::optional<Rect> first;
  int rounds = 0;
  const bool held = WaitFor(
      [&] {
        if (!prober.ManagerCaughtUp() || !prober.Pinged(glider.window()) ||
            !prober.ManagerCaughtUp()) {
          return false;
        }
        const Rect now = glider.Geometry();
        rounds = first == now ? rounds + 1 : 1;
        if (rounds == 1) {
          first = now;
        }
        if (rounds >= 4) {
          return true;
        }
        std::this_thread::sleep_for(20ms);
        return false;
      },
      deadline);
  return held ? first : std::nullopt;
}

// Every move the server carries out from the moment the watch is made, as the window's top-level
// window reports it: made before an input, it sees every move that input brings. One at a time:
// a second watch on the same window would take the first one's reports.
class MoveWatch {
 public:
  MoveWatch(XServer& server, Window window) : server_(server), top_(server.TopLevel(window)) {
    ::Display* display = server_.display();
    XSelectInput(display, top_, StructureNotifyMask);
    // Reports still queued from an earlier watch are old moves: under load a watch stops reading
    // with many of them in the queue. Once the server has answered, every report sent before the
    // selection took effect is in the queue, and goes.
    XSync(display, False);
    XEvent stale;
    while (XCheckTypedWindowEvent(display, top_, ConfigureNotify, &stale)) {
    }
  }
  ~MoveWatch() {
    if (server_.display() != nullptr) {
      XSelectInput(server_.display(), top_, NoEventMask);
    }
  }
  MoveWatch(const MoveWatch&) = delete;
  MoveWatch& operator=(const MoveWatch&) = delete;

  // Reads what has come; every move seen so far.
  const std::vector<Rect>& Take() {
    ::Display* display = server_.display();
    XSync(display, False);
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == ConfigureNotify && event.xconfigure.window == top_) {
        seen_.push_back({event.xconfigure.x, event.xconfigure.y, event.xconfigure.width,
                         event.xconfigure.height});
      }
    }
    return seen_;
  }
  // Waits until there are `count` moves; fewer only past the deadline.
  const std::vector<Rect>& Take(std::size_t count, std::chrono::milliseconds deadline = 20s) {
    WaitFor([&] { return Take().size() >= count; }, deadline);
    return seen_;
  }
  // Waits until the last move seen puts the window at (x, y).
  bool WaitAt(int x, int y, std::chrono::milliseconds deadline = 20s) {
    return WaitFor(
        [&] {
          const std::vector<Rect>& seen = Take();
          return !seen.empty() && seen.back().x == x && seen.back().y == y;
        },
        deadline);
  }
  // Forgets the moves seen so far.
  void Clear() {
    Take();
    seen_.clear();
  }

 private:
  XServer& server_;
  Window top_;
  std::vector<Rect> seen_;
};

class Desktop : public ::testing::Test {
 public:
  explicit Desktop(int width = kScreenWidth, int height = kScreenHeight,
                   ServerKind kind = ServerKind::Xvfb)
      : server(kind, width, height) {
    server.StartWindowManager(wm);
    // The test before ended its programs and its X server; under Wine its desktop may still be
    // ending.
    EXPECT_TRUE(WineDesktopGone()) << "the Wine desktop of the test before is still there";
  }

  // Waits until the window stands at (x, y); else says where it stands.
  ::testing::AssertionResult WaitAt(Glider& glider, int x, int y) {
    Rect r{};
    if (WaitFor([&] {
          r = glider.Geometry();
          return r.x == x && r.y == y;
        })) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "the window stands at " << r.x << "," << r.y << ", not at " << x << "," << y;
  }

  // Waits until the window has stopped: the program no longer glides it and the manager has
  // carried out every move it was asked for (HeldStill).
  bool WaitStopped(Glider& glider) { return HeldStill(server, glider).has_value(); }

  struct Point {
    int x, y;
  };
  // Presses the left button over the window, about (x, y) from its corner, and waits until the
  // press has stopped it. Returns where the pointer is and where the window then stands.
  std::pair<Point, Rect> Press(Glider& glider, int x, int y) {
    const Rect before = glider.Geometry();
    const Point pointer{before.x + x, before.y + y};
    server.MovePointer(pointer.x, pointer.y);
    server.Button(1, true);
    const std::optional<Rect> held = HeldStill(server, glider);
    EXPECT_TRUE(held.has_value()) << "the press did not stop it";
    return {pointer, held.value_or(glider.Geometry())};
  }

  // Grabs the window about (x, y) from its corner for a drag. Returns the point of the picture
  // the program holds under the pointer: mostly the pointer's place from where the press stopped
  // the window, which may have moved on a little before the press reached it. But under fluxbox
  // a tick's move can be on its way behind the press, which fluxbox's click-to-focus grab holds
  // until it passes the press on: where that takes longer than the second the program waits for
  // an answer, the program takes the move for lost and holds the point under the pointer where
  // the window stood, and the move lands after. So the drag's first step tells: the pointer goes
  // a pixel and back, which puts the window where the program holds that point under the
  // pointer. The step goes towards the nearer edge: a window standing at an edge, where a drag
  // may not put it, stays there both ways. The reading then is the first one, or that one tick
  // (a pixel on each axis) back.
  Point Grab(Glider& glider, int x, int y) {
    const auto [pointer, pressed] = Press(glider, x, y);
    const Rect screen = server.Geometry(server.root());
    const int stepX = 2 * pressed.x < screen.width - pressed.width ? -1 : 1;
    const int stepY = 2 * pressed.y < screen.height - pressed.height ? -1 : 1;
    server.MovePointer(pointer.x + stepX, pointer.y + stepY);
    server.MovePointer(pointer.x, pointer.y);
    const std::optional<Rect> held = HeldStill(server, glider);
    EXPECT_TRUE(held.has_value()) << "the window did not come to rest under the pointer";
    const Rect at = held.value_or(glider.Geometry());
    const int offX = std::abs(at.x - pressed.x);
    const int offY = std::abs(at.y - pressed.y);
    EXPECT_TRUE(offX == offY && offX <= 1)
        << "held at " << at.x << "," << at.y << ", pressed at " << pressed.x << "," << pressed.y;
    return {pointer.x - at.x, pointer.y - at.y};
  }

  // Holds for a while and says whether the window stayed where it was meanwhile.
  bool StaysStill(Glider& glider, std::chrono::milliseconds time = 400ms) {
    const Rect before = glider.Geometry();
    return !WaitFor([&] { return glider.Geometry() != before; }, time);
  }

  // Stops it with a still click, then has another client put it at (x, y), and waits until it
  // stands there.
  void StandAt(Glider& glider, int x, int y) {
    Press(glider, 100, 100);
    server.Button(1, false);
    ASSERT_TRUE(StaysStill(glider));
    XMoveWindow(server.display(), glider.window(), x, y);
    XSync(server.display(), False);
    ASSERT_TRUE(WaitAt(glider, x, y));
  }

  // icewm answers a move past the screen's edge with the edge.
  bool KeepsWindowsOnScreen() const { return wm == "icewm"; }

  const std::string wm = WindowManagerUnderTest();
  XServer server;
};

// The window manager's move by Alt+drag: Alt and the left button pressed at (x, y), then the
// pointer moved `steps` times by (stepX, stepY), with `watch` (made before) seeing every place.
// The drag begins once the manager has the window and the program no longer glides it, so from
// then on only the manager moves it. Returns the manager's own start (it counts from where the
// window stood when it took the press, which under load can be some ticks along the glide from
// where it stands now): its answer to a step less the steps so far, taken once two answers in a
// row lie as many steps apart as were made between them. The first move it reports can be one it
// owed the program from before the press (mutter, under load, applies it late), a step behind.
// Every later step is waited for until the manager reports the window at the start plus the
// steps so far. Managers begin a drag only past a threshold of their own (openbox: 8 pixels): a
// step answered by no move once the manager has caught up with it is one it has not begun with.
inline std::optional<Rect> ManagerDrag(XServer& server, Glider& glider, MoveWatch& watch, int x,
                                       int y, int stepX, int stepY, int steps) {
  const Window top = server.TopLevel(glider.window());
  server.MovePointer(x, y);
  server.Key("Alt_L", true);
  server.Button(1, true);
  if (!HeldStill(server, glider)) {
    ADD_FAILURE() << "the window did not stop under the manager's press";
    return std::nullopt;
  }
  watch.Clear();
  Prober prober(server);
  std::optional<Rect> start;
  std::optional<Rect> answer;  // the manager's last answer while the start is not known, and
  int answeredStep = 0;        // the step it answered
  for (int i = 1; i <= steps; ++i) {
    const std::size_t before = start ? 0 : watch.Take().size();
    server.MovePointer(x + stepX * i, y + stepY * i);
    if (!start) {
      const auto answered = [&] { return watch.Take().size() > before; };
      if (i < steps ? !prober.ManagerCaughtUp() || !answered() : !WaitFor(answered, 20s)) {
        continue;
      }
      const Rect now = watch.Take().back();
      const int made = i - answeredStep;
      if (!answer || now.x - answer->x != stepX * made || now.y - answer->y != stepY * made) {
        answer = now;
        answeredStep = i;
        continue;
      }
      start = Rect{now.x - stepX * i, now.y - stepY * i, now.width, now.height};
    }
    if (!watch.WaitAt(start->x + stepX * i, start->y + stepY * i)) {
      const Rect r = server.Geometry(top);
      ADD_FAILURE() << "step " << i << " from " << start->x << "," << start->y << ": at " << r.x
                    << "," << r.y;
      return std::nullopt;
    }
  }
  if (!start) {
    ADD_FAILURE() << "the manager did not move it";
  }
  return start;
}

// Titled "Form1", at the picture's size, some way along a diagonal from the centre (it glides from
// the first tick on), and with no frame: what stands among the root's children is exactly the
// picture. Both are read with the server held, so that no move falls between the two.
inline void ExpectBorderlessCentredAtThePicturesSize(XServer& server, Glider& glider) {
  const Rect r = glider.Geometry();
  EXPECT_EQ(server.Text(glider.window(), "WM_NAME"), "Form1");
  EXPECT_EQ(r.width, kPictureWidth);
  EXPECT_EQ(r.height, kPictureHeight);
  // Some way along a diagonal from the centre: both axes as many ticks from it (within one), a
  // turn at an edge included, since a slow first look may come after one, and no more ticks than
  // have passed since the start. From the centre an axis went either way: straight on to where
  // it is, or there and back from the end of its band (one pixel beyond it).
  const auto ticks = [](int at, int centre, int bandEnd) {
    return std::vector<long>{std::abs(at - centre), 2 * (bandEnd + 1) - centre - at,
                             centre + at + 2};
  };
  const std::vector<long> across =
      ticks(r.x, (kScreenWidth - kPictureWidth) / 2, kScreenWidth - kPictureWidth);
  const std::vector<long> down =
      ticks(r.y, (kScreenHeight - kPictureHeight) / 2, kScreenHeight - kPictureHeight);
  const long passed = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - glider.began())
                          .count() /
                      10;
  EXPECT_TRUE(std::any_of(across.begin(), across.end(),
                          [&](long t) {
                            return t >= 0 && t <= passed + 1 &&
                                   std::any_of(down.begin(), down.end(),
                                               [&](long u) { return std::abs(t - u) <= 1; });
                          }))
      << "first seen at " << r.x << "," << r.y << ", " << passed << " ticks after the start";
  XGrabServer(server.display());
  EXPECT_EQ(server.Geometry(server.TopLevel(glider.window())), glider.Geometry());
  XUngrabServer(server.display());
}

// The next `count` moves the server carries out, as the window's top-level window reports them.
inline std::vector<Rect> WatchMoves(XServer& server, Window window, std::size_t count) {
  MoveWatch watch(server, window);
  std::vector<Rect> moves = watch.Take(count);
  moves.resize(std::min(moves.size(), count));
  return moves;
}

}  // namespace glider::e2e
