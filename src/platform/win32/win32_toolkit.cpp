#include "platform/win32/win32_toolkit.hpp"

#include <string>

#include "platform/asset_record.hpp"
#include "platform/runtime_error.hpp"
#include "platform/win32/wic_picture.hpp"

namespace glider {

std::unique_ptr<Backend> CreateBackend() {
  return std::make_unique<win32::Win32Toolkit>();
}

void ReportRunTimeError(const std::string& message) {
  MessageBoxA(nullptr, message.c_str(), "glider", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

namespace win32 {
namespace {

constexpr float kTwipsPerInch = 1440.0F;
constexpr wchar_t kClassName[] = L"glider.Form1";

// Windows 10 1803 and later; older headers do not name it yet.
constexpr DWORD kHighResolutionTimer = 0x00000002;

// The screen's pixel size in twips, from the primary monitor's resolution.
float TwipsPerPixel(int axis) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, axis);
  ReleaseDC(nullptr, screen);
  return kTwipsPerInch / static_cast<float>(dpi > 0 ? dpi : 96);
}

}  // namespace

Win32Toolkit::Win32Toolkit() : geometry_(TwipsPerPixel(LOGPIXELSX), TwipsPerPixel(LOGPIXELSY)) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  const DecodedPicture picture = DecodePicture(RecordData(PictureRecord(), "picture"));
  picture_ = picture.bitmap;
  pictureWidth_ = picture.width;
  pictureHeight_ = picture.height;
  icon_ = MakeIcon(RecordData(IconRecord(), "icon"));

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_DBLCLKS;  // the second press of a double-click comes as one
  windowClass.lpfnWndProc = &Win32Toolkit::WindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = icon_;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kClassName;
  if (RegisterClassExW(&windowClass) == 0) {
    throw RuntimeError("cannot register the window class");
  }
  // A popup has no caption, frame or system menu; a tool window has no task-bar button and is
  // left out of Alt+Tab.
  window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"Form1", WS_POPUP, 0, 0,
                            geometry_.WidthPixels(), geometry_.HeightPixels(), nullptr, nullptr,
                            instance, this);
  if (window_ == nullptr) {
    throw RuntimeError("cannot make the window");
  }
  SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));

  // Timer1: a waitable timer of high resolution where the system has one; a window-message
  // timer would come only about 64 times a second.
  timer_ = CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS);
  if (timer_ == nullptr) {
    timeBeginPeriod(1);
    timer_ = CreateWaitableTimerW(nullptr, FALSE, nullptr);
  }
  if (timer_ == nullptr) {
    throw RuntimeError("cannot make the timer");
  }
}

Win32Toolkit::~Win32Toolkit() {
  if (window_ != nullptr) {
    DestroyWindow(window_);
  }
  if (timer_ != nullptr) {
    CloseHandle(timer_);
  }
  if (picture_ != nullptr) {
    DeleteObject(picture_);
  }
  if (icon_ != nullptr) {
    DestroyIcon(icon_);
  }
}

void Win32Toolkit::RequireLoaded() const {
  if (window_ == nullptr) {
    throw RuntimeError("Form1 is unloaded");
  }
}

float Win32Toolkit::Get(Property property) {
  if (IsFormProperty(property)) {
    RequireLoaded();
  }
  return geometry_.Get(property, pictureWidth_, pictureHeight_, GetSystemMetrics(SM_CXSCREEN),
                       GetSystemMetrics(SM_CYSCREEN));
}

void Win32Toolkit::Let(Property property, float value) {
  RequireLoaded();
  geometry_.Let(property, value);
  if (property == Property::FormLeft || property == Property::FormTop) {
    MoveWindow();
    return;
  }
  const BOOL sized = Place(0, 0, geometry_.WidthPixels(), geometry_.HeightPixels(), SWP_NOMOVE);
  if (sized == FALSE) {
    throw RuntimeError("cannot size Form1");
  }
}

// Every move or size of ours goes through here. Its time tells the WM_MOVE it causes, at once or
// later, from a move by someone else.
BOOL Win32Toolkit::Place(int x, int y, int cx, int cy, UINT flags) {
  lastMoveMs_ = GetTickCount64();
  return ::SetWindowPos(window_, nullptr, x, y, cx, cy, flags | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Toolkit::MoveWindow() {
  const BOOL moved = Place(geometry_.LeftPixels(), geometry_.TopPixels(), 0, 0, SWP_NOSIZE);
  if (moved == FALSE) {
    throw RuntimeError("cannot move Form1");
  }
}

WindowHandle Win32Toolkit::hWnd() {
  RequireLoaded();
  // Window handles fit in 32 bits on 64-bit Windows too, which keeps them shareable.
  return static_cast<WindowHandle>(reinterpret_cast<std::intptr_t>(window_));
}

std::int32_t Win32Toolkit::SetWindowPos(WindowHandle window, WindowHandle insertAfter,
                                        std::int32_t x, std::int32_t y, std::int32_t cx,
                                        std::int32_t cy, std::uint32_t flags) {
  return ::SetWindowPos(reinterpret_cast<HWND>(static_cast<std::intptr_t>(window)),
                        reinterpret_cast<HWND>(static_cast<std::intptr_t>(insertAfter)), x, y, cx,
                        cy, flags);
}

void Win32Toolkit::Unload() {
  Close(UnloadMode::FormCode);
}

void Win32Toolkit::Close(UnloadMode mode) {
  if (form_ == nullptr || !unload_.Begin(*form_, mode)) {
    return;
  }
  HWND window = window_;
  window_ = nullptr;
  DestroyWindow(window);
  unload_.Finish();
}

}  // namespace win32
}  // namespace glider
