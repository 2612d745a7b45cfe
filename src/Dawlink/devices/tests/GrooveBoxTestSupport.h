#pragma once

// Simulated groove boxes for the agent's groove-box device tests: the full-size models' and the small model's
// report descriptors, and the keyboard fixture's readers of what the device received.

#include "KeyboardTestSupport.h"

#include "OV/Dawlink/BrakkaGrooveBoxes.h"

namespace OV::QHL2::Testing {

namespace Product = DeviceIds::Product;

// Report 1 of 42 bytes, the pad list of 21 entries, both LED halves, the brightness and command reports, the
// user data, both screens' settings and the colour calibration.
inline std::vector<uint8_t> fullSizeDescriptor() {
    return descriptorOf({{ReportKind::Input, 1, 41},
                         {ReportKind::Input, 2, 63},
                         {ReportKind::Output, 0x80, 62},
                         {ReportKind::Output, 0x81, 41},
                         {ReportKind::Output, 0xF3, 1},
                         {ReportKind::Output, 0xF4, 32},
                         {ReportKind::Feature, 0xD0, 32},
                         {ReportKind::Feature, 0xF2, 6},
                         {ReportKind::Feature, 0xF8, 10},
                         {ReportKind::Feature, 0xF9, 10}});
}

// Report 1 of 14 bytes, the pad list, the 80 LEDs, the brightness and command reports, the screen's pictures, the
// user data and the screen's settings.
inline std::vector<uint8_t> quillDescriptor() {
    return descriptorOf({{ReportKind::Input, 1, 13},
                         {ReportKind::Input, 2, 63},
                         {ReportKind::Output, 0x80, 80},
                         {ReportKind::Output, 0xF3, 1},
                         {ReportKind::Output, 0xF4, 32},
                         {ReportKind::Output, 0xE0, 255},
                         {ReportKind::Feature, 0xD0, 32},
                         {ReportKind::Feature, 0xF8, 10}});
}

inline uint32_t familyId(uint16_t product, uint8_t version) {
    return uint32_t(product) << 16 | version;
}

// The 33-byte command report with its first bytes given, zeros after.
inline std::vector<uint8_t> commandReport(std::vector<uint8_t> first) {
    first.resize(33, 0);
    return first;
}

class GrooveBoxFixture : public KeyboardFixture {
protected:
    template <class Device>
    std::unique_ptr<Device> openGrooveBox(uint16_t product, const std::vector<uint8_t>& userData = {}) {
        auto device = std::make_unique<Device>(log.callback());
        if constexpr (std::is_base_of_v<FullSizeGrooveBox, Device>) {
            device->bulkDisplay().setWait([](std::chrono::milliseconds) {});
        }
        unit = plugKeyboard(product, product == Product::kBrakkaQuillMK3 ? quillDescriptor() : fullSizeDescriptor(),
                            "GB-" + std::to_string(++m_units));
        if (!userData.empty()) {
            unit->setFeatureReport(userData);
        }
        EXPECT_TRUE(device->open(unit->description().path));
        return device;
    }
    // Closes the device and unplugs its unit, for the next case.
    void unplug(ControllerDevice& device) {
        device.close();
        m_bus->unplug(unit->description().path);
    }
    static float floatValue(ControllerDevice& device, uint32_t id) {
        float result = -1.0f;
        EXPECT_TRUE(device.getValueF(id, result));
        return result;
    }

    EventLog log;
    std::shared_ptr<SimulatedDevice> unit;

private:
    int m_units = 0;
};

} // namespace OV::QHL2::Testing
