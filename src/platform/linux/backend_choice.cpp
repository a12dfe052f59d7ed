/*
 * Picks and starts the window-system backend. CreateBackend reads the environment once, then
 * alternates between asking NextBackendStep what to do and doing it. Only the reason a Wayland
 * start failed is carried from one round to the next, so the decision itself keeps no state. The
 * loop ends by returning a backend or by throwing.
 */
#include "platform/linux/backend_choice.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/backend.hpp"
#include "platform/linux/linux_backends.hpp"
#include "platform/runtime_error.hpp"

namespace glider {
namespace {

using Action = BackendStep::Action;

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// A program built with one backend only (-DGLIDER_X11=OFF or -DGLIDER_WAYLAND=OFF) follows the
// same steps: the missing X11 backend is an error, the missing Wayland one a compositor that
// cannot be reached, so that X11 takes over where it can.
std::unique_ptr<Backend> StartX11() {
#if GLIDER_WITH_X11
  return x11::CreateX11Backend();
#else
  throw RuntimeError("this glider is built without the X11 backend");
#endif
}

std::unique_ptr<Backend> StartWayland() {
#if GLIDER_WITH_WAYLAND
  return wayland::CreateWaylandBackend();
#else
  throw WaylandNotStarted(WaylandStart::Unreachable,
                          "this glider is built without the Wayland backend");
#endif
}

}  // namespace

BackendStep NextBackendStep(const BackendEnvironment& environment,
                            std::optional<WaylandStart> failed) {
  // A forced backend is tried even when its display variable is unset, and its failure never leads
  // to the other one.
  if (environment.forced) {
    if (*environment.forced == "x11") {
      return {Action::TryX11, ""};
    }
    if (*environment.forced != "wayland") {
      return {Action::Fail,
              "GLIDER_BACKEND is \"" + *environment.forced + "\": it must be x11 or wayland"};
    }
    if (!failed) {
      return {Action::TryWayland, ""};
    }
    if (*failed == WaylandStart::NoLayerShell) {
      return {Action::Fail,
              "GLIDER_BACKEND=wayland, but the Wayland compositor offers no layer-shell"};
    }
    return {Action::Fail, "GLIDER_BACKEND=wayland, but no Wayland compositor can be reached"};
  }
  if (!environment.waylandDisplay) {
    return {Action::TryX11, ""};
  }
  if (!failed) {
    return {Action::TryWayland, ""};
  }
  // Both failure reasons lead to X11 here; which one it was only changes the error text below.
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
  // An empty value counts as not forced; passed on, it would be rejected as neither x11 nor
  // wayland.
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
  // Two rounds at most: once failed is set, NextBackendStep answers TryX11 or Fail, and both leave
  // the function.
  for (;;) {
    const BackendStep step = NextBackendStep(environment, failed);
    switch (step.action) {
      case Action::TryX11:
        try {
          return StartX11();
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
          // Only this type lets the loop go on; any other RuntimeError from the start goes to the
          // caller, and X11 is not tried.
          return StartWayland();
        } catch (const WaylandNotStarted& error) {
#if !GLIDER_WITH_WAYLAND
          // Thrown here because NextBackendStep would word the Unreachable reason as a compositor
          // that cannot be reached, hiding that the backend is not built in.
          if (environment.forced) {
            throw RuntimeError(std::string("GLIDER_BACKEND=wayland, but ") + error.what());
          }
#endif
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
