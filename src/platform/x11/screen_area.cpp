#include "platform/x11/screen_area.hpp"

#include <X11/extensions/Xrandr.h>

namespace glider::x11 {

ScreenArea::ScreenArea(Connection& connection) : connection_(connection) {
  ::Display* display = connection_.display();
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  // Monitors came with RandR 1.5.
  randr_ = XRRQueryExtension(display, &randrEventBase_, &errorBase) != 0 &&
           XRRQueryVersion(display, &major, &minor) != 0 && (major > 1 || minor >= 5);
  if (randr_) {
    XRRSelectInput(display, connection_.root(),
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
  }
  // The root's structure tells of a new screen size; its properties, of new desktop resources,
  // which the toolkit follows.
  XSelectInput(display, connection_.root(), StructureNotifyMask | PropertyChangeMask);
  Refresh();
}

bool ScreenArea::Handle(const XEvent& event) {
  const bool rootChanged =
      event.type == ConfigureNotify && event.xconfigure.window == connection_.root();
  const bool randrChanged = randr_ && (event.type == randrEventBase_ + RRScreenChangeNotify ||
                                       event.type == randrEventBase_ + RRNotify);
  if (!rootChanged && !randrChanged) {
    return false;
  }
  if (randrChanged) {
    XRRUpdateConfiguration(const_cast<XEvent*>(&event));
  }
  Refresh();
  return true;
}

void ScreenArea::Refresh() {
  ::Display* display = connection_.display();
  XWindowAttributes root{};
  XGetWindowAttributes(display, connection_.root(), &root);
  primary_ = {0, 0, root.width, root.height};
  if (!randr_) {
    return;
  }
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(display, connection_.root(), True, &count);
  if (monitors == nullptr) {
    return;
  }
  const XRRMonitorInfo* chosen = count > 0 ? &monitors[0] : nullptr;
  for (int i = 0; i < count; ++i) {
    if (monitors[i].primary != 0) {
      chosen = &monitors[i];
      break;
    }
  }
  if (chosen != nullptr && chosen->width > 0 && chosen->height > 0) {
    primary_ = {chosen->x, chosen->y, chosen->width, chosen->height};
  }
  XRRFreeMonitors(monitors);
}

}  // namespace glider::x11
