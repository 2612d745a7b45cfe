#include "OV/QHL2/DeviceCatalog.h"

#include "OV/DeviceIds.h"

#include <initializer_list>
#include <string_view>
#include <utility>

namespace OV::QHL2 {

ProductRecord::ProductRecord(std::vector<const char*>&& m_names, std::vector<const InterfaceDescriptor*>&& m_interfaces,
                             std::uint16_t m_productId, std::uint8_t m_limit, std::uint8_t m_traits,
                             const char* m_hidLayout, const AudioDescription& m_audio,
                             const DisplayDescription& m_display)
    : names(std::exchange(m_names, {})), interfaces(std::exchange(m_interfaces, {})), productId(m_productId),
      limit(m_limit), traits(m_traits), hidLayout(m_hidLayout), audio(m_audio), display(m_display) {}

namespace {

// One interface of a catalog row before it becomes a descriptor.
struct Interface {
    std::uint32_t kind;
    WindowsInterfaceId windowsId;
};

Interface genericUsb() {
    return {kGenericUSB, usbGuidMagic()};
}
Interface hid() {
    return {kHID, hidGuidMagic()};
}
Interface legacyAudio(std::string_view guid) {
    return {kLegacyAudioUSB, WindowsInterfaceId(guid.data(), guid.size())};
}
Interface vendorUsb(std::string_view guid) {
    return {kVendorUSB, WindowsInterfaceId(guid.data(), guid.size())};
}
Interface vendorUsb(const WindowsInterfaceId& magic) {
    return {kVendorUSB, magic};
}
Interface vendorUsb2(std::string_view guid) {
    return {kVendorUSB2, WindowsInterfaceId(guid.data(), guid.size())};
}

MacInterfaceId macIdFor(std::uint32_t kind) {
    switch (kind) {
    case kLegacyAudioUSB:
        return MacInterfaceId(DeviceIds::kLegacyAudioClassName.data(), DeviceIds::kLegacyAudioClassName.size());
    case kHID:
        return MacInterfaceId("IOHIDDevice");
    default:
        return MacInterfaceId("IOUSBDevice");
    }
}

const AudioDescription kNoAudio{};
const DisplayDescription kNoDisplay{};

AudioDescription audio(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d, std::uint8_t e, std::uint8_t f) {
    return AudioDescription{{a, b, c, d, e, f}};
}

DisplayDescription display(std::uint8_t type, std::uint8_t count, std::uint8_t format, std::uint16_t width,
                           std::uint16_t height, std::uint8_t depth) {
    return DisplayDescription{type, count, format, width, height, depth};
}

// HID report layout texts: blank-separated report heads ("I-", "O-", "F-" and the report id) and items.
constexpr const char kLayoutPlenaraDirixS25MK1[] =
    "I-1 b10 n8 I-2 b28 n8 I-3 b20 n8 I-4 b18 n2 N1 I-5 b8 n8 O-80 B8 B40 O-81 B4 O-82 B2 B4E O-83 B10 O-84 B20 B40 "
    "O-85 B1 B2 O-86 B4 O-87 B10 B8 F-D0 D2 W10 B40 F-D1 D2 F-D2 D1 B8 F-D3 D2 F-D4 D4 B6 F-D5 D2 B6 F-D6 D2 F-D7 D1 "
    "W4 B40 F-D8 D1 F-D9 D4 B4 ";
constexpr const char kLayoutPlenaraDirixS49MK1[] =
    "I-1 b10 n8 I-2 b28 n8 I-3 b28 n4 I-4 b10 n4 O-80 B40 O-81 B4E B40 O-82 B4 B40 O-83 B4 O-84 B10 B20 O-85 B6 O-86 "
    "B4E B40 O-87 B1 B10 F-D0 D2 B40 F-D1 D4 F-D2 D1 B20 F-D3 D4 F-D4 D1 W2 B1 F-D5 D4 B20 F-D6 D2 F-D7 D2 B40 F-D8 D1 "
    "F-D9 D2 B20 F-DA D2 B1 ";
constexpr const char kLayoutPlenaraDirixS61MK1[] =
    "I-1 b8 n8 I-2 b8 n8 I-3 b20 n4 I-4 b10 n8 O-80 B10 O-81 B8 B2 O-82 B4 O-83 B10 B1 O-84 B10 B1 O-85 B6 O-86 B4 B40 "
    "O-87 B20 F-D0 D4 W1 F-D1 D2 B1 F-D2 D2 F-D3 D4 B2 F-D4 D1 B10 F-D5 D4 F-D6 D4 B20 F-D7 D2 W10 F-D8 D2 B1 F-D9 D4 "
    "B20 F-DA D4 ";
constexpr const char kLayoutPlenaraDirixS88MK1[] =
    "I-1 b18 n8 I-2 b28 n4 I-3 b28 n8 I-4 b18 n2 O-80 B20 B80 O-81 B4E B6 O-82 B20 O-83 B6 B1 O-84 B10 O-85 B1 B10 "
    "O-86 B1 B80 O-87 B1 O-88 B2 B1 F-D0 D1 B8 F-D1 D4 F-D2 D2 B2 F-D3 D1 W2 B4 F-D4 D1 F-D5 D1 B6 F-D6 D1 F-D7 D4 B1 "
    "F-D8 D2 B20 F-D9 D4 ";
constexpr const char kLayoutPlenaraDirixS49MK2[] =
    "I-1 b8 n8 I-2 b18 n4 I-3 b28 n4 I-4 b28 n4 O-80 B20 O-81 B6 B20 O-82 B6 B8 O-83 B40 O-84 B20 B6 O-85 B1 O-86 B80 "
    "B8 O-87 B2 B8 O-88 B2 F-D0 D1 W14 B1 F-D1 D1 F-D2 D2 B80 F-D3 D2 B2 F-D4 D1 F-D5 D1 B4E F-D6 D2 F-D7 D1 B10 F-D8 "
    "D1 B80 ";
constexpr const char kLayoutPlenaraDirixS61MK2[] =
    "I-1 b18 n8 I-2 b10 n4 I-3 b20 n2 I-4 b10 n2 O-80 B4 B10 O-81 B1 O-82 B6 B20 O-83 B80 B20 O-84 B40 O-85 B1 B10 "
    "O-86 B4E O-87 B10 B8 O-88 B80 B1 F-D0 D4 F-D1 D2 B6 F-D2 D2 F-D3 D2 B4 F-D4 D1 B1 F-D5 D1 F-D6 D4 B80 F-D7 D2 "
    "F-D8 D2 B20 ";
constexpr const char kLayoutPlenaraDirixS88MK2[] =
    "I-1 b28 n4 I-2 b8 n2 I-3 b18 n8 I-4 b20 n2 O-80 B6 O-81 B4E B2 O-82 B20 O-83 B80 B20 O-84 B10 B20 O-85 B80 O-86 "
    "B20 B40 O-87 B4E O-88 B80 B20 F-D0 D4 B20 F-D1 D4 F-D2 D1 B40 F-D3 D2 F-D4 D2 B4E F-D5 D4 B20 F-D6 D1 F-D7 D1 B2 "
    "F-D8 D2 ";
constexpr const char kLayoutPlenaraDirixS49MK3[] =
    "I-1 b8 n2 I-2 b10 n2 I-3 b28 n4 O-80 B40 B20 O-81 B80 O-82 B8 B40 O-83 B1 O-84 B6 B4E O-85 B10 B8 O-86 B6 O-87 B8 "
    "B80 F-D0 D1 B6 F-D1 D1 B6 F-D2 D2 F-D3 D1 B20 F-D4 D1 F-D5 D4 B6 F-D6 D2 B2 F-D7 D2 ";
constexpr const char kLayoutPlenaraDirixS61MK3[] =
    "I-1 b28 n8 I-2 b18 n2 I-3 b8 n2 O-80 B10 O-81 B8 B40 O-82 B20 B2 O-83 B1 O-84 B40 B20 O-85 B2 O-86 B20 B40 O-87 "
    "B4E B2 F-D0 D4 B10 F-D1 D2 F-D2 D1 B1 F-D3 D4 B4 F-D4 D1 F-D5 D4 B10 F-D6 D1 F-D7 D1 B20 ";
constexpr const char kLayoutPlenaraDirixS88MK3[] =
    "I-1 b20 n2 I-2 b18 I-3 b18 O-80 B10 O-81 B20 B40 O-82 B1 O-83 B2 B20 O-84 B80 B20 O-85 B40 O-86 B20 B6 O-87 B8 "
    "F-D0 W14 B4 F-D1 W8 F-D2 W1 B10 F-D3 W10 F-D4 W14 B1 F-D5 W8 B8 F-D6 W2 F-D7 W1 B40 ";
constexpr const char kLayoutPlenaraDirixA25[] =
    "I-1 b10 O-80 B40 B4 O-81 B80 B20 O-82 B80 O-83 B4E B10 F-D0 W10 F-D1 W14 B20 F-D2 W14 B20 F-D3 W8 ";
constexpr const char kLayoutPlenaraDirixA49[] =
    "I-1 b18 O-80 B80 O-81 B4E B40 O-82 B4E B6 O-83 B20 F-D0 W8 B20 F-D1 W14 F-D2 W1 B6 F-D3 W1 B2 ";
constexpr const char kLayoutPlenaraDirixA61[] =
    "I-1 b18 O-80 B6 B1 O-81 B80 O-82 B20 B6 O-83 B1 B80 F-D0 W10 F-D1 W2 B4 F-D2 W2 F-D3 W4 B40 ";
constexpr const char kLayoutPlenaraDirixM[] =
    "I-1 b18 I-2 b18 O-80 B1 O-81 B6 B8 O-82 B2 O-83 B20 B6 F-D0 W4 B40 F-D1 W1 F-D2 W14 B1 F-D3 W14 ";
constexpr const char kLayoutBrakkaMK2[] =
    "I-1 b8 I-2 b10 O-80 B4E B6 O-81 B1 O-82 B6 B4E O-83 B80 O-84 B1 B6 O-85 B20 B2 F-D0 W4 B40 F-D1 W1 B40 F-D2 W1 "
    "F-D3 W14 B4 F-D4 W8 F-D5 W1 B10 F-D6 W4 B6 ";
constexpr const char kLayoutBrakkaMK3[] =
    "I-1 b28 I-2 b18 I-3 b18 O-80 B40 O-81 B8 B6 O-82 B8 O-83 B40 B1 O-84 B40 B20 O-85 B40 O-86 B8 B40 F-D0 W1 F-D1 W2 "
    "B20 F-D2 W2 F-D3 W4 B40 F-D4 W10 B10 F-D5 W1 F-D6 W8 B1 ";
constexpr const char kLayoutBrakkaRove[] =
    "I-1 b28 I-2 b8 I-3 W2 O-80 B4E O-81 B2 B8 O-82 B10 B4 O-83 B10 O-84 B4 B80 O-85 B4 F-D0 W14 F-D1 W10 B40 F-D2 W1 "
    "B6 F-D3 W4 F-D4 W14 B4 F-D5 W14 F-D6 W4 B80 ";
constexpr const char kLayoutBrakkaRoveQuill[] = "I-1 W4 O-80 B6 B4 O-81 B10 B20 F-D0 W14 B4E F-D1 W2 F-D2 W4 B6 ";
constexpr const char kLayoutBrakkaQuillMK1[] = "I-1 b20 n2 I-20 W20 O-80 B4E O-E0 W4 B100 F-F8 W2 B6";
constexpr const char kLayoutBrakkaQuillMK2[] =
    "I-1 W1 I-2 W8 O-80 B4 O-81 B80 B8 O-82 B40 O-83 B20 B80 F-D0 W4 F-D1 W2 B20 F-D2 W14 B20 F-D3 W8 F-D4 W4 B2 ";
constexpr const char kLayoutBrakkaQuillMK3[] =
    "I-1 W4 I-2 W8 O-80 B4 B80 O-81 B8 O-82 B2 B4E O-83 B40 F-D0 W10 F-D1 W2 B20 F-D2 W2 B8 F-D3 W2 ";
constexpr const char kLayoutBrakkaPlus[] =
    "I-1 W10 I-2 W8 I-3 W10 O-80 B40 B4 O-81 B10 B4E O-82 B80 O-83 B4E B10 O-84 B20 O-85 B80 B1 F-D0 W8 B20 F-D1 W8 "
    "F-D2 W10 B2 F-D3 W1 B6 F-D4 W4 F-D5 W2 B4E F-D6 W2 ";
constexpr const char kLayoutBrakkaStudio[] =
    "I-1 W1 I-2 W8 I-3 W1 I-4 W2 O-80 B1 B40 O-81 B4 O-82 B2 B4E O-83 B6 O-84 B4 B40 O-85 B1 B6 O-86 B4 O-87 B80 B8 "
    "O-88 B40 O-89 B4E B2 F-D0 W4 B2 F-D1 W10 B6 F-D2 W4 F-D3 W8 B1 F-D4 W8 F-D5 W4 B80 F-D6 W10 B2 F-D7 W10 F-D8 W2 "
    "B4E F-D9 W8 ";
constexpr const char kLayoutVQ3305[] = "I-1 W4 O-80 B40 B4E O-81 B40 O-82 B20 B40 F-D0 W10 B2 F-D1 W4 B10 F-D2 W1 ";
constexpr const char kLayoutSpindraAudio2MK2[] = "I-1 B2";
constexpr const char kLayoutSpindraDirixD2[] = "I-1 W2 I-2 W10 O-80 B2 O-81 B4E B40 O-82 B4 B10 O-83 B1 O-84 B80 B8 "
                                               "F-D0 W8 B1 F-D1 W2 F-D2 W10 B10 F-D3 W1 B10 F-D4 W1 ";
constexpr const char kLayoutSpindraDirixF1[] = "I-1 b20 B1 W8 O-80 B50 F-D0 B6 W14 B11 F-F0 B8";
constexpr const char kLayoutSpindraDirixS2MK1[] = "I-1 W14 I-2 W10 O-80 B10 O-81 B4 B10 O-82 B8 B10 O-83 B8 O-84 B80 "
                                                  "B4 F-D0 W8 B8 F-D1 W8 F-D2 W4 B10 F-D3 W4 B80 F-D4 W1 ";
constexpr const char kLayoutSpindraDirixS2MK2[] =
    "I-1 W2 I-2 W4 O-80 B80 O-81 B4E B40 O-82 B4E B6 O-83 B4 O-84 B6 B1 O-85 B6 F-D0 W10 B6 F-D1 W1 F-D2 W8 B8 F-D3 "
    "W14 B20 F-D4 W14 F-D5 W1 B2 F-D6 W4 ";
constexpr const char kLayoutSpindraDirixS2MK3[] = "I-1 W14 O-80 B8 B80 O-81 B1 B40 F-D0 W10 B2 F-D1 W1 B2 F-D2 W10 ";
constexpr const char kLayoutSpindraDirixS3[] = "I-1 W14 O-80 B4 O-81 B6 B4E F-D0 W8 B4 F-D1 W2 F-D2 W10 ";
constexpr const char kLayoutSpindraDirixS4MK2[] =
    "I-1 W2 I-2 W10 I-3 W14 O-80 B8 O-81 B80 B1 O-82 B2 B4E O-83 B40 O-84 B20 B10 O-85 B8 F-D0 W2 B1 F-D1 W2 F-D2 W10 "
    "B2 F-D3 W1 F-D4 W8 F-D5 W10 B10 F-D6 W1 ";
constexpr const char kLayoutSpindraDirixV4AD3[] =
    "I-1 W8 I-2 W4 I-3 W8 O-80 B4E B2 O-81 B4 B6 O-82 B8 O-83 B10 B8 O-84 B2 O-85 B1 B2 F-D0 W10 B2 F-D1 W4 F-D2 W8 "
    "F-D3 W1 B6 F-D4 W10 F-D5 W8 B8 F-D6 W2 ";
constexpr const char kLayoutSpindraDirixS5[] = "I-1 W4 I-2 W14 O-80 B20 B10 O-81 B4 O-82 B10 B1 O-83 B80 O-84 B4 B2 "
                                               "O-85 B4E B40 F-D0 W4 F-D1 W2 B4 F-D2 W2 F-D3 W1 B6 F-D4 W10 F-D5 W14 ";
constexpr const char kLayoutSpindraDirixS8[] =
    "I-1 W10 I-2 W14 O-80 B4 O-81 B40 B4 O-82 B80 O-83 B1 B80 O-84 B1 B80 O-85 B8 F-D0 W2 B4E F-D1 W14 F-D2 W10 B6 "
    "F-D3 W4 F-D4 W8 F-D5 W1 B10 F-D6 W1 ";
constexpr const char kLayoutSpindraDirixX1MK2[] =
    "I-1 W14 O-80 B1 B80 O-81 B4E O-82 B80 B20 O-83 B40 B4E F-D0 W2 B20 F-D1 W2 F-D2 W10 F-D3 W2 B20 ";
constexpr const char kLayoutSpindraDirixX1MK3[] =
    "I-1 W14 I-2 W4 O-80 B10 O-81 B1 B10 O-82 B4E O-83 B2 B1 O-84 B40 B1 O-85 B2 F-D0 W1 F-D1 W14 B8 F-D2 W14 F-D3 W1 "
    "F-D4 W8 B4 F-D5 W8 F-D6 W10 B80 ";
constexpr const char kLayoutSpindraDirixZ1[] =
    "I-1 W4 O-80 B10 B4 O-81 B80 O-82 B4 B10 F-D0 W4 F-D1 W14 F-D2 W1 B10 F-D3 W4 ";
constexpr const char kLayoutSpindraDirixZ2[] =
    "I-1 W2 I-2 W10 O-80 B10 B20 O-81 B40 O-82 B1 B2 O-83 B4 O-84 B40 B4E O-85 B2 B4 F-D0 W8 B4E F-D1 W14 F-D2 W10 "
    "F-D3 W8 B8 F-D4 W2 F-D5 W10 B10 F-D6 W4 ";
constexpr const char kLayoutKestrelEval[] =
    "I-1 W2 O-80 B4 O-81 B6 B20 O-82 B6 O-83 B4E B40 F-D0 W1 F-D1 W14 B1 F-D2 W8 F-D3 W1 B40 ";
// The third keyboard generation as the older catalog describes it.
constexpr const char kOlderLayoutPlenaraDirixS49MK3[] =
    "I-1 b18 W4 I-2 b18 W2 I-3 b20 W8 I-4 b20 W4 O-80 B10 O-81 B20 O-82 B40 O-83 B80 O-84 B10 O-85 B20 O-86 B40 F-D0 "
    "B8 W1 F-D1 B2 W1 F-D2 B8 W1 F-D3 B2 W1 F-D4 B8 W1 F-D5 B2 W1 F-D6 B8 W1 F-D7 B2 W1 ";
constexpr const char kOlderLayoutPlenaraDirixS61MK3[] =
    "I-1 b20 W2 I-2 b18 W2 I-3 b18 W4 I-4 b10 W4 O-80 B80 O-81 B10 O-82 B20 O-83 B40 O-84 B80 O-85 B10 O-86 B20 F-D0 "
    "B4 W2 F-D1 B1 W2 F-D2 B4 W2 F-D3 B1 W2 F-D4 B4 W2 F-D5 B1 W2 F-D6 B4 W2 F-D7 B1 W2 ";
constexpr const char kOlderLayoutPlenaraDirixS88MK3[] =
    "I-1 b18 W4 I-2 b18 W4 I-3 b20 W4 I-4 b18 W8 O-80 B40 O-81 B80 O-82 B10 O-83 B20 O-84 B40 O-85 B80 O-86 B10 F-D0 "
    "B2 W1 F-D1 B8 W1 F-D2 B2 W1 F-D3 B8 W1 F-D4 B2 W1 F-D5 B8 W1 F-D6 B2 W1 F-D7 B8 W1 ";

} // namespace

// Turns the rows of the table into records, each with descriptors of its own.
class CatalogBuilder {
public:
    explicit CatalogBuilder(DeviceCatalog& catalog) : m_catalog(catalog) {}

    void addCategory(std::initializer_list<const char*> names, const Interface& interface, std::uint16_t vendorId) {
        std::vector<const InterfaceDescriptor*> descriptors{&makeDescriptor(interface, vendorId, 0)};
        std::vector<const char*> nameList(names);
        m_catalog.m_records.emplace_back(std::move(nameList), std::move(descriptors), 0);
    }

    void add(std::initializer_list<const char*> names, std::initializer_list<Interface> interfaces,
             std::uint16_t productId, std::uint8_t limit, std::uint8_t traits, const char* hidLayout,
             const AudioDescription& audio, const DisplayDescription& display) {
        std::vector<const InterfaceDescriptor*> descriptors;
        for (const Interface& interface : interfaces)
            descriptors.push_back(&makeDescriptor(interface, DeviceIds::kVendorId, productId));
        std::vector<const char*> nameList(names);
        m_catalog.m_records.emplace_back(std::move(nameList), std::move(descriptors), productId, limit, traits,
                                         hidLayout, audio, display);
    }

private:
    const InterfaceDescriptor& makeDescriptor(const Interface& interface, std::uint16_t vendorId,
                                              std::uint16_t productId) {
        return m_catalog.m_descriptors.emplace_back(
            InterfaceDescriptor{interface.kind, vendorId, productId, interface.windowsId, macIdFor(interface.kind)});
    }

    DeviceCatalog& m_catalog;
};

DeviceCatalog::DeviceCatalog(Edition edition) {
    using DeviceIds::kVendorId;
    namespace P = DeviceIds::Product;
    namespace G = DeviceIds::DriverGuid;
    CatalogBuilder b(*this);
    b.addCategory({"USB Devices", "USB"}, genericUsb(), 0);
    b.addCategory({"HID Devices", "HID"}, hid(), 0);
    b.addCategory({"OV USB Devices", "OVUSB"}, genericUsb(), kVendorId);
    b.addCategory({"OV HID Devices", "OVHID"}, hid(), kVendorId);
    b.add({"Orbel 2 DJ", "o2dj", "O2DJ"}, {legacyAudio(G::kG1)}, P::kOrbel2DJ, 0, 1, nullptr, audio(3, 0, 2, 2, 6, 0),
          kNoDisplay);
    b.add({"Orbel 4 DJ", "o4dj", "O4DJ"}, {legacyAudio(G::kG2)}, P::kOrbel4DJ, 0, 1, nullptr, audio(3, 2, 2, 2, 6, 0),
          kNoDisplay);
    b.add({"Orbel 8 DJ", "o8dj", "O8DJ"}, {legacyAudio(G::kG3)}, P::kOrbel8DJ, 0, 3, nullptr, audio(3, 4, 4, 2, 6, 0),
          kNoDisplay);
    b.add({"Audio Dirix 1", "ad1", "AD1"}, {legacyAudio(G::kG4)}, P::kAudioDirix1, 63, 3, nullptr,
          audio(3, 1, 2, 2, 6, 0), kNoDisplay);
    b.add({"Chordane Mobile I/O", "chmobile", "CHMobile"}, {legacyAudio(G::kG5)}, P::kChordaneMobileIO, 0, 1, nullptr,
          audio(3, 1, 1, 2, 6, 0), kNoDisplay);
    b.add({"Chordane Session I/O", "sess", "Session"}, {legacyAudio(G::kG6)}, P::kChordaneSessionIO, 0, 1, nullptr,
          audio(3, 1, 1, 2, 6, 0), kNoDisplay);
    b.add({"Plenara Audio 1", "pa1", "VQ2240"}, {vendorUsb(ovdfuGuidMagic())}, P::kPlenaraAudio1, 0, 1, nullptr,
          audio(0, 1, 1, 2, 1, 1), kNoDisplay);
    b.add({"Plenara Audio 2", "pa2", "VQ2241"}, {vendorUsb(ovdfuGuidMagic())}, P::kPlenaraAudio2, 0, 1, nullptr,
          audio(0, 1, 1, 2, 1, 1), kNoDisplay);
    b.add({"Plenara Audio 6", "pa6", "PA6"}, {vendorUsb(G::kG7)}, P::kPlenaraAudio6, 0, 3, nullptr,
          audio(0, 3, 3, 2, 1, 1), kNoDisplay);
    b.add({"Plenara Audio 6 MK2", "pa6m2", "VQ2243"}, {vendorUsb(ovdfuGuidMagic())}, P::kPlenaraAudio6MK2, 0, 1,
          nullptr, audio(0, 3, 3, 7, 6, 6), kNoDisplay);
    b.add({"Plenara Dirix S25 MK1", "pdbd25", "kbd25", "pds25", "Keyboard25"}, {vendorUsb(G::kG8), hid()},
          P::kPlenaraDirixS25MK1, 127, 22, kLayoutPlenaraDirixS25MK1, kNoAudio, display(3, 1, 0xff, 0, 0, 0));
    b.add({"Plenara Dirix S49 MK1", "pdbd49", "kbd49", "pdbd", "pds49", "Keyboard49"}, {vendorUsb(G::kG8), hid()},
          P::kPlenaraDirixS49MK1, 127, 22, kLayoutPlenaraDirixS49MK1, kNoAudio, display(3, 1, 0xff, 0, 0, 0));
    b.add({"Plenara Dirix S61 MK1", "pdbd61", "kbd61", "pds61", "Keyboard61"}, {vendorUsb(G::kG8), hid()},
          P::kPlenaraDirixS61MK1, 127, 22, kLayoutPlenaraDirixS61MK1, kNoAudio, display(3, 1, 0xff, 0, 0, 0));
    b.add({"Plenara Dirix S88 MK1", "pdbd88", "kbd88", "pds88", "Keyboard88"}, {vendorUsb(G::kG8), hid()},
          P::kPlenaraDirixS88MK1, 127, 22, kLayoutPlenaraDirixS88MK1, kNoAudio, display(3, 1, 0xff, 0, 0, 0));
    b.add({"Plenara Dirix S49 MK2", "pdsm2-49"}, {vendorUsb(G::kG9), hid()}, P::kPlenaraDirixS49MK2, 0, 22,
          kLayoutPlenaraDirixS49MK2, kNoAudio, display(2, 2, 0x60, 480, 272, 3));
    b.add({"Plenara Dirix S61 MK2", "pdsm2-61"}, {vendorUsb(G::kG9), hid()}, P::kPlenaraDirixS61MK2, 0, 22,
          kLayoutPlenaraDirixS61MK2, kNoAudio, display(2, 2, 0x60, 480, 272, 3));
    b.add({"Plenara Dirix S88 MK2", "pdsm2-88"}, {vendorUsb(G::kG9), hid()}, P::kPlenaraDirixS88MK2, 0, 22,
          kLayoutPlenaraDirixS88MK2, kNoAudio, display(2, 2, 0x60, 480, 272, 3));
    if (edition == Edition::Current)
        b.add({"Plenara Dirix S49 MK3", "pdsm3-49"}, {hid(), vendorUsb(ovdfuGuidMagic()), vendorUsb2(G::kG10)},
              P::kPlenaraDirixS49MK3, 0, 6, kLayoutPlenaraDirixS49MK3, kNoAudio, kNoDisplay);
    else
        b.add({"Plenara Dirix S49 MK3", "pdsm3-49"}, {hid(), vendorUsb(ovdfuGuidMagic()), vendorUsb2(G::kG10)},
              P::kPlenaraDirixS49MK3, 0, 6, kOlderLayoutPlenaraDirixS49MK3, kNoAudio,
              display(2, 1, 0x60, 1280, 480, 3));
    if (edition == Edition::Current)
        b.add({"Plenara Dirix S61 MK3", "pdsm3-61"}, {hid(), vendorUsb(ovdfuGuidMagic()), vendorUsb2(G::kG10)},
              P::kPlenaraDirixS61MK3, 0, 6, kLayoutPlenaraDirixS61MK3, kNoAudio, kNoDisplay);
    else
        b.add({"Plenara Dirix S61 MK3", "pdsm3-61"}, {hid(), vendorUsb(ovdfuGuidMagic()), vendorUsb2(G::kG10)},
              P::kPlenaraDirixS61MK3, 0, 22, kOlderLayoutPlenaraDirixS61MK3, kNoAudio,
              display(2, 1, 0x60, 1280, 480, 3));
    if (edition == Edition::Current)
        b.add({"Plenara Dirix S88 MK3", "pdsm3-88"}, {hid(), vendorUsb(ovdfuGuidMagic()), vendorUsb2(G::kG10)},
              P::kPlenaraDirixS88MK3, 0, 6, kLayoutPlenaraDirixS88MK3, kNoAudio, kNoDisplay);
    else
        b.add({"Plenara Dirix S88 MK3", "pdsm3-88"}, {hid(), vendorUsb(ovdfuGuidMagic()), vendorUsb2(G::kG10)},
              P::kPlenaraDirixS88MK3, 0, 22, kOlderLayoutPlenaraDirixS88MK3, kNoAudio,
              display(2, 1, 0x60, 1280, 480, 3));
    b.add({"Plenara Dirix A25", "pda-25", "VQ2210-25"}, {vendorUsb(ovdfuGuidMagic()), hid()}, P::kPlenaraDirixA25, 0,
          20, kLayoutPlenaraDirixA25, kNoAudio, display(2, 1, 0x00, 128, 32, 0));
    b.add({"Plenara Dirix A49", "pda-49", "VQ2210-49"}, {vendorUsb(ovdfuGuidMagic()), hid()}, P::kPlenaraDirixA49, 0,
          20, kLayoutPlenaraDirixA49, kNoAudio, display(2, 1, 0x00, 128, 32, 0));
    b.add({"Plenara Dirix A61", "pda-61", "VQ2210-61"}, {vendorUsb(ovdfuGuidMagic()), hid()}, P::kPlenaraDirixA61, 0,
          20, kLayoutPlenaraDirixA61, kNoAudio, display(2, 1, 0x00, 128, 32, 0));
    b.add({"Plenara Dirix M", "pdm", "VQ2211"}, {hid(), vendorUsb(ovdfuGuidMagic())}, P::kPlenaraDirixM, 0, 20,
          kLayoutPlenaraDirixM, kNoAudio, display(2, 1, 0x00, 128, 32, 0));
    b.add({"Zeffa 1 Controller", "zeffa", "Zeffa1"}, {legacyAudio(G::kG11)}, P::kZeffa1Controller, 63, 3, nullptr,
          audio(3, 1, 2, 2, 6, 0), kNoDisplay);
    b.add({"Zeffa 2 Controller", "zeffa2", "Zeffa2"}, {legacyAudio(G::kG12)}, P::kZeffa2Controller, 63, 2, nullptr,
          kNoAudio, kNoDisplay);
    b.add({"Brakka MK1", "gbx", "bc1", "Brakka", "BrakkaMK1", "Brakka-MK1"}, {legacyAudio(G::kG13)}, P::kBrakkaMK1, 127,
          2, nullptr, kNoAudio, kNoDisplay);
    b.add({"Brakka MK2", "bc2", "BrakkaMK2", "Brakka-MK2"}, {vendorUsb(G::kG14), hid()}, P::kBrakkaMK2, 127, 22,
          kLayoutBrakkaMK2, kNoAudio, display(2, 2, 0x01, 256, 64, 0));
    b.add({"Brakka MK3", "bc3", "BrakkaMK3", "Brakka-MK3"}, {vendorUsb(G::kG15), hid()}, P::kBrakkaMK3, 0, 23,
          kLayoutBrakkaMK3, audio(0, 1, 2, 1, 1, 2), display(2, 2, 0x60, 480, 272, 4));
    b.add({"Brakka Rove", "brc", "Rove", "VQ3301"}, {vendorUsb(G::kG16), hid()}, P::kBrakkaRove, 127, 20,
          kLayoutBrakkaRove, kNoAudio, kNoDisplay);
    b.add({"Brakka Rove Quill", "brq", "RoveQuill", "VQ3302"}, {vendorUsb(G::kG17), hid()}, P::kBrakkaRoveQuill, 127,
          20, kLayoutBrakkaRoveQuill, kNoAudio, kNoDisplay);
    b.add({"Brakka Quill MK1", "bqx", "bq1", "Quill", "QuillMK1", "Quill-MK1"}, {vendorUsb(G::kG18), hid()},
          P::kBrakkaQuillMK1, 31, 4, kLayoutBrakkaQuillMK1, kNoAudio, display(1, 1, 0x00, 128, 64, 0));
    b.add({"Brakka Quill MK2", "bq2", "QuillMK2", "Quill-MK2"}, {vendorUsb(G::kG19), hid()}, P::kBrakkaQuillMK2, 127,
          20, kLayoutBrakkaQuillMK2, kNoAudio, display(2, 1, 0x00, 128, 64, 0));
    b.add({"Brakka Quill MK3", "bq3", "QuillMK3", "Quill-MK3", "VQ3303"}, {vendorUsb(ovdfuGuidMagic()), hid()},
          P::kBrakkaQuillMK3, 0, 20, kLayoutBrakkaQuillMK3, kNoAudio, display(2, 1, 0x00, 128, 32, 0));
    b.add({"Brakka Plus", "b3p", "VQ3304"}, {hid(), vendorUsb(ovdfuGuidMagic()), vendorUsb(ovbdGuidMagic())},
          P::kBrakkaPlus, 0, 23, kLayoutBrakkaPlus, audio(0, 1, 2, 1, 1, 2), display(2, 2, 0x60, 480, 272, 4));
    b.add({"Brakka Studio", "bst", "Studio"}, {vendorUsb(G::kG20), hid()}, P::kBrakkaStudio, 127, 22,
          kLayoutBrakkaStudio, kNoAudio, display(2, 2, 0x60, 480, 272, 3));
    b.add({"VQ3305"}, {hid(), vendorUsb(ovdfuGuidMagic())}, P::kVQ3305, 0, 20, kLayoutVQ3305, kNoAudio, kNoDisplay);
    b.add({"Tolvo Dirix 2", "tolvo2", "TD2"}, {legacyAudio(G::kG21)}, P::kTolvoDirix2, 63, 3, nullptr,
          audio(1, 1, 1, 2, 6, 0), kNoDisplay);
    b.add({"Tolvo Dirix 3", "tolvo3", "TD3"}, {legacyAudio(G::kG22)}, P::kTolvoDirix3, 63, 3, nullptr,
          audio(3, 1, 1, 2, 6, 0), kNoDisplay);
    b.add({"Spindra Audio 2 MK1", "sa2", "sa2m1", "SA2", "SA2-MK1"}, {legacyAudio(G::kG23)}, P::kSpindraAudio2MK1, 0, 1,
          nullptr, audio(3, 0, 2, 2, 6, 0), kNoDisplay);
    b.add({"Spindra Audio 2 MK2", "sa2m2", "SA2-MK2"}, {vendorUsb(G::kG24), hid()}, P::kSpindraAudio2MK2, 0, 9,
          kLayoutSpindraAudio2MK2, audio(5, 0, 2, 0, 1, 1), kNoDisplay);
    b.add({"Spindra Audio 6", "sa6", "SA6"}, {vendorUsb(G::kG25)}, P::kSpindraAudio6, 0, 1, nullptr,
          audio(0, 3, 3, 2, 1, 1), kNoDisplay);
    b.add({"Spindra Audio 10", "sa10", "SA10"}, {vendorUsb(G::kG26)}, P::kSpindraAudio10, 0, 1, nullptr,
          audio(0, 5, 5, 2, 1, 1), kNoDisplay);
    b.add({"Spindra Dirix D2", "dd2", "DD2"}, {vendorUsb(G::kG27), hid()}, P::kSpindraDirixD2, 127, 20,
          kLayoutSpindraDirixD2, kNoAudio, display(2, 1, 0x60, 480, 272, 2));
    b.add({"Spindra Dirix F1", "df1", "DF1"}, {vendorUsb(G::kG28), hid()}, P::kSpindraDirixF1, 127, 20,
          kLayoutSpindraDirixF1, kNoAudio, kNoDisplay);
    b.add({"Spindra Dirix S2 MK1", "ds2", "ds2m1", "DS2", "DS2-MK1"}, {vendorUsb(G::kG29), hid()},
          P::kSpindraDirixS2MK1, 31, 21, kLayoutSpindraDirixS2MK1, audio(0, 0, 2, 0, 1, 1), kNoDisplay);
    b.add({"Spindra Dirix S2 MK2", "ds2m2", "DS2-MK2"}, {vendorUsb(G::kG30), hid()}, P::kSpindraDirixS2MK2, 127, 29,
          kLayoutSpindraDirixS2MK2, audio(0, 1, 2, 2, 1, 1), kNoDisplay);
    b.add({"Spindra Dirix S2 MK3", "ds2m3", "DS2-MK3", "VQ3403"}, {vendorUsb(ovdfuGuidMagic()), hid()},
          P::kSpindraDirixS2MK3, 0, 4, kLayoutSpindraDirixS2MK3, audio(0, 1, 2, 2, 1, 1), kNoDisplay);
    b.add({"Spindra Dirix S3", "ds3", "DS3", "VQ3404"}, {vendorUsb(ovdfuGuidMagic()), hid()}, P::kSpindraDirixS3, 0, 4,
          kLayoutSpindraDirixS3, audio(0, 1, 2, 7, 6, 6), kNoDisplay);
    b.add({"Spindra Dirix S4 MK1", "ds4", "ds4m1", "DS4", "DS4-MK1"}, {legacyAudio(G::kG31)}, P::kSpindraDirixS4MK1,
          127, 3, nullptr, audio(4, 2, 2, 2, 6, 0), kNoDisplay);
    b.add({"Spindra Dirix S4 MK2", "ds4m2", "DS4-MK2"}, {vendorUsb(G::kG32), hid()}, P::kSpindraDirixS4MK2, 127, 31,
          kLayoutSpindraDirixS4MK2, audio(0, 3, 2, 2, 1, 1), kNoDisplay);
    b.add({"Spindra Dirix V4 AD3", "ds4m3", "DS4-MK3", "VQ3402"},
          {hid(), vendorUsb(ovdfuGuidMagic()), vendorUsb(ovbdGuidMagic())}, P::kSpindraDirixV4AD3, 0, 5,
          kLayoutSpindraDirixV4AD3, audio(0, 4, 2, 1, 1, 2), display(2, 2, 0x21, 320, 240, 3));
    b.add({"Spindra Dirix S5", "dst4", "ds5", "DS5"}, {vendorUsb(G::kG33), hid()}, P::kSpindraDirixS5, 127, 21,
          kLayoutSpindraDirixS5, audio(0, 2, 2, 2, 1, 1), display(2, 2, 0x60, 480, 272, 3));
    b.add({"Spindra Dirix S8", "ds8", "DS8"}, {vendorUsb(G::kG34), hid()}, P::kSpindraDirixS8, 127, 23,
          kLayoutSpindraDirixS8, audio(0, 2, 5, 2, 1, 1), display(2, 2, 0x60, 480, 272, 4));
    b.add({"Spindra Dirix X1 MK1", "dx1", "dx1m1", "DX1", "DX1-MK1"}, {legacyAudio(G::kG35)}, P::kSpindraDirixX1MK1,
          127, 0, nullptr, kNoAudio, kNoDisplay);
    b.add({"Spindra Dirix X1 MK2", "dx1m2", "DX1-MK2"}, {vendorUsb(G::kG36), hid()}, P::kSpindraDirixX1MK2, 127, 20,
          kLayoutSpindraDirixX1MK2, kNoAudio, kNoDisplay);
    if (edition == Edition::Current)
        b.add({"Spindra Dirix X1 MK3", "dx1m3", "VQ3401"}, {vendorUsb(ovdfuGuidMagic()), hid()}, P::kSpindraDirixX1MK3,
              0, 20, kLayoutSpindraDirixX1MK3, kNoAudio, display(2, 5, 0x00, 128, 64, 0));
    b.add({"Spindra Dirix Z1", "dz1", "DZ1"}, {vendorUsb(G::kG37), hid()}, P::kSpindraDirixZ1, 127, 29,
          kLayoutSpindraDirixZ1, audio(0, 0, 2, 0, 1, 1), kNoDisplay);
    b.add({"Spindra Dirix Z2", "dz2", "DZ2"}, {vendorUsb(G::kG38), hid()}, P::kSpindraDirixZ2, 127, 21,
          kLayoutSpindraDirixZ2, audio(0, 4, 2, 2, 1, 1), kNoDisplay);
    b.add({"Kestrel Eval", "ke2", "KE2", "VQ3501"}, {vendorUsb(G::kG39), hid()}, P::kKestrelEval, 127, 21,
          kLayoutKestrelEval, audio(0, 0, 2, 0, 1, 1), display(2, 2, 0x60, 480, 272, 3));
}

const DeviceCatalog& DeviceCatalog::instance() {
    static const DeviceCatalog catalog(Edition::Current);
    return catalog;
}

const DeviceCatalog& DeviceCatalog::olderInstance() {
    static const DeviceCatalog catalog(Edition::Older);
    return catalog;
}

const InterfaceDescriptor* DeviceCatalog::find(std::uint16_t vendorId, std::uint16_t productId,
                                               std::uint32_t kind) const {
    if (vendorId == 0 || productId == 0)
        return nullptr;
    for (const ProductRecord& record : m_records) {
        if (record.productId != productId || record.interfaces.empty())
            continue;
        const InterfaceDescriptor* first = record.interfaces.front();
        if (first->vendorId != vendorId)
            continue;
        if (kind == 0)
            return first;
        for (const InterfaceDescriptor* descriptor : record.interfaces) {
            if (descriptor->kind == kind)
                return descriptor;
        }
    }
    return nullptr;
}

const InterfaceDescriptor* findCatalogRecord(std::uint16_t vendorId, std::uint16_t productId, std::uint32_t kind) {
    return DeviceCatalog::instance().find(vendorId, productId, kind);
}

} // namespace OV::QHL2
