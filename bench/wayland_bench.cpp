// Measures what one glide costs natively on Wayland: glider as a layer surface on a private
// headless sway (pixman renderer), everything observed from outside the program:
// - CPU per tick of glider and of sway (their CPU clocks) over the gliding span,
// - the program's wake-ups per tick (its voluntary context switches), and per second (voluntary
//   and involuntary) while gliding and while sway shows nothing: its output off where sway can
//   turn it off, else sway stopped (the headless backend of wlroots 0.15 keeps its output on),
// - ticks delivered per second: the picture's place in a screenshot at each end of the span,
//   with the ticks between them found by replaying the glide's bounces,
// - the Wayland requests and events per tick (one short run with the client library's debug log),
// - peak resident memory (VmHWM).
// Prints a table of medians with min-max. Screenshots are taken only at the ends of a span, so
// that their cost to sway falls outside it.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "harness.hpp"
#include "measures.hpp"
#include "sway_harness.hpp"

namespace glider::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// The ticks that take a window gliding inside a band of `band` pixels from `from` to `to` on both
// axes, nearest to `nominal` within 3 %, trying the four directions it may have started in: the
// glide's own rule (turn when outside the band, then step), replayed.
std::optional<long> TicksBetween(Rect from, Rect to, int bandX, int bandY, long nominal) {
  std::optional<long> best;
  const long low = nominal * 97 / 100;
  const long high = nominal * 103 / 100;
  for (const int startX : {-1, 1}) {
    for (const int startY : {-1, 1}) {
      int x = from.x;
      int y = from.y;
      int sx = startX;
      int sy = startY;
      for (long n = 1; n <= high; ++n) {
        if (x < 0 || x > bandX) {
          sx = -sx;
        }
        if (y < 0 || y > bandY) {
          sy = -sy;
        }
        x += sx;
        y += sy;
        if (n >= low && x == to.x && y == to.y &&
            (!best || std::labs(n - nominal) < std::labs(*best - nominal))) {
          best = n;
        }
      }
    }
  }
  return best;
}

struct Run {
  double gliderUs = 0;
  double swayUs = 0;
  double ticksPerSecond = 0;
  double wakeUps = 0;
  double wakeUpsPerSecondGliding = 0;
  double wakeUpsPerSecondUnseen = 0;
  double peakMiB = 0;
};

// Every context switch of the program: those it slept for and those it was preempted at.
long Switches(pid_t pid) {
  return StatusValue(pid, "voluntary_ctxt_switches") +
         StatusValue(pid, "nonvoluntary_ctxt_switches");
}

// How sway was made to show nothing, for the table.
const char* unseenBy = "";

// Sway shows nothing: its output off, by the verb it knows, where it can; else it is stopped.
void Hide(Sway& sway) {
  const bool asked =
      sway.Command("output HEADLESS-1 power off") || sway.Command("output HEADLESS-1 dpms off");
  const std::string outputs = sway.Outputs();
  if (asked && (outputs.find("\"power\": false") != std::string::npos ||
                outputs.find("\"dpms\": false") != std::string::npos)) {
    unseenBy = "output off";
    return;
  }
  unseenBy = "sway stopped";
  sway.Signal(SIGSTOP);
}

void Show(Sway& sway) {
  if (std::string(unseenBy) == "output off") {
    if (!sway.Command("output HEADLESS-1 power on")) {
      sway.Command("output HEADLESS-1 dpms on");
    }
  } else {
    sway.Signal(SIGCONT);
  }
}

// The program's wake-ups per second while sway shows nothing, over `seconds` once it has had a
// moment to come to rest.
double WakeUpsUnseen(Sway& sway, pid_t pid, int seconds) {
  Hide(sway);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const long before = Switches(pid);
  const auto t0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const long after = Switches(pid);
  const double span = std::chrono::duration<double>(Clock::now() - t0).count();
  Show(sway);
  return static_cast<double>(after - before) / span;
}

std::optional<Run> Measure(const std::string& binary, int seconds, const Picture& picture,
                           std::string* debugLog) {
  Sway sway;
  std::vector<std::string> extra;
  if (debugLog != nullptr) {
    extra.emplace_back("WAYLAND_DEBUG=client");
  }
  WaylandGlider glider(sway, extra, binary);
  std::optional<Rect> from;
  WaitFor([&] { return (from = PictureOnScreen(sway, picture)).has_value(); });
  if (!from) {
    std::fprintf(stderr, "the picture did not show\n");
    return std::nullopt;
  }
  const pid_t pid = glider.process().pid();
  const double g0 = CpuMs(pid);
  const double s0 = CpuMs(sway.pid());
  const long sleeps0 = StatusValue(pid, "voluntary_ctxt_switches");
  const long switches0 = Switches(pid);
  const auto t0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double g1 = CpuMs(pid);
  const double s1 = CpuMs(sway.pid());
  const long sleeps1 = StatusValue(pid, "voluntary_ctxt_switches");
  const long switches1 = Switches(pid);
  const auto t1 = Clock::now();
  const auto to = PictureOnScreen(sway, picture);
  const double spanMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
  const auto ticks =
      to ? TicksBetween(*from, *to, sway.logicalWidth() - from->width,
                        sway.logicalHeight() - from->height, static_cast<long>(spanMs / 10))
         : std::nullopt;
  if (!ticks) {
    std::fprintf(stderr, "cannot tell the ticks between the two screenshots\n");
    return std::nullopt;
  }
  Run run;
  run.gliderUs = (g1 - g0) * 1e3 / static_cast<double>(*ticks);
  run.swayUs = (s1 - s0) * 1e3 / static_cast<double>(*ticks);
  run.ticksPerSecond = static_cast<double>(*ticks) * 1e3 / spanMs;
  run.wakeUps = static_cast<double>(sleeps1 - sleeps0) / static_cast<double>(*ticks);
  run.wakeUpsPerSecondGliding = static_cast<double>(switches1 - switches0) * 1e3 / spanMs;
  run.peakMiB = static_cast<double>(StatusValue(pid, "VmHWM")) / 1024.0;
  if (debugLog == nullptr) {
    run.wakeUpsPerSecondUnseen = WakeUpsUnseen(sway, pid, std::min(seconds, 10));
  }
  if (debugLog != nullptr) {
    glider.process().Signal(SIGTERM);
    glider.process().WaitExit();
    *debugLog = glider.process().Stderr();
  }
  return run;
}

// The requests and events of the middle of a debug log, by name, per tick (100 a second).
void PrintMessagesPerTick(const std::string& log) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind('[', 0) == 0) {
      lines.push_back(line);
    }
  }
  // One second from the middle: clear of the start and of the close.
  const auto time = [](const std::string& line) { return std::stod(line.substr(1)); };
  if (lines.size() < 10) {
    return;
  }
  const double middle = time(lines[lines.size() / 2]);
  std::vector<std::pair<std::string, long>> counts;
  for (const std::string& line : lines) {
    const double t = time(line);
    if (t < middle || t >= middle + 1000) {
      continue;
    }
    const bool request = line.find(" -> ") != std::string::npos;
    std::string name = line.substr(line.find(']') + 2);
    if (request) {
      name = name.substr(name.find("-> ") + 3);
    }
    name = (request ? "request " : "event ") + name.substr(0, name.find('('));
    // The object's number varies; the interface and the message do not.
    const auto at = name.find('@');
    const auto dot = name.find('.', at);
    if (at != std::string::npos && dot != std::string::npos) {
      name.erase(at, dot - at);
    }
    auto it = std::find_if(counts.begin(), counts.end(), [&](auto& c) { return c.first == name; });
    if (it == counts.end()) {
      counts.emplace_back(name, 1);
    } else {
      ++it->second;
    }
  }
  std::printf(
      "\nWayland messages per tick (one second of a run with WAYLAND_DEBUG, 100 ticks):\n\n");
  for (const auto& [name, n] : counts) {
    std::printf("- %s: %.2f\n", name.c_str(), static_cast<double>(n) / 100.0);
  }
}

}  // namespace
}  // namespace glider::e2e

int main(int argc, char** argv) {
  using namespace glider::e2e;
  const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 60;
  const std::string binary = argc > 3 ? argv[3] : GLIDER_BINARY;
  const Picture picture = EmbeddedPicture();
  std::vector<double> glider;
  std::vector<double> sway;
  std::vector<double> rate;
  std::vector<double> rss;
  std::vector<double> wakeUps;
  std::vector<double> gliding;
  std::vector<double> unseen;
  for (int i = 0; i < runs; ++i) {
    const auto run = Measure(binary, seconds, picture, nullptr);
    if (!run) {
      return 1;
    }
    std::fprintf(stderr, "run %d: %.1f ticks/s, glider %.1f us, sway %.1f us CPU/tick\n", i + 1,
                 run->ticksPerSecond, run->gliderUs, run->swayUs);
    glider.push_back(run->gliderUs);
    sway.push_back(run->swayUs);
    rate.push_back(run->ticksPerSecond);
    rss.push_back(run->peakMiB);
    wakeUps.push_back(run->wakeUps);
    gliding.push_back(run->wakeUpsPerSecondGliding);
    unseen.push_back(run->wakeUpsPerSecondUnseen);
  }
  std::printf("| measure | glider on sway, native |\n|---|---|\n");
  const auto row = [](const char* name, const std::vector<double>& values) {
    const Summary s = Summarise(values);
    std::printf("| %s | %.3g (%.3g-%.3g) |\n", name, s.median, s.low, s.high);
  };
  row("program CPU per tick (us)", glider);
  row("sway CPU per tick (us)", sway);
  row("program wake-ups per tick", wakeUps);
  row("program wake-ups per second, gliding", gliding);
  const std::string unseenRow = std::string("program wake-ups per second, ") + unseenBy;
  row(unseenRow.c_str(), unseen);
  row("ticks delivered per second", rate);
  row("peak RSS (MiB)", rss);
  std::string log;
  if (Measure(binary, 3, picture, &log)) {
    PrintMessagesPerTick(log);
  }
  return 0;
}
