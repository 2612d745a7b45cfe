#include "OV/QHL2/InterfaceDescriptor.h"

#include "OV/DeviceIds.h"

#include <utility>

namespace OV::QHL2 {

const WindowsInterfaceId& usbGuidMagic() {
    static const WindowsInterfaceId id("usb-guid-magic");
    return id;
}

const WindowsInterfaceId& hidGuidMagic() {
    static const WindowsInterfaceId id("hid-guid-magic");
    return id;
}

const WindowsInterfaceId& ovdfuGuidMagic() {
    static const WindowsInterfaceId id("ovdfu-guid-magic");
    return id;
}

const WindowsInterfaceId& oviapGuidMagic() {
    static const WindowsInterfaceId id("oviap-guid-magic");
    return id;
}

const WindowsInterfaceId& ovbdGuidMagic() {
    static const WindowsInterfaceId id("ovbd-guid-magic");
    return id;
}

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads `digits` hexadecimal digits at `pos`; false when one is not a digit.
bool readHex(std::string_view text, std::size_t pos, std::size_t digits, std::uint64_t& value) {
    value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const int d = hexDigit(text[pos + i]);
        if (d < 0)
            return false;
        value = (value << 4) | static_cast<std::uint64_t>(d);
    }
    return true;
}

InterfaceGuid knownGuid(std::string_view text) {
    // Only called with the constants of this file and of DeviceIds.h, which are well-formed.
    return parseBracedGuid(text).value_or(InterfaceGuid{});
}

// The generic USB device interface class.
constexpr std::string_view kUsbDeviceInterfaceGuid = "{A5DCBF10-6530-11D2-901F-00C04FB951ED}";
// The HID interface class the device backends enumerate HID devices under.
constexpr std::string_view kHidInterfaceGuid = "{4D1E55B2-F16F-11CF-88CB-001111000030}";

} // namespace

std::optional<InterfaceGuid> parseBracedGuid(std::string_view text) {
    if (text.size() != 38 || text.front() != '{' || text.back() != '}' || text[9] != '-' || text[14] != '-' ||
        text[19] != '-' || text[24] != '-')
        return std::nullopt;
    InterfaceGuid guid;
    std::uint64_t value = 0;
    if (!readHex(text, 1, 8, value))
        return std::nullopt;
    guid.data1 = static_cast<std::uint32_t>(value);
    if (!readHex(text, 10, 4, value))
        return std::nullopt;
    guid.data2 = static_cast<std::uint16_t>(value);
    if (!readHex(text, 15, 4, value))
        return std::nullopt;
    guid.data3 = static_cast<std::uint16_t>(value);
    static constexpr std::size_t kData4Positions[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (std::size_t i = 0; i < 8; ++i) {
        if (!readHex(text, kData4Positions[i], 2, value))
            return std::nullopt;
        guid.data4[i] = static_cast<std::uint8_t>(value);
    }
    return guid;
}

InterfaceIdResolver::InterfaceIdResolver(HidGuidQuery queryHidGuid) : m_queryHidGuid(std::move(queryHidGuid)) {}

InterfaceIdResolver& InterfaceIdResolver::instance() {
    static InterfaceIdResolver resolver([] { return knownGuid(kHidInterfaceGuid); });
    return resolver;
}

const InterfaceGuid& InterfaceIdResolver::hidGuid() {
    std::call_once(m_hidGuidOnce, [this] { m_hidGuid = m_queryHidGuid(); });
    return m_hidGuid;
}

bool InterfaceIdResolver::resolve(const WindowsInterfaceId& windowsId, InterfaceGuid& guid) {
    if (windowsId == usbGuidMagic()) {
        guid = knownGuid(kUsbDeviceInterfaceGuid);
        return true;
    }
    if (windowsId == hidGuidMagic()) {
        guid = hidGuid();
        return true;
    }
    if (windowsId == ovdfuGuidMagic()) {
        guid = knownGuid(DeviceIds::kOvdfuInterfaceGuid);
        return true;
    }
    if (windowsId == oviapGuidMagic()) {
        guid = knownGuid(DeviceIds::kOviapInterfaceGuid);
        return true;
    }
    if (windowsId == ovbdGuidMagic()) {
        guid = knownGuid(DeviceIds::kOvbdInterfaceGuid);
        return true;
    }
    const auto parsed = parseBracedGuid(std::string_view(windowsId.data(), windowsId.size()));
    if (!parsed)
        return false;
    guid = *parsed;
    return true;
}

} // namespace OV::QHL2
