// Form1's X window with its design-time settings: borderless, titled "Form1", no task-bar or
// pager entry, no command to maximise, minimise or resize it, a fixed size, the embedded icon,
// and the picture as its background, so the server repaints it without us. It does not decide
// where the window goes or when: the toolkit tells it.
#pragma once

#include <X11/Xlib.h>

#include "platform/bitmap.hpp"
#include "platform/x11/connection.hpp"

namespace glider::x11 {

class FormWindow {
 public:
  FormWindow(Connection& connection, int width, int height, Pixmap picture, const Bitmap& icon);
  ~FormWindow();
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;

  Window id() const { return window_; }

  void Resize(int width, int height);
  void Move(int x, int y);
  // Whether the window manager's reports of where the window is reach the program.
  void ReportMoves(bool report);
  // Shows the window at (x, y), a position window managers are asked to honour.
  void Show(int x, int y);
  // Joins the windows kept above all others.
  void KeepAbove();

 private:
  void SetSizeHints(int x, int y);
  void WriteState();

  Connection& connection_;
  Window window_ = 0;
  int width_;
  int height_;
  bool mapped_ = false;
  bool above_ = false;
};

}  // namespace glider::x11
