// The pieces of the X11 backend that need no server: the desktop's settings, and the decisions
// on whether the window can be seen and is to be brought back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/x11/desktop_settings.hpp"
#include "platform/x11/whereabouts.hpp"

namespace glider::x11 {
namespace {

// An XSETTINGS blob in the given byte order: one string, one colour, then the integers.
std::vector<std::uint8_t> XSettingsBlob(bool big,
                                        const std::vector<std::pair<std::string, int>>& ints) {
  std::vector<std::uint8_t> out;
  const auto card = [&](std::uint32_t v, int size) {
    for (int i = 0; i < size; ++i) {
      const int shift = big ? (size - 1 - i) * 8 : i * 8;
      out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
  };
  const auto name = [&](int type, const std::string& n) {
    card(static_cast<std::uint32_t>(type), 1);
    out.push_back(0);
    card(static_cast<std::uint32_t>(n.size()), 2);
    out.insert(out.end(), n.begin(), n.end());
    out.resize(out.size() + (4 - n.size() % 4) % 4);
    card(7, 4);  // last change
  };
  card(big ? 1 : 0, 1);
  out.resize(4);
  card(1, 4);  // serial
  card(static_cast<std::uint32_t>(2 + ints.size()), 4);
  name(1, "Net/ThemeName");
  card(5, 4);
  out.insert(out.end(), {'A', 'd', 'w', 'a', 'i', 0, 0, 0});
  name(2, "Gtk/Colour");
  card(0, 4);
  card(0, 4);
  for (const auto& [n, v] : ints) {
    name(0, n);
    card(static_cast<std::uint32_t>(v), 4);
  }
  return out;
}

TEST(DesktopSettings, ReadsXSettingsIntegersInEitherByteOrder) {
  for (const bool big : {false, true}) {
    const auto blob =
        XSettingsBlob(big, {{"Net/DoubleClickTime", 250}, {"Net/DoubleClickDistance", 8}});
    EXPECT_EQ(XSettingsInteger(blob, "Net/DoubleClickTime"), 250);
    EXPECT_EQ(XSettingsInteger(blob, "Net/DoubleClickDistance"), 8);
    EXPECT_EQ(XSettingsInteger(blob, "Net/ThemeName"), std::nullopt);
    EXPECT_EQ(XSettingsInteger(blob, "Net/Missing"), std::nullopt);
    for (std::size_t cut = 0; cut < blob.size(); ++cut) {  // truncated: never read past the end
      const std::span<const std::uint8_t> part(blob.data(), cut);
      EXPECT_NE(XSettingsInteger(part, "Net/DoubleClickDistance"), 8) << cut;
    }
  }
}

TEST(DesktopSettings, DpiComesFromXftDpiWhenSensible) {
  EXPECT_EQ(DpiFromResources("Xft.dpi:\t144\nXft.antialias:\t1\n"), 144.0);
  EXPECT_EQ(DpiFromResources("*dpi: 120\n"), 120.0);
  EXPECT_EQ(DpiFromResources("Xft.antialias: 1\n"), std::nullopt);
  EXPECT_EQ(DpiFromResources("Xft.dpi: 0\n"), std::nullopt);
  EXPECT_EQ(DpiFromResources("Xft.dpi: lots\n"), std::nullopt);
  EXPECT_EQ(DpiFromResources(nullptr), std::nullopt);
}

}  // namespace
}  // namespace glider::x11

// ---- Whether it can be seen, and whether it is brought back ----

namespace glider::x11 {
namespace {

struct WhereCase {
  const char* name;
  Whereabouts where;
  bool seen;
  bool bringBack;
};

class WhereaboutsTest : public ::testing::TestWithParam<WhereCase> {};

TEST_P(WhereaboutsTest, SeenAndBroughtBack) {
  const WhereCase& c = GetParam();
  EXPECT_EQ(Seen(c.where), c.seen);
  EXPECT_EQ(ToBringBack(c.where), c.bringBack);
}

// unmapped, state, on the current desktop, showing the desktop, saver on, obscured.
INSTANTIATE_TEST_SUITE_P(
    Cases, WhereaboutsTest,
    ::testing::Values(
        WhereCase{"Shown", {false, WmState::Normal, true, false, false, false}, true, false},
        WhereCase{"Unmanaged", {false, WmState::Unmanaged, true, false, false, false}, true, false},
        WhereCase{"SaverOn", {false, WmState::Normal, true, false, true, false}, false, false},
        WhereCase{"CoveredWhole", {false, WmState::Normal, true, false, false, true}, false, false},
        WhereCase{"Minimised", {true, WmState::Iconic, true, false, false, false}, false, true},
        WhereCase{
            "UnmappedByOthers", {true, WmState::Unmanaged, true, false, false, false}, false, true},
        WhereCase{
            "UnmappedStillNormal", {true, WmState::Normal, true, false, false, false}, false, true},
        WhereCase{
            "IconicStillMapped", {false, WmState::Iconic, true, false, false, false}, false, false},
        WhereCase{"DesktopShown", {true, WmState::Iconic, true, true, false, false}, false, false},
        WhereCase{
            "OnAnotherDesktop", {true, WmState::Iconic, false, false, false, false}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

constexpr std::int64_t kMs = 1'000'000;

// A manager that unmaps it again each time it comes back stops being answered after a few
// returns in a row; one it is left on the screen for a second by starts the count again.
TEST(ReturnGuardTest, GivesUpOnAManagerThatUnmapsItAgainAtOnce) {
  ReturnGuard guard;
  std::int64_t now = 0;
  guard.WentAway(now);
  EXPECT_TRUE(guard.MayBringBack()) << "the first time";
  int returns = 0;
  while (guard.MayBringBack() && returns < 100) {
    guard.Returned(now += 10 * kMs);
    guard.WentAway(now += 10 * kMs);
    ++returns;
  }
  EXPECT_EQ(returns, ReturnGuard::kQuickReturns);
  // The manager maps it itself, and leaves it for a second: a later minimise is answered again.
  guard.Returned(now += 10 * kMs);
  guard.WentAway(now + ReturnGuard::kKeptNs + kMs);
  EXPECT_TRUE(guard.MayBringBack());
}

// Minimised by hand again and again, each time after it stood a second, it comes back each time.
TEST(ReturnGuardTest, AlwaysAnswersMinimisesSpacedOut) {
  ReturnGuard guard;
  std::int64_t now = 0;
  for (int i = 0; i < 20; ++i) {
    guard.WentAway(now += ReturnGuard::kKeptNs + kMs);
    EXPECT_TRUE(guard.MayBringBack()) << "minimise " << i;
    guard.Returned(now += 5 * kMs);
  }
}

}  // namespace
}  // namespace glider::x11
