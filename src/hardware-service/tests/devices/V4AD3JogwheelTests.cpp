#include "OV/TestSupport/Devices/ModelTestSupport.h"

#include "devices/SpindraDevices.h"

#include "OV/DeviceIds.h"

#include <gtest/gtest.h>

namespace OV::QHL2::Testing {
namespace {

namespace S4MK3 = Spindra::DirixS4MK3;

std::vector<uint8_t> v4Descriptor() {
    return descriptorOf({{ReportKind::Input, 1, 25},
                         {ReportKind::Input, 2, 78},
                         {ReportKind::Input, 3, 59},
                         {ReportKind::Output, 0x30, 27},
                         {ReportKind::Output, 0x31, 10},
                         {ReportKind::Output, 0x32, 40},
                         {ReportKind::Output, 0x80, 94},
                         {ReportKind::Output, 0x81, 78}});
}

// Report 3 (id first) with both decks at the given status and raw position, one 2-ms step per call.
HIDReport jogReport(uint32_t step, uint16_t raw, uint8_t status = 3, size_t payload = 59) {
    HIDReport report(payload, 3);
    for (size_t deck = 0; deck < 2 && 28 * deck + 16 < payload; ++deck) {
        uint8_t* block = report.data() + 28 * deck;
        block[3] = status;
        const uint32_t ticks = step * 200'000;
        for (int b = 0; b < 4; ++b) {
            block[7 + b] = uint8_t(ticks >> (8 * b));
        }
        block[15] = uint8_t(raw);
        block[16] = uint8_t(raw >> 8);
    }
    return report;
}

TEST(V4AD3Jogwheels, ReportThreeFramingAndJogEvents) {
    S4MK3::Device device;
    EventLog log;
    device.setEventCallback(log.callback());
    device.processReport(jogReport(1, 100), 0);
    log.take();
    device.processReport(jogReport(2, 130), 0);
    const auto events = log.take();
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[0].type, uint32_t(kBeginEvent));
    EXPECT_EQ(events[0].index, 3u);
    EXPECT_EQ(events[1].type, uint32_t(kRawReportEvent));
    EXPECT_EQ(
        keys({events[2], events[5], events[6]}),
        (std::vector<EventKey>{{kBeginEvent, 0, kJogwheelEvent}, {kEndEvent, 0, kJogwheelEvent}, {kEndEvent, 3, 0}}));
    for (uint32_t deck = 0; deck < 2; ++deck) {
        const DeviceEvent& jog = events[3 + deck];
        EXPECT_EQ(jog.type, uint32_t(kJogwheelEvent));
        EXPECT_EQ(jog.index, deck);
        EXPECT_EQ(jog.intValue(), 30);
        EXPECT_EQ(jog.tag, 'M');
        EXPECT_EQ(jog.flag, 0);
        EXPECT_EQ(jog.floatAux(), 0.0f) << "haptics off: speed 0";
    }
}

TEST(V4AD3Jogwheels, ShortReportsFilterAndStoppedMotors) {
    S4MK3::Device device;
    EventLog log;
    device.setEventCallback(log.callback());
    device.processReport(jogReport(1, 0, 3, 58), 0);
    EXPECT_TRUE(log.take().empty()) << "58 payload bytes: no events";

    std::vector<size_t> seen;
    bool consume = true;
    device.setJogReportFilter([&](const uint8_t* bytes, size_t size) {
        EXPECT_EQ(bytes[0], 3);
        seen.push_back(size);
        return consume;
    });
    device.processReport(jogReport(1, 0), 0);
    EXPECT_TRUE(log.take().empty()) << "consumed by the filter";
    consume = false;
    device.processReport(jogReport(2, 10), 0);
    EXPECT_EQ(seen, (std::vector<size_t>{60, 60}));
    EXPECT_EQ(log.ofType(kJogwheelEvent).size(), 2u);
    device.setJogReportFilter({});
    log.take();

    device.processReport(jogReport(3, 20, 4), 0);
    const auto events = log.take();
    ASSERT_EQ(events.size(), 3u) << "status 4: only begin, raw report and end";
    EXPECT_EQ(events[2].type, uint32_t(kEndEvent));
}

TEST(V4AD3Jogwheels, JOGTFollowsTheTension) {
    S4MK3::Device device;
    EventLog log;
    device.setEventCallback(log.callback());
    uint32_t value = 0;
    ASSERT_TRUE(device.getValueU(S4MK3::kJOGT, value));
    EXPECT_EQ(value, 19u) << "the feel of tension 0";

    device.motorControl().setTension(2.0f);
    device.processReport(jogReport(1, 0), 0);
    const auto changes = log.ofType(kValueChangedEvent);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].index, S4MK3::kJOGT);
    EXPECT_EQ(changes[0].value, 255u);
    device.getValueU(S4MK3::kJOGT, value);
    EXPECT_EQ(value, 255u);
    log.take();
    device.processReport(jogReport(2, 0), 0);
    EXPECT_TRUE(log.ofType(kValueChangedEvent).empty()) << "unchanged: no event";

    struct Case {
        uint32_t written;
        uint32_t stored;
        float tension;
    };
    for (const Case c : {Case{0, 0, -0.09f}, Case{255, 255, 1.1f}, Case{128, 128, 128.0f / 255 * 1.19f - 0.09f},
                         Case{1000, 255, 1.1f}}) {
        EXPECT_TRUE(device.setValueU(S4MK3::kJOGT, c.written));
        device.getValueU(S4MK3::kJOGT, value);
        EXPECT_EQ(value, c.stored) << c.written;
        EXPECT_NEAR(device.motorControl().getTension(), c.tension, 1e-6f) << c.written;
    }

    // Every feel written reads back unchanged after the next report, with no value event.
    uint32_t step = 3;
    for (uint32_t feel = 0; feel <= 255; ++feel) {
        device.setValueU(S4MK3::kJOGT, feel);
        log.take();
        device.processReport(jogReport(step++, 0), 0);
        device.getValueU(S4MK3::kJOGT, value);
        EXPECT_EQ(value, feel);
        EXPECT_TRUE(log.ofType(kValueChangedEvent).empty()) << feel;
    }
}

class V4AD3JogwheelOutputs : public ModelFixture {};

TEST_F(V4AD3JogwheelOutputs, TorqueStartAndIndicatorReportsReachTheDevice) {
    S4MK3::Device device;
    device.bulkDisplay().setWait([](std::chrono::milliseconds) {});
    auto simulated = plugModel(modelDevice(DeviceIds::Product::kSpindraDirixV4AD3, v4Descriptor()));
    ASSERT_TRUE(device.open(simulated->description().path));
    device.processReport(jogReport(1, 0, 0), 0);
    EXPECT_EQ(outputs(*simulated, 0x30).size(), 2u) << "status 0 on both decks";
    const auto indicators = outputs(*simulated, 0x32);
    ASSERT_GE(indicators.size(), 2u);
    for (size_t deck = 0; deck < 2; ++deck) {
        EXPECT_EQ(prefix(indicators[deck], 5), (std::vector<uint8_t>{0x32, uint8_t(deck), 0, 0, 0}));
    }
    EXPECT_EQ(outputs(*simulated, 0x31).size(), 1u);
    device.processReport(jogReport(2, 0, 5), 0);
    EXPECT_EQ(outputs(*simulated, 0x31).size(), 1u);
    device.processReport(jogReport(3, 0, 1), 0);
    const auto torques = outputs(*simulated, 0x31);
    ASSERT_EQ(torques.size(), 2u);
    EXPECT_EQ(prefix(torques[1], 11), (std::vector<uint8_t>{0x31, 1, 0xE0, 0xFE, 0, 0, 1, 0xE0, 0xFE, 0, 0}));
}

} // namespace
} // namespace OV::QHL2::Testing
