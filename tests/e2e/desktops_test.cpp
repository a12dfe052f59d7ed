// The real program as a window manager takes it on and between its virtual desktops: it glides
// from where the manager put it as it mapped it, at once, and it is on every desktop, so a switch
// to another leaves it on the screen and gliding.
#include <X11/Xatom.h>

#include <algorithm>
#include <cstdlib>

#include "desktop_fixture.hpp"

namespace glider::e2e {
namespace {

constexpr long kEveryDesktop = -1;  // 0xFFFFFFFF as Xlib hands it over, widened with its sign

// The program's sleeps so far: gliding, it sleeps once a tick (missed ticks are merged into one),
// and besides only as it waits for the server's answer to a question (it asks a few as a manager
// maps it); once those are asked, their count is a count of its ticks that needs no clock.
long Sleeps(Glider& glider) {
  return StatusValue(glider.process().pid(), "voluntary_ctxt_switches");
}

// The top-level windows' places and maps, as the root's substructure tells them, in order.
class TopLevels {
 public:
  explicit TopLevels(XServer& server) : server_(server) {
    XSelectInput(server_.display(), server_.root(), SubstructureNotifyMask);
    XSync(server_.display(), False);
  }
  ~TopLevels() { XSelectInput(server_.display(), server_.root(), NoEventMask); }
  TopLevels(const TopLevels&) = delete;
  TopLevels& operator=(const TopLevels&) = delete;

  // Reads what has come about `top`: the places it took since its map, the place it had at the
  // map first.
  const std::vector<Rect>& SinceTheMap(Window top) {
    XSync(server_.display(), False);
    while (XPending(server_.display()) > 0) {
      XEvent event;
      XNextEvent(server_.display(), &event);
      if (event.type == CreateNotify && event.xcreatewindow.window == top) {
        place_ = {event.xcreatewindow.x, event.xcreatewindow.y, 0, 0};
      } else if (event.type == MapNotify && event.xmap.window == top && places_.empty()) {
        places_.push_back(place_);
      } else if (event.type == ConfigureNotify && event.xconfigure.window == top) {
        const Rect place{event.xconfigure.x, event.xconfigure.y, 0, 0};
        if (places_.empty()) {
          place_ = place;
        } else if (place != places_.back()) {  // some managers report a move twice
          places_.push_back(place);
        }
      }
    }
    return places_;
  }

 private:
  XServer& server_;
  Rect place_;
  std::vector<Rect> places_;
};

// A manager that places the window as it maps it (i3 puts it 2,18 px off the place asked for)
// has not moved it: the window glides from there at once, one pixel a tick, instead of standing
// still as if someone else held it. Every tick from the map on moves it, so the ticks counted
// (the program's sleeps) outrun the moves seen by no more than the moves on their way; left still
// for half a second, the ticks would run 50 ahead. The count begins once the program has read
// what the manager wrote at the map: it reads each such change back from the server, and each
// wait for the answer is a sleep too (a dozen under load). The manager catches up first, so that
// all it wrote is on its way to the program ahead of the ping. Some moves are still on their way
// at any one count, so the best of many counts counts.
TEST_F(Desktop, ItGlidesFromTheManagersPlaceAtOnceFromTheMap) {
  TopLevels tops(server);
  Glider glider(server);
  const Window top = server.TopLevel(glider.window());
  {
    Prober prober(server);
    ASSERT_TRUE(prober.ManagerCaughtUp()) << "the manager did not catch up";
    ASSERT_TRUE(prober.Pinged(glider.window())) << "the program did not answer the ping";
  }
  const long sleepsAtTheCount = Sleeps(glider);
  const std::size_t movesAtTheCount = tops.SinceTheMap(top).size() - 1;
  long leastAhead = 1000;
  std::size_t moves = 0;
  ASSERT_TRUE(WaitFor(
      [&] {
        const long ticks = Sleeps(glider) - sleepsAtTheCount;
        moves = tops.SinceTheMap(top).size() - 1;
        if (moves > movesAtTheCount) {
          leastAhead = std::min(leastAhead, ticks - static_cast<long>(moves - movesAtTheCount));
        }
        return moves >= movesAtTheCount + 100;
      },
      20s))
      << moves << " moves";
  EXPECT_LE(leastAhead, 10) << "ticks ahead of the moves, from " << movesAtTheCount
                            << " moves after the map on";

  // From the manager's place on, one pixel a tick on each axis. A move of the program's that a
  // tick asked for before the manager took the window on may land after the manager's place (i3
  // carries it out): once, and then it glides from there.
  const std::vector<Rect>& places = tops.SinceTheMap(top);
  int longer = 0;
  for (std::size_t i = 1; i < 20; ++i) {
    longer +=
        std::abs(places[i].x - places[i - 1].x) > 1 || std::abs(places[i].y - places[i - 1].y) > 1;
  }
  EXPECT_LE(longer, 1) << "moves longer than a pixel, of the first 20 from " << places[0].x << ","
                       << places[0].y;
}

// ---- Virtual desktops ----

class Desktops : public Desktop {
 public:
  long Current() {
    const std::vector<long> current = server.Cardinals(server.root(), "_NET_CURRENT_DESKTOP");
    return current.size() == 1 ? current[0] : -1;
  }

  std::vector<long> DesktopOf(Glider& glider) {
    return server.Cardinals(glider.window(), "_NET_WM_DESKTOP");
  }

  // As a pager asks the manager: to show another desktop, or to put a window on one.
  void AskManager(Window window, const char* message, long value) {
    server.SendToRoot(window, message,
                      {value, message == std::string("_NET_WM_DESKTOP") ? 2 : CurrentTime});
  }

  bool Viewable(Glider& glider) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(server.display(), glider.window(), &attributes) != 0 &&
           attributes.map_state == IsViewable;
  }
};

struct SwitchCase {
  const char* name;
  bool putOnTheFirstDesktop;  // a pager puts the window on desktop 1 before the switch
};

class DesktopSwitch : public Desktops, public ::testing::WithParamInterface<SwitchCase> {};

// The window is on every desktop from its map on, and asked back to all of them when it is put on
// one; a switch to the second desktop leaves it mapped, on the screen, and gliding.
TEST_P(DesktopSwitch, LeavesItOnTheScreenAndGliding) {
  // Without a manager there are no desktops; every manager the suite runs under has two or more.
  if (wm == "none") {
    GTEST_SKIP() << "no window manager, no desktops";
  }
  if (server.Cardinals(server.root(), "_NET_NUMBER_OF_DESKTOPS") < std::vector<long>{2}) {
    FAIL() << wm << " has no second desktop";
  }
  Glider glider(server);
  WatchMoves(server, glider.window(), 10);  // past the manager's taking it on
  // The manager writes the window's state its own way (openbox leaves STICKY out), but the
  // desktop it has the window on is every one.
  EXPECT_EQ(DesktopOf(glider), std::vector<long>{kEveryDesktop});

  if (GetParam().putOnTheFirstDesktop) {
    XSelectInput(server.display(), glider.window(), PropertyChangeMask);
    AskManager(glider.window(), "_NET_WM_DESKTOP", 0);
    // The manager's answer, then its answer to the program's request for every desktop.
    int written = 0;
    EXPECT_TRUE(WaitFor([&] {
      while (XPending(server.display()) > 0) {
        XEvent event;
        XNextEvent(server.display(), &event);
        written += event.type == PropertyNotify &&
                   event.xproperty.atom == server.atom("_NET_WM_DESKTOP") &&
                   event.xproperty.state == PropertyNewValue;
      }
      return written >= 2 && DesktopOf(glider) == std::vector<long>{kEveryDesktop};
    })) << written
        << " changes; on desktop " << (DesktopOf(glider).empty() ? -2 : DesktopOf(glider)[0]);
    XSelectInput(server.display(), glider.window(), NoEventMask);
  }

  AskManager(server.root(), "_NET_CURRENT_DESKTOP", 1);
  ASSERT_TRUE(WaitFor([&] { return Current() == 1; })) << wm << " stays on " << Current();
  // Gliding on, one pixel a tick; by then the manager is through with the switch.
  const std::vector<Rect> moves = WatchMoves(server, glider.window(), 20);
  ASSERT_EQ(moves.size(), 20U);
  for (std::size_t i = 1; i < moves.size(); ++i) {
    EXPECT_LE(std::abs(moves[i].x - moves[i - 1].x), 1) << "move " << i;
    EXPECT_LE(std::abs(moves[i].y - moves[i - 1].y), 1) << "move " << i;
  }
  EXPECT_TRUE(Viewable(glider)) << "left behind on desktop 1";
  EXPECT_EQ(Current(), 1);
  const Rect r = glider.Geometry();
  EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= kScreenWidth &&
              r.y + r.height <= kScreenHeight)
      << "at " << r.x << "," << r.y;
}

INSTANTIATE_TEST_SUITE_P(Cases, DesktopSwitch,
                         ::testing::Values(SwitchCase{"OnEveryDesktop", false},
                                           SwitchCase{"PutOnTheFirstDesktop", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace glider::e2e
