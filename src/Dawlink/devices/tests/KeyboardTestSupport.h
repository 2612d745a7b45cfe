#pragma once

// A simulated keyboard on the process's simulated bus for the agent's keyboard device tests (the model fixture of
// the server library's device tests: input reports answered per id, writes and feature reads that can be made to
// fail), and readers of what the device received.

#include "OV/QHL2/SERVER/devices/ControllerDevice.h"
#include "OV/TestSupport/Devices/DeviceEventLog.h"
#include "OV/TestSupport/Devices/DeviceTestSupport.h"
#include "OV/TestSupport/Devices/ModelTestSupport.h"
#include "OV/TestSupport/Devices/PlenaraDirixMK2Unit.h"
#include "OV/TestSupport/Devices/TraceCapture.h"

#include <string>

namespace OV::QHL2::Testing {

class KeyboardFixture : public ModelFixture {
protected:
    std::shared_ptr<SimulatedDevice> plugKeyboard(uint16_t product, std::vector<uint8_t> descriptor,
                                                  const std::string& serial = "KB-1") {
        return plugModel(modelDevice(product, std::move(descriptor), serial));
    }
    // The output reports of one id, each cut to its length (the host pads to the longest output report).
    static std::vector<std::vector<uint8_t>> outputsOf(const SimulatedDevice& device, uint8_t id, size_t length) {
        std::vector<std::vector<uint8_t>> result;
        for (const auto& write : device.hostWrites()) {
            if (write.op == Platform::SimulatedRequestOp::WriteReport && !write.bytes.empty() && write.bytes[0] == id) {
                result.push_back(prefix(write.bytes, length));
            }
        }
        return result;
    }
    static std::vector<std::vector<uint8_t>> featureWrites(const SimulatedDevice& device, uint8_t id) {
        std::vector<std::vector<uint8_t>> result;
        for (const auto& write : device.hostWrites()) {
            if (write.op == Platform::SimulatedRequestOp::SetFeature && !write.bytes.empty() && write.bytes[0] == id) {
                result.push_back(write.bytes);
            }
        }
        return result;
    }
    static void feed(ControllerDevice& device, const std::vector<uint8_t>& report) {
        device.underDispatchLock(
            [&] { device.processReport(HIDReport(report[0], report.data() + 1, report.size() - 1), 0); });
    }
    static uint32_t value(ControllerDevice& device, uint32_t id) {
        uint32_t result = 0xDEAD;
        EXPECT_TRUE(device.getValueU(id, result));
        return result;
    }
    // The value events (kind 16) as (id, value).
    static std::vector<std::pair<uint32_t, int32_t>> valueEvents(EventLog& log) {
        std::vector<std::pair<uint32_t, int32_t>> result;
        for (const DeviceEvent& event : log.ofType(kValueChangedEvent)) {
            result.emplace_back(event.index, event.intValue());
        }
        return result;
    }
};

} // namespace OV::QHL2::Testing
