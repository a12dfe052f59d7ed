// What the core asks of a backend (native_window.hpp, core_input.hpp), [x] where this one
// does it:
//  [ ] Tells double-clicks itself                     (TellsDoubleClicks, DoubleClick)
//  [ ] Tells the map of the window it shows           (TellsMapped, Mapped)
//  [x] Reports the window's place                     (Reported, MovedByOthers, Where)
//  [ ] Tells moves by others apart from ours          (MovedByOthers)
//  [ ] Tells others' grab of the window, and its end  (OthersGrabbed, OthersLetGo)
//  [ ] Tells a hold by others that no event shows     (OthersStillHold)
//  [x] Tells a lost release                           (LoseRelease, Motion's buttons)
//  [ ] Merges the moves queued together into one
//  [x] Tells the shift state with the pointer         (Press, Release, Motion)
//  [x] Follows a change of the screen                 (Screen, ScreenChanged)
//  [x] Follows a change of the scale                  (ScreenChanged)
//  [x] Counts double-clicks by the desktop's limits   (Clicks, ScreenChanged)
//  [x] Reports the work area                          (WorkArea)
//  [x] Takes a close asked for by the system          (Close: FormControlMenu)
//  [x] Takes the end of the session                   (Close: AppWindows)
//  [x] Takes the close signals                        (Close: CloseSignals)
//  [x] Rests while nobody can see it                  (Seen)
//  [x] Comes back when minimised
// Moves: AppKit merges them where mouse coalescing is on, as it is by default.
// Double-clicks: the core counts them, by the system's double-click time.
// The place and the lost release are macOS's: GNUstep, the test build, tells neither
// truly (appkit_compat.hpp).
// Seen: the displays asleep, the session another user's, the window covered whole (occlusion,
// macOS 10.9). Minimised: refused; under X11 (GNUstep), where the manager iconifies it first,
// shown again.
//
// The Cocoa backend's native operations (native_window.hpp) on AppKit, in Objective-C++ with
// manual retain and release: one borderless window above ordinary windows, a flipped view that
// draws the picture, and the application's run loop with Timer1's NSTimer.
//
// Places and sizes are in points, our coordinates (screen_points.hpp): the primary screen's
// top-left corner, y down. The picture is shown one picture pixel on one device pixel.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "platform/cocoa/appkit_compat.hpp"
#include "platform/cocoa/screen_points.hpp"
#include "platform/native_window.hpp"
#include "platform/posix/close_signals.hpp"
#include "platform/runtime_error.hpp"

namespace glider::cocoa {
class CocoaNative;
}  // namespace glider::cocoa

// The window: borderless, yet it can be the key window, AppKit leaves its frame as asked, and it
// is never minimised.
@interface GliderWindow : NSWindow
@end

// Image1: the picture, drawn from the top-left; the mouse's presses, drags and releases.
@interface GliderView : NSView {
 @public
  glider::cocoa::CocoaNative* owner_;
}
@end

namespace glider::cocoa {

AppKitRect FromNSRect(NSRect rect);

// Runs `run` and keeps what it throws rather than let it unwind through AppKit's frames or ours:
// a C++ exception as it is, an AppKit exception as a RuntimeError. GCC's Objective-C++ cannot
// take GNUstep's exceptions with @catch (it crashes) and builds this wrongly as a template, so
// on GNUstep it is catch (...), and it takes a function.
std::exception_ptr Guarded(const std::function<void()>& run);

// A run-time error's message, on stderr and, once there is an application, in the system's log.
void LogRunTimeError(const std::string& message);

class CocoaNative final : public NativeWindow {
 public:
  CocoaNative();
  ~CocoaNative() override;

  PixelRect Screen() override;
  std::optional<PixelRect> WorkArea() override;
  PixelTwips PixelSize() override;
  std::optional<DoubleClickLimits> Clicks() override;
  glider::PixelSize Picture() override;
  WindowHandle Handle() override;
  void Make(glider::PixelSize design) override;
  void Show(const PixelRect& rect) override;
  void Place(const PixelRect& rect) override;
  bool KeepAbove() override;
  void Destroy() override;
  void Run(CoreInput& core) override;

  // ---- What the view and the run loop's callbacks call (event_loop.mm) ----

  // Runs `deliver` on the core, unless the run is over. A C++ exception must not unwind through
  // AppKit's frames: it is kept, the application stopped, and Run throws it once the loop is
  // left. The run also stops once the window is unloaded.
  template <typename Event>
  void Deliver(Event&& deliver) {
    if (core_ == nullptr || error_) {
      return;
    }
    error_ = Guarded([&] { deliver(*core_); });
    StopIfOver();
    FollowRest();
  }
  // Image1's picture, into the view being drawn.
  void DrawPicture();
  // At a tick: the buttons held whose release will never reach the window are released.
  void FindLostRelease();
  // Where the pointer is now, in our coordinates.
  PixelPoint Pointer();
  // The application has finished launching.
  void Launched() { launched_ = true; }
  bool Unloaded() const;
  bool Failed() const { return static_cast<bool>(error_); }
  // The run failed while the session is ending: the error is logged, and the program ends at
  // once with failure.
  [[noreturn]] void EndFailed();
  // Whether the core rests, and the run loop with it; and Timer1 put off or taken up again to
  // match, as each delivery may have changed it.
  bool Resting() const;
  void FollowRest();
  void StopIfOver();
  // Leaves the application's loop.
  void Stop();
  // The close signals that came.
  void TakeSignal();
  // The window server moved the window.
  void Moved();
  void ScreensChanged();

 private:
  // The primary screen's frame, and the scale the picture is shown at on it.
  void ReadScreen();
  void ReadScale();
  NSRect Frame(const PixelRect& rect) const;
  // The application and the picture; the window, not yet shown.
  void Connect();
  void MakeWindow(glider::PixelSize design);
  // The last releases of the window and its view, once no event of theirs is being handled.
  void ReleaseDestroyed();

  // Made when the run begins, once AppKit has set up what it handles itself (GNUstep takes the
  // signals it is started with), and destroyed last, after the core's last DestroyWindow.
  std::optional<CloseSignals> signals_;
  NSBitmapImageRep* picture_ = nil;
  PictureScale scale_;
  AppKitRect screen_;   // the primary screen's frame
  AppKitRect visible_;  // the part of it the menu bar and the Dock leave free
  GliderWindow* window_ = nil;
  GliderView* view_ = nil;
  GliderWindow* destroyedWindow_ = nil;  // destroyed, not yet released
  GliderView* destroyedView_ = nil;
  CoreInput* core_ = nullptr;  // while Run runs
  std::exception_ptr error_;
  bool stopping_ = false;
  bool launched_ = false;
  id controller_ = nil;  // the run loop's callbacks (event_loop.mm)
};

}  // namespace glider::cocoa
