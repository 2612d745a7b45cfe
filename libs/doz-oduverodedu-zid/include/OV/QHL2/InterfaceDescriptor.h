#pragma once

// How one interface of a product is named to the operating system: its kind, its USB ids, the device-interface
// identifier the device layers enumerate it under (a braced GUID text or a magic word), and the class name the
// other desktop system matches on.

#include <boost/static_string/static_string.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>

namespace OV::QHL2 {

enum eInterfaceKind : std::uint32_t {
    kGenericUSB = 0,     // any USB device (category records only)
    kLegacyAudioUSB = 1, // device of the older USB audio driver
    kHID = 2,            // HID interface
    kVendorUSB = 3,      // USB interface through the maker's current driver; the kind the services look up
    kVendorUSB2 = 4,     // a further USB interface of the third keyboard generation
};

// A longer text assigned to either raises std::length_error "count > max_size()".
using WindowsInterfaceId = boost::static_strings::static_string<38>;
using MacInterfaceId = boost::static_strings::static_string<52>;

struct InterfaceDescriptor {
    std::uint32_t kind = kGenericUSB;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    WindowsInterfaceId windowsId;
    MacInterfaceId macId;
};

// The magic identifiers: words that stand for interface classes the device layers know. Each is built on first
// use, so it exists before any descriptor copies it.
const WindowsInterfaceId& usbGuidMagic();   // "usb-guid-magic"
const WindowsInterfaceId& hidGuidMagic();   // "hid-guid-magic"
const WindowsInterfaceId& ovdfuGuidMagic(); // "ovdfu-guid-magic"
const WindowsInterfaceId& oviapGuidMagic(); // "oviap-guid-magic"
const WindowsInterfaceId& ovbdGuidMagic();  // "ovbd-guid-magic"

// An interface class identifier in its binary form.
struct InterfaceGuid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    friend bool operator==(const InterfaceGuid&, const InterfaceGuid&) = default;
};

// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (hexadecimal digits in either case); none for anything else.
std::optional<InterfaceGuid> parseBracedGuid(std::string_view text);

// Turns a Windows identifier into the interface class it names: the five magic words first, in a fixed order,
// then a braced GUID text. The HID class is asked of the system once per resolver and kept.
class InterfaceIdResolver {
public:
    using HidGuidQuery = std::function<InterfaceGuid()>;

    explicit InterfaceIdResolver(HidGuidQuery queryHidGuid);

    bool resolve(const WindowsInterfaceId& windowsId, InterfaceGuid& guid);

    // The resolver of the process, asking the system's HID interface class.
    static InterfaceIdResolver& instance();

private:
    const InterfaceGuid& hidGuid();

    HidGuidQuery m_queryHidGuid;
    std::once_flag m_hidGuidOnce;
    InterfaceGuid m_hidGuid;
};

// A device name that asks a server for the first attached device of the requested type.
inline constexpr std::string_view kWildcardDeviceName = "Don't care";

} // namespace OV::QHL2
