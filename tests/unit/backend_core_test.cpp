// The core every backend shares, against a native window that records what it is asked to do,
// driving it as a backend's loop would, with a scripted Form1 that records what reaches it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend_core.hpp"
#include "platform/form_geometry.hpp"
#include "platform/own_moves.hpp"
#include "platform/policy.hpp"
#include "platform/runtime_error.hpp"
#include "window/form1.hpp"

namespace glider {
namespace {

constexpr float kTwips = 15.0F;

struct NativeLog {
  std::vector<std::string> calls;
  PixelRect screen{100, 50, 1024, 768};  // a monitor that does not start at the root's corner
  bool tellsDoubleClicks = false;
  bool tellsMapped = false;
  bool keepAboveTaken = true;
  std::function<void()> onKeepAbove;  // what the window system does inside the call
  std::int64_t nowNs = 0;             // the monotonic clock
  std::optional<PixelPoint> where;    // where the window system has the window
  bool othersStillHold = false;
  PixelTwips pixel{kTwips, kTwips};
  std::optional<DoubleClickLimits> clicks;  // the desktop's, when the window is made
  std::optional<glider::PixelSize> made;    // the size the window was made at
};

std::string Rect(const char* what, const PixelRect& r) {
  return std::string(what) + " " + std::to_string(r.x) + "," + std::to_string(r.y) + " " +
         std::to_string(r.width) + "x" + std::to_string(r.height);
}

class FakeNative final : public NativeWindow {
 public:
  explicit FakeNative(NativeLog& log) : log_(log) {}
  PixelRect Screen() override { return log_.screen; }
  PixelTwips PixelSize() override { return log_.pixel; }
  std::optional<DoubleClickLimits> Clicks() override { return log_.clicks; }
  glider::PixelSize Picture() override { return {200, 100}; }
  WindowHandle Handle() override { return 7; }
  bool TellsDoubleClicks() override { return log_.tellsDoubleClicks; }
  bool TellsMapped() override { return log_.tellsMapped; }
  void Make(glider::PixelSize design) override { log_.made = design; }
  void Show(const PixelRect& rect) override { log_.calls.push_back(Rect("show", rect)); }
  void Place(const PixelRect& rect) override { log_.calls.push_back(Rect("place", rect)); }
  bool KeepAbove() override {
    log_.calls.emplace_back("above");
    if (log_.onKeepAbove) {
      log_.onKeepAbove();
    }
    return log_.keepAboveTaken;
  }
  void Destroy() override { log_.calls.emplace_back("destroy"); }
  std::optional<PixelPoint> Where() override { return log_.where; }
  bool OthersStillHold() override { return log_.othersStillHold; }
  std::int64_t NowNs() override { return log_.nowNs; }
  void Run(CoreInput& core) override {
    if (loop) {
      loop(core);
    }
  }
  std::function<void(CoreInput&)> loop;

 private:
  NativeLog& log_;
};

// Each handler does what the test gives it, and every event is written down.
class ScriptedForm final : public FormEvents {
 public:
  std::vector<std::string> events;
  std::function<void()> onLoad, onTick, onDown;

  void Form_Load() override { Run("load", onLoad); }
  void Form_QueryUnload(std::int16_t& /*Cancel*/, std::int16_t mode) override {
    events.push_back("queryunload " + std::to_string(mode));
  }
  void Timer1_Timer() override { Run("tick", onTick); }
  void Image1_DblClick() override { events.emplace_back("dblclick"); }
  void Image1_MouseDown(std::int16_t b, std::int16_t /*s*/, float x, float y) override {
    events.push_back(Mouse("down", b, x, y));
    if (onDown) {
      onDown();
    }
  }
  void Image1_MouseMove(std::int16_t b, std::int16_t /*s*/, float x, float y) override {
    events.push_back(Mouse("move", b, x, y));
  }
  void Image1_MouseUp(std::int16_t b, std::int16_t /*s*/, float x, float y) override {
    events.push_back(Mouse("up", b, x, y));
  }

 private:
  void Run(const char* name, const std::function<void()>& action) {
    events.emplace_back(name);
    if (action) {
      action();
    }
  }
  static std::string Mouse(const char* what, std::int16_t button, float x, float y) {
    return std::string(what) + " " + std::to_string(button) + " " +
           std::to_string(static_cast<int>(x / kTwips)) + "," +
           std::to_string(static_cast<int>(y / kTwips));
  }
};

class CoreTest : public ::testing::Test {
 public:
  CoreTest() {
    auto fake = std::make_unique<FakeNative>(log);
    native = fake.get();
    core = std::make_unique<BackendCore>(std::move(fake));
    // As Form1's Load does: the picture's size, then top-most.
    form.onLoad = [this] {
      core->Let(Property::FormWidth, core->Get(Property::ImageWidth));
      core->Let(Property::FormHeight, core->Get(Property::ImageHeight));
      core->SetWindowPos(core->hWnd(), user32::HWND_TOPMOST, 0, 0, 0, 0,
                         user32::SWP_NOMOVE | user32::SWP_NOSIZE);
    };
  }

  // Runs the loop given, after a start that shows the window.
  void RunShown(const std::function<void(CoreInput&)>& afterStart) {
    native->loop = [&](CoreInput& c) {
      ASSERT_TRUE(c.Start());
      log.calls.clear();
      form.events.clear();
      afterStart(c);
    };
    core->Run(form);
  }

  void MoveBy(float dx, float dy) {
    core->Let(Property::FormLeft, core->Get(Property::FormLeft) + dx * kTwips);
    core->Let(Property::FormTop, core->Get(Property::FormTop) + dy * kTwips);
  }

  NativeLog log;
  FakeNative* native = nullptr;
  std::unique_ptr<BackendCore> core;
  ScriptedForm form;
};

using Calls = std::vector<std::string>;

TEST_F(CoreTest, LoadComesFirstThenTheWindowShowsCentredOnTheScreenAtTheSizeLoadGaveIt) {
  native->loop = [this](CoreInput& c) {
    EXPECT_TRUE(c.Start());
    EXPECT_EQ(core->Get(Property::FormLeft), 412 * kTwips);
  };
  EXPECT_EQ(core->Run(form), 0);
  // 1024x768 at (100, 50): a 200x100 window in its middle.
  EXPECT_EQ(log.calls, (Calls{"above", "show 512,384 200x100", "destroy"}));
}

TEST_F(CoreTest, ALoadThatUnloadsEndsTheRunWithNoWindowShown) {
  form.onLoad = [this] { core->Unload(); };
  native->loop = [](CoreInput& c) { EXPECT_FALSE(c.Start()); };
  EXPECT_EQ(core->Run(form), 0);
  EXPECT_EQ(log.calls, (Calls{"destroy"}));
  EXPECT_EQ(form.events, (Calls{"load", "queryunload 1"}));
}

TEST_F(CoreTest, TheWritesOfOneHandlerAreOneRequestAndNoWriteIsNone) {
  RunShown([&](CoreInput& c) {
    form.onTick = [&] { MoveBy(1, 1); };
    c.Tick();
    form.onTick = [&] { MoveBy(-1, 0); };
    c.Tick();
    form.onTick = [&] { MoveBy(0, 0); };
    c.Tick();
  });
  EXPECT_EQ(log.calls, (Calls{"place 513,385 200x100", "place 512,385 200x100", "destroy"}));
}

// Windows' SetWindowPos calls the program back from inside: the move still waits for the end of
// the outermost handler.
TEST_F(CoreTest, AHandlerThatTheWindowSystemCallsBackIntoStillSendsOneRequest) {
  RunShown([&](CoreInput& c) {
    log.onKeepAbove = [&] { c.Motion(mouse::kLeftButton, 0, {600, 400}); };
    form.onDown = [&] {
      MoveBy(5, 0);
      core->SetWindowPos(7, user32::HWND_TOPMOST, 0, 0, 0, 0,
                         user32::SWP_NOMOVE | user32::SWP_NOSIZE);
      MoveBy(0, 5);
    };
    c.Press(mouse::kLeftButton, 0, {600, 400}, 0);
  });
  EXPECT_EQ(log.calls, (Calls{"above", "place 517,389 200x100", "destroy"}));
  EXPECT_EQ(form.events, (Calls{"down 1 88,16", "move 1 83,16"}));
}

TEST_F(CoreTest, SetWindowPosKeepsTheWindowAboveOnlyInItsOneSupportedForm) {
  constexpr std::uint32_t kKeep = user32::SWP_NOMOVE | user32::SWP_NOSIZE;
  struct Row {
    WindowHandle window;
    WindowHandle after;
    std::uint32_t flags;
    bool taken;
    std::int32_t result;
  };
  const std::vector<Row> rows = {
      {7, user32::HWND_TOPMOST, kKeep, true, 1},
      {7, user32::HWND_TOPMOST, kKeep, false, 0},  // the window system refused
      {8, user32::HWND_TOPMOST, kKeep, true, 0},   // another window
      {7, 0, kKeep, true, 0},                      // not top-most
      {7, user32::HWND_TOPMOST, user32::SWP_NOMOVE, true, 0},
  };
  for (const Row& row : rows) {
    NativeLog rowLog;
    rowLog.keepAboveTaken = row.taken;
    BackendCore rowCore(std::make_unique<FakeNative>(rowLog));
    EXPECT_EQ(rowCore.SetWindowPos(row.window, row.after, 0, 0, 0, 0, row.flags), row.result);
    const bool asked = !rowLog.calls.empty() && rowLog.calls.front() == "above";
    EXPECT_EQ(asked, row.window == 7 && row.after == user32::HWND_TOPMOST && row.flags == kKeep);
  }
}

TEST_F(CoreTest, AnUnloadAsksOnceDestroysOnceAndLeavesForm1Unloaded) {
  RunShown([&](CoreInput& c) {
    c.Close(UnloadMode::AppTaskManager);
    c.Close(UnloadMode::FormControlMenu);  // too late: nothing more
    EXPECT_TRUE(c.Unloaded());
    c.Tick();  // the timer's last, come before the loop has ended: it reaches nobody
    EXPECT_THROW(core->Get(Property::FormLeft), RuntimeError);
    EXPECT_THROW(core->Let(Property::FormTop, 0.0F), RuntimeError);
    EXPECT_THROW(core->hWnd(), RuntimeError);
    EXPECT_EQ(core->Get(Property::ScreenWidth), 1024 * kTwips);  // the screen is still there
  });
  EXPECT_EQ(form.events, (Calls{"queryunload 3"}));
  EXPECT_EQ(log.calls, (Calls{"destroy"}));
}

TEST_F(CoreTest, AnErrorOutOfTheLoopLeavesTheWindowDestroyed) {
  native->loop = [](CoreInput& c) {
    c.Start();
    throw RuntimeError("overflow");
  };
  EXPECT_THROW(core->Run(form), RuntimeError);
  ASSERT_FALSE(log.calls.empty());
  EXPECT_EQ(log.calls.back(), "destroy");
}

TEST_F(CoreTest, PressesInsideTheLimitsAreADoubleClickAndAnotherButtonBreaksOne) {
  RunShown([&](CoreInput& c) {
    c.Press(mouse::kLeftButton, 0, {600, 400}, 1000);
    c.Release(mouse::kLeftButton, 0, {600, 400});
    c.Press(mouse::kLeftButton, 0, {603, 404}, 1300);  // 300 ms, 3 and 4 pixels on
    c.Release(mouse::kLeftButton, 0, {603, 404});
    c.Press(mouse::kRightButton, 0, {603, 404}, 1400);
    c.Release(mouse::kRightButton, 0, {603, 404});
    c.Press(mouse::kLeftButton, 0, {603, 404}, 1500);  // the right press came between
  });
  EXPECT_EQ(form.events, (Calls{"down 1 88,16", "up 1 88,16", "dblclick", "up 1 91,20",
                                "down 2 91,20", "up 2 91,20", "down 1 91,20"}));
}

TEST_F(CoreTest, AWindowSystemThatTellsDoubleClicksItselfHasItsPressesCountedByNoOne) {
  log.tellsDoubleClicks = true;
  RunShown([&](CoreInput& c) {
    c.Press(mouse::kLeftButton, 0, {600, 400}, 1000);
    c.Release(mouse::kLeftButton, 0, {600, 400});
    c.Press(mouse::kLeftButton, 0, {600, 400}, 1100);
    c.Release(mouse::kLeftButton, 0, {600, 400});
    c.DoubleClick({600, 400});
    c.Release(mouse::kLeftButton, 0, {600, 400});
  });
  EXPECT_EQ(form.events, (Calls{"down 1 88,16", "up 1 88,16", "down 1 88,16", "up 1 88,16",
                                "dblclick", "up 1 88,16"}));
}

TEST_F(CoreTest, AReleaseThatCannotComeEndsTheDragOnceWhereThePointerWasLastSeen) {
  RunShown([&](CoreInput& c) {
    c.Press(mouse::kLeftButton, 0, {600, 400}, 0);
    c.Motion(mouse::kLeftButton, 0, {610, 405});
    c.Motion(0, 0, {620, 410});  // the button is no longer down: it went up unseen
    c.Release(mouse::kLeftButton, 0, {620, 410});  // its release, late: already told
    c.Press(mouse::kRightButton, 0, {620, 410}, 5000);
    c.Press(mouse::kLeftButton, 0, {621, 410}, 5001);
    c.LoseRelease();
    c.LoseRelease();
  });
  EXPECT_EQ(form.events, (Calls{"down 1 88,16", "move 1 98,21", "up 1 98,21", "move 0 108,26",
                                "down 2 108,26", "down 1 109,26", "up 1 109,26", "up 2 109,26"}));
  EXPECT_EQ(core->Held(), 0);
}

constexpr std::int64_t kMs = 1'000'000;

TEST_F(CoreTest, AReportOfSomeoneElsesMoveIsTakenOverAndOneOfOursChangesNothing) {
  RunShown([&](CoreInput& c) {
    form.onTick = [&] { MoveBy(1, 1); };
    c.Tick();
    c.Reported({512, 384});  // a late answer to the show
    c.Reported({513, 385});  // the answer to the tick
    EXPECT_EQ(core->Get(Property::FormLeft), 413 * kTwips);
    c.Reported({512, 384});  // the show's place again, answered already: someone else's move
    EXPECT_EQ(core->Get(Property::FormLeft), 412 * kTwips);
    c.Reported({300, 200});  // the window manager put it there
    EXPECT_EQ(core->Get(Property::FormLeft), 200 * kTwips);
    EXPECT_EQ(core->Get(Property::FormTop), 150 * kTwips);
    c.Reported({300, 200});  // and says so again: no move
  });
  EXPECT_EQ(log.calls, (Calls{"place 513,385 200x100", "destroy"}));
}

// From someone else's move on, the window is theirs: no tick reaches Form1 and nothing is sent,
// until it has been left alone for the shared time; then it glides on from where it was put.
TEST_F(CoreTest, MovedBySomeoneElseItIsTheirsUntilLeftAlone) {
  RunShown([&](CoreInput& c) {
    form.onTick = [&] { MoveBy(1, 1); };
    c.MovedByOthers({300, 200});
    log.nowNs = 10 * kMs;
    c.Tick();
    c.MovedByOthers({320, 200});  // a move by keyboard, a step at a time
    log.nowNs = 10 * kMs + kLeftToOthersNs - 1;
    c.Tick();
    c.ScreenChanged({.pixel = {kTwips, kTwips}});  // no place of ours either
    // A move of ours on its way landed after theirs: the reported place counts, not this one.
    log.where = PixelPoint{514, 386};
    log.nowNs = 10 * kMs + kLeftToOthersNs;
    c.Tick();
    c.Tick();
  });
  EXPECT_EQ(form.events, (Calls{"tick", "tick"}));
  EXPECT_EQ(log.calls, (Calls{"place 321,201 200x100", "place 322,202 200x100", "destroy"}));
}

// A grab with no report of a place: the window goes on from where it stands once the grab is
// over, which the manager may have moved it to and told nothing of.
TEST_F(CoreTest, AfterAGrabItGoesOnFromWhereItStands) {
  RunShown([&](CoreInput& c) {
    form.onTick = [&] { MoveBy(1, 1); };
    c.OthersGrabbed();
    c.Tick();
    log.where = PixelPoint{400, 300};
    c.OthersLetGo();
    log.nowNs = kLeftToOthersNs;
    c.Tick();
  });
  EXPECT_EQ(form.events, (Calls{"tick"}));
  EXPECT_EQ(log.calls, (Calls{"place 401,301 200x100", "destroy"}));
}

// A grab holds it for as long as it lasts, however long, and the user's press takes it back at
// once, where it stands.
TEST_F(CoreTest, AGrabHoldsItUntilItEndsAndAPressTakesItBack) {
  RunShown([&](CoreInput& c) {
    c.OthersGrabbed();
    log.nowNs = 4000 * kMs;
    c.Tick();
    c.OthersLetGo();
    log.nowNs += kLeftToOthersNs - 1;
    c.Tick();
    log.nowNs += 1;
    c.Tick();  // its own

    c.OthersGrabbed();
    log.where = PixelPoint{150, 60};
    c.Press(mouse::kLeftButton, 0, {160, 70}, 0);  // 10,10 into the window where it stands
    c.Tick();
  });
  EXPECT_EQ(form.events, (Calls{"tick", "down 1 10,10", "tick"}));
  EXPECT_EQ(log.calls, (Calls{"destroy"}));
}

// A manager's grab for its click-to-focus comes between a move of ours and its answer, and the
// window system still has the window where it stood before: the move lands after, so the press
// is measured from where the move puts it.
TEST_F(CoreTest, APressThatEndsAGrabWhileAMoveOfOursIsUnansweredKeepsThatMove) {
  RunShown([&](CoreInput& c) {
    form.onTick = [&] { MoveBy(1, 1); };
    c.Reported({512, 384});  // the show's answer
    c.Tick();                // asks for 513,385
    c.OthersGrabbed();
    log.where = PixelPoint{512, 384};
    c.Press(mouse::kLeftButton, 0, {523, 395}, 0);  // 10,10 into the window where it goes
  });
  EXPECT_EQ(form.events, (Calls{"tick", "down 1 10,10"}));
}

// The grab lasts longer than answers take (fluxbox, stalled on a loaded machine, passes the press
// on late and carries out the move queued behind it later still): the move counts as lost, and the
// press is measured from where the window stands. Once the move lands, the drag goes on from
// there with the point pressed under the pointer.
TEST_F(CoreTest, APressThatEndsAGrabLongAfterAMoveOfOursTakesItWhereItStands) {
  RunShown([&](CoreInput& c) {
    form.onTick = [&] { MoveBy(1, 1); };
    c.Reported({512, 384});
    c.Tick();  // asks for 513,385
    c.OthersGrabbed();
    log.nowNs = OwnMoves::kAnswerWithinNs + 1;
    log.where = PixelPoint{512, 384};
    c.Press(mouse::kLeftButton, 0, {522, 394}, 0);  // 10,10 into the window where it stands
    c.Reported({513, 385});
    c.Motion(mouse::kLeftButton, 0, {532, 404});
  });
  EXPECT_EQ(form.events, (Calls{"tick", "down 1 10,10", "move 1 19,19"}));
}

// Moved by someone else while the user drags it, it stays the user's: the drag goes on from
// where it was put, with no pause.
TEST_F(CoreTest, MovedBySomeoneElseDuringTheUsersDragTheDragGoesOn) {
  RunShown([&](CoreInput& c) {
    form.onTick = [&] { MoveBy(1, 0); };
    c.Press(mouse::kLeftButton, 0, {600, 400}, 0);
    c.MovedByOthers({300, 200});
    c.Tick();
  });
  EXPECT_EQ(form.events, (Calls{"down 1 88,16", "tick"}));
  EXPECT_EQ(log.calls, (Calls{"place 301,200 200x100", "destroy"}));
}

// i3 holds the window still with a button down and says nothing: the hold goes on while the
// window system shows a button down over the window that was never pressed on it.
TEST_F(CoreTest, AHoldTheWindowSystemShowsNoEventOfGoesOnAtItsEnd) {
  RunShown([&](CoreInput& c) {
    c.MovedByOthers({300, 200});
    log.othersStillHold = true;
    log.nowNs = kLeftToOthersNs;
    c.Tick();
    log.nowNs = 2 * kLeftToOthersNs - 1;
    c.Tick();
    log.othersStillHold = false;
    log.nowNs = 2 * kLeftToOthersNs;
    c.Tick();
  });
  EXPECT_EQ(form.events, (Calls{"tick"}));
}

// ---- What the window is made at, and the desktop's settings ----

TEST(CoreMake, TheWindowIsMadeAtTheDesignTimeSizeForThePixelTheWindowSystemTells) {
  for (const float twips : {15.0F, 12.0F}) {
    NativeLog log;
    log.pixel = {twips, twips};
    const BackendCore core(std::make_unique<FakeNative>(log));
    ASSERT_TRUE(log.made.has_value());
    EXPECT_EQ(log.made->width, DesignPixels(twips, twips).width) << twips;
    EXPECT_EQ(log.made->height, DesignPixels(twips, twips).height) << twips;
  }
  EXPECT_NE(DesignPixels(15.0F, 15.0F).width, DesignPixels(12.0F, 12.0F).width);
}

// The limits the desktop names when the window is made count from the first press, and a change
// of them from the next.
TEST(CoreDoubleClick, TheDesktopsLimitsCountFromTheStartAndAfterEachChange) {
  NativeLog log;
  log.clicks = DoubleClickLimits{2000, 20};
  auto native = std::make_unique<FakeNative>(log);
  FakeNative& fake = *native;
  BackendCore core(std::move(native));
  ScriptedForm form;
  fake.loop = [&](CoreInput& c) {
    ASSERT_TRUE(c.Start());
    c.Press(mouse::kLeftButton, 0, {600, 400}, 1000);
    c.Release(mouse::kLeftButton, 0, {600, 400});
    c.Press(mouse::kLeftButton, 0, {615, 400}, 2500);  // 1.5 s and 15 px on: within them
    c.Release(mouse::kLeftButton, 0, {615, 400});
    c.ScreenChanged({.pixel = {kTwips, kTwips}, .clicks = DoubleClickLimits{1000, 20}});
    c.Press(mouse::kLeftButton, 0, {615, 400}, 5000);
    c.Release(mouse::kLeftButton, 0, {615, 400});
    c.Press(mouse::kLeftButton, 0, {615, 400}, 6500);  // 1.5 s: too slow now
  };
  core.Run(form);
  EXPECT_EQ(std::count(form.events.begin(), form.events.end(), "dblclick"), 1);
  EXPECT_EQ(form.events.back().rfind("down 1 ", 0), 0U);
}

// ---- A change of the screen, the same on every window system ----

struct ScreenCase {
  const char* name;
  PixelRect screen;  // after the change; before it, 1024x768 at (100, 50)
  ScreenChange change;
  const char* placed;  // the one request it makes
};

class ScreenChanges : public CoreTest, public ::testing::WithParamInterface<ScreenCase> {};

// Shown centred at 512,384 200x100, the window is placed anew once for each change, changed or
// not: the window system may have moved it with the screen.
TEST_P(ScreenChanges, AreFollowedByOnePlace) {
  RunShown([&](CoreInput& c) {
    log.screen = GetParam().screen;
    c.ScreenChanged(GetParam().change);
  });
  EXPECT_EQ(log.calls, (Calls{GetParam().placed, "destroy"}));
}

constexpr PixelRect kSameScreen{100, 50, 1024, 768};
constexpr PixelTwips kPixel{kTwips, kTwips};

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenChanges,
    ::testing::Values(
        // A new picture scale: the new size, from the same corner.
        ScreenCase{"APictureScale",
                   kSameScreen,
                   {.pixel = kPixel, .window = glider::PixelSize{100, 50}},
                   "place 512,384 100x50"},
        // AppKit keeps the bottom-left corner through a new resolution; the model keeps the
        // top-left, which the window is put back at.
        ScreenCase{"AResolutionThatKeepsTheBottomLeft",
                   {100, 50, 800, 600},
                   {.pixel = kPixel},
                   "place 512,384 200x100"},
        // First seen on another output than the one it was centred on: centred there.
        ScreenCase{"AFirstOutputElsewhere",
                   {0, 0, 1920, 1080},
                   {.pixel = kPixel, .firstSeenElsewhere = true},
                   "place 860,490 200x100"},
        ScreenCase{
            "AFirstOutputElsewhereAtAnotherScale",
            {0, 0, 1920, 1080},
            {.pixel = kPixel, .window = glider::PixelSize{100, 50}, .firstSeenElsewhere = true},
            "place 910,515 100x50"},
        // The desktop's resolution: the window keeps its place and size in pixels.
        ScreenCase{"APixelSize", kSameScreen, {.pixel = {12.0F, 12.0F}}, "place 512,384 200x100"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoreTest, ANewPixelSizeKeepsThePlaceInPixelsAndTellsItInTheNewTwips) {
  RunShown([&](CoreInput& c) {
    c.ScreenChanged({.pixel = {12.0F, 12.0F}});
    EXPECT_EQ(core->Get(Property::FormLeft), 412 * 12.0F);
    EXPECT_EQ(core->Get(Property::ScreenWidth), 1024 * 12.0F);
  });
}

// Before the show, Start sizes and centres the window from what is true then.
TEST_F(CoreTest, AChangeBeforeTheShowPlacesNothing) {
  native->loop = [&](CoreInput& c) {
    c.ScreenChanged(
        {.pixel = kPixel, .window = glider::PixelSize{100, 50}, .firstSeenElsewhere = true});
    log.screen = {0, 0, 1920, 1080};
    ASSERT_TRUE(c.Start());
  };
  core->Run(form);
  EXPECT_EQ(log.calls, (Calls{"above", "show 860,490 200x100", "destroy"}));
}

// A handler that the window system interrupts with the change still sends one request.
TEST_F(CoreTest, AChangeInsideAHandlerIsPlacedWithItsMoveOnce) {
  RunShown([&](CoreInput& c) {
    log.onKeepAbove = [&] { c.ScreenChanged({.pixel = kPixel}); };
    form.onTick = [&] {
      core->SetWindowPos(7, user32::HWND_TOPMOST, 0, 0, 0, 0,
                         user32::SWP_NOMOVE | user32::SWP_NOSIZE);
    };
    c.Tick();
  });
  EXPECT_EQ(log.calls, (Calls{"above", "place 512,384 200x100", "destroy"}));
}

// ---- The manager's placement of the window it maps ----

// A map, with the manager's place told before it (MapAfterItsPlace) or not.
enum class MapStep { Map, MapAfterItsPlace, Report, Tick };

struct MapStepAt {
  MapStep step;
  PixelPoint at{};  // for a report
};

struct PlacementCase {
  const char* name;
  bool tellsMapped;
  std::vector<MapStepAt> steps;  // after the show at 512,384; each tick moves it by 1,1
  Calls placed;                  // the moves sent
  std::size_t ticks;             // the ticks that reached Form1
};

class ManagersPlacement : public CoreTest, public ::testing::WithParamInterface<PlacementCase> {};

// Each case ends with a tick, which is held back (no tick, no move) where someone else is found
// to hold the window.
TEST_P(ManagersPlacement, IsWhereTheWindowStartsAndALaterOneIsSomeoneElses) {
  log.tellsMapped = GetParam().tellsMapped;
  RunShown([&](CoreInput& c) {
    form.onTick = [&] { MoveBy(1, 1); };
    for (const MapStepAt& step : GetParam().steps) {
      switch (step.step) {
        case MapStep::Map:
          c.Mapped(false);
          break;
        case MapStep::MapAfterItsPlace:
          c.Mapped(true);
          break;
        case MapStep::Report:
          c.Reported(step.at);
          break;
        case MapStep::Tick:
          c.Tick();
          break;
      }
    }
    c.Tick();
  });
  Calls placed = GetParam().placed;
  placed.emplace_back("destroy");
  EXPECT_EQ(log.calls, placed);
  EXPECT_EQ(form.events, Calls(GetParam().ticks, "tick"));
}

using enum MapStep;
constexpr PixelPoint kI3Place{514, 402};  // i3 maps it 2,18 px off the place asked for

INSTANTIATE_TEST_SUITE_P(
    Cases, ManagersPlacement,
    ::testing::Values(
        // i3: the map, then its own place for the window.
        PlacementCase{"TheFirstPlaceAfterTheMap",
                      true,
                      {{Map}, {Report, kI3Place}},
                      {"place 515,403 200x100"},
                      1},
        PlacementCase{
            "APlaceBeforeTheMap", true, {{Report, kI3Place}, {Map}}, {"place 515,403 200x100"}, 1},
        // Once it glides from there, a place that answers nothing is someone else's move.
        PlacementCase{"ALaterPlaceAfterATick",
                      true,
                      {{Map}, {Report, kI3Place}, {Tick}, {Report, {600, 300}}},
                      {"place 515,403 200x100"},
                      1},
        PlacementCase{"APlaceAfterTheFirstTick",
                      true,
                      {{Map}, {Tick}, {Report, kI3Place}},
                      {"place 513,385 200x100"},
                      1},
        // A manager that told the window's place before the map has placed it: a report after
        // the map may be anyone's.
        PlacementCase{"APlaceAfterAMapThatTheManagerHadPlacedBefore",
                      true,
                      {{MapAfterItsPlace}, {Report, kI3Place}},
                      {},
                      0},
        // A tick's move went out before the manager took the window on: the manager carries it
        // out after its placement, and the window goes on from there.
        PlacementCase{"APlaceWithAMoveOfOursOnItsWay",
                      true,
                      {{Tick}, {Map}, {Report, kI3Place}, {Report, {513, 385}}},
                      {"place 513,385 200x100", "place 514,386 200x100"},
                      2},
        // The first place after the map was the one asked for: the manager placed it there.
        PlacementCase{"APlaceAfterTheAnswerToTheShow",
                      true,
                      {{Map}, {Report, {512, 384}}, {Report, kI3Place}},
                      {},
                      0},
        // Shown again (after a desktop switch that unmapped it): no placement of a new window.
        PlacementCase{"APlaceAfterASecondMap",
                      true,
                      {{Map}, {Report, {512, 384}}, {Map}, {Report, kI3Place}},
                      {},
                      0},
        // A window system that tells no map cannot tell its manager's placement either.
        PlacementCase{"AWindowSystemThatTellsNoMap", false, {{Map}, {Report, kI3Place}}, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Resting while nobody can see it ----

// Form1 itself, gliding to the right and down from the start.
class DownRight final : public RandomSource {
 public:
  void Randomize() override {}
  float Rnd() override { return 0.25F; }
};

// What happens at a moment of the monotonic clock, in ms.
enum class At { Tick, Hide, Show, Press, Release, OthersMove };
struct Step {
  std::int64_t ms;
  At what;
};

struct Glide {
  Calls calls;           // what the window system was asked, after the show
  std::size_t resting;   // of the ticks the loop delivered, those while the core said it rests
  std::string whenSeen;  // where the window was last placed once seen again
};

std::string LastPlace(const Calls& calls) {
  const auto last = std::find_if(calls.rbegin(), calls.rend(), [](const std::string& call) {
    return call.rfind("place ", 0) == 0;
  });
  return last != calls.rend() ? *last : "none";
}

Glide RunGlide(const PixelRect& screen, const std::vector<Step>& steps) {
  NativeLog log;
  log.screen = screen;
  auto native = std::make_unique<FakeNative>(log);
  FakeNative& fake = *native;
  BackendCore core(std::move(native));
  DownRight random;
  Form1 form(core, random);
  Glide glide{};
  fake.loop = [&](CoreInput& c) {
    ASSERT_TRUE(c.Start());
    log.calls.clear();
    for (const Step& step : steps) {
      log.nowNs = step.ms * kMs;
      switch (step.what) {
        case At::Tick:
          glide.resting += c.Resting() ? 1 : 0;
          c.Tick();
          break;
        case At::Hide:
          log.calls.emplace_back("hidden");
          c.Seen(false);
          break;
        case At::Show:
          log.calls.emplace_back("seen");
          c.Seen(true);
          glide.whenSeen = LastPlace(log.calls);
          break;
        case At::Press:
          c.Press(mouse::kLeftButton, 0, {screen.x + 5, screen.y + 5}, 0);
          break;
        case At::Release:
          c.Release(mouse::kLeftButton, 0, {screen.x + 5, screen.y + 5});
          break;
        case At::OthersMove:
          c.MovedByOthers({screen.x + 20, screen.y + 10});
          break;
      }
    }
  };
  core.Run(form);
  glide.calls = log.calls;
  return glide;
}

// The ticks of a glide every 10 ms from `fromMs` to `toMs`, both included.
void Ticks(std::vector<Step>& steps, std::int64_t fromMs, std::int64_t toMs) {
  for (std::int64_t ms = fromMs; ms <= toMs; ms += 10) {
    steps.push_back({ms, At::Tick});
  }
}

struct RestCase {
  const char* name;
  PixelRect screen;  // the picture is 200x100
  std::int64_t hiddenMs;
  std::int64_t seenAfterMs;  // seen again this long after the last grid point
};

class Rest : public ::testing::TestWithParam<RestCase> {};

// Hidden after the first tick, shown again between two ticks, with the loop's late tick for the
// last grid point as a loop that slept through the rest delivers it: nothing is sent meanwhile,
// the window comes back at once where the glide would stand, and goes on from there on the same
// grid.
TEST_P(Rest, ComesBackWhereTheGlideWouldStand) {
  const std::int64_t endMs = 10 + GetParam().hiddenMs;
  std::vector<Step> plain;
  Ticks(plain, 10, endMs + 20);
  std::vector<Step> rested{{10, At::Tick}, {15, At::Hide}};
  Ticks(rested, 20, endMs);  // a loop that went on waking: nothing reaches Form1
  rested.push_back({endMs + GetParam().seenAfterMs, At::Show});
  rested.push_back({endMs + GetParam().seenAfterMs + 1, At::Tick});
  Ticks(rested, endMs + 10, endMs + 20);

  const Glide seen = RunGlide(GetParam().screen, plain);
  const Glide hidden = RunGlide(GetParam().screen, rested);
  EXPECT_EQ(LastPlace(hidden.calls), LastPlace(seen.calls));
  EXPECT_EQ(hidden.resting, static_cast<std::size_t>(GetParam().hiddenMs / 10));
  const auto gone = std::find(hidden.calls.begin(), hidden.calls.end(), "hidden");
  ASSERT_NE(gone, hidden.calls.end());
  EXPECT_EQ(*std::next(gone), "seen");
  // Once seen: where the glide stood at the last grid point before.
  const std::vector<Step> untilEnd(plain.begin(), plain.end() - 2);
  EXPECT_EQ(hidden.whenSeen, LastPlace(RunGlide(GetParam().screen, untilEnd).calls));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Rest,
    ::testing::Values(
        // The band is 100 px wide and 100 high: several turns on both axes.
        RestCase{"BouncingOnBothAxes", {0, 0, 300, 200}, 4370, 2},
        RestCase{"OnAScreenThatDoesNotStartAtTheCorner", {100, 50, 300, 230}, 2990, 8},
        // Larger than the screen both ways: it turns on every tick.
        RestCase{"LargerThanTheScreen", {0, 0, 150, 80}, 510, 5},
        RestCase{"ForOneTick", {0, 0, 300, 200}, 10, 6},
        RestCase{"LateInTheTick", {0, 0, 300, 200}, 1230, 9},
        // Round the glide's loop (1820 ticks on a band of 130 by 70) again and again.
        RestCase{"RoundTheLoopTimesOver", {0, 0, 330, 170}, 60'000, 4},
        RestCase{"ForMoreThanAnHour", {0, 0, 300, 200}, 3'700'000, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// The user's drag goes on unseen: nothing rests while the window is held, and the rest begins
// with the release.
TEST(RestWhileHeld, NothingRestsUntilTheRelease) {
  std::vector<Step> steps{{10, At::Tick}, {12, At::Press}, {15, At::Hide}};
  Ticks(steps, 20, 50);
  steps.push_back({55, At::Release});
  Ticks(steps, 60, 90);
  const Glide glide = RunGlide({0, 0, 300, 200}, steps);
  EXPECT_EQ(glide.resting, 4U);  // 60 to 90
}

// Hidden while someone else holds it: the ticks they held it for count no more than if it had
// been seen; those after their hold ran out are caught up.
TEST(RestWhileOthersHold, CountsOnlyTheTicksAfterTheirHold) {
  std::vector<Step> plain{{10, At::Tick}, {15, At::OthersMove}};
  Ticks(plain, 20, 2010);
  std::vector<Step> rested{{10, At::Tick}, {15, At::OthersMove}, {16, At::Hide}};
  rested.push_back({2002, At::Show});
  rested.push_back({2003, At::Tick});
  rested.push_back({2010, At::Tick});
  EXPECT_EQ(LastPlace(RunGlide({0, 0, 300, 200}, rested).calls),
            LastPlace(RunGlide({0, 0, 300, 200}, plain).calls));
}

// ---- A drag that ends otherwise than by its release, or changes scale ----

// Form1 itself in the core, driven by `loop` once shown; what the window system was asked after
// `log.calls` was last cleared.
Calls RunForm1(NativeLog& log, const std::function<void(CoreInput&)>& loop) {
  auto native = std::make_unique<FakeNative>(log);
  FakeNative& fake = *native;
  BackendCore core(std::move(native));
  DownRight random;
  Form1 form(core, random);
  fake.loop = [&](CoreInput& c) {
    ASSERT_TRUE(c.Start());
    loop(c);
  };
  core.Run(form);
  return log.calls;
}

// Shown at 512,384, grabbed at 600,400 and dragged 30 px right and 10 down over two ticks.
void DragRightAndDown(NativeLog& log, CoreInput& c) {
  c.Press(mouse::kLeftButton, 0, {600, 400}, 0);
  log.nowNs = 10 * kMs;
  c.Tick();
  c.Motion(mouse::kLeftButton, 0, {630, 410});
  log.nowNs = 20 * kMs;
  c.Tick();
}

struct DragEnd {
  const char* name;
  std::function<void(CoreInput&)> end;
  Calls after;  // what the ticks after it, and a pointer moving on, ask for
};

class DragEnds : public ::testing::TestWithParam<DragEnd> {};

// A release, seen or lost, throws the window the way it was dragged; a drag the window system
// takes away (a touch screen's gesture) leaves it standing where it is, and following the
// pointer no more.
TEST_P(DragEnds, ThrowTheWindowUnlessTheDragWasTakenAway) {
  NativeLog log;
  const Calls calls = RunForm1(log, [&](CoreInput& c) {
    DragRightAndDown(log, c);
    GetParam().end(c);
    log.calls.clear();
    c.Motion(0, 0, {660, 420});
    for (int ms = 30; ms <= 50; ms += 10) {
      log.nowNs = ms * kMs;
      c.Tick();
    }
  });
  Calls expected = GetParam().after;
  expected.emplace_back("destroy");
  EXPECT_EQ(calls, expected);
}

const Calls kThrown{"place 543,395 200x100", "place 544,396 200x100", "place 545,397 200x100"};

INSTANTIATE_TEST_SUITE_P(
    Cases, DragEnds,
    ::testing::Values(DragEnd{"ARelease",
                              [](CoreInput& c) {
                                c.Release(mouse::kLeftButton, 0, {630, 410});
                              },
                              kThrown},
                      DragEnd{"ALostRelease", [](CoreInput& c) { c.LoseRelease(); }, kThrown},
                      DragEnd{"TakenAway", [](CoreInput& c) { c.Cancel(); }, {}},
                      // Its release, should the window system send one all the same, is nobody's.
                      DragEnd{"TakenAwayThenReleased",
                              [](CoreInput& c) {
                                c.Cancel();
                                c.Release(mouse::kLeftButton, 0, {630, 410});
                              },
                              {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A press right after a drag was taken away is a drag of its own, which its release ends, and
// no double-click with the press of the drag taken away (300 ms later, a pixel from it).
TEST(DragTakenAway, APressBeforeTheNextTickIsADragOfItsOwn) {
  NativeLog log;
  const Calls calls = RunForm1(log, [&](CoreInput& c) {
    DragRightAndDown(log, c);
    c.Cancel();
    c.Press(mouse::kLeftButton, 0, {601, 401}, 300);
    log.nowNs = 30 * kMs;
    c.Tick();
    log.calls.clear();
    c.Motion(mouse::kLeftButton, 0, {621, 401});
  });
  EXPECT_EQ(calls, (Calls{"place 562,394 200x100", "destroy"}));
}

// Whatever moves the window between the drag taken away and the next tick, it stands still
// where it is then: the throw is measured from there.
TEST(DragTakenAway, TheWindowStandsWhereverItWasPutBeforeTheNextTick) {
  struct Row {
    const char* what;
    std::function<void(CoreInput&)> meanwhile;
  };
  const std::vector<Row> rows = {
      {"a new pixel size",
       [](CoreInput& c) {
         c.ScreenChanged({.pixel = {7.5F, 7.5F}});
       }},
      {"someone else's move",
       [](CoreInput& c) {
         c.MovedByOthers({700, 500});
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    NativeLog log;
    const Calls calls = RunForm1(log, [&](CoreInput& c) {
      DragRightAndDown(log, c);
      c.Cancel();
      row.meanwhile(c);
      log.calls.clear();
      for (int ms = 30; ms <= 2000; ms += 10) {  // past someone else's hold
        log.nowNs = ms * kMs;
        c.Tick();
      }
    });
    EXPECT_EQ(calls, (Calls{"destroy"}));
  }
}

struct ScaleDuringDrag {
  const char* name;
  ScreenChange change;
  Calls placed;  // at the change, then at the pointer's next move 10 px right and 10 down
};

class ScalesDuringADrag : public ::testing::TestWithParam<ScaleDuringDrag> {};

// Grabbed 88,16 from the window's corner, the point of the picture the user holds stays under
// the pointer at the new scale: at once, and as the drag goes on.
TEST_P(ScalesDuringADrag, KeepTheGrabbedPointUnderThePointer) {
  NativeLog log;
  const Calls calls = RunForm1(log, [&](CoreInput& c) {
    DragRightAndDown(log, c);
    log.calls.clear();
    log.pixel = GetParam().change.pixel;
    c.ScreenChanged(GetParam().change);
    c.Motion(mouse::kLeftButton, 0, {640, 420});
  });
  Calls expected = GetParam().placed;
  expected.emplace_back("destroy");
  EXPECT_EQ(calls, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScalesDuringADrag,
    ::testing::Values(
        // The picture at half its size in the screen's pixels: the point held is 44,8 in.
        ScaleDuringDrag{"APictureScale",
                        {.pixel = kPixel, .window = glider::PixelSize{100, 50}},
                        {"place 586,402 100x50", "place 596,412 100x50"}},
        // The same pixels counted in other twips: nothing moves but with the pointer.
        ScaleDuringDrag{"APixelSize",
                        {.pixel = {7.5F, 7.5F}},
                        {"place 542,394 200x100", "place 552,404 200x100"}},
        ScaleDuringDrag{"Both",
                        {.pixel = {7.5F, 7.5F}, .window = glider::PixelSize{400, 200}},
                        {"place 454,378 400x200", "place 464,388 400x200"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace glider
