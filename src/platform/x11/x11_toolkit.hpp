// The X11 backend: Form1's properties, the unload, SetWindowPos and the event loop on Xlib.
//
// It keeps the window's geometry in a model of its own, in twips, so that a read of Left or Top
// costs no round trip and gives back what the program last wrote: window managers that clamp a
// move to the screen would otherwise stall the glide at the edge. The writes of a handler go to
// the server as one request once it returns. A position the window manager (or, with none,
// another client) reports is taken over when it answers no move of ours (OwnMoves): the window
// stays where someone else put it and glides on from there. Left and Top count from the primary
// monitor's top-left corner.
//
// While no button is held, the loop sleeps until the next tick or a signal only, and reads the
// events that came meanwhile before each tick: the answers to our own moves then cost no wake-up,
// and a press waits at most one tick. While a button is held, it wakes for every event.
//
// It does not decide anything about the glide or the drag: it reports events and carries out
// writes.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>

#include "platform/backend.hpp"
#include "platform/close_signals.hpp"
#include "platform/double_click.hpp"
#include "platform/form_geometry.hpp"
#include "platform/own_moves.hpp"
#include "platform/tick_clock.hpp"
#include "platform/unload.hpp"
#include "platform/x11/connection.hpp"
#include "platform/x11/desktop_settings.hpp"
#include "platform/x11/form_window.hpp"
#include "platform/x11/screen_area.hpp"

namespace glider::x11 {

class X11Toolkit final : public Backend {
 public:
  X11Toolkit();
  ~X11Toolkit() override;
  X11Toolkit(const X11Toolkit&) = delete;
  X11Toolkit& operator=(const X11Toolkit&) = delete;

  float Get(Property property) override;
  void Let(Property property, float value) override;
  WindowHandle hWnd() override;
  void Unload() override;
  std::int32_t SetWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t x,
                            std::int32_t y, std::int32_t cx, std::int32_t cy,
                            std::uint32_t flags) override;

  int Run(FormEvents& form) override;

 private:
  // Event loop (event_loop.cpp).
  void DispatchQueued();
  void Dispatch(XEvent& event);
  void OnButton(const XButtonEvent& event, bool pressed);
  void OnMotion(const XMotionEvent& event);
  void OnConfigure(const XConfigureEvent& event);
  void OnClientMessage(XClientMessageEvent& event);
  void OnCrossing(const XCrossingEvent& event);
  void EndOthersGrab();
  void WatchOthersGrab(std::int64_t now);
  void TakeOverPlace();
  void EndLostDrag();
  void WaitForEvents(std::int64_t timeoutNs);
  void Close(UnloadMode mode);

  void RequireLoaded() const;
  FormWindow& window();
  // Carries what the handler just run wrote to the server: one request, if anything changed.
  void ApplyGeometry();
  void ApplySettings();

  CloseSignals signals_;  // first in, last out: it outlives the connection's closing
  Connection connection_;
  ScreenArea screen_;  // selects the root's property changes, so before the settings are read
  DesktopSettings settings_;
  FormGeometry geometry_;
  int pictureWidth_ = 0;
  int pictureHeight_ = 0;
  Pixmap picture_ = 0;
  std::unique_ptr<FormWindow> window_;

  PixelRect applied_;  // the window's place and size as last asked for, in root pixels
  OwnMoves ownMoves_;
  bool onRoot_ = true;       // not reparented: the server's own reports are in root coordinates
  bool othersGrab_ = false;  // another client holds the pointer taken over the window
  std::int64_t othersGrabCheckNs_ = 0;

  // The buttons held since their press on the window, and where the pointer was last seen, in
  // root pixels: a release that never comes still ends the drag there.
  unsigned held_ = 0;
  std::int16_t lastButton_ = 0;
  int pointerX_ = 0;
  int pointerY_ = 0;

  DoubleClickDetector doubleClick_;
  TickClock timer1_;
  FormUnload unload_;
  FormEvents* form_ = nullptr;
};

}  // namespace glider::x11
