// The Win32 event loop: Load, show, then window messages and Timer1's ticks, one at a time,
// until Form1 is unloaded.
#include "platform/win32/win32_toolkit.hpp"

#include <windowsx.h>

namespace glider::win32 {
namespace {

constexpr LONGLONG kTimer1Interval100ns = 100'000;  // 10 ms
constexpr LONG kTimer1IntervalMs = 10;
constexpr ULONGLONG kOwnMoveAnswerMs = 250;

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

}  // namespace

int Win32Toolkit::Run(FormEvents& form) {
  form_ = &form;
  form.Form_Load();

  // Shown centred on the primary monitor at the size Load gave it, without taking the focus
  // from the window the user is in.
  const int left = (GetSystemMetrics(SM_CXSCREEN) - geometry_.WidthPixels()) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - geometry_.HeightPixels()) / 2;
  geometry_.PlaceAt(left, top);
  Place(left, top, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);

  // A synchronisation timer: ticks missed while the program was busy come as one.
  LARGE_INTEGER due{};
  due.QuadPart = -kTimer1Interval100ns;
  SetWaitableTimer(timer_, &due, kTimer1IntervalMs, nullptr, nullptr, FALSE);
  while (!unload_.Unloaded()) {
    const DWORD woke =
        MsgWaitForMultipleObjectsEx(1, &timer_, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woke == WAIT_OBJECT_0) {
      form.Timer1_Timer();
      continue;
    }
    MSG message;
    while (!unload_.Unloaded() && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        return 0;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return 0;
}

LRESULT CALLBACK Win32Toolkit::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32Toolkit*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr || self->form_ == nullptr) {
    if (message == WM_PAINT && self != nullptr) {
      self->OnPaint();
      return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->Handle(window, message, wParam, lParam);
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
      form_->Image1_DblClick();
      return 0;
    case WM_RBUTTONDBLCLK:  // other buttons' second presses are presses like any
      OnButton(mouse::kRightButton, true, wParam, lParam);
      return 0;
    case WM_MBUTTONDBLCLK:
      OnButton(mouse::kMiddleButton, true, wParam, lParam);
      return 0;
    case WM_MOUSEMOVE: {
      const POINT p = OnScreen(lParam);
      form_->Image1_MouseMove(ButtonsHeld(wParam), ShiftState(), geometry_.PointerX(p.x),
                              geometry_.PointerY(p.y));
      return 0;
    }
    case WM_MOVE:
      // A move of ours is in the model already; another's is taken over.
      if (window_ != nullptr && GetTickCount64() - lastMoveMs_ >= kOwnMoveAnswerMs) {
        RECT r;
        GetWindowRect(window_, &r);
        geometry_.PlaceAt(r.left, r.top);
      }
      return 0;
    case WM_CLOSE:
      Close(UnloadMode::FormControlMenu);
      return 0;
    case WM_QUERYENDSESSION:
      Close(UnloadMode::AppWindows);
      return TRUE;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// The press captures the mouse, so that moves and the release keep coming when the pointer
// leaves the window; the capture ends with the last button.
void Win32Toolkit::OnButton(std::int16_t button, bool pressed, WPARAM wParam, LPARAM lParam) {
  const POINT p = OnScreen(lParam);
  const float x = geometry_.PointerX(p.x);
  const float y = geometry_.PointerY(p.y);
  if (pressed) {
    SetCapture(window_);
    form_->Image1_MouseDown(button, ShiftState(), x, y);
    return;
  }
  if ((wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0) {
    ReleaseCapture();
  }
  form_->Image1_MouseUp(button, ShiftState(), x, y);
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
