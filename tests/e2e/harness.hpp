// What the end-to-end tests drive the real program with: a private Xvfb started with
// -displayfd, a window manager on it, the program itself, and a connection of the test's own that
// observes windows from outside and moves the pointer with XTest. Everything started here is
// stopped here, by its process id.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <csignal>

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace glider::e2e {

using namespace std::chrono_literals;

// A field of /proc/PID/status as a number: KiB for memory ("VmRSS", "VmHWM"), a count for
// others ("voluntary_ctxt_switches"); -1 when it is not there.
long StatusValue(pid_t pid, const std::string& field);

// Waits for a condition, checking it every few milliseconds; false once the deadline passes.
// Deadlines are limits for a loaded two-core machine, never measurements: a wait ends as soon as
// its condition holds.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds deadline = 30s);

// How long a start may take: an X server, a window manager, a compositor, a daemon, the program
// until its window shows. Under load a start takes many times what it takes on an idle machine.
inline constexpr std::chrono::seconds kStartDeadline{60};

// Tells on stderr how long a start took, so that a slow one shows in the test's output.
void LogStart(const std::string& what, std::chrono::steady_clock::time_point began);

// Whether a Unix socket at `path` accepts a connection: its server is listening.
bool SocketAnswers(const std::string& path);

class Process {
 public:
  // Starts argv with DISPLAY set (or unset when display is empty) and WAYLAND_DISPLAY unset;
  // stderr goes to a file. HOME is set to home unless that is empty.
  Process(const std::vector<std::string>& argv, const std::string& display,
          const std::string& home = "");
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t pid() const { return pid_; }
  // The exit status once it has ended (-signal when killed), or nothing by the deadline.
  std::optional<int> WaitExit(std::chrono::milliseconds deadline = 30s);
  bool Running();
  void Signal(int signal);
  std::string Stderr() const;

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string stderrPath_;
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Rect&) const = default;
};

// The window manager the suite runs under: $GLIDER_E2E_WM (openbox, fluxbox, icewm, i3, mutter,
// xfwm4 or none), openbox when it is not set.
std::string WindowManagerUnderTest();

// A file's whole text; empty where it cannot be read.
std::string FileText(const std::string& path);

// In a run under Wine (with_wine.sh sets $GLIDER_E2E_WINE), whether the desktop process of the
// run's prefix has ended by the deadline; true at once elsewhere. Wine's desktop (explorer.exe
// /desktop) outlives the last program on it for a moment and ends with its X server: a program
// that starts while the test before's is still ending joins that desktop and can make no window.
bool WineDesktopGone(std::chrono::milliseconds deadline = kStartDeadline);

enum class ServerKind {
  Xvfb,
  XorgDummy,  // its screen can be resized
};

class XServer {
 public:
  explicit XServer(ServerKind kind = ServerKind::Xvfb, int width = 1280, int height = 800);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  const std::string& name() const { return name_; }
  pid_t pid() const { return serverPid_; }
  pid_t windowManagerPid() const { return windowManager_ ? windowManager_->pid() : -1; }
  ::Display* display() const { return display_; }
  Window root() const { return DefaultRootWindow(display_); }
  Atom atom(const char* name) const { return XInternAtom(display_, name, False); }
  // SIGKILL: as if the session ended, the server goes away at once. SIGTERM: it tidies up first.
  void Kill(int signal = SIGKILL);

  // Starts a window manager ("none" starts none) and waits until it manages windows; with its own
  // panel where it has one (icewm's task bar), else with none. Mutter's session bus is started
  // first, and answers before mutter starts. A manager that ends meanwhile fails the start at
  // once, saying how it ended.
  void StartWindowManager(const std::string& name, bool ownPanel = false);
  void KillWindowManager();

  // The mapped top-level client window named `title` (and, for a pid > 0, of that process): by
  // default as long as a start may take.
  std::optional<Window> FindWindow(pid_t pid, std::chrono::milliseconds deadline = kStartDeadline,
                                   const std::string& title = "Form1");
  // The window's position on the root and its size.
  Rect Geometry(Window window);
  // The window that stands for it among the root's children: its frame, or itself.
  Window TopLevel(Window window);
  std::vector<Atom> AtomsOf(Window window, const char* property);
  std::vector<long> Cardinals(Window window, const char* property);
  std::string Text(Window window, const char* property);

  // The pointer and its buttons, through XTest.
  void MovePointer(int x, int y);
  void Button(unsigned button, bool press);
  void Click(int x, int y);
  // A key by its keysym's name ("Alt_L"), through XTest.
  void Key(const char* keysym, bool press);
  // Pressed and released.
  void Tap(const char* keysym);
  // Alt+Space: the window menu of the window with the focus.
  void WindowMenu();

  void SendDeleteWindow(Window window);
  // A client message of `type` about `window`, sent to the root window as pagers, task bars and
  // settings managers send theirs; by default to the window manager.
  void SendToRoot(Window window, const char* type, const std::array<long, 5>& data,
                  long mask = SubstructureRedirectMask | SubstructureNotifyMask);
  // Asks the window manager to close the window (_NET_CLOSE_WINDOW), as a task bar or a pager
  // does; the manager then asks the window itself, or kills its connection where the window
  // lists no way to be asked.
  void AskManagerToClose(Window window);
  // The window the manager says is active (_NET_ACTIVE_WINDOW), if any.
  std::optional<Window> ActiveWindow();

 private:
  void Start(ServerKind kind, int width, int height);
  std::vector<std::string> XorgCommand(int width, int height);

  pid_t serverPid_ = -1;
  std::string xorgDir_;
  std::string wmHome_;
  std::optional<Process> windowManager_;
  std::optional<Process> sessionBus_;  // mutter's
  std::string name_;
  ::Display* display_ = nullptr;
};

// The program under test, started on a server, with its window found (as long as a start may
// take; how long it took is logged).
class Glider {
 public:
  explicit Glider(XServer& server);
  Process& process() { return process_; }
  Window window() const { return window_; }
  Rect Geometry() { return server_.Geometry(window_); }
  // When it was started.
  std::chrono::steady_clock::time_point began() const { return began_; }

 private:
  XServer& server_;
  std::chrono::steady_clock::time_point began_;
  Process process_;
  Window window_ = 0;
};

// The program's own picture, decoded.
struct Picture {
  int width;
  int height;
  std::vector<std::uint32_t> argb;
};
Picture EmbeddedPicture();

}  // namespace glider::e2e
