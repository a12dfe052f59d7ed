// The X11 backend: Form1's properties, the unload, SetWindowPos and the event loop on Xlib.
//
// It keeps the window's geometry in a model of its own, in twips, so that a read of Left or Top
// costs no round trip and gives back what the program last wrote: window managers that clamp a
// move to the screen would otherwise stall the glide at the edge. A position the window manager
// reports is taken over only when it cannot be the answer to a move of ours: while the program
// moves the window it does not even listen to the reports, which would wake it twice a tick.
// Left and Top count from the primary monitor's top-left corner. It does not decide anything
// about the glide or the drag: it reports events and carries out writes.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>

#include "platform/backend.hpp"
#include "platform/form_geometry.hpp"
#include "platform/unload.hpp"
#include "platform/x11/connection.hpp"
#include "platform/x11/desktop_settings.hpp"
#include "platform/x11/double_click.hpp"
#include "platform/x11/form_window.hpp"
#include "platform/x11/screen_area.hpp"
#include "platform/tick_clock.hpp"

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
  void WaitForEvents(std::int64_t timeoutNs);
  void Close(UnloadMode mode);

  void RequireLoaded() const;
  FormWindow& window();
  void MoveWindow();
  void ListenForMovesWhenStill(std::int64_t now);

  Connection connection_;
  DesktopSettings settings_;
  ScreenArea screen_;
  FormGeometry geometry_;
  int pictureWidth_ = 0;
  int pictureHeight_ = 0;
  Pixmap picture_ = 0;
  std::unique_ptr<FormWindow> window_;

  int requestedX_ = 0;  // where the window was last asked to be, in root pixels
  int requestedY_ = 0;
  std::int64_t lastMoveNs_ = 0;
  bool reportingMoves_ = true;

  DoubleClick doubleClick_;
  TickClock timer1_;
  FormUnload unload_;
  FormEvents* form_ = nullptr;
  int signals_ = -1;
};

}  // namespace glider::x11
