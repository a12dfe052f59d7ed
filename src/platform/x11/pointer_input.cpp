// The pointer over the X11 window: presses, releases and moves handed to the core in root
// coordinates, and the grabs of other clients, during which the window is theirs to move.
#include "platform/policy.hpp"
#include "platform/posix/tick_clock.hpp"
#include "platform/x11/x11_native.hpp"

namespace glider::x11 {
namespace {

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
    Core()->Press(button, ShiftState(event.state), at, static_cast<std::uint32_t>(event.time));
  } else {
    Core()->Release(button, ShiftState(event.state), at);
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
  Core()->Motion(ButtonsDown(event.state), ShiftState(event.state), {event.x_root, event.y_root});
}

// Another client took the pointer while it was over the window and no button of ours was held:
// the window manager moving the window (Alt+drag, a move by keyboard), which some managers tell
// of only once they are done. The window is theirs until the grab ends (OthersHold). Should the
// pointer leave the window meanwhile, the end of the grab would not be told to it: the grab is
// then taken to have ended within a second (WatchOthersGrab).
void X11Native::OnCrossing(const XCrossingEvent& event) {
  if (event.mode == NotifyGrab && Core()->Held() == 0) {
    othersGrab_ = true;
    othersGrabCheckNs_ = MonotonicNow() + kOthersGrabCheckNs;
    Core()->OthersGrabbed();
  } else if (event.mode == NotifyUngrab) {
    // The implicit grab of a press ended without its release, or another's grab ended.
    Core()->LoseRelease();
    EndOthersGrab();
  } else {
    EndOthersGrab();  // the pointer is ours again
  }
}

// Another client took the keyboard while the window had the focus: the window manager's move by
// keyboard (openbox: Alt+Space, M, the arrows), with the pointer anywhere.
void X11Native::OnFocus(const XFocusChangeEvent& event) {
  if (event.type == FocusOut && event.mode == NotifyGrab) {
    Core()->OthersGrabbed();
  } else if ((event.type == FocusIn && event.mode == NotifyUngrab) ||
             (event.type == FocusOut && event.mode == NotifyWhileGrabbed)) {
    // The focus moved on during the grab: its end will be told to the new focus, not to us.
    Core()->OthersLetGo();
  }
}

void X11Native::EndOthersGrab() {
  if (othersGrab_) {
    othersGrab_ = false;
    Core()->OthersLetGo();
  }
}

// Once a second while paused: if the pointer is no longer over the window, its end will not be
// told to us.
void X11Native::WatchOthersGrab(std::int64_t now) {
  if (!othersGrab_ || now < othersGrabCheckNs_ || !window_) {
    return;
  }
  othersGrabCheckNs_ = now + kOthersGrabCheckNs;
  if (!PointerOver().has_value()) {
    EndOthersGrab();
  }
}

// The buttons down, while the pointer is over the window; none when it is not.
std::optional<unsigned> X11Native::PointerOver() {
  Window root = None;
  Window child = None;
  int rootX = 0;
  int rootY = 0;
  int x = 0;
  int y = 0;
  unsigned state = 0;
  // False: the pointer is on another screen, and x and y say nothing.
  if (XQueryPointer(connection_.display(), window_->id(), &root, &child, &rootX, &rootY, &x, &y,
                    &state) == False) {
    return std::nullopt;
  }
  const PixelRect& rect = window_->rect();
  if (x < 0 || y < 0 || x >= rect.width || y >= rect.height) {
    return std::nullopt;
  }
  return state & (Button1Mask | Button2Mask | Button3Mask);
}

// A button down over the window that the program holds none of was pressed for someone else:
// i3's Alt+drag, held still, tells of itself by nothing else.
bool X11Native::OthersStillHold() {
  if (!window_ || Core() == nullptr || Core()->Held() != 0) {
    return false;
  }
  const std::optional<unsigned> buttons = PointerOver();
  return buttons.has_value() && *buttons != 0;
}

// Where the window stands now, asked of the server: rare enough for a round trip.
std::optional<PixelPoint> X11Native::Where() {
  if (!window_) {
    return std::nullopt;
  }
  int x = 0;
  int y = 0;
  Window child = None;
  XTranslateCoordinates(connection_.display(), window_->id(), connection_.root(), 0, 0, &x, &y,
                        &child);
  return PixelPoint{x, y};
}

}  // namespace glider::x11
