// The seat's pointer: enter, leave, motion, buttons and frames, with relative motion where the
// compositor offers it, turned into the pointer's place on the output (pointer_position.hpp) and
// heard as moves, presses and releases for the event loop to deliver. A release that can no
// longer come (the pointer left during a grab, the seat lost its pointer) is heard as one, so a
// drag never outlives it. The wheel and buttons other than the three are ignored.
#include <linux/input-event-codes.h>

#include "platform/wayland/wayland_native.hpp"

namespace glider::wayland {
namespace {

// wl_pointer.release came with version 3 of the seat.
constexpr std::uint32_t kReleaseVersion = 3;

WaylandNative& NativeOf(void* data) {
  return *static_cast<WaylandNative*>(data);
}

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

void WaylandNative::WatchSeat() {
  if (connection_.seat() == nullptr) {
    return;  // no pointer at all: the window glides and closes by signal only
  }
  static constexpr wl_seat_listener kSeatListener = {
      .capabilities =
          [](void* data, wl_seat* /*seat*/, std::uint32_t capabilities) {
            NativeOf(data).OnCapabilities(capabilities);
          },
      .name = [](void* /*data*/, wl_seat* /*seat*/, const char* /*name*/) {},
  };
  wl_seat_add_listener(connection_.seat(), &kSeatListener, this);
}

void WaylandNative::OnCapabilities(std::uint32_t capabilities) {
  const bool hasPointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
  if (hasPointer == (pointer_ != nullptr)) {
    return;
  }
  if (!hasPointer) {
    LoseGrab();
    ReleasePointer();
    return;
  }
  pointer_ = wl_seat_get_pointer(connection_.seat());
  wl_pointer_add_listener(pointer_, &kPointerListener, this);
  if (connection_.relativePointers() != nullptr) {
    relativePointer_ = zwp_relative_pointer_manager_v1_get_relative_pointer(
        connection_.relativePointers(), pointer_);
    static constexpr zwp_relative_pointer_v1_listener kRelativeListener = {
        .relative_motion =
            [](void* data, zwp_relative_pointer_v1* /*pointer*/, std::uint32_t /*timeHi*/,
               std::uint32_t /*timeLo*/, wl_fixed_t dx, wl_fixed_t dy, wl_fixed_t /*rawDx*/,
               wl_fixed_t /*rawDy*/) {
              NativeOf(data).position_.Relative(wl_fixed_to_double(dx), wl_fixed_to_double(dy));
            },
    };
    zwp_relative_pointer_v1_add_listener(relativePointer_, &kRelativeListener, this);
  }
}

void WaylandNative::ReleasePointer() {
  if (relativePointer_ != nullptr) {
    zwp_relative_pointer_v1_destroy(relativePointer_);
    relativePointer_ = nullptr;
  }
  if (pointer_ != nullptr) {
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(pointer_)) >= kReleaseVersion) {
      wl_pointer_release(pointer_);
    } else {
      wl_pointer_destroy(pointer_);
    }
    pointer_ = nullptr;
  }
  inside_ = false;
}

// The core releases every button held, where the pointer was last seen.
void WaylandNative::LoseGrab() {
  if (held_ == 0) {
    return;
  }
  held_ = 0;
  position_.Grab(false);
  heard_.push_back({Heard::Kind::LostRelease, 0, 0, position_.Position()});
}

void WaylandNative::OnEnter(wl_surface* surface, double x, double y) {
  if (!window_ || surface != window_->surface()) {
    return;
  }
  inside_ = true;
  position_.Local(x, y);
}

void WaylandNative::OnMotion(std::uint32_t timeMs, double x, double y) {
  if (!inside_) {
    return;
  }
  position_.Local(x, y);
  heard_.push_back({Heard::Kind::Move, held_, timeMs, position_.Position()});
}

void WaylandNative::OnButton(std::uint32_t timeMs, std::uint32_t code, std::uint32_t state) {
  const std::int16_t button = ButtonOf(code);
  if (!inside_ || button == 0) {
    return;
  }
  if (state == WL_POINTER_BUTTON_STATE_PRESSED) {
    if (held_ == 0) {
      position_.Grab(true);
    }
    held_ = static_cast<std::int16_t>(held_ | button);
    heard_.push_back({Heard::Kind::Press, button, timeMs, position_.Position()});
    return;
  }
  if ((held_ & button) == 0) {
    return;  // pressed before the pointer came in, or a lost release already heard
  }
  held_ = static_cast<std::int16_t>(held_ & ~button);
  if (held_ == 0) {
    position_.Grab(false);
  }
  heard_.push_back({Heard::Kind::Release, button, timeMs, position_.Position()});
}

const wl_pointer_listener WaylandNative::kPointerListener = {
    .enter =
        [](void* data, wl_pointer* /*pointer*/, std::uint32_t /*serial*/, wl_surface* surface,
           wl_fixed_t x, wl_fixed_t y) {
          NativeOf(data).OnEnter(surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
        },
    .leave =
        [](void* data, wl_pointer* /*pointer*/, std::uint32_t /*serial*/, wl_surface* /*surface*/) {
          WaylandNative& self = NativeOf(data);
          self.inside_ = false;
          self.LoseGrab();
        },
    .motion =
        [](void* data, wl_pointer* /*pointer*/, std::uint32_t timeMs, wl_fixed_t x, wl_fixed_t y) {
          NativeOf(data).OnMotion(timeMs, wl_fixed_to_double(x), wl_fixed_to_double(y));
        },
    .button = [](void* data, wl_pointer* /*pointer*/, std::uint32_t /*serial*/,
                 std::uint32_t timeMs, std::uint32_t code,
                 std::uint32_t state) { NativeOf(data).OnButton(timeMs, code, state); },
    .axis = [](void* /*data*/, wl_pointer* /*pointer*/, std::uint32_t /*timeMs*/,
               std::uint32_t /*axis*/, wl_fixed_t /*value*/) {},
    .frame = [](void* data, wl_pointer* /*pointer*/) { NativeOf(data).position_.Frame(); },
    .axis_source = [](void* /*data*/, wl_pointer* /*pointer*/, std::uint32_t /*source*/) {},
    .axis_stop = [](void* /*data*/, wl_pointer* /*pointer*/, std::uint32_t /*timeMs*/,
                    std::uint32_t /*axis*/) {},
    .axis_discrete = [](void* /*data*/, wl_pointer* /*pointer*/, std::uint32_t /*axis*/,
                        std::int32_t /*discrete*/) {},
    .axis_value120 = [](void* /*data*/, wl_pointer* /*pointer*/, std::uint32_t /*axis*/,
                        std::int32_t /*value120*/) {},
};

}  // namespace glider::wayland
