// A toolkit with no window system behind it: it holds the window's and the screen's values that
// a test sets, logs every operation in order, can make any one operation fail, and draws the
// random numbers a test feeds it (or real ones when it has none).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/clock_random.hpp"
#include "platform/toolkit.hpp"
#include "platform/unload.hpp"

namespace glider::test {

inline constexpr float kTwips = 15.0F;  // twips per pixel at 96 dpi

struct FakeWorld {
  float left = 0.0F;
  float top = 0.0F;
  float width = 9810.0F;  // the design-time size
  float height = 7635.0F;
  float imageWidth = 764 * kTwips;
  float imageHeight = 568 * kTwips;
  float screenWidth = 1024 * kTwips;
  float screenHeight = 768 * kTwips;
  float twipsPerPixelX = kTwips;
  float twipsPerPixelY = kTwips;
};

class FakeToolkit final : public Toolkit, public RandomSource {
 public:
  static constexpr WindowHandle kHandle = 0x2a00001;

  FakeWorld world;
  std::deque<float> draws;  // fed to Rnd first; once empty, Rnd draws real numbers
  std::int32_t setWindowPosResult = 1;
  std::string failOn;  // the operation whose log entry starts so raises RuntimeError
  std::vector<std::string> log;
  FormEvents* form = nullptr;  // receives QueryUnload
  int destroyed = 0;

  float Get(Property property) override;
  void Let(Property property, float value) override;
  WindowHandle hWnd() override;
  void Unload() override;
  std::int32_t SetWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t x,
                            std::int32_t y, std::int32_t cx, std::int32_t cy,
                            std::uint32_t flags) override;
  void Randomize() override;
  float Rnd() override;

  // A close request from outside, as a backend reports it.
  void CloseFromOutside();

  // The log since the last call, and empties it.
  std::vector<std::string> TakeLog();

 private:
  void Record(const std::string& entry);
  float& Slot(Property property);

  FormUnload unload_;
  ClockRandom real_;
};

}  // namespace glider::test
