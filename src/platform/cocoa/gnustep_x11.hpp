// What the GNUstep build adds on X11, where GNUstep does otherwise than macOS: built only there.
#pragma once

#include "platform/cocoa/appkit_compat.hpp"

namespace glider::cocoa {

// Lists the window manager's close (WM_DELETE_WINDOW) among the window's protocols, as the
// window has just been ordered in. GNUstep lists it only for a window whose style is closable,
// and asks the manager to frame every window whose style is not borderless: so the borderless
// window is made without it, and a manager's close (openbox's Alt+F4, _NET_CLOSE_WINDOW) would
// kill its connection instead of asking it to close. GNUstep writes the window's protocols anew
// each time it orders the window in, so this follows each order in.
void ListTheManagersClose(NSWindow* window);

}  // namespace glider::cocoa
