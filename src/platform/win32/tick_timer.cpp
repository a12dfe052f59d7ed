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

// A synchronisation timer, so that each wait takes one signal. Returns false, with the error
// code set, when the system will not arm it.
bool Arm(HANDLE timer, bool highResolution) {
#ifdef GLIDER_TEST_HOOKS
  if (hooks::RefuseTimer(highResolution)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
#else
  static_cast<void>(highResolution);
#endif
  LARGE_INTEGER due{};
  due.QuadPart = -static_cast<LONGLONG>(kTimer1IntervalMs) * 10'000;  // relative, in 100 ns
  return SetWaitableTimer(timer, &due, kTimer1IntervalMs, nullptr, nullptr, FALSE) != FALSE;
}

}  // namespace

TickTimer::TickTimer() {
  timer_ = CreateWaitableTimerExW(nullptr, nullptr, kHighResolution, TIMER_ALL_ACCESS);
  if (timer_ != nullptr && Arm(timer_, true)) {
    return;
  }
  if (timer_ != nullptr) {
    CloseHandle(timer_);
  }
  // An ordinary timer follows the system's timer resolution, 15.6 ms unless raised: 64 ticks a
  // second instead of 100.
  timer_ = nullptr;
  if (timeBeginPeriod(1) != TIMERR_NOERROR) {
    throw RuntimeError("cannot start Timer1: the system's timer resolution cannot be raised");
  }
  finerPeriod_ = true;
  timer_ = CreateWaitableTimerW(nullptr, FALSE, nullptr);
  if (timer_ == nullptr || !Arm(timer_, false)) {
    const DWORD error = GetLastError();
    Release();
    throw RuntimeError("cannot start Timer1 (system error " + std::to_string(error) + ")");
  }
}

TickTimer::~TickTimer() {
  Release();
}

void TickTimer::Release() {
  if (timer_ != nullptr) {
    CloseHandle(timer_);
    timer_ = nullptr;
  }
  if (finerPeriod_) {
    timeEndPeriod(1);
    finerPeriod_ = false;
  }
}

}  // namespace glider::win32
