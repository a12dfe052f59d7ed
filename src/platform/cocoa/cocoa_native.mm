#include "platform/cocoa/cocoa_native.hpp"
#if GLIDER_GNUSTEP_RUNS
#include "platform/cocoa/gnustep_x11.hpp"
#endif

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "platform/asset_record.hpp"
#include "platform/backend.hpp"
#include "platform/backend_core.hpp"
#include "platform/cocoa/mouse_buttons.hpp"
#include "platform/icon_file.hpp"
#include "platform/policy.hpp"
#include "platform/runtime_error.hpp"
#ifdef GLIDER_TEST_HOOKS
#include "platform/test_faults.hpp"
#endif

namespace glider {
namespace {

#ifdef GLIDER_TEST_HOOKS
// The test build: the faults the tests ask for, between the core and Form1.
using Core = hooks::FaultyCore;
#else
using Core = BackendCore;
#endif

// Whether the application reached the window server, so that an alert can be shown.
bool appKitReached = false;

NSScreen* PrimaryScreen() {
  NSArray* screens = [NSScreen screens];
  if ([screens count] == 0) {
    throw RuntimeError("the window server has no screen");
  }
  return [screens objectAtIndex:0];
}

// The icon's pixels as an image AppKit shows, RGBA bytes. Its alpha is all or nothing and a
// transparent pixel is black, so whether AppKit takes them premultiplied makes no difference.
NSImage* IconImage(const Bitmap& icon) {
  const NSInteger rowBytes = NSInteger{icon.width} * 4;
  NSBitmapImageRep* rep = [[NSBitmapImageRep alloc] initWithBitmapDataPlanes:nullptr
                                                                  pixelsWide:icon.width
                                                                  pixelsHigh:icon.height
                                                               bitsPerSample:8
                                                             samplesPerPixel:4
                                                                    hasAlpha:YES
                                                                    isPlanar:NO
                                                              colorSpaceName:NSDeviceRGBColorSpace
                                                                 bytesPerRow:rowBytes
                                                                bitsPerPixel:32];
  unsigned char* out = [rep bitmapData];
  for (const std::uint32_t argb : icon.argb) {
    *out++ = static_cast<unsigned char>(argb >> 16U);
    *out++ = static_cast<unsigned char>(argb >> 8U);
    *out++ = static_cast<unsigned char>(argb);
    *out++ = static_cast<unsigned char>(argb >> 24U);
  }
  NSImage* image = [[NSImage alloc] initWithSize:NSMakeSize(icon.width, icon.height)];
  [image addRepresentation:rep];
  [rep release];
  return [image autorelease];
}

// The main menu, shown nowhere: an accessory application has no menu bar, but its menu's keys
// work while it is active (a click on the window makes it so). Close (Command-W) asks the key
// window, as its system menu's Close would; Quit (Command-Q) asks the application, as a
// log-out does.
NSMenu* MainMenu() {
  NSMenu* bar = [[[NSMenu alloc] initWithTitle:@""] autorelease];
  NSMenu* menu = [[[NSMenu alloc] initWithTitle:@"glider"] autorelease];
  [menu addItemWithTitle:@"Close" action:@selector(performClose:) keyEquivalent:@"w"];
  [menu addItem:[NSMenuItem separatorItem]];
  [menu addItemWithTitle:@"Quit glider" action:@selector(terminate:) keyEquivalent:@"q"];
  NSMenuItem* item = [[[NSMenuItem alloc] initWithTitle:@"glider" action:nullptr
                                          keyEquivalent:@""] autorelease];
  [item setSubmenu:menu];
  [bar addItem:item];
  return bar;
}

}  // namespace

// A run-time error ends the program: the message goes to stderr first, where it stays even
// should no alert be shown, and then to the user in an alert, when there is an application.
void ReportRunTimeError(const std::string& message) {
  cocoa::LogRunTimeError(message);
  if (!appKitReached) {
    return;
  }
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  // An alert that cannot be shown leaves the message on stderr and in the log alone.
  static_cast<void>(cocoa::Guarded([&message] {
    // An accessory application is not in front by itself, and since macOS 14 an activation is
    // only a request, which the system may refuse: the alert's level keeps it above other
    // applications' windows either way.
    if (GLIDER_MACOS_AT_LEAST(14.0)) {
      [NSApp activate];
    } else {
      // macOS 11 to 13's way, deprecated from 14 on, where it is never called.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdeprecated-declarations"
#endif
      [NSApp activateIgnoringOtherApps:YES];
#ifdef __clang__
#pragma clang diagnostic pop
#endif
    }
    NSAlert* alert = [[[NSAlert alloc] init] autorelease];
    [alert setAlertStyle:NSAlertStyleCritical];
    [alert setMessageText:@"glider"];
    [alert setInformativeText:[NSString stringWithUTF8String:message.c_str()]];
    [alert addButtonWithTitle:@"OK"];
    [[alert window] setLevel:NSModalPanelWindowLevel];
    [alert runModal];
  }));
  [pool release];
}

std::unique_ptr<Backend> CreateBackend() {
  return std::make_unique<Core>(std::make_unique<cocoa::CocoaNative>());
}

namespace cocoa {
namespace {

NSString* const kPeekMode = @"org.glider.Glider.peek";

}  // namespace

// A program started from the Finder has no stderr to read (it goes nowhere): there the message
// is in the system's log too. One started from a terminal has it on the terminal once.
void LogRunTimeError(const std::string& message) {
  std::fprintf(stderr, "glider: %s\n", message.c_str());
  std::fflush(stderr);
  if (appKitReached && isatty(STDERR_FILENO) == 0) {
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    NSLog(@"glider: %@", [NSString stringWithUTF8String:message.c_str()]);
    [pool release];
  }
}

std::exception_ptr Guarded(const std::function<void()>& run) {
  std::exception_ptr error;
#if GLIDER_GNUSTEP_RUNS
  try {
    run();
  } catch (...) {
    // An Objective-C exception is foreign to C++: there is no pointer to it, nor its reason.
    error = std::current_exception();
    if (!error) {
      error = std::make_exception_ptr(RuntimeError("AppKit raised an exception"));
    }
  }
#else
  // Nothing unwinds into AppKit: not a C++ exception of no std type, nor an Objective-C object
  // thrown that is no NSException.
  try {
    @try {
      try {
        run();
      } catch (const std::exception&) {
        error = std::current_exception();
      }
    } @catch (NSException* exception) {
      NSString* reason = [exception reason];
      error = std::make_exception_ptr(RuntimeError(reason != nil && [reason length] > 0
                                                       ? [reason UTF8String]
                                                       : "AppKit raised an exception"));
    } @catch (id thrown) {
      (void)thrown;
      error = std::make_exception_ptr(RuntimeError("AppKit raised an exception"));
    }
  } catch (...) {
    error = std::make_exception_ptr(RuntimeError("an exception of no known kind"));
  }
#endif
  return error;
}

AppKitRect FromNSRect(NSRect rect) {
  return {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
}

// The application first, as an accessory: no Dock icon and no menu bar, the no-task-bar rule.
// GNUstep has no activation policies.
CocoaNative::CocoaNative() {
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  const std::exception_ptr error = Guarded([this] { Connect(); });
  [pool release];
  if (error) {
    std::rethrow_exception(error);
  }
}

void CocoaNative::Connect() {
  if (Guarded([] { [NSApplication sharedApplication]; }) || NSApp == nil) {
    throw RuntimeError("cannot connect to the window server");
  }
  appKitReached = true;
  if ([NSApp respondsToSelector:@selector(setActivationPolicy:)]) {
    [NSApp setActivationPolicy:NSApplicationActivationPolicyAccessory];
  }
  ReadScreen();

  const std::span<const std::uint8_t> jpeg = RecordData(PictureRecord(), "picture");
  NSData* data = [NSData dataWithBytesNoCopy:const_cast<std::uint8_t*>(jpeg.data())
                                      length:jpeg.size()
                                freeWhenDone:NO];
  NSBitmapImageRep* picture = [NSBitmapImageRep imageRepWithData:data];
  if (picture == nil) {
    throw RuntimeError("the picture cannot be decoded");
  }
  // Its pixels, not its size in points, which follows the resolution the file names.
  const long width = static_cast<long>([picture pixelsWide]);
  const long height = static_cast<long>([picture pixelsHigh]);
  if (const std::string fault = PictureSizeFault(width, height); !fault.empty()) {
    throw RuntimeError(fault);
  }
  picture_ = [picture retain];
  ReadScale();

  [NSApp setApplicationIconImage:IconImage(ReadIcon(RecordData(IconRecord(), "icon")))];
  if (GliderHasHiddenMainMenu()) {
    [NSApp setMainMenu:MainMenu()];
  }
}

// Load gives it the picture's size at the screen's scale before it is shown.
void CocoaNative::Make(glider::PixelSize design) {
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  const std::exception_ptr error = Guarded([&] { MakeWindow(design); });
  [pool release];
  if (error) {
    std::rethrow_exception(error);
  }
}

void CocoaNative::MakeWindow(glider::PixelSize design) {
  const NSRect content = NSMakeRect(0, 0, design.width, design.height);
  window_ = [[GliderWindow alloc] initWithContentRect:content
                                            styleMask:GliderWindowStyle()
                                              backing:NSBackingStoreBuffered
                                                defer:NO];
  [window_ setTitle:@"Form1"];
  [window_ setReleasedWhenClosed:NO];
  [window_ setHasShadow:NO];
  [window_ setOpaque:YES];
  [window_ setHidesOnDeactivate:NO];
  // On every Space, also beside a full-screen window (of any application, since macOS 13, as
  // Apple has floating overlays do); left alone by Exposé and by the cycle through windows.
  NSUInteger behaviour = NSUInteger{NSWindowCollectionBehaviorCanJoinAllSpaces} |
                         NSUInteger{NSWindowCollectionBehaviorStationary} |
                         NSUInteger{NSWindowCollectionBehaviorFullScreenAuxiliary} |
                         NSUInteger{NSWindowCollectionBehaviorIgnoresCycle};
  if (GLIDER_MACOS_AT_LEAST(13.0)) {
    behaviour |= NSUInteger{NSWindowCollectionBehaviorCanJoinAllApplications};
  }
  [window_ setCollectionBehavior:behaviour];
  view_ = [[GliderView alloc] initWithFrame:content];
  view_->owner_ = this;
  [window_ setContentView:view_];
}

CocoaNative::~CocoaNative() {
  Destroy();
  ReleaseDestroyed();
  [picture_ release];
}

void CocoaNative::ReadScreen() {
  NSScreen* primary = PrimaryScreen();
  screen_ = FromNSRect([primary frame]);
  visible_ = FromNSRect([primary visibleFrame]);
}

// The resolution in points is the device's divided by the backing scale.
void CocoaNative::ReadScale() {
  NSScreen* primary = PrimaryScreen();
  const double backing = [primary backingScaleFactor];
  const NSSize resolution =
      [[[primary deviceDescription] objectForKey:NSDeviceResolution] sizeValue];
  const glider::PixelSize picture{static_cast<int>([picture_ pixelsWide]),
                                  static_cast<int>([picture_ pixelsHigh])};
  scale_ = ScalePicture(picture, backing, resolution.width / (backing > 0.0 ? backing : 1.0));
}

NSRect CocoaNative::Frame(const PixelRect& rect) const {
  const AppKitRect frame = ToAppKit(rect, screen_.height);
  return NSMakeRect(frame.x, frame.y, frame.width, frame.height);
}

// The primary screen's origin is AppKit's, so it is our (0, 0) too.
PixelRect CocoaNative::Screen() {
  return FromAppKit(screen_, screen_.height);
}

std::optional<PixelRect> CocoaNative::WorkArea() {
  return FromAppKit(visible_, screen_.height);
}

PixelTwips CocoaNative::PixelSize() {
  return {scale_.twipsPerPixel, scale_.twipsPerPixel};
}

// The desktop's double-click time, where the system names one (GNUstep does not).
std::optional<DoubleClickLimits> CocoaNative::Clicks() {
  const double interval = [NSEvent doubleClickInterval];
  if (!std::isfinite(interval) || interval <= 0.0) {
    return std::nullopt;
  }
  return DoubleClickLimits{static_cast<int>(std::lround(interval * 1000.0)), kDoubleClickPx};
}

glider::PixelSize CocoaNative::Picture() {
  return scale_.window;
}

WindowHandle CocoaNative::Handle() {
  return window_ == nil ? 0 : static_cast<WindowHandle>([window_ windowNumber]);
}

// Shown without making the application active: it is no application one works in.
void CocoaNative::Show(const PixelRect& rect) {
  [window_ setFrame:Frame(rect) display:YES];
  [window_ orderFrontRegardless];
}

// A move alone keeps the window's contents as they are.
void CocoaNative::Place(const PixelRect& rect) {
  const NSRect frame = Frame(rect);
  if (NSEqualSizes(frame.size, [window_ frame].size)) {
    [window_ setFrameOrigin:frame.origin];
  } else {
    [window_ setFrame:frame display:YES];
  }
}

// The level above ordinary windows, as the named constant: numbers differ between systems.
bool CocoaNative::KeepAbove() {
  [window_ setLevel:NSFloatingWindowLevel];
  return [window_ level] == NSFloatingWindowLevel;
}

// Out of sight and cut off from us at once; released only once the event being handled is over
// (the window's own mouseDown: or windowShouldClose: may have led here): after the run loop, or
// when the native window goes.
void CocoaNative::Destroy() {
  if (window_ == nil) {
    return;
  }
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  view_->owner_ = nullptr;
  [window_ setDelegate:nil];
  [window_ orderOut:nil];
  [window_ close];
  destroyedWindow_ = window_;
  destroyedView_ = view_;
  window_ = nil;
  view_ = nil;
  [pool release];
  Stop();
}

void CocoaNative::ReleaseDestroyed() {
  [destroyedWindow_ release];
  [destroyedView_ release];
  destroyedWindow_ = nil;
  destroyedView_ = nil;
}

// One picture pixel on one device pixel: nothing to interpolate.
void CocoaNative::DrawPicture() {
  [[NSGraphicsContext currentContext] setImageInterpolation:NSImageInterpolationNone];
  [picture_ drawInRect:NSMakeRect(0, 0, scale_.drawnWidth, scale_.drawnHeight)
              fromRect:NSZeroRect
             operation:NSCompositingOperationCopy
              fraction:1.0
        respectFlipped:YES
                 hints:nil];
}

// A release that will never reach the window (mouse_buttons.hpp): the buttons down now, and the
// releases waiting in the queue, which AppKit is asked for without taking them. It looks in a
// run loop mode of its own, where none of our timers and handles run inside the look.
void CocoaNative::FindLostRelease() {
  if (core_ == nullptr || core_->Held() == 0 || !GliderTellsPressedButtons()) {
    return;
  }
  // Inside Deliver, so that nothing AppKit raises here unwinds through its timer.
  Deliver([](CoreInput& core) {
    const std::int16_t downNow = ButtonsOfMask([NSEvent pressedMouseButtons]);
    const NSUInteger releases =
        NSEventMaskLeftMouseUp | NSEventMaskRightMouseUp | NSEventMaskOtherMouseUp;
    const bool queued = [NSApp nextEventMatchingMask:releases
                                           untilDate:[NSDate distantPast]
                                              inMode:kPeekMode
                                             dequeue:NO] != nil;
    if (ReleaseNeverCame(core.Held(), downNow, queued)) {
      core.LoseRelease();
    }
  });
}

PixelPoint CocoaNative::Pointer() {
  const NSPoint at = [NSEvent mouseLocation];
  return PointFromAppKit({at.x, at.y}, screen_.height);
}

}  // namespace cocoa
}  // namespace glider

@implementation GliderWindow

- (BOOL)canBecomeKeyWindow {
  return YES;
}

#if GLIDER_GNUSTEP_RUNS
- (void)orderWindow:(NSWindowOrderingMode)place relativeTo:(NSInteger)other {
  [super orderWindow:place relativeTo:other];
  if (place != NSWindowOut) {
    glider::cocoa::ListTheManagersClose(self);
  }
}
#endif

// A borderless window is left where it is put, also past the screen's edge: the glide goes one
// point beyond each edge before it turns.
- (NSRect)constrainFrameRect:(NSRect)frameRect toScreen:(NSScreen*)screen {
  (void)screen;
  return frameRect;
}

// A borderless window has no close button, for which AppKit would refuse this; a close asked
// for from outside still goes to the delegate.
- (void)performClose:(id)sender {
  (void)sender;
  id delegate = [self delegate];
  if (delegate != nil && [delegate respondsToSelector:@selector(windowShouldClose:)]) {
    [delegate windowShouldClose:self];
  }
}

// No Dock icon and no menu bring a minimised window back: it is never minimised, whoever asks
// (the minimise key, Minimize All, another program).
- (void)miniaturize:(id)sender {
  (void)sender;
}

- (void)performMiniaturize:(id)sender {
  (void)sender;
}

@end

namespace {

std::int16_t ShiftOf(NSEvent* event) {
  const NSUInteger flags = [event modifierFlags];
  std::int16_t shift = 0;
  if ((flags & NSEventModifierFlagShift) != 0) {
    shift |= glider::mouse::kShiftMask;
  }
  if ((flags & NSEventModifierFlagControl) != 0) {
    shift |= glider::mouse::kCtrlMask;
  }
  if ((flags & NSEventModifierFlagOption) != 0) {
    shift |= glider::mouse::kAltMask;
  }
  return shift;
}

// The other buttons' events: the middle one is AppKit's button 2; the rest count for nothing.
std::int16_t OtherButtonOf(NSEvent* event) {
  return [event buttonNumber] == 2 ? glider::mouse::kMiddleButton : 0;
}

// The event's time in milliseconds, as the double-click detector counts them: modulo 2^32.
std::uint32_t MillisecondsOf(NSEvent* event) {
  const auto ms = static_cast<std::int64_t>([event timestamp] * 1000.0);
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms) & 0xFFFFFFFFU);
}

}  // namespace

@implementation GliderView

- (BOOL)isFlipped {
  return YES;
}

- (BOOL)isOpaque {
  return YES;
}

// The first click on the window of an application that is not active already starts a drag.
- (BOOL)acceptsFirstMouse:(NSEvent*)event {
  (void)event;
  return YES;
}

- (void)drawRect:(NSRect)dirty {
  (void)dirty;
  [[NSColor blackColor] set];
  NSRectFill([self bounds]);
  if (owner_ != nullptr) {
    owner_->DrawPicture();
  }
}

// Each event's button is told by the method it comes to, as AppKit names them: GNUstep's
// buttonNumber counts otherwise.
- (void)press:(NSEvent*)event button:(std::int16_t)button {
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  if (owner_ != nullptr && button != 0) {
    const glider::PixelPoint at = owner_->Pointer();
    const std::int16_t shift = ShiftOf(event);
    const std::uint32_t time = MillisecondsOf(event);
    owner_->Deliver([&](glider::CoreInput& core) { core.Press(button, shift, at, time); });
  }
  [pool release];
}

- (void)drag:(NSEvent*)event button:(std::int16_t)button {
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  if (owner_ != nullptr) {
    const glider::PixelPoint at = owner_->Pointer();
    const std::int16_t shift = ShiftOf(event);
    owner_->Deliver([&](glider::CoreInput& core) {
      core.Motion(glider::cocoa::DragButtons(core.Held(), button), shift, at);
    });
  }
  [pool release];
}

- (void)releaseButton:(NSEvent*)event button:(std::int16_t)button {
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  if (owner_ != nullptr && button != 0) {
    const glider::PixelPoint at = owner_->Pointer();
    const std::int16_t shift = ShiftOf(event);
    owner_->Deliver([&](glider::CoreInput& core) { core.Release(button, shift, at); });
  }
  [pool release];
}

- (void)mouseDown:(NSEvent*)event {
  [self press:event button:glider::mouse::kLeftButton];
}
- (void)rightMouseDown:(NSEvent*)event {
  [self press:event button:glider::mouse::kRightButton];
}
- (void)otherMouseDown:(NSEvent*)event {
  [self press:event button:OtherButtonOf(event)];
}
- (void)mouseDragged:(NSEvent*)event {
  [self drag:event button:glider::mouse::kLeftButton];
}
- (void)rightMouseDragged:(NSEvent*)event {
  [self drag:event button:glider::mouse::kRightButton];
}
- (void)otherMouseDragged:(NSEvent*)event {
  [self drag:event button:OtherButtonOf(event)];
}
- (void)mouseUp:(NSEvent*)event {
  [self releaseButton:event button:glider::mouse::kLeftButton];
}
- (void)rightMouseUp:(NSEvent*)event {
  [self releaseButton:event button:glider::mouse::kRightButton];
}
- (void)otherMouseUp:(NSEvent*)event {
  [self releaseButton:event button:OtherButtonOf(event)];
}

@end
