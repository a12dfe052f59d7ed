// The X11 event loop: Load, show, then X events, Timer1's ticks and close requests, one at a
// time, until Form1 is unloaded.
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

#include "platform/x11/x11_toolkit.hpp"

namespace glider::x11 {
namespace {

// A position report this soon after a move of ours is taken for its answer, even when it differs
// from what we asked: window managers that keep windows on the screen answer a move past the edge
// with the edge. Only a report when we have not moved for a while tells of a move by someone else,
// so the reports are listened to only then.
constexpr std::int64_t kOwnMoveAnswerNs = 250'000'000;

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
  const int left = (area.width - geometry_.WidthPixels()) / 2;
  const int top = (area.height - geometry_.HeightPixels()) / 2;
  geometry_.PlaceAt(left, top);
  requestedX_ = area.x + left;
  requestedY_ = area.y + top;
  window().Show(requestedX_, requestedY_);
  lastMoveNs_ = MonotonicNow();

  timer1_.Start(MonotonicNow());
  while (!unload_.Unloaded()) {
    DispatchQueued();
    if (unload_.Unloaded()) {
      break;
    }
    const std::int64_t now = MonotonicNow();
    if (timer1_.Due(now)) {
      timer1_.Advance(now);
      form.Timer1_Timer();
      continue;
    }
    ListenForMovesWhenStill(now);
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
  }
}

void X11Toolkit::Dispatch(XEvent& event) {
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
  const std::int16_t button = ButtonOf(event.button);
  if (button == 0) {
    return;  // the wheel turns; nothing is pressed
  }
  const std::int16_t shift = ShiftState(event.state);
  const Area& area = screen_.primary();
  const float x = geometry_.PointerX(event.x_root - area.x);
  const float y = geometry_.PointerY(event.y_root - area.y);
  if (!pressed) {
    form_->Image1_MouseUp(button, shift, x, y);
    return;
  }
  if (button != mouse::kLeftButton) {
    doubleClick_.OtherPress();
  } else if (doubleClick_.Press(event.time, event.x_root, event.y_root)) {
    form_->Image1_DblClick();
    return;
  }
  form_->Image1_MouseDown(button, shift, x, y);
}

void X11Toolkit::OnMotion(const XMotionEvent& event) {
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

void X11Toolkit::ListenForMovesWhenStill(std::int64_t now) {
  if (!reportingMoves_ && window_ && now - lastMoveNs_ >= kOwnMoveAnswerNs) {
    window_->ReportMoves(true);
    reportingMoves_ = true;
  }
}

// The window manager's reports of where it put the window: synthetic, in root coordinates. The
// server's own reports count from the frame once a manager has reparented the window, and with no
// manager nobody but us moves it.
void X11Toolkit::OnConfigure(const XConfigureEvent& event) {
  if (event.send_event == 0 || MonotonicNow() - lastMoveNs_ < kOwnMoveAnswerNs) {
    return;
  }
  const Area& area = screen_.primary();
  geometry_.PlaceAt(event.x - area.x, event.y - area.y);
  requestedX_ = event.x;
  requestedY_ = event.y;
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

// Sleeps until an X event, a signal or the next tick, whichever comes first.
void X11Toolkit::WaitForEvents(std::int64_t timeoutNs) {
  ::Display* display = connection_.display();
  XFlush(display);
  pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {signals_, POLLIN, 0}};
  const timespec timeout{static_cast<time_t>(timeoutNs / 1'000'000'000),
                         static_cast<long>(timeoutNs % 1'000'000'000)};
  if (ppoll(fds, 2, &timeout, nullptr) < 0 && errno != EINTR) {
    Fatal("waiting for events failed");
  }
  if ((fds[1].revents & POLLIN) != 0) {
    signalfd_siginfo info{};
    if (read(signals_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
      Close(info.ssi_signo == SIGHUP ? UnloadMode::AppWindows : UnloadMode::AppTaskManager);
    }
  }
}

}  // namespace glider::x11
