#include "platform/x11/x11_toolkit.hpp"

#include <sys/signalfd.h>
#include <unistd.h>
#include <csignal>

#include <string>

#include "platform/asset_record.hpp"
#include "platform/icon_file.hpp"
#include "platform/jpeg_decoder.hpp"
#include "platform/linux_backends.hpp"
#include "platform/runtime_error.hpp"
#include "platform/x11/picture_pixmap.hpp"

namespace glider {
namespace x11 {

std::unique_ptr<Backend> CreateX11Backend() {
  return std::make_unique<X11Toolkit>();
}

namespace {

constexpr float kTwipsPerInch = 1440.0F;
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
      geometry_(static_cast<float>(kTwipsPerInch / settings_.dpi),
                static_cast<float>(kTwipsPerInch / settings_.dpi)),
      doubleClick_(settings_.doubleClickMs, settings_.doubleClickPx),
      timer1_(kTimer1IntervalNs) {
  Bitmap picture = DecodeJpeg(RecordData(PictureRecord(), "picture"));
  const Bitmap icon = ReadIcon(RecordData(IconRecord(), "icon"));
  pictureWidth_ = picture.width;
  pictureHeight_ = picture.height;
  picture_ = UploadPixmap(connection_, picture);
  window_ = std::make_unique<FormWindow>(connection_, geometry_.WidthPixels(),
                                         geometry_.HeightPixels(), picture_, icon);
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

float X11Toolkit::Get(Property property) {
  if (IsFormProperty(property)) {
    RequireLoaded();
  }
  const Area& area = screen_.primary();
  return geometry_.Get(property, pictureWidth_, pictureHeight_, area.width, area.height);
}

void X11Toolkit::Let(Property property, float value) {
  FormWindow& form = window();
  geometry_.Let(property, value);
  if (property == Property::FormLeft || property == Property::FormTop) {
    MoveWindow();
  } else {
    form.Resize(geometry_.WidthPixels(), geometry_.HeightPixels());
  }
}

// A write that leaves the window where it is needs no request: a window standing still costs
// nothing.
void X11Toolkit::MoveWindow() {
  const Area& area = screen_.primary();
  const int x = area.x + geometry_.LeftPixels();
  const int y = area.y + geometry_.TopPixels();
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
