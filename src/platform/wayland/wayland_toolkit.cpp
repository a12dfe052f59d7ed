#include "platform/wayland/wayland_toolkit.hpp"

#include "platform/asset_record.hpp"
#include "platform/jpeg_decoder.hpp"
#include "platform/linux_backends.hpp"
#include "platform/policy.hpp"
#include "platform/runtime_error.hpp"

namespace glider::wayland {
namespace {

constexpr int kDoubleClickMs = 400;
constexpr int kDoubleClickPx = 5;

}  // namespace

std::unique_ptr<Backend> CreateWaylandBackend() {
  return std::make_unique<WaylandToolkit>();
}

// One logical pixel is what a pixel of 96 dpi was: the scale makes device pixels smaller, not
// logical ones.
WaylandToolkit::WaylandToolkit()
    : picture_(DecodeJpeg(RecordData(PictureRecord(), "picture"))),
      geometry_(TwipsPerPixel(kDefaultDpi), TwipsPerPixel(kDefaultDpi)),
      doubleClick_(kDoubleClickMs, kDoubleClickPx),
      timer1_(kTimer1IntervalNs) {
  if (connection_.outputs().empty()) {
    throw RuntimeError("the Wayland compositor has no output to show the window on");
  }
  output_ = connection_.outputs().front()->output;
  buffer_ =
      std::make_unique<PictureBuffer>(connection_.shm(), picture_, ScreenOutput()->state.scale);
  connection_.outputChanged = [this](const Output& output) {
    if (output.output == output_) {
      outputNews_ = true;
    }
  };
  connection_.outputRemoved = [this](const Output& output) {
    // The compositor closes a surface whose output goes; until then, the next one is the screen.
    if (output.output == output_) {
      output_ = nullptr;
    }
  };
  window_ = std::make_unique<LayerWindow>(connection_);
  window_->applied = [this](PixelPoint place) { position_.Applied(place); };
  window_->entered = [this](wl_output* output, bool inside) { OnEntered(output, inside); };
  window_->closed = [this] { heard_.push_back({Heard::Kind::Closed, 0, 0, {}}); };
  WatchSeat();
}

WaylandToolkit::~WaylandToolkit() {
  ReleasePointer();
  window_.reset();
  buffer_.reset();
  connection_.outputChanged = nullptr;
  connection_.outputRemoved = nullptr;
}

void WaylandToolkit::RequireLoaded() const {
  if (!window_) {
    throw RuntimeError("Form1 is unloaded");
  }
}

const Output* WaylandToolkit::ScreenOutput() const {
  if (const Output* output = connection_.Find(output_)) {
    return output;
  }
  return connection_.outputs().empty() ? nullptr : connection_.outputs().front().get();
}

PixelSize WaylandToolkit::ScreenSize() const {
  const Output* output = ScreenOutput();
  return output != nullptr ? LogicalSize(output->state) : PixelSize{};
}

float WaylandToolkit::Get(Property property) {
  if (IsFormProperty(property)) {
    RequireLoaded();
  }
  const PixelSize screen = ScreenSize();
  const PixelSize picture = buffer_->surfaceSize();
  return geometry_.Get(property, picture.width, picture.height, screen.width, screen.height);
}

void WaylandToolkit::Let(Property property, float value) {
  RequireLoaded();
  geometry_.Let(property, value);
}

void WaylandToolkit::Apply() {
  if (!window_ || !shown_) {
    return;
  }
  const PixelRect wanted = geometry_.Pixels(0, 0);
  if (wanted == applied_) {
    return;  // a window standing still costs nothing
  }
  window_->Place(wanted);
  applied_ = wanted;
}

WindowHandle WaylandToolkit::hWnd() {
  RequireLoaded();
  return static_cast<WindowHandle>(window_->id());
}

// The overlay layer is above every normal window from the start: nothing to do but say yes.
std::int32_t WaylandToolkit::SetWindowPos(WindowHandle handle, WindowHandle insertAfter,
                                          std::int32_t /*x*/, std::int32_t /*y*/,
                                          std::int32_t /*cx*/, std::int32_t /*cy*/,
                                          std::uint32_t flags) {
  constexpr std::uint32_t kKeepGeometry = user32::SWP_NOMOVE | user32::SWP_NOSIZE;
  if (!window_ || handle != hWnd() || insertAfter != user32::HWND_TOPMOST ||
      (flags & kKeepGeometry) != kKeepGeometry) {
    return 0;
  }
  return 1;
}

void WaylandToolkit::Unload() {
  Close(UnloadMode::FormCode);
}

void WaylandToolkit::Close(UnloadMode mode) {
  if (form_ == nullptr || !unload_.Begin(*form_, mode)) {
    return;
  }
  ReleasePointer();
  window_.reset();
  connection_.Flush();
  unload_.Finish();
}

// The compositor says where the surface is; what follows from it waits for FollowOutput. A layer
// surface stays on the output it is first shown on, its margins counted from that output's
// corner; an output it later enters is one it only overlaps (the overshoot past a shared edge)
// and changes nothing.
void WaylandToolkit::OnEntered(wl_output* output, bool inside) {
  if (!inside || entered_) {
    return;
  }
  entered_ = true;
  if (output != output_) {
    output_ = output;
    outputNews_ = true;
  }
}

// The output's scale may have changed, or the surface is on another output. One picture pixel
// stays on one device pixel: at another scale the picture is attached anew and the window takes
// its new logical size. The first output the compositor names may not be the one the window was
// centred on: it is centred there instead, as it would have been from the start.
void WaylandToolkit::FollowOutput() {
  outputNews_ = false;
  const Output* output = ScreenOutput();
  if (output == nullptr) {
    return;
  }
  if (entered_ && !centredOnEntered_ && shown_) {
    centredOnEntered_ = true;
    if (output->output != centredOn_) {
      const PixelSize screen = ScreenSize();
      geometry_.PlaceAt(Centred(screen.width, geometry_.WidthPixels()),
                        Centred(screen.height, geometry_.HeightPixels()));
    }
  }
  if (output->state.scale != buffer_->scale()) {
    buffer_ = std::make_unique<PictureBuffer>(connection_.shm(), picture_, output->state.scale);
    if (window_ && shown_) {
      const PixelSize size = buffer_->surfaceSize();
      geometry_.Let(Property::FormWidth, PixelsToTwips(size.width, TwipsPerPixel(kDefaultDpi)));
      geometry_.Let(Property::FormHeight, PixelsToTwips(size.height, TwipsPerPixel(kDefaultDpi)));
      applied_ = geometry_.Pixels(0, 0);
      window_->Attach(*buffer_, applied_);
    }
  }
  Apply();
}

}  // namespace glider::wayland
