// The Linux program's pieces that need no compositor: which backend it picks, the Wayland
// backend's output and surface arithmetic, where it takes the pointer to be, and double-clicks.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/backend_choice.hpp"
#include "platform/wayland/output_size.hpp"
#include "platform/wayland/pointer_position.hpp"

namespace glider {
namespace {

using Action = BackendStep::Action;

TEST(BackendChoice, EveryRowOfTheDecision) {
  struct Row {
    std::optional<std::string> forced;
    bool wayland, x11;
    std::optional<WaylandStart> failed;
    Action action;
    std::string error;  // a part of it
  };
  const auto unreachable = WaylandStart::Unreachable;
  const auto noLayerShell = WaylandStart::NoLayerShell;
  const std::vector<Row> rows = {
      {std::nullopt, false, true, std::nullopt, Action::TryX11, ""},
      {std::nullopt, false, false, std::nullopt, Action::TryX11, ""},  // X11 says what is wrong
      {std::nullopt, true, true, std::nullopt, Action::TryWayland, ""},
      {std::nullopt, true, false, std::nullopt, Action::TryWayland, ""},
      {std::nullopt, true, true, noLayerShell, Action::TryX11, ""},  // GNOME: XWayland
      {std::nullopt, true, true, unreachable, Action::TryX11, ""},
      {std::nullopt, true, false, noLayerShell, Action::Fail, "offers no layer-shell"},
      {std::nullopt, true, false, unreachable, Action::Fail, "DISPLAY is not set"},
      {"x11", true, true, std::nullopt, Action::TryX11, ""},
      {"x11", true, false, std::nullopt, Action::TryX11, ""},
      {"wayland", false, true, std::nullopt, Action::TryWayland, ""},
      {"wayland", true, true, noLayerShell, Action::Fail, "GLIDER_BACKEND=wayland, but"},
      {"wayland", true, true, unreachable, Action::Fail, "GLIDER_BACKEND=wayland, but"},
      {"Wayland", true, true, std::nullopt, Action::Fail, "must be x11 or wayland"},
  };
  for (const Row& row : rows) {
    const BackendStep step = NextBackendStep({row.forced, row.wayland, row.x11}, row.failed);
    SCOPED_TRACE(row.forced.value_or("-") + (row.wayland ? " wayland" : "") +
                 (row.x11 ? " x11" : "") + (row.failed ? " failed" : ""));
    EXPECT_EQ(step.action, row.action);
    EXPECT_NE(step.error.find(row.error), std::string::npos) << step.error;
    EXPECT_EQ(step.error.empty(), row.action != Action::Fail);
  }
}

TEST(OutputArea, LogicalSizeFromXdgOutputElseTheModeTurnedAndScaled) {
  struct Row {
    wayland::OutputState output;
    PixelSize logical;
  };
  const std::vector<Row> rows = {
      {{1280, 800, 1, 0, std::nullopt}, {1280, 800}},
      {{2560, 1600, 2, 0, std::nullopt}, {1280, 800}},
      {{2560, 1600, 2, 1, std::nullopt}, {800, 1280}},            // a quarter turn
      {{2560, 1600, 2, 2, std::nullopt}, {1280, 800}},            // half a turn
      {{2560, 1600, 2, 7, std::nullopt}, {800, 1280}},            // flipped and turned
      {{2560, 1600, 0, 0, std::nullopt}, {2560, 1600}},           // no scale said: one
      {{2560, 1600, 2, 0, PixelSize{1706, 1066}}, {1706, 1066}},  // fractional, as xdg-output says
      {{2560, 1600, 2, 0, PixelSize{0, 0}}, {1280, 800}},
  };
  for (const Row& row : rows) {
    const PixelSize size = wayland::LogicalSize(row.output);
    EXPECT_EQ(size.width, row.logical.width) << row.output.modeWidth << " " << row.output.scale;
    EXPECT_EQ(size.height, row.logical.height) << row.output.transform;
  }
}

TEST(OutputArea, SurfaceCoversThePictureAtTheScaleWithAPaddedBuffer) {
  struct Row {
    int width, height, scale;
    PixelSize surface, buffer;
  };
  const std::vector<Row> rows = {
      {764, 568, 1, {764, 568}, {764, 568}},
      {764, 568, 2, {382, 284}, {764, 568}},
      {765, 567, 2, {383, 284}, {766, 568}},
      {764, 568, 3, {255, 190}, {765, 570}},
      {1, 1, 0, {1, 1}, {1, 1}},
  };
  for (const Row& row : rows) {
    const PixelSize surface = wayland::SurfaceSize(row.width, row.height, row.scale);
    const PixelSize buffer = wayland::BufferSize(row.width, row.height, row.scale);
    SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height) + " at " +
                 std::to_string(row.scale));
    EXPECT_EQ(surface.width, row.surface.width);
    EXPECT_EQ(surface.height, row.surface.height);
    EXPECT_EQ(buffer.width, row.buffer.width);
    EXPECT_EQ(buffer.height, row.buffer.height);
  }
}

// A compositor as the tracker meets it: the surface stands where the last commit put it, and a
// report during a grab is measured either from the surface's place at the press or from its
// place now. The pointer moves by whole pixels; `Move` reports it as that compositor would.
struct Compositor {
  explicit Compositor(bool fromPress, bool relative = true)
      : measuresFromPress(fromPress), sendsRelative(relative) {}
  bool measuresFromPress;
  bool sendsRelative;
  PixelPoint surface{100, 100};
  PixelPoint pressedAt{};
  PixelPoint pointer{150, 130};
  bool held = false;
  wayland::PointerPosition tracker;

  void Commit(PixelPoint place) {
    surface = place;
    tracker.Applied(place);
  }
  void Move(int dx, int dy) {
    pointer = {pointer.x + dx, pointer.y + dy};
    if (sendsRelative) {
      tracker.Relative(dx, dy);
    }
    const PixelPoint origin = held && measuresFromPress ? pressedAt : surface;
    tracker.Local(pointer.x - origin.x, pointer.y - origin.y);
    tracker.Frame();
  }
  void Press() {
    held = true;
    pressedAt = surface;
    tracker.Grab(true);
  }
};

TEST(PointerPosition, FollowsThePointerOnTheOutputWhateverTheCompositorMeasuresFrom) {
  for (const bool fromPress : {false, true}) {
    SCOPED_TRACE(fromPress ? "measured from the press" : "measured from the surface now");
    Compositor c(fromPress);
    c.tracker.Applied(c.surface);
    c.Move(0, 0);  // comes in over the surface
    // The surface glides away under the still pointer: the pointer stays where it is.
    for (int tick = 0; tick < 20; ++tick) {
      c.Commit({c.surface.x + 1, c.surface.y + 1});
    }
    EXPECT_EQ(c.tracker.Position(), c.pointer);
    c.Press();
    // A drag: the surface follows the pointer, each move answered by a commit.
    for (int step = 0; step < 10; ++step) {
      c.Move(7, -3);
      EXPECT_EQ(c.tracker.Position(), c.pointer) << "step " << step;
      c.Commit({c.surface.x + 7, c.surface.y - 3});
    }
    EXPECT_EQ(c.tracker.MeasuresFromPress(), fromPress);
    c.held = false;
    c.tracker.Grab(false);
    c.Move(-5, 2);
    EXPECT_EQ(c.tracker.Position(), c.pointer);
  }
}

TEST(PointerPosition, WithoutRelativeMotionTheSurfacesPlaceNowCounts) {
  Compositor c(false, false);
  c.tracker.Applied(c.surface);
  c.Move(0, 0);
  c.Press();
  for (int step = 0; step < 5; ++step) {
    c.Move(4, 4);
    EXPECT_EQ(c.tracker.Position(), c.pointer);
    c.Commit({c.surface.x + 4, c.surface.y + 4});
  }
}

TEST(PointerPosition, RelativeMotionAtTheLayoutsEdgeIsNoEvidence) {
  Compositor c(true);
  c.tracker.Applied(c.surface);
  c.Move(0, 0);
  c.Press();
  c.Move(6, 0);
  c.Commit({c.surface.x + 6, c.surface.y});
  c.Move(6, 0);  // now it knows
  c.Commit({c.surface.x + 6, c.surface.y});
  // Pushed against the edge: the compositor sends relative motion but no new place.
  c.tracker.Relative(50, 0);
  c.tracker.Frame();
  c.Move(-3, 0);
  EXPECT_EQ(c.tracker.Position(), c.pointer);
  EXPECT_TRUE(c.tracker.MeasuresFromPress());
}

TEST(PointerPosition, FractionalPlacesRoundDown) {
  wayland::PointerPosition tracker;
  tracker.Applied({-10, 20});
  tracker.Local(3.5, 0.75);
  EXPECT_EQ(tracker.Position(), (PixelPoint{-7, 20}));
  tracker.Local(9.25, -0.5);
  EXPECT_EQ(tracker.Position(), (PixelPoint{-1, 19}));
}

}  // namespace
}  // namespace glider
