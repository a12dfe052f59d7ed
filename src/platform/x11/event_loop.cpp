// The X11 loop's turns: the events read already, a sleep until the next tick, and what the
// window manager tells: where the window stands, a close, a ping.
#include "platform/x11/x11_native.hpp"

namespace glider::x11 {

// Of a storm of events only those read before the batch began, so the tick comes all the same.
void X11Native::DispatchQueued() {
  ::Display* display = connection_.display();
  for (int count = XPending(display); count > 0 && !Core()->Unloaded(); --count) {
    XEvent event;
    XNextEvent(display, &event);
    Dispatch(event);
  }
}

// Whether it can be seen, from what the events of the turn said: the core ignores a repeat.
void X11Native::EveryTurn(std::int64_t now) {
  WatchOthersGrab(now);
  Core()->Seen(Seen(where_));
}

void X11Native::Dispatch(XEvent& event) {
  if (IsChange(connection_, settings_, event)) {
    ApplySettings();
    return;
  }
  if (OnRootSight(event) || screen_.Handle(event) || !window_ ||
      event.xany.window != window_->id()) {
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
    case FocusIn:
    case FocusOut:
      OnFocus(event.xfocus);
      break;
    case UnmapNotify:
      Core()->LoseRelease();
      OnUnmap();
      break;
    case MapNotify:
      Core()->Mapped(managerToldPlace_);
      OnMap();
      break;
    case VisibilityNotify:
      OnVisibility(event.xvisibility);
      break;
    case PropertyNotify:
      if (event.xproperty.atom == connection_.atoms().WM_STATE) {
        Reconsider();
      } else if (event.xproperty.state == PropertyNewValue) {
        window_->OnPropertyChange(event.xproperty.atom);
      }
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

// Where the window now stands, in root coordinates: the window manager's synthetic reports, or
// the server's own while the window is not reparented (with no manager, nobody else reparents
// it). Once a manager has reparented it, the server's reports count from the frame.
void X11Native::OnConfigure(const XConfigureEvent& event) {
  if (event.send_event == 0 && !onRoot_) {
    return;
  }
  managerToldPlace_ = managerToldPlace_ || event.send_event != 0;
  Core()->Reported({event.x, event.y});
}

void X11Native::OnClientMessage(XClientMessageEvent& event) {
  const Atoms& atoms = connection_.atoms();
  if (event.message_type != atoms.WM_PROTOCOLS || event.format != 32) {
    return;
  }
  const auto protocol = static_cast<Atom>(event.data.l[0]);
  if (protocol == atoms.WM_DELETE_WINDOW) {
    Core()->Close(UnloadMode::FormControlMenu);
  } else if (protocol == atoms.NET_WM_PING) {
    // Answering tells the window manager we are alive.
    event.window = connection_.root();
    XSendEvent(connection_.display(), connection_.root(), False,
               SubstructureNotifyMask | SubstructureRedirectMask,
               reinterpret_cast<XEvent*>(&event));
  }
}

// Until the next tick or a signal, and while a button is held or the window rests also until an
// X event.
void X11Native::Sleep(std::int64_t timeoutNs) {
  ::Display* display = connection_.display();
  XFlush(display);
  const bool wake = Core()->Held() != 0 || Core()->Resting();
  if (wake && XEventsQueued(display, QueuedAlready) > 0) {
    return;  // read already, while flushing
  }
  if (Wait(ConnectionNumber(display), wake ? ConnectionWait::Wake : ConnectionWait::Ignore,
           timeoutNs)
          .signal) {
    TakeSignals();
  }
}

}  // namespace glider::x11
