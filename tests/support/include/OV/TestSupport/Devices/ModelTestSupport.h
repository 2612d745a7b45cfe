#pragma once

// A simulated controller for the device-model tests: a report descriptor with the model's report lengths, input
// reports answered to requestState per id, and the output and feature reports the service wrote.

#include "OV/TestSupport/Devices/DeviceEventLog.h"
#include "OV/TestSupport/Devices/DeviceTestSupport.h"

#include <atomic>
#include <map>

namespace OV::QHL2::Testing {

enum class ReportKind : uint8_t { Input = 0x81, Output = 0x91, Feature = 0xB1 };

struct ReportSpec {
    ReportKind kind;
    uint8_t id;
    uint8_t bytes; // after the id
};

inline std::vector<uint8_t> descriptorOf(std::initializer_list<ReportSpec> reports) {
    std::vector<uint8_t> d = {0xA1, 1, 0x75, 8};
    for (const auto& r : reports) {
        d.insert(d.end(), {0x85, r.id, 0x95, r.bytes, uint8_t(r.kind), 2});
    }
    d.push_back(0xC0);
    return d;
}

inline SimulatedDeviceDescription modelDevice(uint16_t productId, std::vector<uint8_t> descriptor,
                                              const std::string& serial = "SN-1") {
    SimulatedDeviceDescription d = hidDevice(serial);
    d.productId = productId;
    d.product = "Model";
    d.reportDescriptor = std::move(descriptor);
    return d;
}

// The report layout of the A and M keyboards: report 1 of the given length (its id included), the LEDs, the mode,
// the pedal, the screen and the two feature reports.
inline std::vector<uint8_t> smallKeyboardDescriptor(uint8_t controlReportLength) {
    return descriptorOf({{ReportKind::Input, 1, uint8_t(controlReportLength - 1)},
                         {ReportKind::Output, 0x80, 21},
                         {ReportKind::Output, 0xA0, 2},
                         {ReportKind::Output, 0xF4, 32},
                         {ReportKind::Output, 0xE0, 255},
                         {ReportKind::Feature, 0xD0, 32},
                         {ReportKind::Feature, 0xF8, 10}});
}

class ModelFixture : public SimulatedBusFixture {
protected:
    // Plugs the device; GetInputReport is answered from the inputs given with setInput (recorded in `gets`).
    // Output writes, feature reads and feature writes fail while their flag below is set.
    std::shared_ptr<SimulatedDevice> plugModel(const SimulatedDeviceDescription& d) {
        auto device = plug(d);
        device->setRequestHandler([this](const SimulatedRequest& request) {
            using Op = Platform::SimulatedRequestOp;
            if ((request.op == Op::WriteReport && failWrites.load()) ||
                (request.op == Op::GetFeature && failFeatureReads.load()) ||
                (request.op == Op::SetFeature && failFeatureWrites.load())) {
                return Decision::answer(DeviceStatus::kGenFailure);
            }
            if (request.op != Platform::SimulatedRequestOp::GetInputReport) {
                return Decision::passOn();
            }
            std::lock_guard lock(m_mutex);
            const uint8_t id = request.input.empty() ? 0 : request.input[0];
            m_gets.push_back({id, request.input.size()});
            const auto found = m_inputs.find(id);
            if (found == m_inputs.end()) {
                return Decision::answer(DeviceStatus::kGenFailure);
            }
            return Decision::answer(DeviceStatus::kSuccess, found->second);
        });
        return device;
    }
    void setInput(std::vector<uint8_t> report) {
        std::lock_guard lock(m_mutex);
        m_inputs[report.at(0)] = std::move(report);
    }
    std::vector<std::pair<uint8_t, size_t>> gets() {
        std::lock_guard lock(m_mutex);
        return m_gets;
    }
    // The output reports written, id first, in order; with an id only those.
    static std::vector<std::vector<uint8_t>> outputs(const SimulatedDevice& device, int id = -1) {
        std::vector<std::vector<uint8_t>> result;
        for (const auto& write : device.hostWrites()) {
            if (write.op == Platform::SimulatedRequestOp::WriteReport && !write.bytes.empty() &&
                (id < 0 || write.bytes[0] == id)) {
                result.push_back(write.bytes);
            }
        }
        return result;
    }
    static std::vector<std::vector<uint8_t>> features(const SimulatedDevice& device) {
        std::vector<std::vector<uint8_t>> result;
        for (const auto& write : device.hostWrites()) {
            if (write.op == Platform::SimulatedRequestOp::SetFeature) {
                result.push_back(write.bytes);
            }
        }
        return result;
    }

    std::atomic<bool> failWrites{false};
    std::atomic<bool> failFeatureReads{false};
    std::atomic<bool> failFeatureWrites{false};
    std::mutex m_mutex;
    std::map<uint8_t, std::vector<uint8_t>> m_inputs;
    std::vector<std::pair<uint8_t, size_t>> m_gets;
};

// The first n bytes (output reports are padded to the device's longest output report).
inline std::vector<uint8_t> prefix(const std::vector<uint8_t>& bytes, size_t n) {
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::min(n, bytes.size()));
}

// A report of the given total length (id included), all zero but the id.
inline std::vector<uint8_t> zeroReport(uint8_t id, size_t length) {
    std::vector<uint8_t> report(length, 0);
    report[0] = id;
    return report;
}

} // namespace OV::QHL2::Testing
