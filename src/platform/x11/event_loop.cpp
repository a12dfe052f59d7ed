// The X11 event loop: Load, show, then X events, Timer1's ticks and close requests, one at a
// time, until Form1 is unloaded.
#include <poll.h>

#include <cerrno>
#include <ctime>

#include "platform/policy.hpp"
#include "platform/x11/x11_toolkit.hpp"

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

// The state mask of buttons 1 to 3.
unsigned MaskOf(unsigned button) {
  return Button1Mask << (button - Button1);
}

std::int16_t ButtonsHeld(unsigned state) {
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

int X11Toolkit::Run(FormEvents& form) {
  form_ = &form;
  form.Form_Load();

  // Shown centred on the primary monitor at the size Load gave it.
  const Area& area = screen_.primary();
  geometry_.PlaceAt(Centred(area.width, geometry_.WidthPixels()),
                    Centred(area.height, geometry_.HeightPixels()));
  ApplyGeometry();
  window().Show();

  timer1_.Start(MonotonicNow());
  while (!unload_.Unloaded()) {
    DispatchQueued();
    if (unload_.Unloaded()) {
      break;
    }
    const std::int64_t now = MonotonicNow();
    WatchOthersGrab(now);
    if (timer1_.Due(now)) {
      timer1_.Advance(now);
      form.Timer1_Timer();
      ApplyGeometry();
      continue;
    }
    WaitForEvents(timer1_.Remaining(now));
  }
  return 0;
}

// The events already read, in one batch: a storm of them cannot hold back the timer.
void X11Toolkit::DispatchQueued() {
  ::Display* display = connection_.display();
  for (int count = XPending(display); count > 0 && !unload_.Unloaded(); --count) {
    XEvent event;
    XNextEvent(display, &event);
    Dispatch(event);
    ApplyGeometry();
  }
}

void X11Toolkit::Dispatch(XEvent& event) {
  if (IsChange(connection_, settings_, event)) {
    ApplySettings();
    return;
  }
  if (screen_.Handle(event) || !window_ || event.xany.window != window_->id()) {
    return;
  }
  switch (event.type) {
    case ButtonPress:
      OnButton(event.xbutton, true);
      break;
    case ButtonRelease:
      OnButton(event.xbutton, false);
      break;
    case MotionNotify:
      OnMotion(event.xmotion);
      break;
    case EnterNotify:
    case LeaveNotify:
      OnCrossing(event.xcrossing);
      break;
    case UnmapNotify:
      EndLostDrag();
      break;
    case ReparentNotify:
      onRoot_ = event.xreparent.parent == connection_.root();
      break;
    case ConfigureNotify:
      OnConfigure(event.xconfigure);
      break;
    case ClientMessage:
      OnClientMessage(event.xclient);
      break;
    default:
      break;
  }
}

void X11Toolkit::OnButton(const XButtonEvent& event, bool pressed) {
  EndOthersGrab();  // a press reaches us: nobody else holds the pointer
  const std::int16_t button = ButtonOf(event.button);
  if (button == 0) {
    return;  // the wheel turns; nothing is pressed
  }
  pointerX_ = event.x_root;
  pointerY_ = event.y_root;
  const std::int16_t shift = ShiftState(event.state);
  const Area& area = screen_.primary();
  const float x = geometry_.PointerX(event.x_root - area.x);
  const float y = geometry_.PointerY(event.y_root - area.y);
  if (!pressed) {
    held_ &= ~MaskOf(event.button);
    form_->Image1_MouseUp(button, shift, x, y);
    return;
  }
  held_ |= MaskOf(event.button);
  lastButton_ = button;
  if (button != mouse::kLeftButton) {
    doubleClick_.OtherPress();
  } else if (doubleClick_.Press(static_cast<std::uint32_t>(event.time), event.x_root,
                                event.y_root)) {
    form_->Image1_DblClick();
    return;
  }
  form_->Image1_MouseDown(button, shift, x, y);
}

void X11Toolkit::OnMotion(const XMotionEvent& event) {
  EndOthersGrab();
  pointerX_ = event.x_root;
  pointerY_ = event.y_root;
  if (held_ != 0 && (event.state & held_) == 0) {
    EndLostDrag();  // the buttons went up where we could not see it
  }
  // Of several moves already queued, only the last counts.
  ::Display* display = connection_.display();
  if (XEventsQueued(display, QueuedAlready) > 0) {
    XEvent next;
    XPeekEvent(display, &next);
    if (next.type == MotionNotify && next.xmotion.window == event.window) {
      return;
    }
  }
  const Area& area = screen_.primary();
  form_->Image1_MouseMove(ButtonsHeld(event.state), ShiftState(event.state),
                          geometry_.PointerX(event.x_root - area.x),
                          geometry_.PointerY(event.y_root - area.y));
}

// Another client took the pointer while it was over the window and no button of ours was held:
// the window manager moving the window (Alt+drag, a move by keyboard), which some managers tell
// of only once they are done. Until the grab ends the program does not move the window, so as not
// to fight the manager, and then takes over where the window stands. Should the pointer leave the
// window meanwhile, the end of the grab would not be told to it: the pause then ends within a
// second (WatchOthersGrab).
void X11Toolkit::OnCrossing(const XCrossingEvent& event) {
  if (event.mode == NotifyGrab && held_ == 0) {
    othersGrab_ = true;
    othersGrabCheckNs_ = MonotonicNow() + kOthersGrabCheckNs;
  } else if (event.mode == NotifyUngrab) {
    // The implicit grab of a press ended without its release, or another's grab ended.
    EndLostDrag();
    EndOthersGrab();
  } else {
    EndOthersGrab();  // the pointer is ours again
  }
}

void X11Toolkit::EndOthersGrab() {
  if (othersGrab_) {
    othersGrab_ = false;
    TakeOverPlace();
  }
}

// Once a second while paused: if the pointer is no longer over the window, its end will not be
// told to us.
void X11Toolkit::WatchOthersGrab(std::int64_t now) {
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
  if (x < 0 || y < 0 || x >= applied_.width || y >= applied_.height) {
    EndOthersGrab();
  }
}

// Where the window stands now, asked of the server: rare enough for a round trip.
void X11Toolkit::TakeOverPlace() {
  if (!window_) {
    return;
  }
  int x = 0;
  int y = 0;
  Window child = None;
  XTranslateCoordinates(connection_.display(), window_->id(), connection_.root(), 0, 0, &x, &y,
                        &child);
  const Area& area = screen_.primary();
  const PixelPoint place{x - area.x, y - area.y};
  geometry_.PlaceAt(place.x, place.y);
  applied_.x = x;
  applied_.y = y;
  ownMoves_.StandsAt(place);
}

// A release lost to another grab, a desktop switch or the window's unmapping: the drag ends
// where the pointer was last seen, once.
void X11Toolkit::EndLostDrag() {
  if (held_ == 0) {
    return;
  }
  held_ = 0;
  const Area& area = screen_.primary();
  form_->Image1_MouseUp(lastButton_, 0, geometry_.PointerX(pointerX_ - area.x),
                        geometry_.PointerY(pointerY_ - area.y));
}

// Where the window now stands, in root coordinates: the window manager's synthetic reports, or
// the server's own while the window is not reparented (with no manager, nobody else reparents
// it). Once a manager has reparented it, the server's reports count from the frame.
void X11Toolkit::OnConfigure(const XConfigureEvent& event) {
  if (event.send_event == 0 && !onRoot_) {
    return;
  }
  const Area& area = screen_.primary();
  const PixelPoint place{event.x - area.x, event.y - area.y};
  if (ownMoves_.Answered(place, MonotonicNow(), {area.width, area.height},
                         {applied_.width, applied_.height}, screen_.workArea())) {
    return;
  }
  // Taken over, the place counts as ours: a report of it again is no new move.
  geometry_.PlaceAt(place.x, place.y);
  applied_.x = event.x;
  applied_.y = event.y;
  ownMoves_.StandsAt(place);
}

void X11Toolkit::OnClientMessage(XClientMessageEvent& event) {
  const Atoms& atoms = connection_.atoms();
  if (event.message_type != atoms.WM_PROTOCOLS || event.format != 32) {
    return;
  }
  const auto protocol = static_cast<Atom>(event.data.l[0]);
  if (protocol == atoms.WM_DELETE_WINDOW) {
    Close(UnloadMode::FormControlMenu);
  } else if (protocol == atoms.NET_WM_PING) {
    // Answering tells the window manager we are alive.
    event.window = connection_.root();
    XSendEvent(connection_.display(), connection_.root(), False,
               SubstructureNotifyMask | SubstructureRedirectMask,
               reinterpret_cast<XEvent*>(&event));
  }
}

// Sleeps until the next tick or a signal, and while a button is held also until an X event.
void X11Toolkit::WaitForEvents(std::int64_t timeoutNs) {
  ::Display* display = connection_.display();
  XFlush(display);
  if (held_ != 0 && XEventsQueued(display, QueuedAlready) > 0) {
    return;  // read already, while flushing
  }
  pollfd fds[2] = {{signals_.fd(), POLLIN, 0}, {ConnectionNumber(display), POLLIN, 0}};
  const nfds_t watched = held_ != 0 ? 2 : 1;
  const timespec timeout{static_cast<time_t>(timeoutNs / 1'000'000'000),
                         static_cast<long>(timeoutNs % 1'000'000'000)};
  if (ppoll(fds, watched, &timeout, nullptr) < 0 && errno != EINTR) {
    Fatal("waiting for events failed");
  }
  if ((fds[0].revents & POLLIN) != 0) {
    if (const auto mode = signals_.Take()) {
      Close(*mode);
    }
  }
}

}  // namespace glider::x11
