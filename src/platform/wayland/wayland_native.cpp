#include "platform/wayland/wayland_native.hpp"

#include "platform/asset_record.hpp"
#include "platform/backend_core.hpp"
#include "platform/linux/jpeg_decoder.hpp"
#include "platform/linux/linux_backends.hpp"
#include "platform/policy.hpp"
#include "platform/runtime_error.hpp"

namespace glider::wayland {

std::unique_ptr<Backend> CreateWaylandBackend() {
  return std::make_unique<BackendCore>(std::make_unique<WaylandNative>());
}

WaylandNative::WaylandNative() : picture_(DecodeJpeg(RecordData(PictureRecord(), "picture"))) {
  if (connection_.outputs().empty()) {
    throw RuntimeError("the Wayland compositor has no output to show the window on");
  }
  output_ = connection_.outputs().front()->output;
  buffer_ = std::make_unique<PictureBuffer>(connection_.shm(), picture_, ScaleFor(*ScreenOutput()));
  cursor_ = std::make_unique<PointerCursor>(connection_.compositor(), connection_.shm());
  cursor_->SetScale(ScreenOutput()->state.scale);
  connection_.outputChanged = [this](const Output& output) {
    if (output.output == output_) {
      outputNews_ = true;
    }
    FollowLayout();
  };
  connection_.outputRemoved = [this](const Output& output) {
    // The compositor closes a surface whose output goes; until then, the next one is the screen.
    if (output.output == output_) {
      output_ = nullptr;
    }
    FollowLayout(&output);
  };
  WatchSeats();
}

// A layer surface has no size until its picture is attached, when it is shown.
void WaylandNative::Make(glider::PixelSize /*design*/) {
  window_ = std::make_unique<LayerWindow>(connection_);
  window_->applied = [this](PixelPoint place) {
    for (auto& input : seats_) {
      input->position.Applied(place);
      input->touchPoint.Applied(place);
    }
  };
  window_->committed = [this](PixelPoint place) {
    for (auto& input : seats_) {
      input->position.Committed(place);
    }
  };
  window_->scaleNews = [this] { outputNews_ = true; };
  window_->entered = [this](wl_output* output, bool inside) { OnEntered(output, inside); };
  window_->closed = [this] { pending_.push_back({PendingInput::Kind::Closed, 0, 0, {}}); };
  window_->shown = [this] { pending_.push_back({PendingInput::Kind::Shown, 0, 0, {}}); };
}

WaylandNative::~WaylandNative() {
  ReleaseSeats();
  window_.reset();
  buffer_.reset();
  retired_.reset();
  cursor_.reset();
  connection_.outputChanged = nullptr;
  connection_.outputRemoved = nullptr;
}

const Output* WaylandNative::ScreenOutput() const {
  if (const Output* output = connection_.Find(output_)) {
    return output;
  }
  return connection_.outputs().empty() ? nullptr : connection_.outputs().front().get();
}

// Where xdg-output tells no place (it is not offered), the screen alone.
std::vector<PixelRect> WaylandNative::Layout(const Output* gone) const {
  const Output* screen = ScreenOutput();
  if (screen == nullptr || screen == gone) {
    return {};
  }
  const PixelPoint origin = screen->state.place.value_or(PixelPoint{});
  std::vector<PixelRect> layout;
  for (const auto& output : connection_.outputs()) {
    if (output.get() == gone || (output.get() != screen && !output->state.place)) {
      continue;
    }
    const PixelPoint place = output->state.place.value_or(PixelPoint{});
    const glider::PixelSize size = LogicalSize(output->state);
    layout.push_back({place.x - origin.x, place.y - origin.y, size.width, size.height});
  }
  return layout;
}

// Only data: safe from inside the connection's listeners.
void WaylandNative::FollowLayout(const Output* gone) {
  const std::vector<PixelRect> layout = Layout(gone);
  for (auto& input : seats_) {
    input->position.Bounds(layout);
  }
}

PixelRect WaylandNative::Screen() {
  const Output* output = ScreenOutput();
  const glider::PixelSize size =
      output != nullptr ? LogicalSize(output->state) : glider::PixelSize{};
  return {0, 0, size.width, size.height};
}

// One logical pixel is what a pixel of 96 dpi was: the scale makes device pixels smaller, not
// logical ones.
PixelTwips WaylandNative::PixelSize() {
  return {TwipsPerPixel(kDefaultDpi), TwipsPerPixel(kDefaultDpi)};
}

WindowHandle WaylandNative::Handle() {
  return window_ ? static_cast<WindowHandle>(window_->id()) : 0;
}

void WaylandNative::Show(const PixelRect& rect) {
  centredOn_ = output_;
  window_->Show(rect, *buffer_);
  Attached();
}

void WaylandNative::Place(const PixelRect& rect) {
  if (bufferNew_) {
    window_->Attach(*buffer_, rect);
    Attached();
  } else {
    window_->Place(rect);
  }
}

void WaylandNative::Attached() {
  bufferNew_ = false;
  retired_.reset();
}

// What the compositor does not take now is dropped with the connection: the close must not wait
// on a compositor that does not read.
void WaylandNative::Destroy() {
  ReleaseSeats();
  window_.reset();
  connection_.FlushWhatFits();
}

// The compositor says where the surface is; what follows from it waits for FollowOutput. A layer
// surface stays on the output it is first shown on, its margins counted from that output's
// corner; an output it later enters is one it only overlaps (the overshoot past a shared edge)
// and changes nothing.
void WaylandNative::OnEntered(wl_output* output, bool inside) {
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
// stays on one device pixel: at another scale the picture is attached anew, with the core's next
// place, and the window takes its new logical size. The first output the compositor names may
// not be the one the window was centred on (an enter comes only once the surface is shown).
void WaylandNative::FollowOutput() {
  outputNews_ = false;
  const Output* output = ScreenOutput();
  if (output == nullptr) {
    return;
  }
  FollowLayout();
  if (cursor_->SetScale(output->state.scale)) {
    for (auto& input : seats_) {
      if (input->buttons.Inside()) {
        cursor_->Enter(input->pointer, input->enterSerial);
      }
    }
  }
  ScreenChange change{.pixel = PixelSize()};
  const SurfaceScale scale = ScaleFor(*output);
  if (scale != buffer_->scale()) {
    if (!retired_) {  // the one attached now stays until the new one replaces it
      retired_ = std::move(buffer_);
    }
    buffer_ = std::make_unique<PictureBuffer>(connection_.shm(), picture_, scale);
    bufferNew_ = true;
    change.window = buffer_->opaqueSize();
  }
  if (entered_ && !centredOnEntered_) {
    centredOnEntered_ = true;
    change.firstSeenElsewhere = output->output != centredOn_;
  }
  Core()->ScreenChanged(change);
}

// The compositor's preferred scale for the surface where it sends one, else what the output
// says (output_size.hpp).
SurfaceScale WaylandNative::ScaleFor(const Output& output) const {
  return ChooseScale(output.state, window_ ? window_->preferredScale() : std::nullopt,
                     connection_.viewporter() != nullptr);
}

}  // namespace glider::wayland
