#include "platform/win32/tick_timer.hpp"

#ifdef GLIDER_TEST_HOOKS
#include "platform/win32/test_hooks.hpp"
#endif

#include <windows.h>

#include <string>

#include "platform/policy.hpp"
#include "platform/runtime_error.hpp"

namespace glider::win32 {
namespace {

// Windows 10 1803 and later; older headers do not name it yet.
constexpr DWORD kHighResolution = 0x00000002;

// Whether the test build is told to refuse this arming, as a system may.
bool Refused(bool highResolution, bool periodic) {
#ifdef GLIDER_TEST_HOOKS
  if (hooks::RefuseTimer(highResolution, periodic)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return true;
  }
#else
  static_cast<void>(highResolution);
  static_cast<void>(periodic);
#endif
  return false;
}

// A synchronisation timer, so that each wait takes one signal, due in `due100ns` (relative, in
// 100 ns) and then every tick if `periodic`. Returns false, with the error code set, when the
// system will not arm it.
bool Arm(HANDLE timer, bool highResolution, bool periodic, LONGLONG due100ns) {
  if (Refused(highResolution, periodic)) {
    return false;
  }
  LARGE_INTEGER due{};
  due.QuadPart = -due100ns;
  return SetWaitableTimer(timer, &due, periodic ? kTimer1IntervalMs : 0, nullptr, nullptr, FALSE) !=
         FALSE;
}

void Tell(const char* kind) {
#ifdef GLIDER_TEST_HOOKS
  hooks::TellTimer(kind);
#else
  static_cast<void>(kind);
#endif
}

constexpr LONGLONG kInterval100ns = static_cast<LONGLONG>(kTimer1IntervalMs) * 10'000;

std::int64_t Counter() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

}  // namespace

void HandleClose::operator()(void* handle) const {
  CloseHandle(handle);
}

FinerPeriod::FinerPeriod() {
  if (timeBeginPeriod(1) != TIMERR_NOERROR) {
    throw RuntimeError("cannot start Timer1: the system's timer resolution cannot be raised");
  }
}

FinerPeriod::~FinerPeriod() {
  timeEndPeriod(1);
}

TickTimer::TickTimer() {
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  frequency_ = frequency.QuadPart;
  timer_.reset(CreateWaitableTimerExW(nullptr, nullptr, kHighResolution, TIMER_ALL_ACCESS));
  if (timer_) {
    if (Arm(timer_.get(), true, true, kInterval100ns)) {
      kind_ = Kind::HighResolutionPeriodic;
      Tell("high-resolution, periodic");
      return;
    }
    nextDue_ = Counter();
    kind_ = Kind::HighResolutionOnce;
    if (ArmOnce()) {
      Tell("high-resolution, armed for each tick");
      return;
    }
    timer_.reset();
  }
  // An ordinary timer follows the system's timer resolution, 15.6 ms unless raised: 64 ticks a
  // second instead of 100.
  kind_ = Kind::Ordinary;
  finerPeriod_ = std::make_unique<FinerPeriod>();
  timer_.reset(CreateWaitableTimerW(nullptr, FALSE, nullptr));
  if (!timer_ || !Arm(timer_.get(), false, true, kInterval100ns)) {
    throw RuntimeError("cannot start Timer1 (system error " + std::to_string(GetLastError()) + ")");
  }
  Tell("ordinary, the system's resolution raised");
}

// The next point of the grid still ahead: ticks missed while the program was busy are merged.
bool TickTimer::ArmOnce() {
  const std::int64_t now = Counter();
  const std::int64_t step = frequency_ * kTimer1IntervalMs / 1000;
  nextDue_ += step;
  if (nextDue_ <= now) {
    nextDue_ += ((now - nextDue_) / step + 1) * step;
  }
  const LONGLONG due100ns = (nextDue_ - now) * 10'000'000 / frequency_;
  return Arm(timer_.get(), true, false, due100ns > 0 ? due100ns : 1);
}

void TickTimer::Took() {
  if (kind_ == Kind::HighResolutionOnce && !ArmOnce()) {
    throw RuntimeError("cannot arm Timer1 again (system error " + std::to_string(GetLastError()) +
                       ")");
  }
}

}  // namespace glider::win32
