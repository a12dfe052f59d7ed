/*
 * Connects to the Wayland compositor, binds the globals it announces and keeps the seats and
 * outputs in step as they come and go. The constructor takes two round trips: the first brings the
 * announcements to OnGlobal, the second the outputs' first reports. Those reports gather in an
 * output's `pending` and become its `state` at a done. Seats announced early wait unbound until
 * Seats() is first called; later ones are bound on arrival and handed to seatAdded. Release takes
 * everything down again, for the destructor and for a constructor that fails halfway.
 */
#include "platform/wayland/connection.hpp"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "platform/linux/wayland_start.hpp"
#include "platform/runtime_error.hpp"

namespace glider::wayland {
namespace {

// Versions we speak: enough for buffer scale (compositor 4), seat and pointer frames (seat 5),
// the output's done, scale and release (output 3) and xdg-output's logical size (2, where done
// moved to wl_output).
constexpr std::uint32_t kCompositorVersion = 4;
constexpr std::uint32_t kSeatVersion = 5;
constexpr std::uint32_t kOutputVersion = 3;
constexpr std::uint32_t kXdgOutputVersion = 2;

// Binds at the lower of the two versions: more than the compositor offers is a protocol error, and
// more than we want could bring events our listeners have no handler for. An output offered at 4
// is bound at 3, one offered at 2 stays at 2. The cast is unchecked, so T must match `interface`.
template <typename T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface,
        std::uint32_t offered, std::uint32_t wanted) {
  return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

Output& OutputOf(void* data) {
  return *static_cast<Output*>(data);
}

void OnGeometry(void* data, wl_output* /*output*/, std::int32_t /*x*/, std::int32_t /*y*/,
                std::int32_t /*widthMm*/, std::int32_t /*heightMm*/, std::int32_t /*subpixel*/,
                const char* /*make*/, const char* /*model*/, std::int32_t transform) {
  OutputOf(data).pending.transform = transform;
}
void OnMode(void* data, wl_output* /*output*/, std::uint32_t flags, std::int32_t width,
            std::int32_t height, std::int32_t /*refresh*/) {
  // A compositor may report modes the output merely supports; only the current one gives its size.
  if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) {
    OutputOf(data).pending.modeWidth = width;
    OutputOf(data).pending.modeHeight = height;
  }
}
void OnScale(void* data, wl_output* /*output*/, std::int32_t factor) {
  OutputOf(data).pending.scale = factor;
}
// Name and description events start with version 4 of wl_output, above kOutputVersion; the
// handlers fill the listener's slots.
void OnOutputName(void* /*data*/, wl_output* /*output*/, const char* /*name*/) {}
void OnOutputDescription(void* /*data*/, wl_output* /*output*/, const char* /*text*/) {}
// What came since the last done is the output's new state.
void OnDone(void* data, wl_output* /*output*/) {
  Output& output = OutputOf(data);
  // Copied, not moved or reset: a later batch that reports only a new scale keeps the mode and
  // logical size heard before.
  output.state = output.pending;
  // Empty during the constructor, since no caller can have set it yet; the first states are read
  // through outputs() instead. Calling an empty std::function would throw through the C library.
  if (output.connection->outputChanged) {
    output.connection->outputChanged(output);
  }
}

// The client library keeps the pointer to a listener, not a copy, so the table needs static
// storage.
constexpr wl_output_listener kOutputListener = {
    .geometry = OnGeometry,
    .mode = OnMode,
    .done = OnDone,
    .scale = OnScale,
    .name = OnOutputName,
    .description = OnOutputDescription,
};

void OnLogicalPosition(void* data, zxdg_output_v1* /*output*/, std::int32_t x, std::int32_t y) {
  OutputOf(data).pending.place = PixelPoint{x, y};
}
void OnLogicalSize(void* data, zxdg_output_v1* /*output*/, std::int32_t width,
                   std::int32_t height) {
  OutputOf(data).pending.logical = PixelSize{width, height};
}
// Before version 3 of xdg-output, its own done closes its reports, not the output's.
void OnXdgDone(void* data, zxdg_output_v1* /*output*/) {
  // Both dones publish the whole of `pending`, so one change of mode can call outputChanged twice,
  // the first time perhaps still with the old logical size.
  OnDone(data, nullptr);
}
void OnName(void* /*data*/, zxdg_output_v1* /*output*/, const char* /*name*/) {}
void OnDescription(void* /*data*/, zxdg_output_v1* /*output*/, const char* /*description*/) {}

constexpr zxdg_output_v1_listener kXdgOutputListener = {
    .logical_position = OnLogicalPosition,
    .logical_size = OnLogicalSize,
    .done = OnXdgDone,
    .name = OnName,
    .description = OnDescription,
};

}  // namespace

Connection::Connection() {
  // A null name lets the library choose the display from the environment.
  display_ = wl_display_connect(nullptr);
  if (display_ == nullptr) {
    throw WaylandNotStarted(WaylandStart::Unreachable, "cannot connect to the Wayland compositor");
  }
  // A constructor that throws has no destructor run: what was made is released here, on every
  // way out (a refusal below, a lost connection in the last round trip, no memory).
  try {
    BindGlobals();
  } catch (...) {
    Release();
    throw;
  }
}

void Connection::BindGlobals() {
  static constexpr wl_registry_listener kRegistryListener = {
      .global = OnGlobal,
      .global_remove = OnGlobalRemove,
  };
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &kRegistryListener, this);
  // The listener has to be in place before this round trip, in which the compositor announces its
  // globals; the pointers tested below are filled by OnGlobal during it.
  if (wl_display_roundtrip(display_) < 0) {
    throw WaylandNotStarted(WaylandStart::Unreachable, "the Wayland compositor does not answer");
  }
  if (layerShell_ == nullptr) {
    // Nothing of ours is on the screen yet: the connection can go quietly.
    throw WaylandNotStarted(WaylandStart::NoLayerShell,
                            "the Wayland compositor offers no layer-shell");
  }
  if (compositor_ == nullptr || shm_ == nullptr) {
    const std::string missing =
        compositor_ == nullptr ? "no surfaces (wl_compositor)" : "no shared memory (wl_shm)";
    throw RuntimeError("the Wayland compositor offers " + missing);
  }
  // Globals come in no fixed order: an output announced before the xdg-output manager was added
  // without its xdg-output, and gets it here. Those that have one are skipped.
  if (xdgOutputs_ != nullptr) {
    for (auto& output : outputs_) {
      WatchLogicalSize(*output);
    }
  }
  // The outputs' modes and scales, and their logical sizes.
  Roundtrip();
}

// Whoever made objects through this connection must destroy them first, as LayerWindow does in its
// destructor: their destroy calls need the display.
Connection::~Connection() {
  Release();
}

// A null display_ marks the work as done or never begun. Each pointer is tested because
// BindGlobals can throw with only some of them bound. An xdg-output goes before the output it
// describes, and the display goes last, since the other objects live on it. Neither outputRemoved
// nor seatRemoved is called.
void Connection::Release() {
  if (display_ == nullptr) {
    return;
  }
  for (auto& output : outputs_) {
    if (output->xdgOutput != nullptr) {
      zxdg_output_v1_destroy(output->xdgOutput);
    }
    ReleaseOutput(output->output);
  }
  outputs_.clear();
  if (fractionalScales_ != nullptr) {
    wp_fractional_scale_manager_v1_destroy(fractionalScales_);
    fractionalScales_ = nullptr;
  }
  if (viewporter_ != nullptr) {
    wp_viewporter_destroy(viewporter_);
    viewporter_ = nullptr;
  }
  if (relativePointers_ != nullptr) {
    zwp_relative_pointer_manager_v1_destroy(relativePointers_);
    relativePointers_ = nullptr;
  }
  if (xdgOutputs_ != nullptr) {
    zxdg_output_manager_v1_destroy(xdgOutputs_);
    xdgOutputs_ = nullptr;
  }
  if (layerShell_ != nullptr) {
    zwlr_layer_shell_v1_destroy(layerShell_);
    layerShell_ = nullptr;
  }
  for (wl_seat* seat : seats_) {
    ReleaseSeat(seat);
  }
  seats_.clear();
  seatNames_.clear();
  if (shm_ != nullptr) {
    wl_shm_destroy(shm_);
    shm_ = nullptr;
  }
  if (compositor_ != nullptr) {
    wl_compositor_destroy(compositor_);
    compositor_ = nullptr;
  }
  if (registry_ != nullptr) {
    wl_registry_destroy(registry_);
    registry_ = nullptr;
  }
  wl_display_disconnect(display_);
  display_ = nullptr;
}

void Connection::OnGlobal(void* data, wl_registry* registry, std::uint32_t name,
                          const char* interface, std::uint32_t version) {
  auto& self = *static_cast<Connection*>(data);
  const std::string_view id = interface;
  if (id == wl_compositor_interface.name) {
    self.compositor_ =
        Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, kCompositorVersion);
  } else if (id == wl_shm_interface.name) {
    self.shm_ = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
  } else if (id == wl_seat_interface.name) {
    // Binding makes the seat report its capabilities, which would be lost with no listener added
    // yet; until Seats() is called, the name and version are only noted.
    if (self.seatsAsked_) {
      self.BindSeat(name, version);
    } else {
      self.seatGlobals_.push_back({name, version});
    }
  } else if (id == wp_fractional_scale_manager_v1_interface.name) {
    self.fractionalScales_ = Bind<wp_fractional_scale_manager_v1>(
        registry, name, &wp_fractional_scale_manager_v1_interface, version, 1);
  } else if (id == wp_viewporter_interface.name) {
    self.viewporter_ = Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
  } else if (id == zwlr_layer_shell_v1_interface.name) {
    self.layerShell_ =
        Bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface, version, 1);
  } else if (id == zxdg_output_manager_v1_interface.name) {
    self.xdgOutputs_ = Bind<zxdg_output_manager_v1>(
        registry, name, &zxdg_output_manager_v1_interface, version, kXdgOutputVersion);
  } else if (id == zwp_relative_pointer_manager_v1_interface.name) {
    self.relativePointers_ = Bind<zwp_relative_pointer_manager_v1>(
        registry, name, &zwp_relative_pointer_manager_v1_interface, version, 1);
  } else if (id == wl_output_interface.name) {
    self.AddOutput(name, version);
  }
}

// The listeners hold the Output's address, so it lives on the heap, where growth of outputs_ does
// not move it.
void Connection::AddOutput(std::uint32_t name, std::uint32_t version) {
  auto output = std::make_unique<Output>();
  output->connection = this;
  output->name = name;
  output->output = Bind<wl_output>(registry_, name, &wl_output_interface, version, kOutputVersion);
  wl_output_add_listener(output->output, &kOutputListener, output.get());
  if (xdgOutputs_ != nullptr) {
    WatchLogicalSize(*output);
  }
  outputs_.push_back(std::move(output));
}

// Needs xdgOutputs_ to be set, which both callers check; a second call for the same output does
// nothing.
void Connection::WatchLogicalSize(Output& output) {
  if (output.xdgOutput != nullptr) {
    return;
  }
  output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(xdgOutputs_, output.output);
  zxdg_output_v1_add_listener(output.xdgOutput, &kXdgOutputListener, &output);
}

// The compositor gives only the global's number, so it is looked up among the seats, then the
// outputs. Any other global's number is ignored, and its object stays bound until Release.
void Connection::OnGlobalRemove(void* data, wl_registry* /*registry*/, std::uint32_t name) {
  auto& self = *static_cast<Connection*>(data);
  if (self.RemoveSeat(name)) {
    return;
  }
  const auto gone = std::find_if(self.outputs_.begin(), self.outputs_.end(),
                                 [&](const auto& output) { return output->name == name; });
  if (gone == self.outputs_.end()) {
    return;
  }
  // Called while the output is still whole and listed, so the callback can read it; any pointer
  // got from Find dangles after the erase below.
  if (self.outputRemoved) {
    self.outputRemoved(**gone);
  }
  if ((*gone)->xdgOutput != nullptr) {
    zxdg_output_v1_destroy((*gone)->xdgOutput);
  }
  ReleaseOutput((*gone)->output);
  self.outputs_.erase(gone);
}

void Connection::ReleaseOutput(wl_output* output) {
  // The release request exists from version 3 on and tells the compositor; an output bound at 1 or
  // 2 can only be dropped on our side.
  if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(output)) >=
      WL_OUTPUT_RELEASE_SINCE_VERSION) {
    wl_output_release(output);
  } else {
    wl_output_destroy(output);
  }
}

void Connection::ReleaseSeat(wl_seat* seat) {
  // From version 5 the compositor is told, and frees its side of the seat too.
  if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(seat)) >= WL_SEAT_RELEASE_SINCE_VERSION) {
    wl_seat_release(seat);
  } else {
    wl_seat_destroy(seat);
  }
}

bool Connection::RemoveSeat(std::uint32_t name) {
  const auto announced =
      std::find_if(seatGlobals_.begin(), seatGlobals_.end(),
                   [&](const SeatGlobal& global) { return global.name == name; });
  // Not bound yet, so there is no object to release and nobody to tell.
  if (announced != seatGlobals_.end()) {
    seatGlobals_.erase(announced);
    return true;
  }
  const auto bound = std::find(seatNames_.begin(), seatNames_.end(), name);
  if (bound == seatNames_.end()) {
    return false;
  }
  // seats_ and seatNames_ run in parallel, so the place of the name is the place of the seat; both
  // must lose the same entry.
  const auto index = bound - seatNames_.begin();
  wl_seat* seat = seats_[static_cast<std::size_t>(index)];
  if (seatRemoved) {
    seatRemoved(seat);
  }
  seats_.erase(seats_.begin() + index);
  seatNames_.erase(bound);
  ReleaseSeat(seat);
  return true;
}

void Connection::BindSeat(std::uint32_t name, std::uint32_t version) {
  auto* seat = Bind<wl_seat>(registry_, name, &wl_seat_interface, version, kSeatVersion);
  seats_.push_back(seat);
  seatNames_.push_back(name);
  // False while Seats() binds the waiting seats: its caller gets those in the returned list, and
  // would otherwise meet each of them twice.
  if (seatsAsked_ && seatAdded) {
    seatAdded(seat);
  }
}

// The returned list is the live one: a seat that comes or goes during a later dispatch changes it,
// and can invalidate iterators into it.
const std::vector<wl_seat*>& Connection::Seats() {
  if (!seatsAsked_) {
    for (const SeatGlobal& global : std::exchange(seatGlobals_, {})) {
      BindSeat(global.name, global.version);
    }
    seatsAsked_ = true;
  }
  return seats_;
}

// Null for an output that is not, or no longer, in the list.
const Output* Connection::Find(wl_output* output) const {
  for (const auto& known : outputs_) {
    if (known->output == output) {
      return known.get();
    }
  }
  return nullptr;
}

void Connection::ThrowLost() const {
  const int error = wl_display_get_error(display_);
  // EPROTO means the compositor rejected a request of ours; the interface can still be unknown,
  // and the message then says "an object".
  if (error == EPROTO) {
    const wl_interface* interface = nullptr;
    std::uint32_t id = 0;
    const std::uint32_t code = wl_display_get_protocol_error(display_, &interface, &id);
    throw RuntimeError("the Wayland compositor reported protocol error " + std::to_string(code) +
                       " on " + (interface != nullptr ? interface->name : "an object"));
  }
  throw RuntimeError("lost the connection to the Wayland compositor");
}

// EAGAIN means the socket is full: what is left stays buffered, and the loop tries again once
// there is room. An interrupted ppoll just goes round again.
bool Connection::Flush(int wakeFd) const {
  while (wl_display_flush(display_) < 0) {
    if (errno != EAGAIN) {
      ThrowLost();
    }
    pollfd fds[2] = {{wl_display_get_fd(display_), POLLOUT, 0}, {wakeFd, POLLIN, 0}};
    if (ppoll(fds, wakeFd >= 0 ? 2 : 1, nullptr, nullptr) < 0 && errno != EINTR) {
      ThrowLost();
    }
    // Without a wakeFd only the first entry is polled, and this one keeps its initial 0. With one,
    // the wake wins even if the socket has room again.
    if ((fds[1].revents & POLLIN) != 0) {
      return false;
    }
  }
  return true;
}

void Connection::FlushWhatFits() const {
  // With a full socket the rest simply stays in the buffer, unsent.
  if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
    ThrowLost();
  }
}

// Events are dispatched while it waits, so the listeners, and callbacks such as outputChanged and
// seatRemoved, can run before it returns.
void Connection::Roundtrip() const {
  if (wl_display_roundtrip(display_) < 0) {
    ThrowLost();
  }
}

}  // namespace glider::wayland
