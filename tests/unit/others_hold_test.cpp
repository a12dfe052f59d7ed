#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/others_hold.hpp"

namespace glider {
namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kAlone = 300 * kMs;  // the time left alone, for these cases

enum class Event { Grab, Ungrab, Move, Press, Check };

// What happens at `atMs`, and for a check, whether the window is someone else's then and whether
// the hold is found to have run out there.
struct Step {
  std::int64_t atMs;
  Event event;
  bool holds = false;
  bool ranOut = false;
};

struct HoldCase {
  const char* name;
  std::vector<Step> steps;
};

class OthersHoldRule : public ::testing::TestWithParam<HoldCase> {};

TEST_P(OthersHoldRule, TheWindowIsSomeoneElsesUntilLeftAloneOrPressed) {
  OthersHold hold(kAlone);
  for (const Step& step : GetParam().steps) {
    const std::int64_t now = step.atMs * kMs;
    switch (step.event) {
      case Event::Grab:
        hold.Grabbed(now);
        break;
      case Event::Ungrab:
        hold.Ungrabbed(now);
        break;
      case Event::Move:
        hold.Moved(now);
        break;
      case Event::Press:
        EXPECT_EQ(hold.Pressed(), step.holds) << "press at " << step.atMs;
        break;
      case Event::Check:
        EXPECT_EQ(hold.Holds(now), step.holds) << "at " << step.atMs;
        EXPECT_EQ(hold.RanOut(now), step.ranOut) << "at " << step.atMs;
        break;
    }
  }
}

using enum Event;

INSTANTIATE_TEST_SUITE_P(
    Cases, OthersHoldRule,
    ::testing::Values(
        HoldCase{"NothingHolds", {{0, Check, false}, {5000, Check, false}}},
        // A foreign report holds the window from that moment; each further one starts anew.
        HoldCase{"AMoveHoldsUntilLeftAlone",
                 {{100, Move},
                  {100, Check, true},
                  {399, Check, true},
                  {400, Check, false, true},
                  {401, Check, false, false}}},
        HoldCase{
            "EachMoveStartsTheTimeAnew",
            {{100, Move}, {350, Move}, {600, Move}, {899, Check, true}, {900, Check, false, true}}},
        // A still Alt+drag: no reports for seconds, held for as long as the grab lasts.
        HoldCase{"AGrabHoldsForAsLongAsItLasts",
                 {{0, Grab},
                  {4000, Check, true},
                  {4000, Ungrab},
                  {4299, Check, true},
                  {4300, Check, false, true}}},
        HoldCase{"MovesDuringAGrabDoNotEndIt",
                 {{0, Grab},
                  {50, Move},
                  {1000, Check, true},
                  {1000, Ungrab},
                  {1300, Check, false, true}}},
        HoldCase{"AMoveJustAfterTheGrabEndedCounts",
                 {{0, Grab},
                  {100, Ungrab},
                  {350, Move},
                  {449, Check, true},
                  {649, Check, true},
                  {650, Check, false, true}}},
        HoldCase{"AnEndOfAGrabNeverToldHoldsNothing", {{100, Ungrab}, {100, Check, false}}},
        // The user's press takes the window back at once, from a grab or from a move.
        HoldCase{"APressEndsAMovesHold",
                 {{0, Move}, {100, Press, true}, {100, Check, false, false}}},
        HoldCase{"APressEndsAGrab",
                 {{0, Grab},
                  {2000, Press, true},
                  {2000, Check, false},
                  {2001, Ungrab},
                  {2001, Check, false}}},
        HoldCase{"APressWithNothingHeld", {{0, Press, false}, {0, Check, false}}},
        HoldCase{"HeldAgainAfterRunningOut",
                 {{0, Move},
                  {300, Check, false, true},
                  {1000, Move},
                  {1200, Check, true},
                  {1300, Check, false, true}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OthersHold, TheSharedTimeIsAFewHundredMilliseconds) {
  OthersHold hold;
  hold.Moved(0);
  EXPECT_TRUE(hold.Holds(kLeftToOthersNs - 1));
  EXPECT_FALSE(hold.Holds(kLeftToOthersNs));
  EXPECT_GE(kLeftToOthersMs, 200);
  EXPECT_LE(kLeftToOthersMs, 1000);
}

}  // namespace
}  // namespace glider
