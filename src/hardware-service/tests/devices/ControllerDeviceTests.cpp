#include "OV/TestSupport/Devices/DeviceEventLog.h"
#include "OV/TestSupport/Devices/DeviceTestSupport.h"

#include "devices/ControllerDevice.h"

#include "OV/QHL2/MessageCodes.h"

namespace OV::QHL2::Testing {
namespace {

// Report 1: 8 buttons at 0, two encoders at 1; report 2: two potentiometers at 0.
class TestDevice : public ControllerDevice {
public:
    TestDevice()
        : ControllerDevice(
              ControllerDimensions{0, 8, 0, 0, 2, 2, 0, 0},
              HandlerMap{{1, {{0, std::make_shared<ButtonHandler>(8)}, {1, std::make_shared<EncoderHandler>(2)}}},
                         {2, {{0, std::make_shared<PotiHandler>(2, 4095)}}}}) {}
    bool writeUserData() override {
        ++userDataWrites;
        return true;
    }
    int userDataWrites = 0;
};

HIDReport report(std::vector<uint8_t> bytes) {
    return HIDReport(bytes.at(0), bytes.data() + 1, bytes.size() - 1);
}

TEST(ControllerDevice, ReportsAreFramedByBeginRawAndEnd) {
    TestDevice device;
    EventLog log;
    device.setEventCallback(log.callback());
    const HIDReport idOnly = report({1});
    device.processReport(idOnly, 0);
    auto events = log.take();
    ASSERT_EQ(keys(events).size(), 3u) << "an id-only report calls no handler";
    EXPECT_EQ(keys(events)[0], (EventKey{kBeginEvent, 1, 0}));
    EXPECT_EQ(events[1].type, uint32_t(kRawReportEvent));
    EXPECT_EQ(events[1].report(), &idOnly);
    EXPECT_EQ(keys(events)[2], (EventKey{kEndEvent, 1, 0}));

    device.processReport(report({9, 1, 2, 3}), 0);
    events = log.take();
    ASSERT_EQ(events.size(), 3u) << "an unknown id gives begin, raw and end only";
    EXPECT_EQ(keys(events)[0], (EventKey{kBeginEvent, 9, 0}));
    EXPECT_EQ(keys(events)[2], (EventKey{kEndEvent, 9, 0}));
}

TEST(ControllerDevice, HandlersRunInTableOrderEachFramedByItsKind) {
    TestDevice device;
    EventLog log;
    device.setEventCallback(log.callback());
    device.processReport(report({1, 0x01, 0x00}), 0);
    auto events = log.take();
    events.erase(events.begin() + 1); // the raw report
    EXPECT_EQ(keys(events), (std::vector<EventKey>{{kBeginEvent, 1, 0},
                                                   {kBeginEvent, 0, kButtonEvent},
                                                   {kButtonEvent, 0, 1},
                                                   {kEndEvent, 0, kButtonEvent},
                                                   {kBeginEvent, 0, kEncoderEvent},
                                                   {kEndEvent, 0, kEncoderEvent},
                                                   {kEndEvent, 1, 0}}));
}

TEST(ControllerDevice, HandlerWhoseBlockIsCutShortIsSkipped) {
    TestDevice device;
    EventLog log;
    device.setEventCallback(log.callback());
    // Report 2 holds two 16-bit words: three bytes of payload do not hold the block.
    device.processReport(report({2, 0x10, 0x00, 0x20}), 0);
    device.processReport(report({2, 0xFE, 0x0F, 0x20, 0x00}), 0);
    const auto events = log.ofType(kPotiEvent);
    EXPECT_TRUE(events.empty()) << "the cut report neither sent nor stored: the full one only initialises";
    device.processReport(report({2, 0x00, 0x00, 0x20, 0x00}), 0);
    EXPECT_EQ(keys(log.ofType(kPotiEvent)), (std::vector<EventKey>{{kPotiEvent, 0, DeviceEvent::floatBits(0.0f)}}));
}

TEST(ControllerDevice, EmptyCallbackStillUpdatesStates) {
    TestDevice device;
    EventLog log;
    device.setEventCallback(log.callback());
    device.setEventCallback({});
    device.processReport(report({1, 0x01, 0x00}), 0);
    EXPECT_TRUE(log.take().empty());
    device.setEventCallback(log.callback());
    device.processReport(report({1, 0x01, 0x00}), 0);
    EXPECT_TRUE(log.ofType(kButtonEvent).empty()) << "the press was stored while nobody listened";
}

TEST(ControllerDevice, RequestEncoderValuesResendsTheAnalogHandlersOnly) {
    TestDevice device;
    EventLog log;
    device.setEventCallback(log.callback());
    device.processReport(report({2, 0xFE, 0x0F, 0x00, 0x00}), 0);
    log.take();
    EXPECT_TRUE(device.requestEncoderValues());
    EXPECT_EQ(keys(log.take()), (std::vector<EventKey>{{kBeginEvent, 0, kPotiEvent},
                                                       {kPotiEvent, 0, DeviceEvent::floatBits(1.0f)},
                                                       {kPotiEvent, 1, DeviceEvent::floatBits(0.0f)},
                                                       {kEndEvent, 0, kPotiEvent}}));
}

TEST(ControllerDevice, FrameworkValuesAndUnitNumber) {
    TestDevice device;
    uint32_t value = 7;
    EXPECT_FALSE(device.getValueU(FourCC::FUsr, value));
    EXPECT_TRUE(device.setValueU(FourCC::FUsr, 0));
    EXPECT_EQ(device.userDataWrites, 0) << "FUsr 0 writes nothing";
    EXPECT_TRUE(device.setValueU(FourCC::FUsr, 1));
    EXPECT_EQ(device.userDataWrites, 1);
    EXPECT_FALSE(device.setValueU(makeFourCC('C', 'P', 'a', 'g'), 1));
    EXPECT_TRUE(device.setFUsr());
    EXPECT_EQ(device.userDataWrites, 2);
    uint8_t unit = 0;
    EXPECT_FALSE(device.getUnitNumber(unit));
    EXPECT_EQ(unit, 255);
    uint32_t revision = 9;
    EXPECT_TRUE(device.getHardwareRevision(revision));
    EXPECT_EQ(revision, 0u);
}

class ControllerDeviceOpenTest : public SimulatedBusFixture {};

TEST_F(ControllerDeviceOpenTest, ClosedDeviceLeavesIdentityOutputsUntouched) {
    TestDevice device;
    std::string serial = "untouched";
    uint32_t version = 3;
    EXPECT_FALSE(device.getSerialNumber(serial));
    EXPECT_FALSE(device.getFirmwareVersion(version));
    EXPECT_EQ(serial, "untouched");
    EXPECT_EQ(version, 3u);
    auto simulated = plug(hidDevice("SER-9"));
    ASSERT_TRUE(device.open(simulated->description().path));
    EXPECT_TRUE(device.getSerialNumber(serial));
    EXPECT_EQ(serial, "SER-9");
    EXPECT_TRUE(device.getFirmwareVersion(version));
    EXPECT_EQ(version, 0x0102u);
    device.close();
    EXPECT_FALSE(device.getSerialNumber(serial));
}

struct ControlModeCase {
    std::string name;
    uint32_t kind;
    uint32_t index;
    uint32_t mode;
    int code; // -1: nothing sent
};

class ControlModeTest : public SimulatedBusFixture, public ::testing::WithParamInterface<ControlModeCase> {};

TEST_P(ControlModeTest, WritesThe33ByteReport) {
    TestDevice device;
    auto simulated = plug(hidDevice());
    ASSERT_TRUE(device.open(simulated->description().path));
    const auto& c = GetParam();
    const size_t before = simulated->hostWrites().size();
    EXPECT_EQ(device.setControlMode(c.kind, c.index, c.mode), c.code >= 0);
    const auto writes = simulated->hostWrites();
    if (c.code < 0) {
        EXPECT_EQ(writes.size(), before);
        return;
    }
    ASSERT_EQ(writes.size(), before + 1);
    std::vector<uint8_t> expected(33, 0);
    expected[0] = 0xF4;
    expected[1] = uint8_t(c.code);
    expected[2] = uint8_t(c.index);
    expected[3] = uint8_t(c.mode);
    // The test device's output reports are 63 bytes long: the rest is padding.
    const auto& bytes = writes.back().bytes;
    ASSERT_GE(bytes.size(), 33u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 33), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ControlModeTest,
    ::testing::Values(ControlModeCase{"Kind1", 1, 0, 3, 0x11}, ControlModeCase{"Kind2", 2, 1, 1, 0x12},
                      ControlModeCase{"Kind3", 3, 0, 3, 0x13}, ControlModeCase{"Kind16ModeOn", 16, 2, 1, 0x10},
                      ControlModeCase{"Kind16Mode0", 16, 2, 0, 0x14}, ControlModeCase{"Kind21", 21, 4, 2, 0x15},
                      ControlModeCase{"Kind22", 22, 5, 0, 0x16}, ControlModeCase{"Kind4SendsNothing", 4, 0, 1, -1}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace OV::QHL2::Testing
