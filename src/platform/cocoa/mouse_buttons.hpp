// The mouse buttons as the Cocoa backend tells them to the core, in plain C++ so that they are
// tested on any system.
//
// AppKit's +[NSEvent pressedMouseButtons] is the buttons down now, not when an event was made:
// a drag still queued when its button went up would read as released, and end a quick throw
// early. So an event tells its own button's state (a drag's button is down), and the buttons down
// now only tell, at a tick, of a release that will never come.
#pragma once

#include <cstdint>

namespace glider::cocoa {

// The buttons AppKit's mask names (bit 0 the left, 1 the right, 2 the middle), as the core's.
std::int16_t ButtonsOfMask(std::uint64_t mask);

// The buttons down for a drag of `button`, while `held` are held on the window: the drag's own
// button is down, whatever the buttons down now say.
std::int16_t DragButtons(std::int16_t held, std::int16_t button);

// Whether the buttons held will never be released on the window: none of them is down now and no
// release of one waits in the queue (the window hidden, or another program's grab, while it was
// held). Where one is still down, the others' releases wait for its own.
bool ReleaseNeverCame(std::int16_t held, std::int16_t downNow, bool releaseQueued);

}  // namespace glider::cocoa
