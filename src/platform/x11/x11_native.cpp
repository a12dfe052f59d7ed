/*
 * Wraps the Xlib operations in the core and passes the core's calls on to one window, which exists
 * only from Make to Destroy. Show, Place and KeepAbove use it unchecked, so Make comes first.
 * Pixel size and click limits come from a kept copy of the settings.
 */
#include "platform/x11/x11_native.hpp"

#include "platform/asset_record.hpp"
#include "platform/backend_core.hpp"
#include "platform/icon_file.hpp"
#include "platform/linux/jpeg_decoder.hpp"
#include "platform/linux/linux_backends.hpp"
#include "platform/policy.hpp"

namespace glider::x11 {

std::unique_ptr<Backend> CreateX11Backend() {
  return std::make_unique<BackendCore>(std::make_unique<X11Native>());
}

// Members are built in the header's order: the connection first, as the screen, settings and
// picture need it.
X11Native::X11Native()
    : screen_(connection_),
      settings_(ReadDesktopSettings(connection_)),
      picture_(connection_, DecodeJpeg(RecordData(PictureRecord(), "picture"))),
      icon_(ReadIcon(RecordData(IconRecord(), "icon"))) {
  WatchScreenSaver();
}

// Load gives it the picture's size before it is shown.
void X11Native::Make(glider::PixelSize design) {
  window_ = std::make_unique<FormWindow>(connection_, design.width, design.height,
                                         picture_.pixmap(), icon_);
}

// One dpi serves both axes: at 96 dpi, 1440 / 96 = 15 twips each.
PixelTwips X11Native::PixelSize() {
  return {TwipsPerPixel(settings_.dpi), TwipsPerPixel(settings_.dpi)};
}

std::optional<DoubleClickLimits> X11Native::Clicks() {
  return DoubleClickLimits{settings_.doubleClickMs, settings_.doubleClickPx};
}

// 0 before Make and after Destroy.
WindowHandle X11Native::Handle() {
  return window_ ? static_cast<WindowHandle>(window_->id()) : 0;
}

void X11Native::Show(const PixelRect& rect) {
  // Before the map, so the window does not first appear at an older place.
  window_->Configure(rect);
  window_->Show();
}

void X11Native::Place(const PixelRect& rect) {
  window_->Configure(rect);
}

bool X11Native::KeepAbove() {
  window_->KeepAbove();
  // Fixed: it does not tell whether the manager complied.
  return true;
}

void X11Native::Destroy() {
  window_.reset();
  // Xlib buffers requests; unflushed, the window's last ones could wait while the connection stays
  // open.
  XFlush(connection_.display());
}

// New resources or XSETTINGS: the double-click's limits and the screen's resolution.
void X11Native::ApplySettings() {
  settings_ = ReadDesktopSettings(connection_);
  // After the new copy is stored, since PixelSize and Clicks read it.
  Core()->ScreenChanged({.pixel = PixelSize(), .clicks = Clicks()});
}

}  // namespace glider::x11
