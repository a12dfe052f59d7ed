#include "platform/win32/win32_toolkit.hpp"

#include <string>

#include "platform/asset_record.hpp"
#include "platform/policy.hpp"
#include "platform/runtime_error.hpp"
#include "platform/win32/wic_picture.hpp"

namespace glider {

std::unique_ptr<Backend> CreateBackend() {
  return std::make_unique<win32::Win32Toolkit>();
}

// Called once the window is gone. A quit message left in the queue would close the box at once,
// before anyone has read it.
void ReportRunTimeError(const std::string& message) {
  MSG quit;
  while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE) {
  }
  MessageBoxA(nullptr, message.c_str(), "glider", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

namespace win32 {
namespace {

constexpr wchar_t kClassName[] = L"glider.Form1";

// The system's monotonic clock, in nanoseconds.
std::int64_t MonotonicNs() {
  return static_cast<std::int64_t>(GetTickCount64()) * 1'000'000;
}

// The screen's pixel size in twips, from the primary monitor's resolution.
float ScreenTwipsPerPixel(int axis) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, axis);
  ReleaseDC(nullptr, screen);
  return TwipsPerPixel(dpi > 0 ? dpi : kDefaultDpi);
}

}  // namespace

Win32Toolkit::Win32Toolkit()
    : geometry_(ScreenTwipsPerPixel(LOGPIXELSX), ScreenTwipsPerPixel(LOGPIXELSY)) {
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
  windowClass.hbrBackground = FromInteger<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kClassName;
  if (RegisterClassExW(&windowClass) == 0) {
    throw RuntimeError("cannot register the window class");
  }
  // A popup has no caption, frame or system menu; a tool window has no task-bar button and is
  // left out of Alt+Tab.
  applied_ = geometry_.Pixels(0, 0);
  window_ =
      CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"Form1", WS_POPUP, applied_.x, applied_.y,
                      applied_.width, applied_.height, nullptr, nullptr, instance, this);
  if (window_ == nullptr) {
    throw RuntimeError("cannot make the window");
  }
  SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
}

Win32Toolkit::~Win32Toolkit() {
  DestroyForm();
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

// Only the model changes here; CarryOut takes it to the window once the handler has returned.
void Win32Toolkit::Let(Property property, float value) {
  RequireLoaded();
  geometry_.Let(property, value);
}

// The one place that moves or sizes the window: one request for all that the last handler wrote,
// none when it wrote nothing new. Every place asked for is remembered, so that its report is not
// taken for a move by someone else.
void Win32Toolkit::CarryOut(UINT flags) {
  if (window_ == nullptr) {
    return;
  }
  const PixelRect want = geometry_.Pixels(0, 0);
  if (want == applied_ && flags == 0) {
    return;
  }
  flags |= SWP_NOZORDER | SWP_NOACTIVATE;
  if (want.x == applied_.x && want.y == applied_.y) {
    flags |= SWP_NOMOVE;
  } else {
    ownMoves_.Asked({want.x, want.y}, MonotonicNs());
  }
  if (want.width == applied_.width && want.height == applied_.height) {
    flags |= SWP_NOSIZE;
  }
  applied_ = want;
  if (::SetWindowPos(window_, nullptr, want.x, want.y, want.width, want.height, flags) == FALSE) {
    throw RuntimeError("cannot move or size Form1");
  }
}

// A move that answers none of ours was made by someone else: the window stays where it was put,
// and the glide or the drag goes on from there.
void Win32Toolkit::OnMoved(const WINDOWPOS& place) {
  if ((place.flags & SWP_NOMOVE) != 0 || window_ == nullptr) {
    return;
  }
  const PixelSize screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (ownMoves_.Answered({place.x, place.y}, MonotonicNs(), screen,
                         {applied_.width, applied_.height})) {
    return;
  }
  geometry_.PlaceAt(place.x, place.y);
  applied_.x = place.x;
  applied_.y = place.y;
}

WindowHandle Win32Toolkit::hWnd() {
  RequireLoaded();
  // Window handles fit in 32 bits on 64-bit Windows too, which keeps them shareable.
  return static_cast<WindowHandle>(reinterpret_cast<std::intptr_t>(window_));
}

std::int32_t Win32Toolkit::SetWindowPos(WindowHandle window, WindowHandle insertAfter,
                                        std::int32_t x, std::int32_t y, std::int32_t cx,
                                        std::int32_t cy, std::uint32_t flags) {
  return ::SetWindowPos(FromInteger<HWND>(window), FromInteger<HWND>(insertAfter), x, y, cx, cy,
                        flags);
}

void Win32Toolkit::Unload() {
  Close(UnloadMode::FormCode);
}

void Win32Toolkit::Close(UnloadMode mode) {
  if (form_ == nullptr || !unload_.Begin(*form_, mode)) {
    return;
  }
  DestroyForm();
  unload_.Finish();
}

// The window's messages while it goes (a lost capture among them) reach no handler: window_ is
// cleared first.
void Win32Toolkit::DestroyForm() {
  HWND window = window_;
  window_ = nullptr;
  held_ = 0;
  if (window != nullptr) {
    DestroyWindow(window);
  }
}

}  // namespace win32
}  // namespace glider
