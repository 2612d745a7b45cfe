/*
 * Runs a keyboard device object against a simulated device and checks three things: what it reads
 * when it opens, which events and values it makes of input reports, and which output and feature
 * reports its setters send. The fixture's open() stores the feature reports first and opens the
 * device afterwards, while feed() hands an input report straight to the device object. The tests
 * then look at the event log, the device's values or the recorded writes. Several of them compare
 * the number of writes, so a setter that sends once too often fails just like one that sends
 * nothing.
 */
#include "OV/TestSupport/Devices/DisplayTestSupport.h"
#include "OV/TestSupport/Devices/ModelTestSupport.h"

#include "devices/PlenaraKeyboardDevice.h"

namespace OV::QHL2::Testing {
namespace {

namespace Keyboard = Plenara::DirixMK1;
namespace Product = DeviceIds::Product;

// The lengths leave out the id byte: input report 1 is listed with 37 bytes, and the tests build
// it with 38. Output report 0x80 has room for 25 LEDs, 0 to 24, so LED 25 is the first one in
// 0x82.
std::vector<uint8_t> keyboardDescriptor() {
    return descriptorOf({{ReportKind::Input, 1, 37},
                         {ReportKind::Input, 15, 1},
                         {ReportKind::Input, 32, 4},
                         {ReportKind::Output, 0x80, 25},
                         {ReportKind::Output, 0x82, 255},
                         {ReportKind::Output, 0xA0, 2},
                         {ReportKind::Output, 0xF3, 2},
                         {ReportKind::Output, 0xF4, 2},
                         {ReportKind::Output, 0xF5, 4},
                         {ReportKind::Feature, 0xD0, 32},
                         {ReportKind::Feature, 0xD8, 32}});
}

// 0xD0 or 0xD8 with the id in bytes 1-4 and the rest filled.
std::vector<uint8_t> dataReport(uint8_t reportId, uint32_t id, uint8_t fill = 0) {
    std::vector<uint8_t> bytes(33, fill);
    bytes[0] = reportId;
    for (int i = 0; i < 4; ++i) {
        // Low byte first: id 0x12340001 gives the bytes 01 00 34 12. The product in the upper half
        // lands in bytes 3 and 4, the version in byte 1.
        bytes[1 + i] = uint8_t(id >> (8 * i));
    }
    return bytes;
}

// The low 16 bits stay free for the version, so kFamily | 2 is the id of a version 2 record of the
// 49-key model.
constexpr uint32_t kFamily = uint32_t(Product::kPlenaraDirixS49MK1) << 16;

// The default firmware 0x0102 is 258 in decimal, which is above the 71 the pedal cases use as
// their newer firmware. With userData left empty no 0xD0 report is stored before the open.
struct KeyboardSetup {
    uint16_t product = Product::kPlenaraDirixS49MK1;
    uint16_t firmware = 0x0102;
    uint8_t hardwareRevision = 3; // factory data byte 17
    std::vector<uint8_t> userData = {};
};

class KeyboardTest : public ModelFixture {
protected:
    // Returns the simulated device, from which the tests read what was sent. A failing open is
    // reported with EXPECT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    std::shared_ptr<SimulatedDevice> open(Keyboard::Device& device, const KeyboardSetup& setup = {}) {
        auto d = modelDevice(setup.product, keyboardDescriptor(), "KB-1");
        d.revision = setup.firmware;
        auto simulated = plugModel(d);
        auto factory = dataReport(0xD8, uint32_t(setup.product) << 16);
        factory[17] = setup.hardwareRevision;
        // Both feature reports have to be in place before device.open(), since that is when they
        // are read. The factory id names the same product as the plugged device; with another
        // product the hardware revision would stay 0.
        simulated->setFeatureReport(factory);
        if (!setup.userData.empty()) {
            simulated->setFeatureReport(setup.userData);
        }
        EXPECT_TRUE(device.open(simulated->description().path));
        return simulated;
    }
    static void feed(Keyboard::Device& device, std::vector<uint8_t> report) {
        // The first byte becomes the report id and the rest the payload, so the vector must not be
        // empty. A lone {15} gives a payload of length 0. The bus is bypassed, and the tests read
        // the log right after the call.
        device.processReport(HIDReport(report[0], report.data() + 1, report.size() - 1), 0);
    }
    static uint32_t value(Keyboard::Device& device, uint32_t id) {
        // A start value no test expects, so a getter that returns true without storing a result is
        // noticed.
        uint32_t result = 0xDEAD;
        EXPECT_TRUE(device.getValueU(id, result));
        return result;
    }
};

TEST_F(KeyboardTest, KeyCountComesFromTheProduct) {
    const std::pair<uint16_t, uint32_t> cases[] = {{Product::kPlenaraDirixS25MK1, 25},
                                                   {Product::kPlenaraDirixS49MK1, 49},
                                                   {Product::kPlenaraDirixS61MK1, 61},
                                                   {Product::kPlenaraDirixS88MK1, 88},
                                                   {Product::kPlenaraDirixS49MK2, 49}};
    for (const auto& [product, keys] : cases) {
        Keyboard::Device device;
        // Before the open the device does not know its product and answers 49, whichever model is
        // plugged in later.
        EXPECT_EQ(value(device, FourCC::Keys), 49u) << "before the open";
        auto simulated = open(device, {.product = product});
        EXPECT_EQ(value(device, FourCC::Keys), keys) << product;
        device.close();
        // Each pass plugs in another product under the same serial, so the previous one has to
        // leave the bus first.
        m_bus->unplug(simulated->description().path);
    }
}

// The keyboard's one screen belongs to its device object. Its format 9 is no picture format: a picture write
// answers false and writes nothing.
TEST_F(KeyboardTest, TheScreenIsTheDevicesOwnAndTakesNoPictures) {
    Keyboard::Device device;
    Interfaces::LCDDisplay* screen = device.getLCDDisplay();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getDisplayCount(), 1u);
    EXPECT_EQ(screen->getPixelFormat(), 9u);
    auto simulated = open(device);
    // The open may already have sent reports, so the picture write is judged by the difference
    // from this count.
    const size_t before = outputReports(*simulated).size();
    EXPECT_FALSE(screen->sendPicture(0, *filledPicture(72, 3, 0xFFFFFFFF), 0, nullptr));
    EXPECT_EQ(outputReports(*simulated).size(), before);
}

struct RootKeyCase {
    std::string name;
    uint16_t product;
    // Signed, because the 88-key model takes keys below 0. The lowest one accepted in the cases is
    // -3.
    int8_t key;
    bool accepted;
};

class KeyboardRootKey : public KeyboardTest, public ::testing::WithParamInterface<RootKeyCase> {};

TEST_P(KeyboardRootKey, AcceptsOctavesOrAnyKeyOn88Keys) {
    const auto& c = GetParam();
    Keyboard::Device device;
    EventLog log;
    device.setEventCallback(log.callback());
    open(device, {.product = c.product});
    // Drops what the open itself logged, so that the events below come from the fed report alone.
    log.take();
    auto report = zeroReport(1, 38);
    // Index 0 is the id, so this is payload byte 36, the last of the 37 in report 1.
    report[1 + 36] = uint8_t(c.key);
    feed(device, report);
    const auto values = log.ofType(kValueChangedEvent);
    if (c.accepted) {
        // The key is sign-extended on its way into the event: -3 travels as byte 0xFD and has to
        // arrive as 0xFFFFFFFD. A plain widening of the byte would give 253.
        EXPECT_EQ(keys(values),
                  (std::vector<EventKey>{{kValueChangedEvent, Keyboard::kRKey, uint32_t(int32_t(c.key))}}));
        EXPECT_EQ(int32_t(value(device, Keyboard::kRKey)), c.key);
    } else {
        EXPECT_TRUE(values.empty());
        // A refused key leaves the start value 48 in place, besides raising no event.
        EXPECT_EQ(value(device, Keyboard::kRKey), 48u);
    }
}

// With 61 keys 0, 12 and 24 pass, while 5 is no multiple of 12 and -12 is one but lies below 0.
// With 88 keys 5 passes, and -3 and -4 mark the two sides of the lower limit.
INSTANTIATE_TEST_SUITE_P(Keys, KeyboardRootKey,
                         ::testing::Values(RootKeyCase{"Keys61Rejects5", Product::kPlenaraDirixS61MK1, 5, false},
                                           RootKeyCase{"Keys61RejectsMinus12", Product::kPlenaraDirixS61MK1, -12,
                                                       false},
                                           RootKeyCase{"Keys61Accepts0", Product::kPlenaraDirixS61MK1, 0, true},
                                           RootKeyCase{"Keys61Accepts12", Product::kPlenaraDirixS61MK1, 12, true},
                                           RootKeyCase{"Keys61Accepts24", Product::kPlenaraDirixS61MK1, 24, true},
                                           RootKeyCase{"Keys88Accepts5", Product::kPlenaraDirixS88MK1, 5, true},
                                           RootKeyCase{"Keys88AcceptsMinus3", Product::kPlenaraDirixS88MK1, -3, true},
                                           RootKeyCase{"Keys88RejectsMinus4", Product::kPlenaraDirixS88MK1, -4, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(KeyboardTest, DetectBitsAndErpPageBecomeValueEvents) {
    Keyboard::Device device;
    EventLog log;
    device.setEventCallback(log.callback());
    open(device);
    log.take();
    auto report = zeroReport(1, 38);
    // 48 is the root key the device starts with, so this byte adds no event of its own. A 0 left
    // here could be taken as a new root key.
    report[1 + 36] = 48;
    // 0x18 sets bits 3 and 4 of payload byte 4, and each becomes a value event of 1.
    report[1 + 4] = 0x18;
    feed(device, report);
    EXPECT_EQ(keys(log.ofType(kValueChangedEvent)), (std::vector<EventKey>{{kValueChangedEvent, Keyboard::kFS01, 1},
                                                                           {kValueChangedEvent, Keyboard::kPdl1, 1}}));
    EXPECT_EQ(value(device, Keyboard::kFS01), 1u);
    log.take();
    feed(device, {15, 3});
    feed(device, {15, 3});
    feed(device, {32, 1, 2, 3, 4});
    feed(device, {15});
    EXPECT_EQ(keys(log.take()), (std::vector<EventKey>{{kValueChangedEvent, Keyboard::kCPag, 3}}))
        << "a page change once, report 32 and an empty report 15 dropped";
    EXPECT_EQ(value(device, Keyboard::kCPag), 3u);
}

TEST_F(KeyboardTest, TouchSettingsAreLimitedAndWrittenOnlyWhenChanged) {
    Keyboard::Device device;
    auto simulated = open(device);
    EXPECT_EQ(value(device, Keyboard::kETSn), 5u) << "not set reads 5";
    // The setter compares with the value that is read back, not with whether one was ever set, so
    // 5 causes no write.
    EXPECT_TRUE(device.setValueU(Keyboard::kETSn, 5));
    EXPECT_TRUE(features(*simulated).empty()) << "5 equals the unset default";
    // The range is 1 to 10: 0 is raised to 1 here, and 50 is lowered to 10 further down. Both
    // calls still return true.
    EXPECT_TRUE(device.setValueU(Keyboard::kETSn, 0));
    EXPECT_EQ(value(device, Keyboard::kETSn), 1u);
    ASSERT_EQ(features(*simulated).size(), 1u);
    EXPECT_EQ(features(*simulated)[0].at(11), 1) << "ETSn in byte 11";
    EXPECT_TRUE(device.setValueU(Keyboard::kTSSn, 50));
    EXPECT_EQ(value(device, Keyboard::kTSSn), 10u);
    ASSERT_EQ(features(*simulated).size(), 2u);
    const auto written = features(*simulated)[1];
    // The record is written whole even though none was stored: version 1, the product low byte
    // first, unit 0, brightness bytes 127 and 0, then TSSn 10 in byte 10 and ETSn 1 in byte 11.
    // The earlier ETSn is sent again with the new TSSn.
    EXPECT_EQ(prefix(written, 14),
              (std::vector<uint8_t>{0xD0, 1, 0, uint8_t(Product::kPlenaraDirixS49MK1 & 0xFF),
                                    uint8_t(Product::kPlenaraDirixS49MK1 >> 8), 0, 127, 0, 100, 0xFF, 10, 1, 0, 0}));
}

struct PedalCase {
    std::string name;
    uint16_t product;
    uint16_t firmware;
    uint32_t valueId;
    uint32_t expectedBit;
    bool pedalReport;   // an 0xF5 report goes out
    bool userDataWrite; // the user data is written instead
};

class KeyboardPedals : public KeyboardTest, public ::testing::WithParamInterface<PedalCase> {};

TEST_P(KeyboardPedals, BitsAndTheirReports) {
    const auto& c = GetParam();
    Keyboard::Device device;
    auto simulated = open(device, {.product = c.product, .firmware = c.firmware});
    // The setter answers true even where the model lacks the pedal; that the bit was not taken
    // shows only in the value read back.
    EXPECT_TRUE(device.setValueU(c.valueId, 1));
    EXPECT_EQ(value(device, c.valueId), c.expectedBit);
    // Counted from the plug-in without a baseline, so a report 0xF5 or a user data write during
    // the open would fail these checks as well.
    EXPECT_EQ(outputs(*simulated, 0xF5).size(), c.pedalReport ? 1u : 0u);
    EXPECT_EQ(features(*simulated).size(), c.userDataWrite ? 1u : 0u);
}

// The FS bits are taken on 88 keys and stay 0 on 49 and 61. For Pdl2 the firmware picks the way
// out: 71 sends report 0xF5, 70 stores the bit in the user data instead.
INSTANTIATE_TEST_SUITE_P(
    Values, KeyboardPedals,
    ::testing::Values(
        PedalCase{"FS02On49KeysStays0", Product::kPlenaraDirixS49MK1, 0x102, Keyboard::kFS02, 0, false, false},
        PedalCase{"FS02On88KeysSendsSettings", Product::kPlenaraDirixS88MK1, 0x102, Keyboard::kFS02, 1, true, false},
        PedalCase{"FS0COn88Keys", Product::kPlenaraDirixS88MK1, 0x102, Keyboard::kFS0C, 1, true, false},
        PedalCase{"FS0POn61KeysStays0", Product::kPlenaraDirixS61MK1, 0x102, Keyboard::kFS0P, 0, false, false},
        PedalCase{"PdlPSendsSettings", Product::kPlenaraDirixS49MK1, 0x102, Keyboard::kPdlP, 1, true, false},
        PedalCase{"Pdl2NewFirmwareSendsSettings", Product::kPlenaraDirixS49MK1, 71, Keyboard::kPdl2, 1, true, false},
        PedalCase{"Pdl2OldFirmwareWritesUserData", Product::kPlenaraDirixS49MK1, 70, Keyboard::kPdl2, 1, false, true}),
    [](const auto& info) { return info.param.name; });

TEST_F(KeyboardTest, PedalVersionFollowsFirmwareAndHardware) {
    struct Case {
        uint16_t firmware;
        uint8_t hardware;
        uint32_t expected;
    };
    // Version 3 needs both conditions: firmware 71 with hardware 2 stays at 2, and so does
    // firmware 68 with hardware 3. Firmware 60 gives 1.
    for (const Case c : {Case{60, 3, 1}, Case{68, 3, 2}, Case{71, 2, 2}, Case{71, 3, 3}}) {
        Keyboard::Device device;
        auto simulated = open(device, {.firmware = c.firmware, .hardwareRevision = c.hardware});
        EXPECT_EQ(value(device, Keyboard::kPdlV), c.expected) << c.firmware << "/" << int(c.hardware);
        uint32_t revision = 0;
        EXPECT_TRUE(device.getHardwareRevision(revision));
        EXPECT_EQ(revision, c.hardware);
        device.close();
        m_bus->unplug(simulated->description().path);
    }
}

TEST_F(KeyboardTest, LEDLevelsSendTheBrightnessReportAndFlushThroughTheModel) {
    Keyboard::Device device;
    auto simulated = open(device);
    EXPECT_EQ(value(device, Keyboard::kLED1), 127u);
    EXPECT_EQ(value(device, Keyboard::kLED0), 20u);
    auto& leds = *device.getLEDsV1();
    // Bit 7 marks a level and the low seven bits hold it: 0xC8 is 0x80 + 72. Without bit 7, as in
    // the 100 for LED 24, the byte is sent unchanged.
    leds.setLED(0, 0xC8);  // level 72
    leds.setLED(24, 100);  // plain
    leds.setLED(25, 0xFF); // the first key LED, 100 %
    // No flush is called in this test, so the LED reports checked below have to go out as a result
    // of these value changes.
    EXPECT_TRUE(device.setValueU(Keyboard::kLED1, 100));
    EXPECT_TRUE(device.setValueU(Keyboard::kLED0, 0));
    const auto brightness = outputs(*simulated, 0xF3);
    ASSERT_EQ(brightness.size(), 2u);
    // The report uses a scale up to 127: 100 becomes 127 and 0 stays 0.
    EXPECT_EQ(prefix(brightness.back(), 3), (std::vector<uint8_t>{0xF3, 127, 0}));
    const auto r80 = outputs(*simulated, 0x80);
    ASSERT_FALSE(r80.empty());
    // Level 72 on a 100 scale, spread over the range 0 to 127, is 72 * 127 / 100 = 91.44, sent as
    // 91.
    EXPECT_EQ(prefix(r80.back(), 26)[1], 91);
    EXPECT_EQ(r80.back()[25], 100);
    const auto r82 = outputs(*simulated, 0x82);
    ASSERT_FALSE(r82.empty());
    EXPECT_EQ(r82.back()[1], 127);
    EXPECT_TRUE(device.setValueU(Keyboard::kLED1, 250));
    EXPECT_EQ(value(device, Keyboard::kLED1), 100u) << "limited to 100: unchanged";
    EXPECT_EQ(outputs(*simulated, 0xF3).size(), 2u);
}

TEST_F(KeyboardTest, FlushWithoutChangeSendsNothingEvenForcedUntilMIDIMode) {
    Keyboard::Device device;
    auto simulated = open(device);
    auto& leds = *device.getLEDsV1();
    ASSERT_TRUE(leds.flush(false));
    const size_t after = outputs(*simulated).size();
    // One report 0x80 and one 0x82; the open has sent no output report before them.
    EXPECT_EQ(after, 2u);
    EXPECT_TRUE(leds.flush(true));
    EXPECT_EQ(outputs(*simulated).size(), after) << "every report equals its copy";
    EXPECT_TRUE(device.setDeviceMode(FourCC::MIDI));
    EXPECT_EQ(prefix(outputs(*simulated, 0xA0).back(), 3), (std::vector<uint8_t>{0xA0, 0xD9, 0x00}));
    // No LED has changed since the first flush, yet both reports are out a second time by now:
    // after the switch to MIDI mode the kept copies no longer hold them back.
    leds.flush(true);
    EXPECT_EQ(outputs(*simulated, 0x80).size(), 2u);
    EXPECT_EQ(outputs(*simulated, 0x82).size(), 2u);
    EXPECT_TRUE(device.setDeviceMode(FourCC::App));
    EXPECT_EQ(prefix(outputs(*simulated, 0xA0).back(), 3), (std::vector<uint8_t>{0xA0, 0x00, 0x00}));
}

TEST_F(KeyboardTest, ControlModeReports) {
    Keyboard::Device device;
    auto simulated = open(device);
    struct Case {
        uint32_t kind, index, mode;
        // The second byte of the 0xF4 report, or -1 when the call has to be refused.
        int code;
    };
    // Kinds 1 and 3 go out 16 higher, as 17 and 19, while 21 and 22 go out as they are. The
    // refused cases change one thing at a time: kind 2, index 2, mode 1 and kind 16.
    for (const Case c : {Case{1, 0, 3, 17}, Case{3, 1, 3, 19}, Case{21, 0, 3, 21}, Case{22, 1, 3, 22},
                         Case{2, 0, 3, -1}, Case{1, 2, 3, -1}, Case{1, 0, 1, -1}, Case{16, 0, 3, -1}}) {
        const size_t before = outputs(*simulated, 0xF4).size();
        EXPECT_EQ(device.setControlMode(c.kind, c.index, c.mode), c.code >= 0) << c.kind;
        const auto sent = outputs(*simulated, 0xF4);
        if (c.code < 0) {
            EXPECT_EQ(sent.size(), before);
        } else {
            ASSERT_EQ(sent.size(), before + 1);
            EXPECT_EQ(prefix(sent.back(), 3), (std::vector<uint8_t>{0xF4, uint8_t(c.code), uint8_t(c.index)}));
        }
    }
}

TEST_F(KeyboardTest, UserDataVersion0KeepsPedalBitsAndIsRewrittenAsVersion1) {
    // The fill of 0 matters for byte 8: the 100 found there after the write cannot have come from
    // the stored record.
    auto stored = dataReport(0xD0, kFamily | 0, 0);
    stored[5] = 2;   // unit
    stored[6] = 127; // on brightness
    stored[7] = 0;   // dim brightness
    stored[10] = 7;  // TSSn
    stored[11] = 0;  // ETSn outside 1-10: stays unset
    stored[12] = 3;  // pedal bits: ignored with version 0
    Keyboard::Device device;
    auto simulated = open(device, {.userData = stored});
    uint8_t unit = 0;
    device.getUnitNumber(unit);
    EXPECT_EQ(unit, 2);
    EXPECT_EQ(value(device, Keyboard::kTSSn), 7u);
    EXPECT_EQ(value(device, Keyboard::kETSn), 5u);
    EXPECT_EQ(value(device, Keyboard::kPdl2), 0u);
    // The stored 127 is converted back to the 100 scale, the reverse of what the brightness report
    // does.
    EXPECT_EQ(value(device, Keyboard::kLED1), 100u) << "set from the brightness bytes";
    EXPECT_EQ(value(device, Keyboard::kLED0), 0u);
    // Setting FUsr writes the user data although no setting was changed.
    EXPECT_TRUE(device.setValueU(FourCC::FUsr, 1));
    ASSERT_EQ(features(*simulated).size(), 1u);
    EXPECT_EQ(features(*simulated)[0].at(1), 1) << "version 1";
    EXPECT_EQ(features(*simulated)[0].at(8), 100);
}

TEST_F(KeyboardTest, UnitNumberChangeWritesTheWholeRecord) {
    // The fill 0x44 marks the bytes the device has no setting for, so a write that lost them would
    // show. Version 2 must survive too; only version 0 is raised to 1.
    auto stored = dataReport(0xD0, kFamily | 2, 0x44);
    stored[5] = 1;
    stored[6] = 127; // on brightness
    stored[7] = 0;   // dim brightness
    stored[10] = 3;  // TSSn
    stored[11] = 4;  // ETSn
    stored[12] = 3;  // pedal bits
    stored[13] = 7;  // footswitch bits: written as 0 below 88 keys
    Keyboard::Device device;
    auto simulated = open(device, {.userData = stored});
    // Units above 3 are refused, and setting the present unit also answers false. Neither may
    // write.
    EXPECT_FALSE(device.setUnitNumber(4));
    EXPECT_FALSE(device.setUnitNumber(1)) << "unchanged";
    EXPECT_TRUE(features(*simulated).empty());
    EXPECT_TRUE(device.setUnitNumber(3));
    ASSERT_EQ(features(*simulated).size(), 1u);
    auto expected = stored;
    expected[5] = 3;
    expected[8] = 100;
    expected[13] = 0;
    EXPECT_EQ(features(*simulated)[0], expected) << "bytes 9 and 14-32 kept as read";
}

TEST_F(KeyboardTest, ForeignFactoryDataLeavesTheRevisionAt0) {
    auto d = modelDevice(Product::kPlenaraDirixS49MK1, keyboardDescriptor());
    auto simulated = plugModel(d);
    // The record names the 61-key model while the 49-key one is plugged in, so its revision 9 must
    // not be taken over.
    auto factory = dataReport(0xD8, uint32_t(Product::kPlenaraDirixS61MK1) << 16);
    factory[17] = 9;
    simulated->setFeatureReport(factory);
    Keyboard::Device device;
    ASSERT_TRUE(device.open(simulated->description().path));
    // Starts at 7 so that the 0 has to come from the device.
    uint32_t revision = 7;
    device.getHardwareRevision(revision);
    EXPECT_EQ(revision, 0u);
}

} // namespace
} // namespace OV::QHL2::Testing
