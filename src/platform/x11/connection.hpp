// The connection to the X server, with the atoms the backend uses. X protocol errors and a lost
// connection end the program at once with one line on stderr and a failure status: Xlib calls its
// error handlers from deep inside its own code, where nothing can be unwound.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>

namespace glider::x11 {

// The atoms, interned at once when the connection opens; each field's name is paired with it in
// connection.cpp.
struct Atoms {
  Atom WM_PROTOCOLS;
  Atom WM_DELETE_WINDOW;
  Atom NET_WM_PING;
  Atom NET_WM_NAME;
  Atom UTF8_STRING;
  Atom NET_WM_PID;
  Atom NET_WM_STATE;
  Atom NET_WM_STATE_ABOVE;
  Atom NET_WM_STATE_SKIP_TASKBAR;
  Atom NET_WM_STATE_SKIP_PAGER;
  Atom NET_WM_STATE_STICKY;
  Atom NET_WM_DESKTOP;
  Atom NET_WM_WINDOW_TYPE;
  Atom NET_WM_WINDOW_TYPE_UTILITY;
  Atom NET_WM_WINDOW_TYPE_NORMAL;
  Atom NET_WM_ICON;
  Atom MOTIF_WM_HINTS;
  Atom XSETTINGS_SETTINGS;
  Atom RESOURCE_MANAGER;
  Atom NET_WORKAREA;
  Atom WM_STATE;
  Atom NET_SHOWING_DESKTOP;
  Atom NET_CURRENT_DESKTOP;
  Atom MANAGER;
  Atom XSETTINGS_SELECTION;  // _XSETTINGS_S<screen>
};

class Connection {
 public:
  // Opens $DISPLAY; raises RuntimeError when it is not set or cannot be opened.
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  ::Display* display() const { return display_; }
  int screen() const { return screen_; }
  Window root() const { return root_; }
  const Atoms& atoms() const { return atoms_; }
  // The first 32-bit value of a window's property, of any type; nothing when it has none.
  std::optional<unsigned long> First32(Window window, Atom property) const;

  // While one of these lives, X errors are not fatal: for reading other clients' windows, which
  // may vanish at any moment. It waits for the server's answers before it ends.
  class ToleratedErrors {
   public:
    explicit ToleratedErrors(Connection& connection);
    ~ToleratedErrors();
    ToleratedErrors(const ToleratedErrors&) = delete;
    ToleratedErrors& operator=(const ToleratedErrors&) = delete;

   private:
    Connection& connection_;
  };

 private:
  ::Display* display_ = nullptr;
  int screen_ = 0;
  Window root_ = 0;
  Atoms atoms_{};
};

// Prints "glider: <message>" on stderr and exits with a failure status.
[[noreturn]] void Fatal(const std::string& message);

}  // namespace glider::x11
