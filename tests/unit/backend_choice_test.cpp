// Which backend the Linux program picks, every row of the decision, whichever backends it was
// built with.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/linux/backend_choice.hpp"

namespace glider {
namespace {

using Action = BackendStep::Action;

// Each row is one call of NextBackendStep, which takes the settings and the failure so far and
// returns the next step, so a fallback is two rows: with both displays set, no failure gives
// TryWayland, then NoLayerShell gives TryX11.
TEST(BackendChoice, EveryRowOfTheDecision) {
  struct Row {
    std::optional<std::string> forced;
    bool wayland, x11;
    // Empty while no Wayland start has failed yet.
    std::optional<WaylandStart> failed;
    Action action;
    std::string error;  // a part of it
  };
  const auto unreachable = WaylandStart::Unreachable;
  const auto noLayerShell = WaylandStart::NoLayerShell;
  // A forced name is matched by case and rules out the other backend: "wayland" fails after
  // NoLayerShell even with x11 true, where an unset choice would go on to X11.
  const std::vector<Row> rows = {
      {std::nullopt, false, true, std::nullopt, Action::TryX11, ""},
      {std::nullopt, false, false, std::nullopt, Action::TryX11, ""},  // X11 says what is wrong
      {std::nullopt, true, true, std::nullopt, Action::TryWayland, ""},
      {std::nullopt, true, false, std::nullopt, Action::TryWayland, ""},
      {std::nullopt, true, true, noLayerShell, Action::TryX11, ""},  // GNOME: XWayland
      {std::nullopt, true, true, unreachable, Action::TryX11, ""},
      {std::nullopt, true, false, noLayerShell, Action::Fail, "offers no layer-shell"},
      {std::nullopt, true, false, unreachable, Action::Fail, "DISPLAY is not set"},
      {"x11", true, true, std::nullopt, Action::TryX11, ""},
      {"x11", true, false, std::nullopt, Action::TryX11, ""},
      {"wayland", false, true, std::nullopt, Action::TryWayland, ""},
      {"wayland", true, true, noLayerShell, Action::Fail, "GLIDER_BACKEND=wayland, but"},
      {"wayland", true, true, unreachable, Action::Fail, "GLIDER_BACKEND=wayland, but"},
      {"Wayland", true, true, std::nullopt, Action::Fail, "must be x11 or wayland"},
  };
  for (const Row& row : rows) {
    const BackendStep step = NextBackendStep({row.forced, row.wayland, row.x11}, row.failed);
    // Names the row in a failure, since all rows share the same expectations; "-" stands for no
    // forced backend.
    SCOPED_TRACE(row.forced.value_or("-") + (row.wayland ? " wayland" : "") +
                 (row.x11 ? " x11" : "") + (row.failed ? " failed" : ""));
    EXPECT_EQ(step.action, row.action);
    // An empty part is found at 0 in any string, so this checks only the Fail rows.
    EXPECT_NE(step.error.find(row.error), std::string::npos) << step.error;
    // Covers the others: an error text must come with Fail and with no other action.
    EXPECT_EQ(step.error.empty(), row.action != Action::Fail);
  }
}

}  // namespace
}  // namespace glider
