// Form1 as a layer surface: on the overlay layer, above every normal window, anchored to the
// output's top-left corner with Left and Top as its margins, an exclusive zone of -1 so that
// panels' zones do not shift it, and no keyboard focus ever. A layer surface has no frame and no
// task-bar entry, and none exists to carry a window icon, so the built-in icon is not shown here.
//
// Every commit is followed by a sync; its answer tells that the compositor has applied that
// place, which the pointer's position is measured against (pointer_position.hpp). The picture is
// attached once at the first show and again only when the output's scale changes.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <functional>
#include <list>

#include "platform/form_geometry.hpp"
#include "platform/wayland/connection.hpp"
#include "platform/wayland/picture_buffer.hpp"

namespace glider::wayland {

class LayerWindow {
 public:
  // Made, not yet shown.
  explicit LayerWindow(Connection& connection);
  ~LayerWindow();
  LayerWindow(const LayerWindow&) = delete;
  LayerWindow& operator=(const LayerWindow&) = delete;

  wl_surface* surface() const { return surface_; }
  std::uint32_t id() const { return wl_proxy_get_id(reinterpret_cast<wl_proxy*>(surface_)); }

  // Maps it at `place` (logical pixels from the output's corner) with the picture.
  void Show(const PixelRect& place, const PictureBuffer& picture);
  // Moves or resizes it: one commit.
  void Place(const PixelRect& place);
  // The picture anew, at another scale, with the place and size that go with it: one commit.
  void Attach(const PictureBuffer& picture, const PixelRect& place);

  // The compositor has applied a place of ours.
  std::function<void(PixelPoint)> applied;
  // The surface is now shown on `output` (inside true), or no longer (false).
  std::function<void(wl_output*, bool inside)> entered;
  // The compositor took the surface away for good (its output went, or it was closed).
  std::function<void()> closed;

 private:
  struct PendingSync {
    LayerWindow* window;
    PixelPoint place;
    wl_callback* callback;
  };
  static void OnConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial,
                          std::uint32_t width, std::uint32_t height);
  static void OnClosed(void* data, zwlr_layer_surface_v1* layer);
  static void OnEnter(void* data, wl_surface* surface, wl_output* output);
  static void OnLeave(void* data, wl_surface* surface, wl_output* output);
  static void OnSynced(void* data, wl_callback* callback, std::uint32_t time);
  void SetPlace(const PixelRect& place);
  void Commit(PixelPoint place);

  Connection& connection_;
  wl_surface* surface_ = nullptr;
  zwlr_layer_surface_v1* layer_ = nullptr;
  bool configured_ = false;
  bool shown_ = false;
  bool closed_ = false;
  PixelRect place_;
  std::list<PendingSync> syncs_;
};

}  // namespace glider::wayland
