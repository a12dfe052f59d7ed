// The Cocoa run loop: the application's own, with Timer1 an NSTimer, the close signals' pipe
// watched by a file handle, and the application's and the window's delegate handing what comes
// to the core. Each callback has a pool of its own, and none lets a C++ exception reach AppKit.
//
// While the window rests (nobody can see it, nobody holds it) the timer is put off to the
// distant future, so that nothing wakes the program until AppKit says something; it takes up its
// old beat again once the window rests no more (timer_grid.hpp).
#include <fcntl.h>

#include <cstdlib>
#include <exception>
#include <string>

#include "platform/cocoa/cocoa_native.hpp"
#include "platform/cocoa/timer_grid.hpp"
#include "platform/policy.hpp"
#include "platform/posix/close_signals.hpp"
#include "platform/runtime_error.hpp"
#ifdef GLIDER_TEST_HOOKS
#include "platform/cocoa/test_hooks.hpp"
#endif

using glider::CoreInput;
using glider::UnloadMode;
using glider::cocoa::CocoaNative;

@interface GliderController : NSObject <NSApplicationDelegate, NSWindowDelegate> {
  CocoaNative* owner_;
  glider::CloseSignals* signals_;
  NSFileHandle* signalPipe_;
  NSTimer* timer_;
  NSDate* due_;  // while the timer is put off: when it was due
  id activity_;
  // Why nobody may see the window: the displays sleep, the session is another user's (or the
  // login window's), or the window is covered whole (also while the screen is locked or the
  // screen saver runs).
  bool screensAsleep_;
  bool sessionAway_;
  bool covered_;
}
- (id)initWithOwner:(CocoaNative*)owner signals:(glider::CloseSignals*)signals;
- (bool)watchesSignals;
- (void)followRest;
- (void)finish;
@end

@implementation GliderController

- (id)initWithOwner:(CocoaNative*)owner signals:(glider::CloseSignals*)signals {
  self = [super init];
  if (self != nil) {
    owner_ = owner;
    signals_ = signals;
    // A handle of its own on the signals' pipe, closed at the end: closing is what ends its wait
    // in the run loop (released while it waits, GNUstep's loop calls it after the run, from an
    // error's alert).
    const int fd = fcntl(signals->fd(), F_DUPFD_CLOEXEC, 0);
    if (fd >= 0) {
      signalPipe_ = [[NSFileHandle alloc] initWithFileDescriptor:fd closeOnDealloc:YES];
    }
  }
  return self;
}

- (bool)watchesSignals {
  return signalPipe_ != nil;
}

// No App Nap while the window glides, which would slow Timer1 down while the program is not in
// front; the system may still sleep when idle (a laptop left on its battery), and while the window
// rests there is nothing to hold off. Not latency-critical: no Mac has shown the ticks need it.
- (void)beginActivity {
  NSProcessInfo* process = [NSProcessInfo processInfo];
  if (activity_ == nil && [process respondsToSelector:@selector(beginActivityWithOptions:
                                                                                  reason:)]) {
    activity_ = [[process beginActivityWithOptions:NSActivityUserInitiatedAllowingIdleSystemSleep
                                            reason:@"gliding on the screen"] retain];
  }
}

- (void)endActivity {
  if (activity_ != nil) {
    [[NSProcessInfo processInfo] endActivity:activity_];
    [activity_ release];
    activity_ = nil;
  }
}

// Load, the window shown, then Timer1 and the signals. Timer1 ticks in every mode of the run
// loop, also while AppKit tracks the mouse or a menu, and exactly: no tolerance.
- (void)applicationDidFinishLaunching:(NSNotification*)notification {
  (void)notification;
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  bool started = false;
  owner_->Launched();
  owner_->Deliver([&](CoreInput& core) { started = core.Start(); });
  if (started) {
    [self beginActivity];
    timer_ = [[NSTimer timerWithTimeInterval:glider::kTimer1IntervalMs / 1000.0
                                      target:self
                                    selector:@selector(tick:)
                                    userInfo:nil
                                     repeats:YES] retain];
    if ([timer_ respondsToSelector:@selector(setTolerance:)]) {
      [timer_ setTolerance:0.0];
    }
    NSRunLoop* loop = [NSRunLoop currentRunLoop];
    NSArray* modes = GliderCommonModes();
    for (NSUInteger i = 0; i < [modes count]; ++i) {
      [loop addTimer:timer_ forMode:[modes objectAtIndex:i]];
    }

    NSNotificationCenter* centre = [NSNotificationCenter defaultCenter];
    [centre addObserver:self
               selector:@selector(signalCame:)
                   name:NSFileHandleDataAvailableNotification
                 object:signalPipe_];
    [signalPipe_ waitForDataInBackgroundAndNotifyForModes:GliderCommonModes()];
    [centre addObserver:self
               selector:@selector(screensChanged:)
                   name:NSApplicationDidChangeScreenParametersNotification
                 object:NSApp];
    // The displays and the session are the workspace's, told on its own notification centre.
    NSNotificationCenter* workspace = [[NSWorkspace sharedWorkspace] notificationCenter];
    [workspace addObserver:self
                  selector:@selector(screensSlept:)
                      name:NSWorkspaceScreensDidSleepNotification
                    object:nil];
    [workspace addObserver:self
                  selector:@selector(screensWoke:)
                      name:NSWorkspaceScreensDidWakeNotification
                    object:nil];
    [workspace addObserver:self
                  selector:@selector(sessionResigned:)
                      name:NSWorkspaceSessionDidResignActiveNotification
                    object:nil];
    [workspace addObserver:self
                  selector:@selector(sessionBecameActive:)
                      name:NSWorkspaceSessionDidBecomeActiveNotification
                    object:nil];
  }
  [pool release];
}

// The reasons together, as one: seen unless any of them hides the window.
- (void)tellSeen {
  const bool seen = !screensAsleep_ && !sessionAway_ && !covered_;
  owner_->Deliver([seen](CoreInput& core) { core.Seen(seen); });
}

- (void)screensSlept:(NSNotification*)notification {
  (void)notification;
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  screensAsleep_ = true;
  [self tellSeen];
  [pool release];
}

- (void)screensWoke:(NSNotification*)notification {
  (void)notification;
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  screensAsleep_ = false;
  [self tellSeen];
  [pool release];
}

- (void)sessionResigned:(NSNotification*)notification {
  (void)notification;
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  sessionAway_ = true;
  [self tellSeen];
  [pool release];
}

- (void)sessionBecameActive:(NSNotification*)notification {
  (void)notification;
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  sessionAway_ = false;
  [self tellSeen];
  [pool release];
}

// The window's delegate hears of it (macOS 10.9 and later; GNUstep tells no occlusion).
- (void)windowDidChangeOcclusionState:(NSNotification*)notification {
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  NSWindow* window = [notification object];
  if ([window respondsToSelector:@selector(occlusionState)]) {
    covered_ = ([window occlusionState] & NSUInteger { NSWindowOcclusionStateVisible }) == 0;
    [self tellSeen];
  }
  [pool release];
}

// Minimised all the same, by a way that asked the window nothing: shown again.
- (void)windowDidMiniaturize:(NSNotification*)notification {
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  [[notification object] deminiaturize:nil];
  [pool release];
}

// Put off while the window rests; on its old beat again once it rests no more.
- (void)followRest {
  if (timer_ == nil) {
    return;
  }
  const bool resting = owner_->Resting();
  if (resting && due_ == nil) {
    due_ = [[timer_ fireDate] retain];
    [timer_ setFireDate:[NSDate distantFuture]];
    [self endActivity];
  } else if (!resting && due_ != nil) {
    [self beginActivity];
    const NSTimeInterval resumed =
        glider::cocoa::LastGridPoint([due_ timeIntervalSinceReferenceDate], [timer_ timeInterval],
                                     [NSDate timeIntervalSinceReferenceDate]);
    [timer_ setFireDate:[NSDate dateWithTimeIntervalSinceReferenceDate:resumed]];
    [due_ release];
    due_ = nil;
  }
}

- (void)tick:(NSTimer*)timer {
  (void)timer;
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  owner_->FindLostRelease();
  owner_->Deliver([](CoreInput& core) { core.Tick(); });
#ifdef GLIDER_TEST_HOOKS
  if (glider::cocoa::hooks::QuitAtThisTick()) {
    [NSApp terminate:nil];
  }
#endif
  [pool release];
}

- (void)signalCame:(NSNotification*)notification {
  (void)notification;
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  owner_->TakeSignal();
  if (timer_ != nil) {
    [signalPipe_ waitForDataInBackgroundAndNotifyForModes:GliderCommonModes()];
  }
  [pool release];
}

- (void)screensChanged:(NSNotification*)notification {
  (void)notification;
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  owner_->ScreensChanged();
  [pool release];
}

// The window's close, from whoever asks for it: the core destroys the window itself when the
// unload goes through, so AppKit is never to close it.
- (BOOL)windowShouldClose:(id)sender {
  (void)sender;
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  owner_->Deliver([](CoreInput& core) { core.Close(UnloadMode::FormControlMenu); });
  [pool release];
  return NO;
}

- (void)windowDidMove:(NSNotification*)notification {
  (void)notification;
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  owner_->Moved();
  [pool release];
}

// Log-out, shut-down or a quit request (Command-Q): the session is ending. Once Form1 has
// unloaded, AppKit ends the process (status 0) and the log-out goes on; where Form1 refuses, the
// refusal stops it. A run-time error ends the program here with failure: logged, with no alert
// to hold the log-out up and no refusal to cancel it.
- (NSApplicationTerminateReply)applicationShouldTerminate:(NSApplication*)sender {
  (void)sender;
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  owner_->Deliver([](CoreInput& core) { core.Close(UnloadMode::AppWindows); });
  if (owner_->Failed()) {
    owner_->EndFailed();
  }
  const bool over = owner_->Unloaded();
  [pool release];
  return over ? NSTerminateNow : NSTerminateCancel;
}

- (void)finish {
  [timer_ invalidate];
  [timer_ release];
  timer_ = nil;
  [due_ release];
  due_ = nil;
  [[NSNotificationCenter defaultCenter] removeObserver:self];
  [[[NSWorkspace sharedWorkspace] notificationCenter] removeObserver:self];
  [signalPipe_ closeFile];
  [signalPipe_ release];
  signalPipe_ = nil;
  [self endActivity];
}

@end

namespace glider::cocoa {

void CocoaNative::Run(CoreInput& core) {
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  core_ = &core;
  error_ = nullptr;
  stopping_ = false;
  if (!signals_) {
    signals_.emplace();
  }
  GliderController* controller = [[GliderController alloc] initWithOwner:this signals:&*signals_];
  if (![controller watchesSignals]) {
    [controller finish];
    [controller release];
    [pool release];
    throw RuntimeError("cannot watch for close signals");
  }
  controller_ = controller;
  [NSApp setDelegate:controller];
  [window_ setDelegate:controller];
  launched_ = false;
  // GNUstep raises out of its loop when its notification daemon cannot be told of the launch
  // (the window already shown): an error of the run, which C++ alone could neither name nor
  // report.
  if (const std::exception_ptr raised = Guarded([] { [NSApp run]; }); raised && !error_) {
    error_ = raised;
  }
  // GNUstep with no window server to reach leaves its loop at once, without a word.
  if (!launched_ && !error_) {
    error_ = std::make_exception_ptr(
        RuntimeError("the application did not start: no window server answered"));
  }
  [window_ setDelegate:nil];
  [NSApp setDelegate:nil];
  [controller finish];
  controller_ = nil;
  [controller release];
  ReleaseDestroyed();
  core_ = nullptr;
  [pool release];
  if (error_) {
    std::rethrow_exception(error_);
  }
}

// As AppKit ends the process once the session's end is granted, so the error's end here.
void CocoaNative::EndFailed() {
  std::string message = "an exception of no known kind";
  try {
    std::rethrow_exception(error_);
  } catch (const std::exception& error) {
    message = error.what();
  } catch (...) {  // NOLINT(bugprone-empty-catch)
  }
  LogRunTimeError(message);
  std::exit(EXIT_FAILURE);
}

bool CocoaNative::Resting() const {
  return core_ != nullptr && !error_ && core_->Resting();
}

void CocoaNative::FollowRest() {
  [static_cast<GliderController*>(controller_) followRest];
}

bool CocoaNative::Unloaded() const {
  return core_ == nullptr || core_->Unloaded();
}

void CocoaNative::StopIfOver() {
  if (error_ || core_->Unloaded() || window_ == nil) {
    Stop();
  }
}

// The application leaves its loop once it has handled an event: one is posted, since the stop
// may come from a timer or a file handle rather than an event.
void CocoaNative::Stop() {
  if (core_ == nullptr || stopping_) {
    return;
  }
  stopping_ = true;
  [NSApp stop:nil];
  NSEvent* wake = [NSEvent otherEventWithType:NSEventTypeApplicationDefined
                                     location:NSZeroPoint
                                modifierFlags:0
                                    timestamp:0
                                 windowNumber:0
                                      context:nil
                                      subtype:0
                                        data1:0
                                        data2:0];
  [NSApp postEvent:wake atStart:YES];
}

void CocoaNative::TakeSignal() {
  Deliver([this](CoreInput& core) { signals_->HandTo(core); });
}

// Where the window stands: an answer to a move of ours, or someone else's move.
void CocoaNative::Moved() {
  if (window_ == nil || !GliderTellsMovesTruly()) {
    return;
  }
  const PixelRect frame = FromAppKit(FromNSRect([window_ frame]), screen_.height);
  Deliver([&](CoreInput& core) { core.Reported({frame.x, frame.y}); });
}

// Another resolution, another backing scale, a screen added or gone: the primary screen is
// read anew, and one picture pixel stays on one device pixel. While the displays are asleep or
// being rearranged there may be no screen at all: the old one stands until the next change. The
// reading is inside Deliver all the same, so that no error of it unwinds through AppKit.
void CocoaNative::ScreensChanged() {
  if ([[NSScreen screens] count] == 0) {
    return;
  }
  Deliver([&](CoreInput& core) {
    ReadScreen();
    const glider::PixelSize before = scale_.window;
    ReadScale();
    ScreenChange change{.pixel = PixelSize(), .clicks = Clicks()};
    if (scale_.window.width != before.width || scale_.window.height != before.height) {
      change.window = scale_.window;
    }
    core.ScreenChanged(change);
  });
  [view_ setNeedsDisplay:YES];
}

}  // namespace glider::cocoa
