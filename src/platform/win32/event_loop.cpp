// The Win32 event loop: Load, show, then Timer1's ticks and window messages, one at a time,
// until Form1 is unloaded.
#include "platform/win32/win32_toolkit.hpp"

#include <windowsx.h>

#include <utility>

#include "platform/policy.hpp"
#include "platform/runtime_error.hpp"
#ifdef GLIDER_TEST_HOOKS
#include "platform/win32/test_hooks.hpp"
#endif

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

constexpr std::int16_t kAllButtons =
    mouse::kLeftButton | mouse::kRightButton | mouse::kMiddleButton;

}  // namespace

int Win32Toolkit::Run(FormEvents& form) {
#ifdef GLIDER_TEST_HOOKS
  hooks::FaultyEvents faulty(form);
  FormEvents& events = faulty;
#else
  FormEvents& events = form;
#endif
  // Whichever way the loop ends, the window goes before the caller tells of an error, and no
  // message of its going reaches Form1.
  form_ = &events;
  try {
    RunLoop(events);
  } catch (...) {
    form_ = nullptr;
    DestroyForm();
    throw;
  }
  form_ = nullptr;
  DestroyForm();
  return 0;
}

void Win32Toolkit::RunLoop(FormEvents& form) {
  form.Form_Load();
  // Shown centred on the primary monitor at the size Load gave it, without taking the focus
  // from the window the user is in: one request places, sizes and shows it.
  geometry_.PlaceAt(Centred(GetSystemMetrics(SM_CXSCREEN), geometry_.WidthPixels()),
                    Centred(GetSystemMetrics(SM_CYSCREEN), geometry_.HeightPixels()));
  CarryOut(SWP_SHOWWINDOW);
  RaiseKept();

  HANDLE timer = timer_.handle();
  while (!unload_.Unloaded()) {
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
      form.Timer1_Timer();
      CarryOut();
      RaiseKept();
    }
    DispatchWaiting();
  }
}

void Win32Toolkit::DispatchWaiting() {
  for (int i = 0; i < kMessagesPerTurn && !unload_.Unloaded(); ++i) {
    MSG message;
    const BOOL got = PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);
    RaiseKept();  // messages sent from other threads are handled inside PeekMessageW
    if (got == FALSE) {
      return;
    }
    if (message.message == WM_QUIT) {
      // We never post one: it comes from outside, and tells the program to end.
      Close(UnloadMode::AppTaskManager);
      return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
    RaiseKept();
  }
}

void Win32Toolkit::RaiseKept() {
  if (kept_) {
    std::rethrow_exception(std::exchange(kept_, nullptr));
  }
}

LRESULT CALLBACK Win32Toolkit::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = FromInteger<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = FromInteger<Win32Toolkit*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr || self->form_ == nullptr || self->window_ == nullptr || self->kept_) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  // An exception must not unwind through the system's frames between here and the dispatch.
  try {
    const LRESULT result = self->Handle(window, message, wParam, lParam);
    self->CarryOut();
    return result;
  } catch (...) {
    self->kept_ = std::current_exception();
    return 0;
  }
}

LRESULT Win32Toolkit::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint covers it all
    case WM_LBUTTONDOWN:
      OnButton(mouse::kLeftButton, true, wParam, lParam);
      return 0;
    case WM_RBUTTONDOWN:
      OnButton(mouse::kRightButton, true, wParam, lParam);
      return 0;
    case WM_MBUTTONDOWN:
      OnButton(mouse::kMiddleButton, true, wParam, lParam);
      return 0;
    case WM_LBUTTONUP:
      OnButton(mouse::kLeftButton, false, wParam, lParam);
      return 0;
    case WM_RBUTTONUP:
      OnButton(mouse::kRightButton, false, wParam, lParam);
      return 0;
    case WM_MBUTTONUP:
      OnButton(mouse::kMiddleButton, false, wParam, lParam);
      return 0;
    case WM_LBUTTONDBLCLK:
      // The button is down again: its release still comes to the window.
      pointer_ = OnScreen(lParam);
      held_ |= mouse::kLeftButton;
      SetCapture(window_);
      form_->Image1_DblClick();
      return 0;
    case WM_RBUTTONDBLCLK:  // other buttons' second presses are presses like any
      OnButton(mouse::kRightButton, true, wParam, lParam);
      return 0;
    case WM_MBUTTONDBLCLK:
      OnButton(mouse::kMiddleButton, true, wParam, lParam);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(wParam, lParam);
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the capture while a button was held: its release will not come here.
      if (FromInteger<HWND>(lParam) != window_) {
        ReleaseLost(kAllButtons);
      }
      return 0;
    case WM_CANCELMODE:
      // The system ends every mode (a dialog box comes up, the window is disabled).
      ReleaseLost(kAllButtons);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_WINDOWPOSCHANGED:
      OnMoved(*FromInteger<const WINDOWPOS*>(lParam));
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_CLOSE:
      Close(UnloadMode::FormControlMenu);
      return 0;
    case WM_QUERYENDSESSION:
      // Only the question: another program may still refuse to let the session end.
      return TRUE;
    case WM_ENDSESSION:
      if (wParam != FALSE) {
        Close(UnloadMode::AppWindows);
      }
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// The press captures the mouse, so that moves and the release keep coming when the pointer
// leaves the window; the capture ends with the last button. A release whose button is not held
// here was delivered already, when the capture was lost, or belongs to a press elsewhere.
void Win32Toolkit::OnButton(std::int16_t button, bool pressed, WPARAM /*wParam*/, LPARAM lParam) {
  pointer_ = OnScreen(lParam);
  const float x = geometry_.PointerX(pointer_.x);
  const float y = geometry_.PointerY(pointer_.y);
  if (pressed) {
    held_ |= button;
    SetCapture(window_);
    form_->Image1_MouseDown(button, ShiftState(), x, y);
    return;
  }
  if ((held_ & button) == 0) {
    return;
  }
  held_ &= ~button;
  if (held_ == 0) {
    ReleaseCapture();  // its WM_CAPTURECHANGED finds no button held
  }
  form_->Image1_MouseUp(button, ShiftState(), x, y);
}

// A held button that a move no longer shows down was released where the window did not see it.
void Win32Toolkit::OnMouseMove(WPARAM wParam, LPARAM lParam) {
  const std::int16_t down = ButtonsHeld(wParam);
  ReleaseLost(static_cast<std::int16_t>(held_ & ~down));
  if (held_ == 0 && GetCapture() == window_) {
    ReleaseCapture();
  }
  pointer_ = OnScreen(lParam);
  form_->Image1_MouseMove(down, ShiftState(), geometry_.PointerX(pointer_.x),
                          geometry_.PointerY(pointer_.y));
}

// Each of `buttons` still held is released once, where the pointer was last seen; its real
// release, should it come later, is not delivered again.
void Win32Toolkit::ReleaseLost(std::int16_t buttons) {
  for (const std::int16_t button :
       {mouse::kLeftButton, mouse::kRightButton, mouse::kMiddleButton}) {
    if ((held_ & buttons & button) == 0 || window_ == nullptr) {
      continue;
    }
    held_ &= ~button;
    form_->Image1_MouseUp(button, ShiftState(), geometry_.PointerX(pointer_.x),
                          geometry_.PointerY(pointer_.y));
  }
}

// The pointer's place on the screen; the primary monitor's top-left corner is the screen's.
POINT Win32Toolkit::OnScreen(LPARAM lParam) const {
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ClientToScreen(window_, &p);
  return p;
}

void Win32Toolkit::OnPaint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window_, &paint);
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, picture_);
  BitBlt(dc, 0, 0, pictureWidth_, pictureHeight_, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  // Whatever the picture does not cover shows the window's background colour.
  RECT client;
  GetClientRect(window_, &client);
  if (client.right > pictureWidth_) {
    RECT right{pictureWidth_, 0, client.right, client.bottom};
    FillRect(dc, &right, GetSysColorBrush(COLOR_WINDOW));
  }
  if (client.bottom > pictureHeight_) {
    RECT bottom{0, pictureHeight_, client.right, client.bottom};
    FillRect(dc, &bottom, GetSysColorBrush(COLOR_WINDOW));
  }
  EndPaint(window_, &paint);
}

}  // namespace glider::win32
