/*
 * Gives a device test its own bus and the means to put devices on it and steer their answers. A
 * test derives from the fixture, builds a description with one of the two description helpers,
 * changes fields where it needs to, and passes it to plug. The device that comes back can take a
 * request handler, such as the one answerCode makes, which either answers a request or passes it
 * on. Effects that show up on another thread are awaited by polling.
 */
#pragma once

// A simulated device bus installed as the process's device backend for one test, and the devices the tests
// plug into it.

#include "OV/DeviceIds.h"
#include "OV/QHL2/SERVER/ServerTrace.h"

#include "platform/devices/DeviceStatus.h"
#include "platform/devices/DriverControlCodes.h"
#include "platform/devices/LittleEndian.h"
#include "platform/devices/SimulatedBus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace OV::QHL2::Testing {

using Platform::SimulatedDevice;
using Platform::SimulatedDeviceDescription;
using Platform::SimulatedRequest;
namespace DeviceStatus = Platform::DeviceStatus;
namespace DriverCode = Platform::DriverCode;
using Decision = SimulatedDevice::Decision;

inline constexpr const char* kDriverClass = "{7E3A91C4-2B6F-4D58-9A10-00000000000A}";

// Report 1: 8 input bytes; report 0x80: 63 output bytes; feature 0xD0: 32 bytes.
inline std::vector<uint8_t> padDescriptor() {
    // The 8-bit report size is stated once and holds for all three reports, since it is a global
    // item; the count is set anew for each. The counts leave out the id byte, so with it the
    // reports take 9, 64 and 33 bytes.
    return {0xA1, 1,  0x85, 1, 0x75, 8,    0x95, 8,  0x81, 2, 0x85, 0x80,
            0x95, 63, 0x91, 2, 0x85, 0xD0, 0x95, 32, 0xB1, 2, 0xC0};
}

// Returned by value, so a caller can adjust it before plugging, as screenDevice does with the
// product id.
inline SimulatedDeviceDescription hidDevice(const std::string& serial = "HID1") {
    SimulatedDeviceDescription d;
    d.interfaceClass = std::string(Platform::kHidInterfaceClass);
    d.vendorId = DeviceIds::kVendorId;
    d.productId = DeviceIds::Product::kBrakkaMK3;
    d.revision = 0x0102;
    d.manufacturer = "Orvanta";
    d.product = "Brakka MK3";
    d.serialNumber = serial;
    d.hid = true;
    d.reportDescriptor = padDescriptor();
    return d;
}

inline SimulatedDeviceDescription driverDevice(Platform::SimulatedEventFormat format,
                                               const std::string& serial = "DRV1",
                                               uint16_t product = DeviceIds::Product::kBrakkaMK1) {
    SimulatedDeviceDescription d;
    d.interfaceClass = kDriverClass;
    d.vendorId = DeviceIds::kVendorId;
    d.productId = product;
    d.revision = 0x0200;
    d.manufacturer = "Orvanta";
    d.product = "Brakka MK1";
    d.serialNumber = serial;
    d.eventFormat = format;
    d.firmwareRevision = 7;
    d.eventParameterSupport = {1, 1};
    return d;
}

// The simulated bus as the process's backend, with helpers to plug devices.
class SimulatedBusFixture : public ::testing::Test {
protected:
    SimulatedBusFixture() : m_bus(std::make_shared<Platform::SimulatedBus>()), m_scope(m_bus) {
        // The trace settings are one shared instance that outlives the fixture. Resetting before
        // and after keeps categories and levels from leaking between tests.
        SERVER::TraceSettings::instance().reset();
    }
    ~SimulatedBusFixture() override { SERVER::TraceSettings::instance().reset(); }

    std::shared_ptr<SimulatedDevice> plug(const SimulatedDeviceDescription& description) {
        auto device = std::make_shared<SimulatedDevice>(description);
        // An ASSERT macro needs a function returning void, so a refused plug marks the test as
        // failed but still returns the device, and the test runs on.
        EXPECT_TRUE(m_bus->plug(device));
        return device;
    }

    // Must stay declared before m_scope, which is constructed from it and destroyed first.
    std::shared_ptr<Platform::SimulatedBus> m_bus;
    Platform::ScopedDeviceBackend m_scope;
};

// Answers one I/O control code with a fixed status and output; everything else passes on.
inline SimulatedDevice::RequestHandler answerCode(uint32_t code, uint32_t status, std::vector<uint8_t> output = {}) {
    // Captures by copy, because the handler runs long after the arguments are gone.
    return [=](const SimulatedRequest& request) {
        if (request.op == Platform::SimulatedRequestOp::IoControl && request.code == code) {
            return Decision::answer(status, output);
        }
        return Decision::passOn();
    };
}

// Waits until the condition holds; false after the time-out.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        // Checked only after the condition has failed, so the condition is tried at least once,
        // even with a zero time-out.
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

inline int64_t elapsedMs(std::chrono::steady_clock::time_point start) {
    // The cast drops fractions: 19.9 ms gives 19, which matters when comparing with a lower bound.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

} // namespace OV::QHL2::Testing
