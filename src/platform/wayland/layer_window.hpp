// Form1 as a layer surface: on the overlay layer, above every normal window, anchored to the
// output's top-left corner with Left and Top as its margins, an exclusive zone of -1 so that
// panels' zones do not shift it, and no keyboard focus ever. A layer surface has no frame and no
// task-bar entry, and none exists to carry a window icon, so the built-in icon is not shown here.
//
// Every commit is followed by a sync; its answer tells that the compositor has applied that
// place, which the pointer's position is measured against (pointer_position.hpp). Every commit
// also asks for a frame callback unless one asked before is still awaited: the compositor sends
// it once it has shown the surface, and none while it shows nothing of it (the output off, the
// session locked), which is how the backend knows that it cannot be seen. Only one is awaited at
// a time: a compositor answers every one asked so far when it shows the surface, so the oldest
// tells as much as all of them, and the one awaited while the window rests is the one that says
// it is shown again.
//
// The picture is attached once at the first show and again only when the output's scale
// changes. Where the compositor offers fractional-scale and viewporter, the surface hears its
// preferred scale and a fractional one is shown through a viewport.
//
// A compositor that closes the surface before its first configure has refused it: Show raises
// the run-time error that says so.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <functional>
#include <list>
#include <optional>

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
  // Moves it: one commit. Its size is the picture's surface (with the padding), not the
  // place's, which is the picture's own.
  void Place(const PixelRect& place);
  // The picture anew, at another scale, with the place and size that go with it: one commit.
  void Attach(const PictureBuffer& picture, const PixelRect& place);

  // The compositor has applied a place of ours.
  std::function<void(PixelPoint)> applied;
  // The surface is now shown on `output` (inside true), or no longer (false).
  std::function<void(wl_output*, bool inside)> entered;
  // The compositor took the surface away for good (its output went, or it was closed).
  std::function<void()> closed;
  // A commit of ours asked for `place`.
  std::function<void(PixelPoint)> committed;
  // The compositor's preferred scale for the surface, in 120ths, came or changed.
  std::function<void()> scaleNews;
  // The compositor has shown a commit of ours: a frame callback came.
  std::function<void()> shown;
  // Since when (the monotonic clock, ns) a commit of ours has waited to be shown; nothing when
  // the compositor has shown every one.
  std::optional<std::int64_t> unshownSince() const { return unshownSince_; }
  // The last preferred scale the compositor sent, where it sends one.
  std::optional<int> preferredScale() const { return preferred120_; }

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
  static void OnFrame(void* data, wl_callback* callback, std::uint32_t time);
  void SetPlace(const PixelRect& place);
  void Commit(PixelPoint place);

  Connection& connection_;
  wl_surface* surface_ = nullptr;
  zwlr_layer_surface_v1* layer_ = nullptr;
  wp_fractional_scale_v1* fractionalScale_ = nullptr;
  wp_viewport* viewport_ = nullptr;
  std::optional<int> preferred120_;
  bool configured_ = false;
  bool shown_ = false;
  bool closed_ = false;
  PixelRect place_;
  PixelSize size_;  // the surface's, as last set
  std::list<PendingSync> syncs_;
  wl_callback* frame_ = nullptr;  // the frame callback awaited
  std::optional<std::int64_t> unshownSince_;
};

}  // namespace glider::wayland
