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
//   whose release can no longer come with one MouseUp where the pointer was last seen;
// - tells the window system's reports of the window's place that answer moves of ours from
//   moves by someone else (OwnMoves), and takes the latter over; a manager's placement of the
//   window it is mapping is where the window starts from, not a move by someone else;
// - leaves the window to whoever else moves or holds it (OthersHold): no move of ours and no
//   tick meanwhile, then the glide or the drag goes on from where they put it.
// What it does not do: talk to a window system, or decide anything about the glide or the drag.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/backend.hpp"
#include "platform/double_click.hpp"
#include "platform/form_geometry.hpp"
#include "platform/native_window.hpp"
#include "platform/others_hold.hpp"
#include "platform/own_moves.hpp"
#include "platform/unload.hpp"

namespace glider {

class BackendCore : public Backend {
 public:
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

  // ---- What the native loop calls ----

  // Raises Load and shows the window centred at the size Load gave it; false if Load unloaded
  // it, and the loop is to end.
  bool Start();
  bool Unloaded() const { return unload_.Unloaded(); }
  // Timer1's tick.
  void Tick();
  // A close request from outside the program.
  void Close(UnloadMode mode);

  // The pointer, at `at` in the screen's coordinates. Unless the window system tells
  // double-clicks itself, a press of the left button within the double-click limits of the one
  // before is a double-click.
  void Press(std::int16_t button, std::int16_t shift, PixelPoint at, std::uint32_t timeMs);
  // The window system told a double-click itself: the button is down again.
  void DoubleClick(PixelPoint at);
  // A release of a button not held here (pressed elsewhere, or released already) is dropped.
  void Release(std::int16_t button, std::int16_t shift, PixelPoint at);
  // `down` are the buttons the window system says are down: any other that is held here was
  // released where the window could not see it.
  void Motion(std::int16_t down, std::int16_t shift, PixelPoint at);
  // Every button held is released where the pointer was last seen: its release cannot come.
  void LoseRelease();
  std::int16_t Held() const { return held_; }

  // The window system says the window stands at `at`, in the screen's coordinates: an answer
  // to a move of ours, or else someone else's move.
  void Reported(PixelPoint at);
  // The window system says someone else put the window at `at` (it can tell our moves apart).
  void MovedByOthers(PixelPoint at);
  // The window system says the window it was asked to show is mapped now (where the native
  // window TellsMapped), and whether the manager had told the window's place already, before the
  // map. Until the map, and else in the first report after it that comes before the next tick, a
  // place that answers no move of ours is where the window manager put the window it was
  // mapping: the window starts from there, and nobody else holds it.
  void Mapped(bool placeToldBefore);
  // Someone else took the pointer or the keyboard while it was on the window, or began moving
  // it; and the end of that.
  void OthersGrabbed();
  void OthersLetGo();
  // Whether the window is someone else's now: no move of ours is sent, and no tick delivered.
  bool LeftToOthers();

  // The desktop's settings changed.
  void SetPixelSize(PixelTwips pixel);
  void SetDoubleClickLimits(int timeMs, int distancePx);

  // The window's size became `size` pixels (a new picture scale): the model changes now, the
  // window with the next request.
  void Resize(glider::PixelSize size);
  // Puts the window in the middle of the screen, as when it was first shown.
  void Centre();
  // Carries the model to the window system, if it changed: after every handler, and after a
  // change of the window's size or the screen.
  void Apply();
  // The place and size last asked for, in the screen's coordinates.
  const PixelRect& Applied() const { return applied_; }
  bool Shown() const { return shown_; }

 private:
  class Handling;
  void RequireLoaded() const;
  void DestroyWindow();
  void ReleaseUnseen(std::int16_t buttons);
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
  int handling_ = 0;   // handlers running, nested ones included
  PixelRect applied_;  // the window's place and size as last asked for
  std::int16_t held_ = 0;
  PixelPoint pointer_;  // where the pointer was last seen
};

}  // namespace glider
