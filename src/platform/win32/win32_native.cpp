#include "platform/win32/win32_native.hpp"

#include <wtsapi32.h>

#include <string>
#include <utility>

#include "platform/asset_record.hpp"
#include "platform/backend_core.hpp"
#include "platform/policy.hpp"
#include "platform/runtime_error.hpp"
#include "platform/win32/wic_picture.hpp"
#ifdef GLIDER_TEST_HOOKS
#include "platform/test_faults.hpp"
#endif

namespace glider {
namespace {

#ifdef GLIDER_TEST_HOOKS
// The test build: the faults the tests ask for, between the core and Form1.
using Core = hooks::FaultyCore;
#else
using Core = BackendCore;
#endif

}  // namespace

std::unique_ptr<Backend> CreateBackend() {
  return std::make_unique<Core>(std::make_unique<win32::Win32Native>());
}

// Called once the window is gone. A quit message left in the queue would close the box at once,
// before anyone has read it.
void ReportRunTimeError(const std::string& message) {
  MSG quit;
  while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE) {
  }
  // The message is UTF-8 (a path may be in any script): shown as such, above every window.
  std::wstring text(message.size() + 1, L'\0');
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, message.data(), static_cast<int>(message.size()), text.data(),
                          static_cast<int>(text.size()));
  text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  MessageBoxW(nullptr, text.c_str(), L"glider",
              MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
}

namespace win32 {
namespace {

constexpr wchar_t kClassName[] = L"glider.Form1";

// The screen's pixel size in twips, from the primary monitor's resolution.
float ScreenTwipsPerPixel(int axis) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, axis);
  ReleaseDC(nullptr, screen);
  return TwipsPerPixel(dpi > 0 ? dpi : kDefaultDpi);
}

}  // namespace

Win32Native::Win32Native() {
  ReadScreen();
  HINSTANCE instance = GetModuleHandleW(nullptr);
  const DecodedPicture picture = DecodePicture(RecordData(PictureRecord(), "picture"));
  picture_.reset(picture.bitmap);
  pictureSize_ = {picture.width, picture.height};
  icon_.reset(MakeIcon(RecordData(IconRecord(), "icon")));

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_DBLCLKS;  // the second press of a double-click comes as one
  windowClass.lpfnWndProc = &Win32Native::WindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = icon_.get();
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = FromInteger<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kClassName;
  if (RegisterClassExW(&windowClass) == 0) {
    throw RuntimeError("cannot register the window class");
  }
}

void Win32Native::Make(glider::PixelSize design) {
  // A popup has no caption or frame; its system menu, never drawn, keeps Alt+Space (Move,
  // Close) and Alt+F4 working once it has the focus. A tool window has no task-bar button and is
  // left out of Alt+Tab. Load gives it the picture's size.
  placed_ = {0, 0, design.width, design.height};
  window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"Form1", WS_POPUP | WS_SYSMENU, 0, 0,
                            design.width, design.height, nullptr, nullptr,
                            GetModuleHandleW(nullptr), this);
  if (window_ == nullptr) {
    throw RuntimeError("cannot make the window");
  }
  SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_.get()));
  SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_.get()));
  // Whether anybody can see it: the session locked or cut off, the display asleep. The display's
  // state comes once at once, then at each change. Where the system offers neither (a system
  // without the session service), the window glides as if always seen.
  sessionNotified_ = WTSRegisterSessionNotification(window_, NOTIFY_FOR_THIS_SESSION) != FALSE;
  displayNotify_ =
      RegisterPowerSettingNotification(window_, &kDisplayStatus, DEVICE_NOTIFY_WINDOW_HANDLE);
}

Win32Native::~Win32Native() {
  Destroy();
}

// The core asks for it many times a tick, and a missed tick costs as much: read once for every
// change of the display (on Wine each read is a round trip to its server).
PixelRect Win32Native::Screen() {
  return screen_;
}

void Win32Native::ReadScreen() {
  screen_ = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

PixelTwips Win32Native::PixelSize() {
  return {ScreenTwipsPerPixel(LOGPIXELSX), ScreenTwipsPerPixel(LOGPIXELSY)};
}

WindowHandle Win32Native::Handle() {
  // Window handles fit in 32 bits on 64-bit Windows too, which keeps them shareable.
  return static_cast<WindowHandle>(reinterpret_cast<std::intptr_t>(window_));
}

// Placed, sized and shown in one request, without taking the focus from the window the user is
// in.
void Win32Native::Show(const PixelRect& rect) {
  SetPlace(rect, SWP_SHOWWINDOW);
}

void Win32Native::Place(const PixelRect& rect) {
  SetPlace(rect, 0);
}

void Win32Native::SetPlace(const PixelRect& rect, UINT flags) {
  flags |= SWP_NOZORDER | SWP_NOACTIVATE;
  if (rect.x == placed_.x && rect.y == placed_.y) {
    flags |= SWP_NOMOVE;
  }
  if (rect.width == placed_.width && rect.height == placed_.height) {
    flags |= SWP_NOSIZE;
  }
  placed_ = rect;
  placing_ = true;
  const BOOL placed =
      ::SetWindowPos(window_, nullptr, rect.x, rect.y, rect.width, rect.height, flags);
  placing_ = false;
  if (placed == FALSE) {
    throw RuntimeError("cannot move or size Form1");
  }
}

// Without SWP_NOACTIVATE, making it top-most would activate it, and take the keyboard from the
// window the user is in.
bool Win32Native::KeepAbove() {
  keptAbove_ = ::SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0,
                              SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE) != FALSE;
  return keptAbove_;
}

std::optional<PixelPoint> Win32Native::Where() {
  RECT rect{};
  if (window_ == nullptr || GetWindowRect(window_, &rect) == FALSE) {
    return std::nullopt;
  }
  return PixelPoint{rect.left, rect.top};
}

// The window's messages while it goes (a lost capture among them) reach no handler: window_ is
// cleared first.
void Win32Native::Destroy() {
  HWND window = window_;
  if (window != nullptr) {
    Unregister();
  }
  window_ = nullptr;
  if (window != nullptr) {
    DestroyWindow(window);
  }
}

// Before the window goes: the notifications are asked for it.
void Win32Native::Unregister() {
  if (std::exchange(sessionNotified_, false)) {
    WTSUnRegisterSessionNotification(window_);
  }
  if (displayNotify_ != nullptr) {
    UnregisterPowerSettingNotification(std::exchange(displayNotify_, nullptr));
  }
}

}  // namespace win32
}  // namespace glider
