// The Wayland event loop: Load, show, then the compositor's events, Timer1's ticks and close
// signals, one at a time, until Form1 is unloaded. After each handler, what it wrote goes to the
// compositor as one commit.
#include <poll.h>

#include <cerrno>
#include <ctime>
#include <utility>

#include "platform/policy.hpp"
#include "platform/wayland/wayland_toolkit.hpp"

namespace glider::wayland {

int WaylandToolkit::Run(FormEvents& form) {
  form_ = &form;
  form.Form_Load();
  Apply();  // nothing: not shown yet
  if (unload_.Unloaded()) {
    return 0;
  }

  // Shown centred on the output at the size Load gave it.
  const PixelSize screen = ScreenSize();
  geometry_.PlaceAt(Centred(screen.width, geometry_.WidthPixels()),
                    Centred(screen.height, geometry_.HeightPixels()));
  applied_ = geometry_.Pixels(0, 0);
  centredOn_ = output_;
  window_->Show(applied_, *buffer_);
  shown_ = true;

  timer1_.Start(MonotonicNow());
  while (!unload_.Unloaded()) {
    DispatchQueued();
    if (unload_.Unloaded()) {
      break;
    }
    const std::int64_t now = MonotonicNow();
    if (timer1_.Due(now)) {
      timer1_.Advance(now);
      form.Timer1_Timer();
      Apply();
      continue;
    }
    WaitForEvents(timer1_.Remaining(now));
  }
  return 0;
}

// The events already read, in one batch: a storm of them cannot hold back the timer. Of several
// moves heard in a row, only the last is delivered.
void WaylandToolkit::DispatchQueued() {
  if (wl_display_dispatch_pending(connection_.display()) < 0) {
    connection_.Lost();
  }
  if (outputNews_) {
    FollowOutput();
  }
  std::vector<Heard> heard = std::exchange(heard_, {});
  for (std::size_t i = 0; i < heard.size() && !unload_.Unloaded(); ++i) {
    const bool moveFollows = i + 1 < heard.size() && heard[i + 1].kind == Heard::Kind::Move;
    Deliver(heard[i], moveFollows);
    Apply();
  }
}

void WaylandToolkit::Deliver(const Heard& heard, bool moveFollows) {
  const float x = geometry_.PointerX(heard.at.x);
  const float y = geometry_.PointerY(heard.at.y);
  switch (heard.kind) {
    case Heard::Kind::Move:
      if (!moveFollows) {
        form_->Image1_MouseMove(heard.button, 0, x, y);
      }
      break;
    case Heard::Kind::Press:
      if (heard.button != mouse::kLeftButton) {
        doubleClick_.OtherPress();
      } else if (doubleClick_.Press(heard.timeMs, heard.at.x, heard.at.y)) {
        form_->Image1_DblClick();
        break;
      }
      form_->Image1_MouseDown(heard.button, 0, x, y);
      break;
    case Heard::Kind::Release:
    case Heard::Kind::LostRelease:
      form_->Image1_MouseUp(heard.button, 0, x, y);
      break;
    case Heard::Kind::Closed:
      Close(UnloadMode::FormControlMenu);
      break;
  }
}

// Sleeps until the next tick is due or a signal comes; while a button is held, also until the
// compositor says something, so that a drag follows the pointer at once. With no button held,
// nothing the compositor says needs an answer before the next tick (a press, even, is taken at
// the pointer's place as of its report, whenever it is delivered), so what came meanwhile is read
// just before the tick and the program wakes once a tick: the answers to each commit would
// otherwise wake it a second time.
void WaylandToolkit::WaitForEvents(std::int64_t timeoutNs) {
  wl_display* display = connection_.display();
  if (wl_display_prepare_read(display) != 0) {
    return;  // events are queued already: the loop dispatches them first
  }
  try {
    connection_.Flush();
  } catch (...) {
    wl_display_cancel_read(display);
    throw;
  }
  pollfd fds[2] = {{signals_.fd(), POLLIN, 0}, {wl_display_get_fd(display), POLLIN, 0}};
  const nfds_t watched = held_ != 0 ? 2 : 1;
  const timespec timeout{static_cast<time_t>(timeoutNs / 1'000'000'000),
                         static_cast<long>(timeoutNs % 1'000'000'000)};
  if (ppoll(fds, watched, &timeout, nullptr) < 0 && errno != EINTR) {
    wl_display_cancel_read(display);
    connection_.Lost();
  }
  if (watched == 1 && poll(&fds[1], 1, 0) < 0) {
    wl_display_cancel_read(display);
    connection_.Lost();
  }
  if ((fds[1].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
    if (wl_display_read_events(display) < 0) {
      connection_.Lost();
    }
  } else {
    wl_display_cancel_read(display);
  }
  if ((fds[0].revents & POLLIN) != 0) {
    if (const auto mode = signals_.Take()) {
      Close(*mode);
    }
  }
}

}  // namespace glider::wayland
