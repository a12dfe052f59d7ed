// Whether anybody can see the X11 window, told to the core, and its return when someone else
// takes it off the screen.
//
// The screen saver through libXss, the extension's own client library: its notify needs the
// extension's event decoded from the wire, which libXss registers with Xlib; doing that by hand
// would copy it and gain nothing.
#include <X11/extensions/scrnsaver.h>

#include "platform/posix/tick_clock.hpp"
#include "platform/x11/x11_native.hpp"

namespace glider::x11 {

// The saver's start and end, as every idle tool reads them, and whether it is on already. A server
// without the extension leaves only the window's own signs.
void X11Native::WatchScreenSaver() {
  ::Display* display = connection_.display();
  int errorBase = 0;
  int eventBase = 0;
  if (XScreenSaverQueryExtension(display, &eventBase, &errorBase) == 0) {
    return;
  }
  saverEventBase_ = eventBase;
  XScreenSaverSelectInput(display, connection_.root(), ScreenSaverNotifyMask);
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  if (info != nullptr) {
    if (XScreenSaverQueryInfo(display, connection_.root(), info) != 0) {
      where_.saverOn = info->state == ScreenSaverOn;
    }
    XFree(info);
  }
}

// The root's events that bear on it: the saver, and the manager showing the desktop. The
// current desktop's change needs nothing: a manager that keeps the window on one desktop maps it
// again itself when that one is shown.
bool X11Native::OnRootSight(const XEvent& event) {
  if (saverEventBase_ >= 0 && event.type == saverEventBase_ + ScreenSaverNotify) {
    const auto& notify = reinterpret_cast<const XScreenSaverNotifyEvent&>(event);
    // Only on and off are selected; a cycle, were it told, would be the saver still on.
    if (notify.state != ScreenSaverCycle) {
      where_.saverOn = notify.state == ScreenSaverOn;
    }
    return true;
  }
  if (event.type == PropertyNotify && event.xproperty.window == connection_.root() &&
      event.xproperty.atom == connection_.atoms().NET_SHOWING_DESKTOP) {
    Reconsider();
    return true;
  }
  return false;
}

void X11Native::OnVisibility(const XVisibilityEvent& event) {
  where_.obscured = event.state == VisibilityFullyObscured;
}

// Before its first map the window is not away: it has not come yet.
void X11Native::OnUnmap() {
  if (!mappedOnce_) {
    return;
  }
  where_.unmapped = true;
  returns_.WentAway(MonotonicNow());
  Reconsider();
}

void X11Native::OnMap() {
  mappedOnce_ = true;
  where_.unmapped = false;
  returns_.Returned(MonotonicNow());
  window_->OnMapped();
  Reconsider();
}

// Reads what the manager says of the window now, and brings it back where it should be. Only on a
// map, an unmap, a change of WM_STATE or of the desktop shown; and the desktops are asked of only
// while the window is away: a map sets WM_STATE more than once, and each round trip is a wake-up.
void X11Native::Reconsider() {
  if (!window_) {
    return;
  }
  where_.state = window_->ManagerState();
  if (where_.unmapped) {
    where_.showingDesktop = ShowingDesktop();
    where_.onCurrentDesktop = OnCurrentDesktop();
  }
  if (ToBringBack(where_) && returns_.MayBringBack()) {
    window_->MapAgain();
  }
}

bool X11Native::ShowingDesktop() {
  return connection_.First32(connection_.root(), connection_.atoms().NET_SHOWING_DESKTOP) == 1UL;
}

// On the desktop shown, on every one, or where the manager names no desktops at all.
bool X11Native::OnCurrentDesktop() {
  const std::optional<unsigned long> desktop = window_->Desktop();
  if (!desktop || *desktop == 0xFFFFFFFFUL) {
    return true;
  }
  const std::optional<unsigned long> current =
      connection_.First32(connection_.root(), connection_.atoms().NET_CURRENT_DESKTOP);
  return !current || *current == *desktop;
}

}  // namespace glider::x11
