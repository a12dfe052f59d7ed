/*
 * Keeps two rectangles current: the primary area in root coordinates, and the work area clipped to
 * it. The constructor subscribes to the events that announce changes and reads both once; after
 * that Handle must be given the events, and rereads what they affect. A new work area rereads only
 * that property, while a new layout rereads the monitor first, because the work area is clipped
 * against it.
 */
#include "platform/x11/screen_area.hpp"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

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
  // Read only after the events are selected, so a change made in between still arrives as an
  // event.
  Refresh();
}

bool ScreenArea::Handle(const XEvent& event) {
  if (event.type == PropertyNotify && event.xproperty.window == connection_.root() &&
      event.xproperty.atom == connection_.atoms().NET_WORKAREA) {
    RefreshWorkArea();
    return true;
  }
  const bool rootChanged =
      event.type == ConfigureNotify && event.xconfigure.window == connection_.root();
  // Extension event numbers are assigned by the server, so they are offsets from the base queried
  // in the constructor, which counts only if randr_ is set.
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
  // The whole root is the fallback: RefreshMonitor replaces it only when it finds a monitor with a
  // real size.
  primary_ = {0, 0, root.width, root.height};
  if (randr_) {
    RefreshMonitor();
  }
  RefreshWorkArea();
}

// The first desktop's: managers give every desktop the same one.
void ScreenArea::RefreshWorkArea() {
  // Cleared first, so that a missing or malformed property leaves no work area instead of a stale
  // one.
  workArea_.reset();
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(connection_.display(), connection_.root(),
                         connection_.atoms().NET_WORKAREA, 0, 4, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) != Success ||
      data == nullptr) {
    return;
  }
  if (type == XA_CARDINAL && format == 32 && count == 4) {
    const auto* values = reinterpret_cast<const long*>(data);  // format-32 data comes as longs
    // With the monitor at 1920,0 sized 1920x1080 and a work area of 0,30 sized 3840x1050, the
    // edges become 1920, 30, 3840 and 1080, stored as 0,30 sized 1920x1050. A work area that
    // misses the monitor gives crossed edges and is dropped.
    const long left = std::max<long>(values[0], primary_.x);
    const long top = std::max<long>(values[1], primary_.y);
    const long right = std::min<long>(values[0] + values[2], primary_.x + primary_.width);
    const long bottom = std::min<long>(values[1] + values[3], primary_.y + primary_.height);
    if (right > left && bottom > top) {
      workArea_ = PixelRect{static_cast<int>(left - primary_.x), static_cast<int>(top - primary_.y),
                            static_cast<int>(right - left), static_cast<int>(bottom - top)};
    }
  }
  XFree(data);
}

void ScreenArea::RefreshMonitor() {
  ::Display* display = connection_.display();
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
  // Freed last, since chosen points into this array.
  XRRFreeMonitors(monitors);
}

}  // namespace glider::x11
