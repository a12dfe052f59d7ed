#include "platform/x11/connection.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/runtime_error.hpp"

namespace glider::x11 {
namespace {

bool errorsTolerated = false;

int OnXError(::Display* display, XErrorEvent* error) {
  if (errorsTolerated) {
    return 0;
  }
  char text[256] = {};
  XGetErrorText(display, error->error_code, text, sizeof text);
  Fatal("X error: " + std::string(text) + " (request " + std::to_string(error->request_code) + "." +
        std::to_string(error->minor_code) + ")");
}

int OnIoError(::Display* /*display*/) {
  Fatal("lost the connection to the X server");
}

}  // namespace

void Fatal(const std::string& message) {
  std::fprintf(stderr, "glider: %s\n", message.c_str());
  std::fflush(stderr);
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

  const std::string selection = "_XSETTINGS_S" + std::to_string(screen_);
  const char* names[] = {
      "WM_PROTOCOLS",
      "WM_DELETE_WINDOW",
      "_NET_WM_PING",
      "_NET_WM_NAME",
      "UTF8_STRING",
      "_NET_WM_PID",
      "_NET_WM_STATE",
      "_NET_WM_STATE_ABOVE",
      "_NET_WM_STATE_SKIP_TASKBAR",
      "_NET_WM_STATE_SKIP_PAGER",
      "_NET_WM_WINDOW_TYPE",
      "_NET_WM_WINDOW_TYPE_UTILITY",
      "_NET_WM_WINDOW_TYPE_NORMAL",
      "_NET_WM_ICON",
      "_MOTIF_WM_HINTS",
      "_XSETTINGS_SETTINGS",
      "RESOURCE_MANAGER",
      "_NET_WORKAREA",
      "MANAGER",
      selection.c_str(),
  };
  static_assert(sizeof(Atoms) == std::size(names) * sizeof(Atom));
  // One round trip for all of them, stored in the order of the struct's fields.
  Atom interned[std::size(names)] = {};
  XInternAtoms(display_, const_cast<char**>(names), static_cast<int>(std::size(names)), False,
               interned);
  std::memcpy(&atoms_, interned, sizeof atoms_);
}

Connection::~Connection() {
  if (display_ != nullptr) {
    XCloseDisplay(display_);
  }
}

Connection::ToleratedErrors::ToleratedErrors(Connection& connection) : connection_(connection) {
  XSync(connection_.display(), False);
  errorsTolerated = true;
}

Connection::ToleratedErrors::~ToleratedErrors() {
  XSync(connection_.display(), False);
  errorsTolerated = false;
}

}  // namespace glider::x11
