// The Win32 backend: Form1 as a popup tool window (no caption, frame or system menu, no task-bar
// button), the picture decoded by WIC and blitted one to one from a DIB section, Timer1 on a
// waitable timer the message loop waits on, the mouse captured while a button is held, and
// double-clicks from the system (CS_DBLCLKS). It does not decide anything about the glide or the
// drag: it reports events and carries out writes.
//
// Form1's geometry is kept in a model in twips (FormGeometry), as the program wrote it, so that
// reads give back exactly what was written whatever the pixel size. What a handler wrote reaches
// the window as one SetWindowPos once the handler has returned. A move by someone else (the
// reported place answers none of ours, OwnMoves) is taken over into the model.
//
// A run-time error raised by a handler that the window procedure called is kept and raised again
// once DispatchMessageW has returned: exceptions must not unwind through the system's frames.
#pragma once

// The toolkit's SetWindowPos constants share their names with <windows.h>'s macros: this header
// comes first.
#include "platform/backend.hpp"
#include "platform/form_geometry.hpp"
#include "platform/own_moves.hpp"
#include "platform/unload.hpp"
#include "platform/win32/tick_timer.hpp"

#include <windows.h>

#include <cstdint>
#include <exception>

namespace glider::win32 {

// Messages, window data and shared handles carry pointers and handles as integers.
template <typename T>
T FromInteger(std::intptr_t value) {
  return reinterpret_cast<T>(value);  // NOLINT(performance-no-int-to-ptr)
}

class Win32Toolkit final : public Backend {
 public:
  Win32Toolkit();
  ~Win32Toolkit() override;
  Win32Toolkit(const Win32Toolkit&) = delete;
  Win32Toolkit& operator=(const Win32Toolkit&) = delete;

  float Get(Property property) override;
  void Let(Property property, float value) override;
  WindowHandle hWnd() override;
  void Unload() override;
  std::int32_t SetWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t x,
                            std::int32_t y, std::int32_t cx, std::int32_t cy,
                            std::uint32_t flags) override;

  int Run(FormEvents& form) override;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void RunLoop(FormEvents& form);
  void DispatchWaiting();
  void RaiseKept();
  void OnButton(std::int16_t button, bool pressed, WPARAM wParam, LPARAM lParam);
  void OnMouseMove(WPARAM wParam, LPARAM lParam);
  void ReleaseLost(std::int16_t buttons);
  void OnMoved(const WINDOWPOS& place);
  void OnPaint();
  void Close(UnloadMode mode);
  void DestroyForm();

  void RequireLoaded() const;
  void CarryOut(UINT flags = 0);
  POINT OnScreen(LPARAM lParam) const;

  HWND window_ = nullptr;
  HBITMAP picture_ = nullptr;
  HICON icon_ = nullptr;
  TickTimer timer_;
  int pictureWidth_ = 0;
  int pictureHeight_ = 0;
  FormGeometry geometry_;
  PixelRect applied_;  // where the window system was last asked to have the window
  OwnMoves ownMoves_;

  std::int16_t held_ = 0;  // the buttons pressed on the window and not yet released
  POINT pointer_{};        // the pointer's last known place on the screen

  FormUnload unload_;
  FormEvents* form_ = nullptr;  // set only while Run runs
  std::exception_ptr kept_;     // a handler's error, on its way out of the window procedure
};

}  // namespace glider::win32
