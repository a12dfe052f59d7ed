#include "window/form1.hpp"

#include "platform/numeric.hpp"

namespace glider {

namespace {
constexpr std::int16_t kTrue = -1;
constexpr std::int16_t kFalse = 0;
}  // namespace

// ---- Start-up and closing ----

void Form1::Form_Load() {
  using enum Property;
  ui_.Let(FormWidth, ui_.Get(ImageWidth));
  ui_.Let(FormHeight, ui_.Get(ImageHeight));

  // Sized before it is made top-most; the result is ignored, a window that could not be made
  // top-most glides all the same.
  ui_.SetWindowPos(ui_.hWnd(), user32::HWND_TOPMOST, 0, 0, 0, 0,
                   user32::SWP_NOMOVE | user32::SWP_NOSIZE);

  const std::int16_t directionX = RandomDirection();
  const float twipsPerPixelX = ui_.Get(ScreenTwipsPerPixelX);
  r_.StepX = Multiply(static_cast<float>(directionX), twipsPerPixelX);

  const std::int16_t directionY = RandomDirection();
  const float twipsPerPixelY = ui_.Get(ScreenTwipsPerPixelY);
  r_.StepY = Multiply(static_cast<float>(directionY), twipsPerPixelY);

  // Last, once both steps are in place.
  r_.Gliding = kTrue;
}

// +1 (right or down) for a draw below one half, -1 (left or up) from one half on.
std::int16_t Form1::RandomDirection() {
  random_.Randomize();
  const float r = random_.Rnd();
  const float v = Int(Multiply(2.0F, r));
  return v == 0.0F ? 1 : -1;
}

void Form1::Image1_DblClick() {
  ui_.Unload();
}

// Every close goes ahead: the request made here while the unload is under way does nothing.
void Form1::Form_QueryUnload(std::int16_t& /*Cancel*/, std::int16_t /*UnloadMode*/) {
  ui_.Unload();
}

// ---- The glide tick ----

void Form1::Timer1_Timer() {
  using enum Property;
  if (r_.Gliding != kFalse) {
    // Both axes are tested before either moves, so a turn takes effect in this tick's move.
    TurnTowardsBand(ScreenWidth, FormWidth, FormLeft, r_.StepX);
    TurnTowardsBand(ScreenHeight, FormHeight, FormTop, r_.StepY);

    const float left = ui_.Get(FormLeft);
    ui_.Let(FormLeft, Add(left, r_.StepX));
    const float top = ui_.Get(FormTop);
    ui_.Let(FormTop, Add(top, r_.StepY));
  }
  if (r_.Dragging != kFalse) {
    SteerAxis(ScreenTwipsPerPixelX, FormLeft, r_.DragStartLeft, r_.StepX);
    SteerAxis(ScreenTwipsPerPixelY, FormTop, r_.DragStartTop, r_.StepY);
  }
}

// The band runs from 0 to the screen's size less the window's, both ends inside. Outside it the
// step points back towards it: from inside, that is the turn at the edge just crossed; a window
// the screen shrank away from keeps heading back instead of shaking where it is. A window larger
// than the screen lies outside on both sides at once and turns on every tick.
void Form1::TurnTowardsBand(Property screenSize, Property windowSize, Property position,
                            float& step) {
  const float s = ui_.Get(screenSize);
  const float w = ui_.Get(windowSize);
  const float l = ui_.Get(position);
  const bool belowBand = l < 0.0F;
  const float limit = Subtract(s, w);
  const bool aboveBand = limit < l;
  const std::int16_t direction = Sgn(step);
  const bool awayFromBand = (belowBand && direction < 0) || (aboveBand && direction > 0);
  if ((belowBand && aboveBand) || awayFromBand) {
    step = Negate(step);
  }
}

// Only the sign of the net displacement counts, not its size or the drag's path.
void Form1::SteerAxis(Property twipsPerPixel, Property position, float dragStart, float& step) {
  const float p = ui_.Get(twipsPerPixel);
  const float l = ui_.Get(position);
  const float d = Subtract(l, dragStart);
  step = Multiply(static_cast<float>(Sgn(d)), p);
}

// ---- The mouse drag ----

void Form1::Image1_MouseDown(std::int16_t /*Button*/, std::int16_t /*Shift*/, float X, float Y) {
  using enum Property;
  r_.Dragging = kTrue;
  r_.GrabX = X;
  r_.GrabY = Y;
  r_.Gliding = kFalse;
  r_.DragStartLeft = ui_.Get(FormLeft);
  r_.DragStartTop = ui_.Get(FormTop);
}

// X and Y are measured from where the window is, so each target is the start position plus the
// pointer's travel since the press: an accepted move puts the grabbed point back under the pointer.
void Form1::Image1_MouseMove(std::int16_t /*Button*/, std::int16_t /*Shift*/, float X, float Y) {
  using enum Property;
  if (r_.Dragging == kFalse) {
    return;
  }
  const float left = ui_.Get(FormLeft);
  r_.NewLeft = Subtract(Add(left, X), r_.GrabX);
  const float top = ui_.Get(FormTop);
  r_.NewTop = Subtract(Add(top, Y), r_.GrabY);

  MoveIfInside(ScreenWidth, FormWidth, FormLeft, r_.NewLeft);
  MoveIfInside(ScreenHeight, FormHeight, FormTop, r_.NewTop);
}

// Both ends of the drag range are outside it. A refused move is not clamped: the window stays
// where it was on that axis.
void Form1::MoveIfInside(Property screenSize, Property windowSize, Property position,
                         float target) {
  const float s = ui_.Get(screenSize);
  const float w = ui_.Get(windowSize);
  const bool aboveLow = target > 0.0F;
  const bool belowHigh = Subtract(s, w) > target;
  if (aboveLow && belowHigh) {
    ui_.Let(position, target);
  }
}

void Form1::Image1_MouseUp(std::int16_t /*Button*/, std::int16_t /*Shift*/, float /*X*/,
                           float /*Y*/) {
  r_.Gliding = kTrue;
  r_.Dragging = kFalse;
}

}  // namespace glider
