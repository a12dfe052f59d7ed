// Measures what one glide costs, glider and the reference in turns (A B A B ...), in one private
// Xvfb under openbox, everything observed from outside the programs:
// - CPU per tick of the program, of the X server and of the window manager (their CPU clocks),
// - X requests per tick (the RECORD extension, counting the program's requests by opcode),
// - the program's wake-ups per tick (its voluntary context switches), and its wake-ups per second
//   (voluntary and involuntary) while it glides and while the screen saver has the screen,
// - ticks delivered per second and the intervals between them (the window's moves),
// - peak resident memory (VmHWM), start-up (exec until the picture shows at the centre),
// - drag response (a burst of pointer moves at 1 kHz; time until the window stands where the
//   last move says, against the same for a single move).
// Prints a table of medians with min-max and writes the tick intervals for the plot.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/record.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "harness.hpp"
#include "measures.hpp"

namespace glider::e2e {
namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

struct Program {
  std::string name;
  std::vector<std::string> argv;
  std::string title;
  bool setsPid;  // names its windows' process in _NET_WM_PID
};

struct Run {
  double cpuPerTickUs = 0;
  double serverPerTickUs = 0;
  double wmPerTickUs = 0;
  double requestsPerTick = 0;
  double wakeupsPerTick = 0;
  double wakeupsPerSecond = 0;
  double wakeupsPerSecondHidden = 0;
  std::map<int, long> opcodes;
  long peakKiB = 0;
  double ticksPerSecond = 0;
  double p50 = 0;
  double p99 = 0;
  double max = 0;
  double dragSingleMs = 0;
  double dragBurstMs = 0;
  std::vector<double> intervals;
};

// Counts the requests one client sends, by major opcode, through the RECORD extension.
class RequestCounter {
 public:
  // RECORD takes two connections: the data connection is tied up while recording is enabled, so
  // the context is made and ended over the control one. The window's id stands for the client that
  // owns it.
  RequestCounter(XServer& server, Window clientResource) : control_(server.display()) {
    data_ = XOpenDisplay(server.name().c_str());
    XRecordRange* range = XRecordAllocRange();
    range->core_requests.first = 1;
    range->core_requests.last = 255;
    XRecordClientSpec client = clientResource;
    context_ = XRecordCreateContext(control_, 0, &client, 1, &range, 1);
    XFree(range);
    // The context must exist in the server before the other connection names it; without this
    // round trip the enable request could arrive first.
    XSync(control_, False);
    XRecordEnableContextAsync(data_, context_, &RequestCounter::Intercept,
                              reinterpret_cast<XPointer>(this));
  }
  // The order matters: recording is stopped over the control connection and synced, then Poll
  // takes in what is left on the data connection while the map that Intercept writes to still
  // exists. After that the context and the connection can go.
  ~RequestCounter() {
    XRecordDisableContext(control_, context_);
    XSync(control_, False);
    Poll();
    XRecordFreeContext(control_, context_);
    XCloseDisplay(data_);
  }
  RequestCounter(const RequestCounter&) = delete;
  RequestCounter& operator=(const RequestCounter&) = delete;

  // Runs Intercept for replies that have already arrived and does not wait for more. Counts lag
  // until it is called, which is why Measure polls once more before reading the total.
  void Poll() { XRecordProcessReplies(data_); }
  void Reset() { opcodes_.clear(); }
  const std::map<int, long>& opcodes() const { return opcodes_; }
  long total() const {
    long sum = 0;
    for (const auto& [op, n] : opcodes_) {
      sum += n;
    }
    return sum;
  }

 private:
  static void Intercept(XPointer self, XRecordInterceptData* data) {
    // The callback also gets messages such as start of data, which carry no request and are passed
    // over. The first byte of a request is its major opcode, the key of the map. The data is freed
    // in either case, because the callback owns it.
    if (data->category == XRecordFromClient && data->data_len > 0) {
      ++reinterpret_cast<RequestCounter*>(self)->opcodes_[data->data[0]];
    }
    XRecordFreeData(data);
  }

  ::Display* control_;
  ::Display* data_ = nullptr;
  XRecordContext context_ = 0;
  std::map<int, long> opcodes_;
};

long WakeUps(pid_t pid) {
  return StatusValue(pid, "voluntary_ctxt_switches") +
         StatusValue(pid, "nonvoluntary_ctxt_switches");
}

// Wake-ups per second over `seconds` while the screen saver is on, as `xset s activate` puts it
// on; a moment first for the program to hear of it.
double HiddenWakeUpsPerSecond(XServer& server, pid_t pid, int seconds) {
  XForceScreenSaver(server.display(), ScreenSaverActive);
  XSync(server.display(), False);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const long before = WakeUps(pid);
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double elapsed = Ms(Clock::now() - start) / 1000.0;
  const double perSecond = static_cast<double>(WakeUps(pid) - before) / elapsed;
  XForceScreenSaver(server.display(), ScreenSaverReset);
  XSync(server.display(), False);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return perSecond;
}

// Takes the sorted value at or just below the exact rank, without interpolating. With 6000 values
// and p 0.99 the rank is 5939.01, so index 5939 is returned; p 1.0 gives the largest. Working on a
// copy keeps the caller's intervals in time order.
double Percentile(std::vector<double> values, double p) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

// Exec until the screen's centre shows the picture's centre, give or take the few pixels the
// window may have glided by then.
double StartUpMs(XServer& server, const Program& program, const Picture& picture) {
  const int cx = DisplayWidth(server.display(), 0) / 2;
  const int cy = DisplayHeight(server.display(), 0) / 2;
  const auto shows = [&] {
    XImage* image =
        XGetImage(server.display(), server.root(), cx - 1, cy - 1, 3, 3, AllPlanes, ZPixmap);
    bool found = false;
    // Tries shifts of up to 6 pixels either way, 169 in all, until one fits. The centre pixel and
    // its upper-left neighbour must both match at the same shift, since one colour alone could
    // turn up by chance. The masks drop the top byte, which holds no colour.
    for (int dy = -6; dy <= 6 && !found; ++dy) {
      for (int dx = -6; dx <= 6 && !found; ++dx) {
        const std::uint32_t want =
            picture.argb[static_cast<std::size_t>(picture.height / 2 + dy) * picture.width +
                         picture.width / 2 + dx] &
            0xFFFFFFU;
        found =
            (XGetPixel(image, 1, 1) & 0xFFFFFFU) == want &&
            (XGetPixel(image, 0, 0) & 0xFFFFFFU) ==
                (picture
                     .argb[static_cast<std::size_t>(picture.height / 2 + dy - 1) * picture.width +
                           picture.width / 2 + dx - 1] &
                 0xFFFFFFU);
      }
    }
    XDestroyImage(image);
    return found;
  };
  // The window of the run before may take a moment to go.
  WaitFor([&] { return !shows(); }, std::chrono::milliseconds(5000));
  const auto start = Clock::now();
  Process process(program.argv, server.name());
  if (!WaitFor(shows, std::chrono::milliseconds(10000))) {
    std::fprintf(stderr, "%s did not show its picture\n", program.name.c_str());
    return -1;
  }
  return Ms(Clock::now() - start);
}

Run Measure(XServer& server, const Program& program, int seconds) {
  Run run;
  Process process(program.argv, server.name());
  const auto window = server.FindWindow(program.setsPid ? process.pid() : 0,
                                        std::chrono::milliseconds(10000), program.title);
  if (!window) {
    std::fprintf(stderr, "%s: no window\n", program.name.c_str());
    std::exit(1);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // past start-up
  const Window top = server.TopLevel(*window);
  ::Display* display = server.display();
  XSelectInput(display, top, StructureNotifyMask);
  RequestCounter requests(server, *window);

  // Each time the program sleeps and is woken counts as a voluntary context switch.
  const long wakeups0 = StatusValue(process.pid(), "voluntary_ctxt_switches");
  const long allWakeups0 = WakeUps(process.pid());
  const double cpu0 = CpuMs(process.pid());
  const double server0 = CpuMs(server.pid());
  const double wm0 = CpuMs(server.windowManagerPid());
  const auto start = Clock::now();
  const auto end = start + std::chrono::seconds(seconds);
  int lastX = -100000;
  Clock::time_point lastTick{};
  long ticks = 0;
  while (Clock::now() < end) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == ConfigureNotify && event.xconfigure.x != lastX) {
        const auto now = Clock::now();
        if (lastX != -100000) {
          run.intervals.push_back(Ms(now - lastTick));
          ++ticks;
        }
        lastX = event.xconfigure.x;
        lastTick = now;
      }
    }
    requests.Poll();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  const double elapsed = Ms(Clock::now() - start) / 1000.0;
  requests.Poll();
  run.cpuPerTickUs = (CpuMs(process.pid()) - cpu0) * 1000.0 / static_cast<double>(ticks);
  run.serverPerTickUs = (CpuMs(server.pid()) - server0) * 1000.0 / static_cast<double>(ticks);
  run.wmPerTickUs = (CpuMs(server.windowManagerPid()) - wm0) * 1000.0 / static_cast<double>(ticks);
  run.requestsPerTick = static_cast<double>(requests.total()) / static_cast<double>(ticks);
  run.wakeupsPerTick =
      static_cast<double>(StatusValue(process.pid(), "voluntary_ctxt_switches") - wakeups0) /
      static_cast<double>(ticks);
  run.wakeupsPerSecond = static_cast<double>(WakeUps(process.pid()) - allWakeups0) / elapsed;
  run.opcodes = requests.opcodes();
  run.ticksPerSecond = static_cast<double>(ticks) / elapsed;
  run.p50 = Percentile(run.intervals, 0.5);
  run.p99 = Percentile(run.intervals, 0.99);
  run.max = Percentile(run.intervals, 1.0);
  XSelectInput(display, top, NoEventMask);
  run.wakeupsPerSecondHidden = HiddenWakeUpsPerSecond(server, process.pid(), seconds);

  // The drag: a single move, then a burst of 2000 at 1 kHz.
  const auto at = [&](int x, int y) {
    const Rect r = server.Geometry(*window);
    return r.x == x && r.y == y;
  };
  const Rect r = server.Geometry(*window);
  const int grabX = r.x + 100;
  const int grabY = r.y + 100;
  server.MovePointer(grabX, grabY);
  server.Button(1, true);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const Rect held = server.Geometry(*window);
  const int offX = grabX - held.x;
  const int offY = grabY - held.y;
  auto moved = Clock::now();
  server.MovePointer(200 + offX, 100 + offY);
  WaitFor([&] { return at(200, 100); }, std::chrono::milliseconds(5000));
  run.dragSingleMs = Ms(Clock::now() - moved);
  for (int i = 0; i < 2000; ++i) {
    server.MovePointer(100 + (i * 7) % 300 + offX, 50 + (i * 3) % 150 + offY);
    std::this_thread::sleep_for(std::chrono::microseconds(1000));
  }
  server.MovePointer(321 + offX, 123 + offY);
  moved = Clock::now();
  WaitFor([&] { return at(321, 123); }, std::chrono::milliseconds(5000));
  run.dragBurstMs = Ms(Clock::now() - moved);
  server.Button(1, false);
  run.peakKiB = StatusValue(process.pid(), "VmHWM");
  return run;
}

}  // namespace
}  // namespace glider::e2e

int main(int argc, char** argv) {
  using namespace glider::e2e;
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s GLIDER REFERENCE PICTURE.jpg [PAIRS] [SECONDS] [OUT_DIR]\n",
                 argv[0]);
    return 2;
  }
  const int pairs = argc > 4 ? std::atoi(argv[4]) : 5;
  const int seconds = argc > 5 ? std::atoi(argv[5]) : 60;
  const std::string out = argc > 6 ? argv[6] : ".";
  const Program programs[2] = {{"glider", {argv[1]}, "Form1", true},
                               {"reference", {argv[2], argv[3]}, "reference", false}};
  XServer server(ServerKind::Xvfb, 1280, 800);
  server.StartWindowManager("openbox");
  const Picture picture = EmbeddedPicture();

  std::vector<Run> runs[2];
  std::vector<double> startups[2];
  for (int pair = 0; pair < pairs; ++pair) {
    for (int p = 0; p < 2; ++p) {
      for (int i = 0; i < 2; ++i) {
        startups[p].push_back(StartUpMs(server, programs[p], picture));
      }
      runs[p].push_back(Measure(server, programs[p], seconds));
      std::fprintf(stderr, "pair %d %s: %.1f ticks/s, %.1f us CPU/tick\n", pair + 1,
                   programs[p].name.c_str(), runs[p].back().ticksPerSecond,
                   runs[p].back().cpuPerTickUs);
    }
  }

  struct Row {
    const char* name;
    double Run::*field;
  };
  const Row rows[] = {
      {"program CPU per tick (us)", &Run::cpuPerTickUs},
      {"X server CPU per tick (us)", &Run::serverPerTickUs},
      {"window manager CPU per tick (us)", &Run::wmPerTickUs},
      {"X requests per tick", &Run::requestsPerTick},
      {"program wake-ups per tick", &Run::wakeupsPerTick},
      {"program wake-ups per second, gliding", &Run::wakeupsPerSecond},
      {"program wake-ups per second, screen saver on", &Run::wakeupsPerSecondHidden},
      {"ticks delivered per second", &Run::ticksPerSecond},
      {"tick interval p50 (ms)", &Run::p50},
      {"tick interval p99 (ms)", &Run::p99},
      {"tick interval max (ms)", &Run::max},
      {"drag: one move to window there (ms)", &Run::dragSingleMs},
      {"drag: after 2000 moves at 1 kHz (ms)", &Run::dragBurstMs},
  };
  std::printf("| measure | glider | reference | glider / reference |\n|---|---|---|---|\n");
  const auto line = [](const char* name, const Summary& a, const Summary& b) {
    std::printf("| %s | %.3g (%.3g-%.3g) | %.3g (%.3g-%.3g) | %.2f |\n", name, a.median, a.low,
                a.high, b.median, b.low, b.high, b.median != 0 ? a.median / b.median : 0.0);
  };
  for (const Row& row : rows) {
    std::vector<double> values[2];
    for (int p = 0; p < 2; ++p) {
      for (const Run& run : runs[p]) {
        values[p].push_back(run.*row.field);
      }
    }
    line(row.name, Summarise(values[0]), Summarise(values[1]));
  }
  {
    std::vector<double> values[2];
    for (int p = 0; p < 2; ++p) {
      for (const Run& run : runs[p]) {
        values[p].push_back(static_cast<double>(run.peakKiB) / 1024.0);
      }
    }
    line("peak RSS (MiB)", Summarise(values[0]), Summarise(values[1]));
  }
  line("start-up, exec to picture shown (ms)", Summarise(startups[0]), Summarise(startups[1]));
  for (int p = 0; p < 2; ++p) {
    std::printf("\n%s's requests while gliding, by opcode (last run):", programs[p].name.c_str());
    for (const auto& [op, n] : runs[p].back().opcodes) {
      std::printf(" %d: %ld", op, n);
    }
    std::printf("\n");
    std::ofstream intervals(out + "/intervals-" + programs[p].name + ".txt");
    for (const Run& run : runs[p]) {
      for (const double ms : run.intervals) {
        intervals << ms << "\n";
      }
    }
  }
  return 0;
}
