// The drag at every edge and corner of the output, on the compositor under test (sway, phoc or
// Mir): the pointer pushed on past the edge with relative motion, as a mouse does, and brought
// back. Driven by a virtual pointer of this file's own, which moves by relative motion as well as
// to a place; observed from outside with screenshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "sway_harness.hpp"

namespace glider::e2e {
namespace {

constexpr int kPictureWidth = 764;
constexpr int kPictureHeight = 568;

// The window's drag rule on one axis: a move to `target` is taken only strictly inside the range
// (0, limit); a refused one leaves the window where it was.
int DragRule(int at, int target, int limit) {
  return target > 0 && target < limit ? target : at;
}

class WaylandEdges : public ::testing::Test {
 public:
  // The pointer first: phoc has no seat until an input device exists.
  WaylandEdges()
      : compositor(StartCompositor()), pointer(*compositor), picture(EmbeddedPicture()) {}

  std::optional<Rect> Shown() { return PictureOnScreen(*compositor, picture); }

  bool WaitSeenAt(int x, int y) {
    return WaitFor(
        [&] {
          const auto seen = Shown();
          return seen && seen->x == x && seen->y == y;
        },
        20s);
  }

  // Held by the press sent once the program's log (WAYLAND_DEBUG=1) had `from` bytes, and where.
  std::optional<Rect> WaitHeld(WaylandGlider& glider, std::size_t from) {
    return e2e::WaitHeld(
        glider.process(), from, compositor->options().scale, [&] { return Shown(); }, 20s);
  }

  // Two screenshots a while apart show it at one place: it is not gliding.
  std::optional<Rect> WaitStill(std::chrono::milliseconds apart) {
    std::optional<Rect> still;
    WaitFor(
        [&] {
          const auto first = Shown();
          const auto end = std::chrono::steady_clock::now() + apart;
          WaitFor([&] { return std::chrono::steady_clock::now() >= end; }, apart + 1s);
          const auto second = Shown();
          if (first && second && *first == *second) {
            still = second;
            return true;
          }
          return false;
        },
        20s);
    return still;
  }

  std::string Where() {
    const auto seen = Shown();
    return seen ? std::to_string(seen->x) + ", " + std::to_string(seen->y) : "nowhere";
  }

  std::unique_ptr<Compositor> compositor;
  VirtualPointer pointer;
  Picture picture;
};

// Pressed on the picture's middle and dragged towards each edge and corner, the last steps one
// at a time, each seen: it stops at the last place strictly inside, one step short of the edge.
// The pointer then pushes on well past the edge (the compositor keeps it on the output; on
// phoc it leaves the picture, and the program hears nothing more until it is back), and the
// window stays held there, not thrown. Brought back, the pointer has the window under it again.
TEST_F(WaylandEdges, ADragPushedPastEachEdgeAndCornerIsHeldInsideAndFollowsWhenThePointerIsBack) {
  WaylandGlider glider(*compositor, {"WAYLAND_DEBUG=1"});
  const int width = compositor->logicalWidth();
  const int height = compositor->logicalHeight();
  const int limitX = width - kPictureWidth;
  const int limitY = height - kPictureHeight;
  std::optional<Rect> shown;
  ASSERT_TRUE(WaitFor([&] { return (shown = Shown()).has_value(); }, kStartDeadline));
  int px = shown->x + kPictureWidth / 2;
  int py = shown->y + kPictureHeight / 2;
  pointer.MoveTo(px, py);
  // Gliding on under the still pointer, so that the press takes the pointer's place as it is.
  ASSERT_TRUE(WaitFor([&] { return Shown() && std::abs(Shown()->x - shown->x) >= 4; }, 20s));
  const std::size_t beforePress = glider.process().Stderr().size();
  pointer.Button(true);
  const auto held = WaitHeld(glider, beforePress);
  ASSERT_TRUE(held);
  const int gx = px - held->x;
  const int gy = py - held->y;
  int wx = held->x;
  int wy = held->y;
  // The pointer moved by relative motion, kept on the output as the compositor keeps it; the
  // window where the rule puts it.
  const auto move = [&](int dx, int dy) {
    pointer.MoveBy(dx, dy);
    px = std::clamp(px + dx, 0, width - 1);
    py = std::clamp(py + dy, 0, height - 1);
    wx = DragRule(wx, px - gx, limitX);
    wy = DragRule(wy, py - gy, limitY);
  };
  // Towards `to` (pointer places) in steps of at most `step`, every place on the way inside.
  const auto glideTo = [&](int tx, int ty, int step) {
    while (px != tx || py != ty) {
      move(std::clamp(tx - px, -step, step), std::clamp(ty - py, -step, step));
    }
  };
  struct Case {
    const char* what;
    int dx, dy;  // towards which edge, on each axis
  };
  const std::vector<Case> cases = {
      {"left", -1, 0},      {"right", 1, 0},        {"top", 0, -1},       {"bottom", 0, 1},
      {"top left", -1, -1}, {"bottom right", 1, 1}, {"top right", 1, -1}, {"bottom left", -1, 1},
  };
  constexpr int kStep = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Two steps short of each edge it goes to; the middle on an axis it does not.
    const auto approach = [&](int d, int limit) {
      return d < 0 ? 2 * kStep + 5 : d > 0 ? limit - 2 * kStep - 5 : limit / 2;
    };
    glideTo(approach(c.dx, limitX) + gx, approach(c.dy, limitY) + gy, 40);
    ASSERT_TRUE(WaitSeenAt(wx, wy))
        << "short of the edge: at " << Where() << ", not " << wx << ", " << wy;
    // The last steps inside, then one that would reach the edge: refused, one step inside.
    for (int step = 1; step <= 3; ++step) {
      move(c.dx * kStep, c.dy * kStep);
      ASSERT_TRUE(WaitSeenAt(wx, wy))
          << "step " << step << ": at " << Where() << ", not " << wx << ", " << wy;
    }
    const int heldX = wx;
    const int heldY = wy;
    EXPECT_TRUE(c.dx == 0 || heldX == (c.dx < 0 ? 5 : limitX - 5)) << heldX;
    EXPECT_TRUE(c.dy == 0 || heldY == (c.dy < 0 ? 5 : limitY - 5)) << heldY;
    // Pushed on, far past the edge: the compositor keeps the pointer at the edge, off the
    // picture, and the window stays held where it is.
    for (int push = 0; push < (std::max(gx, gy) + 100) / kStep; ++push) {
      move(c.dx * kStep, c.dy * kStep);
    }
    ASSERT_EQ(wx, heldX);
    ASSERT_EQ(wy, heldY);
    const auto still = WaitStill(300ms);
    ASSERT_TRUE(still);
    EXPECT_EQ(still->x, heldX) << "thrown, or dragged past the edge";
    EXPECT_EQ(still->y, heldY) << "thrown, or dragged past the edge";
    // Back: the window follows again, the grabbed point under the pointer.
    glideTo(limitX / 2 + gx, limitY / 2 + gy, kStep);
    ASSERT_EQ(wx, limitX / 2);
    ASSERT_EQ(wy, limitY / 2);
    ASSERT_TRUE(WaitSeenAt(wx, wy)) << "back in the middle: at " << Where();
  }
  pointer.Button(false);
  EXPECT_TRUE(glider.process().Running());
}

// Two outputs side by side on sway, the window on the left one. Dragged right, the window stops
// short of its output's edge while the pointer goes on over the other output; brought back, the
// window waits for the pointer and follows it exactly, never ahead of it (the pointer's place is
// kept within the whole layout, as sway keeps it, not within the window's output).
TEST(SwayEdges, OnTwoOutputsTheWindowNeverRunsAheadOfThePointerOnTheWayBack) {
  Sway sway({1280, 800, 1, false, 1});
  ASSERT_TRUE(sway.Command("focus output HEADLESS-1"));
  const int layoutWidth = 2 * sway.logicalWidth();
  VirtualPointer pointer(sway, layoutWidth);
  const Picture picture = EmbeddedPicture();
  WaylandGlider glider(sway, {"WAYLAND_DEBUG=1"});
  const auto shown = [&] { return FindPicture(Screenshot(sway, "HEADLESS-1"), picture); };
  std::optional<Rect> first;
  ASSERT_TRUE(WaitFor([&] { return (first = shown()).has_value(); }, kStartDeadline));
  int px = first->x + kPictureWidth / 2;
  int py = first->y + kPictureHeight / 2;
  pointer.MoveTo(px, py);
  ASSERT_TRUE(WaitFor([&] { return shown() && std::abs(shown()->x - first->x) >= 4; }, 20s));
  const std::size_t beforePress = glider.process().Stderr().size();
  pointer.Button(true);
  // HEADLESS-1 is at scale 1: its device pixels are logical ones.
  const std::optional<Rect> held = WaitHeld(glider.process(), beforePress, 1, shown, 20s);
  ASSERT_TRUE(held);
  const int gx = px - held->x;
  const int limitX = sway.logicalWidth() - kPictureWidth;
  int wx = held->x;
  const auto seenAt = [&](int x) {
    return WaitFor(
        [&] {
          const auto r = shown();
          return r && r->x == x && r->y == held->y;
        },
        20s);
  };
  // Right, in steps the window follows one by one near its edge, then far over the other
  // output.
  constexpr int kStep = 10;
  const auto move = [&](int dx) {
    pointer.MoveBy(dx, 0);
    px = std::clamp(px + dx, 0, layoutWidth - 1);
    wx = DragRule(wx, px - gx, limitX);
  };
  while (wx < limitX - 2 * kStep - 5) {
    move(std::min(40, limitX - 2 * kStep - 5 - wx));
  }
  ASSERT_TRUE(seenAt(wx));
  for (int step = 0; step < 3; ++step) {
    move(kStep);
    ASSERT_TRUE(seenAt(wx)) << "step " << step;
  }
  ASSERT_EQ(wx, limitX - 5);
  while (px < sway.logicalWidth() + 600) {
    move(kStep);
  }
  ASSERT_EQ(wx, limitX - 5);
  // Back to four steps short of the window's range: it has not moved. Then a step at a time:
  // it stays until the pointer is back in its range, then follows.
  while (px > limitX - 5 + gx + 4 * kStep) {
    move(-std::min(40, px - (limitX - 5 + gx + 4 * kStep)));
  }
  ASSERT_EQ(wx, limitX - 5);
  ASSERT_TRUE(seenAt(wx)) << "ran ahead of the pointer at " << px;
  int following = 0;
  while (following < 5) {
    move(-kStep);
    following += wx != limitX - 5 ? 1 : 0;
    ASSERT_TRUE(seenAt(wx)) << "the pointer at " << px << ": the window not at " << wx;
  }
  pointer.Button(false);
  EXPECT_TRUE(glider.process().Running());
}

// The moves the program asked for, from byte `from` of its log on (it runs with WAYLAND_DEBUG=1):
// the left and top margins of each set_margin, in logical pixels.
std::vector<Placed> MovesAsked(const Process& program, std::size_t from) {
  static const std::regex margin(
      R"(-> zwlr_layer_surface_v1@\d+\.set_margin\((-?\d+), -?\d+, -?\d+, (-?\d+)\))");
  const std::string log = program.Stderr();
  std::vector<Placed> asked;
  for (std::size_t at = from, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = log.substr(at, end - at);
    std::smatch m;
    if (std::regex_search(line, m, margin)) {
      asked.push_back({std::stoi(m[2].str()), std::stoi(m[1].str())});
    }
  }
  return asked;
}

// Whether the process has come to a stop (SIGSTOP): what it wrote until then is all there is.
bool Halted(pid_t pid) {
  const std::string line = FileText("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t name = line.rfind(')');
  return name != std::string::npos && name + 2 < line.size() && line[name + 2] == 'T';
}

// Where the glide turned back at the far end of one axis: the top of a climb of one pixel a
// tick, long enough to be the glide's own (a re-placement jumps), followed by a step back.
std::optional<int> FarTurn(const std::vector<Placed>& asked, int Placed::*axis) {
  int climb = 0;
  for (std::size_t i = 1; i < asked.size(); ++i) {
    const int step = asked[i].*axis - asked[i - 1].*axis;
    if (step == -1 && climb >= 20) {
      return asked[i - 1].*axis;
    }
    climb = step == 1 ? climb + 1 : 0;
  }
  return std::nullopt;
}

// At 1.15 on sway (viewporter only, the scale from the mode and the logical size) the picture
// is padded by 18 device pixels to a whole number of logical ones. It bounces by its own size:
// it turns with its right and bottom edges at the output's (within a logical pixel, its step),
// not that padding short of them. Where it turns is read from the moves the program asks for, so
// no screenshot has to fall on the few ticks it stands there; a screenshot of the program
// stopped shows that the compositor puts the picture where those moves say.
TEST(SwayEdges, AtAFractionalScaleThePictureTurnsAtTheOutputsEdges) {
  constexpr double kScale = 1.15;
  Sway sway;
  VirtualPointer pointer(sway);  // kept away from the picture, in the corner
  pointer.MoveTo(0, 0);
  WaylandGlider glider(sway, {"WAYLAND_DEBUG=1"});
  const Picture picture = EmbeddedPicture();
  const std::size_t before = glider.process().Stderr().size();
  ASSERT_TRUE(sway.Command("output HEADLESS-1 scale 1.15"));
  // The moves that count are those after the program heard of the new logical size (or, had
  // it started late, of the scaled one first), 1280 x 800 no more.
  static const std::regex scaledSize(R"(zxdg_output_v1@\d+\.logical_size\((\d+), (\d+)\))");
  std::size_t scaled = std::string::npos;
  ASSERT_TRUE(WaitFor(
      [&] {
        const std::string log = glider.process().Stderr();
        for (auto it = std::sregex_iterator(log.begin() + static_cast<std::ptrdiff_t>(before),
                                            log.end(), scaledSize);
             it != std::sregex_iterator(); ++it) {
          if ((*it)[1].str() != "1280") {
            scaled = log.find('\n', before + static_cast<std::size_t>(it->position()));
            return scaled != std::string::npos;
          }
        }
        return false;
      },
      kStartDeadline))
      << "the program heard of no scaled logical size";

  std::optional<int> left;
  std::optional<int> top;
  ASSERT_TRUE(WaitFor(
      [&] {
        const std::vector<Placed> asked = MovesAsked(glider.process(), scaled);
        left = FarTurn(asked, &Placed::x);
        top = FarTurn(asked, &Placed::y);
        return left && top;
      },
      kStartDeadline))
      << "no turn at the far end of " << (left ? "the height" : "the width");
  // In device pixels, where the picture's far edges stood when it turned: short of the edge by
  // less than a step, past it by two logical pixels at most (the one a window goes past its band
  // before it turns, and the fraction of one that its size in logical pixels is rounded by).
  const double right = *left * kScale + kPictureWidth;
  const double bottom = *top * kScale + kPictureHeight;
  EXPECT_GT(right, 1280 - kScale);
  EXPECT_LE(right, 1280 + 2 * kScale);
  EXPECT_GT(bottom, 800 - kScale);
  EXPECT_LE(bottom, 800 + 2 * kScale);

  // The compositor shows the picture where the moves say, looked at with the program stopped
  // once it is wholly inside the output. The last move asked for may not have left the program
  // when it stopped; the one before it then stands. Under load the stop can land some ticks
  // after a move inside was seen, with the picture at an edge again (where sway at a fractional
  // scale has been seen to leave the output's last row unrepainted): then it goes on, and is
  // stopped again on its next way through the inside.
  const auto inside = [](const Placed& p) {
    return p.x >= 5 && p.y >= 5 && p.x * kScale + kPictureWidth <= 1275 &&
           p.y * kScale + kPictureHeight <= 795;
  };
  std::vector<Placed> asked;
  ASSERT_TRUE(WaitFor(
      [&] {
        if (!WaitFor([&] {
              const std::vector<Placed> now = MovesAsked(glider.process(), scaled);
              return !now.empty() && inside(now.back());
            })) {
          return false;
        }
        glider.process().Signal(SIGSTOP);
        if (!WaitFor([&] { return Halted(glider.process().pid()); })) {
          return false;
        }
        asked = MovesAsked(glider.process(), scaled);
        if (asked.size() >= 2 && inside(asked.back()) && inside(asked[asked.size() - 2])) {
          return true;
        }
        glider.process().Signal(SIGCONT);
        return false;
      },
      kStartDeadline))
      << "never stopped with the picture inside the output";
  // At a fractional place the compositor resamples the picture, so it is found by its extent,
  // its far edges: the pointer's cursor, up in the corner, adds to the extent there.
  std::optional<Rect> seen;
  const auto at = [&](const Placed& p) {
    return std::abs(seen->x + seen->width - (p.x * kScale + kPictureWidth)) <= 1.0 &&
           std::abs(seen->y + seen->height - (p.y * kScale + kPictureHeight)) <= 1.0;
  };
  EXPECT_TRUE(WaitFor([&] {
    seen = ShownBox(Screenshot(sway));
    return seen && (at(asked.back()) || at(asked[asked.size() - 2]));
  })) << "the picture at "
      << (seen ? std::to_string(seen->x) + "," + std::to_string(seen->y) + " " +
                     std::to_string(seen->width) + "x" + std::to_string(seen->height)
               : "?")
      << " for the moves to " << asked[asked.size() - 2].x << "," << asked[asked.size() - 2].y
      << " and " << asked.back().x << "," << asked.back().y;
  glider.process().Signal(SIGCONT);
  EXPECT_TRUE(glider.process().Running());
}

}  // namespace
}  // namespace glider::e2e
