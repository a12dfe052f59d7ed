// The pointer over the X11 window: presses, releases and moves handed to the core in root
// coordinates, and the grabs of other clients, during which the window is theirs to move.
#include "platform/posix/tick_clock.hpp"
#include "platform/x11/x11_native.hpp"

namespace glider::x11 {
namespace {

constexpr std::int64_t kOthersGrabCheckNs = 1'000'000'000;

std::int16_t ShiftState(unsigned state) {
  std::int16_t shift = 0;
  if ((state & ShiftMask) != 0) {
    shift |= mouse::kShiftMask;
  }
  if ((state & ControlMask) != 0) {
    shift |= mouse::kCtrlMask;
  }
  if ((state & Mod1Mask) != 0) {
    shift |= mouse::kAltMask;
  }
  return shift;
}

// X's buttons 1 to 3 as the mouse events name them; 0 for the wheel and the rest.
std::int16_t ButtonOf(unsigned button) {
  switch (button) {
    case Button1:
      return mouse::kLeftButton;
    case Button2:
      return mouse::kMiddleButton;
    case Button3:
      return mouse::kRightButton;
    default:
      return 0;
  }
}

std::int16_t ButtonsDown(unsigned state) {
  std::int16_t buttons = 0;
  if ((state & Button1Mask) != 0) {
    buttons |= mouse::kLeftButton;
  }
  if ((state & Button2Mask) != 0) {
    buttons |= mouse::kMiddleButton;
  }
  if ((state & Button3Mask) != 0) {
    buttons |= mouse::kRightButton;
  }
  return buttons;
}

}  // namespace

void X11Native::OnButton(const XButtonEvent& event, bool pressed) {
  EndOthersGrab();  // a press reaches us: nobody else holds the pointer
  const std::int16_t button = ButtonOf(event.button);
  if (button == 0) {
    return;  // the wheel turns; nothing is pressed
  }
  const PixelPoint at{event.x_root, event.y_root};
  if (pressed) {
    core_->Press(button, ShiftState(event.state), at, static_cast<std::uint32_t>(event.time));
  } else {
    core_->Release(button, ShiftState(event.state), at);
  }
}

// A held button that the move no longer shows down went up where we could not see it: the core
// ends the drag.
void X11Native::OnMotion(const XMotionEvent& event) {
  EndOthersGrab();
  // Of several moves already queued, only the last counts.
  ::Display* display = connection_.display();
  if (XEventsQueued(display, QueuedAlready) > 0) {
    XEvent next;
    XPeekEvent(display, &next);
    if (next.type == MotionNotify && next.xmotion.window == event.window) {
      return;
    }
  }
  core_->Motion(ButtonsDown(event.state), ShiftState(event.state), {event.x_root, event.y_root});
}

// Another client took the pointer while it was over the window and no button of ours was held:
// the window manager moving the window (Alt+drag, a move by keyboard), which some managers tell
// of only once they are done. Until the grab ends the program does not move the window, so as not
// to fight the manager, and then takes over where the window stands. Should the pointer leave the
// window meanwhile, the end of the grab would not be told to it: the pause then ends within a
// second (WatchOthersGrab).
void X11Native::OnCrossing(const XCrossingEvent& event) {
  if (event.mode == NotifyGrab && core_->Held() == 0) {
    othersGrab_ = true;
    othersGrabCheckNs_ = MonotonicNow() + kOthersGrabCheckNs;
    core_->HoldMoves(true);
  } else if (event.mode == NotifyUngrab) {
    // The implicit grab of a press ended without its release, or another's grab ended.
    core_->LoseRelease();
    EndOthersGrab();
  } else {
    EndOthersGrab();  // the pointer is ours again
  }
}

void X11Native::EndOthersGrab() {
  if (othersGrab_) {
    othersGrab_ = false;
    TakeOverPlace();
    core_->HoldMoves(false);
  }
}

// Once a second while paused: if the pointer is no longer over the window, its end will not be
// told to us.
void X11Native::WatchOthersGrab(std::int64_t now) {
  if (!othersGrab_ || now < othersGrabCheckNs_ || !window_) {
    return;
  }
  othersGrabCheckNs_ = now + kOthersGrabCheckNs;
  Window root = None;
  Window child = None;
  int rootX = 0;
  int rootY = 0;
  int x = 0;
  int y = 0;
  unsigned state = 0;
  XQueryPointer(connection_.display(), window_->id(), &root, &child, &rootX, &rootY, &x, &y,
                &state);
  const PixelRect& applied = core_->Applied();
  if (x < 0 || y < 0 || x >= applied.width || y >= applied.height) {
    EndOthersGrab();
  }
}

// Where the window stands now, asked of the server: rare enough for a round trip.
void X11Native::TakeOverPlace() {
  if (!window_) {
    return;
  }
  int x = 0;
  int y = 0;
  Window child = None;
  XTranslateCoordinates(connection_.display(), window_->id(), connection_.root(), 0, 0, &x, &y,
                        &child);
  core_->TakeOver({x, y});
}

}  // namespace glider::x11
