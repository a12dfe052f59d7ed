// AppKit for both compilers the backend is built with: Apple's, against the macOS SDK, and GCC's
// Objective-C++ against GNUstep, which runs it on Linux as a test build. Where GNUstep lacks a
// name of the macOS 11 SDK, the old name it has stands in for it here, so the backend's code
// says everything once, in Apple's words.
#pragma once

#import <AppKit/AppKit.h>

// The run loop's modes Timer1 and the signals' pipe are watched in: every mode the
// application's loop runs in, also while it tracks the mouse or a modal panel. GNUstep keeps
// NSRunLoopCommonModes as a mode of its own that its loop never runs in, so there the modes
// are named one by one.
inline NSArray* GliderCommonModes() {
#ifdef GNUSTEP
  return [NSArray arrayWithObjects:NSDefaultRunLoopMode, NSEventTrackingRunLoopMode,
                                   NSModalPanelRunLoopMode, nil];
#else
  return [NSArray arrayWithObject:NSRunLoopCommonModes];
#endif
}

#ifdef GNUSTEP

// Event types and modifier flags, as macOS 10.12 renamed them.
#ifndef NSEventTypeApplicationDefined
#define NSEventTypeApplicationDefined NSApplicationDefined
#endif
#ifndef NSEventModifierFlagShift
#define NSEventModifierFlagShift NSShiftKeyMask
#define NSEventModifierFlagControl NSControlKeyMask
#define NSEventModifierFlagOption NSAlternateKeyMask
#endif
#ifndef NSCompositingOperationCopy
#define NSCompositingOperationCopy NSCompositeCopy
#endif
#ifndef NSAlertStyleCritical
#define NSAlertStyleCritical NSCriticalAlertStyle
#endif

// The displays' sleep and wake, which GNUstep does not name: macOS's names, so that a workspace
// notification by either name reaches the same handlers there.
#define NSWorkspaceScreensDidSleepNotification @"NSWorkspaceScreensDidSleepNotification"
#define NSWorkspaceScreensDidWakeNotification @"NSWorkspaceScreensDidWakeNotification"
// The window's occlusion state (macOS 10.9), as macOS numbers it.
enum : NSUInteger { NSWindowOcclusionStateVisible = 1UL << 1U };

// Declared so that the calls compile; each is made only where the object answers to it.
@interface NSApplication (GliderMacOS)
- (BOOL)setActivationPolicy:(NSApplicationActivationPolicy)policy;
@end
@interface NSTimer (GliderMacOS)
- (void)setTolerance:(NSTimeInterval)tolerance;
@end
@interface NSWindow (GliderMacOS)
- (NSUInteger)occlusionState;
@end
#endif

// Whether the window's frame, as AppKit reports it after a move, is where the window stands.
// Under a window manager that reparents it, GNUstep at times takes the frame's place within the
// manager's frame for its place on the screen: a window near the middle of the screen reported
// at its top-left corner.
inline bool GliderTellsMovesTruly() {
#ifdef GNUSTEP
  return false;
#else
  return true;
#endif
}

// Whether +[NSEvent pressedMouseButtons] tells the buttons held: GNUstep answers 0 whatever is.
inline bool GliderTellsPressedButtons() {
#ifdef GNUSTEP
  return false;
#else
  return true;
#endif
}
