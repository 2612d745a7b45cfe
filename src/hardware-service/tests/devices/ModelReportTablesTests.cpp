// Each model's report table: one control of each block moved alone must come out as exactly one event with its
// own type and index, which pins every block's offset, count and first index.

#include "OV/TestSupport/Devices/DeviceEventLog.h"

#include "devices/BrakkaRoveDevice.h"
#include "devices/PlenaraKeyboardDevice.h"
#include "devices/SpindraDevices.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace OV::QHL2::Testing {
namespace {

struct TableCase {
    std::string name;
    std::function<std::shared_ptr<ControllerDevice>()> make;
    uint8_t reportId;
    size_t length; // id included
    size_t at;     // byte of the report (id at 0)
    uint8_t value;
    EventKey expected;
};

template <class Model> std::function<std::shared_ptr<ControllerDevice>()> model() {
    return [] { return std::make_shared<Model>(); };
}

constexpr uint32_t kMinus1 = uint32_t(-1);

using S2Device = Spindra::DirixS2MK3::Device;
using S3Device = Spindra::DirixS3::Device;
using V4Device = Spindra::DirixS4MK3::Device;
using X1Device = Spindra::DirixX1MK3::Device;
using RoveDevice = BrakkaRove::Device;
using KeyboardDevice = Plenara::DirixMK1::Device;

const float kPotiStep = 1.0f / 4094.0f;

std::vector<TableCase> tableCases() {
    return {
        {"S2MK3Button0", model<S2Device>(), 1, 20, 1, 0x01, {kButtonEvent, 0, 1}},
        {"S2MK3Button63", model<S2Device>(), 1, 20, 8, 0x80, {kButtonEvent, 63, 1}},
        {"S2MK3Encoder0", model<S2Device>(), 1, 20, 9, 0x01, {kEncoderEvent, 0, 1}},
        {"S2MK3Encoder5", model<S2Device>(), 1, 20, 11, 0x10, {kEncoderEvent, 5, 1}},
        {"S2MK3Jog0", model<S2Device>(), 1, 20, 12, 0x01, {kJogwheelEvent, 0, 1}},
        {"S2MK3Jog1", model<S2Device>(), 1, 20, 16, 0x01, {kJogwheelEvent, 1, 1}},
        {"S2MK3Poti0", model<S2Device>(), 2, 39, 1, 0x01, {kPotiEvent, 0, fl(kPotiStep)}},
        {"S2MK3Poti18", model<S2Device>(), 2, 39, 37, 0x01, {kPotiEvent, 18, fl(kPotiStep)}},
        {"S3Button0", model<S3Device>(), 1, 22, 1, 0x01, {kButtonEvent, 0, 1}},
        {"S3Button77", model<S3Device>(), 1, 22, 10, 0x20, {kButtonEvent, 77, 1}},
        {"S3Encoder0", model<S3Device>(), 1, 22, 11, 0x01, {kEncoderEvent, 0, 1}},
        {"S3Encoder5", model<S3Device>(), 1, 22, 13, 0x10, {kEncoderEvent, 5, 1}},
        {"S3Jog0", model<S3Device>(), 1, 22, 14, 0x01, {kJogwheelEvent, 0, 1}},
        {"S3Jog1", model<S3Device>(), 1, 22, 18, 0x01, {kJogwheelEvent, 1, 1}},
        {"S3Poti30", model<S3Device>(), 2, 63, 61, 0x01, {kPotiEvent, 30, fl(kPotiStep)}},
        {"V4AD3Button0", model<V4Device>(), 1, 26, 1, 0x01, {kButtonEvent, 0, 1}},
        {"V4AD3Button127", model<V4Device>(), 1, 26, 16, 0x80, {kButtonEvent, 127, 1}},
        {"V4AD3Encoder0", model<V4Device>(), 1, 26, 20, 0x01, {kEncoderEvent, 0, 1}},
        {"V4AD3Encoder5", model<V4Device>(), 1, 26, 22, 0x10, {kEncoderEvent, 5, 1}},
        {"V4AD3Poti38", model<V4Device>(), 2, 79, 77, 0x01, {kPotiEvent, 38, fl(kPotiStep)}},
        {"X1MK3Button0", model<X1Device>(), 1, 25, 1, 0x01, {kButtonEvent, 0, 1}},
        {"X1MK3Button41", model<X1Device>(), 1, 25, 6, 0x02, {kButtonEvent, 41, 1}},
        {"X1MK3Encoder0", model<X1Device>(), 1, 25, 7, 0x01, {kEncoderEvent, 0, 1}},
        {"X1MK3Encoder3", model<X1Device>(), 1, 25, 8, 0x10, {kEncoderEvent, 3, 1}},
        {"X1MK3Poti0", model<X1Device>(), 1, 25, 9, 0x01, {kPotiEvent, 0, fl(kPotiStep)}},
        {"X1MK3Poti7", model<X1Device>(), 1, 25, 23, 0x01, {kPotiEvent, 7, fl(kPotiStep)}},
        {"RoveEncoder", model<RoveDevice>(), 1, 17, 1, 0x0F, {kEncoderEvent, 0, kMinus1}},
        {"RoveButton0", model<RoveDevice>(), 1, 17, 2, 0x01, {kButtonEvent, 0, 1}},
        {"RoveButton118", model<RoveDevice>(), 1, 17, 16, 0x40, {kButtonEvent, 118, 1}},
        {"RoveStrip0", model<RoveDevice>(), 2, 49, 3, 0x01, {kTouchstripEvent, 0, DeviceEvent::pairBits(1, 0)}},
        {"RoveStrip7", model<RoveDevice>(), 2, 49, 47, 0x01, {kTouchstripEvent, 7, DeviceEvent::pairBits(0, 1)}},
        {"KeyboardButton0", model<KeyboardDevice>(), 1, 38, 1, 0x01, {kButtonEvent, 0, 1}},
        {"KeyboardButton32", model<KeyboardDevice>(), 1, 38, 5, 0x01, {kButtonEvent, 32, 1}},
        {"KeyboardEncoder", model<KeyboardDevice>(), 1, 38, 6, 0x01, {kEncoderEvent, 0, 1}},
        {"KeyboardERP0", model<KeyboardDevice>(), 1, 38, 7, 0x01, {kERPEvent, 0, fl(0.001f)}},
        {"KeyboardERP7", model<KeyboardDevice>(), 1, 38, 21, 0x01, {kERPEvent, 7, fl(0.001f)}},
    };
}

class ModelReportTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(ModelReportTable, OneControlMovedGivesOneEvent) {
    const auto& c = GetParam();
    auto device = c.make();
    EventLog log;
    device->setEventCallback(log.callback());
    std::vector<uint8_t> report(c.length, 0);
    report[0] = c.reportId;
    device->processReport(HIDReport(report[0], report.data() + 1, report.size() - 1), 0);
    log.take();
    report.at(c.at) = c.value;
    device->processReport(HIDReport(report[0], report.data() + 1, report.size() - 1), 0);
    std::vector<EventKey> values;
    for (const auto& event : log.take()) {
        if (event.type > kEndEvent) {
            values.push_back({event.type, event.index, event.value});
        }
    }
    EXPECT_EQ(values, std::vector<EventKey>{c.expected});
}

INSTANTIATE_TEST_SUITE_P(Models, ModelReportTable, ::testing::ValuesIn(tableCases()),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace OV::QHL2::Testing
