// What the core asks of a backend (native_window.hpp, core_input.hpp), [x] where this one
// does it:
//  [x] Tells double-clicks itself                     (TellsDoubleClicks, DoubleClick)
//  [ ] Tells the map of the window it shows           (TellsMapped, Mapped)
//  [x] Reports the window's place                     (Reported, MovedByOthers, Where)
//  [x] Tells moves by others apart from ours          (MovedByOthers)
//  [x] Tells others' grab of the window, and its end  (OthersGrabbed, OthersLetGo)
//  [ ] Tells a hold by others that no event shows     (OthersStillHold)
//  [x] Tells a lost release                           (LoseRelease, Motion's buttons)
//  [ ] Merges the moves queued together into one
//  [x] Tells the shift state with the pointer         (Press, Release, Motion)
//  [x] Follows a change of the screen                 (Screen, ScreenChanged)
//  [x] Follows a change of the scale                  (ScreenChanged)
//  [x] Counts double-clicks by the desktop's limits   (Clicks, ScreenChanged)
//  [ ] Reports the work area                          (WorkArea)
//  [x] Takes a close asked for by the system          (Close: FormControlMenu)
//  [x] Takes the end of the session                   (Close: AppWindows)
//  [ ] Takes the close signals                        (Close: CloseSignals)
//  [x] Rests while nobody can see it                  (Seen)
//  [x] Comes back when minimised
// Moves: the system merges them, WM_MOUSEMOVE carrying only the latest place.
// Double-clicks: the system counts them by the desktop's limits.
//
// The Win32 backend's native operations, on user32 and GDI. What it does:
// - Form1 as a popup tool window (no caption or frame, no task-bar button, a system menu for
//   Alt+Space and Alt+F4) on the primary monitor, placed, sized and kept above with
//   SetWindowPos, never taking the focus by itself;
// - the picture decoded by WIC and blitted one to one from a DIB section;
// - the loop: Timer1 on a waitable timer the message loop waits on, the messages between ticks;
// - the mouse captured while a button is held, double-clicks as the system tells them
//   (CS_DBLCLKS), the moves by someone else and the system's move loop handed to the core, and
//   a change of the display;
// - nobody to see it while the session is locked or disconnected, the display is off or the
//   window is minimised: the core is told, and the loop then waits for messages alone;
// - never minimised, maximised or sized by the system menu's commands, and a minimise by another
//   program undone at once, without taking the focus.
// What it does not do: anything the core does (backend_core.hpp), or decide about the glide.
//
// A run-time error raised by a handler that the window procedure called is kept and raised again
// once the system has returned to the loop: exceptions must not unwind through its frames.
#pragma once

// The toolkit's SetWindowPos constants share their names with <windows.h>'s macros: this header
// comes first.
#include "platform/native_window.hpp"
#include "platform/win32/tick_timer.hpp"

#include <windows.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace glider::win32 {

// Messages, window data and shared handles carry pointers and handles as integers.
template <typename T>
T FromInteger(std::intptr_t value) {
  return reinterpret_cast<T>(value);  // NOLINT(performance-no-int-to-ptr)
}

// The display's state for this session: off, on or dimmed (GUID_SESSION_DISPLAY_STATUS), named
// here so that no GUID library is needed.
inline constexpr GUID kDisplayStatus = {
    0x2b84c20e, 0xad23, 0x4ddf, {0x93, 0xdb, 0x05, 0xff, 0xbd, 0x7e, 0xfc, 0xa5}};

// The picture's bitmap and the icon, given back to the system with the backend.
struct GdiDelete {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
struct IconDestroy {
  void operator()(HICON icon) const { DestroyIcon(icon); }
};
using OwnedBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiDelete>;
using OwnedIcon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDestroy>;

class Win32Native final : public NativeWindow {
 public:
  Win32Native();
  ~Win32Native() override;

  PixelRect Screen() override;
  PixelTwips PixelSize() override;
  glider::PixelSize Picture() override { return pictureSize_; }
  WindowHandle Handle() override;
  bool TellsDoubleClicks() override { return true; }
  void Make(glider::PixelSize design) override;
  void Show(const PixelRect& rect) override;
  void Place(const PixelRect& rect) override;
  bool KeepAbove() override;
  void Destroy() override;
  void Run(CoreInput& core) override;
  std::optional<PixelPoint> Where() override;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void RunLoop();
  void DispatchWaiting();
  void RaiseKept();
  void OnButton(std::int16_t button, bool pressed, LPARAM lParam);
  void OnMouseMove(WPARAM wParam, LPARAM lParam);
  void OnPaint();
  void SetPlace(const PixelRect& rect, UINT flags);
  POINT OnScreen(LPARAM lParam) const;
  void ReadScreen();
  void OnSessionChange(WPARAM change);
  void OnPowerSetting(LPARAM lParam);
  void Unseen(unsigned reason, bool now);
  void RestoreIfMinimised();
  void Unregister();

  // Why nobody can see the window; none, and it is seen.
  enum UnseenReason : unsigned {
    kLocked = 1U << 0U,
    kDisconnected = 1U << 1U,  // another user's console, or a remote session cut off
    kDisplayOff = 1U << 2U,
    kMinimised = 1U << 3U,
  };

  OwnedBitmap picture_;
  OwnedIcon icon_;
  glider::PixelSize pictureSize_;
  PixelRect screen_;  // the primary monitor, as last read
  HWND window_ = nullptr;
  PixelRect placed_;        // where the window system was last asked to have it, or others put it
  bool placing_ = false;    // inside our own SetWindowPos: the moves reported are ours
  bool keptAbove_ = false;  // Form1 made it top-most: a restore keeps it so
  unsigned unseen_ = 0;     // UnseenReason's bits
  bool sessionNotified_ = false;
  HPOWERNOTIFY displayNotify_ = nullptr;
  TickTimer timer_;
  CoreInput* core_ = nullptr;  // set only while Run runs
  std::exception_ptr kept_;    // a handler's error, on its way out of the window procedure
};

}  // namespace glider::win32
