#pragma once

// The screens' test owner, a HID screen device on the simulated bus with its settings scripted, and readers of
// what the device received.

#include "OV/TestSupport/Devices/DeviceTestSupport.h"

#include "OV/QHL2/SERVER/devices/HIDDisplayImplementation.h"

#include "OV/UIA/Picture.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace OV::QHL2::Testing {

// Eight dark dots: a byte of a one-bit screen filled black.
inline constexpr uint8_t kDark = 0xFF;

// The owner of the screens in the tests: a connected flag, the HID device, the bulk transfer size it was asked for.
class TestDisplayOwner : public DisplayOwner {
public:
    bool isConnected() const override { return connected.load(); }
    HIDDevice* displayDevice() const override { return device; }
    void raiseMaxBulkTransferSize(uint64_t bytes) override { maxBulkTransfer = std::max(maxBulkTransfer, bytes); }

    std::atomic<bool> connected{true};
    HIDDevice* device = nullptr;
    uint64_t maxBulkTransfer = 0;
};

// The settings report of a screen as a device answers it.
inline std::vector<uint8_t> settingsReport(uint32_t screen, uint16_t width, uint16_t height, uint8_t format,
                                           uint8_t brightness = 80, uint8_t contrast = 50, uint8_t flag = 0) {
    return {uint8_t(0xF8 + screen),
            uint8_t(width),
            uint8_t(width >> 8),
            uint8_t(height),
            uint8_t(height >> 8),
            0,
            format,
            0,
            brightness,
            contrast,
            flag};
}

// A HID screen device of the product, its settings scripted for each screen.
inline SimulatedDeviceDescription screenDevice(uint16_t product, const std::string& serial = "SCREEN1") {
    SimulatedDeviceDescription d = hidDevice(serial);
    d.productId = product;
    return d;
}

inline std::string hexOf(const uint8_t* from, std::size_t size) {
    std::string text;
    char buffer[4];
    for (std::size_t i = 0; i < size; ++i) {
        std::snprintf(buffer, sizeof buffer, "%02X", from[i]);
        text += buffer;
    }
    return text;
}
inline std::string hexOf(const std::vector<uint8_t>& bytes) {
    return hexOf(bytes.data(), bytes.size());
}

// What the host wrote with one kind of request, in order.
inline std::vector<std::vector<uint8_t>> writesOf(const SimulatedDevice& device, Platform::SimulatedRequestOp op,
                                                  uint32_t code = 0) {
    std::vector<std::vector<uint8_t>> bytes;
    for (const auto& write : device.hostWrites()) {
        if (write.op == op && (op != Platform::SimulatedRequestOp::IoControl || write.code == code))
            bytes.push_back(write.bytes);
    }
    return bytes;
}

inline std::vector<std::vector<uint8_t>> outputReports(const SimulatedDevice& device) {
    return writesOf(device, Platform::SimulatedRequestOp::WriteReport);
}
inline std::vector<std::vector<uint8_t>> featureWrites(const SimulatedDevice& device) {
    return writesOf(device, Platform::SimulatedRequestOp::SetFeature);
}

inline uint32_t le16(const std::vector<uint8_t>& bytes, std::size_t at) {
    return uint32_t(bytes.at(at)) | uint32_t(bytes.at(at + 1)) << 8;
}

// The header of an output report: "id x y width rows".
inline std::string reportHeader(const std::vector<uint8_t>& report) {
    char text[64];
    std::snprintf(text, sizeof text, "%02X %u %u %u %u", report.at(0), le16(report, ScreenOutputReport::kXOffset),
                  le16(report, ScreenOutputReport::kYOffset), le16(report, ScreenOutputReport::kWidthOffset),
                  le16(report, ScreenOutputReport::kRowsOffset));
    return text;
}

inline std::unique_ptr<UIA::Picture> filledPicture(int32_t width, int32_t height, uint32_t colour) {
    auto picture = std::make_unique<UIA::Picture>();
    EXPECT_TRUE(picture->setSize(width, height, true));
    picture->fill(colour);
    return picture;
}

// Every pixel a different colour.
inline std::unique_ptr<UIA::Picture> noisyPicture(int32_t width, int32_t height, uint32_t seed) {
    auto picture = filledPicture(width, height, 0);
    uint32_t state = seed;
    for (std::size_t i = 0; i < std::size_t(width) * std::size_t(height); ++i) {
        state = state * 1664525u + 1013904223u;
        picture->pixels()[i] = state ^ (state >> 13);
    }
    return picture;
}

// A HID screen device plugged, scripted and opened, with its owner.
class ScreenFixture : public SimulatedBusFixture {
protected:
    std::shared_ptr<SimulatedDevice> openScreens(uint16_t product, uint16_t width, uint16_t height, uint8_t format,
                                                 uint32_t screens, const std::string& serial = "SCREEN1") {
        auto device = plug(screenDevice(product, serial));
        for (uint32_t screen = 0; screen < screens; ++screen)
            device->setFeatureReport(settingsReport(screen, width, height, format));
        EXPECT_TRUE(m_hid.open(device->description().path));
        m_owner.device = &m_hid;
        return device;
    }

    HIDDevice m_hid;
    TestDisplayOwner m_owner;
};

} // namespace OV::QHL2::Testing
