/*
 * Answers the form's toolkit calls from plain fields in place of a window system. Each of those
 * calls goes through Record first, which logs it and may throw, and only then touches the state,
 * so a failed call is the last log entry and leaves the values as they were. Both ways of
 * unloading share one FormUnload, so the window is destroyed at most once.
 */
#include "fake_toolkit.hpp"

#include <iomanip>
#include <sstream>
#include <utility>

#include "platform/runtime_error.hpp"

namespace glider::test {
namespace {

// The log's name of a property, as in "get Form1.Left".
std::string NameOf(Property property) {
  switch (property) {
    case Property::FormLeft:
      return "Form1.Left";
    case Property::FormTop:
      return "Form1.Top";
    case Property::FormWidth:
      return "Form1.Width";
    case Property::FormHeight:
      return "Form1.Height";
    case Property::ImageWidth:
      return "Image1.Width";
    case Property::ImageHeight:
      return "Image1.Height";
    case Property::ScreenWidth:
      return "Screen.Width";
    case Property::ScreenHeight:
      return "Screen.Height";
    case Property::ScreenTwipsPerPixelX:
      return "Screen.TwipsPerPixelX";
    case Property::ScreenTwipsPerPixelY:
      return "Screen.TwipsPerPixelY";
  }
  return "?";
}

}  // namespace

void FakeToolkit::Record(const std::string& entry) {
  log.push_back(entry);
  // A prefix match, so "let Form1.Left" hits that assignment whatever its value. An empty prefix
  // would match every entry, hence the test for it.
  if (!failOn.empty() && entry.starts_with(failOn)) {
    throw RuntimeError("fake failure of " + entry);
  }
}

// Returns a reference into world, so Get and Let share one mapping and a value a test sets there
// directly shows in the next Get.
float& FakeToolkit::Slot(Property property) {
  switch (property) {
    case Property::FormLeft:
      return world.left;
    case Property::FormTop:
      return world.top;
    case Property::FormWidth:
      return world.width;
    case Property::FormHeight:
      return world.height;
    case Property::ImageWidth:
      return world.imageWidth;
    case Property::ImageHeight:
      return world.imageHeight;
    case Property::ScreenWidth:
      return world.screenWidth;
    case Property::ScreenHeight:
      return world.screenHeight;
    case Property::ScreenTwipsPerPixelX:
      return world.twipsPerPixelX;
    case Property::ScreenTwipsPerPixelY:
      return world.twipsPerPixelY;
  }
  throw RuntimeError("no such property");
}

float FakeToolkit::Get(Property property) {
  Record("get " + NameOf(property));
  return Slot(property);
}

void FakeToolkit::Let(Property property, float value) {
  std::ostringstream entry;
  // Nine significant digits tell any two floats apart, while whole values stay short: 1575 is
  // logged as 1575.
  entry << "let " << NameOf(property) << ' ' << std::setprecision(9) << value;
  Record(entry.str());
  Slot(property) = value;
}

WindowHandle FakeToolkit::hWnd() {
  Record("get Form1.hWnd");
  return kHandle;
}

void FakeToolkit::Unload() {
  Record("Unload");
  // Begin returns false when the form cancels, or when an unload is under way or done; a nested
  // request is therefore logged but not counted in destroyed.
  if (form != nullptr && unload_.Begin(*form, UnloadMode::FormCode)) {
    ++destroyed;
    unload_.Finish();
  }
}

// Makes no log entry of its own, so failOn cannot stop it.
void FakeToolkit::CloseFromOutside() {
  if (form != nullptr && unload_.Begin(*form, UnloadMode::FormControlMenu)) {
    ++destroyed;
    unload_.Finish();
  }
}

std::int32_t FakeToolkit::SetWindowPos(WindowHandle window, WindowHandle insertAfter,
                                       std::int32_t x, std::int32_t y, std::int32_t cx,
                                       std::int32_t cy, std::uint32_t flags) {
  std::ostringstream entry;
  // The base sticks to the stream, so it is set back to decimal after the window handle.
  entry << "SetWindowPos " << std::hex << std::showbase << window << std::dec << ' ' << insertAfter
        << ' ' << x << ' ' << y << ' ' << cx << ' ' << cy << ' ' << flags;
  Record(entry.str());
  return setWindowPosResult;
}

void FakeToolkit::Randomize() {
  Record("Randomize");
  real_.Randomize();
}

float FakeToolkit::Rnd() {
  Record("Rnd");
  if (draws.empty()) {
    return real_.Rnd();
  }
  const float r = draws.front();
  draws.pop_front();
  return r;
}

std::vector<std::string> FakeToolkit::TakeLog() {
  return std::exchange(log, {});
}

}  // namespace glider::test
