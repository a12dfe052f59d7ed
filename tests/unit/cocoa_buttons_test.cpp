// The mouse buttons the Cocoa backend tells the core: a drag's own button, and a release that will
// never come.
#include <gtest/gtest.h>

#include "platform/cocoa/mouse_buttons.hpp"
#include "platform/toolkit.hpp"

namespace glider::cocoa {
namespace {

constexpr std::int16_t kLeft = mouse::kLeftButton;
constexpr std::int16_t kRight = mouse::kRightButton;
constexpr std::int16_t kMiddle = mouse::kMiddleButton;

TEST(CocoaButtons, AppKitsMaskNamesTheLeftRightAndMiddleButtons) {
  EXPECT_EQ(ButtonsOfMask(0), 0);
  EXPECT_EQ(ButtonsOfMask(1), kLeft);
  EXPECT_EQ(ButtonsOfMask(2), kRight);
  EXPECT_EQ(ButtonsOfMask(4), kMiddle);
  EXPECT_EQ(ButtonsOfMask(7), kLeft | kRight | kMiddle);
  EXPECT_EQ(ButtonsOfMask(8 | 16), 0);  // buttons 4 and 5 count for nothing
}

// A drag handled after its button went up (a quick throw's last drags, queued behind the release)
// still holds its button; the buttons down now play no part in it.
TEST(CocoaButtons, ADragHoldsItsOwnButton) {
  EXPECT_EQ(DragButtons(kLeft, kLeft), kLeft);
  EXPECT_EQ(DragButtons(0, kLeft), kLeft);  // pressed elsewhere: the core drops what is not held
  EXPECT_EQ(DragButtons(kRight, kLeft), kLeft | kRight);
  EXPECT_EQ(DragButtons(kLeft, 0), kLeft);  // another button's drag (4 and up)
}

struct LostCase {
  const char* what;
  std::int16_t held;
  std::int16_t downNow;
  bool releaseQueued;
  bool neverCame;
};

const LostCase kLost[] = {
    {"nothing held", 0, 0, false, false},
    {"held and still down", kLeft, kLeft, false, false},
    {"up, its release still queued", kLeft, 0, true, false},
    {"up, and no release to come", kLeft, 0, false, true},
    {"up, another button down that was pressed elsewhere", kLeft, kRight, false, true},
    {"two held, one still down", kLeft | kRight, kRight, false, false},
    {"two held, both up", kLeft | kRight, 0, false, true},
};

TEST(CocoaButtons, AReleaseNeverCameOnlyWhenNoneHeldIsDownAndNoneIsQueued) {
  for (const LostCase& c : kLost) {
    EXPECT_EQ(ReleaseNeverCame(c.held, c.downNow, c.releaseQueued), c.neverCame) << c.what;
  }
}

}  // namespace
}  // namespace glider::cocoa
