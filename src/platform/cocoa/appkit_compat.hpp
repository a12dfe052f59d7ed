// AppKit for both compilers the backend is built with: Apple's, against the macOS SDK, and GCC's
// Objective-C++ against GNUstep, which runs it on Linux as a test build. Where GNUstep lacks a
// name of the macOS 11 SDK, the old name it has stands in for it here, so the backend's code
// says everything once, in Apple's words.
//
// GNUSTEP says whose headers these are; GLIDER_GNUSTEP_RUNS whose AppKit the program runs on,
// and so which way each branch below goes. A compile-only check (tests/cocoa.cmake) takes macOS's
// way through every branch against GNUstep's headers, GLIDER_MACOS_BRANCHES defined: the code a
// Mac compiles is then compiled here too, but for what only Apple's SDK declares.
#pragma once

#import <AppKit/AppKit.h>

#if defined(GNUSTEP) && !defined(GLIDER_MACOS_BRANCHES)
#define GLIDER_GNUSTEP_RUNS 1
#else
#define GLIDER_GNUSTEP_RUNS 0
#endif

// Whether the running macOS is the version given or a later one, for what it added since macOS
// 11 (@available, which Apple's compiler checks the calls it guards by). GCC's Objective-C++
// knows no @available, and GNUstep is no macOS of any version.
#if GLIDER_GNUSTEP_RUNS
#define GLIDER_MACOS_AT_LEAST(version) false
#else
#define GLIDER_MACOS_AT_LEAST(version) @available(macOS version, *)
#endif

// The run loop's modes Timer1 and the signals' pipe are watched in: every mode the
// application's loop runs in, also while it tracks the mouse or a modal panel. GNUstep keeps
// NSRunLoopCommonModes as a mode of its own that its loop never runs in, so there the modes
// are named one by one.
inline NSArray* GliderCommonModes() {
#if GLIDER_GNUSTEP_RUNS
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
#ifndef NSEventMaskLeftMouseUp
#define NSEventMaskLeftMouseUp NSLeftMouseUpMask
#define NSEventMaskRightMouseUp NSRightMouseUpMask
#define NSEventMaskOtherMouseUp NSOtherMouseUpMask
#endif
#ifndef NSCompositingOperationCopy
#define NSCompositingOperationCopy NSCompositeCopy
#endif
#ifndef NSAlertStyleCritical
#define NSAlertStyleCritical NSCriticalAlertStyle
#endif

// Joins full-screen windows of every application (macOS 13), as macOS numbers it.
enum : NSUInteger { NSWindowCollectionBehaviorCanJoinAllApplications = 1UL << 18U };

// The displays' sleep and wake, which GNUstep does not name: macOS's names, so that a workspace
// notification by either name reaches the same handlers there.
#define NSWorkspaceScreensDidSleepNotification @"NSWorkspaceScreensDidSleepNotification"
#define NSWorkspaceScreensDidWakeNotification @"NSWorkspaceScreensDidWakeNotification"
// The window's occlusion state (macOS 10.9), as macOS numbers it.
enum : NSUInteger { NSWindowOcclusionStateVisible = 1UL << 1U };

// Declared so that the calls compile; each is made only where the object answers to it.
@interface NSApplication (GliderMacOS)
- (BOOL)setActivationPolicy:(NSApplicationActivationPolicy)policy;
- (void)activate;  // macOS 14
@end
@interface NSTimer (GliderMacOS)
- (void)setTolerance:(NSTimeInterval)tolerance;
@end
@interface NSWindow (GliderMacOS)
- (NSUInteger)occlusionState;
@end
#else
// An SDK older than what a call is guarded for (Xcode 14 has no macOS 14 SDK): declared, so that
// it compiles; @available makes the call only on the system that has it.
#ifndef __MAC_13_0
enum : NSUInteger { NSWindowCollectionBehaviorCanJoinAllApplications = 1UL << 18U };
#endif
#ifndef __MAC_14_0
@interface NSApplication (GliderMacOS14)
- (void)activate;
@end
#endif
#endif

// Whether the window's frame, as AppKit reports it after a move, is where the window stands.
// Under a window manager that reparents it, GNUstep at times takes the frame's place within the
// manager's frame for its place on the screen: a window near the middle of the screen reported
// at its top-left corner.
inline bool GliderTellsMovesTruly() {
#if GLIDER_GNUSTEP_RUNS
  return false;
#else
  return true;
#endif
}

// Whether +[NSEvent pressedMouseButtons] tells the buttons held: GNUstep answers 0 whatever is.
inline bool GliderTellsPressedButtons() {
#if GLIDER_GNUSTEP_RUNS
  return false;
#else
  return true;
#endif
}

// The window's style: borderless, and closable, which a Mac's Close (the menu's, Command-W) asks
// of a window, and which draws nothing on a borderless one. GNUstep would ask the window manager
// to frame a closable window, so there it is borderless only (gnustep_x11.hpp).
inline NSUInteger GliderWindowStyle() {
#if GLIDER_GNUSTEP_RUNS
  return NSWindowStyleMaskBorderless;
#else
  return NSUInteger{NSWindowStyleMaskBorderless} | NSUInteger{NSWindowStyleMaskClosable};
#endif
}

// Whether the application shows a main menu of its own: on a Mac an accessory application's menu
// is shown nowhere, yet answers its keys (Command-Q, Command-W) once the application is active.
// GNUstep shows a main menu as a window of its own.
inline bool GliderHasHiddenMainMenu() {
#if GLIDER_GNUSTEP_RUNS
  return false;
#else
  return true;
#endif
}
