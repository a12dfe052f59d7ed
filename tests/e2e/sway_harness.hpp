// What the Wayland end-to-end tests drive the real program with: a private compositor, headless,
// with its own runtime folder and socket (sway or phoc, started as an unprivileged user when the
// tests run as root, since they refuse root; Mir on its X11 platform in a private Xvfb of the
// output's size), screenshots taken with grim, a virtual pointer of the test's own, and the
// program started on that compositor. Everything started here is stopped here, by its process id,
// and the runtime folder removed.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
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

struct CompositorOptions {
  int width = 1280;
  int height = 800;
  int scale = 1;
  bool xwayland = false;  // Xwayland running from the start, open to the tests' user (sway)
  // A second output to the right of the first, of the same mode at this scale (sway); 0: none.
  int secondScale = 0;
};
using SwayOptions = CompositorOptions;

// One compositor; which one the suite runs on is $GLIDER_E2E_COMPOSITOR (sway, phoc or mir),
// sway when it is not set.
class Compositor {
 public:
  virtual ~Compositor();
  Compositor(const Compositor&) = delete;
  Compositor& operator=(const Compositor&) = delete;

  virtual std::string name() const = 0;
  const CompositorOptions& options() const { return options_; }
  pid_t pid() const { return process_ ? process_->pid() : -1; }
  const std::string& runtimeDir() const { return runtimeDir_; }
  const std::string& socket() const { return socket_; }  // WAYLAND_DISPLAY
  const std::string& x11Display() const { return x11Display_; }
  // The first output in logical pixels.
  int logicalWidth() const { return options_.width / options_.scale; }
  int logicalHeight() const { return options_.height / options_.scale; }

  // A command for sway's IPC (swaymsg's words); true when sway carried it out. Other
  // compositors have none.
  virtual bool Command(const std::string& /*command*/) { return false; }
  // sway's window tree, as swaymsg prints it; empty elsewhere.
  virtual std::string Tree() { return ""; }
  // sway's outputs and their state, as swaymsg prints them; empty elsewhere.
  virtual std::string Outputs() { return ""; }

  // Signals the compositor and waits until it has ended.
  void Kill(int signal);
  // Signals it, and waits for nothing (SIGSTOP, SIGCONT).
  void Signal(int signal);

  // `argv` with this compositor's environment; `extra` are NAME=VALUE words that come on top.
  std::vector<std::string> Argv(const std::vector<std::string>& argv,
                                const std::vector<std::string>& extra = {}) const;

 protected:
  Compositor(const CompositorOptions& options, const char* folderPattern, bool unprivileged);
  // Starts argv (the environment is the caller's) and waits until its socket answers and
  // `ready` holds.
  void Start(const std::vector<std::string>& argv, const std::function<bool()>& ready = {});
  // An environment word list to start it with: nothing of ours but PATH, HOME and the folder.
  std::vector<std::string> CleanEnvironment() const;
  void Own(const std::string& path) const;

  CompositorOptions options_;
  bool unprivileged_;
  std::string runtimeDir_;
  std::string socket_;
  std::string x11Display_;
  std::optional<Process> process_;
};

class Sway final : public Compositor {
 public:
  explicit Sway(const CompositorOptions& options = {});
  std::string name() const override { return "sway"; }
  bool Command(const std::string& command) override;
  std::string Tree() override { return Query("get_tree"); }
  std::string Outputs() override { return Query("get_outputs"); }

 private:
  // What swaymsg prints for a message of this type.
  std::string Query(const std::string& type);
};

class Phoc final : public Compositor {
 public:
  explicit Phoc(const CompositorOptions& options = {});
  std::string name() const override { return "phoc"; }
};

class Mir final : public Compositor {
 public:
  explicit Mir(const CompositorOptions& options = {});
  ~Mir() override;
  std::string name() const override { return "mir"; }

 private:
  std::unique_ptr<XServer> x11_;  // the window its output is shown in
};

std::string CompositorUnderTest();
std::unique_ptr<Compositor> StartCompositor(const CompositorOptions& options = {});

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
// Of the whole layout, or of the output named.
Shot Screenshot(const Compositor& compositor, const std::string& output = "");

// Where the picture's top-left corner is in a screenshot, in device pixels, found by matching
// the picture's own pixels (the corner itself may lie off the screen); nothing when it is not
// shown in full where it is on the screen, but for what the pointer's image may cover.
std::optional<Rect> FindPicture(const Shot& shot, const Picture& picture);

// The box of the pixels that are not the desktop's background (the colour of most corners), in
// device pixels: where a picture the compositor resampled stands.
std::optional<Rect> ShownBox(const Shot& shot);

// The picture's place in logical pixels, from a new screenshot.
std::optional<Rect> PictureOnScreen(const Compositor& compositor, const Picture& picture);

// Where a press found the window, from the program's own log (it runs with WAYLAND_DEBUG=1,
// and its client library logs each event it dispatches and each request it sends): waits until
// the log, from byte `from` of it on, shows the pointer's left button pressed (or a touch down)
// dispatched, and gives the left and top margins, in logical pixels, of the last move it asked
// for before that. The press is handled before the next tick, so while it is held the program
// asks for no move of its own after it. Nothing when no press came by the deadline.
struct Placed {
  int x = 0;
  int y = 0;
};
std::optional<Placed> PlacedWhenPressed(const Process& program, std::size_t from,
                                        std::chrono::milliseconds deadline = 30s);

// Waits until a press sent after byte `from` of the program's log holds the window, and says
// where it is held: the press seen in the log, and the window seen (by `shown`, in logical
// pixels) where the program last placed it before the press. Where logical and device pixels
// differ (`scale` not 1) the margins are not compared: two equal looks after the press was seen
// in the log, which no move of the program's follows, tell it.
std::optional<Rect> WaitHeld(const Process& program, std::size_t from, int scale,
                             const std::function<std::optional<Rect>()>& shown,
                             std::chrono::milliseconds deadline = 30s);

// A pointer of the test's own on the compositor's seat (wlr-virtual-pointer).
class VirtualPointer {
 public:
  // `layoutWidth`: the width of the whole layout, which places are measured across; the first
  // output's when 0.
  explicit VirtualPointer(const Compositor& compositor, int layoutWidth = 0);
  ~VirtualPointer();
  VirtualPointer(const VirtualPointer&) = delete;
  VirtualPointer& operator=(const VirtualPointer&) = delete;

  // To (x, y) logical pixels of the output.
  void MoveTo(int x, int y);
  // By (dx, dy), as a mouse moves: the compositor keeps the pointer on the layout and tells the
  // program the whole of each motion.
  void MoveBy(int dx, int dy);
  void Button(bool press);  // the left button
  void Click();

 private:
  std::uint32_t Now();
  void Send();
  // Destroys what it made and disconnects.
  void Release();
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
  explicit WaylandGlider(const Compositor& compositor, const std::vector<std::string>& extra = {},
                         const std::string& binary = GLIDER_BINARY);
  Process& process() { return process_; }

 private:
  Process process_;
};

}  // namespace glider::e2e
