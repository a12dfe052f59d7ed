/*
 * Loads the picture and icon into a window and maps the form's properties onto it through a
 * geometry model in twips. Reads and writes touch only that model, and ApplyGeometry later turns
 * the difference from the last requested rectangle into one request. A null window pointer is the
 * unloaded state, which Close brings about and the other methods test for.
 */
#include "platform/x11/x11_toolkit.hpp"

#include <string>

#include "platform/asset_record.hpp"
#include "platform/icon_file.hpp"
#include "platform/jpeg_decoder.hpp"
#include "platform/linux_backends.hpp"
#include "platform/policy.hpp"
#include "platform/runtime_error.hpp"
#include "platform/x11/picture_pixmap.hpp"

namespace glider::x11 {

std::unique_ptr<Backend> CreateX11Backend() {
  return std::make_unique<X11Toolkit>();
}

X11Toolkit::X11Toolkit()
    : screen_(connection_),
      settings_(ReadDesktopSettings(connection_)),
      geometry_(TwipsPerPixel(settings_.dpi), TwipsPerPixel(settings_.dpi)),
      doubleClick_(settings_.doubleClickMs, settings_.doubleClickPx),
      timer1_(kTimer1IntervalNs) {
  Bitmap picture = DecodeJpeg(RecordData(PictureRecord(), "picture"));
  const Bitmap icon = ReadIcon(RecordData(IconRecord(), "icon"));
  pictureWidth_ = picture.width;
  pictureHeight_ = picture.height;
  picture_ = UploadPixmap(connection_, picture);
  applied_ = geometry_.Pixels(0, 0);
  window_ =
      std::make_unique<FormWindow>(connection_, applied_.width, applied_.height, picture_, icon);
}

// The window was built with the pixmap, so it goes first. The connection is still open here
// because members are destroyed after this body.
X11Toolkit::~X11Toolkit() {
  window_.reset();
  if (picture_ != 0) {
    XFreePixmap(connection_.display(), picture_);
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
  // Picture and screen values stay readable after the unload; only the form's own properties throw
  // then.
  if (IsFormProperty(property)) {
    RequireLoaded();
  }
  const Area& area = screen_.primary();
  return geometry_.Get(property, pictureWidth_, pictureHeight_, area.width, area.height);
}

void X11Toolkit::Let(Property property, float value) {
  RequireLoaded();
  geometry_.Let(property, value);
}

// A handler that leaves the window where it is costs no request at all.
void X11Toolkit::ApplyGeometry() {
  // During another client's grab the writes stay in the model and applied_ is left alone, so the
  // two may differ until a later call.
  if (!window_ || othersGrab_) {
    return;
  }
  const Area& area = screen_.primary();
  const PixelRect wanted = geometry_.Pixels(area.x, area.y);
  if (wanted == applied_) {
    return;
  }
  window_->Configure(wanted);
  applied_ = wanted;
  // Recorded relative to the primary monitor: with its left edge at 1920, a move to root x 2000 is
  // noted as 80.
  ownMoves_.Asked({wanted.x - area.x, wanted.y - area.y}, MonotonicNow());
}

// New resources or XSETTINGS: the double-click's limits and the screen's resolution. The window
// keeps its place and size in pixels.
void X11Toolkit::ApplySettings() {
  settings_ = ReadDesktopSettings(connection_);
  doubleClick_.SetLimits(settings_.doubleClickMs, settings_.doubleClickPx);
  geometry_.SetPixelSize(TwipsPerPixel(settings_.dpi), TwipsPerPixel(settings_.dpi));
}

WindowHandle X11Toolkit::hWnd() {
  return static_cast<WindowHandle>(window().id());
}

std::int32_t X11Toolkit::SetWindowPos(WindowHandle handle, WindowHandle insertAfter,
                                      std::int32_t /*x*/, std::int32_t /*y*/, std::int32_t /*cx*/,
                                      std::int32_t /*cy*/, std::uint32_t flags) {
  constexpr std::uint32_t kKeepGeometry = user32::SWP_NOMOVE | user32::SWP_NOSIZE;
  // The null test comes first because hWnd() throws once the window is gone. Either keep flag
  // alone fails the mask test and returns 0.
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
  // Xlib buffers requests, so this sends out what the window's destruction queued before the
  // unload is finished.
  XFlush(connection_.display());
  unload_.Finish();
}

}  // namespace glider::x11
