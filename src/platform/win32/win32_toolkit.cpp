#include "platform/win32/win32_toolkit.hpp"

#include <cmath>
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
// Form1's client area before Load gives it the picture's size; never seen on the screen.
constexpr float kDesignWidth = 9810.0F;
constexpr float kDesignHeight = 7635.0F;
constexpr wchar_t kClassName[] = L"glider.Form1";

// Windows 10 1803 and later; older headers do not name it yet.
constexpr DWORD kHighResolutionTimer = 0x00000002;

}  // namespace

Win32Toolkit::Win32Toolkit() : width_(kDesignWidth), height_(kDesignHeight) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  const DecodedPicture picture = DecodePicture(RecordData(PictureRecord(), "picture"));
  picture_ = picture.bitmap;
  pictureWidth_ = picture.width;
  pictureHeight_ = picture.height;
  icon_ = MakeIcon(RecordData(IconRecord(), "icon"));

  // The screen's pixel size in twips, from the primary monitor's resolution.
  HDC screen = GetDC(nullptr);
  twipsPerPixelX_ = kTwipsPerInch / static_cast<float>(GetDeviceCaps(screen, LOGPIXELSX));
  twipsPerPixelY_ = kTwipsPerInch / static_cast<float>(GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);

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
                            ToPixels(width_, twipsPerPixelX_, "Form1.Width"),
                            ToPixels(height_, twipsPerPixelY_, "Form1.Height"), nullptr, nullptr,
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

int Win32Toolkit::ToPixels(float twips, float twipsPerPixel, const char* property) const {
  const double pixels = std::round(static_cast<double>(twips) / twipsPerPixel);
  if (!(pixels >= -32768.0 && pixels <= 32767.0)) {
    throw RuntimeError(std::string("invalid value for ") + property);
  }
  return static_cast<int>(pixels);
}

float Win32Toolkit::Get(Property property) {
  switch (property) {
    case Property::FormLeft:
      RequireLoaded();
      return left_;
    case Property::FormTop:
      RequireLoaded();
      return top_;
    case Property::FormWidth:
      RequireLoaded();
      return width_;
    case Property::FormHeight:
      RequireLoaded();
      return height_;
    case Property::ImageWidth:
      return static_cast<float>(pictureWidth_) * twipsPerPixelX_;
    case Property::ImageHeight:
      return static_cast<float>(pictureHeight_) * twipsPerPixelY_;
    case Property::ScreenWidth:
      return static_cast<float>(GetSystemMetrics(SM_CXSCREEN)) * twipsPerPixelX_;
    case Property::ScreenHeight:
      return static_cast<float>(GetSystemMetrics(SM_CYSCREEN)) * twipsPerPixelY_;
    case Property::ScreenTwipsPerPixelX:
      return twipsPerPixelX_;
    case Property::ScreenTwipsPerPixelY:
      return twipsPerPixelY_;
  }
  throw RuntimeError("no such property");
}

void Win32Toolkit::Let(Property property, float value) {
  RequireLoaded();
  switch (property) {
    case Property::FormLeft:
      ToPixels(value, twipsPerPixelX_, "Form1.Left");
      left_ = value;
      MoveWindow();
      return;
    case Property::FormTop:
      ToPixels(value, twipsPerPixelY_, "Form1.Top");
      top_ = value;
      MoveWindow();
      return;
    case Property::FormWidth:
    case Property::FormHeight: {
      const bool across = property == Property::FormWidth;
      const char* name = across ? "Form1.Width" : "Form1.Height";
      if (ToPixels(value, across ? twipsPerPixelX_ : twipsPerPixelY_, name) < 1) {
        throw RuntimeError(std::string("invalid value for ") + name);
      }
      (across ? width_ : height_) = value;
      moving_ = true;
      const BOOL sized = ::SetWindowPos(
          window_, nullptr, 0, 0, ToPixels(width_, twipsPerPixelX_, name),
          ToPixels(height_, twipsPerPixelY_, name), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      moving_ = false;
      if (sized == FALSE) {
        throw RuntimeError(std::string("cannot set ") + name);
      }
      return;
    }
    default:
      throw RuntimeError("the property is read-only");
  }
}

void Win32Toolkit::MoveWindow() {
  moving_ = true;
  const BOOL moved =
      ::SetWindowPos(window_, nullptr, ToPixels(left_, twipsPerPixelX_, "Form1.Left"),
                     ToPixels(top_, twipsPerPixelY_, "Form1.Top"), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  moving_ = false;
  lastMoveMs_ = GetTickCount64();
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
