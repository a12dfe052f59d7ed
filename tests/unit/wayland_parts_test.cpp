// The Wayland backend's pieces that need no compositor: its output and surface arithmetic, where
// it takes the pointer to be, and double-clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <optional>
#include <string>
#include <vector>

#include "platform/double_click.hpp"
#include "platform/wayland/output_size.hpp"
#include "platform/wayland/pointer_cursor.hpp"
#include "platform/wayland/pointer_position.hpp"
#include "platform/wayland/touch_point.hpp"

namespace glider {
namespace {

TEST(OutputArea, LogicalSizeFromXdgOutputElseTheModeTurnedAndScaled) {
  struct Row {
    wayland::OutputState output;
    PixelSize logical;
  };
  const std::vector<Row> rows = {
      {{1280, 800, 1, 0, std::nullopt, std::nullopt}, {1280, 800}},
      {{2560, 1600, 2, 0, std::nullopt, std::nullopt}, {1280, 800}},
      {{2560, 1600, 2, 1, std::nullopt, std::nullopt}, {800, 1280}},   // a quarter turn
      {{2560, 1600, 2, 2, std::nullopt, std::nullopt}, {1280, 800}},   // half a turn
      {{2560, 1600, 2, 7, std::nullopt, std::nullopt}, {800, 1280}},   // flipped and turned
      {{2560, 1600, 0, 0, std::nullopt, std::nullopt}, {2560, 1600}},  // no scale said: one
      {{2560, 1600, 2, 0, PixelSize{1706, 1066}, std::nullopt},
       {1706, 1066}},  // fractional, as xdg-output says
      {{2560, 1600, 2, 0, PixelSize{0, 0}, std::nullopt}, {1280, 800}},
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
      : measuresFromPress(fromPress), sendsRelative(relative) {
    tracker.FollowRelative(relative);
  }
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
  // Pushed against the output's edge: the compositor sends relative motion but no new place.
  c.tracker.Bounds({{0, 0, c.pointer.x + 1, 1000}});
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

TEST(OutputArea, ScaleFractionalWhereOfferedFromModeAndLogicalSizeWhereOnlyViewporter) {
  struct Row {
    const char* what;
    wayland::OutputState output;
    std::optional<int> preferred120;
    bool viewporter;
    wayland::SurfaceScale scale;
  };
  const std::vector<Row> rows = {
      {"scale 1",
       {1280, 800, 1, 0, PixelSize{1280, 800}, std::nullopt},
       std::nullopt,
       true,
       {120, false}},
      {"whole scale 2",
       {2560, 1600, 2, 0, PixelSize{1280, 800}, std::nullopt},
       std::nullopt,
       true,
       {240, false}},
      {"1.5 preferred",
       {1920, 1200, 2, 0, PixelSize{1280, 800}, std::nullopt},
       180,
       true,
       {180, true}},
      {"2 preferred", {2560, 1600, 2, 0, std::nullopt, std::nullopt}, 240, true, {240, false}},
      {"1.5 from the mode",
       {1920, 1200, 2, 0, PixelSize{1280, 800}, std::nullopt},
       std::nullopt,
       true,
       {180, true}},
      {"1.25, turned",
       {1920, 1200, 2, 1, PixelSize{960, 1536}, std::nullopt},
       std::nullopt,
       true,
       {150, true}},
      {"no viewporter: the integer scale",
       {1920, 1200, 2, 0, PixelSize{1280, 800}, std::nullopt},
       180,
       false,
       {240, false}},
      {"no logical size",
       {1920, 1200, 2, 0, std::nullopt, std::nullopt},
       std::nullopt,
       true,
       {240, false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const wayland::SurfaceScale scale =
        wayland::ChooseScale(row.output, row.preferred120, row.viewporter);
    EXPECT_EQ(scale.per120, row.scale.per120);
    EXPECT_EQ(scale.viewport, row.scale.viewport);
  }
}

TEST(OutputArea, AtAFractionalScaleOnePicturePixelLandsOnOneDevicePixel) {
  struct Row {
    int width, height;
    wayland::SurfaceScale scale;
    PixelSize surface, buffer;
    int bufferScale;
    PixelSize opaque;  // the picture without the margin, rounded in
  };
  const std::vector<Row> rows = {
      {764, 568, {120, false}, {764, 568}, {764, 568}, 1, {764, 568}},
      {764, 568, {240, false}, {382, 284}, {764, 568}, 2, {382, 284}},
      {765, 567, {240, false}, {383, 284}, {766, 568}, 2, {382, 283}},  // padded
      {764, 568, {180, true}, {510, 380}, {765, 570}, 1, {509, 378}},   // 1.5
      {764, 568, {150, true}, {612, 456}, {765, 570}, 1, {611, 454}},   // 1.25
      {764, 568, {210, true}, {440, 328}, {770, 574}, 1, {436, 324}},   // 1.75
      {1, 1, {180, true}, {2, 2}, {3, 3}, 1, {0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height) + " at " +
                 std::to_string(row.scale.per120) + "/120");
    const wayland::ScaledPicture p = wayland::ScalePicture(row.width, row.height, row.scale);
    EXPECT_EQ(p.surface.width, row.surface.width);
    EXPECT_EQ(p.surface.height, row.surface.height);
    EXPECT_EQ(p.buffer.width, row.buffer.width);
    EXPECT_EQ(p.buffer.height, row.buffer.height);
    EXPECT_EQ(p.bufferScale, row.bufferScale);
    EXPECT_EQ(p.opaque.width, row.opaque.width);
    EXPECT_EQ(p.opaque.height, row.opaque.height);
    // The surface covers the picture, and shows the buffer at exactly its own device pixels.
    EXPECT_GE(p.buffer.width, row.width);
    EXPECT_GE(p.buffer.height, row.height);
    EXPECT_EQ(p.surface.width * row.scale.per120, p.buffer.width * 120);
    EXPECT_EQ(p.surface.height * row.scale.per120, p.buffer.height * 120);
  }
}

// A held drag on a compositor that behaves as one of the four measured ones, with the window's
// drag rule in miniature: the surface follows the pointer, keeping the point grabbed under it,
// and each new place is one commit, answered by a sync. The last rows drive them with an
// absolute pointer, whose motion some compositors (KWin) send with no relative delta.
struct Behaviour {
  const char* name;
  bool fromPress;        // grabbed reports measured from the surface's place at the press
  bool motionPerCommit;  // a motion after each commit that moves the surface, measured from the
                         // place just committed, before the sync's answer, with no relative delta
  bool quietWhenStill;   // no motion when the surface-local point is unchanged
  bool relativeLast;     // the relative motion after the motion, not before
  // The pointer is absolute: its motion comes with no relative delta.
  bool absolute = false;
  // A mouse on the seat dragged once before, with relative motion: a verdict stands.
  bool mouseFirst = false;
};

const std::vector<Behaviour> kCompositors = {
    {"sway", true, false, false, false},
    {"KWin", false, false, false, false},
    {"phoc", false, true, false, false},
    {"Mir", false, false, true, true},
    {"KWin, an absolute pointer", false, false, false, false, true},
    {"phoc-like, an absolute pointer", false, true, false, false, true},
    {"sway-like, an absolute pointer after a mouse", true, false, false, false, true, true},
};

struct DragRig {
  struct Point {
    double x, y;
  };
  explicit DragRig(const Behaviour& b) : behaviour(b) {
    tracker.FollowRelative(true);
    tracker.Bounds({{0, 0, output.width, output.height}});
    tracker.Committed(surface);
    tracker.Applied(surface);
    tracker.Enter(pointer.x - surface.x, pointer.y - surface.y);
    tracker.Frame();
    if (b.mouseFirst) {
      relative = true;
      Press();
      for (int step = 0; step < 3; ++step) {
        Move(5, 4);
      }
      Release();
    }
    relative = !b.absolute;
  }

  // The window glides under the still pointer, a commit a tick.
  void Glide(int ticks) {
    for (int tick = 0; tick < ticks; ++tick) {
      Commit({surface.x + 1, surface.y + 1});
    }
  }

  PixelPoint Pointer() const {
    return {static_cast<int>(std::floor(pointer.x)), static_cast<int>(std::floor(pointer.y))};
  }

  void Frame() {
    if (!tracker.Frame()) {
      return;
    }
    ++moves;
    if (held && moves < 1000) {  // a model that feeds itself fails here instead of looping
      const PixelPoint at = tracker.Position();
      Commit({at.x - grabbed.x, at.y - grabbed.y});
    }
  }

  void Commit(PixelPoint place) {
    if (place == surface) {
      return;
    }
    tracker.Committed(place);
    if (behaviour.motionPerCommit) {
      SendLocal(place);
      tracker.Frame() ? ++moves : 0;
    }
    surface = place;
    tracker.Applied(place);
  }

  void SendLocal(PixelPoint origin) {
    const Point local{pointer.x - origin.x, pointer.y - origin.y};
    if (behaviour.quietWhenStill && local.x == lastLocal.x && local.y == lastLocal.y) {
      return;
    }
    lastLocal = local;
    tracker.Local(local.x, local.y);
  }

  // The pointer moves by (dx, dy), kept on the output as the compositor keeps it; the relative
  // motion says the whole of it.
  void Move(double dx, double dy) {
    pointer.x = std::clamp(pointer.x + dx, 0.0, output.width - 1.0 / 256);
    pointer.y = std::clamp(pointer.y + dy, 0.0, output.height - 1.0 / 256);
    if (relative && !behaviour.relativeLast) {
      tracker.Relative(dx, dy);
    }
    SendLocal(held && behaviour.fromPress ? pressedAt : surface);
    if (relative && behaviour.relativeLast) {
      tracker.Relative(dx, dy);
    }
    Frame();
  }

  void Press() {
    held = true;
    pressedAt = surface;
    tracker.Grab(true);
    grabbed = {tracker.Position().x - surface.x, tracker.Position().y - surface.y};
  }

  void Release() {
    held = false;
    tracker.Grab(false);
  }

  Behaviour behaviour;
  PixelSize output{1280, 800};
  PixelPoint surface{100, 100};
  PixelPoint pressedAt{};
  PixelPoint grabbed{};
  Point pointer{150.0, 130.0};
  Point lastLocal{-1e9, -1e9};
  bool held = false;
  bool relative = true;  // the motion comes with its relative delta
  int moves = 0;
  wayland::PointerPosition tracker;
};

TEST(PointerDrag, TheGrabbedPointStaysUnderThePointerOnEveryCompositorWithOneMoveAStep) {
  struct Steps {
    const char* name;
    double dx, dy;
    int count;
  };
  const std::vector<Steps> drags = {
      {"10 px steps", 10, 7, 20}, {"1 px steps", 1, -1, 40}, {"back and forth", -6, 3, 12}};
  for (const Behaviour& compositor : kCompositors) {
    for (const Steps& drag : drags) {
      SCOPED_TRACE(std::string(compositor.name) + ", " + drag.name);
      DragRig rig(compositor);
      ASSERT_EQ(rig.tracker.Position(), rig.Pointer());
      rig.Move(3, 2);
      rig.Glide(6);  // the press takes the place of the pointer, not of the reports since
      ASSERT_EQ(rig.tracker.Position(), rig.Pointer());
      rig.Press();
      const PixelPoint grabbed = rig.grabbed;
      for (int step = 1; step <= drag.count; ++step) {
        const int before = rig.moves;
        rig.Move(drag.dx, drag.dy);
        EXPECT_EQ(rig.tracker.Position(), rig.Pointer()) << "step " << step;
        EXPECT_EQ(rig.surface,
                  (PixelPoint{rig.Pointer().x - grabbed.x, rig.Pointer().y - grabbed.y}))
            << "step " << step;
        EXPECT_EQ(rig.moves - before, 1) << "step " << step;  // no feedback
      }
    }
  }
}

TEST(PointerDrag, WhatTheCompositorMeasuresFromIsFoundForTheTouchScreen) {
  for (const Behaviour& compositor : kCompositors) {
    SCOPED_TRACE(compositor.name);
    DragRig rig(compositor);
    rig.Press();
    for (int step = 0; step < 3; ++step) {
      rig.Move(5, 4);
    }
    EXPECT_EQ(rig.tracker.MeasuresFromPress(), compositor.fromPress);
  }
}

TEST(PointerDrag, ThePointersPlaceIsKeptWithinTheOutputAsTheCompositorKeepsIt) {
  for (const Behaviour& compositor : kCompositors) {
    SCOPED_TRACE(compositor.name);
    DragRig rig(compositor);
    rig.Press();
    // Far past the left edge and back: the relative motion goes on, the pointer stops at 0.
    for (int step = 0; step < 10; ++step) {
      rig.Move(-40, 0);
    }
    EXPECT_EQ(rig.Pointer().x, 0);
    EXPECT_EQ(rig.tracker.Position(), rig.Pointer());
    rig.Move(25, 5);
    EXPECT_EQ(rig.tracker.Position(), (PixelPoint{25, rig.Pointer().y}));
    EXPECT_EQ(rig.surface.x, 25 - rig.grabbed.x);
  }
}

TEST(PointerDrag, AMotionWithNoRelativeDeltaMovesNothingWhileACommitIsOutstanding) {
  wayland::PointerPosition tracker;
  tracker.FollowRelative(true);
  tracker.Bounds({{0, 0, 1280, 800}});
  tracker.Committed({100, 100});
  tracker.Applied({100, 100});
  tracker.Local(50, 30);
  EXPECT_TRUE(tracker.Frame());
  tracker.Grab(true);
  // Nothing has moved since the press: every compositor's report reads the same, and counts.
  tracker.Local(53, 31);
  EXPECT_TRUE(tracker.Frame());
  EXPECT_EQ(tracker.Position(), (PixelPoint{153, 131}));
  // The surface moved under the still pointer: a report of it before the compositor has
  // answered the commit moves nothing, whatever place it was measured from.
  tracker.Committed({103, 101});
  tracker.Local(50, 30);
  EXPECT_FALSE(tracker.Frame());
  tracker.Local(53, 31);
  EXPECT_FALSE(tracker.Frame());
  EXPECT_EQ(tracker.Position(), (PixelPoint{153, 131}));
  // Answered: with a relative delta the delta counts, not the report.
  tracker.Applied({103, 101});
  tracker.Relative(2, 1);
  tracker.Local(10, 10);
  EXPECT_TRUE(tracker.Frame());
  EXPECT_EQ(tracker.Position(), (PixelPoint{155, 132}));
  // With none, the pointer is absolute: the report is read against the surface's place now
  // (no verdict yet).
  tracker.Local(47, 29);
  EXPECT_TRUE(tracker.Frame());
  EXPECT_EQ(tracker.Position(), (PixelPoint{150, 130}));
  // Back where it was pressed, with nothing outstanding, a report counts again.
  tracker.Committed({100, 100});
  tracker.Applied({100, 100});
  tracker.Local(60, 40);
  EXPECT_TRUE(tracker.Frame());
  EXPECT_EQ(tracker.Position(), (PixelPoint{160, 140}));
  // Released: reports count as they come, relative motion or not.
  tracker.Grab(false);
  tracker.Local(1, 2);
  EXPECT_TRUE(tracker.Frame());
  EXPECT_EQ(tracker.Position(), (PixelPoint{101, 102}));
}

// A commit and its undoing sent before either is answered: the surface asked back to where the
// compositor last had it is no answer yet. phoc's report of the first commit, measured from that
// commit's place with no relative delta, comes after both and must move nothing.
TEST(PointerDrag, AReportOfAnUnansweredCommitMovesNothingWhenTheNextCommitGoesBack) {
  wayland::PointerPosition tracker;
  tracker.FollowRelative(true);
  tracker.Bounds({{0, 0, 1280, 800}});
  tracker.Committed({100, 100});
  tracker.Applied({100, 100});
  tracker.Local(50, 30);
  tracker.Frame();
  tracker.Grab(true);
  tracker.Relative(1, 0);  // one pixel right: the drag asks for 101
  ASSERT_TRUE(tracker.Frame());
  tracker.Committed({101, 100});
  tracker.Relative(-1, 0);  // and back, before the compositor has answered: it asks for 100
  ASSERT_TRUE(tracker.Frame());
  tracker.Committed({100, 100});
  EXPECT_EQ(tracker.Position(), (PixelPoint{150, 130}));
  // phoc's report after the commit of 101, measured from 101: the pointer is still at 150.
  tracker.Local(49, 30);
  tracker.Frame();
  EXPECT_EQ(tracker.Position(), (PixelPoint{150, 130}));
}

TEST(PointerDrag, DeltasOfOneFrameMoveOnceAndFractionsAddUp) {
  wayland::PointerPosition tracker;
  tracker.FollowRelative(true);
  tracker.Committed({0, 0});
  tracker.Applied({0, 0});
  tracker.Local(10, 10);
  tracker.Frame();
  tracker.Grab(true);
  tracker.Committed({5, 0});  // the surface has moved: only deltas count from here
  tracker.Relative(0.5, 0.25);
  tracker.Relative(0.25, 0.5);
  tracker.Local(999, 999);
  EXPECT_FALSE(tracker.Frame());  // 10.75, 10.75: the same whole pixel
  tracker.Relative(0.25, 0.25);
  EXPECT_TRUE(tracker.Frame());
  EXPECT_EQ(tracker.Position(), (PixelPoint{11, 11}));
  tracker.Relative(0, 0);
  EXPECT_FALSE(tracker.Frame());
}

// A frame with both a report and a relative delta judges which place the compositor measures
// from; not while a commit is outstanding, when the report may be measured from the place just
// committed (phoc) and the applied place is stale.
TEST(PointerDrag, NoVerdictWhileACommitIsOutstanding) {
  wayland::PointerPosition tracker;
  tracker.FollowRelative(true);
  tracker.Committed({100, 100});
  tracker.Applied({100, 100});
  tracker.Local(50, 30);
  tracker.Frame();
  tracker.Grab(true);
  tracker.Committed({110, 100});
  tracker.Applied({110, 100});
  tracker.Relative(10, 0);
  tracker.Local(50, 30);  // measured from the surface now: the pointer at 160
  tracker.Frame();
  ASSERT_FALSE(tracker.MeasuresFromPress());
  ASSERT_EQ(tracker.Position(), (PixelPoint{160, 130}));
  // Dragged back left; the commit of 90 not answered yet, and the report measured from it: read
  // against the stale 110 it looks like a report measured from the press.
  tracker.Committed({90, 100});
  tracker.Relative(-20, 0);
  tracker.Local(50, 30);
  tracker.Frame();
  EXPECT_FALSE(tracker.MeasuresFromPress());
  EXPECT_EQ(tracker.Position(), (PixelPoint{140, 130}));
}

// The relative sum is kept within the whole layout, as the compositor keeps its pointer: over
// the other outputs too, and back, measured from the corner of the window's own output.
TEST(PointerDrag, TheRelativeSumIsKeptWithinTheWholeLayout) {
  struct Row {
    const char* what;
    std::vector<PixelRect> layout;
    std::vector<PixelPoint> deltas;
    PixelPoint at;
  };
  const std::vector<PixelRect> pair = {{0, 0, 1280, 800}, {1280, 0, 1280, 800}};
  const std::vector<PixelRect> leftOfUs = {{-1280, 0, 1280, 800}, {0, 0, 1280, 800}};
  const std::vector<PixelRect> shorter = {{0, 0, 1280, 800}, {1280, 0, 1280, 600}};
  const std::vector<Row> rows = {
      {"one output: held at its edge", {{0, 0, 1280, 800}}, {{2000, 0}, {-300, 0}}, {979, 130}},
      {"over the next output and back", pair, {{2000, 0}, {-300, 0}}, {1850, 130}},
      {"at the far edge of the next", pair, {{5000, 0}, {-300, 0}}, {2259, 130}},
      {"an output left of ours", leftOfUs, {{-1400, 0}, {100, 0}}, {-1150, 130}},
      {"left past the whole layout", leftOfUs, {{-5000, 0}, {100, 0}}, {-1180, 130}},
      {"down on the shorter one", shorter, {{1500, 700}, {-10, 0}}, {1640, 599}},
      {"down on our own", shorter, {{100, 900}, {0, -10}}, {250, 789}},
      {"no layout known: no bound", {}, {{-500, -500}}, {-350, -370}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    wayland::PointerPosition tracker;
    tracker.FollowRelative(true);
    tracker.Bounds(row.layout);
    tracker.Committed({100, 100});
    tracker.Applied({100, 100});
    tracker.Enter(50, 30);
    tracker.Frame();
    tracker.Grab(true);
    tracker.Committed({120, 100});  // the drag moved it: only deltas count
    tracker.Applied({120, 100});
    for (const PixelPoint& d : row.deltas) {
      tracker.Relative(d.x, d.y);
      tracker.Frame();
    }
    EXPECT_EQ(tracker.Position(), row.at) << tracker.Position().x << ", " << tracker.Position().y;
  }
}

// One seat's buttons across enter and leave: a leave while held is no release; the drag ends
// at the release, or at the next press if the release was lost; each seat on its own.
TEST(PointerButtons, ALeaveWhileHeldIsNoRelease) {
  using Step = wayland::PointerButtons::Step;
  using Buttons = wayland::PointerButtons;
  constexpr std::int16_t kLeft = 1;
  constexpr std::int16_t kRight = 2;
  struct Event {
    enum Kind { Enter, Leave, Press, Release, Lost } kind;
    std::int16_t button = 0;
    std::optional<Step> step = std::nullopt;  // what it is for the window
    std::int16_t held = 0;                    // after it
  };
  struct Row {
    const char* what;
    std::vector<Event> events;
  };
  const std::vector<Row> rows = {
      {"leave, then the release",
       {{Event::Enter},
        {Event::Press, kLeft, Step::Press, kLeft},
        {Event::Leave, 0, std::nullopt, kLeft},
        {Event::Release, kLeft, Step::Release, 0}}},
      {"leave, back in held, then the release",
       {{Event::Enter},
        {Event::Press, kLeft, Step::Press, kLeft},
        {Event::Leave, 0, std::nullopt, kLeft},
        {Event::Enter, 0, std::nullopt, kLeft},
        {Event::Release, kLeft, Step::Release, 0}}},
      {"released away: the next press tells it was lost",
       {{Event::Enter},
        {Event::Press, kLeft, Step::Press, kLeft},
        {Event::Leave, 0, std::nullopt, kLeft},
        {Event::Enter, 0, std::nullopt, kLeft},
        {Event::Press, kLeft, Step::LostReleaseThenPress, kLeft},
        {Event::Release, kLeft, Step::Release, 0}}},
      {"a press away from the window is nobody's",
       {{Event::Press, kLeft, std::nullopt, 0},
        {Event::Enter},
        {Event::Release, kLeft, std::nullopt, 0}}},
      {"two buttons, one released away",
       {{Event::Enter},
        {Event::Press, kLeft, Step::Press, kLeft},
        {Event::Press, kRight, Step::Press, kLeft | kRight},
        {Event::Leave, 0, std::nullopt, kLeft | kRight},
        {Event::Enter, 0, std::nullopt, kLeft | kRight},
        {Event::Press, kRight, Step::LostReleaseThenPress, kRight}}},
      {"the seat loses its pointer while away",
       {{Event::Enter},
        {Event::Press, kLeft, Step::Press, kLeft},
        {Event::Leave, 0, std::nullopt, kLeft},
        {Event::Lost, 0, Step::LostRelease, 0},
        {Event::Lost, 0, std::nullopt, 0}}},
  };
  const auto apply = [](Buttons& buttons, const Event& e) -> std::optional<Step> {
    switch (e.kind) {
      case Event::Enter:
        buttons.Enter();
        return std::nullopt;
      case Event::Leave:
        buttons.Leave();
        return std::nullopt;
      case Event::Press:
        return buttons.Button(e.button, true);
      case Event::Release:
        return buttons.Button(e.button, false);
      case Event::Lost:
        return buttons.Lost();
    }
    return std::nullopt;
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Buttons buttons;
    for (std::size_t i = 0; i < row.events.size(); ++i) {
      const Event& e = row.events[i];
      EXPECT_EQ(apply(buttons, e), e.step) << "event " << i;
      EXPECT_EQ(buttons.Held(), e.held) << "event " << i;
    }
  }
  // Two seats: one's pointer leaves while held; the other's comes and goes, presses and
  // releases, and ends nothing of the first one's drag.
  Buttons first;
  Buttons second;
  first.Enter();
  ASSERT_EQ(first.Button(kLeft, true), Step::Press);
  first.Leave();
  second.Enter();
  EXPECT_EQ(second.Button(kLeft, true), Step::Press);
  second.Leave();
  second.Enter();
  EXPECT_EQ(second.Button(kLeft, false), Step::Release);
  EXPECT_EQ(second.Lost(), std::nullopt);
  EXPECT_EQ(first.Held(), kLeft);
  EXPECT_FALSE(first.Inside());
  first.Enter();
  EXPECT_EQ(first.Button(kLeft, false), Step::Release);
}

// A touch drag on compositors that measure touch reports from the surface's place now, and from
// its place at the down (the reading the pointer found out).
TEST(TouchPoint, TheFirstFingerDragsAsTheLeftButtonWhateverTheCompositorMeasuresFrom) {
  using Step = wayland::TouchPoint::Step;
  for (const bool fromPress : {false, true}) {
    SCOPED_TRACE(fromPress ? "from the down" : "from the surface now");
    wayland::TouchPoint touch;
    touch.MeasureFromPress(fromPress);
    PixelPoint surface{200, 100};
    touch.Applied(surface);
    const PixelPoint pressedAt = surface;
    PixelPoint finger{260, 150};
    EXPECT_EQ(touch.Down(7, finger.x - surface.x + 0.5, finger.y - surface.y), Step::Press);
    EXPECT_EQ(touch.Position(), finger);
    const PixelPoint grabbed{finger.x - surface.x, finger.y - surface.y};
    // A second finger, down and moving, is nobody's.
    EXPECT_EQ(touch.Down(8, 5, 5), std::nullopt);
    EXPECT_EQ(touch.Motion(8, 50, 50), std::nullopt);
    for (int step = 1; step <= 8; ++step) {
      finger = {finger.x + 9, finger.y - 4};
      const PixelPoint origin = fromPress ? pressedAt : surface;
      EXPECT_EQ(touch.Motion(7, finger.x - origin.x, finger.y - origin.y), Step::Move);
      EXPECT_EQ(touch.Position(), finger) << "step " << step;
      surface = {finger.x - grabbed.x, finger.y - grabbed.y};
      touch.Applied(surface);
      // Still, after the surface followed: no move.
      const PixelPoint now = fromPress ? pressedAt : surface;
      EXPECT_EQ(touch.Motion(7, finger.x - now.x, finger.y - now.y), std::nullopt);
    }
    EXPECT_EQ(touch.Up(8), std::nullopt);
    EXPECT_EQ(touch.Up(7), Step::Release);
    EXPECT_FALSE(touch.Down());
    EXPECT_EQ(touch.Motion(7, 1, 1), std::nullopt);
  }
}

TEST(TouchPoint, ACancelOrALostScreenEndsTheDragOnceAndTheNextFingerStartsAfresh) {
  using Step = wayland::TouchPoint::Step;
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancel" : "touch screen lost");
    wayland::TouchPoint touch;
    const auto end = [&] { return cancel ? touch.Cancel() : touch.Lose(); };
    EXPECT_EQ(end(), std::nullopt);  // nothing down: nothing to end
    touch.Down(1, 10, 10);
    touch.Down(2, 20, 20);
    EXPECT_EQ(end(), cancel ? Step::Cancel : Step::LostRelease);
    EXPECT_EQ(end(), std::nullopt);
    EXPECT_EQ(touch.Up(1), std::nullopt);
    EXPECT_EQ(touch.Up(2), std::nullopt);
    EXPECT_EQ(touch.Down(2, 30, 40), Step::Press);
    EXPECT_EQ(touch.Position(), (PixelPoint{30, 40}));
  }
}

// Presses of the touch point go the double-click's way, as the backend hands them on.
TEST(TouchPoint, ADoubleTapIsADoubleClickAndTwoSlowOrFarTapsAreNot) {
  using Step = wayland::TouchPoint::Step;
  struct Row {
    const char* what;
    std::uint32_t secondMs;
    double secondX;
    bool doubleClick;
  };
  const std::vector<Row> rows = {
      {"quick and near", 250, 42, true},
      {"too slow", 450, 40, false},
      {"too far", 100, 48, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    wayland::TouchPoint touch;
    DoubleClickDetector detector(400, 5);
    const auto tap = [&](std::int32_t id, std::uint32_t timeMs, double x) {
      EXPECT_EQ(touch.Down(id, x, 30), Step::Press);
      const bool dbl = detector.Press(timeMs, touch.Position().x, touch.Position().y);
      EXPECT_EQ(touch.Up(id), Step::Release);
      return dbl;
    };
    EXPECT_FALSE(tap(3, 1000, 40));
    EXPECT_EQ(tap(4, 1000 + row.secondMs, row.secondX), row.doubleClick);
  }
}

TEST(PointerCursor, SizeFromTheEnvironmentElseTwentyFourTimesTheScale) {
  struct Row {
    const char* size;
    int scale;
    int pixels;
  };
  const std::vector<Row> rows = {
      {nullptr, 1, 24}, {nullptr, 2, 48}, {"32", 1, 32}, {"32", 2, 64},  {"", 1, 24},
      {"big", 1, 24},   {"-4", 1, 24},    {"0", 3, 72},  {"12x", 1, 24}, {"4096", 1, 24},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.size != nullptr ? row.size : "unset");
    EXPECT_EQ(wayland::CursorPixels(row.size, row.scale), row.pixels);
  }
}

}  // namespace
}  // namespace glider
