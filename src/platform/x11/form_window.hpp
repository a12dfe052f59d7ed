// Form1's X window with its design-time settings: borderless, titled "Form1", no task-bar or
// pager entry, no command to maximise, minimise or resize it, a fixed size, the embedded icon,
// and the picture as its background, so the server repaints it without us. It is on every
// virtual desktop: with no task-bar entry, a window left behind on one could not be found again.
// It does not decide where the window goes or when: the toolkit tells it.
#pragma once

#include <X11/Xlib.h>

#include <optional>

#include "platform/bitmap.hpp"
#include "platform/form_geometry.hpp"
#include "platform/x11/connection.hpp"
#include "platform/x11/whereabouts.hpp"

namespace glider::x11 {

class FormWindow {
 public:
  FormWindow(Connection& connection, int width, int height, Pixmap picture, const Bitmap& icon);
  ~FormWindow();
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;

  Window id() const { return window_; }
  // The place and size last asked for.
  const PixelRect& rect() const { return rect_; }

  // Moves it, and sizes it if the size is new, in one request; `rect` is in root coordinates.
  void Configure(const PixelRect& rect);
  // Shows the window where it stands, a position window managers are asked to honour.
  void Show();
  // Joins the windows kept above all others.
  void KeepAbove();
  // A property of the window changed: a manager that put it on one desktop is asked again for
  // all of them.
  void OnPropertyChange(Atom property);

  // What the manager wrote of the window: its WM_STATE, and the desktop it has it on (every
  // desktop is 0xFFFFFFFF).
  WmState ManagerState();
  std::optional<unsigned long> Desktop();
  // Maps it again after someone else unmapped it, asking for no focus: a window that comes back
  // by itself is not to take the keyboard from the one the user is typing in.
  void MapAgain();
  // It is mapped: clicked, it takes the focus again.
  void OnMapped();

 private:
  void SetSizeHints();
  void WriteState();
  void WriteEveryDesktop();
  void AskManager(Atom message, long first, long second, long third, long fourth);
  void KeepOnEveryDesktop();
  void SetWmHints(bool input);

  Connection& connection_;
  Window window_ = 0;
  PixelRect rect_;
  bool mapped_ = false;
  bool above_ = false;
  bool askedEveryDesktop_ = false;  // asked after the manager had put it on one, not answered yet
  bool askAgain_ = false;       // mapped again after a withdrawal: its state to be asked for anew
  bool focusWithheld_ = false;  // mapped again without input, until the map is done
};

}  // namespace glider::x11
