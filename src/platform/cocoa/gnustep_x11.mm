#include "platform/cocoa/gnustep_x11.hpp"

#import <GNUstepGUI/GSDisplayServer.h>

// After GNUstep's headers: Xlib's macros (None, Bool) would break them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <vector>

namespace glider::cocoa {

void ListTheManagersClose(NSWindow* window) {
  GSDisplayServer* server = GSServerForWindow(window);
  if (server == nil || ![server isKindOfClass:NSClassFromString(@"XGServer")]) {
    return;  // no X server under GNUstep: nothing to list
  }
  auto* display = static_cast<::Display*>([server serverDevice]);
  const auto xWindow = reinterpret_cast<::Window>([server windowDevice:[window windowNumber]]);
  if (display == nullptr || xWindow == 0) {
    return;
  }
  const Atom close = XInternAtom(display, "WM_DELETE_WINDOW", False);
  std::vector<Atom> protocols;
  Atom* listed = nullptr;
  int count = 0;
  if (XGetWMProtocols(display, xWindow, &listed, &count) != 0 && listed != nullptr) {
    protocols.assign(listed, listed + count);
    XFree(listed);
  }
  if (std::find(protocols.begin(), protocols.end(), close) != protocols.end()) {
    return;
  }
  protocols.push_back(close);
  XSetWMProtocols(display, xWindow, protocols.data(), static_cast<int>(protocols.size()));
  XFlush(display);
}

}  // namespace glider::cocoa
