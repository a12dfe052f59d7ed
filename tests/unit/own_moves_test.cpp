#include <gtest/gtest.h>

#include <vector>

#include "platform/own_moves.hpp"

namespace glider {
namespace {

constexpr PixelSize kScreen{1280, 800};
constexpr PixelSize kWindow{764, 568};

TEST(OwnMoves, AReportIsOursWhenItNamesAPlaceAskedForOrThatPlaceKeptOnTheScreen) {
  OwnMoves moves;
  for (int x = 3; x >= -1; --x) {  // gliding up and left past the corner
    moves.Asked({x, x + 10});
  }
  moves.Asked({-1, 5});
  struct Row {
    PixelPoint reported;
    bool ours;
  };
  const std::vector<Row> rows = {
      {{3, 13}, true},                        // an answer that comes late
      {{-1, 9}, true},                        // exactly as asked, past the edge
      {{0, 9}, true},                         // the same, kept on the screen
      {{0, 5}, true},                         // one axis kept on the screen, the other as asked
      {{3, 12}, false},                       // x of one move, y of another: no move of ours
      {{200, 100}, false}, {{1, 10}, false},  // between two asked places
  };
  for (const Row& row : rows) {
    EXPECT_EQ(moves.Answers(row.reported, kScreen, kWindow), row.ours)
        << row.reported.x << "," << row.reported.y;
  }
}

TEST(OwnMoves, AtTheFarEdgesAndWithAWindowLargerThanTheScreen) {
  OwnMoves moves;
  moves.Asked({517, 233});  // one past the right and the bottom edge
  EXPECT_TRUE(moves.Answers({516, 232}, kScreen, kWindow));
  EXPECT_FALSE(moves.Answers({515, 232}, kScreen, kWindow));
  // 1400 wide on 1280: kept at either end, 0 or -120.
  moves.Asked({-61, 100});
  const PixelSize wide{1400, 568};
  EXPECT_TRUE(moves.Answers({0, 100}, kScreen, wide));
  EXPECT_TRUE(moves.Answers({-120, 100}, kScreen, wide));
  EXPECT_FALSE(moves.Answers({-30, 100}, kScreen, wide));
}

TEST(OwnMoves, AManagerMayKeepTheWindowInTheWorkAreaInstead) {
  OwnMoves moves;
  moves.Asked({10, 206});  // one past the top of a task bar 27 pixels high at the bottom
  const PixelRect belowBar{0, 0, 1280, 773};
  EXPECT_TRUE(moves.Answers({10, 205}, kScreen, kWindow, belowBar));
  EXPECT_FALSE(moves.Answers({10, 205}, kScreen, kWindow));  // with no work area: not ours
  EXPECT_FALSE(moves.Answers({10, 204}, kScreen, kWindow, belowBar));
  moves.Asked({10, 20});  // a bar at the top instead
  EXPECT_TRUE(moves.Answers({10, 27}, kScreen, kWindow, PixelRect{0, 27, 1280, 773}));
}

TEST(OwnMoves, OnlyTheLatestPlacesAreRemembered) {
  OwnMoves moves;
  for (int x = 0; x < 1000; ++x) {
    moves.Asked({x, 0});
  }
  EXPECT_TRUE(moves.Answers({999, 0}, kScreen, {10, 10}));
  EXPECT_TRUE(moves.Answers({500, 0}, kScreen, {10, 10}));
  EXPECT_FALSE(moves.Answers({400, 0}, kScreen, {10, 10}));
}

}  // namespace
}  // namespace glider
