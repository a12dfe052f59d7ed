// The Cocoa backend's GNUstep build, as an X window under a real window manager: what it shows
// of the window that only GNUstep's rendering of it can tell. The glide, the drag, the clicks and
// the closes are the X11 program's tests (glider_test.cpp), run on this program as they are.
// GoogleTest comes before the X headers, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>

#include "desktop_fixture.hpp"

namespace glider::e2e {
namespace {

// On macOS the window is at NSFloatingWindowLevel, above every ordinary window of every
// application, and the accessory application has no Dock icon. GNUstep turns the floating level
// into a utility window kept off the task bar and the pager, which openbox does not keep above
// other windows: so the level is checked here by what GNUstep makes of it, and the stacking
// above other applications' windows only a Mac can show.
TEST_F(Desktop, CocoaAppearsBorderlessCentredAtThePicturesSizeAtTheFloatingLevel) {
  Glider glider(server);
  ExpectBorderlessCentredAtThePicturesSize(server, glider);
  // GNUstep asks for the level once the window is mapped, so the properties follow a moment
  // later.
  const auto has = [&](const char* property, const char* value) {
    const std::vector<Atom> atoms = server.AtomsOf(glider.window(), property);
    return std::find(atoms.begin(), atoms.end(), server.atom(value)) != atoms.end();
  };
  EXPECT_TRUE(WaitFor([&] { return has("_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_UTILITY"); }));
  EXPECT_TRUE(WaitFor([&] { return has("_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR"); }));
}

// The system decodes the picture (NSBitmapImageRep; GNUstep's own decoder here), with other
// rounding than libjpeg-turbo's in the X11 program: most pixels equal, some a few levels apart,
// colour edges further. So the picture counts as shown one to one where it matches the X11
// program's decode closely at the window's place, and clearly better there than one pixel off
// in any direction: a picture scaled, shifted, turned or missing does neither.
TEST_F(Desktop, CocoaShowsThePictureOneToOneAsTheSystemDecodesIt) {
  Glider glider(server);
  const Picture picture = EmbeddedPicture();
  // Stopped inside the screen as the other tests stop it: held until it stands, then let go (a
  // quick click left it gliding once, on a loaded machine).
  Grab(glider, kPictureWidth / 2, kPictureHeight / 2);
  server.Button(1, false);
  ASSERT_TRUE(WaitStopped(glider));
  // A program that paints for itself may take a moment to first do so.
  double at = 0;
  double nearest = 0;
  const auto matches = [&] {
    XGrabServer(server.display());
    const Rect w = glider.Geometry();
    XImage* image = XGetImage(server.display(), server.root(), w.x - 1, w.y - 1, kPictureWidth + 2,
                              kPictureHeight + 2, AllPlanes, ZPixmap);
    XUngrabServer(server.display());
    if (image == nullptr) {
      return false;
    }
    // The mean difference per channel, with the picture laid at (dx, dy) from the window's place.
    const auto mean = [&](int dx, int dy) {
      long sum = 0;
      long count = 0;
      for (int y = 1; y < kPictureHeight - 1; ++y) {
        for (int x = 1; x < kPictureWidth - 1; ++x) {
          const std::uint32_t want = picture.argb[static_cast<std::size_t>(y) * kPictureWidth + x];
          const unsigned long got = XGetPixel(image, x + 1 + dx, y + 1 + dy);
          for (const unsigned shift : {0U, 8U, 16U}) {
            sum += std::abs(static_cast<int>((want >> shift) & 0xFFU) -
                            static_cast<int>((got >> shift) & 0xFFU));
          }
          count += 3;
        }
      }
      return static_cast<double>(sum) / static_cast<double>(count);
    };
    at = mean(0, 0);
    nearest = 1e9;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (dx != 0 || dy != 0) {
          nearest = std::min(nearest, mean(dx, dy));
        }
      }
    }
    XDestroyImage(image);
    return at <= 2.0 && at * 1.25 < nearest;
  };
  EXPECT_TRUE(WaitFor(matches)) << "mean difference " << at << " at the window's place, " << nearest
                                << " one pixel off";
}

TEST(CocoaNoDisplay, EndsWithAMessageAndFailure) {
  Process glider({GLIDER_BINARY}, "");
  EXPECT_EQ(glider.WaitExit(), 1);
  EXPECT_EQ(glider.Stderr(), "glider: cannot connect to the window server\n");
}

}  // namespace
}  // namespace glider::e2e
