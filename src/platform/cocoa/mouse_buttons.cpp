/*
 * Stateless bit arithmetic on button sets, in which zero means no button.
 */
#include "platform/cocoa/mouse_buttons.hpp"

#include "platform/toolkit.hpp"

namespace glider::cocoa {

std::int16_t ButtonsOfMask(std::uint64_t mask) {
  std::int16_t buttons = 0;
  if ((mask & 1U) != 0) {
    buttons |= mouse::kLeftButton;
  }
  if ((mask & 2U) != 0) {
    buttons |= mouse::kRightButton;
  }
  if ((mask & 4U) != 0) {
    buttons |= mouse::kMiddleButton;
  }
  return buttons;
}

std::int16_t DragButtons(std::int16_t held, std::int16_t button) {
  return static_cast<std::int16_t>(held | button);
}

bool ReleaseNeverCame(std::int16_t held, std::int16_t downNow, bool releaseQueued) {
  // With left and right held and only right still down, the sets overlap, so the answer is false.
  return held != 0 && (held & downNow) == 0 && !releaseQueued;
}

}  // namespace glider::cocoa
