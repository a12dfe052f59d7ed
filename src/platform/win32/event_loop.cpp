// The Win32 event loop: Load, show, then Timer1's ticks and window messages, one at a time,
// until Form1 is unloaded.
#include "platform/win32/win32_native.hpp"

#include <windowsx.h>

#include <utility>

#include "platform/runtime_error.hpp"

namespace glider::win32 {
namespace {

// Messages handled between two waits at most: enough for any burst of input, few enough that a
// storm cannot hold back the next tick.
constexpr int kMessagesPerTurn = 64;

std::int16_t ShiftState() {
  std::int16_t shift = 0;
  if (GetKeyState(VK_SHIFT) < 0) {
    shift |= mouse::kShiftMask;
  }
  if (GetKeyState(VK_CONTROL) < 0) {
    shift |= mouse::kCtrlMask;
  }
  if (GetKeyState(VK_MENU) < 0) {
    shift |= mouse::kAltMask;
  }
  return shift;
}

PixelPoint ToPoint(POINT point) {
  return {point.x, point.y};
}

std::int16_t ButtonsHeld(WPARAM wParam) {
  std::int16_t buttons = 0;
  if ((wParam & MK_LBUTTON) != 0) {
    buttons |= mouse::kLeftButton;
  }
  if ((wParam & MK_RBUTTON) != 0) {
    buttons |= mouse::kRightButton;
  }
  if ((wParam & MK_MBUTTON) != 0) {
    buttons |= mouse::kMiddleButton;
  }
  return buttons;
}

}  // namespace

// Whichever way the loop ends, no message of the window's going reaches the core.
void Win32Native::Run(CoreInput& core) {
  core_ = &core;
  try {
    RunLoop();
  } catch (...) {
    core_ = nullptr;
    throw;
  }
  core_ = nullptr;
}

void Win32Native::RunLoop() {
  const bool shown = core_->Start();
  RaiseKept();
  if (!shown) {
    return;
  }
  HANDLE timer = timer_.handle();
  while (!core_->Unloaded()) {
    const DWORD woke =
        MsgWaitForMultipleObjectsEx(1, &timer, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woke == WAIT_FAILED) {
      throw RuntimeError("cannot wait for Timer1");
    }
    // Windows reports the timer before the queue; Wine reports input from the X server before
    // the timer. A tick that is due is taken whichever woke the loop, and the queue gets its
    // (bounded) turn after every tick: neither a tick that takes as long as the interval (a slow
    // SetWindowPos) nor a storm of messages can starve the other.
    if (woke == WAIT_OBJECT_0 || WaitForSingleObject(timer, 0) == WAIT_OBJECT_0) {
      timer_.Took();
      core_->Tick();
      RaiseKept();
    }
    DispatchWaiting();
  }
}

void Win32Native::DispatchWaiting() {
  for (int i = 0; i < kMessagesPerTurn && !core_->Unloaded(); ++i) {
    MSG message;
    const BOOL got = PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);
    RaiseKept();  // messages sent from other threads are handled inside PeekMessageW
    if (got == FALSE) {
      return;
    }
    if (message.message == WM_QUIT) {
      // We never post one: it comes from outside, and tells the program to end.
      core_->Close(UnloadMode::AppTaskManager);
      return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
    RaiseKept();
  }
}

void Win32Native::RaiseKept() {
  if (kept_) {
    std::rethrow_exception(std::exchange(kept_, nullptr));
  }
}

LRESULT CALLBACK Win32Native::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = FromInteger<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = FromInteger<Win32Native*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr || self->core_ == nullptr || self->window_ == nullptr || self->kept_) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  // An exception must not unwind through the system's frames between here and the dispatch.
  try {
    return self->OnMessage(window, message, wParam, lParam);
  } catch (...) {
    self->kept_ = std::current_exception();
    return 0;
  }
}

LRESULT Win32Native::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint covers it all
    case WM_LBUTTONDOWN:
      OnButton(mouse::kLeftButton, true, lParam);
      return 0;
    case WM_RBUTTONDOWN:
      OnButton(mouse::kRightButton, true, lParam);
      return 0;
    case WM_MBUTTONDOWN:
      OnButton(mouse::kMiddleButton, true, lParam);
      return 0;
    case WM_LBUTTONUP:
      OnButton(mouse::kLeftButton, false, lParam);
      return 0;
    case WM_RBUTTONUP:
      OnButton(mouse::kRightButton, false, lParam);
      return 0;
    case WM_MBUTTONUP:
      OnButton(mouse::kMiddleButton, false, lParam);
      return 0;
    case WM_LBUTTONDBLCLK:
      // The button is down again: its release still comes to the window.
      SetCapture(window_);
      core_->DoubleClick(ToPoint(OnScreen(lParam)));
      return 0;
    case WM_RBUTTONDBLCLK:  // other buttons' second presses are presses like any
      OnButton(mouse::kRightButton, true, lParam);
      return 0;
    case WM_MBUTTONDBLCLK:
      OnButton(mouse::kMiddleButton, true, lParam);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(wParam, lParam);
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the capture while a button was held: its release will not come here.
      if (FromInteger<HWND>(lParam) != window_) {
        core_->LoseRelease();
      }
      return 0;
    case WM_CANCELMODE:
      // The system ends every mode (a dialog box comes up, the window is disabled).
      core_->LoseRelease();
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_WINDOWPOSCHANGED:
      // Windows reports our own move from inside our SetWindowPos: any other is someone else's.
      if (const auto* place = FromInteger<const WINDOWPOS*>(lParam);
          (place->flags & SWP_NOMOVE) == 0 && !placing_) {
        core_->MovedByOthers({place->x, place->y});
      }
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_ENTERSIZEMOVE:
      // The system's own move loop (Alt+Space, Move): the window is the user's to move, and the
      // loop delivers no tick meanwhile anyway.
      core_->OthersGrabbed();
      return 0;
    case WM_EXITSIZEMOVE:
      core_->OthersLetGo();
      return 0;
    case WM_DISPLAYCHANGE:
      // A new resolution or primary monitor: the glide's edges follow the screen at the next
      // tick, the pixel's size in twips now.
    case WM_DPICHANGED:
      // A new scale for the monitor, or the window moved onto one of another scale. The
      // rectangle Windows suggests is the window scaled by the new DPI: taken, it would stretch
      // the picture over more device pixels than it has, blurred. So it is not taken: the window
      // keeps its size in device pixels, one picture pixel to one device pixel, and its place;
      // only the pixel's size in twips follows, as at a change of the display.
      core_->ScreenChanged({.pixel = PixelSize()});
      return 0;
    case WM_CLOSE:
      core_->Close(UnloadMode::FormControlMenu);
      return 0;
    case WM_QUERYENDSESSION:
      // Only the question: another program may still refuse to let the session end.
      return TRUE;
    case WM_ENDSESSION:
      if (wParam != FALSE) {
        core_->Close(UnloadMode::AppWindows);
      }
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// The press captures the mouse, so that moves and the release keep coming when the pointer
// leaves the window; the capture ends with the last button.
void Win32Native::OnButton(std::int16_t button, bool pressed, LPARAM lParam) {
  const PixelPoint at = ToPoint(OnScreen(lParam));
  if (pressed) {
    SetCapture(window_);
    core_->Press(button, ShiftState(), at, static_cast<std::uint32_t>(GetMessageTime()));
    return;
  }
  core_->Release(button, ShiftState(), at);
  if (core_->Held() == 0 && window_ != nullptr && GetCapture() == window_) {
    ReleaseCapture();  // its WM_CAPTURECHANGED finds no button held
  }
}

// A held button that a move no longer shows down was released where the window did not see it:
// the core ends the drag.
void Win32Native::OnMouseMove(WPARAM wParam, LPARAM lParam) {
  core_->Motion(ButtonsHeld(wParam), ShiftState(), ToPoint(OnScreen(lParam)));
  if (core_->Held() == 0 && window_ != nullptr && GetCapture() == window_) {
    ReleaseCapture();
  }
}

// The pointer's place on the screen; the primary monitor's top-left corner is the screen's.
POINT Win32Native::OnScreen(LPARAM lParam) const {
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ClientToScreen(window_, &p);
  return p;
}

void Win32Native::OnPaint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window_, &paint);
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, picture_.get());
  const int pictureWidth = pictureSize_.width;
  const int pictureHeight = pictureSize_.height;
  BitBlt(dc, 0, 0, pictureWidth, pictureHeight, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  // Whatever the picture does not cover shows the window's background colour.
  RECT client;
  GetClientRect(window_, &client);
  if (client.right > pictureWidth) {
    RECT right{pictureWidth, 0, client.right, client.bottom};
    FillRect(dc, &right, GetSysColorBrush(COLOR_WINDOW));
  }
  if (client.bottom > pictureHeight) {
    RECT bottom{0, pictureHeight, client.right, client.bottom};
    FillRect(dc, &bottom, GetSysColorBrush(COLOR_WINDOW));
  }
  EndPaint(window_, &paint);
}

}  // namespace glider::win32
