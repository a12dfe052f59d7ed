#include "platform/wayland/layer_window.hpp"

#include <cstdint>

#include "platform/posix/tick_clock.hpp"
#include "platform/runtime_error.hpp"

namespace glider::wayland {
namespace {

constexpr char kNamespace[] = "glider";
// Set_buffer_scale came with version 3 of wl_surface.
constexpr std::uint32_t kBufferScaleVersion = 3;

}  // namespace

LayerWindow::LayerWindow(Connection& connection) : connection_(connection) {
  surface_ = wl_compositor_create_surface(connection_.compositor());
  static constexpr wl_surface_listener kSurfaceListener = {
      .enter = OnEnter,
      .leave = OnLeave,
  };
  wl_surface_add_listener(surface_, &kSurfaceListener, this);
  // No output named: the compositor puts it where it puts new windows, and tells by enter.
  layer_ = zwlr_layer_shell_v1_get_layer_surface(connection_.layerShell(), surface_, nullptr,
                                                 ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, kNamespace);
  static constexpr zwlr_layer_surface_v1_listener kLayerListener = {
      .configure = OnConfigure,
      .closed = OnClosed,
  };
  zwlr_layer_surface_v1_add_listener(layer_, &kLayerListener, this);
  zwlr_layer_surface_v1_set_anchor(
      layer_, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
  zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
  zwlr_layer_surface_v1_set_keyboard_interactivity(layer_, 0);
  if (connection_.viewporter() != nullptr) {
    viewport_ = wp_viewporter_get_viewport(connection_.viewporter(), surface_);
    if (connection_.fractionalScales() != nullptr) {
      fractionalScale_ = wp_fractional_scale_manager_v1_get_fractional_scale(
          connection_.fractionalScales(), surface_);
      static constexpr wp_fractional_scale_v1_listener kScaleListener = {
          .preferred_scale =
              [](void* data, wp_fractional_scale_v1* /*scale*/, std::uint32_t per120) {
                auto& window = *static_cast<LayerWindow*>(data);
                window.preferred120_ = static_cast<int>(per120);
                if (window.scaleNews) {
                  window.scaleNews();
                }
              },
      };
      wp_fractional_scale_v1_add_listener(fractionalScale_, &kScaleListener, this);
    }
  }
}

LayerWindow::~LayerWindow() {
  if (frame_ != nullptr) {
    wl_callback_destroy(frame_);
  }
  for (PendingSync& sync : syncs_) {
    wl_callback_destroy(sync.callback);
  }
  if (fractionalScale_ != nullptr) {
    wp_fractional_scale_v1_destroy(fractionalScale_);
  }
  if (viewport_ != nullptr) {
    wp_viewport_destroy(viewport_);
  }
  zwlr_layer_surface_v1_destroy(layer_);
  wl_surface_destroy(surface_);
}

void LayerWindow::Show(const PixelRect& place, const PictureBuffer& picture) {
  place_ = place;
  size_ = picture.surfaceSize();
  zwlr_layer_surface_v1_set_size(layer_, static_cast<std::uint32_t>(size_.width),
                                 static_cast<std::uint32_t>(size_.height));
  zwlr_layer_surface_v1_set_margin(layer_, place.y, 0, 0, place.x);
  // The first commit carries no buffer; the compositor answers with a configure, which must be
  // acknowledged before the picture may be attached.
  wl_surface_commit(surface_);
  while (!configured_ && !closed_) {
    connection_.Roundtrip();
  }
  if (!configured_) {
    throw RuntimeError("the Wayland compositor refused the window's layer surface");
  }
  shown_ = true;
  Attach(picture, place);
}

void LayerWindow::Attach(const PictureBuffer& picture, const PixelRect& place) {
  SetPlace(place);
  if (picture.surfaceSize().width != size_.width || picture.surfaceSize().height != size_.height) {
    size_ = picture.surfaceSize();
    zwlr_layer_surface_v1_set_size(layer_, static_cast<std::uint32_t>(size_.width),
                                   static_cast<std::uint32_t>(size_.height));
  }
  if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface_)) >= kBufferScaleVersion) {
    wl_surface_set_buffer_scale(surface_, picture.bufferScale());
  }
  if (viewport_ != nullptr) {
    // Shown at its size in logical pixels at a fractional scale; else as the buffer scale says.
    const bool fractional = picture.scale().viewport;
    wp_viewport_set_destination(viewport_, fractional ? picture.surfaceSize().width : -1,
                                fractional ? picture.surfaceSize().height : -1);
  }
  // The picture has no transparent pixel: the compositor need not blend it, only the margin.
  // And only the picture takes the pointer: a press on the padding goes to what is below.
  wl_region* opaque = wl_compositor_create_region(connection_.compositor());
  wl_region_add(opaque, 0, 0, picture.opaqueSize().width, picture.opaqueSize().height);
  wl_surface_set_opaque_region(surface_, opaque);
  wl_surface_set_input_region(surface_, opaque);
  wl_region_destroy(opaque);
  wl_surface_attach(surface_, picture.buffer(), 0, 0);
  wl_surface_damage(surface_, 0, 0, INT32_MAX, INT32_MAX);
  Commit({place_.x, place_.y});
}

void LayerWindow::Place(const PixelRect& place) {
  SetPlace(place);
  Commit({place.x, place.y});
}

void LayerWindow::SetPlace(const PixelRect& place) {
  if (place.x != place_.x || place.y != place_.y) {
    zwlr_layer_surface_v1_set_margin(layer_, place.y, 0, 0, place.x);
  }
  place_ = place;
}

// The frame callback is asked for before the commit: it is part of what the commit applies.
void LayerWindow::Commit(PixelPoint place) {
  if (frame_ == nullptr) {
    static constexpr wl_callback_listener kFrameListener = {.done = OnFrame};
    frame_ = wl_surface_frame(surface_);
    wl_callback_add_listener(frame_, &kFrameListener, this);
    unshownSince_ = MonotonicNow();
  }
  wl_surface_commit(surface_);
  if (committed) {
    committed(place);
  }
  static constexpr wl_callback_listener kSyncListener = {.done = OnSynced};
  PendingSync& sync = syncs_.emplace_back(PendingSync{this, place, nullptr});
  sync.callback = wl_display_sync(connection_.display());
  wl_callback_add_listener(sync.callback, &kSyncListener, &sync);
}

void LayerWindow::OnSynced(void* data, wl_callback* callback, std::uint32_t /*time*/) {
  auto& sync = *static_cast<PendingSync*>(data);
  LayerWindow& window = *sync.window;
  const PixelPoint place = sync.place;
  wl_callback_destroy(callback);
  // Answers come in the order of the commits: this one is the oldest still waiting.
  window.syncs_.pop_front();
  if (window.applied) {
    window.applied(place);
  }
}

void LayerWindow::OnFrame(void* data, wl_callback* callback, std::uint32_t /*time*/) {
  auto& window = *static_cast<LayerWindow*>(data);
  wl_callback_destroy(callback);
  window.frame_ = nullptr;
  window.unshownSince_.reset();
  if (window.shown) {
    window.shown();
  }
}

// sway sends one after every commit that moves the surface. The size is ours to choose and stays
// the picture's; the acknowledgement goes with the next commit, so answering costs no commit.
void LayerWindow::OnConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial,
                              std::uint32_t /*width*/, std::uint32_t /*height*/) {
  zwlr_layer_surface_v1_ack_configure(layer, serial);
  static_cast<LayerWindow*>(data)->configured_ = true;
}

void LayerWindow::OnClosed(void* data, zwlr_layer_surface_v1* /*layer*/) {
  auto& window = *static_cast<LayerWindow*>(data);
  window.closed_ = true;
  if (window.closed && window.configured_) {  // before, Show says it was refused
    window.closed();
  }
}

void LayerWindow::OnEnter(void* data, wl_surface* /*surface*/, wl_output* output) {
  auto& window = *static_cast<LayerWindow*>(data);
  if (window.entered) {
    window.entered(output, true);
  }
}

void LayerWindow::OnLeave(void* data, wl_surface* /*surface*/, wl_output* output) {
  auto& window = *static_cast<LayerWindow*>(data);
  if (window.entered) {
    window.entered(output, false);
  }
}

}  // namespace glider::wayland
