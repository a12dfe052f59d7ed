// Every seat's pointer: enter, leave, motion, buttons and frames, with relative motion where the
// compositor offers it, turned into the pointer's place on the output (pointer_position.hpp) and
// heard as moves, presses and releases for the event loop to deliver, one move a frame. A leave
// while a button is held ends nothing: the drag holds where it is, and follows again once the
// pointer is back, until the release (PointerButtons). A seat that loses its pointer ends its
// drag as a lost release. The
// cursor image is set on every enter. The wheel and buttons other than the three are ignored.
// Each seat's touch screen is in touch_input.cpp.
#include <linux/input-event-codes.h>

#include <algorithm>

#include "platform/wayland/wayland_native.hpp"

namespace glider::wayland {
namespace {

// Frames came with version 5 of the seat.
constexpr std::uint32_t kFrameVersion = 5;

std::int16_t ButtonOf(std::uint32_t code) {
  switch (code) {
    case BTN_LEFT:
      return mouse::kLeftButton;
    case BTN_MIDDLE:
      return mouse::kMiddleButton;
    case BTN_RIGHT:
      return mouse::kRightButton;
    default:
      return 0;
  }
}

}  // namespace

void WaylandNative::WatchSeats() {
  connection_.seatAdded = [this](wl_seat* seat) { WatchSeat(seat); };
  connection_.seatRemoved = [this](wl_seat* seat) { ForgetSeat(seat); };
  for (wl_seat* seat : connection_.Seats()) {
    WatchSeat(seat);
  }
}

void WaylandNative::WatchSeat(wl_seat* seat) {
  auto& input = *seats_.emplace_back(std::make_unique<SeatInput>());
  input.native = this;
  input.seat = seat;
  input.position.FollowRelative(connection_.relativePointers() != nullptr);
  input.position.Bounds(Layout());
  static constexpr wl_seat_listener kSeatListener = {
      .capabilities =
          [](void* data, wl_seat* /*seat*/, std::uint32_t capabilities) {
            SeatInput& input = SeatOf(data);
            input.native->OnCapabilities(input, capabilities);
          },
      .name = [](void* /*data*/, wl_seat* /*seat*/, const char* /*name*/) {},
  };
  wl_seat_add_listener(seat, &kSeatListener, &input);
}

// A seat that goes away takes its held buttons and touch point with it: lost releases.
void WaylandNative::ForgetSeat(wl_seat* seat) {
  const auto gone = std::find_if(seats_.begin(), seats_.end(),
                                 [&](const auto& input) { return input->seat == seat; });
  if (gone == seats_.end()) {
    return;
  }
  LoseGrab(**gone);
  ReleasePointer(**gone);
  ReleaseTouch(**gone);
  seats_.erase(gone);
}

void WaylandNative::OnCapabilities(SeatInput& input, std::uint32_t capabilities) {
  const bool hasTouch = (capabilities & WL_SEAT_CAPABILITY_TOUCH) != 0;
  if (hasTouch != (input.touch != nullptr)) {
    if (hasTouch) {
      WatchTouch(input);
    } else {
      ReleaseTouch(input);
    }
  }
  const bool hasPointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
  if (hasPointer == (input.pointer != nullptr)) {
    return;
  }
  if (!hasPointer) {
    LoseGrab(input);
    ReleasePointer(input);
    return;
  }
  input.pointer = wl_seat_get_pointer(input.seat);
  input.frames = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(input.pointer)) >= kFrameVersion;
  wl_pointer_add_listener(input.pointer, &kPointerListener, &input);
  if (connection_.relativePointers() != nullptr) {
    input.relative = zwp_relative_pointer_manager_v1_get_relative_pointer(
        connection_.relativePointers(), input.pointer);
    static constexpr zwp_relative_pointer_v1_listener kRelativeListener = {
        .relative_motion =
            [](void* data, zwp_relative_pointer_v1* /*pointer*/, std::uint32_t /*timeHi*/,
               std::uint32_t /*timeLo*/, wl_fixed_t dx, wl_fixed_t dy, wl_fixed_t /*rawDx*/,
               wl_fixed_t /*rawDy*/) {
              SeatInput& input = SeatOf(data);
              input.position.Relative(wl_fixed_to_double(dx), wl_fixed_to_double(dy));
              if (!input.frames) {
                input.native->OnFrame(input);
              }
            },
    };
    zwp_relative_pointer_v1_add_listener(input.relative, &kRelativeListener, &input);
  }
}

void WaylandNative::ReleaseSeats() {
  for (auto& input : seats_) {
    ReleasePointer(*input);
    ReleaseTouch(*input);
  }
  seats_.clear();
  connection_.seatAdded = nullptr;
  connection_.seatRemoved = nullptr;
}

void WaylandNative::ReleasePointer(SeatInput& input) {
  if (input.relative != nullptr) {
    zwp_relative_pointer_v1_destroy(input.relative);
    input.relative = nullptr;
  }
  if (input.pointer != nullptr) {
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(input.pointer)) >= kInputReleaseVersion) {
      wl_pointer_release(input.pointer);
    } else {
      wl_pointer_destroy(input.pointer);
    }
    input.pointer = nullptr;
  }
  input.buttons.Leave();
}

// A move carries what every seat holds: one seat's move must not read as another's release.
std::int16_t WaylandNative::Held() const {
  int held = 0;
  for (const auto& input : seats_) {
    held |= input->buttons.Held() | (input->touchPoint.Down() ? mouse::kLeftButton : 0);
  }
  return static_cast<std::int16_t>(held);
}

// The core releases every button held, where the pointer was last seen.
void WaylandNative::LoseGrab(SeatInput& input) {
  Hear(input, input.buttons.Lost(), 0, 0);
}

void WaylandNative::Hear(SeatInput& input, std::optional<PointerButtons::Step> step,
                         std::int16_t button, std::uint32_t timeMs) {
  if (!step) {
    return;
  }
  if (*step == PointerButtons::Step::LostReleaseThenPress) {
    input.position.Grab(false);  // a new drag, from where the surface stands now
  }
  input.position.Grab(input.buttons.Held() != 0);
  switch (*step) {
    case PointerButtons::Step::Press:
      pending_.push_back({PendingInput::Kind::Press, button, timeMs, input.position.Position()});
      break;
    case PointerButtons::Step::Release:
      pending_.push_back({PendingInput::Kind::Release, button, timeMs, input.position.Position()});
      break;
    case PointerButtons::Step::LostRelease:
      pending_.push_back({PendingInput::Kind::LostRelease, 0, 0, input.position.Position()});
      break;
    case PointerButtons::Step::LostReleaseThenPress:
      pending_.push_back({PendingInput::Kind::LostRelease, 0, 0, input.position.Position()});
      pending_.push_back({PendingInput::Kind::Press, button, timeMs, input.position.Position()});
      break;
  }
}

void WaylandNative::OnEnter(SeatInput& input, std::uint32_t serial, wl_surface* surface, double x,
                            double y) {
  if (!window_ || surface != window_->surface()) {
    return;
  }
  input.buttons.Enter();
  input.enterSerial = serial;
  if (cursor_) {
    cursor_->Enter(input.pointer, serial);
  }
  input.position.Enter(x, y);
  if (!input.frames) {
    OnFrame(input);
  }
}

void WaylandNative::OnMotion(SeatInput& input, std::uint32_t timeMs, double x, double y) {
  if (!input.buttons.Inside()) {
    return;
  }
  input.motionMs = timeMs;
  input.position.Local(x, y);
  if (!input.frames) {
    OnFrame(input);
  }
}

// One move for the reports of a frame, if they moved the pointer.
void WaylandNative::OnFrame(SeatInput& input) {
  if (input.position.Frame() && input.buttons.Inside()) {
    pending_.push_back(
        {PendingInput::Kind::Move, Held(), input.motionMs, input.position.Position()});
  }
}

void WaylandNative::OnButton(SeatInput& input, std::uint32_t timeMs, std::uint32_t code,
                             std::uint32_t state) {
  const std::int16_t button = ButtonOf(code);
  Hear(input, input.buttons.Button(button, state == WL_POINTER_BUTTON_STATE_PRESSED), button,
       timeMs);
}

const wl_pointer_listener WaylandNative::kPointerListener = {
    .enter =
        [](void* data, wl_pointer* /*pointer*/, std::uint32_t serial, wl_surface* surface,
           wl_fixed_t x, wl_fixed_t y) {
          SeatInput& input = SeatOf(data);
          input.native->OnEnter(input, serial, surface, wl_fixed_to_double(x),
                                wl_fixed_to_double(y));
        },
    .leave = [](void* data, wl_pointer* /*pointer*/, std::uint32_t /*serial*/,
                wl_surface* /*surface*/) { SeatOf(data).buttons.Leave(); },
    .motion =
        [](void* data, wl_pointer* /*pointer*/, std::uint32_t timeMs, wl_fixed_t x, wl_fixed_t y) {
          SeatInput& input = SeatOf(data);
          input.native->OnMotion(input, timeMs, wl_fixed_to_double(x), wl_fixed_to_double(y));
        },
    .button =
        [](void* data, wl_pointer* /*pointer*/, std::uint32_t /*serial*/, std::uint32_t timeMs,
           std::uint32_t code, std::uint32_t state) {
          SeatInput& input = SeatOf(data);
          input.native->OnButton(input, timeMs, code, state);
        },
    .axis = [](void* /*data*/, wl_pointer* /*pointer*/, std::uint32_t /*timeMs*/,
               std::uint32_t /*axis*/, wl_fixed_t /*value*/) {},
    .frame =
        [](void* data, wl_pointer* /*pointer*/) {
          SeatInput& input = SeatOf(data);
          input.native->OnFrame(input);
        },
    .axis_source = [](void* /*data*/, wl_pointer* /*pointer*/, std::uint32_t /*source*/) {},
    .axis_stop = [](void* /*data*/, wl_pointer* /*pointer*/, std::uint32_t /*timeMs*/,
                    std::uint32_t /*axis*/) {},
    .axis_discrete = [](void* /*data*/, wl_pointer* /*pointer*/, std::uint32_t /*axis*/,
                        std::int32_t /*discrete*/) {},
    .axis_value120 = [](void* /*data*/, wl_pointer* /*pointer*/, std::uint32_t /*axis*/,
                        std::int32_t /*value120*/) {},
};

}  // namespace glider::wayland
