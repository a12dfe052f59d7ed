// The Wayland backend: Form1's properties, the unload, SetWindowPos and the event loop on
// libwayland-client, with the window as a layer surface (layer_window.hpp).
//
// Like the X11 backend it keeps the window's geometry in a model of its own, in twips, and carries
// the writes of each handler to the compositor as one commit when the handler returns. A layer
// surface learns nothing of its place but what it asks for, so no move is ever someone else's and
// the own-move rule of the X11 backend has nothing to do here; a compositor that kept the surface
// on the output could not stall the glide either, since Left and Top are read from the model
// (sway keeps none there: a margin of -1 shows the surface one pixel beyond the edge).
// Left and Top are logical pixels from the top-left corner of the output the compositor shows the
// surface on, one logical pixel being 1440 / 96 twips; at an output scale above one the picture
// is drawn one picture pixel to one device pixel, so it covers fewer logical pixels.
//
// There is no window icon for layer surfaces. No desktop-wide double-click setting exists either:
// 400 ms and 5 logical pixels, the left button only. The shift state is always empty, since the
// surface never takes keyboard focus. It decides nothing about the glide or the drag.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/backend.hpp"
#include "platform/bitmap.hpp"
#include "platform/close_signals.hpp"
#include "platform/double_click.hpp"
#include "platform/form_geometry.hpp"
#include "platform/tick_clock.hpp"
#include "platform/unload.hpp"
#include "platform/wayland/connection.hpp"
#include "platform/wayland/layer_window.hpp"
#include "platform/wayland/picture_buffer.hpp"
#include "platform/wayland/pointer_position.hpp"

namespace glider::wayland {

class WaylandToolkit final : public Backend {
 public:
  WaylandToolkit();
  ~WaylandToolkit() override;
  WaylandToolkit(const WaylandToolkit&) = delete;
  WaylandToolkit& operator=(const WaylandToolkit&) = delete;

  float Get(Property property) override;
  void Let(Property property, float value) override;
  WindowHandle hWnd() override;
  void Unload() override;
  std::int32_t SetWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t x,
                            std::int32_t y, std::int32_t cx, std::int32_t cy,
                            std::uint32_t flags) override;

  int Run(FormEvents& form) override;

 private:
  // What the listeners heard, delivered to the window's handlers once the client library has
  // returned: no exception may pass through its dispatch.
  struct Heard {
    enum class Kind { Move, Press, Release, LostRelease, Closed } kind;
    std::int16_t button = 0;  // for a move, the buttons held
    std::uint32_t timeMs = 0;
    PixelPoint at;  // the pointer on the output
  };

  // Event loop (event_loop.cpp).
  void DispatchQueued();
  void Deliver(const Heard& heard, bool moveFollows);
  void WaitForEvents(std::int64_t timeoutNs);
  void Close(UnloadMode mode);
  // Carries the model's place and size to the compositor, when they changed.
  void Apply();

  // Pointer (pointer_input.cpp).
  void WatchSeat();
  void OnCapabilities(std::uint32_t capabilities);
  void ReleasePointer();
  void LoseGrab();
  static const wl_pointer_listener kPointerListener;

  // Outputs (wayland_toolkit.cpp).
  const Output* ScreenOutput() const;
  PixelSize ScreenSize() const;
  void OnEntered(wl_output* output, bool inside);
  void FollowOutput();

  void RequireLoaded() const;

  Connection connection_;
  Bitmap picture_;
  std::unique_ptr<PictureBuffer> buffer_;
  FormGeometry geometry_;
  std::unique_ptr<LayerWindow> window_;
  bool shown_ = false;
  bool entered_ = false;            // the compositor has said which output the surface is on
  PixelRect applied_;               // the place and size last sent
  wl_output* output_ = nullptr;     // the screen: the output the surface is on
  wl_output* centredOn_ = nullptr;  // the output it was first shown on
  bool centredOnEntered_ = false;
  bool outputNews_ = false;  // for FollowOutput

  wl_pointer* pointer_ = nullptr;
  zwp_relative_pointer_v1* relativePointer_ = nullptr;
  PointerPosition position_;
  bool inside_ = false;
  std::int16_t held_ = 0;  // buttons pressed on the surface and not yet released
  std::vector<Heard> heard_;

  DoubleClickDetector doubleClick_;
  TickClock timer1_;
  FormUnload unload_;
  FormEvents* form_ = nullptr;
  CloseSignals signals_;
};

}  // namespace glider::wayland
