// Whether anybody can see the window, and whether it is to be brought back, from what the server
// and the window manager say of it. No server here: the decisions alone, so they can be tried on
// their own.
#pragma once

#include <cstdint>

namespace glider::x11 {

// The window's WM_STATE, as the manager writes it; Unmanaged while no manager has taken it on.
enum class WmState { Unmanaged, Withdrawn, Normal, Iconic };

struct Whereabouts {
  bool unmapped = false;  // unmapped since it was first mapped
  WmState state = WmState::Unmanaged;
  bool onCurrentDesktop = true;  // or on every one, or the manager names no desktops
  bool showingDesktop = false;   // the manager shows the desktop (_NET_SHOWING_DESKTOP)
  bool saverOn = false;          // the screen saver has the screen
  bool obscured = false;         // the server says it is covered whole
};

// Away: minimised, or unmapped by someone else; nobody sees it then.
inline bool Away(const Whereabouts& w) {
  return w.unmapped || w.state == WmState::Iconic;
}

inline bool Seen(const Whereabouts& w) {
  return !Away(w) && !w.saverOn && !w.obscured;
}

// Away where it should not be, as far as we can tell: not while the desktop is shown (the manager
// brings the windows back when it is left), and not while the manager keeps it on another
// desktop than the one shown (it maps it again when that one is shown). A window the manager
// iconified while it stays mapped (no unmap) is not brought back: mapping a mapped window asks
// nothing of the manager.
inline bool ToBringBack(const Whereabouts& w) {
  return w.unmapped && !w.showingDesktop && w.onCurrentDesktop;
}

// Guards against a manager that answers each map with an unmap of its own (one that hides windows
// it has on other desktops without saying which desktop it has this one on): after a few returns
// in a row that the window did not keep for a second, it stays away until the manager maps it
// itself.
class ReturnGuard {
 public:
  static constexpr int kQuickReturns = 5;
  static constexpr std::int64_t kKeptNs = 1'000'000'000;

  // The window went away at `now`.
  void WentAway(std::int64_t now) {
    quick_ = returned_ && now - returnedNs_ < kKeptNs ? quick_ + 1 : 0;
  }
  // Whether it may be mapped again now.
  bool MayBringBack() const { return quick_ < kQuickReturns; }
  // It is mapped again, by us or by anybody.
  void Returned(std::int64_t now) {
    returned_ = true;
    returnedNs_ = now;
  }

 private:
  bool returned_ = false;
  std::int64_t returnedNs_ = 0;
  int quick_ = 0;
};

}  // namespace glider::x11
