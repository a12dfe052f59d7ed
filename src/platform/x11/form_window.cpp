#include "platform/x11/form_window.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace glider::x11 {
namespace {

// _MOTIF_WM_HINTS: which fields count, the functions offered, the decorations drawn.
constexpr long kMotifFunctions = 1L << 0;
constexpr long kMotifDecorations = 1L << 1;
constexpr long kMotifFunctionMove = 1L << 2;
constexpr long kMotifFunctionClose = 1L << 5;

constexpr long kNetWmStateAdd = 1;
constexpr unsigned long kEveryDesktop = 0xFFFFFFFF;  // _NET_WM_DESKTOP's "all desktops"

// Enter and leave tell when a grab took the pointer from us, the focus changes when one took the
// keyboard; the structure, where the window is and whether it is still shown; the properties,
// which desktop the manager has put it on and whether it has iconified it; the visibility, whether
// anything covers it whole.
constexpr long kEventMask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            EnterWindowMask | LeaveWindowMask | FocusChangeMask |
                            StructureNotifyMask | PropertyChangeMask | VisibilityChangeMask;
constexpr long kSourceApplication = 1;

void SetAtoms(::Display* display, Window window, Atom property, const std::vector<Atom>& atoms) {
  XChangeProperty(display, window, property, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(atoms.data()),
                  static_cast<int>(atoms.size()));
}

}  // namespace

FormWindow::FormWindow(Connection& connection, int width, int height, Pixmap picture,
                       const Bitmap& icon)
    : connection_(connection), rect_{0, 0, width, height} {
  ::Display* display = connection_.display();
  const Atoms& atoms = connection_.atoms();

  XSetWindowAttributes attributes{};
  attributes.background_pixmap = picture;
  attributes.border_pixel = 0;
  attributes.event_mask = kEventMask;
  window_ = XCreateWindow(display, connection_.root(), 0, 0, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), 0, CopyFromParent, InputOutput,
                          CopyFromParent, CWBackPixmap | CWBorderPixel | CWEventMask, &attributes);

  XTextProperty title{};
  char name[] = "Form1";
  char* names[] = {name};
  XStringListToTextProperty(names, 1, &title);
  XClassHint classHint{};
  char resName[] = "glider";
  char resClass[] = "Glider";
  classHint.res_name = resName;
  classHint.res_class = resClass;
  // Also sets WM_CLIENT_MACHINE and WM_LOCALE_NAME.
  XSetWMProperties(display, window_, &title, &title, nullptr, 0, nullptr, nullptr, &classHint);
  SetWmHints(true);
  XFree(title.value);
  XChangeProperty(display, window_, atoms.NET_WM_NAME, atoms.UTF8_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(name), 5);
  SetSizeHints();

  Atom protocols[] = {atoms.WM_DELETE_WINDOW, atoms.NET_WM_PING};
  XSetWMProtocols(display, window_, protocols, 2);
  const long pid = getpid();
  XChangeProperty(display, window_, atoms.NET_WM_PID, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);

  const long motif[5] = {kMotifFunctions | kMotifDecorations,
                         kMotifFunctionMove | kMotifFunctionClose, 0, 0, 0};
  XChangeProperty(display, window_, atoms.MOTIF_WM_HINTS, atoms.MOTIF_WM_HINTS, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(motif), 5);

  // A utility window: tiling window managers float it instead of tiling it, none docks it or
  // reserves screen space for it, and it still stacks and takes input like a normal window.
  // Normal comes second for managers that know no utility windows.
  SetAtoms(display, window_, atoms.NET_WM_WINDOW_TYPE,
           {atoms.NET_WM_WINDOW_TYPE_UTILITY, atoms.NET_WM_WINDOW_TYPE_NORMAL});
  WriteState();
  WriteEveryDesktop();

  // _NET_WM_ICON: width, height, then the pixels; format-32 data is passed as longs.
  std::vector<long> iconData;
  iconData.reserve(2 + icon.argb.size());
  iconData.push_back(icon.width);
  iconData.push_back(icon.height);
  iconData.insert(iconData.end(), icon.argb.begin(), icon.argb.end());
  XChangeProperty(display, window_, atoms.NET_WM_ICON, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(iconData.data()),
                  static_cast<int>(iconData.size()));
}

FormWindow::~FormWindow() {
  XDestroyWindow(connection_.display(), window_);
}

// Input: clicked, it takes the focus, so the window manager's close key works.
void FormWindow::SetWmHints(bool input) {
  XWMHints wmHints{};
  wmHints.flags = InputHint | StateHint;
  wmHints.input = input ? True : False;
  wmHints.initial_state = NormalState;
  XSetWMHints(connection_.display(), window_, &wmHints);
}

// A fixed size keeps window managers from offering to resize it and tiling ones from tiling it;
// static gravity makes the position asked for the picture's own, whatever frame a manager adds.
void FormWindow::SetSizeHints() {
  XSizeHints hints{};
  hints.flags = PPosition | USPosition | PMinSize | PMaxSize | PWinGravity;
  hints.x = rect_.x;
  hints.y = rect_.y;
  hints.min_width = hints.max_width = rect_.width;
  hints.min_height = hints.max_height = rect_.height;
  hints.win_gravity = StaticGravity;
  XSetWMNormalHints(connection_.display(), window_, &hints);
}

// Before the window is mapped, its state is a property the window manager reads when it takes
// the window on; managers ignore the property's later changes, so after mapping the ABOVE state
// goes as a request to the root window.
void FormWindow::WriteState() {
  const Atoms& atoms = connection_.atoms();
  std::vector<Atom> state = {atoms.NET_WM_STATE_SKIP_TASKBAR, atoms.NET_WM_STATE_SKIP_PAGER,
                             atoms.NET_WM_STATE_STICKY};
  if (above_) {
    state.push_back(atoms.NET_WM_STATE_ABOVE);
  }
  SetAtoms(connection_.display(), window_, atoms.NET_WM_STATE, state);
}

// Every desktop, read when the manager takes the window on (openbox, fluxbox and xfwm4 would
// otherwise leave it behind on the first one at a switch); STICKY in the state as well, for
// managers that read that instead.
void FormWindow::WriteEveryDesktop() {
  const long everyDesktop = static_cast<long>(kEveryDesktop);
  XChangeProperty(connection_.display(), window_, connection_.atoms().NET_WM_DESKTOP, XA_CARDINAL,
                  32, PropModeReplace, reinterpret_cast<const unsigned char*>(&everyDesktop), 1);
}

void FormWindow::KeepAbove() {
  above_ = true;
  if (!mapped_) {
    WriteState();
    return;
  }
  AskManager(connection_.atoms().NET_WM_STATE, kNetWmStateAdd,
             static_cast<long>(connection_.atoms().NET_WM_STATE_ABOVE), 0, kSourceApplication);
}

// A request about the window to the manager, which alone changes a mapped window's state.
void FormWindow::AskManager(Atom message, long first, long second, long third, long fourth) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window_;
  event.xclient.message_type = message;
  event.xclient.format = 32;
  event.xclient.data.l[0] = first;
  event.xclient.data.l[1] = second;
  event.xclient.data.l[2] = third;
  event.xclient.data.l[3] = fourth;
  XSendEvent(connection_.display(), connection_.root(), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

void FormWindow::OnPropertyChange(Atom property) {
  if (property == connection_.atoms().NET_WM_DESKTOP) {
    KeepOnEveryDesktop();
  }
}

WmState FormWindow::ManagerState() {
  const std::optional<unsigned long> state =
      connection_.First32(window_, connection_.atoms().WM_STATE);
  if (!state) {
    return WmState::Unmanaged;
  }
  switch (*state) {
    case NormalState:
      return WmState::Normal;
    case IconicState:
      return WmState::Iconic;
    default:
      return WmState::Withdrawn;
  }
}

std::optional<unsigned long> FormWindow::Desktop() {
  return connection_.First32(window_, connection_.atoms().NET_WM_DESKTOP);
}

// ICCCM: a client takes its window from Iconic back to Normal by mapping it. Managers activate
// the window they de-iconify, which would give it the focus: for that one map it takes none. A
// window someone else unmapped is withdrawn instead, and its manager drops its state and its
// desktop (EWMH): the new map takes them from the window again, as the first did, and once it is
// mapped the manager is asked for them as well, since a manager that withdraws it only now
// (mutter: after the new properties were written) drops them again.
void FormWindow::MapAgain() {
  if (ManagerState() != WmState::Iconic) {
    WriteState();
    WriteEveryDesktop();
    askAgain_ = true;
  }
  if (!focusWithheld_) {
    focusWithheld_ = true;
    SetWmHints(false);
  }
  XMapWindow(connection_.display(), window_);
}

void FormWindow::OnMapped() {
  if (std::exchange(focusWithheld_, false)) {
    SetWmHints(true);
  }
  if (std::exchange(askAgain_, false)) {
    const Atoms& atoms = connection_.atoms();
    AskManager(atoms.NET_WM_STATE, kNetWmStateAdd,
               static_cast<long>(atoms.NET_WM_STATE_SKIP_TASKBAR),
               static_cast<long>(atoms.NET_WM_STATE_SKIP_PAGER), kSourceApplication);
    AskManager(atoms.NET_WM_STATE, kNetWmStateAdd, static_cast<long>(atoms.NET_WM_STATE_STICKY), 0,
               kSourceApplication);
    if (above_) {
      AskManager(atoms.NET_WM_STATE, kNetWmStateAdd, static_cast<long>(atoms.NET_WM_STATE_ABOVE), 0,
                 kSourceApplication);
    }
    AskManager(atoms.NET_WM_DESKTOP, static_cast<long>(kEveryDesktop), kSourceApplication, 0, 0);
  }
}

// The manager wrote the desktop it has the window on: one desktop only (a move to another, or a
// manager that put it on the current one) is asked back to all of them, once; a manager that
// answers that with one desktop again will not be asked for ever.
void FormWindow::KeepOnEveryDesktop() {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(connection_.display(), window_, connection_.atoms().NET_WM_DESKTOP, 0, 1,
                         False, XA_CARDINAL, &type, &format, &count, &after, &data) != Success ||
      data == nullptr) {
    return;
  }
  // Format-32 data comes as longs, sign-extended: only the low 32 bits are the desktop.
  const bool everyDesktop =
      type == XA_CARDINAL && format == 32 && count == 1 &&
      (*reinterpret_cast<const unsigned long*>(data) & kEveryDesktop) == kEveryDesktop;
  XFree(data);
  if (everyDesktop) {
    askedEveryDesktop_ = false;
    return;
  }
  if (!mapped_ || askedEveryDesktop_) {
    return;  // before the map, the property is the window's own, and says every desktop
  }
  askedEveryDesktop_ = true;
  AskManager(connection_.atoms().NET_WM_DESKTOP, static_cast<long>(kEveryDesktop),
             kSourceApplication, 0, 0);
}

void FormWindow::Configure(const PixelRect& rect) {
  XWindowChanges changes{};
  changes.x = rect.x;
  changes.y = rect.y;
  changes.width = rect.width;
  changes.height = rect.height;
  // The place always: someone else may have moved the window since our last request.
  unsigned mask = CWX | CWY;
  const bool resized = rect.width != rect_.width || rect.height != rect_.height;
  if (resized) {
    mask |= CWWidth | CWHeight;
  }
  rect_ = rect;
  if (resized) {
    SetSizeHints();  // first, or managers refuse a size outside the old fixed one
  }
  XConfigureWindow(connection_.display(), window_, mask, &changes);
}

void FormWindow::Show() {
  SetSizeHints();
  XMapRaised(connection_.display(), window_);
  mapped_ = true;
}

}  // namespace glider::x11
