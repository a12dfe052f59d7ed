// The floor glider is measured against: the same work done the plainest way Xlib allows. The
// picture is the window's background pixmap, each 10 ms tick moves the window twice (x, then y)
// with a bounce at the screen's edges, a drag follows the pointer, and ppoll waits for the next
// tick. A measuring instrument, not a program for users: `reference PICTURE.jpg`.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <cstddef>
#include <cstdio>
#include <ctime>
#include <vector>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

namespace {

long long Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
  FILE* file = argc == 2 ? std::fopen(argv[1], "rb") : nullptr;
  Display* display = XOpenDisplay(nullptr);
  if (file == nullptr || display == nullptr) {
    std::fprintf(stderr, "usage: reference PICTURE.jpg, with DISPLAY set\n");
    return 2;
  }
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  // Four bytes per pixel with blue first is how a little-endian server with a 24-bit visual
  // commonly keeps its pixels, so the rows can go into the XImage as they are.
  cinfo.out_color_space = JCS_EXT_BGRX;
  jpeg_start_decompress(&cinfo);
  const int w = static_cast<int>(cinfo.output_width);
  const int h = static_cast<int>(cinfo.output_height);
  std::vector<char> pixels(static_cast<std::size_t>(w) * h * 4);
  while (cinfo.output_scanline < cinfo.output_height) {
    auto* row = reinterpret_cast<JSAMPROW>(
        &pixels[static_cast<std::size_t>(cinfo.output_scanline) * static_cast<std::size_t>(w) * 4]);
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(file);

  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  const int sw = DisplayWidth(display, screen);
  const int sh = DisplayHeight(display, screen);
  XImage* image = XCreateImage(display, DefaultVisual(display, screen), 24, ZPixmap, 0,
                               pixels.data(), w, h, 32, 0);
  const Pixmap pixmap = XCreatePixmap(display, root, w, h, 24);
  XPutImage(display, pixmap, DefaultGC(display, screen), image, 0, 0, 0, 0, w, h);
  // XDestroyImage would free the pixel data too, but the vector owns it.
  image->data = nullptr;
  XDestroyImage(image);
  pixels = {};

  // Starting in the centre is what lets StartUpMs in the bench look for the picture's centre at
  // the screen's centre.
  int x = (sw - w) / 2;
  int y = (sh - h) / 2;
  XSetWindowAttributes a{};
  // The server repaints the window from this pixmap, so no Expose events are asked for.
  a.background_pixmap = pixmap;
  a.event_mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
  const Window window = XCreateWindow(display, root, x, y, w, h, 0, CopyFromParent, InputOutput,
                                      CopyFromParent, CWBackPixmap | CWEventMask, &a);
  XStoreName(display, window, "reference");
  XSizeHints hints{};
  hints.flags = USPosition;
  hints.x = x;
  hints.y = y;
  XSetWMNormalHints(display, window, &hints);
  const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  // The flag 2 says that the third field, decorations, counts, and its 0 asks for none. Xlib takes
  // format 32 data as longs, even where a long has 64 bits.
  const long noDecorations[5] = {2, 0, 0, 0, 0};
  XChangeProperty(display, window, motif, motif, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(noDecorations), 5);
  XMapWindow(display, window);

  int dx = 1;
  int dy = 1;
  bool held = false;
  int grabX = 0;
  int grabY = 0;
  const long long period = 10000000;
  long long next = Now() + period;
  for (;;) {
    while (XPending(display) > 0) {
      XEvent e;
      XNextEvent(display, &e);
      if (e.type == ButtonPress) {
        held = true;
        grabX = e.xbutton.x_root - x;
        grabY = e.xbutton.y_root - y;
      } else if (e.type == ButtonRelease) {
        held = false;
      } else if (e.type == MotionNotify && held) {
        x = e.xmotion.x_root - grabX;
        y = e.xmotion.y_root - grabY;
        XMoveWindow(display, window, x, y);
      }
    }
    const long long now = Now();
    if (now >= next) {
      // Steps from the planned time, not from now, so small delays do not add up: due at 100 ms
      // and run at 103, the next is at 110. Run at 125, the missed ticks are dropped and the next
      // is at 135.
      next += period;
      if (next <= now) {
        next = now + period;
      }
      if (!held) {
        // Turns first and steps after, so a gliding window goes one pixel past the edge: with a
        // limit of 516, x reaches 517 and is back at 516 on the next tick.
        if (x < 0 || x > sw - w)
          dx = -dx;
        if (y < 0 || y > sh - h)
          dy = -dy;
        x += dx;
        XMoveWindow(display, window, x, y);
        y += dy;
        XMoveWindow(display, window, x, y);
      }
      continue;
    }
    // Moves still in Xlib's buffer must go out before the wait, which ends at the next tick or at
    // earlier input from the server. Here now is before next, so the timeout is positive and at
    // most 10 ms.
    XFlush(display);
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    const timespec timeout{0, static_cast<long>(next - now)};
    ppoll(&fd, 1, &timeout, nullptr);
  }
}
