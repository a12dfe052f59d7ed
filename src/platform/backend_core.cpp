#include "platform/backend_core.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/policy.hpp"
#include "platform/runtime_error.hpp"

namespace glider {
namespace {

constexpr std::int16_t kButtons[] = {mouse::kLeftButton, mouse::kRightButton, mouse::kMiddleButton};

std::int16_t FirstOf(std::int16_t buttons) {
  for (const std::int16_t button : kButtons) {
    if ((buttons & button) != 0) {
      return button;
    }
  }
  return 0;
}

// The same point of the picture across a window `from` pixels long that became `to` long.
int Rescaled(int offset, int from, int to) {
  return from > 0 ? static_cast<int>(std::lround(static_cast<double>(offset) * to / from)) : offset;
}

}  // namespace

// One handler on its way: what it wrote goes out once the outermost one is done, so a handler
// that makes the window system call back into the program (Windows' SetWindowPos does) still
// sends one request.
class BackendCore::Handling {
 public:
  explicit Handling(BackendCore& core) : core_(core) { ++core_.handling_; }
  ~Handling() { --core_.handling_; }
  Handling(const Handling&) = delete;
  Handling& operator=(const Handling&) = delete;

  void Done() {
    if (core_.handling_ == 1) {
      core_.Apply();
    }
  }

 private:
  BackendCore& core_;
};

BackendCore::BackendCore(std::unique_ptr<NativeWindow> native)
    : native_(std::move(native)),
      geometry_(native_->PixelSize().x, native_->PixelSize().y),
      doubleClick_(kDoubleClickMs, kDoubleClickPx) {
  if (const std::optional<DoubleClickLimits> clicks = native_->Clicks()) {
    doubleClick_.SetLimits(clicks->timeMs, clicks->distancePx);
  }
  const PixelTwips pixel = native_->PixelSize();
  native_->Make(DesignPixels(pixel.x, pixel.y));
}

// Only when Run never ran: the program is ending on an error already, which is the one to tell.
BackendCore::~BackendCore() {
  try {
    DestroyWindow();
  } catch (...) {  // NOLINT(bugprone-empty-catch)
  }
}

void BackendCore::RequireLoaded() const {
  if (!exists_) {
    throw RuntimeError("Form1 is unloaded");
  }
}

float BackendCore::Get(Property property) {
  if (IsFormProperty(property)) {
    RequireLoaded();
  }
  const glider::PixelSize picture = native_->Picture();
  const PixelRect screen = native_->Screen();
  return geometry_.Get(property, picture.width, picture.height, screen.width, screen.height);
}

// Only the model changes here; Apply takes it to the window once the handler has returned.
void BackendCore::Let(Property property, float value) {
  RequireLoaded();
  geometry_.Let(property, value);
}

WindowHandle BackendCore::hWnd() {
  RequireLoaded();
  return native_->Handle();
}

std::int32_t BackendCore::SetWindowPos(WindowHandle window, WindowHandle insertAfter,
                                       std::int32_t /*x*/, std::int32_t /*y*/, std::int32_t /*cx*/,
                                       std::int32_t /*cy*/, std::uint32_t flags) {
  constexpr std::uint32_t kKeepGeometry = user32::SWP_NOMOVE | user32::SWP_NOSIZE;
  if (!exists_ || window != native_->Handle() || insertAfter != user32::HWND_TOPMOST ||
      (flags & kKeepGeometry) != kKeepGeometry) {
    return 0;
  }
  return native_->KeepAbove() ? 1 : 0;
}

void BackendCore::Unload() {
  Close(UnloadMode::FormCode);
}

void BackendCore::Close(UnloadMode mode) {
  if (form_ == nullptr || !unload_.Begin(*form_, mode)) {
    return;
  }
  DestroyWindow();
  unload_.Finish();
}

void BackendCore::DestroyWindow() {
  if (exists_) {
    exists_ = false;
    held_ = 0;
    native_->Destroy();
  }
}

int BackendCore::Run(FormEvents& form) {
  form_ = &form;
  try {
    native_->Run(*this);
  } catch (...) {
    form_ = nullptr;
    DestroyWindow();
    throw;
  }
  form_ = nullptr;
  DestroyWindow();
  return 0;
}

bool BackendCore::Start() {
  {
    Handling handling(*this);
    form_->Form_Load();
  }
  if (Unloaded() || !exists_) {
    return false;
  }
  Centre();
  lastTickNs_ = native_->NowNs();
  const PixelRect screen = native_->Screen();
  applied_ = geometry_.Pixels(screen.x, screen.y);
  ownMoves_.Asked({applied_.x - screen.x, applied_.y - screen.y}, native_->NowNs());
  shown_ = true;
  placing_ = native_->TellsMapped() ? Placing::UntilMapped : Placing::Done;
  native_->Show(applied_);
  return true;
}

// While the window is someone else's, Form1 gets no tick: the glide would go on unseen and turn
// off edges the window never touched.
void BackendCore::Tick() {
  if (!exists_) {
    return;  // the timer's last, come after the window went: Form1 is unloaded
  }
  if (placing_ == Placing::FirstAfterMap) {
    placing_ = Placing::Done;  // the manager said nothing of a place of its own
  }
  if (Resting()) {
    return;
  }
  const std::int64_t now = native_->NowNs();
  // A loop that slept through a rest delivers the tick it owes for the last grid point at once,
  // right after the catch-up that counted it already.
  if (std::exchange(caughtUp_, false) && now - caughtUpNs_ < kTimer1IntervalNs / 2) {
    return;
  }
  if (LeftToOthers()) {
    lastTickNs_ = now;
    return;
  }
  lastTickNs_ = now;
  Handling handling(*this);
  Timer1();
  handling.Done();
}

// A drag taken away begins afresh where the window stands now, just before this tick: the tick
// finds no displacement, whatever moved the window or changed the twips since, and the release
// after it leaves the window standing, as after a click.
void BackendCore::Timer1() {
  const std::int16_t stilled = std::exchange(stilling_, 0);
  if (stilled != 0) {
    form_->Image1_MouseDown(stilled, 0, PointerX(pointer_.x), PointerY(pointer_.y));
  }
  if (exists_) {
    form_->Timer1_Timer();
  }
  if (stilled != 0 && exists_) {
    form_->Image1_MouseUp(stilled, 0, PointerX(pointer_.x), PointerY(pointer_.y));
  }
}

// A handler that leaves the window where it is costs no request at all. Every place asked for is
// remembered, so that its report is not taken for a move by someone else.
void BackendCore::Apply() {
  if (!exists_ || !shown_ || Resting() || othersHold_.Holds(native_->NowNs())) {
    return;
  }
  const PixelRect screen = native_->Screen();
  const PixelRect wanted = geometry_.Pixels(screen.x, screen.y);
  if (wanted == applied_ && !placeDue_) {
    return;
  }
  placeDue_ = false;
  // Asked for first: some window systems report the move from inside the request.
  ownMoves_.Asked({wanted.x - screen.x, wanted.y - screen.y}, native_->NowNs());
  movedWhilePlacing_ = movedWhilePlacing_ || placing_ != Placing::Done;
  applied_ = wanted;
  native_->Place(wanted);
}

// Measured against the model rather than where the window system has the window, so that a move
// always sees the window where the program last put it.
float BackendCore::PointerX(int x) {
  return geometry_.PointerX(x - native_->Screen().x);
}

float BackendCore::PointerY(int y) {
  return geometry_.PointerY(y - native_->Screen().y);
}

void BackendCore::Press(std::int16_t button, std::int16_t shift, PixelPoint at,
                        std::uint32_t timeMs) {
  if (!exists_) {
    return;
  }
  // The user's press takes the window back from whoever else held it, where it stands.
  // A move of ours still unanswered lands after where it stands now (a manager's grab for its
  // click-to-focus can come between our request and its answer): the model already has it.
  if (othersHold_.Pressed()) {
    othersToldPlace_ = false;
    if (!ownMoves_.Awaited(native_->NowNs())) {
      TakeOverWhereItStands();
    }
  }
  Handling handling(*this);
  pointer_ = at;
  held_ = static_cast<std::int16_t>(held_ | button);
  stilling_ = 0;  // a drag begins afresh, and its own release ends it
  const PixelRect screen = native_->Screen();
  grabbed_ = {at.x - screen.x - geometry_.LeftPixels(), at.y - screen.y - geometry_.TopPixels()};
  grabbedIn_ = {geometry_.WidthPixels(), geometry_.HeightPixels()};
  if (native_->TellsDoubleClicks()) {
    // Its double-clicks come as such (DoubleClick).
  } else if (button != mouse::kLeftButton) {
    doubleClick_.OtherPress();
  } else if (doubleClick_.Press(timeMs, at.x, at.y)) {
    form_->Image1_DblClick();
    handling.Done();
    return;
  }
  form_->Image1_MouseDown(button, shift, PointerX(at.x), PointerY(at.y));
  handling.Done();
}

void BackendCore::DoubleClick(PixelPoint at) {
  if (!exists_) {
    return;
  }
  Handling handling(*this);
  pointer_ = at;
  held_ = static_cast<std::int16_t>(held_ | mouse::kLeftButton);
  form_->Image1_DblClick();
  handling.Done();
}

void BackendCore::Release(std::int16_t button, std::int16_t shift, PixelPoint at) {
  pointer_ = at;
  if (!exists_ || (held_ & button) == 0) {
    return;
  }
  Handling handling(*this);
  held_ = static_cast<std::int16_t>(held_ & ~button);
  form_->Image1_MouseUp(button, shift, PointerX(at.x), PointerY(at.y));
  handling.Done();
}

void BackendCore::Motion(std::int16_t down, std::int16_t shift, PixelPoint at) {
  if (!exists_) {
    return;
  }
  Handling handling(*this);
  ReleaseUnseen(static_cast<std::int16_t>(held_ & ~down));
  pointer_ = at;
  if (exists_ && stilling_ == 0) {  // a drag taken away follows the pointer no more
    form_->Image1_MouseMove(down, shift, PointerX(at.x), PointerY(at.y));
  }
  handling.Done();
}

void BackendCore::LoseRelease() {
  if (!exists_ || held_ == 0) {
    return;
  }
  Handling handling(*this);
  ReleaseUnseen(held_);
  handling.Done();
}

// The drag ends at the next tick (Timer1), and follows the pointer no more meanwhile. Its press
// is no first click of a double-click.
void BackendCore::Cancel() {
  if (!exists_ || held_ == 0) {
    return;
  }
  stilling_ = FirstOf(held_);
  held_ = 0;
  doubleClick_.OtherPress();
}

// Each of `buttons` that is held goes up once, where the pointer was last seen.
void BackendCore::ReleaseUnseen(std::int16_t buttons) {
  for (const std::int16_t button : kButtons) {
    if ((held_ & buttons & button) != 0 && exists_) {
      held_ = static_cast<std::int16_t>(held_ & ~button);
      form_->Image1_MouseUp(button, 0, PointerX(pointer_.x), PointerY(pointer_.y));
    }
  }
}

void BackendCore::Reported(PixelPoint at) {
  if (!exists_ || !shown_) {
    return;
  }
  const PixelRect screen = native_->Screen();
  const PixelPoint place{at.x - screen.x, at.y - screen.y};
  const bool ours = ownMoves_.Answered(place, native_->NowNs(), {screen.width, screen.height},
                                       {applied_.width, applied_.height}, native_->WorkArea());
  const Placing placing = placing_;
  if (placing_ == Placing::FirstAfterMap) {
    placing_ = Placing::Done;  // whoever's it is, the window's first place once mapped
  }
  if (ours) {
    return;
  }
  // A manager's placement of the window it is mapping (i3 puts it a few pixels off) is no move
  // by someone else: taken for one, it would hold the window still for its first moments. Where
  // a move of ours asked since the show is still unanswered (a tick came before the manager took
  // the window on), the manager carries it out after its placement, as i3 does, and the window
  // goes on from there.
  if (placing != Placing::Done) {
    if (!movedWhilePlacing_ || ownMoves_.Outstanding() == 0) {
      TakeOver(at);
    }
    return;
  }
  MovedByOthers(at);
}

// A manager that told the window's place before the map (icewm, xfwm4) has placed it: a report
// after the map may be anyone's move (another client's, once the window shows).
void BackendCore::Mapped(bool placeToldBefore) {
  if (placing_ == Placing::UntilMapped) {
    placing_ = placeToldBefore ? Placing::Done : Placing::FirstAfterMap;
  }
}

// It stays where it was put, and is theirs until they have left it alone for a while; unless
// the user is dragging it, when the drag goes on from there.
void BackendCore::MovedByOthers(PixelPoint at) {
  if (!exists_ || !shown_) {
    return;
  }
  TakeOver(at);
  if (held_ == 0) {
    othersHold_.Moved(native_->NowNs());
    othersToldPlace_ = true;
  }
}

void BackendCore::TakeOver(PixelPoint at) {
  const PixelRect screen = native_->Screen();
  const PixelPoint place{at.x - screen.x, at.y - screen.y};
  geometry_.PlaceAt(place.x, place.y);
  applied_.x = at.x;
  applied_.y = at.y;
  ownMoves_.StandsAt(place);
}

void BackendCore::OthersGrabbed() {
  othersHold_.Grabbed(native_->NowNs());
}

void BackendCore::OthersLetGo() {
  othersHold_.Ungrabbed(native_->NowNs());
}

// Once the hold runs out, the window goes on from the last place someone else reported; where
// nobody reported one (a manager that moves the window under its grab and tells nothing), from
// where it stands. Not from where it stands when a place was reported: a move of ours on its way
// may have landed after theirs.
bool BackendCore::LeftToOthers() {
  const std::int64_t now = native_->NowNs();
  if (othersHold_.Holds(now)) {
    return true;
  }
  if (!othersHold_.RanOut(now)) {
    return false;
  }
  if (!exists_ || !shown_) {
    return false;
  }
  if (native_->OthersStillHold()) {
    othersHold_.Moved(now);
    return true;
  }
  if (!std::exchange(othersToldPlace_, false)) {
    TakeOverWhereItStands();
  }
  return false;
}

void BackendCore::TakeOverWhereItStands() {
  if (const std::optional<PixelPoint> at = native_->Where()) {
    TakeOver(*at);
  }
}

// The window keeps its place and size in pixels. Once it is shown, it is placed anew even where
// the model did not change: the window system may have moved it with the screen.
void BackendCore::ScreenChanged(const ScreenChange& change) {
  const bool rescaled =
      change.window ||
      change.pixel.x != geometry_.Get(Property::ScreenTwipsPerPixelX, 0, 0, 0, 0) ||
      change.pixel.y != geometry_.Get(Property::ScreenTwipsPerPixelY, 0, 0, 0, 0);
  geometry_.SetPixelSize(change.pixel.x, change.pixel.y);
  if (change.clicks) {
    doubleClick_.SetLimits(change.clicks->timeMs, change.clicks->distancePx);
  }
  if (!exists_ || !shown_) {
    return;  // Start sizes and centres it from what is true then
  }
  if (change.window) {
    Resize(*change.window);
  }
  if (change.firstSeenElsewhere) {
    Centre();  // as it would have been from the start
  }
  if (rescaled && held_ != 0 && form_ != nullptr) {
    const Handling handling(*this);
    Regrab();
  }
  placeDue_ = true;
  if (handling_ == 0) {
    Apply();
  }
}

// A drag at a new scale: Form1's grab, in the old twips or at the picture's old size, no longer
// names the point the user holds. The drag begins afresh with that point of the picture at the
// new size, and the window goes at once where it is under the pointer (within the drag's range).
void BackendCore::Regrab() {
  const glider::PixelSize size{geometry_.WidthPixels(), geometry_.HeightPixels()};
  grabbed_ = {Rescaled(grabbed_.x, grabbedIn_.width, size.width),
              Rescaled(grabbed_.y, grabbedIn_.height, size.height)};
  grabbedIn_ = size;
  const float twipsPerPixelX = geometry_.Get(Property::ScreenTwipsPerPixelX, 0, 0, 0, 0);
  const float twipsPerPixelY = geometry_.Get(Property::ScreenTwipsPerPixelY, 0, 0, 0, 0);
  form_->Image1_MouseDown(FirstOf(held_), 0, PixelsToTwips(grabbed_.x, twipsPerPixelX),
                          PixelsToTwips(grabbed_.y, twipsPerPixelY));
  if (exists_) {
    form_->Image1_MouseMove(held_, 0, PointerX(pointer_.x), PointerY(pointer_.y));
  }
}

void BackendCore::Resize(glider::PixelSize size) {
  const float twipsPerPixelX = geometry_.Get(Property::ScreenTwipsPerPixelX, 0, 0, 0, 0);
  const float twipsPerPixelY = geometry_.Get(Property::ScreenTwipsPerPixelY, 0, 0, 0, 0);
  geometry_.Let(Property::FormWidth, PixelsToTwips(size.width, twipsPerPixelX));
  geometry_.Let(Property::FormHeight, PixelsToTwips(size.height, twipsPerPixelY));
}

void BackendCore::Centre() {
  const PixelRect screen = native_->Screen();
  geometry_.PlaceAt(Centred(screen.width, geometry_.WidthPixels()),
                    Centred(screen.height, geometry_.HeightPixels()));
}

// Nobody to see the window: from the next tick on it rests. Seen again, it goes on from where
// the glide would stand had it gone on: a glide is the same whenever it is watched.
void BackendCore::Seen(bool seen) {
  if (std::exchange(seen_, seen) == seen || !seen) {
    return;
  }
  CatchUp();
}

// The ticks missed while it rested, on the model alone, then one place. The grid points are
// counted from the last tick; those someone else held the window for are no more missed than if
// it had been seen.
void BackendCore::CatchUp() {
  if (!exists_ || !shown_ || form_ == nullptr) {
    return;
  }
  const std::int64_t now = native_->NowNs();
  const std::int64_t heldUntil = othersHold_.Until();  // asked before the hold is let go
  if (LeftToOthers()) {
    lastTickNs_ = now;
    return;
  }
  constexpr std::int64_t kPeriod = kTimer1IntervalNs;
  const std::int64_t passed = (now - lastTickNs_) / kPeriod;  // grid points since the last tick
  // Those before the hold ran out, which would have reached Form1 no more than if it was seen.
  const std::int64_t held =
      heldUntil > lastTickNs_
          ? std::min(passed, (heldUntil - lastTickNs_ + kPeriod - 1) / kPeriod - 1)
          : 0;
  const std::int64_t missed = passed - held;
  {
    const Handling handling(*this);
    TickUnseen(missed);
  }
  lastTickNs_ += passed * kPeriod;
  caughtUp_ = passed > 0;
  caughtUpNs_ = now;
  Apply();
}

// Ticks on the model alone. A glide comes round: once the window stands where it stood after the
// first two ticks, in the same order, it is where it was one loop before, heading the same way,
// and goes on as it did from there (the step's sign is the way it went, its size the same). So
// a long rest counts only what is left over of whole loops, one loop of a screen being at most a
// few hundred thousand ticks: a night's rest costs no more than an hour's. A glide that never
// stands exactly where it stood (a step of a fraction of a pixel) runs every tick.
void BackendCore::TickUnseen(std::int64_t count) {
  const auto place = [this] {
    return std::pair{geometry_.Get(Property::FormLeft, 0, 0, 0, 0),
                     geometry_.Get(Property::FormTop, 0, 0, 0, 0)};
  };
  std::pair<float, float> first;
  std::pair<float, float> second;
  std::pair<float, float> before;
  for (std::int64_t i = 0; i < count && exists_; ++i) {
    Timer1();
    const std::pair<float, float> now = place();
    if (i == 0) {
      first = now;
    } else if (i == 1) {
      second = now;
    } else if (before == first && now == second) {
      const std::int64_t loop = i - 1;
      count = i + 1 + (count - 1 - i) % loop;
    }
    before = now;
  }
}

}  // namespace glider
