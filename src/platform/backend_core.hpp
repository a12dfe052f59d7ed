// Form1's toolkit, written once for every window system, over the native operations of one
// (native_window.hpp). What it does:
// - keeps Form1's geometry in a model of its own, in twips (FormGeometry): reads give back what
//   was written, cost no round trip, and cannot stall at an edge the window system clamps;
// - carries what an event's handler wrote to the window system as one request once the
//   outermost handler has returned, and none when nothing changed;
// - checks SetWindowPos and carries out its one supported meaning, keeping the window above;
// - runs the unload protocol and destroys the window once, whichever way the run ends;
// - shows the window centred on the screen at the size Load gave it, after Load;
// - turns a native press into MouseDown or DblClick, keeps the buttons held, and ends a drag
//   whose release can no longer come with one MouseUp where the pointer was last seen; a drag
//   the window system takes away ends with the window standing; a new scale during a drag keeps
//   the grabbed point of the picture under the pointer;
// - tells the window system's reports of the window's place that answer moves of ours from
//   moves by someone else (OwnMoves), and takes the latter over; a manager's placement of the
//   window it is mapping is where the window starts from, not a move by someone else;
// - leaves the window to whoever else moves or holds it (OthersHold): no move of ours and no
//   tick meanwhile, then the glide or the drag goes on from where they put it;
// - follows a change of the screen the same way on every window system: the pixel's size, the
//   window's size at a new picture scale, centred where it is first seen elsewhere, placed anew;
// - rests while nobody can see the window and nobody holds it: no tick, no move; seen again, it
//   runs the ticks it missed on the model alone and places the window once, where a glide that
//   had gone on would stand.
// What it does not do: talk to a window system, or decide anything about the glide or the drag.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/backend.hpp"
#include "platform/core_input.hpp"
#include "platform/double_click.hpp"
#include "platform/form_geometry.hpp"
#include "platform/native_window.hpp"
#include "platform/others_hold.hpp"
#include "platform/own_moves.hpp"
#include "platform/unload.hpp"

namespace glider {

class BackendCore : public Backend, public CoreInput {
 public:
  // Makes the native window at the design-time size, for the pixel's size the native tells.
  explicit BackendCore(std::unique_ptr<NativeWindow> native);
  ~BackendCore() override;
  BackendCore(const BackendCore&) = delete;
  BackendCore& operator=(const BackendCore&) = delete;

  // Toolkit.
  float Get(Property property) override;
  void Let(Property property, float value) override;
  WindowHandle hWnd() override;
  void Unload() override;
  std::int32_t SetWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t x,
                            std::int32_t y, std::int32_t cx, std::int32_t cy,
                            std::uint32_t flags) override;

  // Backend: the native loop until Form1 is unloaded; the window is gone when it returns or
  // throws.
  int Run(FormEvents& form) override;

  // CoreInput: what the native loop tells.
  bool Start() override;
  bool Unloaded() const override { return unload_.Unloaded(); }
  void Tick() override;
  void Close(UnloadMode mode) override;
  void Press(std::int16_t button, std::int16_t shift, PixelPoint at, std::uint32_t timeMs) override;
  void DoubleClick(PixelPoint at) override;
  void Release(std::int16_t button, std::int16_t shift, PixelPoint at) override;
  void Motion(std::int16_t down, std::int16_t shift, PixelPoint at) override;
  void LoseRelease() override;
  void Cancel() override;
  std::int16_t Held() const override { return held_; }
  // Until the map, and else in the first report after it that comes before the next tick, a
  // place that answers no move of ours is where the window manager put the window it was
  // mapping: the window starts from there, and nobody else holds it.
  void Reported(PixelPoint at) override;
  void MovedByOthers(PixelPoint at) override;
  void Mapped(bool placeToldBefore) override;
  void OthersGrabbed() override;
  void OthersLetGo() override;
  void ScreenChanged(const ScreenChange& change) override;
  void Seen(bool seen) override;
  bool Resting() const override { return exists_ && shown_ && !seen_ && held_ == 0; }

 private:
  class Handling;
  // Whether the window is someone else's now: no move of ours is sent, and no tick delivered.
  bool LeftToOthers();
  // The window's size became `size` pixels (a new picture scale): the model changes now, the
  // window with the next request.
  void Resize(glider::PixelSize size);
  // Puts the window in the middle of the screen, as when it was first shown.
  void Centre();
  // Carries the model to the window system, if it changed or a place is due anyway: after every
  // handler, and after a change of the screen.
  void Apply();
  void CatchUp();
  void TickUnseen(std::int64_t count);
  void RequireLoaded() const;
  void DestroyWindow();
  void ReleaseUnseen(std::int16_t buttons);
  // Timer1's tick to Form1; the release of a drag taken away follows the first.
  void Timer1();
  void Regrab();
  void TakeOver(PixelPoint at);
  void TakeOverWhereItStands();
  float PointerX(int x);
  float PointerY(int y);

  std::unique_ptr<NativeWindow> native_;
  FormGeometry geometry_;
  DoubleClickDetector doubleClick_;
  OwnMoves ownMoves_;
  OthersHold othersHold_;
  bool othersToldPlace_ = false;  // someone else reported where they put it during the hold
  // How far the manager's placement of the window it maps has come.
  enum class Placing { UntilMapped, FirstAfterMap, Done };
  Placing placing_ = Placing::Done;
  bool movedWhilePlacing_ = false;  // a move of ours was asked for before the placement ended
  FormUnload unload_;
  FormEvents* form_ = nullptr;  // set only while Run runs
  bool exists_ = true;          // the native window, from construction to its destruction
  bool shown_ = false;
  int handling_ = 0;       // handlers running, nested ones included
  PixelRect applied_;      // the window's place and size as last asked for
  bool placeDue_ = false;  // placed anew at the next Apply, changed or not
  std::int16_t held_ = 0;
  PixelPoint pointer_;  // where the pointer was last seen
  // Where the picture was grabbed, from the window's corner, and the window's size then.
  PixelPoint grabbed_;
  glider::PixelSize grabbedIn_;
  std::int16_t stilling_ = 0;  // the button of a drag taken away, released after the next tick
  bool seen_ = true;
  std::int64_t lastTickNs_ = 0;  // when the last tick reached Form1, or the last one caught up
  bool caughtUp_ = false;        // the loop's own tick for the last one caught up may still come
  std::int64_t caughtUpNs_ = 0;
};

}  // namespace glider
