#include "harness.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "platform/asset_record.hpp"
#include "platform/linux/jpeg_decoder.hpp"

namespace glider::e2e {

// Reads one number from /proc: for "VmRSS:   1234 kB" stol skips the blanks, stops at the unit and
// gives 1234. The colon in the match keeps a field from matching a longer name. Gives -1 when the
// process is gone or has no such field.
long StatusValue(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) {
      return std::stol(line.substr(field.size() + 1));
    }
  }
  return -1;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The condition is tried before the clock is read, so it runs at least once even with a tiny
// deadline. The deadline does not interrupt a condition that is itself slow, so nested waits can
// overrun it.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) {
      return false;
    }
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

void LogStart(const std::string& what, std::chrono::steady_clock::time_point began) {
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
  std::fprintf(stderr, "[harness] %s started in %.2f s\n", what.c_str(), took.count());
}

bool SocketAnswers(const std::string& path) {
  sockaddr_un address{};
  if (path.size() >= sizeof(address.sun_path)) {
    return false;
  }
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return false;
  }
  const bool answered =
      connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  close(fd);
  return answered;
}

namespace {

// mkstemp creates the file as well as the name, and it stays after the close, so the name remains
// taken. The caller must unlink it; the argument only serves the error message.
std::string TempPath(const char* what) {
  char path[] = "/tmp/glider-e2e-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) {
    throw std::runtime_error(std::string("cannot make a temporary file for ") + what);
  }
  close(fd);
  return path;
}

// The child's side of Process: the pipe for -displayfd becomes descriptor 3.
[[noreturn]] void Exec(const std::vector<std::string>& argv, const std::string& display,
                       const std::string& home, const std::string& stderrPath, int passFd) {
  if (!home.empty()) {
    setenv("HOME", home.c_str(), 1);
  }
  if (display.empty()) {
    unsetenv("DISPLAY");
  } else {
    setenv("DISPLAY", display.c_str(), 1);
  }
  // The X server given is the one: not a Wayland session the tests may run inside.
  unsetenv("WAYLAND_DISPLAY");
  const int null = open("/dev/null", O_RDWR);
  dup2(null, STDIN_FILENO);
  dup2(null, STDOUT_FILENO);
  // There is no O_CREAT because TempPath has already made the file.
  const int err = open(stderrPath.c_str(), O_WRONLY | O_TRUNC);
  dup2(err, STDERR_FILENO);
  if (passFd >= 0) {
    // This comes after the other descriptors are in place: one of the files opened above may
    // itself have been given number 3, and by now it has been copied to where it belongs.
    dup2(passFd, 3);
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) {
    // execvp wants char* but does not write to the strings; they belong to argv, which outlives
    // the call.
    args.push_back(const_cast<char*>(arg.c_str()));
  }
  args.push_back(nullptr);
  execvp(args[0], args.data());
  // Reached only when execvp fails. _exit skips the exit handlers and buffered output that the
  // fork copied from the test process; the parent sees exit code 127.
  _exit(127);
}

// Returns only in the parent. A program that cannot be run is not reported here: the fork has
// succeeded, and the failure shows later as exit code 127.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& display,
            const std::string& home, const std::string& stderrPath, int passFd = -1) {
  const pid_t pid = fork();
  if (pid < 0) {
    throw std::runtime_error("fork failed");
  }
  if (pid == 0) {
    Exec(argv, display, home, stderrPath, passFd);
  }
  return pid;
}

}  // namespace

Process::Process(const std::vector<std::string>& argv, const std::string& display,
                 const std::string& home)
    : stderrPath_(TempPath("stderr")) {
  try {
    pid_ = Spawn(argv, display, home, stderrPath_);
  } catch (...) {
    // The destructor does not run for a constructor that throws, so the file is removed here.
    unlink(stderrPath_.c_str());
    throw;
  }
}

// Asks politely first and kills after five seconds. The second wait reaps the killed child, so
// that no zombie is left.
Process::~Process() {
  if (Running()) {
    Signal(SIGTERM);
    if (!WaitExit(5s)) {
      Signal(SIGKILL);
      WaitExit(5s);
    }
  }
  unlink(stderrPath_.c_str());
}

// Also the place where the child is reaped. The status is kept because a child can be waited for
// only once, and its pid may afterwards belong to another process. An exit code is stored as it is
// and a death by signal as its negative: exit(1) gives 1, SIGKILL gives -9.
bool Process::Running() {
  if (status_) {
    return false;
  }
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return false;
  }
  return true;
}

// Empty if the child still runs at the deadline. The kept status lets later calls give the same
// answer at once.
std::optional<int> Process::WaitExit(std::chrono::milliseconds deadline) {
  WaitFor([this] { return !Running(); }, deadline);
  return status_;
}

// Asking Running first reaps a child that has ended, so the signal cannot reach a stranger that
// has been given its pid.
void Process::Signal(int signal) {
  if (Running()) {
    kill(pid_, signal);
  }
}

std::string Process::Stderr() const {
  return FileText(stderrPath_);
}

namespace {

// Windows of other clients come and go while the tests look at them: an error about one is no
// failure of the test's own.
int IgnoreXError(::Display* /*display*/, XErrorEvent* /*error*/) {
  // Xlib's default handler would print the error and end the test process. Calls that fail
  // therefore just return, and the queries below have to cope with that.
  return 0;
}

}  // namespace

// Xorg with the dummy video driver, whose screen RandR can resize: a configuration of its own,
// and an empty folder for the configuration snippets a system may have.
std::vector<std::string> XServer::XorgCommand(int width, int height) {
  char dir[] = "/tmp/glider-e2e-xorg-XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    throw std::runtime_error("cannot make a folder for Xorg");
  }
  // Stored as soon as the folder exists, so that Kill removes it even if a later step throws.
  xorgDir_ = dir;
  std::filesystem::create_directory(xorgDir_ + "/conf.d");
  std::ofstream config(xorgDir_ + "/xorg.conf");
  config << "Section \"Device\"\n  Identifier \"dummy\"\n  Driver \"dummy\"\n"
            "  VideoRam 64000\nEndSection\n"
            "Section \"Monitor\"\n  Identifier \"monitor\"\n  HorizSync 5.0 - 1000.0\n"
            "  VertRefresh 5.0 - 200.0\nEndSection\n"
            "Section \"Screen\"\n  Identifier \"screen\"\n  Device \"dummy\"\n"
            "  Monitor \"monitor\"\n  DefaultDepth 24\n  SubSection \"Display\"\n"
            "    Depth 24\n    Virtual "
         << width << " " << height << "\n    Modes \"" << width << "x" << height
         << "\"\n  EndSubSection\n"
            "EndSection\n";
  // Closed before the command is returned, so the whole text is in the file when Xorg reads it.
  config.close();
  return {"Xorg",       "-noreset",
          "-nolisten",  "tcp",
          "-displayfd", "3",
          "-config",    xorgDir_ + "/xorg.conf",
          "-configdir", xorgDir_ + "/conf.d",
          "-logfile",   xorgDir_ + "/Xorg.log"};
}

XServer::XServer(ServerKind kind, int width, int height) {
  XSetErrorHandler(IgnoreXError);
  // A constructor that throws has no destructor run: what it started it stops itself.
  try {
    Start(kind, width, height);
  } catch (...) {
    // Kill checks each part before ending it, so it suits a start that broke off at any point.
    Kill(SIGTERM);
    throw;
  }
}

void XServer::Start(ServerKind kind, int width, int height) {
  int fds[2];
  if (pipe(fds) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::string log;
  std::string number;
  try {
    log = TempPath("Xvfb");
    std::vector<std::string> argv;
    if (kind == ServerKind::Xvfb) {
      argv = {"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
    } else {
      argv = XorgCommand(width, height);
    }
    const auto began = std::chrono::steady_clock::now();
    serverPid_ = Spawn(argv, "", "", log, fds[1]);
    close(fds[1]);
    fds[1] = -1;
    // Xvfb writes its display number on the pipe once it accepts connections.
    const auto end = began + kStartDeadline;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      pollfd ready{fds[0], POLLIN, 0};
      if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
        number.clear();
        break;
      }
      char c = 0;
      if (read(fds[0], &c, 1) != 1 || c == '\n') {
        break;
      }
      number += c;
    }
    if (!number.empty()) {
      LogStart(argv[0] + " :" + number, began);
    }
  } catch (...) {
    for (const int fd : fds) {
      if (fd >= 0) {
        close(fd);
      }
    }
    if (!log.empty()) {
      unlink(log.c_str());
    }
    throw;
  }
  close(fds[0]);
  unlink(log.c_str());
  if (number.empty()) {
    throw std::runtime_error("the X server did not start");
  }
  name_ = ":" + number;
  display_ = XOpenDisplay(name_.c_str());
  if (display_ == nullptr) {
    throw std::runtime_error("cannot connect to " + name_);
  }
}

XServer::~XServer() {
  Kill(SIGTERM);  // the window manager then ends by itself
  windowManager_.reset();
  sessionBus_.reset();
  // xfwm4's settings daemon, which its bus started, may still be writing its files there as it
  // ends.
  if (!wmHome_.empty()) {
    WaitFor([&] {
      std::error_code error;
      std::filesystem::remove_all(wmHome_, error);
      return !std::filesystem::exists(wmHome_, error);
    });
  }
}

// May be called again, as the destructor does after a test has killed the server: each part is
// cleared once dealt with. The connection is closed first, while the server still answers; Xlib
// ends the whole process when it uses a connection that has broken.
void XServer::Kill(int signal) {
  if (display_ != nullptr) {
    XCloseDisplay(display_);
    display_ = nullptr;
  }
  if (serverPid_ > 0) {
    kill(serverPid_, signal);
    // One that does not answer SIGTERM (stopped while starting up) gets SIGKILL.
    const pid_t pid = serverPid_;
    // waitpid gives 0 while the server runs, its pid once reaped and -1 on an error; either of the
    // latter ends the wait.
    if (!WaitFor([pid] { return waitpid(pid, nullptr, WNOHANG) != 0; }, 10s)) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    serverPid_ = -1;
  }
  if (!xorgDir_.empty()) {
    std::filesystem::remove_all(xorgDir_);
    xorgDir_.clear();
  }
}

std::string WindowManagerUnderTest() {
  const char* name = std::getenv("GLIDER_E2E_WM");
  return name != nullptr && *name != '\0' ? name : "openbox";
}

namespace {

// The /proc cmdline files of the prefix's desktop processes, as they run now.
std::vector<std::string> WineDesktops(const std::string& prefix) {
  const std::string setting = "WINEPREFIX=" + prefix;
  std::vector<std::string> desktops;
  std::error_code error;
  for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end;
       it.increment(error)) {
    const std::string arguments = FileText(it->path() / "cmdline");
    if (arguments.find("explorer.exe") == std::string::npos ||
        arguments.find("/desktop") == std::string::npos) {
      continue;
    }
    const std::string environment = '\0' + FileText(it->path() / "environ");
    if (environment.find('\0' + setting + '\0') != std::string::npos) {
      desktops.push_back(it->path() / "cmdline");
    }
  }
  return desktops;
}

}  // namespace

bool WineDesktopGone(std::chrono::milliseconds deadline) {
  const char* underWine = std::getenv("GLIDER_E2E_WINE");
  const char* prefix = std::getenv("WINEPREFIX");
  if (underWine == nullptr || *underWine == '\0' || prefix == nullptr || *prefix == '\0') {
    return true;
  }
  // A process that has ended, a zombie too, has no arguments left (and one that took its number
  // has others).
  const std::vector<std::string> desktops = WineDesktops(prefix);
  return WaitFor(
      [&] {
        return std::all_of(desktops.begin(), desktops.end(), [](const std::string& cmdline) {
          return FileText(cmdline).find("explorer.exe") == std::string::npos;
        });
      },
      deadline);
}

void XServer::StartWindowManager(const std::string& name, bool ownPanel) {
  if (name == "none") {
    return;
  }
  // Each in a home of its own, so it neither reads nor writes the user's settings.
  if (wmHome_.empty()) {
    char home[] = "/tmp/glider-e2e-home-XXXXXX";
    if (mkdtemp(home) == nullptr) {
      throw std::runtime_error("cannot make a home for the window manager");
    }
    wmHome_ = home;
    std::filesystem::create_directory(wmHome_ + "/.icewm");
  }
  std::vector<std::string> argv = {name};
  if (name == "fluxbox") {
    // Its style's background is set by a shell it starts (which here finds no program to set it
    // with and shows a message window of its own). The shell's end can come while fluxbox waits
    // on the server, and its SIGCHLD handler leaves errno at ECHILD where Xlib looks for EINTR:
    // fluxbox then drops its own connection ("fatal IO error 10 (No child processes)"). Left
    // unset, the background starts nothing.
    std::filesystem::create_directory(wmHome_ + "/.fluxbox");
    std::ofstream(wmHome_ + "/.fluxbox/overlay") << "background: unset\n";
  } else if (name == "openbox") {
    argv.emplace_back("--sm-disable");
  } else if (name == "i3") {
    // Alt+drag moves a floating window, as in i3's own default; no bar, nothing started. The
    // first line marks the file as i3's current (v4) format: without it i3 takes it for an older
    // one and converts it, and the conversion adds a bar.
    std::ofstream(wmHome_ + "/i3.config") << "# i3 config file (v4)\nfloating_modifier Mod1\n"
                                             "focus_follows_mouse no\nfont fixed\n";
    argv = {"i3", "-c", wmHome_ + "/i3.config"};
  } else if (name == "mutter" || name == "xfwm4") {
    // It wants a session bus (xfwm4 for its settings daemon, which the bus starts): one of its
    // own, which ends with the test. Its socket is there before it listens: the manager waits
    // until it takes connections.
    const std::string bus = "unix:path=" + wmHome_ + "/bus";
    const auto began = std::chrono::steady_clock::now();
    sessionBus_.emplace(std::vector<std::string>{"dbus-daemon", "--session", "--nofork",
                                                 "--nopidfile", "--address=" + bus},
                        "", wmHome_);
    if (!WaitFor([&] { return !sessionBus_->Running() || SocketAnswers(wmHome_ + "/bus"); },
                 kStartDeadline) ||
        !sessionBus_->Running()) {
      throw std::runtime_error("the session bus did not start: " + sessionBus_->Stderr());
    }
    LogStart("the session bus", began);
    // As it opens its display mutter adds GDK_GL and NO_AT_BRIDGE to its environment while its
    // other threads run: glibc's setenv moves the environment to a larger array and frees the
    // old one under any getenv going on (dconf's worker thread, logging), and mutter crashed
    // with SIGSEGV about once in 3,000 starts. Set already, both are overwritten in place; and
    // without dconf that thread is not there (the settings are their defaults either way, in a
    // new home).
    argv = {"env",
            "DBUS_SESSION_BUS_ADDRESS=" + bus,
            "GDK_GL=disable",
            "NO_AT_BRIDGE=1",
            "GSETTINGS_BACKEND=memory",
            "mutter",
            "--x11",
            "--replace",
            "--sm-disable"};
    if (name == "xfwm4") {
      argv = {"env", "DBUS_SESSION_BUS_ADDRESS=" + bus, "xfwm4", "--compositor=off",
              "--sm-client-disable"};
    }
  }
  // icewm keeps windows off its task bar; with none, the whole screen is the desktop's.
  std::ofstream(wmHome_ + "/.icewm/preferences") << "ShowTaskBar=" << (ownPanel ? 1 : 0) << "\n";
  const auto began = std::chrono::steady_clock::now();
  windowManager_.emplace(argv, name_, wmHome_);
  // Waits for `done` while the manager runs: one that ended as it started is said at once, with
  // how it ended.
  const auto whileRunning = [&](const std::function<bool()>& done) {
    const bool met = WaitFor([&] { return !windowManager_->Running() || done(); }, kStartDeadline);
    if (!windowManager_->Running()) {
      const int status = windowManager_->WaitExit(0s).value_or(0);
      throw std::runtime_error(
          name + " ended as it started (" +
          (status < 0 ? "signal " + std::to_string(-status) : "status " + std::to_string(status)) +
          "): " + windowManager_->Stderr());
    }
    return met;
  };
  const Atom check = atom("_NET_SUPPORTING_WM_CHECK");
  const bool ready = whileRunning([&] {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display_, root(), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                       &after, &data);
    const bool found = data != nullptr && count == 1;
    if (data != nullptr) {
      XFree(data);
    }
    return found;
  });
  if (!ready) {
    throw std::runtime_error(name + " did not start: " + windowManager_->Stderr());
  }
  // It announces itself before it is through with starting up, and a window mapped meanwhile may
  // go unmanaged. Once a window of ours gets a frame, it is taking windows on.
  const bool managing = whileRunning([&] {
    const Window probe = XCreateWindow(display_, root(), 0, 0, 10, 10, 0, CopyFromParent,
                                       InputOutput, CopyFromParent, 0, nullptr);
    XMapWindow(display_, probe);
    const bool framed = WaitFor([&] { return TopLevel(probe) != probe; }, 200ms);
    XDestroyWindow(display_, probe);
    XSync(display_, False);
    return framed;
  });
  if (!managing) {
    throw std::runtime_error(name + " does not manage windows");
  }
  LogStart(name, began);
}

// Simulates a crash, and does nothing if no manager was started. A killed manager cannot take back
// its announcement on the root window; left there, it would make the next StartWindowManager
// believe the new one ready too early. It is removed only after the old one is dead.
void XServer::KillWindowManager() {
  if (windowManager_) {
    windowManager_->Signal(SIGKILL);
    windowManager_->WaitExit();
    windowManager_.reset();
    XDeleteProperty(display_, root(), atom("_NET_SUPPORTING_WM_CHECK"));
    XSync(display_, False);
  }
}

namespace {

// Empty when the property is missing, has another type or is not a 32-bit value, so comparing the
// result with a pid is then false.
std::optional<long> Cardinal(::Display* display, Window window, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) != Success ||
      data == nullptr) {
    return std::nullopt;
  }
  std::optional<long> value;
  if (count == 1 && format == 32) {
    // Xlib hands over 32-bit items as longs, which take eight bytes each on 64-bit Linux, so the
    // cast must not be to a 32-bit type.
    value = *reinterpret_cast<long*>(data);
  }
  XFree(data);
  return value;
}

}  // namespace

// Searches the window tree from the root again and again until a viewable window with the title
// turns up. A pid of 0 or less accepts any process.
std::optional<Window> XServer::FindWindow(pid_t pid, std::chrono::milliseconds deadline,
                                          const std::string& title) {
  const Atom pidAtom = atom("_NET_WM_PID");
  std::optional<Window> found;
  // A std::function, so that the lambda can call itself. The search goes depth first, because a
  // manager's frame puts the program's window below the root's children, and the first match stops
  // it.
  std::function<void(Window)> search = [&](Window window) {
    if (found) {
      return;
    }
    XWindowAttributes attributes{};
    if ((pid <= 0 || Cardinal(display_, window, pidAtom) == pid) &&
        Text(window, "WM_NAME") == title &&
        XGetWindowAttributes(display_, window, &attributes) != 0 &&
        attributes.map_state == IsViewable) {
      found = window;
      return;
    }
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, window, &rootReturn, &parent, &children, &count) != 0) {
      for (unsigned i = 0; i < count; ++i) {
        search(children[i]);
      }
      if (children != nullptr) {
        XFree(children);
      }
    }
  };
  WaitFor(
      [&] {
        XSync(display_, False);
        search(root());
        return found.has_value();
      },
      deadline);
  return found;
}

// XGetGeometry gives a position relative to the parent, which may be a frame; translating the
// window's own corner to the root replaces it. A window 5, 20 inside a frame at 100, 100 comes out
// at 105, 120. The results stay zero for a window that has gone.
Rect XServer::Geometry(Window window) {
  Window rootReturn = 0;
  int x = 0;
  int y = 0;
  unsigned width = 0;
  unsigned height = 0;
  unsigned border = 0;
  unsigned depth = 0;
  XGetGeometry(display_, window, &rootReturn, &x, &y, &width, &height, &border, &depth);
  Window child = 0;
  XTranslateCoordinates(display_, window, root(), 0, 0, &x, &y, &child);
  return {x, y, static_cast<int>(width), static_cast<int>(height)};
}

// Climbs until the parent is the root. A framed window yields its outermost frame and an unframed
// one itself, which is how callers tell whether a manager has taken it on. A parent of 0 means the
// root itself or a failed query, and also ends the climb.
Window XServer::TopLevel(Window window) {
  for (;;) {
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(display_, window, &rootReturn, &parent, &children, &count);
    if (children != nullptr) {
      XFree(children);
    }
    if (parent == rootReturn || parent == 0) {
      return window;
    }
    window = parent;
  }
}

namespace {

// A format-32 property's values, which Xlib hands over as longs.
std::vector<unsigned long> Values(::Display* display, Window window, Atom property, Atom type) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  // Reads at most 64 items. A missing property or one of another type leaves the list empty.
  if (XGetWindowProperty(display, window, property, 0, 64, False, type, &actual, &format, &count,
                         &after, &data) == Success &&
      data != nullptr) {
    if (format == 32) {
      const auto* longs = reinterpret_cast<const unsigned long*>(data);
      values.assign(longs, longs + count);
    }
    XFree(data);
  }
  return values;
}

}  // namespace

std::vector<Atom> XServer::AtomsOf(Window window, const char* property) {
  const std::vector<unsigned long> values = Values(display_, window, atom(property), XA_ATOM);
  return {values.begin(), values.end()};
}

std::vector<long> XServer::Cardinals(Window window, const char* property) {
  const std::vector<unsigned long> values = Values(display_, window, atom(property), XA_CARDINAL);
  std::vector<long> cardinals;
  cardinals.reserve(values.size());
  for (const unsigned long value : values) {
    cardinals.push_back(static_cast<long>(value));
  }
  return cardinals;
}

// The bytes are copied as they are, without converting their encoding. A missing property gives an
// empty string.
std::string XServer::Text(Window window, const char* property) {
  XTextProperty text{};
  std::string value;
  if (XGetTextProperty(display_, window, &text, atom(property)) != 0 && text.value != nullptr) {
    value.assign(reinterpret_cast<const char*>(text.value), text.nitems);
    XFree(text.value);
  }
  return value;
}

// Coordinates are the root window's. The last argument of the XTest calls is a delay, and
// CurrentTime is 0, so there is none. XSync waits for the server to carry out the event, not for
// the program to react, so tests still have to wait for the effect.
void XServer::MovePointer(int x, int y) {
  XTestFakeMotionEvent(display_, 0, x, y, CurrentTime);
  XSync(display_, False);
}

// A pressed button stays down until a call releases it, which is what lets a test drag in between.
void XServer::Button(unsigned button, bool press) {
  XTestFakeButtonEvent(display_, button, press ? True : False, CurrentTime);
  XSync(display_, False);
}

// Takes a keysym's name, such as "Alt_L", and presses the key that the server's keyboard map has
// for it.
void XServer::Key(const char* keysym, bool press) {
  const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(keysym));
  XTestFakeKeyEvent(display_, code, press ? True : False, CurrentTime);
  XSync(display_, False);
}

void XServer::Tap(const char* keysym) {
  Key(keysym, true);
  Key(keysym, false);
}

// Alt goes down before the space and up after it, so that the space arrives with the modifier
// held.
void XServer::WindowMenu() {
  Key("Alt_L", true);
  Tap("space");
  Key("Alt_L", false);
}

// At a person's pace: the server carries out each event the given time after the one before.
void XServer::Click(int x, int y) {
  constexpr unsigned long kHeldMs = 30;
  constexpr unsigned long kBetweenMs = 60;
  MovePointer(x, y);
  // The delays add up: the press comes 60 ms after the move and the release 30 ms after that. Two
  // clicks in a row thus have their presses about 90 ms apart, which the double-click test relies
  // on.
  XTestFakeButtonEvent(display_, 1, True, kBetweenMs);
  XTestFakeButtonEvent(display_, 1, False, kHeldMs);
  XSync(display_, False);
}

// Sends the close request a manager would send, straight to the window, so it works with no
// manager running. With an empty event mask the event goes to the client that created the window.
void XServer::SendDeleteWindow(Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = atom("WM_PROTOCOLS");
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(atom("WM_DELETE_WINDOW"));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window, False, NoEventMask, &event);
  XSync(display_, False);
}

void XServer::SendToRoot(Window window, const char* type, const std::array<long, 5>& data,
                         long mask) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = atom(type);
  event.xclient.format = 32;
  std::copy(data.begin(), data.end(), event.xclient.data.l);
  XSendEvent(display_, root(), False, mask, &event);
  XSync(display_, False);
}

void XServer::AskManagerToClose(Window window) {
  SendToRoot(window, "_NET_CLOSE_WINDOW", {CurrentTime, 2});  // 2: from a pager or a task bar
}

std::optional<Window> XServer::ActiveWindow() {
  const std::vector<unsigned long> values =
      Values(display_, root(), atom("_NET_ACTIVE_WINDOW"), XA_WINDOW);
  if (values.empty() || values[0] == 0) {
    return std::nullopt;
  }
  return static_cast<Window>(values[0]);
}

namespace {

// The program under test: the one built with the tests, or $GLIDER_E2E_COMMAND, words apart (an
// installed one, or "wine glider.exe").
std::vector<std::string> GliderCommand() {
  const char* command = std::getenv("GLIDER_E2E_COMMAND");
  if (command == nullptr || *command == '\0') {
    return {GLIDER_BINARY};
  }
  std::vector<std::string> words;
  // Splits at white space only, with no quoting: "wine glider.exe" becomes two words, and a path
  // with a space in it would be cut.
  std::istringstream in(command);
  for (std::string word; in >> word;) {
    words.push_back(word);
  }
  return words;
}

}  // namespace

// GNUstep names no process on its windows (_NET_WM_PID): with $GLIDER_E2E_UNNAMED_PID set, the
// window is found by its title alone, which is safe on a server of the test's own.
Glider::Glider(XServer& server)
    : server_(server),
      began_(std::chrono::steady_clock::now()),
      process_(GliderCommand(), server.name()) {
  const char* unnamed = std::getenv("GLIDER_E2E_UNNAMED_PID");
  const pid_t owner = unnamed != nullptr && *unnamed != '\0' ? 0 : process_.pid();
  const auto window = server_.FindWindow(owner, kStartDeadline);
  if (!window) {
    throw std::runtime_error("the program's window did not appear within " +
                             std::to_string(kStartDeadline.count()) +
                             " s; stderr: " + process_.Stderr());
  }
  LogStart("the program's window", began_);
  window_ = *window;
}

// Decodes the embedded record afresh, giving the tests the pixels to compare the screen with.
Picture EmbeddedPicture() {
  Bitmap bitmap = DecodeJpeg(RecordData(PictureRecord(), "picture"));
  return {bitmap.width, bitmap.height, std::move(bitmap.argb)};
}

}  // namespace glider::e2e
