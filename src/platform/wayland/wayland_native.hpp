// What the core asks of a backend (native_window.hpp, core_input.hpp), [x] where this one
// does it:
//  [ ] Tells double-clicks itself                     (TellsDoubleClicks, DoubleClick)
//  [ ] Tells the map of the window it shows           (TellsMapped, Mapped)
//  [ ] Reports the window's place                     (Reported, MovedByOthers, Where)
//  [ ] Tells moves by others apart from ours          (MovedByOthers)
//  [ ] Tells others' grab of the window, and its end  (OthersGrabbed, OthersLetGo)
//  [ ] Tells a hold by others that no event shows     (OthersStillHold)
//  [x] Tells a lost release                           (LoseRelease, Motion's buttons)
//  [x] Merges the moves queued together into one
//  [ ] Tells the shift state with the pointer         (Press, Release, Motion)
//  [x] Follows a change of the screen                 (Screen, ScreenChanged)
//  [x] Follows a change of the scale                  (ScreenChanged)
//  [ ] Counts double-clicks by the desktop's limits   (Clicks, ScreenChanged)
//  [ ] Reports the work area                          (WorkArea)
//  [x] Takes a close asked for by the system          (Close: FormControlMenu)
//  [ ] Takes the end of the session                   (Close: AppWindows)
//  [x] Takes the close signals                        (Close: CloseSignals)
//  [x] Rests while nobody can see it                  (Seen)
//  [ ] Comes back when minimised
//
// The Wayland backend's native operations, on libwayland-client, with the window as a layer
// surface (layer_window.hpp). What it does:
// - the surface on the overlay layer of the output the compositor shows it on, its margins as
//   its place in logical pixels from that output's corner (one logical pixel being what a pixel
//   of 96 dpi was);
// - the picture drawn one picture pixel to one device pixel: at an output scale above one it
//   covers fewer logical pixels (at a fractional one through a viewport, where the compositor
//   offers viewporter), and it is attached anew when the scale changes, the old buffer kept
//   until the new one has replaced it;
// - every seat's pointer (pointer_input.cpp): its place on the output, presses, moves and
//   releases, and the cursor image on enter; every seat's touch screen (touch_input.cpp), its
//   first point as the left button;
// - the loop: while no button is held it wakes once a tick, reading what the compositor said
//   meanwhile just before the tick; while one is held, it wakes for every event. A close signal
//   also ends a wait for a compositor that does not read;
// - whether it can be seen, from the frame callbacks (layer_window.hpp): a commit left unshown
//   for kUnseenAfterNs tells the core that nobody can see the window, and it rests until the
//   callback comes, which tells it that it is seen again.
// What it does not do: minimising (a layer surface cannot be minimised, so it needs no way back),
// the window icon (layer surfaces carry none), a desktop-wide double-click
// setting (none exists: the core's defaults), the shift state (the surface never takes keyboard
// focus), other people's moves (a layer surface learns of none), or anything the core does.
// Sway keeps no surface on the output: a margin of -1 shows it one pixel beyond the edge.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/bitmap.hpp"
#include "platform/posix/tick_loop.hpp"
#include "platform/wayland/connection.hpp"
#include "platform/wayland/layer_window.hpp"
#include "platform/wayland/picture_buffer.hpp"
#include "platform/wayland/pointer_cursor.hpp"
#include "platform/wayland/pointer_position.hpp"
#include "platform/wayland/touch_point.hpp"

namespace glider::wayland {

class WaylandNative final : public TickLoopNative {
 public:
  WaylandNative();
  ~WaylandNative() override;

  PixelRect Screen() override;
  PixelTwips PixelSize() override;
  // The picture's own size, without the padding a scale may add: the bounce and the drag go by
  // it, and the padding may overhang the edge.
  glider::PixelSize Picture() override { return buffer_->opaqueSize(); }
  WindowHandle Handle() override;
  void Make(glider::PixelSize design) override;
  void Show(const PixelRect& rect) override;
  void Place(const PixelRect& rect) override;
  bool KeepAbove() override { return true; }  // the overlay layer is above every window
  void Destroy() override;

  // One seat's pointer and touch screen, and what they heard.
  struct SeatInput {
    WaylandNative* native = nullptr;
    wl_seat* seat = nullptr;
    wl_pointer* pointer = nullptr;
    zwp_relative_pointer_v1* relative = nullptr;
    bool frames = false;  // the pointer ends its groups of reports with a frame
    wl_touch* touch = nullptr;
    PointerPosition position;
    TouchPoint touchPoint;
    PointerButtons buttons;         // pressed on the surface, as the listeners heard them
    std::uint32_t enterSerial = 0;  // of the last enter, to set the cursor again
    std::uint32_t motionMs = 0;
  };

 private:
  // What the listeners heard, delivered to the core once the client library has returned: no
  // exception may pass through its dispatch.
  struct PendingInput {
    enum class Kind { Move, Press, Release, LostRelease, Cancel, Closed, Shown } kind;
    std::int16_t button = 0;  // for a move, the buttons held
    std::uint32_t timeMs = 0;
    PixelPoint at;  // the pointer on the output
  };

  // The loop (event_loop.cpp).
  void DispatchQueued() override;
  void EveryTurn(std::int64_t now) override;
  void Sleep(std::int64_t timeoutNs) override;
  void Deliver(const PendingInput& input, bool moveFollows);

  // The pointers (pointer_input.cpp).
  void WatchSeats();
  void WatchSeat(wl_seat* seat);
  void ForgetSeat(wl_seat* seat);
  void OnCapabilities(SeatInput& input, std::uint32_t capabilities);
  void ReleaseSeats();
  void ReleasePointer(SeatInput& input);
  void LoseGrab(SeatInput& input);
  void Hear(SeatInput& input, std::optional<PointerButtons::Step> step, std::int16_t button,
            std::uint32_t timeMs);
  std::int16_t Held() const;
  bool Holding() const { return Held() != 0; }
  void OnEnter(SeatInput& input, std::uint32_t serial, wl_surface* surface, double x, double y);
  void OnMotion(SeatInput& input, std::uint32_t timeMs, double x, double y);
  void OnFrame(SeatInput& input);
  void OnButton(SeatInput& input, std::uint32_t timeMs, std::uint32_t code, std::uint32_t state);
  static const wl_pointer_listener kPointerListener;

  // The touch screens (touch_input.cpp).
  void WatchTouch(SeatInput& input);
  void ReleaseTouch(SeatInput& input);
  void OnTouch(SeatInput& input, std::optional<TouchPoint::Step> step, std::uint32_t timeMs);
  static const wl_touch_listener kTouchListener;

  // Outputs (wayland_native.cpp).
  const Output* ScreenOutput() const;
  // Every output's place and size, measured from the screen's corner (PointerPosition::Bounds),
  // but for one that is going.
  std::vector<PixelRect> Layout(const Output* gone = nullptr) const;
  void FollowLayout(const Output* gone = nullptr);
  SurfaceScale ScaleFor(const Output& output) const;
  void OnEntered(wl_output* output, bool inside);
  void FollowOutput();
  // The new picture went to the compositor: the old one may go.
  void Attached();

  Connection connection_;
  Bitmap picture_;
  std::unique_ptr<PictureBuffer> buffer_;
  std::unique_ptr<PictureBuffer> retired_;  // still attached until the new one is
  bool bufferNew_ = false;                  // not attached yet: the next place attaches it
  std::unique_ptr<PointerCursor> cursor_;
  std::unique_ptr<LayerWindow> window_;
  bool entered_ = false;            // the compositor has said which output the surface is on
  wl_output* output_ = nullptr;     // the screen: the output the surface is on
  wl_output* centredOn_ = nullptr;  // the output it was first shown on
  bool centredOnEntered_ = false;
  bool outputNews_ = false;  // for FollowOutput

  std::vector<std::unique_ptr<SeatInput>> seats_;
  std::vector<PendingInput> pending_;
};

// How long a commit may wait for its frame callback before the window counts as unseen: half a
// second, thirty frames of a 60 Hz output. A compositor that shows nothing for that long shows
// nothing; one slowed by load for a moment keeps every step of the glide (a rest would catch the
// glide up in one move once the callback came).
inline constexpr std::int64_t kUnseenAfterNs = 500'000'000;

// wl_pointer.release and wl_touch.release came with version 3 of the seat.
inline constexpr std::uint32_t kInputReleaseVersion = 3;

// The seat a pointer's or touch screen's listener was given.
inline WaylandNative::SeatInput& SeatOf(void* data) {
  return *static_cast<WaylandNative::SeatInput*>(data);
}

}  // namespace glider::wayland
