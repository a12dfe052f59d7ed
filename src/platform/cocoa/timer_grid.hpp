// Where Timer1's NSTimer takes up its beat again after a rest, in plain C++ so that it is tested
// on any system.
//
// While the window rests the timer is put off to the distant future, its next due time kept. A
// repeating timer whose fire date is set in the past fires at once and then goes on from that date
// by whole intervals (AppKit's run loop and GNUstep's alike): set to the last point of its old
// grid, it makes up the tick owed for that point (the core counts it only where it did not catch it
// up already) and ticks on the grid it kept before the rest.
#pragma once

namespace glider::cocoa {

// The last point of the grid through `due` with `interval` between points that is not after
// `now`: `due` itself while it is still to come. Times in seconds, on any one clock.
double LastGridPoint(double due, double interval, double now);

}  // namespace glider::cocoa
