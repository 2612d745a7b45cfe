/*
 * Plugs a simulated keyboard into a driver host, opens it and sends I/O controls through the open
 * handle. The free functions build the input bytes for those controls, with multi-byte numbers in
 * little-endian order whatever the machine's own. A test calls the fixture's plug first, then
 * call, and the fixture closes everything in reverse order at the end.
 */
#pragma once

// A driver build with one simulated keyboard plugged, and small helpers for I/O controls.

#include "OV/Drivers/DebugPrint.h"
#include "OV/Drivers/DriverHost.h"
#include "OV/Drivers/KeyboardDevice.h"
#include "OV/Drivers/SimulatedKeyboard.h"
#include "platform/devices/LittleEndian.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace OV::Drivers::Testing {

using Platform::SimulatedUsbDevice;

inline std::vector<uint8_t> le32(uint32_t value) {
    // For example, 0x12345678 becomes 78 56 34 12.
    std::vector<uint8_t> bytes(4);
    Platform::storeLE32(bytes.data(), value);
    return bytes;
}

// Little-endian 32-bit words back to back.
inline std::vector<uint8_t> le32Words(std::initializer_list<uint32_t> values) {
    std::vector<uint8_t> bytes;
    for (const uint32_t value : values) {
        const std::vector<uint8_t> word = le32(value);
        bytes.insert(bytes.end(), word.begin(), word.end());
    }
    return bytes;
}

// The 16-byte control-transfer header followed by data.
inline std::vector<uint8_t> controlHeader(uint8_t direction, uint32_t type, uint32_t recipient, uint8_t request,
                                          uint16_t value, uint16_t index, uint16_t length,
                                          std::vector<uint8_t> data = {}) {
    // The fields are packed without padding: direction at 0, type at 1-4, recipient at 5-8,
    // request at 9, then three 16-bit values from 10. Type and recipient therefore sit at odd
    // offsets, which is why each is stored bytewise and not through a struct. The length field is
    // written as given and not taken from the data, so a test can make the two differ.
    std::vector<uint8_t> bytes(16);
    bytes[0] = direction;
    Platform::storeLE32(&bytes[1], type);
    Platform::storeLE32(&bytes[5], recipient);
    bytes[9] = request;
    Platform::storeLE16(&bytes[10], value);
    Platform::storeLE16(&bytes[12], index);
    Platform::storeLE16(&bytes[14], length);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

inline std::vector<uint8_t> descriptorRequest(uint32_t recipient, uint8_t type, uint8_t index, uint16_t language) {
    // Recipient at 0-3, type at 4, index at 5, language at 6-7.
    std::vector<uint8_t> bytes(8);
    Platform::storeLE32(bytes.data(), recipient);
    bytes[4] = type;
    bytes[5] = index;
    Platform::storeLE16(&bytes[6], language);
    return bytes;
}

class KeyboardFixture : public ::testing::Test {
protected:
    // Plugs a keyboard of the build with the layout; fails the test when it does not start.
    void plug(const DriverBuild& build, KeyboardLayout layout = KeyboardLayout::Keyboard,
              std::string serial = "SIM0001") {
        m_host = std::make_unique<DriverHost>(build);
        m_usb = makeSimulatedKeyboard(build, layout, std::move(serial));
        NTSTATUS status = NtStatus::kSuccess;
        m_device = m_host->plug(m_usb, &status);
        // A failed ASSERT leaves only this function, not the test that called it. The handle is
        // then still null, so the test must not go on to call.
        ASSERT_TRUE(m_device) << std::hex << status;
        m_handle = m_device->open();
        ASSERT_TRUE(m_handle);
    }

    HostAnswer call(uint32_t code, const std::vector<uint8_t>& input = {}, uint32_t outputCapacity = 0) {
        // Needs a successful plug first. With the default capacity of 0 the caller offers no room
        // for output.
        return m_handle->ioControl(code, input, outputCapacity);
    }

    void TearDown() override {
        // The handle goes before its device and the device before the host that made it. Resetting
        // an empty pointer does nothing, so this also works when plug stopped halfway.
        m_handle.reset();
        m_device.reset();
        m_host.reset();
    }

    std::unique_ptr<DriverHost> m_host;
    std::shared_ptr<SimulatedUsbDevice> m_usb;
    std::shared_ptr<HostDevice> m_device;
    std::unique_ptr<HostHandle> m_handle;
};

} // namespace OV::Drivers::Testing
