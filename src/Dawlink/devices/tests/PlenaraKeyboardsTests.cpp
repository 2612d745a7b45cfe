// The A and M keyboards over a simulated unit: how report 1 becomes events, the values, the reports they send and
// the user data they keep.

#include "KeyboardTestSupport.h"

#include "OV/Dawlink/PlenaraKeyboards.h"

#include <functional>
#include <memory>

namespace OV::QHL2::Testing {
namespace {

using namespace Plenara;
namespace Product = DeviceIds::Product;

// What sets the two models apart in the tests.
struct Model {
    // Becomes the suffix of the instantiated test names, so it has to be unique and alphanumeric.
    // Tests also compare it with "A" to pick the trace channel.
    std::string name;
    std::function<std::unique_ptr<SmallKeyboardDevice>()> make;
    uint16_t product;
    uint8_t reportLength; // report 1 with the id
    // The last byte of report 1, index 29 of 30 or 37 of 38.
    // AShortReportLeavesTheDetectorsAndTheRootKey relies on this when it cuts one byte off the
    // end.
    uint8_t rootKeyByte;  // report byte
    // How many end events with index 0 come before the first value event of a report 1.
    int handlersBeforeFlags;
    // The mode read after an open that took nothing from the user data.
    uint32_t pedalModeAfterOpen;
};

const Model kA{"A", [] { return std::make_unique<DirixA::Device>(); }, Product::kPlenaraDirixA49, 30, 29, 3, 3};
const Model kM{"M", [] { return std::make_unique<DirixM::Device>(); }, Product::kPlenaraDirixM, 38, 37, 1, 0};

std::vector<uint8_t> descriptorFor(const Model& model) {
    return smallKeyboardDescriptor(model.reportLength);
}

class SmallKeyboard : public KeyboardFixture, public ::testing::WithParamInterface<Model> {
protected:
    // Plugs a new unit and opens a new device on it. Product 0 stands for the model's own product,
    // and empty user data leaves the unit's feature report unset. The log still holds the events
    // of the open afterwards, so tests that look only at later reports empty it first.
    std::unique_ptr<SmallKeyboardDevice> openDevice(uint16_t product = 0, const std::vector<uint8_t>& userData = {}) {
        const Model& model = GetParam();
        auto device = model.make();
        // Set before the open, because the open already polls report 1 and its events must reach
        // the log.
        device->setEventCallback(log.callback());
        unit = plugKeyboard(product != 0 ? product : model.product, descriptorFor(model));
        // Has to be in the unit before the open, which is when the device reads its user data.
        if (!userData.empty()) {
            unit->setFeatureReport(userData);
        }
        EXPECT_TRUE(device->open(unit->description().path));
        return device;
    }
    std::vector<uint8_t> controlReport() const { return zeroReport(1, GetParam().reportLength); }
    // The user data ID without its version: the product in the upper 16 bits, the version in the
    // lower. The A sizes share the ID of the A25, so the A49 used here also expects the A25's
    // number.
    uint32_t family() const {
        return uint32_t(GetParam().product == Product::kPlenaraDirixM ? Product::kPlenaraDirixM
                                                                      : Product::kPlenaraDirixA25)
               << 16;
    }

    EventLog log;
    std::shared_ptr<SimulatedDevice> unit;
};

// The flag handler sends no begin or end of its own: the handler ends before the first value event tell where it
// runs in the list (the A's last, the M's second).
TEST_P(SmallKeyboard, TheFlagHandlerRunsAtItsPlaceInReportOne) {
    auto device = openDevice();
    log.take();
    auto report = controlReport();
    // Bit 2 of byte 5. With buttons counted from byte 1, that is 4 * 8 + 2 = 34.
    report[5] = 0x04; // the pedal detector, also button 34
    // As a signed byte 0xFD is -3, the lowest root key that is accepted.
    report[GetParam().rootKeyByte] = 0xFD;
    feed(*device, report);
    const auto events = log.take();
    int handlerEnds = 0;
    // Stays -1 when no value event arrives, which matches neither model's expected count.
    int endsBeforeValues = -1;
    std::vector<uint32_t> pressed;
    for (const DeviceEvent& event : events) {
        // Index 0 singles out the handlers' ends. The end of the whole report carries the report
        // id, here 1, and is not counted.
        if (event.type == kEndEvent && event.index == 0) {
            ++handlerEnds;
        } else if (event.type == kValueChangedEvent && endsBeforeValues < 0) {
            endsBeforeValues = handlerEnds;
        } else if (event.type == kButtonEvent && event.boolValue()) {
            pressed.push_back(event.index);
        }
    }
    // All three handlers have ended before the values on the A, but only one of the three on the
    // M.
    EXPECT_EQ(endsBeforeValues, GetParam().handlersBeforeFlags);
    EXPECT_EQ(handlerEnds, 3);
    EXPECT_EQ(pressed, std::vector<uint32_t>{34});
    const std::vector<std::pair<uint32_t, int32_t>> values = {{kPdl, 1}, {kRKey, -3}};
    // take() emptied the log, and valueEvents reads from it, so the events are put back.
    log.events = events;
    EXPECT_EQ(valueEvents(log), values);
    EXPECT_EQ(value(*device, kPdl), 1u);
    EXPECT_EQ(int32_t(value(*device, kRKey)), -3);

    log.take();
    feed(*device, report);
    EXPECT_TRUE(log.ofType(kValueChangedEvent).empty()) << "the same report again changes nothing";
}

TEST_P(SmallKeyboard, AReportWithoutHandlersGivesItsThreeEvents) {
    auto device = openDevice();
    log.take();
    // No handler is registered for id 9, so only the frame of the report remains: begin, raw
    // report and end, with the id as the index of begin and end.
    feed(*device, {9, 1, 2, 3});
    const auto events = log.take();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ((EventKey{events[0].type, events[0].index, events[0].value}), (EventKey{kBeginEvent, 9, 0}));
    EXPECT_EQ(events[1].type, kRawReportEvent);
    EXPECT_EQ((EventKey{events[2].type, events[2].index, events[2].value}), (EventKey{kEndEvent, 9, 0}));
}

TEST_P(SmallKeyboard, ARootKeyBelowMinusThreeIsTracedAndKeptOut) {
    TraceCapture trace({"Key.Event"});
    auto device = openDevice();
    log.take();
    auto report = controlReport();
    // 0xFC is -4 as a signed byte, one below the lowest accepted key.
    report[GetParam().rootKeyByte] = 0xFC;
    feed(*device, report);
    EXPECT_TRUE(log.ofType(kValueChangedEvent).empty());
    // The value from before the report stays; 48 is what the device holds after its open.
    EXPECT_EQ(value(*device, kRKey), 48u);
    EXPECT_NE(trace.text().find("Key.Event: Invalid root key -4"), std::string::npos) << trace.text();
}

// The pedal plugged in when the keyboard opens: the poll of report 1 in the open reports it once.
TEST_P(SmallKeyboard, APedalPresentAtOpenIsReportedOnceByThePoll) {
    auto report = controlReport();
    report[5] = 0x04;
    // Equal to the root key the device starts with, so the poll reports no change for it. A zero
    // here would be a valid key and add a second value event.
    report[GetParam().rootKeyByte] = 48;
    setInput(report);
    auto device = openDevice();
    EXPECT_EQ(valueEvents(log), (std::vector<std::pair<uint32_t, int32_t>>{{kPdl, 1}}));
    const auto buttons = log.ofType(kButtonEvent);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0].index, 34u);
}

TEST_P(SmallKeyboard, AShortReportLeavesTheDetectorsAndTheRootKey) {
    auto device = openDevice();
    log.take();
    auto report = controlReport();
    report[5] = 0x04;
    // Byte 5 with the pedal bit is still there, yet the pedal value stays 0: the flag handler
    // takes nothing from a report that lacks its last byte, while the button decoding goes on.
    report.resize(report.size() - 1); // without the root key byte
    feed(*device, report);
    EXPECT_TRUE(log.ofType(kValueChangedEvent).empty());
    EXPECT_EQ(log.ofType(kButtonEvent).size(), 1u) << "the buttons still decode";
    EXPECT_EQ(value(*device, kPdl), 0u);
}

TEST_P(SmallKeyboard, ModeReportsAndThePedalMode) {
    auto device = openDevice();
    EXPECT_EQ(value(*device, kPdlM), GetParam().pedalModeAfterOpen) << "after the reset of the open";
    ASSERT_TRUE(device->setDeviceMode(FourCC::App));
    ASSERT_TRUE(device->setDeviceMode(FourCC::MIDI));
    // An unknown mode is refused without a report, so the list below holds just the two accepted
    // ones.
    EXPECT_FALSE(device->setDeviceMode(makeFourCC('X', 'X', 'X', 'X')));
    EXPECT_EQ(outputsOf(*unit, 0xA0, 3), (std::vector<std::vector<uint8_t>>{{0xA0, 0x03, 0x04}, {0xA0, 0x07, 0x00}}));

    EXPECT_TRUE(device->setValueU(kPdlM, 4)) << "bits 0-1 zero: ignored, still known";
    // Mode 1 differs from the start mode of both models (3 and 0), so this call is a real change
    // on each.
    EXPECT_TRUE(device->setValueU(kPdlM, 1));
    EXPECT_TRUE(device->setValueU(kPdlM, 1)) << "the same mode sends nothing";
    std::vector<uint8_t> expected = {0xF4, 0x22, 0x00, 0x03, 0x01};
    expected.resize(33, 0);
    // One report for three calls: neither the ignored 4 nor the repeated 1 went out.
    EXPECT_EQ(outputsOf(*unit, 0xF4, 33), (std::vector<std::vector<uint8_t>>{expected}));
    EXPECT_EQ(value(*device, kPdlM), 1u);
    // Writing a read-only value returns true because the value is known, but it changes nothing,
    // as the key count below shows.
    for (const uint32_t readOnly : {FourCC::Keys, kPdl, kRKey}) {
        EXPECT_TRUE(device->setValueU(readOnly, 7));
    }
    EXPECT_EQ(value(*device, FourCC::Keys), uint32_t(device->keyCount()));
    EXPECT_FALSE(device->setValueU(makeFourCC('L', 'E', 'D', '1'), 7)) << "not a value of these keyboards";
}

// The common command report of the framework, with these keyboards' reports.
TEST_P(SmallKeyboard, ControlModeReports) {
    auto device = openDevice();
    ASSERT_TRUE(device->setControlMode(16, 5, 0));
    // The last argument selects the command byte: 0 gives 0x14 and 1 gives 0x10, each followed by
    // the control and that argument.
    ASSERT_TRUE(device->setControlMode(16, 5, 1));
    EXPECT_FALSE(device->setControlMode(4, 5, 1));
    auto padded = [](std::vector<uint8_t> bytes) {
        bytes.resize(33, 0);
        return bytes;
    };
    EXPECT_EQ(outputsOf(*unit, 0xF4, 33),
              (std::vector<std::vector<uint8_t>>{padded({0xF4, 0x14, 5, 0}), padded({0xF4, 0x10, 5, 1})}));
}

TEST_P(SmallKeyboard, LEDsGoOutAsReport0x80AndAFailedWriteIsSentAgain) {
    auto device = openDevice();
    ASSERT_TRUE(device->flush(false)) << "dirty after construction";
    // 22 bytes are the id and 21 LEDs, so LED n sits in byte n + 1: LED 20 in byte 21, LED 0 in
    // byte 1.
    ASSERT_EQ(outputsOf(*unit, 0x80, 22).size(), 1u);
    EXPECT_FALSE(device->flush(false)) << "nothing changed";
    device->setLED(20, 0x7D);
    failWrites = true;
    // False also means "nothing to send", so this result alone does not prove the failure was
    // noticed. The successful flush after it does, since the LEDs must have stayed dirty.
    EXPECT_FALSE(device->flush(false));
    failWrites = false;
    ASSERT_TRUE(device->flush(false)) << "the failed write is tried again";
    const auto sent = outputsOf(*unit, 0x80, 22);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back()[21], 0x7D);
    EXPECT_EQ(sent.back()[1], 124) << "the other LEDs as constructed";
    EXPECT_TRUE(device->flush(true)) << "forced";
}

TEST_P(SmallKeyboard, LEDTable) {
    auto device = openDevice();
    Interfaces::LEDInfo info;
    ASSERT_TRUE(device->getLEDIndex(Interfaces::kButtonElement, 20, info));
    EXPECT_EQ(info.index, 20u);
    EXPECT_EQ(info.kind, Interfaces::kMonoLED);
    EXPECT_FALSE(device->getLEDIndex(Interfaces::kButtonElement, 21, info));
    EXPECT_FALSE(device->getLEDIndex(Interfaces::kEncoderElement, 0, info));
    info = {};
    info.index = 21;
    EXPECT_FALSE(device->getLEDRange(info));
}

TEST_P(SmallKeyboard, UserDataOfTheFamilyIsTakenAndWrittenBackAsVersionOne) {
    auto data = userDataReport(family() | 0, 0x55); // version 0
    data[5] = 0x02;                                 // pedal mode 2
    auto device = openDevice(0, data);
    EXPECT_EQ(value(*device, kPdlM), 2u);
    // Setting this value triggers the write of the user data. The pedal mode is unchanged, so the
    // old version number alone is enough to make the block count as changed.
    ASSERT_TRUE(device->setValueU(FourCC::FUsr, 1));
    const auto written = featureWrites(*unit, 0xD0);
    ASSERT_EQ(written.size(), 1u);
    auto expected = data;
    expected[1] = 1; // the version
    EXPECT_EQ(written[0], expected) << "the other bytes as read";
}

TEST_P(SmallKeyboard, APedalModeByteWithoutAModeReadsAsThree) {
    auto data = userDataReport(family() | 1);
    // Bits 0-1 are zero, as in the value 4 that setValueU ignores. On the M, which starts with
    // mode 0, the result 3 shows that the byte was really evaluated.
    data[5] = 0x04;
    auto device = openDevice(0, data);
    EXPECT_EQ(value(*device, kPdlM), 3u);
}

TEST_P(SmallKeyboard, AnUnchangedWriteOnlyTraces) {
    TraceCapture trace({GetParam().name == "A" ? "PlenaraDirixA" : "PlenaraDirixM"});
    auto data = userDataReport(family() | 1, 0);
    data[5] = 2;
    auto device = openDevice(0, data);
    EXPECT_FALSE(device->writeUserData());
    EXPECT_TRUE(featureWrites(*unit, 0xD0).empty());
    EXPECT_NE(trace.text().find("User data not written because there weren't any changes"), std::string::npos);
}

struct ForeignCase {
    std::string name;
    // Two short forms are expanded in the loop: one byte stands for a block filled up with 0xFF,
    // and an empty block makes the feature read fail.
    std::vector<uint8_t> block;
    bool traced;
    // Whether writeUserData may replace what the unit holds: an erased block may be overwritten, a
    // foreign or unreadable one is left alone.
    bool writable;
};

TEST_P(SmallKeyboard, ForeignErasedAndUnreadableUserData) {
    const std::string channel = GetParam().name == "A" ? "PlenaraDirixA" : "PlenaraDirixM";
    auto foreign = userDataReport(uint32_t(Product::kPlenaraDirixS49MK2) << 16 | 1, 0);
    // Neither model starts with mode 2, so a block taken over by mistake would show in the pedal
    // mode.
    foreign[5] = 2;
    const ForeignCase cases[] = {{"foreign", foreign, true, false},
                                 {"erased", std::vector<uint8_t>(1, 0xD0), false, true},
                                 {"unreadable", {}, true, false}};
    for (const ForeignCase& c : cases) {
        SCOPED_TRACE(c.name);
        TraceCapture trace({channel.c_str()});
        auto block = c.block;
        if (block.size() == 1) {
            block.resize(33, 0xFF);
        }
        failFeatureReads = block.empty();
        auto device = openDevice(0, block);
        // Reads work again before writeUserData is called, so its refusal comes from what the open
        // found.
        failFeatureReads = false;
        EXPECT_EQ(value(*device, kPdlM), GetParam().pedalModeAfterOpen) << "nothing taken over";
        const std::string text = trace.text();
        const bool tracedForeign = text.find("Invalid user data ID") != std::string::npos;
        const bool tracedError = text.find("Error reading user data from device") != std::string::npos;
        EXPECT_EQ(tracedForeign || tracedError, c.traced) << text;
        EXPECT_EQ(device->writeUserData(), c.writable);
        const auto written = featureWrites(*unit, 0xD0);
        EXPECT_EQ(written.size(), c.writable ? 1u : 0u);
        if (c.writable && !written.empty()) {
            EXPECT_EQ(written[0][1], 1);
            // Bytes 3 and 4 hold the product half of the ID, low byte first; bytes 1 and 2 before
            // them hold the version.
            EXPECT_EQ(written[0][3] | written[0][4] << 8, family() >> 16);
        }
        // Each round plugs a unit of its own into the shared bus, so the old one has to be gone
        // before the next.
        device->close();
        m_bus->unplug(unit->description().path);
    }
}

TEST_P(SmallKeyboard, AFailedWriteKeepsTheBytesForTheNextTry) {
    auto device = openDevice(0, userDataReport(family() | 1, 0));
    ASSERT_TRUE(device->setValueU(kPdlM, 2));
    failFeatureWrites = true;
    EXPECT_FALSE(device->writeUserData());
    failFeatureWrites = false;
    // The failed attempt must not mark the data as saved, otherwise this call would return false
    // as an unchanged write does.
    EXPECT_TRUE(device->writeUserData()) << "still a change";
}

INSTANTIATE_TEST_SUITE_P(Keyboards, SmallKeyboard, ::testing::Values(kA, kM),
                         [](const auto& info) { return info.param.name; });

TEST(SmallKeyboardKeys, TheAKeyCountFollowsTheProductTheMsNot) {
    struct Case {
        uint16_t product;
        bool m;
        // The key count of a device that has been constructed but not opened.
        uint32_t before;
        uint32_t after;
    };
    const Case cases[] = {{Product::kPlenaraDirixA25, false, 49, 25},
                          {Product::kPlenaraDirixA49, false, 49, 49},
                          {Product::kPlenaraDirixA61, false, 49, 61},
                          {Product::kPlenaraDirixM, true, 32, 32},
                          {Product::kPlenaraDirixA25, true, 32, 32}};
    // This test has no fixture, so it installs its own simulated bus for as long as the scope
    // lives.
    auto bus = std::make_shared<Platform::SimulatedBus>();
    Platform::ScopedDeviceBackend scope(bus);
    for (const Case& c : cases) {
        std::unique_ptr<SmallKeyboardDevice> device;
        if (c.m) {
            device = std::make_unique<DirixM::Device>();
        } else {
            device = std::make_unique<DirixA::Device>();
        }
        uint32_t keys = 0;
        ASSERT_TRUE(device->getValueU(FourCC::Keys, keys));
        EXPECT_EQ(keys, c.before);
        // The descriptor follows the device class and not the product, so the last case can open
        // the M class on an A25 product and still find 32 keys.
        auto unit = std::make_shared<SimulatedDevice>(modelDevice(c.product, descriptorFor(c.m ? kM : kA)));
        ASSERT_TRUE(bus->plug(unit));
        ASSERT_TRUE(device->open(unit->description().path));
        ASSERT_TRUE(device->getValueU(FourCC::Keys, keys));
        EXPECT_EQ(keys, c.after) << c.product;
        device->close();
        bus->unplug(unit->description().path);
    }
}

} // namespace
} // namespace OV::QHL2::Testing
