// Acts on glider's window from another program, as Windows itself or another application would,
// for the tests under Wine:
//   wine_helper.exe query-end-session     asks whether the session may end; prints the answer
//   wine_helper.exe end-session 0|1       the session's end called off (0) or going ahead (1)
//   wine_helper.exe cancel-mode           the system's call to end every mode
//   wine_helper.exe move X Y [minimize]   moves the window, as another program may; and then at
//                                         once minimises it
//   wine_helper.exe take-capture MS       takes the mouse capture to a window of its own, sharing
//                                         glider's input, and holds it for MS milliseconds
//   wine_helper.exe storm MS              posts messages to the window as fast as it can for MS
//                                         milliseconds, or until the window is gone
//   wine_helper.exe foreground MS         (before glider starts) shows a window of its own,
//                                         titled "helper", in the foreground until glider's
//                                         window has been there for MS milliseconds (however
//                                         long glider takes to start, up to a minute); status
//                                         5 if it lost the foreground, 2 if glider never came
//   wine_helper.exe display W H           changes the display's resolution to W x H
//   wine_helper.exe syscommand minimize|maximize|size
//                                         sends the system menu's command, as another program
//                                         may, whether or not the menu offers it
//   wine_helper.exe show minimize|minimize-no-activate
//                                         ShowWindow with SW_MINIMIZE or SW_SHOWMINNOACTIVE
//   wine_helper.exe state                 prints whether the window is minimised and top-most,
//                                         and its place and size
//   wine_helper.exe session lock|unlock|remote-disconnect|remote-connect|console-disconnect|
//                           console-connect
//                                         the session's change as the system tells it
//                                         (WM_WTSSESSION_CHANGE)
//   wine_helper.exe display-state off|on|dimmed
//                                         the display's state as the system tells it
//                                         (WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE): the
//                                         setting block is written into glider's own memory,
//                                         which the message points to
// Status 0 when done, 2 when there is no glider window, 3 when it did not answer, 4 when the
// system refused.
#include <windows.h>
#include <wtsapi32.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr UINT kAnswerMs = 5000;

int Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR answer = 0;
  if (SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kAnswerMs, &answer) ==
      0) {
    std::fprintf(stderr, "no answer\n");
    return 3;
  }
  std::fprintf(stderr, "answer %lu\n", static_cast<unsigned long>(answer));
  return 0;
}

int TakeCapture(HWND glider, DWORD ms) {
  const DWORD gliders = GetWindowThreadProcessId(glider, nullptr);
  HWND own = CreateWindowExW(0, L"STATIC", L"helper", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  if (own == nullptr || AttachThreadInput(GetCurrentThreadId(), gliders, TRUE) == FALSE) {
    std::fprintf(stderr, "cannot share glider's input (error %lu)\n", GetLastError());
    return 4;
  }
  SetCapture(own);
  const bool taken = GetCapture() == own;
  const DWORD end = GetTickCount() + ms;
  while (GetTickCount() < end) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
      DispatchMessageW(&message);
    }
    Sleep(5);
  }
  ReleaseCapture();
  AttachThreadInput(GetCurrentThreadId(), gliders, FALSE);
  DestroyWindow(own);
  std::fprintf(stderr, taken ? "capture taken\n" : "capture refused\n");
  return taken ? 0 : 4;
}

struct Storm {
  HWND glider;
  DWORD end;
  volatile LONG posted;
};

DWORD WINAPI Post(void* context) {
  auto* storm = static_cast<Storm*>(context);
  while (GetTickCount() < storm->end && IsWindow(storm->glider) != FALSE) {
    for (int i = 0; i < 1000; ++i) {
      if (PostMessageW(storm->glider, WM_NULL, 0, 0) == FALSE) {
        Sleep(0);  // the queue is full
        break;
      }
      InterlockedIncrement(&storm->posted);
    }
  }
  return 0;
}

// Several threads, so that the messages come faster than one thread of glider's can take them.
int RunStorm(HWND glider, DWORD ms) {
  constexpr int kThreads = 4;
  Storm storm{glider, GetTickCount() + ms, 0};
  HANDLE threads[kThreads];
  for (HANDLE& thread : threads) {
    thread = CreateThread(nullptr, 0, &Post, &storm, 0, nullptr);
  }
  std::fprintf(stderr, "storming\n");
  WaitForMultipleObjects(kThreads, threads, TRUE, INFINITE);
  std::fprintf(stderr, "posted %ld\n", static_cast<long>(storm.posted));
  return 0;
}

// The user's window, in the foreground, as another program starts.
int HoldForeground(DWORD ms) {
  HWND own = CreateWindowExW(0, L"STATIC", L"helper", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                             200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (own == nullptr) {
    std::fprintf(stderr, "no window of its own (error %lu)\n", GetLastError());
    return 4;
  }
  SetForegroundWindow(own);
  SetFocus(own);
  bool lost = false;
  // A start on a loaded machine may take many seconds: the time held counts from when glider's
  // window is there.
  constexpr ULONGLONG kStartMs = 60000;
  ULONGLONG end = GetTickCount64() + kStartMs;
  bool came = false;
  while (GetTickCount64() < end) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
      DispatchMessageW(&message);
    }
    if (GetForegroundWindow() != own && GetForegroundWindow() != nullptr) {
      lost = true;
    }
    if (!came && FindWindowW(L"glider.Form1", L"Form1") != nullptr) {
      came = true;
      end = GetTickCount64() + ms;
    }
    Sleep(5);
  }
  DestroyWindow(own);
  if (!came) {
    std::fprintf(stderr, "no glider window\n");
    return 2;
  }
  std::fprintf(stderr, lost ? "foreground lost\n" : "foreground kept\n");
  return lost ? 5 : 0;
}

int ChangeDisplay(int width, int height) {
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  mode.dmPelsWidth = static_cast<DWORD>(width);
  mode.dmPelsHeight = static_cast<DWORD>(height);
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  const LONG result = ChangeDisplaySettingsExW(nullptr, &mode, nullptr, 0, nullptr);
  std::fprintf(stderr, "display change %ld\n", static_cast<long>(result));
  return result == DISP_CHANGE_SUCCESSFUL ? 0 : 4;
}

struct Named {
  const char* name;
  unsigned value;
};

// The value named `name` in `table`, or nothing.
template <std::size_t N>
bool Lookup(const Named (&table)[N], const char* name, unsigned* value) {
  for (const Named& entry : table) {
    if (std::strcmp(entry.name, name) == 0) {
      *value = entry.value;
      return true;
    }
  }
  std::fprintf(stderr, "unknown %s\n", name);
  return false;
}

int PrintState(HWND glider) {
  RECT rect{};
  GetWindowRect(glider, &rect);
  const LONG_PTR style = GetWindowLongPtrW(glider, GWL_EXSTYLE);
  std::fprintf(stderr, "iconic %d topmost %d at %ld,%ld size %ldx%ld\n",
               IsIconic(glider) != FALSE ? 1 : 0, (style & WS_EX_TOPMOST) != 0 ? 1 : 0, rect.left,
               rect.top, rect.right - rect.left, rect.bottom - rect.top);
  return 0;
}

// Which window the helper found, as the test knows it too (Wine keeps the window's X id in a
// property of its own), and how many there are of glider's: a message answered by another
// glider's window (one a test before left behind) would say so.
void SayWhichWindow(HWND glider) {
  DWORD pid = 0;
  const DWORD thread = GetWindowThreadProcessId(glider, &pid);
  int windows = 0;
  for (HWND window = FindWindowExW(nullptr, nullptr, L"glider.Form1", nullptr); window != nullptr;
       window = FindWindowExW(nullptr, window, L"glider.Form1", nullptr)) {
    ++windows;
  }
  std::fprintf(stderr, "window %p (X window 0x%lx) of process %lu, thread %lu; %d of glider's\n",
               static_cast<void*>(glider),
               static_cast<unsigned long>(
                   reinterpret_cast<ULONG_PTR>(GetPropW(glider, L"__wine_x11_whole_window"))),
               static_cast<unsigned long>(pid), static_cast<unsigned long>(thread), windows);
}

// Whether another process's memory at `there` holds `block`, in words.
template <typename Block>
const char* Holds(HANDLE process, const void* there, const Block& block) {
  Block read{};
  SIZE_T got = 0;
  if (ReadProcessMemory(process, there, &read, sizeof read, &got) == FALSE || got != sizeof read) {
    return "cannot be read";
  }
  return std::memcmp(&read, &block, sizeof read) == 0 ? "as written" : "not as written";
}

// The display's state, GUID_SESSION_DISPLAY_STATUS: 0 off, 1 on, 2 dimmed.
int SendDisplayState(HWND glider, DWORD state) {
  constexpr GUID kDisplayStatus = {
      0x2b84c20e, 0xad23, 0x4ddf, {0x93, 0xdb, 0x05, 0xff, 0xbd, 0x7e, 0xfc, 0xa5}};
  struct Block {
    GUID setting;
    DWORD length;
    DWORD data;
  };
  const Block block{kDisplayStatus, sizeof(DWORD), state};
  DWORD pid = 0;
  GetWindowThreadProcessId(glider, &pid);
  HANDLE process =
      OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_VM_READ, FALSE, pid);
  if (process == nullptr) {
    std::fprintf(stderr, "cannot open glider's process (error %lu)\n", GetLastError());
    return 4;
  }
  void* there = VirtualAllocEx(process, nullptr, sizeof block, MEM_COMMIT, PAGE_READWRITE);
  SIZE_T written = 0;
  int status = 4;
  if (there != nullptr && WriteProcessMemory(process, there, &block, sizeof block, &written) &&
      written == sizeof block) {
    // Which window is told, and what that program finds there as it is told and once it has
    // answered: a failing test can tell a message that went to another window, or whose block
    // changed, from one the program did not act on.
    SayWhichWindow(glider);
    std::fprintf(stderr, "block at %p: %s\n", there, Holds(process, there, block));
    status =
        Send(glider, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(there));
    std::fprintf(stderr, "after the answer: %s\n", Holds(process, there, block));
  } else {
    std::fprintf(stderr, "cannot write into glider's process (error %lu)\n", GetLastError());
  }
  if (there != nullptr) {
    VirtualFreeEx(process, there, 0, MEM_RELEASE);
  }
  CloseHandle(process);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: wine_helper.exe COMMAND [ARGUMENTS]\n");
    return 1;
  }
  const char* command = argv[1];
  if (std::strcmp(command, "foreground") == 0) {
    return HoldForeground(static_cast<DWORD>(argc > 2 ? std::atol(argv[2]) : 0));
  }
  if (std::strcmp(command, "display") == 0 && argc > 3) {
    return ChangeDisplay(std::atoi(argv[2]), std::atoi(argv[3]));
  }
  HWND glider = FindWindowW(L"glider.Form1", L"Form1");
  if (glider == nullptr) {
    std::fprintf(stderr, "no glider window\n");
    return 2;
  }
  const auto number = [&](int i) { return i < argc ? std::atol(argv[i]) : 0L; };
  if (std::strcmp(command, "query-end-session") == 0) {
    return Send(glider, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
  }
  if (std::strcmp(command, "end-session") == 0) {
    return Send(glider, WM_ENDSESSION, number(2) != 0 ? TRUE : FALSE, ENDSESSION_LOGOFF);
  }
  if (std::strcmp(command, "cancel-mode") == 0) {
    return Send(glider, WM_CANCELMODE, 0, 0);
  }
  if (std::strcmp(command, "move") == 0) {
    const BOOL moved =
        SetWindowPos(glider, nullptr, static_cast<int>(number(2)), static_cast<int>(number(3)), 0,
                     0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (moved != FALSE && argc > 4 && std::strcmp(argv[4], "minimize") == 0) {
      ShowWindow(glider, SW_MINIMIZE);
    }
    return moved != FALSE ? 0 : 4;
  }
  if (std::strcmp(command, "take-capture") == 0) {
    return TakeCapture(glider, static_cast<DWORD>(number(2)));
  }
  if (std::strcmp(command, "storm") == 0) {
    return RunStorm(glider, static_cast<DWORD>(number(2)));
  }
  if (std::strcmp(command, "syscommand") == 0 && argc > 2) {
    constexpr Named kCommands[] = {
        {"minimize", SC_MINIMIZE}, {"maximize", SC_MAXIMIZE}, {"size", SC_SIZE}};
    unsigned value = 0;
    return Lookup(kCommands, argv[2], &value) ? Send(glider, WM_SYSCOMMAND, value, 0) : 1;
  }
  if (std::strcmp(command, "show") == 0 && argc > 2) {
    constexpr Named kShows[] = {{"minimize", SW_MINIMIZE},
                                {"minimize-no-activate", SW_SHOWMINNOACTIVE}};
    unsigned value = 0;
    if (!Lookup(kShows, argv[2], &value)) {
      return 1;
    }
    ShowWindow(glider, static_cast<int>(value));
    return PrintState(glider);
  }
  if (std::strcmp(command, "state") == 0) {
    return PrintState(glider);
  }
  if (std::strcmp(command, "session") == 0 && argc > 2) {
    constexpr Named kChanges[] = {{"console-connect", WTS_CONSOLE_CONNECT},
                                  {"console-disconnect", WTS_CONSOLE_DISCONNECT},
                                  {"remote-connect", WTS_REMOTE_CONNECT},
                                  {"remote-disconnect", WTS_REMOTE_DISCONNECT},
                                  {"lock", WTS_SESSION_LOCK},
                                  {"unlock", WTS_SESSION_UNLOCK}};
    unsigned value = 0;
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    SayWhichWindow(glider);
    return Lookup(kChanges, argv[2], &value)
               ? Send(glider, WM_WTSSESSION_CHANGE, value, static_cast<LPARAM>(session))
               : 1;
  }
  if (std::strcmp(command, "display-state") == 0 && argc > 2) {
    constexpr Named kStates[] = {{"off", 0}, {"on", 1}, {"dimmed", 2}};
    unsigned value = 0;
    return Lookup(kStates, argv[2], &value) ? SendDisplayState(glider, value) : 1;
  }
  std::fprintf(stderr, "unknown command %s\n", command);
  return 1;
}
