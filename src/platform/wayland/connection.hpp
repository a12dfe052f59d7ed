// The connection to the Wayland compositor and the globals the backend binds: the compositor,
// shared memory, layer-shell, every seat, xdg-output, relative-pointer, fractional-scale and
// viewporter where offered, and every output with its mode, scale and logical size, followed as
// they change or go away.
//
// A compositor that cannot be reached, or that offers no layer-shell, raises WaylandNotStarted,
// so that the program can try X11 instead. Once connected, any failure of the connection is the
// run-time error "lost the connection to the Wayland compositor" (ThrowLost); a protocol error
// names the interface. Listeners only record what they hear: nothing here calls into the window's
// logic, since no exception may pass through the C library's dispatch.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "fractional-scale-v1-client-protocol.h"
#include "layer-shell-client-protocol.h"
#include "platform/wayland/output_size.hpp"
#include "relative-pointer-unstable-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace glider::wayland {

class Connection;

struct Output {
  Connection* connection = nullptr;
  std::uint32_t name = 0;  // the registry's
  wl_output* output = nullptr;
  zxdg_output_v1* xdgOutput = nullptr;
  OutputState state;
  OutputState pending;
};

class Connection {
 public:
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  wl_display* display() const { return display_; }
  wl_compositor* compositor() const { return compositor_; }
  wl_shm* shm() const { return shm_; }
  // Every seat announced so far, each bound on the first call, so that its first report of what
  // it has reaches the listener the caller adds at once; a seat announced later goes to
  // seatAdded once the caller has asked for the seats.
  const std::vector<wl_seat*>& Seats();
  std::function<void(wl_seat*)> seatAdded;
  // Told when a seat is gone, before it is released.
  std::function<void(wl_seat*)> seatRemoved;
  zwlr_layer_shell_v1* layerShell() const { return layerShell_; }
  zwp_relative_pointer_manager_v1* relativePointers() const { return relativePointers_; }
  wp_fractional_scale_manager_v1* fractionalScales() const { return fractionalScales_; }
  wp_viewporter* viewporter() const { return viewporter_; }

  // The outputs in the order the compositor announced them.
  const std::vector<std::unique_ptr<Output>>& outputs() const { return outputs_; }
  const Output* Find(wl_output* output) const;

  // Told when an output's state is complete anew, or when it is gone (after the call, the
  // output no longer exists).
  std::function<void(const Output&)> outputChanged;
  std::function<void(const Output&)> outputRemoved;

  // Raises the run-time error for a failed call of the client library.
  [[noreturn]] void ThrowLost() const;
  // Sends what is buffered; waits for the socket when it is full, but only until `wakeFd` (when
  // given) has something to read: false then, and not all is sent.
  bool Flush(int wakeFd = -1) const;
  // Sends what the socket takes now, and waits for nothing: for the close, which must not hang
  // on a compositor that does not read.
  void FlushWhatFits() const;
  // Waits until the compositor has answered everything sent so far.
  void Roundtrip() const;

 private:
  static void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);
  static void OnGlobalRemove(void* data, wl_registry* registry, std::uint32_t name);
  void AddOutput(std::uint32_t name, std::uint32_t version);
  void BindSeat(std::uint32_t name, std::uint32_t version);
  static void ReleaseOutput(wl_output* output);
  static void ReleaseSeat(wl_seat* seat);
  // A seat, bound or not, whose global is gone; false when `name` is not a seat's.
  bool RemoveSeat(std::uint32_t name);
  // The constructor's work once connected: the globals bound and the outputs' first state read.
  void BindGlobals();
  // Destroys every object of ours and disconnects; once only, however often it is called.
  void Release();
  void WatchLogicalSize(Output& output);

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  struct SeatGlobal {
    std::uint32_t name;
    std::uint32_t version;
  };
  std::vector<SeatGlobal> seatGlobals_;  // announced, not yet bound
  std::vector<wl_seat*> seats_;
  std::vector<std::uint32_t> seatNames_;  // each bound seat's global, in the same order
  bool seatsAsked_ = false;
  zwlr_layer_shell_v1* layerShell_ = nullptr;
  wp_fractional_scale_manager_v1* fractionalScales_ = nullptr;
  wp_viewporter* viewporter_ = nullptr;
  zxdg_output_manager_v1* xdgOutputs_ = nullptr;
  zwp_relative_pointer_manager_v1* relativePointers_ = nullptr;
  std::vector<std::unique_ptr<Output>> outputs_;
};

}  // namespace glider::wayland
