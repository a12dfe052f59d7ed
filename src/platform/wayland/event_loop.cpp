// The Wayland loop's turns: what the compositor said, delivered to the core once the client
// library has returned, and a sleep until the next tick.
#include <utility>

#include "platform/posix/event_wait.hpp"
#include "platform/wayland/wayland_native.hpp"

namespace glider::wayland {

// Of several moves heard in a row, only the last is delivered.
void WaylandNative::DispatchQueued() {
  if (wl_display_dispatch_pending(connection_.display()) < 0) {
    connection_.Lost();
  }
  if (outputNews_) {
    FollowOutput();
  }
  std::vector<Heard> heard = std::exchange(heard_, {});
  for (std::size_t i = 0; i < heard.size() && !core_->Unloaded(); ++i) {
    const bool moveFollows = i + 1 < heard.size() && heard[i + 1].kind == Heard::Kind::Move;
    Deliver(heard[i], moveFollows);
  }
}

void WaylandNative::Deliver(const Heard& heard, bool moveFollows) {
  switch (heard.kind) {
    case Heard::Kind::Move:
      if (!moveFollows) {
        core_->Motion(heard.button, 0, heard.at);
      }
      break;
    case Heard::Kind::Press:
      core_->Press(heard.button, 0, heard.at, heard.timeMs);
      break;
    case Heard::Kind::Release:
      core_->Release(heard.button, 0, heard.at);
      break;
    case Heard::Kind::LostRelease:
      core_->LoseRelease();
      break;
    case Heard::Kind::Closed:
      core_->Close(UnloadMode::FormControlMenu);
      break;
  }
}

// Until the next tick is due or a signal comes; while a button is held, also until the
// compositor says something, so that a drag follows the pointer at once. With no button held,
// nothing the compositor says needs an answer before the next tick (a press, even, is taken at
// the pointer's place as of its report, whenever it is delivered), so what came meanwhile is read
// just before the tick and the program wakes once a tick: the answers to each commit would
// otherwise wake it a second time.
void WaylandNative::Sleep(std::int64_t timeoutNs) {
  wl_display* display = connection_.display();
  if (wl_display_prepare_read(display) != 0) {
    return;  // events are queued already: the loop dispatches them first
  }
  // A compositor that does not read holds the flush until a close signal comes: then the close
  // goes on as any other.
  bool flushed = false;
  try {
    flushed = connection_.Flush(signals_.fd());
  } catch (...) {
    wl_display_cancel_read(display);
    throw;
  }
  if (!flushed) {
    wl_display_cancel_read(display);
    if (const auto mode = signals_.Take()) {
      core_->Close(*mode);
    }
    return;
  }
  const Woken woken =
      SleepUntilEvent(signals_.fd(), wl_display_get_fd(display),
                      Holding() ? ConnectionWait::Wake : ConnectionWait::Peek, timeoutNs);
  if (woken.failed) {
    wl_display_cancel_read(display);
    connection_.Lost();
  }
  if (woken.connection) {
    if (wl_display_read_events(display) < 0) {
      connection_.Lost();
    }
  } else {
    wl_display_cancel_read(display);
  }
  if (woken.signal) {
    if (const auto mode = signals_.Take()) {
      core_->Close(*mode);
    }
  }
}

}  // namespace glider::wayland
