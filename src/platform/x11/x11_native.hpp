// What the core asks of a backend (native_window.hpp, core_input.hpp), [x] where this one
// does it:
//  [ ] Tells double-clicks itself                     (TellsDoubleClicks, DoubleClick)
//  [x] Tells the map of the window it shows           (TellsMapped, Mapped)
//  [x] Reports the window's place                     (Reported, MovedByOthers, Where)
//  [ ] Tells moves by others apart from ours          (MovedByOthers)
//  [x] Tells others' grab of the window, and its end  (OthersGrabbed, OthersLetGo)
//  [x] Tells a hold by others that no event shows     (OthersStillHold)
//  [x] Tells a lost release                           (LoseRelease, Motion's buttons)
//  [x] Merges the moves queued together into one
//  [x] Tells the shift state with the pointer         (Press, Release, Motion)
//  [x] Follows a change of the screen                 (Screen, ScreenChanged)
//  [x] Follows a change of the scale                  (ScreenChanged)
//  [x] Counts double-clicks by the desktop's limits   (Clicks, ScreenChanged)
//  [x] Reports the work area                          (WorkArea)
//  [x] Takes a close asked for by the system          (Close: FormControlMenu)
//  [ ] Takes the end of the session                   (Close: AppWindows)
//  [x] Takes the close signals                        (Close: CloseSignals)
//  [x] Rests while nobody can see it                  (Seen)
//  [x] Comes back when minimised
// Double-clicks: the core counts them, by XSETTINGS' limits where a daemon sets them.
//
// The X11 backend's native operations, on Xlib. What it does:
// - the window (form_window.hpp) on the primary monitor (screen_area.hpp), the picture as its
//   background pixmap, so the server repaints it without us;
// - the desktop's settings (Xft.dpi, the XSETTINGS double-click), followed while it runs;
// - the loop: sleeps until the next tick or a signal only while no button is held, reading
//   what came meanwhile before each tick (the answers to our moves then cost no wake-up, and a
//   press waits at most one tick); while a button is held, it wakes for every event;
// - the window manager's reports of the window's place handed to the core, and the grabs by
//   which another client holds the window (the pointer over it, the keyboard while it has the
//   focus: a manager's Alt+drag or keyboard move), and the map, after which the manager's first
//   place for the window is where it starts from;
// - the window kept on every desktop, should a manager move it to one;
// - whether anybody can see the window, told to the core (Seen): not while the screen saver has
//   the screen (the MIT-SCREEN-SAVER extension's notify), nor while it is minimised, unmapped by
//   someone else or covered whole (VisibilityNotify; a compositing manager draws every window off
//   the screen, and the server then reports none as covered);
// - a window minimised or unmapped by someone else mapped again at once, without the focus, but
//   not while the manager shows the desktop or keeps it on another desktop (whereabouts.hpp).
// What it does not do: anything the core does (backend_core.hpp), or decide about the glide.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/posix/tick_loop.hpp"
#include "platform/x11/connection.hpp"
#include "platform/x11/desktop_settings.hpp"
#include "platform/x11/form_window.hpp"
#include "platform/x11/picture_pixmap.hpp"
#include "platform/x11/screen_area.hpp"
#include "platform/x11/whereabouts.hpp"

namespace glider::x11 {

class X11Native final : public TickLoopNative {
 public:
  X11Native();

  PixelRect Screen() override { return screen_.primary(); }
  std::optional<PixelRect> WorkArea() override { return screen_.workArea(); }
  PixelTwips PixelSize() override;
  std::optional<DoubleClickLimits> Clicks() override;
  glider::PixelSize Picture() override { return picture_.size(); }
  WindowHandle Handle() override;
  bool TellsMapped() override { return true; }
  void Make(glider::PixelSize design) override;
  void Show(const PixelRect& rect) override;
  void Place(const PixelRect& rect) override;
  bool KeepAbove() override;
  void Destroy() override;
  std::optional<PixelPoint> Where() override;
  bool OthersStillHold() override;

 private:
  // The loop (event_loop.cpp).
  void DispatchQueued() override;
  void EveryTurn(std::int64_t now) override;
  void Sleep(std::int64_t timeoutNs) override;
  void Dispatch(XEvent& event);
  void OnConfigure(const XConfigureEvent& event);
  void OnClientMessage(XClientMessageEvent& event);
  void ApplySettings();

  // Whether it can be seen, and its return (unseen.cpp).
  void WatchScreenSaver();
  bool OnRootSight(const XEvent& event);
  void OnVisibility(const XVisibilityEvent& event);
  void OnUnmap();
  void OnMap();
  void Reconsider();
  bool ShowingDesktop();
  bool OnCurrentDesktop();

  // The pointer and other clients' grabs (pointer_input.cpp).
  void OnButton(const XButtonEvent& event, bool pressed);
  void OnMotion(const XMotionEvent& event);
  void OnCrossing(const XCrossingEvent& event);
  void OnFocus(const XFocusChangeEvent& event);
  void EndOthersGrab();
  void WatchOthersGrab(std::int64_t now);
  std::optional<unsigned> PointerOver();

  Connection connection_;
  ScreenArea screen_;  // selects the root's property changes, so before the settings are read
  DesktopSettings settings_;
  PicturePixmap picture_;
  Bitmap icon_;
  std::unique_ptr<FormWindow> window_;

  bool onRoot_ = true;  // not reparented: the server's own reports are in root coordinates
  bool managerToldPlace_ = false;  // the manager has sent a report of the window's place
  bool othersGrab_ = false;        // another client holds the pointer taken over the window
  std::int64_t othersGrabCheckNs_ = 0;

  int saverEventBase_ = -1;  // the screen saver extension's first event; -1 without it
  bool mappedOnce_ = false;
  Whereabouts where_;
  ReturnGuard returns_;
};

}  // namespace glider::x11
