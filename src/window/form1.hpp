// Form1, the one window: its state record and one handler per event. The window glides by one
// screen pixel per tick on each axis, bounces off the screen's edges, follows a drag and, once let
// go, glides on in the drag's direction. It reaches the screen only through the toolkit.
#pragma once

#include <cstdint>

#include "platform/toolkit.hpp"

namespace glider {

// The fields every handler of the window shares. Flags hold true as -1 and false as 0; positions,
// sizes and steps are twips.
struct Form1Record {
  std::int16_t Gliding = 0;
  float StepX = 0.0F;
  float StepY = 0.0F;
  float DragStartLeft = 0.0F;
  float DragStartTop = 0.0F;
  std::int16_t Dragging = 0;
  float GrabX = 0.0F;
  float GrabY = 0.0F;
  float NewLeft = 0.0F;
  float NewTop = 0.0F;
};

class Form1 final : public FormEvents {
 public:
  Form1(Toolkit& toolkit, RandomSource& random) : ui_(toolkit), random_(random) {}

  void Form_Load() override;
  void Form_QueryUnload(std::int16_t& Cancel, std::int16_t UnloadMode) override;
  void Timer1_Timer() override;
  void Image1_DblClick() override;
  void Image1_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y) override;
  void Image1_MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y) override;
  void Image1_MouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y) override;

  const Form1Record& Record() const { return r_; }

 private:
  std::int16_t RandomDirection();

  // One axis of the glide's bounce test: outside its band, the step points towards it.
  void TurnTowardsBand(Property screenSize, Property windowSize, Property position, float& step);
  // One axis of the steering: the step from the sign of the displacement since the press.
  void SteerAxis(Property twipsPerPixel, Property position, float dragStart, float& step);
  // One axis of a drag move: the target is written only when it lies strictly inside the range.
  void MoveIfInside(Property screenSize, Property windowSize, Property position, float target);

  Toolkit& ui_;
  RandomSource& random_;
  Form1Record r_;
};

}  // namespace glider
