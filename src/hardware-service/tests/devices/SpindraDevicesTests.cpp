/*
 * Tests four controller models on a simulated bus: a set of checks run for each model from one
 * table, then the LED maps, meters, switches, user data and screens that differ between them.
 * Input reports either travel through the simulated device, where a test has to wait for the
 * events, or go directly into processReport(). Outgoing data is read back from the writes the
 * simulated device recorded. LED bytes are held in the device object, so the map and meter tests
 * work without opening anything, and flush() turns those bytes into reports.
 */
#include "OV/TestSupport/Devices/DisplayTestSupport.h"
#include "OV/TestSupport/Devices/ModelTestSupport.h"
#include "OV/TestSupport/Devices/TraceCapture.h"

#include "devices/SpindraDevices.h"

#include "OV/QHL2/MessageCodes.h"

namespace OV::QHL2::Testing {
namespace {

using namespace std::chrono_literals;
namespace S2MK3 = Spindra::DirixS2MK3;
namespace S3 = Spindra::DirixS3;
namespace S4MK3 = Spindra::DirixS4MK3;
namespace X1MK3 = Spindra::DirixX1MK3;

std::vector<uint8_t> s2mk3Descriptor() {
    // Lengths without the id byte: the 19 and 38 here are read as 20 and 39 at the open. The 61
    // bytes of report 0x80 hold one byte for each LED.
    return descriptorOf({{ReportKind::Input, 1, 19}, {ReportKind::Input, 2, 38}, {ReportKind::Output, 0x80, 61}});
}
std::vector<uint8_t> s3Descriptor() {
    // The two LED reports split the 160 LEDs: 82 in 0x80, LEDs 0 to 81, and the other 78 in 0x81.
    return descriptorOf({{ReportKind::Input, 1, 21},
                         {ReportKind::Input, 2, 62},
                         {ReportKind::Output, 0x80, 82},
                         {ReportKind::Output, 0x81, 78},
                         {ReportKind::Output, 0xF4, 32}});
}
std::vector<uint8_t> s4mk3Descriptor() {
    // 94 + 78 bytes cover LEDs 0 to 171 of the 180 this model counts; the last eight have no place
    // in a report.
    return descriptorOf({{ReportKind::Input, 1, 25},
                         {ReportKind::Input, 2, 78},
                         {ReportKind::Input, 4, 8},
                         {ReportKind::Output, 0x80, 94},
                         {ReportKind::Output, 0x81, 78}});
}
// A V4 AD3 whose screens look for their bulk interface without the half-second wait between the two lookups.
std::shared_ptr<S4MK3::Device> makeV4AD3() {
    auto device = std::make_shared<S4MK3::Device>();
    // Must be replaced before the device opens, because the lookup happens during the open.
    device->bulkDisplay().setWait([](std::chrono::milliseconds) {});
    return device;
}

std::vector<uint8_t> x1mk3Descriptor() {
    return descriptorOf({{ReportKind::Input, 1, 24},
                         {ReportKind::Output, 0x80, 49},
                         {ReportKind::Output, 0xA0, 2},
                         {ReportKind::Feature, 0xD0, 32}});
}

// ------------------------------------------------------------------------------------------------------------
// What every model reads at open, and how it dispatches a report with every control of report 1 changed.

struct ModelCase {
    std::string name;
    // A factory, not a device, so that every test starts with a new object and no state passes
    // from one test to the next.
    std::function<std::shared_ptr<ControllerDevice>()> make;
    uint16_t productId;
    std::function<std::vector<uint8_t>()> descriptor;
    // In the order the reads must happen. The lengths include the id byte, one more than in the
    // descriptor.
    std::vector<std::pair<uint8_t, size_t>> requested; // report id and length read by requestState
    ControllerDimensions dimensions;
    uint32_t screens = 0; // screens the device object owns (none: no screen interface)
    uint32_t screenFormat = 0;
};

// The eight dimensions are LEDs, buttons, pedals, knobs, potentiometers, encoders, pads and
// touchstrips. The S2 MK3 and S3 rows leave out the screen fields, and a screen count of 0 means
// getLCDDisplay() returns null.
std::vector<ModelCase> modelCases() {
    return {
        {"S2MK3",
         [] { return std::make_shared<S2MK3::Device>(); },
         DeviceIds::Product::kSpindraDirixS2MK3,
         s2mk3Descriptor,
         {{1, 20}, {2, 39}},
         {61, 64, 0, 0, 19, 6, 0, 0}},
        {"S3",
         [] { return std::make_shared<S3::Device>(); },
         DeviceIds::Product::kSpindraDirixS3,
         s3Descriptor,
         {{1, 22}, {2, 63}},
         {160, 79, 0, 0, 31, 6, 0, 0}},
        {"S4MK3",
         makeV4AD3,
         DeviceIds::Product::kSpindraDirixV4AD3,
         s4mk3Descriptor,
         {{1, 26}, {2, 79}},
         {180, 136, 0, 0, 39, 6, 0, 0},
         2,
         33},
        {"X1MK3",
         [] { return std::make_shared<X1MK3::Device>(); },
         DeviceIds::Product::kSpindraDirixX1MK3,
         x1mk3Descriptor,
         {{1, 25}},
         {49, 42, 0, 0, 8, 4, 0, 0},
         5,
         0},
    };
}

class SpindraModel : public ModelFixture, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(SpindraModel, OpenReadsItsReportsInOrderAndKeepsItsDimensions) {
    const auto& c = GetParam();
    auto device = c.make();
    const auto d = device->modelDescription();
    // Compared as one vector, so a failure prints all eight numbers together. These checks run
    // before anything is plugged in: dimensions, LEDs and screens belong to the object and not to
    // an open connection.
    EXPECT_EQ(std::vector<uint32_t>(
                  {d.leds, d.buttons, d.pedals, d.knobs, d.potentiometers, d.encoders, d.pads, d.touchstrips}),
              std::vector<uint32_t>({c.dimensions.leds, c.dimensions.buttons, c.dimensions.pedals, c.dimensions.knobs,
                                     c.dimensions.potentiometers, c.dimensions.encoders, c.dimensions.pads,
                                     c.dimensions.touchstrips}));
    ASSERT_NE(device->getLEDs(), nullptr);
    EXPECT_EQ(device->getLEDs()->ledCount(), c.dimensions.leds);
    Interfaces::LCDDisplay* screens = device->getLCDDisplay();
    if (c.screens == 0) {
        EXPECT_EQ(screens, nullptr);
    } else {
        ASSERT_NE(screens, nullptr);
        EXPECT_EQ(screens->getDisplayCount(), c.screens);
        EXPECT_EQ(screens->getPixelFormat(), c.screenFormat);
    }
    auto simulated = plugModel(modelDevice(c.productId, c.descriptor()));
    ASSERT_TRUE(device->open(simulated->description().path));
    // An exact comparison, so a further read, a missing one or a swapped order fails. The X1 MK3
    // also reads its user data at the open, but as a feature report, which this list does not
    // contain.
    EXPECT_EQ(gets(), c.requested);
}

TEST_P(SpindraModel, HostileReportsLeaveTheDeviceWorking) {
    const auto& c = GetParam();
    auto device = c.make();
    EventLog log;
    device->setEventCallback(log.callback());
    auto simulated = plugModel(modelDevice(c.productId, c.descriptor()));
    ASSERT_TRUE(device->open(simulated->description().path));
    const std::vector<std::vector<uint8_t>> hostile = {
        {1},                             // id only
        {1, 0xFF, 0xFF},                 // shorter than every block but the first
        std::vector<uint8_t>(300, 0xFF), // id 0xFF, longer than any report
        [] {
            std::vector<uint8_t> longer(300, 0xFF);
            longer[0] = 1;
            return longer;
        }(),             // report 1 longer than the descriptor says
        {2, 0xFF},       // analog words cut short
        {0x7E, 1, 2, 3}, // unknown id
    };
    for (const auto& report : hostile) {
        // The one-byte report arrives as a payload of length 0, so the device has to go by the
        // size before it looks at any byte.
        device->processReport(HIDReport(report[0], report.data() + 1, report.size() - 1), 0);
    }
    // The full report still works after them.
    auto full = zeroReport(1, c.requested[0].second);
    // The reports full of 0xFF may have left button 0 pressed. This one with the bit clear brings
    // it to a known state, its events are dropped, and the next one must give exactly one press.
    full[1] = 0x00;
    device->processReport(HIDReport(full[0], full.data() + 1, full.size() - 1), 0);
    full[1] = 0x01;
    log.take();
    device->processReport(HIDReport(full[0], full.data() + 1, full.size() - 1), 0);
    EXPECT_EQ(keys(log.ofType(kButtonEvent)), (std::vector<EventKey>{{kButtonEvent, 0, 1}}));
}

TEST_P(SpindraModel, UnplugBetweenRequestStateReadsLeavesTheDeviceClosable) {
    const auto& c = GetParam();
    auto device = c.make();
    auto simulated = plug(modelDevice(c.productId, c.descriptor()));
    // Raised in the request handler and polled by the unplugging thread, hence atomic.
    std::atomic<int> reads{0};
    auto* bus = m_bus.get();
    const std::string path = simulated->description().path;
    simulated->setRequestHandler([&](const SimulatedRequest& request) {
        // The counter goes up for input report reads alone, because && stops at the other
        // requests. The first read is answered with a valid report 1; later ones are passed on and
        // meet a device that is leaving the bus.
        if (request.op == Platform::SimulatedRequestOp::GetInputReport && reads++ == 0) {
            return Decision::answer(DeviceStatus::kSuccess, zeroReport(1, c.requested[0].second));
        }
        return Decision::passOn();
    });
    // Waits until the first read has been served, so the unplug falls between the reads of
    // requestState or shortly after them.
    std::thread unplugger([&] {
        waitUntil([&] { return reads.load() > 0; });
        bus->unplug(path);
    });
    // The result is ignored on purpose: depending on which thread is faster the open may succeed
    // or fail. What counts is the state after close().
    device->open(path);
    // The thread refers to local variables of this test, so it must have ended before they go out
    // of scope.
    unplugger.join();
    device->close();
    EXPECT_FALSE(device->isOpen());
    EXPECT_FALSE(device->getLEDs()->flush(true)) << "nothing is written to a closed device";
}

INSTANTIATE_TEST_SUITE_P(Models, SpindraModel, ::testing::ValuesIn(modelCases()),
                         [](const auto& info) { return info.param.name; });

// ------------------------------------------------------------------------------------------------------------
// S2 MK3

class S2MK3Test : public ModelFixture {
protected:
    std::shared_ptr<SimulatedDevice> open(S2MK3::Device& device) {
        auto simulated = plugModel(modelDevice(DeviceIds::Product::kSpindraDirixS2MK3, s2mk3Descriptor()));
        EXPECT_TRUE(device.open(simulated->description().path));
        return simulated;
    }
};

TEST_F(S2MK3Test, LiveReportsBecomeControlEvents) {
    S2MK3::Device device;
    EventLog log;
    device.setEventCallback(log.callback());
    auto held = zeroReport(1, 20);
    // Payload byte 1, bit 2: 1 * 8 + 2 = 10.
    held[1 + 1] = 0x04; // button 10 held during the open
    // Has to come before the open, which reads this state. The held button must then be reported
    // once, while potentiometers stay silent.
    setInput(held);
    auto simulated = open(device);
    EXPECT_EQ(keys(log.ofType(kButtonEvent)), (std::vector<EventKey>{{kButtonEvent, 10, 1}}))
        << "the first state only reports held buttons";
    EXPECT_TRUE(log.ofType(kPotiEvent).empty());
    log.take();

    // Built from the held state, so button 10 stays down and no release mixes with the events
    // under test.
    auto report1 = held;
    report1[1 + 8] = 0x01;  // encoder 0: 0 -> 1
    report1[1 + 11] = 0x05; // jog wheel 0: 0 -> 5
    simulated->sendInputReport(report1);
    auto report2 = zeroReport(2, 39);
    // Two bytes for each control, low byte first: 0xFE and 0x0F make 0x0FFE = 4094, which has to
    // come out as 1.0. Control 18 is the last of the 19 that fit into the 38 bytes.
    report2[1 + 2 * 18] = 0xFE; // control 18 of the second report: 0 -> 4094
    report2[1 + 2 * 18 + 1] = 0x0F;
    simulated->sendInputReport(zeroReport(2, 39)); // initialises the analog controls (no read at open)
    simulated->sendInputReport(report2);
    // Reports sent through the simulated device are handled in the background. The potentiometer
    // event comes from the last report sent, so once it is there the encoder and jog wheel events
    // are in the log too.
    ASSERT_TRUE(waitUntil([&] { return log.ofType(kPotiEvent).size() == 1; }));
    EXPECT_EQ(keys(log.ofType(kEncoderEvent)), (std::vector<EventKey>{{kEncoderEvent, 0, 1}}));
    EXPECT_EQ(keys(log.ofType(kJogwheelEvent)), (std::vector<EventKey>{{kJogwheelEvent, 0, 5}}));
    EXPECT_EQ(keys(log.ofType(kPotiEvent)), (std::vector<EventKey>{{kPotiEvent, 18, DeviceEvent::floatBits(1.0f)}}));
}

TEST_F(S2MK3Test, LEDsGoOutAsReport0x80AtEveryFlushWithAChange) {
    S2MK3::Device device;
    auto simulated = open(device);
    auto& leds = *device.getLEDs();
    ASSERT_TRUE(leds.flush(false)) << "a new LED set is dirty";
    leds.setLED(0, 0x7F);
    leds.setLED(60, 0x11);
    ASSERT_TRUE(leds.flush(false));
    // A flush with nothing to send answers false on this model. The S3 differs: it keeps a copy of
    // each report.
    EXPECT_FALSE(leds.flush(false)) << "nothing changed";
    EXPECT_TRUE(leds.flush(true)) << "forced: sent again";
    const auto writes = outputs(*simulated, 0x80);
    // Four flushes but three reports, as the one without a change sent nothing.
    ASSERT_EQ(writes.size(), 3u);
    ASSERT_EQ(writes[1].size(), 62u);
    // LED n is in byte n + 1, after the report id: LED 0 in byte 1, LED 60 in byte 61, the last of
    // the 62.
    EXPECT_EQ(writes[1][1], 0x7F);
    EXPECT_EQ(writes[1][61], 0x11);
    EXPECT_EQ(writes[1][2], 124) << "the other LEDs keep their start value";
    EXPECT_EQ(writes[2], writes[1]);
}

TEST_F(S2MK3Test, AFailedLEDWriteIsSentAgainAtTheNextFlush) {
    S2MK3::Device device;
    auto simulated = open(device);
    auto& leds = *device.getLEDs();
    leds.flush(false);
    std::atomic<bool> fail{true};
    simulated->setRequestHandler([&](const SimulatedRequest& request) {
        // Fails the writes alone; all other requests go through, so the device stays open and
        // usable.
        if (request.op == Platform::SimulatedRequestOp::WriteReport && fail.load()) {
            return Decision::answer(DeviceStatus::kGenFailure);
        }
        return Decision::passOn();
    });
    leds.setLED(5, 0x40);
    EXPECT_FALSE(leds.flush(false));
    fail = false;
    // A failed write must leave the LED set marked as changed. If the mark were cleared before the
    // write, this flush would answer false and LED 5 would stay dark on the hardware until its
    // next change.
    EXPECT_TRUE(leds.flush(false)) << "no new change, no force: the failed bytes still go out";
    EXPECT_EQ(outputs(*simulated, 0x80).back().at(6), 0x40);
}

TEST_F(S2MK3Test, LEDDescriptionsAndButtonMap) {
    S2MK3::Device device;
    auto& leds = *device.getLEDs();
    struct Case {
        uint32_t button;
        int led; // -1: none
    };
    // The shift grows at each gap: buttons 0 to 19 have the LED of the same number, 20 to 25 are
    // one higher, and from 26 on it is 13, so 47 gives 60. LED 20 and the meter LEDs 27 to 38
    // belong to no button. 48 is the first number without a button.
    for (const Case c :
         {Case{0, 0}, Case{19, 19}, Case{20, 21}, Case{25, 26}, Case{26, 39}, Case{47, 60}, Case{48, -1}}) {
        Interfaces::LEDInfo info;
        EXPECT_EQ(leds.getLEDIndex(Interfaces::kButtonElement, c.button, info), c.led >= 0) << c.button;
        if (c.led >= 0) {
            EXPECT_EQ(info.index, uint32_t(c.led)) << c.button;
        }
    }
    Interfaces::LEDInfo info;
    EXPECT_FALSE(leds.getLEDIndex(Interfaces::kKnobElement, 0, info));
    struct Range {
        uint32_t index;
        bool exists;
        uint8_t kind;
        uint8_t group;
        uint8_t length;
        uint8_t position;
    };
    // The probes sit at the edges of each stretch. 27 to 32 and 33 to 38 are two groups of six,
    // with the position starting again at 0 in LED 33. 60 is the last LED and 61 must be refused.
    for (const Range r : {Range{0, true, 0, 0, 0, 0}, Range{12, true, 2, 0, 0, 0}, Range{19, true, 2, 0, 0, 0},
                          Range{20, true, 0, 0, 0, 0}, Range{27, true, 0, 2, 6, 0}, Range{32, true, 0, 2, 6, 5},
                          Range{33, true, 0, 2, 6, 0}, Range{38, true, 0, 2, 6, 5}, Range{51, true, 2, 0, 0, 0},
                          Range{60, true, 0, 0, 0, 0}, Range{61, false, 0, 0, 0, 0}}) {
        Interfaces::LEDInfo led{r.index};
        ASSERT_EQ(leds.getLEDRange(led), r.exists) << r.index;
        if (r.exists) {
            EXPECT_EQ(std::vector<int>({led.kind, led.groupKind, led.groupSize, led.position, led.rows, led.row}),
                      std::vector<int>({r.kind, r.group, r.length, r.position, 0, 0}))
                << r.index;
        }
    }
}

struct MeterCase {
    std::string name;
    uint32_t meter;
    float level;
    bool peak;
    std::vector<bool> lit; // the bar's LEDs
};

class S2MK3Meter : public ::testing::TestWithParam<MeterCase> {};

TEST_P(S2MK3Meter, LightsLEDsAboveTheirThresholds) {
    S2MK3::Device device;
    auto& leds = *device.getLEDs();
    auto& meter = *device.getLevelMeter();
    EXPECT_EQ(meter.getMeterCount(), 2u);
    const auto& c = GetParam();
    // The second call then also has to switch LEDs off; starting from dark, a setLevel that only
    // lights would pass.
    meter.setLevel(c.meter, 1.0f, true); // everything lit first
    meter.setLevel(c.meter, c.level, c.peak);
    const uint32_t first = c.meter == 0 ? 27 : 33;
    for (uint32_t j = 0; j < 6; ++j) {
        // An LED counts as lit when its two lowest bits are 2; the higher bits are not looked at.
        EXPECT_EQ((leds.ledByte(first + j) & 3) == 2, c.lit[j]) << "LED " << j;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, S2MK3Meter,
                         ::testing::Values(MeterCase{"ZeroClearsAll", 0, 0.0f, false, {0, 0, 0, 0, 0, 0}},
                                           MeterCase{"HalfLightsThree", 0, 0.5f, false, {1, 1, 1, 0, 0, 0}},
                                           MeterCase{"FullLightsFive", 1, 1.0f, false, {1, 1, 1, 1, 1, 0}},
                                           MeterCase{"FullWithPeakLightsSix", 1, 1.0f, true, {1, 1, 1, 1, 1, 1}},
                                           MeterCase{"PeakAloneLightsTheLast", 0, 0.0f, true, {0, 0, 0, 0, 0, 1}},
                                           MeterCase{"NegativeIsZero", 0, -0.5f, false, {0, 0, 0, 0, 0, 0}},
                                           MeterCase{"NaNIsZero", 1, NAN, false, {0, 0, 0, 0, 0, 0}}),
                         [](const auto& info) { return info.param.name; });

// getLEDIndex of the other DJ models: (element class, number) -> LED or none.
struct LEDMapCase {
    std::string name;
    std::function<std::shared_ptr<ControllerDevice>()> make;
    uint32_t elementClass;
    uint32_t number;
    int led; // -1: none
};

class DJLEDMaps : public ::testing::TestWithParam<LEDMapCase> {};

TEST_P(DJLEDMaps, ControlsFindTheirLED) {
    const auto& c = GetParam();
    auto device = c.make();
    Interfaces::LEDInfo info;
    // An ASSERT, because the index in info means something only when the lookup succeeded.
    ASSERT_EQ(device->getLEDs()->getLEDIndex(c.elementClass, c.number, info), c.led >= 0);
    if (c.led >= 0) {
        EXPECT_EQ(info.index, uint32_t(c.led));
    }
}

std::shared_ptr<ControllerDevice> makeS3() {
    return std::make_shared<S3::Device>();
}
std::shared_ptr<ControllerDevice> makeV4() {
    return makeV4AD3();
}
std::shared_ptr<ControllerDevice> makeX1() {
    return std::make_shared<X1MK3::Device>();
}

// On the S3 class 5 stands for groups of eight LEDs and gives the first of each, 66 and 74. The V4
// AD3 has no steady shift: some stretches run backwards, such as button 24 to LED 7 and 27 to 4,
// or 104 to 30 and 107 to 27. On the X1 MK3 button 0 keeps its number, while 1 and 33 are two
// higher.
INSTANTIATE_TEST_SUITE_P(
    Controls, DJLEDMaps,
    ::testing::Values(LEDMapCase{"S3Button63", makeS3, 0, 63, 63}, LEDMapCase{"S3Button64None", makeS3, 0, 64, -1},
                      LEDMapCase{"S3Kind5Number0", makeS3, 5, 0, 66}, LEDMapCase{"S3Kind5Number1", makeS3, 5, 1, 74},
                      LEDMapCase{"S3Kind5Number2None", makeS3, 5, 2, -1}, LEDMapCase{"V4Button0", makeV4, 0, 0, 15},
                      LEDMapCase{"V4Button1None", makeV4, 0, 1, -1}, LEDMapCase{"V4Button24", makeV4, 0, 24, 7},
                      LEDMapCase{"V4Button27", makeV4, 0, 27, 4}, LEDMapCase{"V4Button29", makeV4, 0, 29, 0},
                      LEDMapCase{"V4Button31", makeV4, 0, 31, 2}, LEDMapCase{"V4Button79", makeV4, 0, 79, 76},
                      LEDMapCase{"V4Button104", makeV4, 0, 104, 30}, LEDMapCase{"V4Button107", makeV4, 0, 107, 27},
                      LEDMapCase{"V4Button111", makeV4, 0, 111, 25}, LEDMapCase{"V4Button119", makeV4, 0, 119, 41},
                      LEDMapCase{"V4Button120None", makeV4, 0, 120, -1}, LEDMapCase{"V4Kind1None", makeV4, 1, 0, -1},
                      LEDMapCase{"X1Button0", makeX1, 0, 0, 0}, LEDMapCase{"X1Button1", makeX1, 0, 1, 3},
                      LEDMapCase{"X1Button33", makeX1, 0, 33, 35}, LEDMapCase{"X1Button34None", makeX1, 0, 34, -1}),
    [](const auto& info) { return info.param.name; });

TEST(DJLEDRanges, KindsGroupsAndEnds) {
    struct Case {
        std::function<std::shared_ptr<ControllerDevice>()> make;
        uint32_t index;
        int kind; // -1: no LED
        uint8_t group;
        uint8_t length;
        uint8_t position;
    };
    // Each stretch is probed at its ends. S3 LEDs 82 to 141 are four bars of 15, so 141 is at (141
    // - 82) % 15 = 14, and 142 to 159 are two bars of 9. On the V4 AD3 the bars run from 94 to
    // 171, and the plain LEDs after them start at 172. 160, 180 and 49 are the first numbers past
    // the end.
    const Case cases[] = {
        {makeS3, 6, 0, 0, 0, 0},    {makeS3, 7, 2, 0, 0, 0},     {makeS3, 50, 0, 0, 0, 0},    {makeS3, 66, 2, 3, 8, 0},
        {makeS3, 81, 2, 3, 8, 7},   {makeS3, 82, 0, 2, 15, 0},   {makeS3, 141, 0, 2, 15, 14}, {makeS3, 142, 0, 2, 9, 0},
        {makeS3, 159, 0, 2, 9, 8},  {makeS3, 160, -1, 0, 0, 0},  {makeV4, 54, 2, 0, 0, 0},    {makeV4, 55, 0, 0, 0, 0},
        {makeV4, 94, 0, 2, 15, 0},  {makeV4, 153, 0, 2, 15, 14}, {makeV4, 171, 0, 2, 9, 8},   {makeV4, 172, 0, 0, 0, 0},
        {makeV4, 180, -1, 0, 0, 0}, {makeX1, 2, 0, 0, 0, 0},     {makeX1, 3, 2, 0, 0, 0},     {makeX1, 48, 2, 0, 0, 0},
        {makeX1, 49, -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto device = c.make();
        Interfaces::LEDInfo info{c.index};
        ASSERT_EQ(device->getLEDs()->getLEDRange(info), c.kind >= 0) << c.index;
        if (c.kind >= 0) {
            EXPECT_EQ(std::vector<int>({info.kind, info.groupKind, info.groupSize, info.position}),
                      std::vector<int>({c.kind, c.group, c.length, c.position}))
                << "LED " << c.index;
        }
    }
}

TEST(S2MK3MeterRange, OtherMetersChangeNothing) {
    S2MK3::Device device;
    // The S2 MK3 has meters 0 and 1, so 2 is the first number that must be refused.
    EXPECT_FALSE(device.getLevelMeter()->setLevel(2, 1.0f, true));
}

// ------------------------------------------------------------------------------------------------------------
// S3 and V4 AD3 bar meters

struct BarCase {
    std::string name;
    bool s3;
    uint32_t meter;
    float level;
    bool peak;
    // The bars do not lie in meter order: on the S3 meter 2 starts at LED 82, ahead of meter 0 at
    // 97.
    uint32_t first;
    uint32_t length;
    // Excludes the last LED, which has its own flag, so a full bar of 15 has 14 here.
    uint32_t litCount; // the first LEDs lit
    bool lastLit;
    bool accepted = true;
};

class BarMeters : public ::testing::TestWithParam<BarCase> {};

TEST_P(BarMeters, LightTheFirstNAndTheLastOnPeak) {
    const auto& c = GetParam();
    std::shared_ptr<ControllerDevice> device;
    if (c.s3) {
        device = std::make_shared<S3::Device>();
    } else {
        device = makeV4AD3();
    }
    auto& leds = *device->getLEDs();
    auto& meter = *device->getLevelMeter();
    // A refused meter has no LEDs to compare, so the test ends after the return value.
    if (!c.accepted) {
        EXPECT_FALSE(meter.setLevel(c.meter, c.level, c.peak));
        return;
    }
    // Level 2.0 with peak lights the whole bar, so the call after it has to clear as well as set.
    meter.setLevel(c.meter, 2.0f, true);
    meter.setLevel(c.meter, c.level, c.peak);
    for (uint32_t j = 0; j < c.length; ++j) {
        const bool expected = j < c.litCount || (j + 1 == c.length && c.lastLit);
        EXPECT_EQ((leds.ledByte(c.first + j) & 3) == 2, expected) << "LED " << j;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, BarMeters,
    ::testing::Values(BarCase{"S3Meter4AtHalfLightsFourOfNine", true, 4, 0.5f, false, 142, 9, 4, false},
                      BarCase{"S3Meter0AtFullLightsAllButTheLast", true, 0, 1.0f, false, 97, 15, 14, false},
                      BarCase{"S3Meter2AboveFullLightsAll", true, 2, 1.2f, false, 82, 15, 14, true},
                      BarCase{"S3Meter5PeakAtZero", true, 5, 0.0f, true, 151, 9, 0, true},
                      BarCase{"S3NegativeLightsNothing", true, 3, -1.0f, false, 127, 15, 0, false},
                      BarCase{"V4Meter1AtQuarter", false, 1, 0.25f, false, 109, 15, 4, false},
                      BarCase{"V4Meter5AcceptedBeyondTheCount", false, 5, 1.0f, false, 163, 9, 8, false},
                      BarCase{"V4Meter6Refused", false, 6, 1.0f, false, 0, 0, 0, false, false}),
    [](const auto& info) { return info.param.name; });

TEST(BarMeterCounts, S3HasSixV4HasFour) {
    EXPECT_EQ(S3::Device().getLevelMeter()->getMeterCount(), 6u);
    // The count is not the limit that setLevel applies: the V4 AD3 counts 4, yet the cases above
    // show it taking meter 5 and refusing 6.
    EXPECT_EQ(S4MK3::Device().getLevelMeter()->getMeterCount(), 4u);
}

// ------------------------------------------------------------------------------------------------------------
// S3 and V4 AD3: LED reports with a copy, switch values

class CachedLEDModels : public ModelFixture {};

TEST_F(CachedLEDModels, S3SendsOnlyTheReportsThatChanged) {
    S3::Device device;
    auto simulated = plugModel(modelDevice(DeviceIds::Product::kSpindraDirixS3, s3Descriptor()));
    ASSERT_TRUE(device.open(simulated->description().path));
    auto& leds = *device.getLEDs();
    // The first flush has no copies to compare with and sends both reports.
    ASSERT_TRUE(leds.flush(false));
    EXPECT_EQ(outputs(*simulated, 0x80).size(), 1u);
    EXPECT_EQ(outputs(*simulated, 0x81).size(), 1u);
    leds.setLED(100, 0x05);
    leds.flush(false);
    EXPECT_EQ(outputs(*simulated, 0x80).size(), 1u) << "LEDs 0-81 did not change";
    ASSERT_EQ(outputs(*simulated, 0x81).size(), 2u);
    // Not an exact size: shorter output reports are padded to the longest one, which here is 0x80
    // with 83 bytes, while 0x81 needs 79.
    EXPECT_GE(outputs(*simulated, 0x81)[1].size(), 79u);
    // Report 0x81 starts with LED 82, so LED 100 is in byte 1 + 100 - 82 = 19.
    EXPECT_EQ(outputs(*simulated, 0x81)[1][1 + 100 - 82], 0x05);
    leds.flush(true);
    // Two reports from the first flush and one for LED 100. Force does not get past the copies on
    // this model, unlike the S2 MK3, which sends again.
    EXPECT_EQ(outputs(*simulated).size(), 3u) << "forced, but every report equals its copy";
}

TEST_F(CachedLEDModels, V4AD3SendsTwoReportsAndNotLEDs172To179) {
    S4MK3::Device device;
    device.bulkDisplay().setWait([](std::chrono::milliseconds) {});
    auto simulated = plugModel(modelDevice(DeviceIds::Product::kSpindraDirixV4AD3, s4mk3Descriptor()));
    ASSERT_TRUE(device.open(simulated->description().path));
    auto& leds = *device.getLEDs();
    leds.flush(false);
    const size_t before = outputs(*simulated).size();
    EXPECT_EQ(before, 2u);
    // Output reports are padded to the longest output report (95 bytes): 0x81 carries LEDs 94-171 first.
    EXPECT_EQ(outputs(*simulated, 0x81).at(0).at(1), 124);
    leds.setLED(175, 0x33);
    leds.flush(false);
    EXPECT_EQ(outputs(*simulated).size(), before) << "LED 175 is kept but no report carries it";
    // The byte can still be read back, so ledByte() tells what was set and not what reached the
    // hardware.
    EXPECT_EQ(leds.ledByte(175), 0x33);
}

TEST_F(CachedLEDModels, AFailedWriteKeepsTheCopySoTheReportGoesOutAgain) {
    S3::Device device;
    auto simulated = plugModel(modelDevice(DeviceIds::Product::kSpindraDirixS3, s3Descriptor()));
    ASSERT_TRUE(device.open(simulated->description().path));
    auto& leds = *device.getLEDs();
    // Sends the start values, so that the copies match before the failure is switched on.
    leds.flush(false);
    std::atomic<bool> fail{true};
    simulated->setRequestHandler([&](const SimulatedRequest& request) {
        if (request.op == Platform::SimulatedRequestOp::WriteReport && fail.load()) {
            return Decision::answer(DeviceStatus::kGenFailure);
        }
        return Decision::passOn();
    });
    leds.setLED(3, 0x22);
    EXPECT_FALSE(leds.flush(false));
    fail = false;
    // The copy may be updated only after a successful write. Otherwise it would already hold the
    // new byte, the comparison would find no difference and LED 3 would stay unsent.
    EXPECT_TRUE(leds.flush(false));
    const auto sent = outputs(*simulated, 0x80);
    EXPECT_EQ(sent.back().at(4), 0x22);
}

TEST_F(CachedLEDModels, S3MicDReportsAndSwitches) {
    S3::Device device;
    EventLog log;
    device.setEventCallback(log.callback());
    auto simulated = plugModel(modelDevice(DeviceIds::Product::kSpindraDirixS3, s3Descriptor()));
    ASSERT_TRUE(device.open(simulated->description().path));
    log.take();
    auto report = zeroReport(1, 22);
    // Bit 6 of payload byte 9. All other bytes equal the start state, so this is the one value
    // event.
    report[1 + 9] = 0x40;
    device.processReport(HIDReport(report[0], report.data() + 1, report.size() - 1), 0);
    const auto values = log.ofType(kValueChangedEvent);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].index, S3::kMicD);
    EXPECT_EQ(values[0].value, 1u);
    uint32_t value = 0;
    ASSERT_TRUE(device.getValueU(S3::kMicD, value));
    EXPECT_EQ(value, 1u);

    const size_t before = outputs(*simulated, 0xF4).size();
    // The value has come from the input report, and the setter compares with it: the device
    // already shows 1, so no report is needed.
    EXPECT_TRUE(device.setValueU(S3::kMicD, 1));
    EXPECT_EQ(outputs(*simulated, 0xF4).size(), before) << "unchanged: nothing sent";
    EXPECT_TRUE(device.setValueU(S3::kMicD, 7));
    EXPECT_EQ(outputs(*simulated, 0xF4).size(), before) << "other values are accepted and ignored";
    EXPECT_TRUE(device.setValueU(S3::kMicD, 0));
    const auto sent = outputs(*simulated, 0xF4);
    ASSERT_EQ(sent.size(), before + 1);
    std::vector<uint8_t> expected(33, 0);
    expected[0] = 0xF4;
    expected[1] = 0x20;
    // Cut to 33 bytes, the id and the 32 that the descriptor lists for 0xF4, because the written
    // report is padded. Switching off sets a bit in byte 1.
    EXPECT_EQ(prefix(sent.back(), 33), expected);
    // No input report has come in since the 0 was set, and still this 1 is sent, so the setter has
    // kept its own new value. Switching on uses byte 2, which was 0 in the report before.
    EXPECT_TRUE(device.setValueU(S3::kMicD, 1));
    EXPECT_EQ(outputs(*simulated, 0xF4).back().at(2), 8);
}

TEST(V4AD3Switches, FlagsAndSelectorsBecomeValueEventsInOrder) {
    S4MK3::Device device;
    EventLog log;
    device.setEventCallback(log.callback());
    auto report = zeroReport(1, 26);
    report[1 + 16] = 0b1100'0101; // PhnA, PhnC, MicR, MicF
    // Two bits for each selector, from the low end: 10, 01, 10, 01 give 2, 1, 2, 1.
    report[1 + 17] = 0b0110'0110; // XFAD 2, XFAB 1, XFAA 2, XFAC 1
    report[1 + 18] = 0x03;        // XFCV 3
    device.processReport(HIDReport(report[0], report.data() + 1, report.size() - 1), 0);
    const auto values = log.ofType(kValueChangedEvent);
    // The events do not follow the bit order: flags first, then XFCV from the next byte, then XFAA
    // to XFAD by name. PhnB is 0, as before the report, and so raises nothing.
    EXPECT_EQ(keys(values), (std::vector<EventKey>{{kValueChangedEvent, S4MK3::kPhnA, 1},
                                                   {kValueChangedEvent, S4MK3::kPhnC, 1},
                                                   {kValueChangedEvent, S4MK3::kMicR, 1},
                                                   {kValueChangedEvent, S4MK3::kMicF, 1},
                                                   {kValueChangedEvent, S4MK3::kXFCV, 3},
                                                   {kValueChangedEvent, S4MK3::kXFAA, 2},
                                                   {kValueChangedEvent, S4MK3::kXFAB, 1},
                                                   {kValueChangedEvent, S4MK3::kXFAC, 1},
                                                   {kValueChangedEvent, S4MK3::kXFAD, 2}}));
    const std::pair<uint32_t, uint32_t> reads[] = {
        {S4MK3::kPhnA, 1}, {S4MK3::kPhnB, 0}, {S4MK3::kMicF, 1}, {S4MK3::kXFAD, 2}, {S4MK3::kXFCV, 3}};
    for (const auto& [id, expected] : reads) {
        uint32_t value = 99;
        EXPECT_TRUE(device.getValueU(id, value));
        EXPECT_EQ(value, expected);
        // The setter answers true because the id is known, but the switch position on the hardware
        // decides: the value must read the same afterwards.
        EXPECT_TRUE(device.setValueU(id, 0)) << "known, read-only";
        EXPECT_TRUE(device.getValueU(id, value));
        EXPECT_EQ(value, expected);
    }
    device.resetState();
    uint32_t value = 99;
    device.getValueU(S4MK3::kXFCV, value);
    EXPECT_EQ(value, 0u) << "the flag handler's reset clears the selector word too";
    log.take();
    device.processReport(HIDReport(4, report.data() + 1, 8), 0);
    EXPECT_TRUE(log.take().empty()) << "report 4 is dropped";
}

// ------------------------------------------------------------------------------------------------------------
// X1 MK3: device mode, unit number, user data

// 0xD0, id (version, 0, product low, product high), unit, then a fill.
std::vector<uint8_t> userDataBytes(uint32_t id, uint8_t unit) {
    std::vector<uint8_t> bytes(33, 0x5A);
    bytes[0] = 0xD0;
    for (int i = 0; i < 4; ++i) {
        // Low byte first, as in the keyboard's records: kX1Family | 3 gives 3, 0, product low,
        // product high. The 0x5A left in the other bytes is neither blank memory nor zero.
        bytes[1 + i] = uint8_t(id >> (8 * i));
    }
    bytes[5] = unit;
    return bytes;
}

constexpr uint32_t kX1Family = uint32_t(DeviceIds::Product::kSpindraDirixX1MK3) << 16;
constexpr uint8_t kX1Low = uint8_t(DeviceIds::Product::kSpindraDirixX1MK3 & 0xFF);
constexpr uint8_t kX1High = uint8_t(DeviceIds::Product::kSpindraDirixX1MK3 >> 8);

std::vector<uint8_t> blankUserData() {
    // The id reads as 0xFFFFFFFF, which the device must tell apart from a foreign id: both are not
    // applied, but only the foreign one is logged.
    std::vector<uint8_t> bytes(33, 0xFF);
    bytes[0] = 0xD0;
    return bytes;
}

class X1MK3Test : public ModelFixture {
protected:
    // With empty userData no feature report is stored, which is how the tests make the read at the
    // open fail.
    std::shared_ptr<SimulatedDevice> open(X1MK3::Device& device, std::vector<uint8_t> userData = {}) {
        auto simulated = plugModel(modelDevice(DeviceIds::Product::kSpindraDirixX1MK3, x1mk3Descriptor(), "X1-7"));
        if (!userData.empty()) {
            simulated->setFeatureReport(userData);
        }
        EXPECT_TRUE(device.open(simulated->description().path));
        return simulated;
    }
};

TEST_F(X1MK3Test, DeviceModeReports) {
    X1MK3::Device device;
    auto simulated = open(device);
    EXPECT_TRUE(device.setDeviceMode(FourCC::App));
    EXPECT_TRUE(device.setDeviceMode(FourCC::MIDI));
    EXPECT_FALSE(device.setDeviceMode(makeFourCC('x', 'x', 'x', 'x')));
    const auto sent = outputs(*simulated, 0xA0);
    // Two reports for three calls: the unknown mode is refused without a write, and the open has
    // sent no mode report.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(prefix(sent[0], 3), (std::vector<uint8_t>{0xA0, 0x00, 0xFF}));
    EXPECT_EQ(prefix(sent[1], 3), (std::vector<uint8_t>{0xA0, 0xFF, 0x00}));
}

// The five screens are the device object's: their settings are read at the open, and a picture goes out as the
// device's own output reports.
TEST_F(X1MK3Test, ScreensAreReadAtOpenAndDrawThroughTheDevice) {
    X1MK3::Device device;
    auto simulated = plugModel(modelDevice(DeviceIds::Product::kSpindraDirixX1MK3, x1mk3Descriptor(), "X1-7"));
    // Stored ahead of the open, because the screen settings are read there.
    for (uint32_t screen = 0; screen < 5; ++screen)
        simulated->setFeatureReport(settingsReport(screen, 128, 64, 0));
    ASSERT_TRUE(device.open(simulated->description().path));
    Interfaces::LCDDisplay* screens = device.getLCDDisplay();
    ASSERT_NE(screens, nullptr);
    EXPECT_TRUE(screens->sendPicture(2, *filledPicture(128, 64, 0xFFFFFFFF), 0, nullptr));
    std::vector<std::string> headers;
    // Leaves out the LED reports 0x80 and the mode reports 0xA0. The size check makes sure that
    // both bytes of the row count are there before the header is read.
    for (const auto& report : outputReports(*simulated))
        if (report.size() > ScreenOutputReport::kRowsOffset + 1 && report[0] != 0x80 && report[0] != 0xA0)
            headers.push_back(reportHeader(report));
    ASSERT_FALSE(headers.empty());
    for (const auto& header : headers)
        EXPECT_NE(header.find(" 0 "), std::string::npos) << header;
}

struct UserDataCase {
    std::string name;
    std::vector<uint8_t> stored; // empty: the read fails
    uint8_t unitAfterRead;
    uint8_t setUnit;
    // The vector starts with the report id 0xD0, so it has six bytes for the five that are checked
    // after it.
    std::vector<uint8_t> expectedIdBytes; // bytes 1-5 written; empty: nothing written
};

class X1MK3UserData : public X1MK3Test, public ::testing::WithParamInterface<UserDataCase> {};

TEST_P(X1MK3UserData, ReadAtOpenAndWrittenOnAUnitChange) {
    const auto& c = GetParam();
    X1MK3::Device device;
    auto simulated = open(device, c.stored);
    uint8_t unit = 99;
    EXPECT_TRUE(device.getUnitNumber(unit));
    EXPECT_EQ(unit, c.unitAfterRead);
    // The result is not checked here, as the table also holds units that are ignored; the recorded
    // writes decide.
    device.setUnitNumber(c.setUnit);
    const auto written = features(*simulated);
    if (c.expectedIdBytes.empty()) {
        EXPECT_TRUE(written.empty());
        return;
    }
    ASSERT_EQ(written.size(), 1u);
    ASSERT_EQ(written[0].size(), 33u);
    EXPECT_EQ(std::vector<uint8_t>(written[0].begin(), written[0].begin() + 6), c.expectedIdBytes);
}

// A record of the device's own family keeps its version, except that 0 becomes 1. A foreign, blank
// or unread record counts as unit 0 and is replaced by one of version 1. Units 0 to 3 are read as
// they are and 9 reads as 0. 255 can be set, whereas 4 leaves the record alone.
INSTANTIATE_TEST_SUITE_P(
    Records, X1MK3UserData,
    ::testing::Values(
        UserDataCase{
            "OwnVersion3KeptWithNewUnit", userDataBytes(kX1Family | 3, 2), 2, 1, {0xD0, 3, 0, kX1Low, kX1High, 1}},
        UserDataCase{"Version0BecomesVersion1", userDataBytes(kX1Family, 1), 1, 3, {0xD0, 1, 0, kX1Low, kX1High, 3}},
        UserDataCase{"UnitAbove3ReadsAs0", userDataBytes(kX1Family | 2, 9), 0, 255, {0xD0, 2, 0, kX1Low, kX1High, 255}},
        UserDataCase{"ForeignIdIsNotApplied", userDataBytes(0x11330002, 2), 0, 1, {0xD0, 1, 0, kX1Low, kX1High, 1}},
        UserDataCase{"BlankMemory", blankUserData(), 0, 2, {0xD0, 1, 0, kX1Low, kX1High, 2}},
        UserDataCase{"FailedRead", {}, 0, 1, {0xD0, 1, 0, kX1Low, kX1High, 1}},
        UserDataCase{"Unit4IsIgnored", userDataBytes(kX1Family | 2, 1), 1, 4, {}},
        UserDataCase{"UnchangedUnitDoesNothing", userDataBytes(kX1Family | 2, 1), 1, 1, {}}),
    [](const auto& info) { return info.param.name; });

TEST_F(X1MK3Test, UnchangedWriteIsSkippedAndUnit255ReadsBackAs0) {
    X1MK3::Device device;
    auto simulated = open(device, userDataBytes(kX1Family | 2, 0));
    EXPECT_TRUE(device.setUnitNumber(255));
    ASSERT_EQ(features(*simulated).size(), 1u);
    // The setter has already written the record, so nothing differs from what is stored.
    EXPECT_FALSE(device.writeUserData()) << "the second write has no change";
    EXPECT_EQ(features(*simulated).size(), 1u);
    // Reads back what was just written, as the simulated device keeps it.
    device.readUserData();
    uint8_t unit = 99;
    device.getUnitNumber(unit);
    EXPECT_EQ(unit, 0) << "255 is stored, but a read takes values above 3 as 0";
}

TEST_F(X1MK3Test, FeatureReadAnsweringAnotherReportIdIsNotApplied) {
    X1MK3::Device device;
    auto simulated = plugModel(modelDevice(DeviceIds::Product::kSpindraDirixX1MK3, x1mk3Descriptor()));
    simulated->setRequestHandler([](const SimulatedRequest& request) {
        if (request.op == Platform::SimulatedRequestOp::GetFeature) {
            // Apart from the report id the record would be valid: own family, version 2, unit 3. A
            // device that did not look at the id would show unit 3 instead of 0.
            auto other = userDataBytes(kX1Family | 2, 3);
            other[0] = 0xD8;
            return Decision::answer(DeviceStatus::kSuccess, other);
        }
        return Decision::passOn();
    });
    ASSERT_TRUE(device.open(simulated->description().path));
    uint8_t unit = 99;
    device.getUnitNumber(unit);
    EXPECT_EQ(unit, 0);
}

struct UserDataLogCase {
    std::string name;
    std::vector<uint8_t> stored;
    std::string expected; // a line the read logs; empty: none
};

class X1MK3UserDataLog : public X1MK3Test, public ::testing::WithParamInterface<UserDataLogCase> {};

TEST_P(X1MK3UserDataLog, TellsBlankMemoryFromAForeignId) {
    // Set up before the open, since the line in question is logged while the open reads the user
    // data. The comparison takes the whole text, so a second line fails too.
    TraceCapture trace({"SpindraX1MK3"});
    X1MK3::Device device;
    open(device, GetParam().stored);
    if (GetParam().expected.empty()) {
        EXPECT_EQ(trace.text(), "");
    } else {
        EXPECT_EQ(trace.text(), "SpindraX1MK3: " + GetParam().expected + "\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Records, X1MK3UserDataLog,
    ::testing::Values(UserDataLogCase{"BlankIsSilent", blankUserData(), ""},
                      UserDataLogCase{"OwnIdIsSilent", userDataBytes(kX1Family | 2, 1), ""},
                      UserDataLogCase{"ForeignIdIsLogged", userDataBytes(0x11330002, 1), "Invalid user data ID"},
                      UserDataLogCase{"FailedReadIsLogged", {}, "Error reading user data from device"}),
    [](const auto& info) { return info.param.name; });

TEST_F(X1MK3Test, AWriteWithoutChangesIsLoggedAndSkipped) {
    X1MK3::Device device;
    auto simulated = open(device, userDataBytes(kX1Family | 2, 1));
    // Starts after the open, so what the open logs is not part of the text. Both names are needed,
    // because the unit change is logged under Device and the skipped write under SpindraX1MK3.
    TraceCapture trace({"SpindraX1MK3", "Device"});
    EXPECT_TRUE(device.setUnitNumber(2));
    EXPECT_FALSE(device.writeUserData());
    EXPECT_EQ(trace.text(), "Device: Changing DeviceID of Spindra X1 MK3 (X1-7) from 1 to 2\n"
                            "SpindraX1MK3: User data not written because there weren't any changes\n");
    EXPECT_EQ(features(*simulated).size(), 1u);
}

// The V4 AD3's two colour screens go out through the bulk interface of the same serial, found when the device opens
// and let go of before it closes, so that the next open finds it again.
TEST_F(CachedLEDModels, V4AD3ScreensUseTheBulkInterfaceWhileOpen) {
    SimulatedDeviceDescription bulkDescription =
        driverDevice(Platform::SimulatedEventFormat::ClassDriver, "SN-1", DeviceIds::Product::kSpindraDirixV4AD3);
    bulkDescription.interfaceClass = std::string(DeviceIds::kOvbdInterfaceGuid);
    // The bulk interface is on the bus before the model opens, which is when it is looked up. Its
    // serial has to be the one the model carries.
    auto bulk = plug(bulkDescription);
    auto simulated = plugModel(modelDevice(DeviceIds::Product::kSpindraDirixV4AD3, s4mk3Descriptor()));
    for (uint32_t screen = 0; screen < 2; ++screen)
        simulated->setFeatureReport(settingsReport(screen, 320, 240, 33));
    auto device = makeV4AD3();
    // One object for the life of the device: the same reference is used across both opens below,
    // while the bulk connection behind it comes and goes.
    BulkDisplayImplementation& screens = device->bulkDisplay();
    EXPECT_EQ(device->getLCDDisplay(), &screens);
    EXPECT_FALSE(screens.isBulkOpen()) << "looked up only when the device opens";

    // The second pass matters: it fails if the close does not release the interface or if the
    // lookup is done just once.
    for (int open = 0; open < 2; ++open) {
        ASSERT_TRUE(device->open(simulated->description().path));
        ASSERT_TRUE(screens.isBulkOpen()) << "open " << open;
        auto picture = filledPicture(320, 240, 0xFF0000FF);
        ASSERT_TRUE(screens.sendPicture(1, *picture, 0, nullptr));
        device->close();
        EXPECT_FALSE(screens.isBulkOpen()) << "released before the close, open " << open;
    }
    const auto frames = writesOf(*bulk, Platform::SimulatedRequestOp::IoControl, DriverCode::kBulkDisplayData);
    // One frame for each pass, both for screen 1, since every pass sends one picture.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].at(0), 0x84);
    EXPECT_EQ(frames[0].at(2), 1) << "screen 1";
    EXPECT_EQ(frames[0].at(3), 33) << "pixel format";
    EXPECT_TRUE(outputs(*simulated, 0).empty()) << "no picture took the HID path";
}

} // namespace
} // namespace OV::QHL2::Testing
