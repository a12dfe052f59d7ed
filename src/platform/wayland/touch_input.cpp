// Every seat's touch screen: down, motion, up and cancel of the first touch point, as the left
// button (touch_point.hpp), heard as presses, moves and releases for the event loop to deliver;
// a double tap goes the double-click's way in the core. Other points, shapes and orientations
// are ignored.
#include "platform/wayland/wayland_native.hpp"

namespace glider::wayland {

void WaylandNative::WatchTouch(SeatInput& input) {
  input.touch = wl_seat_get_touch(input.seat);
  wl_touch_add_listener(input.touch, &kTouchListener, &input);
}

void WaylandNative::ReleaseTouch(SeatInput& input) {
  if (input.touch == nullptr) {
    return;
  }
  OnTouch(input, input.touchPoint.Lose(), 0);
  if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(input.touch)) >= kInputReleaseVersion) {
    wl_touch_release(input.touch);
  } else {
    wl_touch_destroy(input.touch);
  }
  input.touch = nullptr;
}

void WaylandNative::OnTouch(SeatInput& input, std::optional<TouchPoint::Step> step,
                            std::uint32_t timeMs) {
  if (!step) {
    return;
  }
  const PixelPoint at = input.touchPoint.Position();
  switch (*step) {
    case TouchPoint::Step::Press:
      pending_.push_back({PendingInput::Kind::Press, mouse::kLeftButton, timeMs, at});
      break;
    case TouchPoint::Step::Move:
      pending_.push_back({PendingInput::Kind::Move, Held(), timeMs, at});
      break;
    case TouchPoint::Step::Release:
      pending_.push_back({PendingInput::Kind::Release, mouse::kLeftButton, timeMs, at});
      break;
    case TouchPoint::Step::Cancel:
      pending_.push_back({PendingInput::Kind::Cancel, 0, 0, at});
      break;
    case TouchPoint::Step::LostRelease:
      pending_.push_back({PendingInput::Kind::LostRelease, 0, 0, at});
      break;
  }
}

const wl_touch_listener WaylandNative::kTouchListener = {
    .down =
        [](void* data, wl_touch* /*touch*/, std::uint32_t /*serial*/, std::uint32_t timeMs,
           wl_surface* surface, std::int32_t id, wl_fixed_t x, wl_fixed_t y) {
          SeatInput& input = SeatOf(data);
          WaylandNative& native = *input.native;
          if (!native.window_ || surface != native.window_->surface()) {
            return;
          }
          // What the seat's pointer found out holds for its touch screen too.
          input.touchPoint.MeasureFromPress(input.position.MeasuresFromPress());
          native.OnTouch(input,
                         input.touchPoint.Down(id, wl_fixed_to_double(x), wl_fixed_to_double(y)),
                         timeMs);
        },
    .up =
        [](void* data, wl_touch* /*touch*/, std::uint32_t /*serial*/, std::uint32_t timeMs,
           std::int32_t id) {
          SeatInput& input = SeatOf(data);
          input.native->OnTouch(input, input.touchPoint.Up(id), timeMs);
        },
    .motion =
        [](void* data, wl_touch* /*touch*/, std::uint32_t timeMs, std::int32_t id, wl_fixed_t x,
           wl_fixed_t y) {
          SeatInput& input = SeatOf(data);
          input.native->OnTouch(
              input, input.touchPoint.Motion(id, wl_fixed_to_double(x), wl_fixed_to_double(y)),
              timeMs);
        },
    .frame = [](void* /*data*/, wl_touch* /*touch*/) {},
    .cancel =
        [](void* data, wl_touch* /*touch*/) {
          SeatInput& input = SeatOf(data);
          input.native->OnTouch(input, input.touchPoint.Cancel(), 0);
        },
    .shape = [](void* /*data*/, wl_touch* /*touch*/, std::int32_t /*id*/, wl_fixed_t /*major*/,
                wl_fixed_t /*minor*/) {},
    .orientation = [](void* /*data*/, wl_touch* /*touch*/, std::int32_t /*id*/,
                      wl_fixed_t /*orientation*/) {},
};

}  // namespace glider::wayland
