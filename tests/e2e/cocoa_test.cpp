// The Cocoa backend's GNUstep build, as an X window under a real window manager: what it shows
// of the window that only GNUstep's rendering of it can tell. The glide, the drag, the clicks and
// the closes are the X11 program's tests (glider_test.cpp), run on this program as they are.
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
  const Rect r = glider.Geometry();
  EXPECT_EQ(server.Text(glider.window(), "WM_NAME"), "Form1");
  EXPECT_EQ(r.width, kPictureWidth);
  EXPECT_EQ(r.height, kPictureHeight);
  // It glides from the first tick on, so it is seen some way along a diagonal from the centre.
  const int dx = std::abs(r.x - (kScreenWidth - kPictureWidth) / 2);
  const int dy = std::abs(r.y - (kScreenHeight - kPictureHeight) / 2);
  EXPECT_LE(dx, 60);
  EXPECT_LE(std::abs(dx - dy), 1);
  XGrabServer(server.display());
  EXPECT_EQ(server.Geometry(server.TopLevel(glider.window())), glider.Geometry());
  XUngrabServer(server.display());
  const std::vector<Atom> type = server.AtomsOf(glider.window(), "_NET_WM_WINDOW_TYPE");
  EXPECT_NE(std::find(type.begin(), type.end(), server.atom("_NET_WM_WINDOW_TYPE_UTILITY")),
            type.end());
  const std::vector<Atom> state = server.AtomsOf(glider.window(), "_NET_WM_STATE");
  EXPECT_NE(std::find(state.begin(), state.end(), server.atom("_NET_WM_STATE_SKIP_TASKBAR")),
            state.end());
}

}  // namespace
}  // namespace glider::e2e
