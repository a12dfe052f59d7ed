#include "platform/x11/x11_toolkit.hpp"

#include <sys/signalfd.h>
#include <unistd.h>
#include <csignal>

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/asset_record.hpp"
#include "platform/icon_file.hpp"
#include "platform/runtime_error.hpp"
#include "platform/x11/jpeg_decoder.hpp"
#include "platform/x11/picture_pixmap.hpp"

namespace glider {

std::unique_ptr<Backend> CreateBackend() {
  return std::make_unique<x11::X11Toolkit>();
}

void ReportRunTimeError(const std::string& message) {
  std::fprintf(stderr, "glider: %s\n", message.c_str());
}

namespace x11 {
namespace {

constexpr float kTwipsPerInch = 1440.0F;
// Form1's client area before Load gives it the picture's size; never seen on the screen.
constexpr float kDesignWidth = 9810.0F;
constexpr float kDesignHeight = 7635.0F;
constexpr std::int64_t kTimer1IntervalNs = 10'000'000;

// A close request from outside: the same unload as the program's own.
int OpenSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  sigprocmask(SIG_BLOCK, &set, nullptr);
  const int fd = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
  if (fd < 0) {
    throw RuntimeError("cannot watch for signals");
  }
  return fd;
}

}  // namespace

X11Toolkit::X11Toolkit()
    : settings_(ReadDesktopSettings(connection_)),
      screen_(connection_),
      twipsPerPixelX_(static_cast<float>(kTwipsPerInch / settings_.dpi)),
      twipsPerPixelY_(twipsPerPixelX_),
      width_(kDesignWidth),
      height_(kDesignHeight),
      doubleClick_(settings_.doubleClickMs, settings_.doubleClickPx),
      timer1_(kTimer1IntervalNs) {
  Bitmap picture = DecodeJpeg(RecordData(PictureRecord(), "picture"));
  const Bitmap icon = ReadIcon(RecordData(IconRecord(), "icon"));
  pictureWidth_ = picture.width;
  pictureHeight_ = picture.height;
  picture_ = UploadPixmap(connection_, picture);
  window_ = std::make_unique<FormWindow>(
      connection_, ToPixels(width_, twipsPerPixelX_, "Form1.Width"),
      ToPixels(height_, twipsPerPixelY_, "Form1.Height"), picture_, icon);
  signals_ = OpenSignals();
}

X11Toolkit::~X11Toolkit() {
  window_.reset();
  if (picture_ != 0) {
    XFreePixmap(connection_.display(), picture_);
  }
  if (signals_ >= 0) {
    close(signals_);
  }
}

void X11Toolkit::RequireLoaded() const {
  if (!window_) {
    throw RuntimeError("Form1 is unloaded");
  }
}

FormWindow& X11Toolkit::window() {
  RequireLoaded();
  return *window_;
}

// X coordinates and sizes are 16-bit on the wire; a value outside them is no position at all.
int X11Toolkit::ToPixels(float twips, float twipsPerPixel, const char* property) const {
  const double pixels = std::round(static_cast<double>(twips) / twipsPerPixel);
  if (!(pixels >= -32768.0 && pixels <= 32767.0)) {
    throw RuntimeError(std::string("invalid value for ") + property);
  }
  return static_cast<int>(pixels);
}

float X11Toolkit::Get(Property property) {
  const Area& area = screen_.primary();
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
      return static_cast<float>(area.width) * twipsPerPixelX_;
    case Property::ScreenHeight:
      return static_cast<float>(area.height) * twipsPerPixelY_;
    case Property::ScreenTwipsPerPixelX:
      return twipsPerPixelX_;
    case Property::ScreenTwipsPerPixelY:
      return twipsPerPixelY_;
  }
  throw RuntimeError("no such property");
}

void X11Toolkit::Let(Property property, float value) {
  FormWindow& form = window();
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
      const int pixels = ToPixels(value, across ? twipsPerPixelX_ : twipsPerPixelY_,
                                  across ? "Form1.Width" : "Form1.Height");
      if (pixels < 1) {
        throw RuntimeError(std::string("invalid value for ") +
                           (across ? "Form1.Width" : "Form1.Height"));
      }
      (across ? width_ : height_) = value;
      form.Resize(ToPixels(width_, twipsPerPixelX_, "Form1.Width"),
                  ToPixels(height_, twipsPerPixelY_, "Form1.Height"));
      return;
    }
    default:
      throw RuntimeError("the property is read-only");
  }
}

// A write that leaves the window where it is needs no request: a window standing still costs
// nothing.
void X11Toolkit::MoveWindow() {
  const Area& area = screen_.primary();
  const int x = area.x + ToPixels(left_, twipsPerPixelX_, "Form1.Left");
  const int y = area.y + ToPixels(top_, twipsPerPixelY_, "Form1.Top");
  if (x == requestedX_ && y == requestedY_) {
    return;
  }
  FormWindow& form = window();
  if (reportingMoves_) {
    form.ReportMoves(false);
    reportingMoves_ = false;
  }
  form.Move(x, y);
  requestedX_ = x;
  requestedY_ = y;
  lastMoveNs_ = MonotonicNow();
}

// Pointer positions from the root position and the model, so a move always sees the window where
// the program last put it, whatever the server has not yet carried out.
float X11Toolkit::PointerX(int rootX) const {
  return static_cast<float>((rootX - screen_.primary().x) * static_cast<double>(twipsPerPixelX_) -
                            left_);
}

float X11Toolkit::PointerY(int rootY) const {
  return static_cast<float>((rootY - screen_.primary().y) * static_cast<double>(twipsPerPixelY_) -
                            top_);
}

WindowHandle X11Toolkit::hWnd() {
  return static_cast<WindowHandle>(window().id());
}

std::int32_t X11Toolkit::SetWindowPos(WindowHandle handle, WindowHandle insertAfter,
                                      std::int32_t /*x*/, std::int32_t /*y*/, std::int32_t /*cx*/,
                                      std::int32_t /*cy*/, std::uint32_t flags) {
  constexpr std::uint32_t kKeepGeometry = user32::SWP_NOMOVE | user32::SWP_NOSIZE;
  if (!window_ || handle != hWnd() || insertAfter != user32::HWND_TOPMOST ||
      (flags & kKeepGeometry) != kKeepGeometry) {
    return 0;
  }
  window_->KeepAbove();
  return 1;
}

void X11Toolkit::Unload() {
  Close(UnloadMode::FormCode);
}

void X11Toolkit::Close(UnloadMode mode) {
  if (form_ == nullptr || !unload_.Begin(*form_, mode)) {
    return;
  }
  window_.reset();
  XFlush(connection_.display());
  unload_.Finish();
}

}  // namespace x11
}  // namespace glider
