#include "sway_harness.hpp"

#include <linux/input-event-codes.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <thread>

#include "virtual-pointer-client-protocol.h"

namespace glider::e2e {
namespace {

// sway refuses to run as root; this user owns nothing and may own the compositor's folder.
constexpr int kUnprivileged = 65534;

std::string MakeFolder(const char* pattern) {
  // mkdtemp writes the chosen name over the X's in place, so it needs a copy it may change.
  std::string path = pattern;
  if (mkdtemp(path.data()) == nullptr) {
    throw std::runtime_error("cannot make a folder from " + path);
  }
  return path;
}

// The compositor's socket once it is there and answers.
std::optional<std::string> Socket(const std::string& dir) {
  std::error_code error;
  // With the error code, a folder that cannot be opened gives an empty loop instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    const std::string name = entry.path().filename().string();
    // The dot test leaves out the lock file beside the socket: "wayland-1" passes,
    // "wayland-1.lock" does not.
    if (name.rfind("wayland-", 0) != 0 || name.find('.') != std::string::npos) {
      continue;
    }
    // A socket file can be there before anyone listens on it, so only a successful connection
    // counts.
    if (wl_display* display = wl_display_connect(entry.path().c_str())) {
      wl_display_disconnect(display);
      return name;
    }
  }
  return std::nullopt;
}

// Gives the full path, as swaymsg's -s takes it, where Socket gives the bare name for
// WAYLAND_DISPLAY. It looks only at the name and does not try to connect.
std::optional<std::string> IpcSocket(const std::string& dir) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("sway-ipc.", 0) == 0) {
      return entry.path().string();
    }
  }
  return std::nullopt;
}

}  // namespace

Compositor::Compositor(const CompositorOptions& options, const char* folderPattern,
                       bool unprivileged)
    : options_(options), unprivileged_(unprivileged && geteuid() == 0) {
  runtimeDir_ = MakeFolder(folderPattern);
  chmod(runtimeDir_.c_str(), 0700);
  // A constructor that throws has no destructor run. Past this one, a compositor's constructor
  // that throws has this one's run, which stops the compositor and removes the folder.
  try {
    // Without this the compositor, once switched to the other user, could not create its sockets
    // in a folder that belongs to root.
    Own(runtimeDir_);
  } catch (...) {
    std::error_code error;
    std::filesystem::remove_all(runtimeDir_, error);
    throw;
  }
}

Compositor::~Compositor() {
  if (process_) {
    // A stopped process does not act on SIGTERM until it is continued, so this comes before the
    // reset.
    process_->Signal(SIGCONT);  // a test may have left it stopped
  }
  process_.reset();  // SIGTERM, then SIGKILL if it lingers
  std::error_code error;
  std::filesystem::remove_all(runtimeDir_, error);
}

// Does nothing unless the tests run as root and the compositor is to drop that. The ids have to
// agree with the 65534 that Start gives setpriv.
void Compositor::Own(const std::string& path) const {
  if (unprivileged_ && chown(path.c_str(), kUnprivileged, kUnprivileged) != 0) {
    throw std::runtime_error("cannot hand " + path + " to the unprivileged user");
  }
}

// The first words of a compositor's command. They end in assignments, so a caller can append more
// NAME=value words and then the program. Because of -i, nothing of the tests' own environment gets
// through, DISPLAY included.
std::vector<std::string> Compositor::CleanEnvironment() const {
  return {"env", "-i", "PATH=/usr/sbin:/usr/bin:/sbin:/bin", "HOME=" + runtimeDir_,
          "XDG_RUNTIME_DIR=" + runtimeDir_};
}

void Compositor::Start(const std::vector<std::string>& command,
                       const std::function<bool()>& ready) {
  std::vector<std::string> argv = command;
  if (unprivileged_) {
    // After env's words: the compositor itself runs as the unprivileged user.
    const auto at = std::find_if(argv.begin(), argv.end(), [](const std::string& word) {
      return word.find('=') == std::string::npos && word != "env" && word != "-i";
    });
    argv.insert(at, {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  }
  const auto began = std::chrono::steady_clock::now();
  process_.emplace(argv, x11Display_);
  const bool up = WaitFor(
      [&] {
        if (!process_->Running()) {
          return true;
        }
        if (const auto found = Socket(runtimeDir_)) {
          socket_ = *found;
        }
        return !socket_.empty() && (!ready || ready());
      },
      kStartDeadline);
  if (!up || !process_->Running()) {
    throw std::runtime_error(name() + " did not start within " +
                             std::to_string(kStartDeadline.count()) + " s: " + process_->Stderr());
  }
  LogStart(name(), began);
}

// Waits for the end, up to WaitExit's default deadline, so that a test can go on to look at what
// the loss of the compositor did.
void Compositor::Kill(int signal) {
  process_->Signal(signal);
  process_->WaitExit();
}

// Does not wait, so it also suits signals that do not end the process, such as SIGSTOP.
void Compositor::Signal(int signal) {
  process_->Signal(signal);
}

// Here env has no -i: the program keeps the tests' environment, with these variables set over it.
// The words in extra must be NAME=value, since env takes the first word without "=" as the command
// to run.
std::vector<std::string> Compositor::Argv(const std::vector<std::string>& argv,
                                          const std::vector<std::string>& extra) const {
  std::vector<std::string> words = {"env", "XDG_RUNTIME_DIR=" + runtimeDir_,
                                    "WAYLAND_DISPLAY=" + socket_};
  words.insert(words.end(), extra.begin(), extra.end());
  words.insert(words.end(), argv.begin(), argv.end());
  return words;
}

Sway::Sway(const CompositorOptions& options)
    : Compositor(options, "/tmp/glider-sway-XXXXXX", true) {
  const bool root = geteuid() == 0;
  const std::string config = runtimeDir_ + "/config";
  {
    std::ofstream out(config);
    out << "output HEADLESS-1 resolution " << options_.width << "x" << options_.height
        << " position 0 0 scale " << options_.scale << "\n";
    if (options_.secondScale > 0) {
      out << "output HEADLESS-2 resolution " << options_.width << "x" << options_.height
          << " position " << options_.width / options_.scale << " 0 scale " << options_.secondScale
          << "\n";
    }
    if (options_.xwayland) {
      // The X server admits only sway's user until it lets the tests' user in too: the file
      // that names its display is written once xhost has got through to it, so the X server
      // answers by then. sway does not stop what it started with exec: the loop gives up by
      // itself once the harness's wait is over (each round takes at least 50 ms).
      out << "xwayland force\n"
          << "exec sh -c 'for i in $(seq " << kStartDeadline.count() * 20
          << "); do if xhost +si:localuser:" << (root ? "root" : "$(id -un)")
          << " >/dev/null 2>&1; then echo $DISPLAY > " << runtimeDir_ << "/x11-display.new && mv "
          << runtimeDir_ << "/x11-display.new " << runtimeDir_
          << "/x11-display; exit; fi; sleep 0.05; done'\n";
    } else {
      out << "xwayland disable\n";
    }
  }
  Own(config);
  std::vector<std::string> argv = CleanEnvironment();
  argv.insert(argv.end(),
              {"WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1",
               "WLR_HEADLESS_OUTPUTS=" + std::string(options_.secondScale > 0 ? "2" : "1"), "sway",
               "-c", config});
  // Its IPC socket is there before it listens: ready once it takes connections.
  Start(argv, [&] {
    const auto ipc = IpcSocket(runtimeDir_);
    return ipc && SocketAnswers(*ipc) &&
           (!options_.xwayland || std::filesystem::exists(runtimeDir_ + "/x11-display"));
  });
  if (options_.xwayland) {
    x11Display_ = FileText(runtimeDir_ + "/x11-display");
    while (!x11Display_.empty() && (x11Display_.back() == '\n')) {
      x11Display_.pop_back();
    }
  }
}

// phoc has a seat only once an input device exists, and aborts when a layer surface that names
// no output comes while there is none: the tests make their virtual pointer before the program.
Phoc::Phoc(const CompositorOptions& options)
    : Compositor(options, "/tmp/glider-phoc-XXXXXX", true) {
  const std::string config = runtimeDir_ + "/phoc.ini";
  {
    std::ofstream out(config);
    // Of the options only the size and scale are used here: there is one output, and no Xwayland
    // whatever the options say.
    out << "[core]\nxwayland=false\n[output:HEADLESS-1]\nmode=" << options_.width << "x"
        << options_.height << "\nscale=" << options_.scale << "\n";
  }
  Own(config);
  std::vector<std::string> argv = CleanEnvironment();
  argv.insert(argv.end(),
              {"WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1",
               "GSETTINGS_BACKEND=memory", "phoc", "-C", config});
  // No further condition: the Wayland socket is all the tests need from phoc.
  Start(argv);
}

// Mir has no headless platform in Debian 12: its output is a window in a private Xvfb of the
// output's size. It paints its wallpaper for a while after it starts; the screenshots wait for
// the picture, so that does no harm.
Mir::Mir(const CompositorOptions& options)
    : Compositor(options, "/tmp/glider-mir-XXXXXX", false),
      x11_(std::make_unique<XServer>(ServerKind::Xvfb, options.width, options.height)) {
  x11Display_ = x11_->name();
  std::vector<std::string> argv = CleanEnvironment();
  // DISPLAY has to be among these words because env -i drops the one Process sets. The output is
  // written as size^scale, for example 1280x800^2.
  argv.insert(argv.end(),
              {"DISPLAY=" + x11Display_, "miral-shell", "--platform-display-libs=mir:x11",
               "--x11-output=" + std::to_string(options_.width) + "x" +
                   std::to_string(options_.height) + "^" + std::to_string(options_.scale),
               "--add-wayland-extensions=all", "--idle-timeout=0"});
  try {
    Start(argv);
  } catch (...) {
    process_.reset();  // Mir before its X server, which the members' unwinding stops first
    throw;
  }
  x11Display_.clear();  // the tests' programs run on Mir, never on its Xvfb
}

// Members of a derived class are destroyed before the base's destructor runs, so leaving this to
// Compositor would take the X server away under a running Mir. The base then finds no process and
// only removes the folder.
Mir::~Mir() {
  if (process_) {
    process_->Signal(SIGCONT);
  }
  process_.reset();  // before its X server
  x11_.reset();
}

// An empty variable counts as unset.
std::string CompositorUnderTest() {
  const char* chosen = std::getenv("GLIDER_E2E_COMPOSITOR");
  return chosen != nullptr && *chosen != '\0' ? chosen : "sway";
}

std::unique_ptr<Compositor> StartCompositor(const CompositorOptions& options) {
  const std::string chosen = CompositorUnderTest();
  if (chosen == "phoc") {
    return std::make_unique<Phoc>(options);
  }
  if (chosen == "mir") {
    return std::make_unique<Mir>(options);
  }
  // An unknown name is an error rather than sway, so a misspelt setting cannot pass for a run on
  // another compositor.
  if (chosen != "sway") {
    throw std::runtime_error("GLIDER_E2E_COMPOSITOR=" + chosen + ": it must be sway, phoc or mir");
  }
  return std::make_unique<Sway>(options);
}

// True only when swaymsg ended with status 0. No IPC socket, a refused command and a swaymsg still
// running at the deadline all give false.
bool Sway::Command(const std::string& command) {
  const auto ipc = IpcSocket(runtimeDir_);
  if (!ipc) {
    return false;
  }
  Process swaymsg({"swaymsg", "-q", "-s", *ipc, command}, "");
  return swaymsg.WaitExit() == 0;
}

std::string Sway::Query(const std::string& type) {
  const auto ipc = IpcSocket(runtimeDir_);
  if (!ipc) {
    return "";
  }
  char path[] = "/tmp/glider-e2e-swaymsg-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) {
    return "";
  }
  close(fd);
  Process swaymsg({"sh", "-c", R"(swaymsg -r -s "$0" -t "$1" > "$2")", *ipc, type, path}, "");
  swaymsg.WaitExit();
  std::string text = FileText(path);
  unlink(path);
  return text;
}

// Takes one output when it is named, else grim's default, the whole layout. Throws when grim
// fails, is still running at the deadline or writes something other than 8-bit binary PPM.
Shot Screenshot(const Compositor& compositor, const std::string& output) {
  char path[] = "/tmp/glider-e2e-shot-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) {
    throw std::runtime_error("cannot make a file for a screenshot");
  }
  close(fd);
  std::vector<std::string> grimArgv = {"grim", "-t", "ppm"};
  if (!output.empty()) {
    grimArgv.insert(grimArgv.end(), {"-o", output});
  }
  grimArgv.emplace_back(path);
  Process grim(compositor.Argv(grimArgv), "");
  const auto status = grim.WaitExit();
  Shot shot;
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int max = 0;
  in >> magic >> shot.width >> shot.height >> max;
  // One whitespace byte stands between the header and the pixels, and >> leaves it unread. Without
  // this every colour would be shifted by one byte.
  in.get();
  if (status != 0 || magic != "P6" || max != 255 || shot.width <= 0 || shot.height <= 0) {
    unlink(path);
    throw std::runtime_error("grim took no screenshot: " + grim.Stderr());
  }
  std::vector<unsigned char> bytes(static_cast<std::size_t>(shot.width) *
                                   static_cast<std::size_t>(shot.height) * 3);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  unlink(path);
  shot.rgb.resize(bytes.size() / 3);
  for (std::size_t i = 0; i < shot.rgb.size(); ++i) {
    // Packed as 0xRRGGBB, the layout FindPicture compares with once it has masked off the
    // picture's alpha.
    shot.rgb[i] = (std::uint32_t{bytes[i * 3]} << 16) | (std::uint32_t{bytes[i * 3 + 1]} << 8) |
                  bytes[i * 3 + 2];
  }
  return shot;
}

// Gives the picture's place in the shot's own pixels; left and top are negative when it hangs over
// those edges. The picture must already be at the shot's scale, since pixels are compared one to
// one, and at least 161 pixels each way, so that the grid of samples fits inside it.
std::optional<Rect> FindPicture(const Shot& shot, const Picture& picture) {
  const auto pixel = [&](int x, int y) {
    return picture.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                        static_cast<std::size_t>(x)] &
           0xFFFFFFU;
  };
  // A grid of points around the picture's centre: the centre is on the screen wherever the
  // glide or a drag takes the picture.
  struct Sample {
    int x, y;
  };
  std::vector<Sample> samples;
  // 9 x 9 = 81 points, 20 pixels apart, reaching 80 pixels from the centre on each axis.
  for (int i = -4; i <= 4; ++i) {
    for (int j = -4; j <= 4; ++j) {
      samples.push_back({picture.width / 2 + i * 20, picture.height / 2 + j * 20});
    }
  }
  // The pointer's image may lie over a few of them.
  const std::size_t needed = samples.size() - samples.size() / 8;
  // Of the 81 samples 81 - 81 / 8 = 71 must match, so up to ten may differ.
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      // Comparing one pixel first rules out places cheaply. Opposite corners of the grid serve as
      // anchors, so the picture is still found when the pointer or the screen's edge hides one of
      // them.
      for (const Sample& anchor : {samples.front(), samples.back()}) {
        if (shot.at(x, y) != pixel(anchor.x, anchor.y)) {
          continue;
        }
        // In a picture 400 wide the first anchor is at x = 200 - 80 = 120; found at x = 100 in the
        // shot, it puts the picture's left edge at -20.
        const int left = x - anchor.x;
        const int top = y - anchor.y;
        std::size_t matching = 0;
        for (const Sample& s : samples) {
          const int sx = left + s.x;
          const int sy = top + s.y;
          // A sample off the screen counts as a miss. The bounds come first so that at() is not
          // asked for a pixel outside the shot.
          matching += sx >= 0 && sy >= 0 && sx < shot.width && sy < shot.height &&
                              shot.at(sx, sy) == pixel(s.x, s.y)
                          ? 1
                          : 0;
        }
        if (matching < needed) {
          continue;
        }
        // Every pixel of it that is on the screen, but for the pointer's image: the pixels that
        // differ must all lie within one box of a pointer's size.
        constexpr int kPointerBox = 64;
        // Starts as an empty box; maxX still at -1 afterwards means that no pixel differed.
        int minX = shot.width;
        int minY = shot.height;
        int maxX = -1;
        int maxY = -1;
        // Skips what lies off the screen: with left = -20 the columns start at 20, and they stop
        // at the shot's right edge.
        for (int py = std::max(0, -top); py < picture.height && top + py < shot.height; ++py) {
          for (int px = std::max(0, -left); px < picture.width && left + px < shot.width; ++px) {
            if (shot.at(left + px, top + py) != pixel(px, py)) {
              minX = std::min(minX, px);
              maxX = std::max(maxX, px);
              minY = std::min(minY, py);
              maxY = std::max(maxY, py);
            }
          }
        }
        // Differences from column 0 to 63 fit the box, from 0 to 64 they do not. A place that
        // passed the grid but fails here ends the search: the picture is there but not intact, and
        // that counts as not found.
        if (maxX >= 0 && (maxX - minX >= kPointerBox || maxY - minY >= kPointerBox)) {
          return std::nullopt;
        }
        return Rect{left, top, picture.width, picture.height};
      }
    }
  }
  return std::nullopt;
}

namespace {

// When the last program started that has not been seen since: its first sighting tells how long
// its start took.
std::optional<std::chrono::steady_clock::time_point> unseenStart;

}  // namespace

std::optional<Rect> ShownBox(const Shot& shot) {
  const std::uint32_t corners[] = {shot.at(0, 0), shot.at(shot.width - 1, 0),
                                   shot.at(0, shot.height - 1),
                                   shot.at(shot.width - 1, shot.height - 1)};
  std::uint32_t background = corners[0];
  for (const std::uint32_t c : corners) {
    if (std::count(std::begin(corners), std::end(corners), c) >= 2) {
      background = c;
    }
  }
  int minX = shot.width;
  int minY = shot.height;
  int maxX = -1;
  int maxY = -1;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      if (shot.at(x, y) != background) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
    }
  }
  if (maxX < 0) {
    return std::nullopt;
  }
  return Rect{minX, minY, maxX - minX + 1, maxY - minY + 1};
}

std::optional<Rect> PictureOnScreen(const Compositor& compositor, const Picture& picture) {
  const auto found = FindPicture(Screenshot(compositor), picture);
  if (!found) {
    return std::nullopt;
  }
  if (unseenStart) {
    LogStart("the program's picture", *unseenStart);
    unseenStart.reset();
  }
  const int scale = compositor.options().scale;
  return Rect{found->x / scale, found->y / scale, found->width / scale, found->height / scale};
}

std::optional<Placed> PlacedWhenPressed(const Process& program, std::size_t from,
                                        std::chrono::milliseconds deadline) {
  const std::regex press(R"(wl_pointer@\d+\.button\(\d+, \d+, 272, 1\)|wl_touch@\d+\.down\()");
  const std::regex margin(
      R"(-> zwlr_layer_surface_v1@\d+\.set_margin\((-?\d+), -?\d+, -?\d+, (-?\d+)\))");
  std::optional<Placed> placed;
  std::size_t read = from;  // the lines before it were looked at already
  WaitFor(
      [&] {
        const std::string log = program.Stderr();
        std::size_t at = std::string::npos;
        // Whole lines only; events have no arrow, "-> " marks a request the program sent.
        for (std::size_t end;
             at == std::string::npos && (end = log.find('\n', read)) != std::string::npos;
             read = end + 1) {
          const std::string line = log.substr(read, end - read);
          if (line.find(" -> ") == std::string::npos && std::regex_search(line, press)) {
            at = read;
          }
        }
        if (at == std::string::npos) {
          return false;
        }
        // The last move asked for before the press, however long before it.
        for (std::size_t end = at; end != std::string::npos && end > 0;) {
          const std::size_t start = log.rfind(".set_margin(", end - 1);
          if (start == std::string::npos) {
            break;
          }
          const std::size_t lineStart = log.rfind('\n', start);
          const std::size_t begin = lineStart == std::string::npos ? 0 : lineStart + 1;
          const std::size_t lineEnd = log.find('\n', start);
          const std::string line = log.substr(begin, lineEnd - begin);
          std::smatch m;
          if (std::regex_search(line, m, margin)) {
            placed = Placed{std::stoi(m[2].str()), std::stoi(m[1].str())};
            break;
          }
          end = begin;
        }
        return true;
      },
      deadline);
  return placed;
}

std::optional<Rect> WaitHeld(const Process& program, std::size_t from, int scale,
                             const std::function<std::optional<Rect>()>& shown,
                             std::chrono::milliseconds deadline) {
  const auto placed = PlacedWhenPressed(program, from, deadline);
  if (!placed) {
    return std::nullopt;
  }
  std::optional<Rect> held;
  const bool seen = WaitFor(
      [&] {
        if (scale == 1) {
          held = shown();
          return held && held->x == placed->x && held->y == placed->y;
        }
        const auto first = shown();
        held = shown();
        return first && held && *first == *held;
      },
      deadline);
  return seen ? held : std::nullopt;
}

VirtualPointer::VirtualPointer(const Compositor& compositor, int layoutWidth)
    : width_(layoutWidth > 0 ? layoutWidth : compositor.logicalWidth()),
      height_(compositor.logicalHeight()) {
  const std::string path = compositor.runtimeDir() + "/" + compositor.socket();
  display_ = wl_display_connect(path.c_str());
  if (display_ == nullptr) {
    throw std::runtime_error("cannot connect to " + path);
  }
  wl_registry* registry = wl_display_get_registry(display_);
  static constexpr wl_registry_listener kListener = {
      .global =
          [](void* data, wl_registry* registry, std::uint32_t name, const char* interface,
             std::uint32_t /*version*/) {
            auto& self = *static_cast<VirtualPointer*>(data);
            if (std::strcmp(interface, wl_seat_interface.name) == 0 && self.seat_ == nullptr) {
              self.seat_ =
                  static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
            } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) ==
                       0) {
              self.manager_ = static_cast<zwlr_virtual_pointer_manager_v1*>(
                  wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
            }
          },
      .global_remove = [](void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {},
  };
  wl_registry_add_listener(registry, &kListener, this);
  const bool answered = wl_display_roundtrip(display_) >= 0;
  wl_registry_destroy(registry);
  if (!answered || manager_ == nullptr) {
    Release();
    throw std::runtime_error(answered ? "the compositor offers no virtual pointer"
                                      : "the compositor does not answer the virtual pointer");
  }
  pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager_, seat_);
  if (wl_display_roundtrip(display_) < 0) {
    Release();
    throw std::runtime_error("the compositor refused the virtual pointer");
  }
}

VirtualPointer::~VirtualPointer() {
  Release();
}

// Also runs on a half-made object, hence the null checks. The proxies go before the connection
// they belong to. It leaves the members set, so it must run only once for an object.
void VirtualPointer::Release() {
  if (pointer_ != nullptr) {
    zwlr_virtual_pointer_v1_destroy(pointer_);
  }
  if (manager_ != nullptr) {
    zwlr_virtual_pointer_manager_v1_destroy(manager_);
  }
  if (seat_ != nullptr) {
    wl_seat_destroy(seat_);
  }
  wl_display_disconnect(display_);
}

// The compositor's clock for the events: the real one, but never going back.
std::uint32_t VirtualPointer::Now() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
  // Two events within one millisecond still get different stamps: 1000, then 1001.
  timeMs_ = std::max(timeMs_ + 1, static_cast<std::uint32_t>(ms));
  return timeMs_;
}

// The frame marks the events since the last one as belonging together. The roundtrip returns once
// the compositor has processed them, so a test's next step comes after the input.
void VirtualPointer::Send() {
  zwlr_virtual_pointer_v1_frame(pointer_);
  wl_display_roundtrip(display_);
}

// The position is given relative to an extent, here the logical size: x = 320 of 640 is halfway
// across. Both coordinates must not be negative, as they are cast to unsigned.
void VirtualPointer::MoveTo(int x, int y) {
  zwlr_virtual_pointer_v1_motion_absolute(
      pointer_, Now(), static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
      static_cast<std::uint32_t>(width_), static_cast<std::uint32_t>(height_));
  Send();
}

void VirtualPointer::MoveBy(int dx, int dy) {
  zwlr_virtual_pointer_v1_motion(pointer_, Now(), wl_fixed_from_int(dx), wl_fixed_from_int(dy));
  Send();
}

void VirtualPointer::Button(bool press) {
  zwlr_virtual_pointer_v1_button(
      pointer_, Now(), BTN_LEFT,
      press ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
  Send();
}

// At a person's pace: held for 30 ms, by the clock the events carry.
void VirtualPointer::Click() {
  Button(true);
  // Nothing sleeps here; only the stamp moves on. A press at 1000 makes it 1030, and the release
  // then carries 1031 even though the real clock has barely advanced.
  timeMs_ += 30;
  Button(false);
}

WaylandGlider::WaylandGlider(const Compositor& compositor, const std::vector<std::string>& extra,
                             const std::string& binary)
    : process_(compositor.Argv({binary}, extra), "") {
  unseenStart = std::chrono::steady_clock::now();
}

}  // namespace glider::e2e
