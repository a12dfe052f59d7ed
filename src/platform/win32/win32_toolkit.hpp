// The Win32 backend: Form1 as a popup tool window (no caption, frame or system menu, no task-bar
// button), the picture decoded by WIC and blitted one to one from a DIB section, Timer1 on a
// waitable timer the message loop waits on, the mouse captured while a button is held, and
// double-clicks from the system (CS_DBLCLKS). It does not decide anything about the glide or the
// drag: it reports events and carries out writes.
//
// Left and Top are kept in a model in twips (FormGeometry), as the program wrote them, so that
// reads give back exactly what was written whatever the pixel size. A move made by someone else
// is taken over,
// unless it comes soon after one of ours: under Wine, a window manager that keeps windows on the
// screen answers a move past the edge with the edge, and taking that over would stall the glide.
#pragma once

// The toolkit's SetWindowPos constants share their names with <windows.h>'s macros: this header
// comes first.
#include "platform/backend.hpp"
#include "platform/form_geometry.hpp"
#include "platform/unload.hpp"

#include <windows.h>

#include <cstdint>

namespace glider::win32 {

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
  void OnButton(std::int16_t button, bool pressed, WPARAM wParam, LPARAM lParam);
  void OnPaint();
  void Close(UnloadMode mode);

  void RequireLoaded() const;
  BOOL Place(int x, int y, int cx, int cy, UINT flags);
  void MoveWindow();
  POINT OnScreen(LPARAM lParam) const;

  HWND window_ = nullptr;
  HBITMAP picture_ = nullptr;
  HICON icon_ = nullptr;
  HANDLE timer_ = nullptr;
  int pictureWidth_ = 0;
  int pictureHeight_ = 0;
  FormGeometry geometry_;
  ULONGLONG lastMoveMs_ = 0;

  FormUnload unload_;
  FormEvents* form_ = nullptr;
};

}  // namespace glider::win32
