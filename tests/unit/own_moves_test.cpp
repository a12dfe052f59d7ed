#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/own_moves.hpp"

namespace glider {
namespace {

constexpr PixelSize kScreen{1280, 800};
constexpr PixelSize kWindow{764, 568};
constexpr std::int64_t kTickNs = 10'000'000;

// A sequence of requests and reports, in the order the program sees them, one tick apart.
struct Step {
  bool ask;  // a request of ours, else a report
  PixelPoint place;
  bool ours = true;  // for a report: taken as the answer to a request of ours
};

Step Ask(int x, int y) {
  return {true, {x, y}};
}
Step Report(int x, int y, bool ours) {
  return {false, {x, y}, ours};
}

struct OrderCase {
  const char* name;
  std::vector<Step> steps;
  PixelSize window = kWindow;
  std::optional<PixelRect> workArea = std::nullopt;
};

class OwnMovesOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(OwnMovesOrder, AReportIsOursOnlyWhenItAnswersARequestNotYetAnswered) {
  const OrderCase& c = GetParam();
  OwnMoves moves;
  std::int64_t now = 0;
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    now += kTickNs;
    if (step.ask) {
      moves.Asked(step.place, now);
    } else {
      EXPECT_EQ(moves.Answered(step.place, now, kScreen, c.window, c.workArea), step.ours)
          << "step " << i << ": " << step.place.x << "," << step.place.y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OwnMovesOrder,
    ::testing::Values(
        OrderCase{"AnswersInOrderEvenLate",
                  {Ask(10, 10), Ask(11, 11), Ask(12, 12), Report(10, 10, true),
                   Report(11, 11, true), Report(12, 12, true)}},
        // The answer to the latest answers the older ones too: their late reports are no
        // answers any more, and neither is a place of the glide's path answered long ago.
        OrderCase{"TheNewestAnswersEveryOlderOne",
                  {Ask(10, 10), Ask(11, 11), Ask(12, 12), Report(12, 12, true),
                   Report(10, 10, false), Report(11, 11, false)}},
        OrderCase{"AnAnsweredPlaceComingBackIsSomeoneElses",
                  {Ask(50, 50), Report(50, 50, true), Ask(51, 51), Report(51, 51, true),
                   Ask(52, 52), Report(52, 52, true), Report(50, 50, false)}},
        OrderCase{"ARepeatOfTheLastAnswerIsNoMove",
                  {Ask(20, 20), Report(20, 20, true), Report(20, 20, true), Ask(21, 21),
                   Report(20, 20, true), Report(21, 21, true), Report(19, 19, false)}},
        OrderCase{"NoRequestAtAllNothingIsOurs", {Report(640, 400, false)}},
        OrderCase{"OneAxisOfOneRequestAndTheOtherOfAnother",
                  {Ask(3, 13), Ask(2, 12), Report(3, 12, false), Report(2, 12, true)}},
        // Past the top-left corner, kept on the screen by the manager: one place, 0, answers
        // the request past the edge and the one at it, each in turn.
        OrderCase{"KeptOnTheScreenAtTheCorner",
                  {Ask(1, 11), Ask(0, 10), Ask(-1, 9), Ask(0, 10), Ask(1, 11), Report(1, 11, true),
                   Report(0, 10, true), Report(0, 9, true), Report(0, 10, true),
                   Report(1, 11, true), Report(0, 9, false)}},
        OrderCase{"KeptOnTheScreenOnOneAxisOnly", {Ask(-1, 5), Report(0, 5, true)}},
        OrderCase{"KeptOnlyAsFarAsTheEdge", {Ask(517, 233), Report(515, 232, false)}},
        OrderCase{"AtTheFarEdges", {Ask(517, 233), Report(516, 232, true)}},
        // 1400 wide on 1280: kept at either end, 0 or -120, never between.
        OrderCase{"LargerThanTheScreenKeptAtItsNearEnd",
                  {Ask(-61, 100), Report(0, 100, true)},
                  PixelSize{1400, 568}},
        OrderCase{"LargerThanTheScreenKeptAtItsFarEnd",
                  {Ask(-61, 100), Report(-120, 100, true)},
                  PixelSize{1400, 568}},
        OrderCase{"LargerThanTheScreenNotBetween",
                  {Ask(-61, 100), Report(-30, 100, false)},
                  PixelSize{1400, 568}},
        // A task bar 27 pixels high at the bottom: one past its top is kept above it.
        OrderCase{"KeptInTheWorkArea",
                  {Ask(10, 206), Report(10, 205, true)},
                  kWindow,
                  PixelRect{0, 0, 1280, 773}},
        OrderCase{"NotKeptInAWorkAreaThereIsNone", {Ask(10, 206), Report(10, 205, false)}},
        OrderCase{"NotKeptPastTheWorkArea",
                  {Ask(10, 206), Report(10, 204, false)},
                  kWindow,
                  PixelRect{0, 0, 1280, 773}},
        OrderCase{"KeptBelowABarAtTheTop",
                  {Ask(10, 20), Report(10, 27, true)},
                  kWindow,
                  PixelRect{0, 27, 1280, 773}}),
    [](const auto& info) { return std::string(info.param.name); });

// i3's drag retraces the glide's recent path: every place it reports was asked for and answered
// a moment ago, and none of them is ours.
TEST(OwnMoves, ARetracedPathIsSomeoneElses) {
  OwnMoves moves;
  std::int64_t now = 0;
  for (int x = 100; x < 200; ++x) {
    now += kTickNs;
    moves.Asked({x, x}, now);
    EXPECT_TRUE(moves.Answered({x, x}, now + 1'000'000, kScreen, kWindow));
  }
  EXPECT_EQ(moves.Outstanding(), 0U);
  for (int x = 198; x > 150; --x) {
    now += kTickNs;
    EXPECT_FALSE(moves.Answered({x, x}, now, kScreen, kWindow)) << x;
  }
}

TEST(OwnMoves, UnansweredRequestsAreBoundedByCountAndAge) {
  OwnMoves moves;
  std::int64_t now = 0;
  constexpr int kAsked = 200;
  for (int x = 0; x < kAsked; ++x) {
    now += 1'000'000;  // faster than any tick: the count binds first
    moves.Asked({x, 0}, now);
  }
  EXPECT_EQ(moves.Outstanding(), OwnMoves::kMostOutstanding);
  const int oldestKept = kAsked - static_cast<int>(OwnMoves::kMostOutstanding);
  EXPECT_FALSE(moves.Answered({oldestKept - 1, 0}, now, kScreen, {10, 10}));
  EXPECT_TRUE(moves.Answered({oldestKept, 0}, now, kScreen, {10, 10}));
  EXPECT_EQ(moves.Outstanding(), OwnMoves::kMostOutstanding - 1);

  // Past their age, requests are forgotten: so late an answer is taken for someone else's move.
  moves.Asked({500, 0}, now);
  moves.Asked({501, 0}, now + OwnMoves::kAnswerWithinNs / 2);
  const std::int64_t late = now + OwnMoves::kAnswerWithinNs + 1;
  EXPECT_FALSE(moves.Answered({500, 0}, late, kScreen, {10, 10}));
  EXPECT_TRUE(moves.Answered({501, 0}, late, kScreen, {10, 10}));
  EXPECT_EQ(moves.Outstanding(), 0U);
}

TEST(OwnMoves, WhereSomeoneElsePutItCountsAsWhereItStands) {
  OwnMoves moves;
  moves.Asked({10, 10}, kTickNs);
  EXPECT_TRUE(moves.Answered({10, 10}, 2 * kTickNs, kScreen, kWindow));
  moves.StandsAt({300, 40});
  EXPECT_TRUE(moves.Answered({300, 40}, 3 * kTickNs, kScreen, kWindow));
  // Moved back to where our last answer had it: a move like any other.
  EXPECT_FALSE(moves.Answered({10, 10}, 4 * kTickNs, kScreen, kWindow));
}

}  // namespace
}  // namespace glider
