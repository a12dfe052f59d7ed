/*
 * Opens the X display, fills an Atoms struct from one table of names, and holds the process-wide
 * policy on X errors. Errors arrive through Xlib callbacks that know nothing of a Connection, so
 * the two sides meet in a file-level flag: ToleratedErrors sets and clears it, OnXError reads it.
 * X requests are answered late, so the flag changes only after a sync with the server, which ties
 * each error to the right side of the change.
 */
#include "platform/x11/connection.hpp"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "platform/runtime_error.hpp"

namespace glider::x11 {
namespace {

// A flag, not a count: ToleratedErrors scopes must not nest, since the end of the inner one makes
// errors fatal again for the rest of the outer one.
bool errorsTolerated = false;

// Each atom's name beside the field it goes into; nullptr for the settings' selection, whose
// name depends on the screen.
struct AtomName {
  const char* name;
  Atom Atoms::*field;
};
constexpr AtomName kAtomNames[] = {
    {"WM_PROTOCOLS", &Atoms::WM_PROTOCOLS},
    {"WM_DELETE_WINDOW", &Atoms::WM_DELETE_WINDOW},
    {"_NET_WM_PING", &Atoms::NET_WM_PING},
    {"_NET_WM_NAME", &Atoms::NET_WM_NAME},
    {"UTF8_STRING", &Atoms::UTF8_STRING},
    {"_NET_WM_PID", &Atoms::NET_WM_PID},
    {"_NET_WM_STATE", &Atoms::NET_WM_STATE},
    {"_NET_WM_STATE_ABOVE", &Atoms::NET_WM_STATE_ABOVE},
    {"_NET_WM_STATE_SKIP_TASKBAR", &Atoms::NET_WM_STATE_SKIP_TASKBAR},
    {"_NET_WM_STATE_SKIP_PAGER", &Atoms::NET_WM_STATE_SKIP_PAGER},
    {"_NET_WM_STATE_STICKY", &Atoms::NET_WM_STATE_STICKY},
    {"_NET_WM_DESKTOP", &Atoms::NET_WM_DESKTOP},
    {"_NET_WM_WINDOW_TYPE", &Atoms::NET_WM_WINDOW_TYPE},
    {"_NET_WM_WINDOW_TYPE_UTILITY", &Atoms::NET_WM_WINDOW_TYPE_UTILITY},
    {"_NET_WM_WINDOW_TYPE_NORMAL", &Atoms::NET_WM_WINDOW_TYPE_NORMAL},
    {"_NET_WM_ICON", &Atoms::NET_WM_ICON},
    {"_MOTIF_WM_HINTS", &Atoms::MOTIF_WM_HINTS},
    {"_XSETTINGS_SETTINGS", &Atoms::XSETTINGS_SETTINGS},
    {"RESOURCE_MANAGER", &Atoms::RESOURCE_MANAGER},
    {"_NET_WORKAREA", &Atoms::NET_WORKAREA},
    {"WM_STATE", &Atoms::WM_STATE},
    {"_NET_SHOWING_DESKTOP", &Atoms::NET_SHOWING_DESKTOP},
    {"_NET_CURRENT_DESKTOP", &Atoms::NET_CURRENT_DESKTOP},
    {"MANAGER", &Atoms::MANAGER},
    {nullptr, &Atoms::XSETTINGS_SELECTION},
};

// Every field named once, none twice: as many entries as Atoms has fields, all different.
constexpr bool EveryFieldOnce() {
  for (std::size_t i = 0; i < std::size(kAtomNames); ++i) {
    for (std::size_t j = i + 1; j < std::size(kAtomNames); ++j) {
      if (kAtomNames[i].field == kAtomNames[j].field) {
        return false;
      }
    }
  }
  // Works because Atoms holds nothing but Atom fields: with 8-byte atoms, 25 different entries
  // make 200 bytes, the size of the struct. A field added without its entry breaks the build.
  return std::size(kAtomNames) * sizeof(Atom) == sizeof(Atoms);
}
static_assert(EveryFieldOnce(), "kAtomNames must name each field of Atoms exactly once");

// Xlib ignores the result; returning at all is what lets the program go on after a tolerated
// error.
int OnXError(::Display* display, XErrorEvent* error) {
  if (errorsTolerated) {
    return 0;
  }
  char text[256] = {};
  XGetErrorText(display, error->error_code, text, sizeof text);
  Fatal("X error: " + std::string(text) + " (request " + std::to_string(error->request_code) + "." +
        std::to_string(error->minor_code) + ")");
}

// Must not return: Xlib ends the process itself if it does.
int OnIoError(::Display* /*display*/) {
  Fatal("lost the connection to the X server");
}

}  // namespace

void Fatal(const std::string& message) {
  std::fprintf(stderr, "glider: %s\n", message.c_str());
  std::fflush(stderr);
  // Runs the exit handlers but unwinds no stack, so destructors of local objects are skipped.
  std::exit(EXIT_FAILURE);
}

Connection::Connection() {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') {
    throw RuntimeError("DISPLAY is not set");
  }
  display_ = XOpenDisplay(name);
  if (display_ == nullptr) {
    throw RuntimeError("cannot open display \"" + std::string(name) + "\"");
  }
  XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OnIoError);
  screen_ = DefaultScreen(display_);
  root_ = RootWindow(display_, screen_);

  // One round trip for all of them.
  const std::string selection = "_XSETTINGS_S" + std::to_string(screen_);
  // Some entries point into the selection string (screen 0 gives _XSETTINGS_S0), which must
  // outlive the call below.
  const char* names[std::size(kAtomNames)] = {};
  for (std::size_t i = 0; i < std::size(kAtomNames); ++i) {
    names[i] = kAtomNames[i].name != nullptr ? kAtomNames[i].name : selection.c_str();
  }
  Atom interned[std::size(kAtomNames)] = {};
  // False makes the server create names it does not know yet. The cast is for Xlib's signature;
  // the names are only read.
  XInternAtoms(display_, const_cast<char**>(names), static_cast<int>(std::size(names)), False,
               interned);
  for (std::size_t i = 0; i < std::size(kAtomNames); ++i) {
    atoms_.*kAtomNames[i].field = interned[i];
  }
}

// Format-32 data comes as longs, sign-extended: only the low 32 bits are the value.
std::optional<unsigned long> Connection::First32(Window window, Atom property) const {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, window, property, 0, 1, False, AnyPropertyType, &type, &format,
                         &count, &after, &data) != Success ||
      data == nullptr) {
    return std::nullopt;
  }
  std::optional<unsigned long> value;
  // An empty property has a count of 0, and 8- or 16-bit data another format: both give nothing,
  // but the buffer must still be freed. With 64-bit longs, a stored 0xFFFFFFFF arrives as -1 and
  // the mask makes it 4294967295.
  if (format == 32 && count == 1) {
    value = *reinterpret_cast<const unsigned long*>(data) & 0xFFFFFFFFUL;
  }
  XFree(data);
  return value;
}

Connection::~Connection() {
  if (display_ != nullptr) {
    XCloseDisplay(display_);
  }
}

Connection::ToleratedErrors::ToleratedErrors(Connection& connection) : connection_(connection) {
  // Errors of earlier requests come in here, while they are still fatal. False keeps the queued
  // events.
  XSync(connection_.display(), False);
  errorsTolerated = true;
}

Connection::ToleratedErrors::~ToleratedErrors() {
  // Sync before clearing: a late error from this scope would otherwise end the program.
  XSync(connection_.display(), False);
  errorsTolerated = false;
}

}  // namespace glider::x11
