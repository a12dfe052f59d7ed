// What the Wayland end-to-end tests drive the real program with: a private headless sway (its own
// runtime folder and socket, started as an unprivileged user when the tests run as root, since
// sway refuses root), screenshots taken with grim, a virtual pointer of the test's own, and the
// program started on that compositor. Everything started here is stopped here, by its process id.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness.hpp"

struct wl_display;
struct wl_seat;
struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;

namespace glider::e2e {

struct SwayOptions {
  int width = 1280;
  int height = 800;
  int scale = 1;
  bool xwayland = false;  // Xwayland running from the start, open to the tests' user
};

class Sway {
 public:
  explicit Sway(const SwayOptions& options = {});
  ~Sway();
  Sway(const Sway&) = delete;
  Sway& operator=(const Sway&) = delete;

  const SwayOptions& options() const { return options_; }
  pid_t pid() const { return process_ ? process_->pid() : -1; }
  const std::string& runtimeDir() const { return runtimeDir_; }
  const std::string& socket() const { return socket_; }  // WAYLAND_DISPLAY
  const std::string& x11Display() const { return x11Display_; }
  // The output in logical pixels.
  int logicalWidth() const { return options_.width / options_.scale; }
  int logicalHeight() const { return options_.height / options_.scale; }

  // A command for sway's IPC (swaymsg's words); true when sway carried it out.
  bool Command(const std::string& command);
  // sway's window tree, as swaymsg prints it.
  std::string Tree();

  void Kill(int signal);

  // `argv` with this compositor's environment; `extra` are NAME=VALUE words that come on top.
  std::vector<std::string> Argv(const std::vector<std::string>& argv,
                                const std::vector<std::string>& extra = {}) const;

 private:
  SwayOptions options_;
  std::string runtimeDir_;
  std::string socket_;
  std::string x11Display_;
  std::optional<Process> process_;
};

// A screenshot in device pixels, 0xRRGGBB each.
struct Shot {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;
  std::uint32_t at(int x, int y) const {
    return rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(x)];
  }
};
Shot Screenshot(const Sway& sway);

// Where the picture's top-left corner is in a screenshot, in device pixels, found by matching
// the picture's own pixels (the corner itself may lie off the screen); nothing when it is not
// shown in full where it is on the screen, but for what the pointer's image may cover.
std::optional<Rect> FindPicture(const Shot& shot, const Picture& picture);

// The picture's place in logical pixels, from a new screenshot.
std::optional<Rect> PictureOnScreen(const Sway& sway, const Picture& picture);

// A pointer of the test's own on the compositor's seat (wlr-virtual-pointer).
class VirtualPointer {
 public:
  explicit VirtualPointer(const Sway& sway);
  ~VirtualPointer();
  VirtualPointer(const VirtualPointer&) = delete;
  VirtualPointer& operator=(const VirtualPointer&) = delete;

  // To (x, y) logical pixels of the output.
  void MoveTo(int x, int y);
  void Button(bool press);  // the left button
  void Click();

 private:
  std::uint32_t Now();
  void Send();
  int width_;
  int height_;
  std::uint32_t timeMs_ = 0;
  wl_display* display_ = nullptr;
  wl_seat* seat_ = nullptr;
  zwlr_virtual_pointer_manager_v1* manager_ = nullptr;
  zwlr_virtual_pointer_v1* pointer_ = nullptr;
};

// The program on the compositor (the one built with the tests unless `binary` says otherwise);
// `extra` as for Sway::Argv.
class WaylandGlider {
 public:
  explicit WaylandGlider(const Sway& sway, const std::vector<std::string>& extra = {},
                         const std::string& binary = GLIDER_BINARY);
  Process& process() { return process_; }

 private:
  Process process_;
};

}  // namespace glider::e2e
