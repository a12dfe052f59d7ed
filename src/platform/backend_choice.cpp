/*
 * Reaches a window system one step at a time: NextBackendStep decides from the environment and
 * from how Wayland failed, if it did, and CreateBackend carries the step out and feeds a Wayland
 * failure back in. The environment is read once, before the first step. Wayland is tried at most
 * once and X11 is the last resort, so the loop ends within two rounds.
 */
#include "platform/backend_choice.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/backend.hpp"
#include "platform/linux_backends.hpp"
#include "platform/runtime_error.hpp"

namespace glider {
namespace {

using Action = BackendStep::Action;

// A variable set to nothing counts as unset.
bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

BackendStep NextBackendStep(const BackendEnvironment& environment,
                            std::optional<WaylandStart> failed) {
  if (environment.forced) {
    if (*environment.forced == "x11") {
      return {Action::TryX11, ""};
    }
    // The match is exact: "X11" in capitals is refused.
    if (*environment.forced != "wayland") {
      return {Action::Fail,
              "GLIDER_BACKEND is \"" + *environment.forced + "\": it must be x11 or wayland"};
    }
    // A forced Wayland is tried even without WAYLAND_DISPLAY, and its failure never falls back to
    // X11.
    if (!failed) {
      return {Action::TryWayland, ""};
    }
    if (*failed == WaylandStart::NoLayerShell) {
      return {Action::Fail,
              "GLIDER_BACKEND=wayland, but the Wayland compositor offers no layer-shell"};
    }
    return {Action::Fail, "GLIDER_BACKEND=wayland, but no Wayland compositor can be reached"};
  }
  // X11 is tried here even without DISPLAY, so the error is then X11's own.
  if (!environment.waylandDisplay) {
    return {Action::TryX11, ""};
  }
  if (!failed) {
    return {Action::TryWayland, ""};
  }
  if (environment.x11Display) {
    return {Action::TryX11, ""};
  }
  if (*failed == WaylandStart::NoLayerShell) {
    return {Action::Fail,
            "the Wayland compositor offers no layer-shell, and DISPLAY is not set "
            "for running through X11"};
  }
  return {Action::Fail, "cannot connect to the Wayland compositor, and DISPLAY is not set"};
}

BackendEnvironment ProcessEnvironment() {
  BackendEnvironment environment;
  if (const char* forced = std::getenv("GLIDER_BACKEND"); forced != nullptr && *forced != '\0') {
    environment.forced = forced;
  }
  environment.waylandDisplay = Set("WAYLAND_DISPLAY");
  environment.x11Display = Set("DISPLAY");
  return environment;
}

std::unique_ptr<Backend> CreateBackend() {
  const BackendEnvironment environment = ProcessEnvironment();
  std::optional<WaylandStart> failed;
  for (;;) {
    const BackendStep step = NextBackendStep(environment, failed);
    switch (step.action) {
      case Action::TryX11:
        try {
          return x11::CreateX11Backend();
        } catch (const RuntimeError& error) {
          if (!environment.forced) {
            throw;
          }
          throw RuntimeError(std::string("GLIDER_BACKEND=x11, but ") + error.what());
        }
      case Action::Fail:
        throw RuntimeError(step.error);
      case Action::TryWayland:
        try {
          // Only WaylandNotStarted leads to another step; any other exception leaves
          // CreateBackend.
          return wayland::CreateWaylandBackend();
        } catch (const WaylandNotStarted& error) {
          // With both displays set and nothing forced, NoLayerShell here makes the next step
          // TryX11; without DISPLAY it is Fail.
          failed = error.reason();
        }
        break;
    }
  }
}

void ReportRunTimeError(const std::string& message) {
  std::fprintf(stderr, "glider: %s\n", message.c_str());
}

}  // namespace glider
