// The Wayland loop's turns: what the compositor said, delivered to the core once the client
// library has returned, and a sleep until the next tick.
#include <utility>

#include "platform/wayland/wayland_native.hpp"

namespace glider::wayland {

// Of several moves heard in a row, only the last is delivered.
void WaylandNative::DispatchQueued() {
  if (wl_display_dispatch_pending(connection_.display()) < 0) {
    connection_.ThrowLost();
  }
  if (outputNews_) {
    FollowOutput();
  }
  std::vector<PendingInput> pending = std::exchange(pending_, {});
  for (std::size_t i = 0; i < pending.size() && !Core()->Unloaded(); ++i) {
    const bool moveFollows =
        i + 1 < pending.size() && pending[i + 1].kind == PendingInput::Kind::Move;
    Deliver(pending[i], moveFollows);
  }
}

void WaylandNative::Deliver(const PendingInput& input, bool moveFollows) {
  switch (input.kind) {
    case PendingInput::Kind::Move:
      if (!moveFollows) {
        Core()->Motion(input.button, 0, input.at);
      }
      break;
    case PendingInput::Kind::Press:
      Core()->Press(input.button, 0, input.at, input.timeMs);
      break;
    case PendingInput::Kind::Release:
      Core()->Release(input.button, 0, input.at);
      break;
    case PendingInput::Kind::LostRelease:
      Core()->LoseRelease();
      break;
    case PendingInput::Kind::Cancel:
      Core()->Cancel();
      break;
    case PendingInput::Kind::Closed:
      Core()->Close(UnloadMode::FormControlMenu);
      break;
    case PendingInput::Kind::Shown:
      Core()->Seen(true);
      break;
  }
}

// Just before a tick, with what the compositor said by then dispatched: a commit it has not shown
// for a while means that nobody can see the window. While it rests there is no commit, and the
// last one's callback, still awaited, is what ends the rest.
void WaylandNative::EveryTurn(std::int64_t now) {
  if (!window_) {
    return;
  }
  if (const auto since = window_->unshownSince(); since && now - *since >= kUnseenAfterNs) {
    Core()->Seen(false);
  }
}

// Until the next tick is due or a signal comes; while a button is held or the window rests, also
// until the compositor says something, so that a drag follows the pointer at once and a rest ends
// when it should. Otherwise nothing the compositor says needs an answer before the next tick (a
// press, even, is taken at the pointer's place as of its report, whenever it is delivered), so
// what came meanwhile is read just before the tick and the program wakes once a tick: the
// answers to each commit would otherwise wake it a second time.
void WaylandNative::Sleep(std::int64_t timeoutNs) {
  wl_display* display = connection_.display();
  if (wl_display_prepare_read(display) != 0) {
    return;  // events are queued already: the loop dispatches them first
  }
  // A compositor that does not read holds the flush until a close signal comes: then the close
  // goes on as any other.
  bool flushed = false;
  try {
    flushed = connection_.Flush(SignalFd());
  } catch (...) {
    wl_display_cancel_read(display);
    throw;
  }
  if (!flushed) {
    wl_display_cancel_read(display);
    TakeSignals();
    return;
  }
  Woken woken;
  try {
    woken = Wait(wl_display_get_fd(display),
                 Holding() || Core()->Resting() ? ConnectionWait::Wake : ConnectionWait::Peek,
                 timeoutNs);
  } catch (...) {
    wl_display_cancel_read(display);
    throw;
  }
  if (woken.connection) {
    if (wl_display_read_events(display) < 0) {
      connection_.ThrowLost();
    }
  } else {
    wl_display_cancel_read(display);
  }
  if (woken.signal) {
    TakeSignals();
  }
}

}  // namespace glider::wayland
