/*
 * Reads the resolution from the root window's resource string and the double-click limits from the
 * XSETTINGS manager's property. ReadDesktopSettings starts from the defaults and overwrites a
 * value only when the one found parses and lies in range, so absent or malformed data leaves the
 * default. The parsing is apart from the X calls: DpiFromResources takes a string, and
 * XSettingsInteger walks raw bytes through a bounds-checked Reader. IsChange compares events with
 * the manager window remembered from the last read.
 */
#include "platform/x11/desktop_settings.hpp"

#include <X11/Xatom.h>
#include <X11/Xresource.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace glider::x11 {
namespace {

// A resolution outside these limits is ignored, not clamped.
constexpr double kMinDpi = 24.0;
constexpr double kMaxDpi = 960.0;

// Strings are padded to a multiple of four bytes.
std::size_t Padding(std::size_t length) {
  // The outer remainder turns 4 into 0: length 5 needs 3 bytes, length 8 none.
  return (4 - length % 4) % 4;
}

// XSETTINGS is written in the manager's byte order, named by its first byte.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool Skip(std::size_t count) {
    // at_ never passes the end, so the subtraction cannot wrap, whereas at_ + count could for a
    // huge length. A failure is sticky: nothing sets ok_ back to true.
    if (count > bytes_.size() - at_) {
      at_ = bytes_.size();
      ok_ = false;
      return false;
    }
    at_ += count;
    return true;
  }
  std::uint32_t Card(std::size_t size) {
    const std::size_t start = at_;
    if (!Skip(size)) {
      return 0;
    }
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < size; ++i) {
      // The most significant byte is taken first in either order: bytes 01 02 give 0x0102 when
      // big-endian, and 0x0201 otherwise, read from the last one back.
      const std::size_t index = bigEndian_ ? start + i : start + size - 1 - i;
      v = (v << 8U) | bytes_[index];
    }
    return v;
  }
  // The result is a view into the caller's bytes, not a copy, and is valid only as long as they
  // are.
  std::string_view Text(std::size_t length) {
    const std::size_t start = at_;
    if (!Skip(length)) {
      return {};
    }
    return {reinterpret_cast<const char*>(bytes_.data() + start), length};
  }
  void SetBigEndian(bool big) { bigEndian_ = big; }
  bool ok() const { return ok_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  bool bigEndian_ = false;
  bool ok_ = true;
};

}  // namespace

std::optional<double> DpiFromResources(const char* resources) {
  if (resources == nullptr) {
    return std::nullopt;
  }
  XrmInitialize();
  XrmDatabase database = XrmGetStringDatabase(resources);
  std::optional<double> dpi;
  char* type = nullptr;
  XrmValue value{};
  if (database != nullptr && XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) != 0 &&
      value.addr != nullptr) {
    char* end = nullptr;
    const double parsed = std::strtod(value.addr, &end);
    // No number at the start leaves end at value.addr. Text after the number is accepted, and NaN
    // fails both comparisons. The value belongs to the database, so it is parsed before that is
    // destroyed.
    if (end != value.addr && parsed >= kMinDpi && parsed <= kMaxDpi) {
      dpi = parsed;
    }
  }
  if (database != nullptr) {
    XrmDestroyDatabase(database);
  }
  return dpi;
}

std::optional<std::int32_t> XSettingsInteger(std::span<const std::uint8_t> settings,
                                             std::string_view name) {
  Reader in(settings);
  // A single byte reads the same in either order, so this is possible before the order is known.
  // With empty input each read gives 0, the count too, and the loop does not run.
  const std::uint32_t order = in.Card(1);
  in.SetBigEndian(order == MSBFirst);
  in.Skip(3);
  in.Card(4);  // serial
  const std::uint32_t count = in.Card(4);
  // The count comes from the data; ok() ends the loop at the first read past the end, whatever the
  // count claims.
  for (std::uint32_t i = 0; i < count && in.ok(); ++i) {
    const std::uint32_t type = in.Card(1);
    in.Skip(1);
    const std::uint32_t nameLength = in.Card(2);
    const std::string_view settingName = in.Text(nameLength);
    in.Skip(Padding(nameLength));
    in.Card(4);  // last-change serial
    if (type == 0) {
      const auto value = static_cast<std::int32_t>(in.Card(4));
      // Without ok(), the 0 that a truncated value reads as would pass for the setting.
      if (in.ok() && settingName == name) {
        return value;
      }
    } else if (type == 1) {
      const std::uint32_t length = in.Card(4);
      in.Skip(length + Padding(length));
    } else if (type == 2) {
      // A colour: four 16-bit channels.
      in.Skip(8);
    } else {
      // The size of an unknown type is unknown too, so the next setting cannot be found.
      return std::nullopt;
    }
  }
  return std::nullopt;
}

namespace {

// A property of `window` as bytes, read whole; empty when it is not there or not of `type`.
std::vector<std::uint8_t> ReadProperty(::Display* display, Window window, Atom property,
                                       Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::vector<std::uint8_t> bytes;
  // The length is in 32-bit units: 0x100000 of them are 4 MiB.
  if (XGetWindowProperty(display, window, property, 0, 0x100000, False, type, &actualType, &format,
                         &count, &after, &data) == Success &&
      data != nullptr) {
    // count is in items of the property's format, which are bytes only when that is 8.
    if (actualType == type && format == 8) {
      bytes.assign(data, data + count);
    }
    XFree(data);
  }
  return bytes;
}

}  // namespace

DesktopSettings ReadDesktopSettings(Connection& connection) {
  ::Display* display = connection.display();
  const Atoms& atoms = connection.atoms();
  DesktopSettings settings;
  // The property itself rather than Xlib's copy, which is the one of the moment the connection
  // was opened.
  std::vector<std::uint8_t> resources =
      ReadProperty(display, connection.root(), atoms.RESOURCE_MANAGER, XA_STRING);
  // DpiFromResources needs a terminated string, and the bytes read carry no terminator of their
  // own.
  resources.push_back(0);
  if (const auto dpi = DpiFromResources(reinterpret_cast<const char*>(resources.data()))) {
    settings.dpi = *dpi;
  }

  const Window manager = XGetSelectionOwner(display, atoms.XSETTINGS_SELECTION);
  if (manager == None) {
    return settings;
  }
  const Connection::ToleratedErrors tolerated(connection);  // the manager may go at any moment
  // Selected before the property is read: a change made after the read then sends an event, and
  // none falls in between.
  XSelectInput(display, manager, PropertyChangeMask | StructureNotifyMask);
  settings.manager = manager;
  const std::vector<std::uint8_t> bytes =
      ReadProperty(display, manager, atoms.XSETTINGS_SETTINGS, atoms.XSETTINGS_SETTINGS);
  const auto time = XSettingsInteger(bytes, "Net/DoubleClickTime");
  const auto distance = XSettingsInteger(bytes, "Net/DoubleClickDistance");
  // Zero is refused as a time but accepted below as a distance.
  if (time && *time > 0 && *time <= 5000) {
    settings.doubleClickMs = *time;
  }
  if (distance && *distance >= 0 && *distance <= 200) {
    settings.doubleClickPx = *distance;
  }
  return settings;
}

bool IsChange(const Connection& connection, const DesktopSettings& current, const XEvent& event) {
  const Atoms& atoms = connection.atoms();
  switch (event.type) {
    case PropertyNotify:
      return (event.xproperty.window == connection.root() &&
              event.xproperty.atom == atoms.RESOURCE_MANAGER) ||
             (current.manager != None && event.xproperty.window == current.manager &&
              event.xproperty.atom == atoms.XSETTINGS_SETTINGS);
    // Comes from the StructureNotifyMask selected on the manager's window; reading again then
    // finds a new owner or falls back to the defaults.
    case DestroyNotify:
      return current.manager != None && event.xdestroywindow.window == current.manager;
    case ClientMessage:
      // A new manager announces itself to the root window.
      return event.xclient.window == connection.root() &&
             event.xclient.message_type == atoms.MANAGER && event.xclient.format == 32 &&
             static_cast<Atom>(event.xclient.data.l[1]) == atoms.XSETTINGS_SELECTION;
    default:
      return false;
  }
}

}  // namespace glider::x11
