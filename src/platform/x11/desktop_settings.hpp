// What the desktop says about the screen's resolution and the double-click: Xft.dpi from the
// resource database (what desktops set for scaling), and Net/DoubleClickTime and
// Net/DoubleClickDistance from the XSETTINGS manager when one runs. Read once at start-up.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/x11/connection.hpp"

namespace glider::x11 {

struct DesktopSettings {
  double dpi = 96.0;
  int doubleClickMs = 400;
  int doubleClickPx = 5;
};

DesktopSettings ReadDesktopSettings(Connection& connection);

// Xft.dpi in a resource string such as RESOURCE_MANAGER holds, if it is there and sensible.
std::optional<double> DpiFromResources(const char* resources);

// An integer setting in the XSETTINGS manager's _XSETTINGS_SETTINGS property.
std::optional<std::int32_t> XSettingsInteger(std::span<const std::uint8_t> settings,
                                             std::string_view name);

}  // namespace glider::x11
