#include "SimulatedModel.h"

#include "OV/DeviceIds.h"
#include "OV/QHL2/DeviceCatalog.h"
#include "OV/QHL2/InterfaceDescriptor.h"

#include "platform/devices/DeviceBackend.h"

#include <cstdlib>
#include <initializer_list>
#include <strings.h>

namespace OV::Tools {

namespace {

const QHL2::ProductRecord* findModel(const std::string& model) {
    const bool byId = model.rfind("0x", 0) == 0 || model.rfind("0X", 0) == 0;
    const unsigned long id = byId ? std::strtoul(model.c_str(), nullptr, 16) : 0;
    for (const QHL2::ProductRecord& record : QHL2::DeviceCatalog::instance()) {
        if (record.productId == 0) {
            continue;
        }
        if (byId && record.productId == id) {
            return &record;
        }
        for (const char* name : record.names) {
            if (!byId && ::strcasecmp(name, model.c_str()) == 0) {
                return &record;
            }
        }
    }
    return nullptr;
}

// Input report 1 (63 data bytes), output report 0x80 (63 data bytes), feature report 0xD0 (32 data bytes).
std::vector<uint8_t> genericReportDescriptor() {
    return {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x01, 0x75, 0x08, 0x95, 0x3F, 0x81,
            0x02, 0x85, 0x80, 0x95, 0x3F, 0x91, 0x02, 0x85, 0xD0, 0x95, 0x20, 0xB1, 0x02, 0xC0};
}

// The V4 AD3: input reports 1 (25), 2 (78) and 3 (63, both jog wheels); output reports 0x30 motor start (27),
// 0x31 torque (10), 0x32 indicator (40), 0x80 (94) and 0x81 (78) LEDs.
std::vector<uint8_t> v4ad3ReportDescriptor() {
    std::vector<uint8_t> d = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08};
    const uint8_t reports[][3] = {{0x81, 0x01, 25}, {0x81, 0x02, 78}, {0x81, 0x03, 63}, {0x91, 0x30, 27},
                                  {0x91, 0x31, 10}, {0x91, 0x32, 40}, {0x91, 0x80, 94}, {0x91, 0x81, 78}};
    for (const auto& r : reports) {
        d.insert(d.end(), {0x85, r[1], 0x95, r[2], r[0], 0x02});
    }
    d.push_back(0xC0);
    return d;
}

// The groove boxes with a pad matrix: the generic reports and input report 0x20 (64 data bytes: two frames of
// sixteen pad words).
std::vector<uint8_t> padGrooveBoxReportDescriptor() {
    std::vector<uint8_t> d = genericReportDescriptor();
    d.pop_back(); // the end of the collection
    d.insert(d.end(), {0x85, 0x20, 0x95, 0x40, 0x81, 0x02, 0xC0});
    return d;
}

// One report of a vendor-page collection: main item (0x81 input, 0x91 output, 0xB1 feature), id, data bytes.
struct ReportItem {
    uint8_t main;
    uint8_t id;
    uint16_t bytes;
};

std::vector<uint8_t> descriptorOf(std::initializer_list<ReportItem> reports) {
    std::vector<uint8_t> d = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08};
    for (const ReportItem& r : reports) {
        d.insert(d.end(), {0x85, r.id, 0x96, uint8_t(r.bytes), uint8_t(r.bytes >> 8), r.main, 0x02});
    }
    d.push_back(0xC0);
    return d;
}

constexpr uint8_t kIn = 0x81;
constexpr uint8_t kOut = 0x91;
constexpr uint8_t kFeature = 0xB1;
// A screen report: 8 bytes of position and size, then 256 pixel bytes.
constexpr uint16_t kScreenReport = 8 + 256;

// The A and M keyboards: input report 1 of 30 (A) or 38 (M) bytes with the id; the LEDs (0x80), the mode reports
// 0xA0-0xA4 and 0xAF, the brightness (0xF3) and command (0xF4) reports, one screen (0xE0); the user data (0xD0)
// and the screen's settings (0xF8).
std::vector<uint8_t> smallKeyboardReportDescriptor(uint16_t controlBytes) {
    return descriptorOf({{kIn, 0x01, uint16_t(controlBytes - 1)},
                         {kOut, 0x80, 21},
                         {kOut, 0xA0, 2},
                         {kOut, 0xA1, 2},
                         {kOut, 0xA2, 2},
                         {kOut, 0xA3, 2},
                         {kOut, 0xA4, 2},
                         {kOut, 0xAF, 2},
                         {kOut, 0xF3, 2},
                         {kOut, 0xF4, 32},
                         {kOut, 0xE0, kScreenReport},
                         {kFeature, 0xD0, 32},
                         {kFeature, 0xF8, 10}});
}

// The second-generation S keyboards: input reports 1 (32 bytes with the id), 2 (the touch strip, 11), 15 (the knob
// page, 2) and 0xAA (52); two LED reports, two screens, the colour calibration (0xF2) beside the A's reports.
std::vector<uint8_t> secondGenerationReportDescriptor() {
    return descriptorOf({{kIn, 0x01, 31},
                         {kIn, 0x02, 10},
                         {kIn, 0x0F, 1},
                         {kIn, 0xAA, 51},
                         {kOut, 0x80, 69},
                         {kOut, 0x81, 88},
                         {kOut, 0xA0, 2},
                         {kOut, 0xA1, 2},
                         {kOut, 0xA2, 2},
                         {kOut, 0xA3, 2},
                         {kOut, 0xA4, 2},
                         {kOut, 0xAF, 2},
                         {kOut, 0xF3, 1},
                         {kOut, 0xF4, 32},
                         {kOut, 0xE0, kScreenReport},
                         {kOut, 0xE1, kScreenReport},
                         {kFeature, 0xD0, 32},
                         {kFeature, 0xF2, 6},
                         {kFeature, 0xF8, 10},
                         {kFeature, 0xF9, 10}});
}

// The first-generation S keyboards: input report 1 (38 bytes with the id); the LEDs in 0x80 (25) and 0x82 (three
// per key of the largest size); the device mode, foot switch, pedal and touch strip, key zones and the combined
// settings report of the newer firmware; brightness, commands and pedal settings; the user and factory data.
std::vector<uint8_t> firstGenerationReportDescriptor() {
    return descriptorOf({{kIn, 0x01, 37},
                         {kOut, 0x80, 25},
                         {kOut, 0x82, 3 * 88},
                         {kOut, 0xA0, 2},
                         {kOut, 0xA2, 144},
                         {kOut, 0xA3, 52},
                         {kOut, 0xA4, 128},
                         {kOut, 0xA6, 76},
                         {kOut, 0xF3, 2},
                         {kOut, 0xF4, 2},
                         {kOut, 0xF5, 4},
                         {kFeature, 0xD0, 32},
                         {kFeature, 0xD8, 32}});
}

// The Brakka MK3 and Plus: input reports 1 (42 bytes with the id) and 2 (the pad list, 21 entries); the LED halves
// (0x80, 0x81), the brightness (0xF3) and command (0xF4) reports; the user data (0xD0), both screens' settings
// (0xF8, 0xF9) and the colour calibration (0xF2). Their screens are the class interface.
std::vector<uint8_t> fullSizeGrooveBoxReportDescriptor() {
    return descriptorOf({{kIn, 0x01, 41},
                         {kIn, 0x02, 63},
                         {kOut, 0x80, 62},
                         {kOut, 0x81, 41},
                         {kOut, 0xF3, 1},
                         {kOut, 0xF4, 32},
                         {kFeature, 0xD0, 32},
                         {kFeature, 0xF2, 6},
                         {kFeature, 0xF8, 10},
                         {kFeature, 0xF9, 10}});
}

// The Brakka Quill MK3: input reports 1 (14 bytes with the id) and 2 (the pad list); the 80 LEDs (0x80), the
// brightness and command reports, the screen's pictures (0xE0); the user data and the screen's settings.
std::vector<uint8_t> quillGrooveBoxReportDescriptor() {
    return descriptorOf({{kIn, 0x01, 13},
                         {kIn, 0x02, 63},
                         {kOut, 0x80, 80},
                         {kOut, 0xF3, 1},
                         {kOut, 0xF4, 32},
                         {kOut, 0xE0, kScreenReport},
                         {kFeature, 0xD0, 32},
                         {kFeature, 0xF8, 10}});
}

std::vector<uint8_t> reportDescriptorOf(uint16_t productId) {
    switch (productId) {
    case DeviceIds::Product::kPlenaraDirixS25MK1:
    case DeviceIds::Product::kPlenaraDirixS49MK1:
    case DeviceIds::Product::kPlenaraDirixS61MK1:
    case DeviceIds::Product::kPlenaraDirixS88MK1:
        return firstGenerationReportDescriptor();
    case DeviceIds::Product::kPlenaraDirixA25:
    case DeviceIds::Product::kPlenaraDirixA49:
    case DeviceIds::Product::kPlenaraDirixA61:
        return smallKeyboardReportDescriptor(30);
    case DeviceIds::Product::kPlenaraDirixM:
        return smallKeyboardReportDescriptor(38);
    case DeviceIds::Product::kPlenaraDirixS49MK2:
    case DeviceIds::Product::kPlenaraDirixS61MK2:
    case DeviceIds::Product::kPlenaraDirixS88MK2:
        return secondGenerationReportDescriptor();
    case DeviceIds::Product::kBrakkaMK3:
    case DeviceIds::Product::kBrakkaPlus:
        return fullSizeGrooveBoxReportDescriptor();
    case DeviceIds::Product::kBrakkaQuillMK3:
        return quillGrooveBoxReportDescriptor();
    case DeviceIds::Product::kSpindraDirixV4AD3:
        return v4ad3ReportDescriptor();
    case DeviceIds::Product::kBrakkaMK2:
    case DeviceIds::Product::kBrakkaQuillMK1:
    case DeviceIds::Product::kBrakkaQuillMK2:
    case DeviceIds::Product::kBrakkaStudio:
        return padGrooveBoxReportDescriptor();
    default:
        return genericReportDescriptor();
    }
}

// The interface class a unit shows for a catalogue interface: the maker's driver classes, which the catalogue names
// by their magic words, as the GUID texts a host matches; any other identifier as it stands.
std::string interfaceClassOf(const QHL2::WindowsInterfaceId& id) {
    if (id == QHL2::ovbdGuidMagic()) {
        return std::string(DeviceIds::kOvbdInterfaceGuid);
    }
    if (id == QHL2::ovdfuGuidMagic()) {
        return std::string(DeviceIds::kOvdfuInterfaceGuid);
    }
    if (id == QHL2::oviapGuidMagic()) {
        return std::string(DeviceIds::kOviapInterfaceGuid);
    }
    return std::string(id.data(), id.size());
}

} // namespace

std::optional<Platform::SimulatedDeviceDescription> describeModel(const std::string& model, ModelInterface kind,
                                                                  const std::string& serial) {
    const QHL2::ProductRecord* record = findModel(model);
    if (record == nullptr) {
        return std::nullopt;
    }
    const uint32_t wanted = kind == ModelInterface::HID           ? QHL2::kHID
                            : kind == ModelInterface::ClassDriver ? QHL2::kVendorUSB
                                                                  : QHL2::kLegacyAudioUSB;
    const QHL2::InterfaceDescriptor* interface = nullptr;
    for (const QHL2::InterfaceDescriptor* candidate : record->interfaces) {
        if (candidate->kind == wanted) {
            interface = candidate;
        }
    }
    if (interface == nullptr) {
        return std::nullopt;
    }
    Platform::SimulatedDeviceDescription d;
    d.vendorId = DeviceIds::kVendorId;
    d.productId = record->productId;
    d.revision = 0x0100;
    d.manufacturer = "Orvanta";
    d.product = record->names.front();
    d.serialNumber = serial;
    if (kind == ModelInterface::HID) {
        d.interfaceClass = std::string(Platform::kHidInterfaceClass);
        d.hid = true;
        d.reportDescriptor = reportDescriptorOf(record->productId);
        d.path = Platform::makeSimulatedDevicePath("ovsim\\hid", d.vendorId, d.productId, d.revision, serial);
    } else {
        d.interfaceClass = interfaceClassOf(interface->windowsId);
        d.eventFormat = kind == ModelInterface::ClassDriver ? Platform::SimulatedEventFormat::ClassDriver
                                                            : Platform::SimulatedEventFormat::FX2Current;
        d.deviceMode = 0;
        d.eventParameterSupport = {1, 1};
        d.path = Platform::makeSimulatedDevicePath("ovsim\\usb", d.vendorId, d.productId, d.revision, serial);
    }
    return d;
}

} // namespace OV::Tools
