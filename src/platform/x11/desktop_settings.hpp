// What the desktop says about the screen's resolution and the double-click: Xft.dpi from the
// resource database (what desktops set for scaling), and Net/DoubleClickTime and
// Net/DoubleClickDistance from the XSETTINGS manager when one runs. Read at start-up and again
// whenever IsChange says an event may have changed them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/policy.hpp"
#include "platform/x11/connection.hpp"

namespace glider::x11 {

struct DesktopSettings {
  double dpi = kDefaultDpi;
  int doubleClickMs = kDoubleClickMs;
  int doubleClickPx = kDoubleClickPx;
  Window manager = None;  // the XSETTINGS manager's window, watched for changes
};

// Reads them and watches the XSETTINGS manager's window, if one runs, for their changes. The root
// window's property changes must be selected by the caller.
DesktopSettings ReadDesktopSettings(Connection& connection);

// Whether the event tells of a change of the settings read from `current`: the resources on the
// root window, the manager's settings, or the manager coming or going.
bool IsChange(const Connection& connection, const DesktopSettings& current, const XEvent& event);

// Xft.dpi in a resource string such as RESOURCE_MANAGER holds, if it is there and sensible.
std::optional<double> DpiFromResources(const char* resources);

// An integer setting in the XSETTINGS manager's _XSETTINGS_SETTINGS property.
std::optional<std::int32_t> XSettingsInteger(std::span<const std::uint8_t> settings,
                                             std::string_view name);

}  // namespace glider::x11
