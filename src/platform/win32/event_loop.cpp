// The Win32 event loop: Load, show, then Timer1's ticks and window messages, one at a time,
// until Form1 is unloaded.
#include "platform/win32/win32_native.hpp"

#include <windowsx.h>
#include <wtsapi32.h>

#include <cstring>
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
  core_->Seen(unseen_ == 0);  // what was told before the run: the display's state comes at once
  RaiseKept();
  HANDLE timer = timer_.handle();
  while (!core_->Unloaded()) {
    // Resting, it waits for messages alone. The timer stays armed meanwhile: the signal it leaves
    // is the tick for the last grid point, taken at once when the rest ends (the core does not
    // count it again), and the grid goes on as before.
    const bool resting = core_->Resting();
    const DWORD woke = MsgWaitForMultipleObjectsEx(resting ? 0 : 1, &timer, INFINITE, QS_ALLINPUT,
                                                   MWMO_INPUTAVAILABLE);
    if (woke == WAIT_FAILED) {
      throw RuntimeError("cannot wait for Timer1");
    }
    // Windows reports the timer before the queue; Wine reports input from the X server before
    // the timer. A tick that is due is taken whichever woke the loop, and the queue gets its
    // (bounded) turn after every tick: neither a tick that takes as long as the interval (a slow
    // SetWindowPos) nor a storm of messages can starve the other.
    if (!resting && (woke == WAIT_OBJECT_0 || WaitForSingleObject(timer, 0) == WAIT_OBJECT_0)) {
      timer_.Took();
      core_->Tick();
      RaiseKept();
    }
    DispatchWaiting();
    RestoreIfMinimised();
    RaiseKept();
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
  if (self == nullptr || self->window_ == nullptr || self->kept_) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  // Whether anybody can see the window is kept from the start, before the run: the display's
  // state comes as soon as it is asked for.
  const bool keptBeforeTheRun = message == WM_WTSSESSION_CHANGE || message == WM_POWERBROADCAST;
  if (self->core_ == nullptr && !keptBeforeTheRun) {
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
      // The place of a minimised window is the system's parking place, no one's move of it.
      if (const auto* place = FromInteger<const WINDOWPOS*>(lParam);
          (place->flags & SWP_NOMOVE) == 0 && !placing_ && IsIconic(window_) == FALSE) {
        placed_.x = place->x;  // where a restore puts it back
        placed_.y = place->y;
        core_->MovedByOthers({place->x, place->y});
      }
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_SYSCOMMAND:
      // With no task-bar button and no caption, a minimised window has no way back, and a
      // maximised or resized one stretches the picture over pixels it does not have. The commands
      // come even where the menu does not offer them (another program may send them).
      switch (wParam & 0xFFF0U) {
        case SC_MINIMIZE:
        case SC_MAXIMIZE:
        case SC_SIZE:
          return 0;
        default:
          return DefWindowProcW(window, message, wParam, lParam);
      }
    case WM_SIZE:
      // Minimised all the same (another program's ShowWindow): nobody sees it until the loop has
      // put it back, once the system is done minimising it.
      if (wParam == SIZE_MINIMIZED) {
        Unseen(kMinimised, true);
      }
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_WTSSESSION_CHANGE:
      OnSessionChange(wParam);
      return 0;
    case WM_POWERBROADCAST:
      if (wParam == PBT_POWERSETTINGCHANGE) {
        OnPowerSetting(lParam);
        return TRUE;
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
      ReadScreen();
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

// The session on this console or remote connection: locked, or another session is shown instead,
// and nobody sees the window.
void Win32Native::OnSessionChange(WPARAM change) {
  switch (change) {
    case WTS_SESSION_LOCK:
      Unseen(kLocked, true);
      break;
    case WTS_SESSION_UNLOCK:
      Unseen(kLocked, false);
      break;
    case WTS_CONSOLE_DISCONNECT:
    case WTS_REMOTE_DISCONNECT:
      Unseen(kDisconnected, true);
      break;
    case WTS_CONSOLE_CONNECT:
    case WTS_REMOTE_CONNECT:
      Unseen(kDisconnected, false);
      break;
    default:
      break;
  }
}

// The display off, on or dimmed: a dimmed display still shows the window.
void Win32Native::OnPowerSetting(LPARAM lParam) {
  const auto* setting = FromInteger<const POWERBROADCAST_SETTING*>(lParam);
  if (setting == nullptr || IsEqualGUID(setting->PowerSetting, kDisplayStatus) == FALSE ||
      setting->DataLength < sizeof(DWORD)) {
    return;
  }
  DWORD state = 0;
  std::memcpy(&state, setting->Data, sizeof state);
  constexpr DWORD kDisplayIsOff = 0;
  Unseen(kDisplayOff, state == kDisplayIsOff);
}

// The core hears only whether anybody sees the window, not why.
void Win32Native::Unseen(unsigned reason, bool now) {
  unseen_ = now ? (unseen_ | reason) : (unseen_ & ~reason);
  if (core_ != nullptr) {
    core_->Seen(unseen_ == 0);
  }
}

// Back where it was, above the others again if Form1 had it so, without taking the focus; then
// the core places it where the glide stands by now. Both moves are ours.
void Win32Native::RestoreIfMinimised() {
  if ((unseen_ & kMinimised) == 0 || window_ == nullptr) {
    return;
  }
  if (IsIconic(window_) != FALSE) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(window_, &placement);
    placement.flags = 0;
    placement.showCmd = SW_SHOWNOACTIVATE;
    placement.rcNormalPosition = {placed_.x, placed_.y, placed_.x + placed_.width,
                                  placed_.y + placed_.height};
    placing_ = true;
    SetWindowPlacement(window_, &placement);
    if (keptAbove_) {
      ::SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    placing_ = false;
    RaiseKept();
  }
  Unseen(kMinimised, IsIconic(window_) != FALSE);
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
