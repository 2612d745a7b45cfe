// The three groove boxes over simulated units: report 1 through the handlers in their order with the detectors
// last, the pad list, the values and the reports they send, the LED halves against what the device accepted, the
// user data of each model with its version rules, and the screens.

#include "GrooveBoxTestSupport.h"

#include "OV/TestSupport/Devices/DisplayTestSupport.h"

#include "OV/QHL2/DeviceCatalog.h"
#include "OV/UIA/Picture.h"

#include <cmath>
#include <limits>

namespace OV::QHL2::Testing {
namespace {

using Bytes = std::vector<std::vector<uint8_t>>;

// Opens simulated boxes through the fixture, pushes reports in with feed, and compares the events
// in the shared log and the reports held by the simulated unit with exact expected lists. The
// member unit follows the latest openGrooveBox call, so a test with two boxes must keep its own
// copy before opening the next. The log keeps growing until take empties it, which is why takes
// separate the phases of a test. The fail switches make reads or writes fail from the moment they
// are set, and their place relative to the open decides what a test covers.
class GrooveBoxTest : public GrooveBoxFixture {};

// ------------------------------------------------------------------------------------------------------------
// Report path

TEST_F(GrooveBoxTest, ReportOneRunsItsHandlersInOrderWithTheDetectorsLast) {
    // Set before the open, so the box starts without a stored block and runs on its default
    // settings.
    failFeatureReads = true;
    auto device = openGrooveBox<BrakkaMK3::Device>(Product::kBrakkaMK3);
    feed(*device, zeroReport(1, 42)); // the first readings of the knobs, pedal and pots
    // Dropping the zero report's events leaves the log with what the next report alone causes.
    log.take();
    auto report = zeroReport(1, 42);
    // Bits count from byte 1, eight to a byte, so bit 1 of byte 1 is button (1 - 1) * 8 + 1 = 1.
    // The same bit feeds the detector kPdl.
    report[1] = 0x02; // button 1, the pedal detector
    feed(*device, report);
    const auto events = keys(log.take());
    std::vector<uint32_t> handlerKinds;
    for (const EventKey& event : events) {
        // A handler's begin has index 0 and its kind as the value, while the report's own begin
        // has the report number as its index, here 1. The index test therefore keeps the report's
        // begin out of the list.
        if (event.type == kBeginEvent && event.index == 0) {
            handlerKinds.push_back(event.value);
        }
    }
    EXPECT_EQ(handlerKinds, (std::vector<uint32_t>{kButtonEvent, kEncoderEvent, kERPEvent, kTouchstripEvent,
                                                   kPedalEvent, kPotiEvent}))
        << "the flag handler sends no begin";
    std::vector<EventKey> changes;
    for (const EventKey& event : events) {
        // Begin and end events have types below kButtonEvent, so this leaves the real changes. The
        // button must come before the value it drives, because the detectors run after the
        // handlers.
        if (event.type >= kButtonEvent) {
            changes.push_back(event);
        }
    }
    EXPECT_EQ(changes, (std::vector<EventKey>{{kButtonEvent, 1, 1}, {kValueChangedEvent, GrooveBox::kPdl, 1}}));
    EXPECT_EQ(value(*device, GrooveBox::kPdl), 1u);
    EXPECT_EQ(value(*device, GrooveBox::kMic), 0u);

    // Byte 5, bit 0 is (5 - 1) * 8 + 0 = 32. Button 1 stays set from the report before, so neither
    // it nor kPdl may be reported again.
    report[5] = 0x01;                     // button 32, the microphone
    report[34] = 0xFF, report[35] = 0x0F; // the pedal at 4095
    // Readings are 16 bits with the low byte first: 0x00, 0x08 is 0x0800 = 2048, which becomes
    // 2048 / 4095. The full scale 0x0FFF = 4095 gives exactly 1.0. Pot 9 between the two stays at
    // zero and must send nothing.
    report[36] = 0x00, report[37] = 0x08; // pot 8
    report[40] = 0xFF, report[41] = 0x0F; // pot 10
    feed(*device, report);
    EXPECT_EQ(keys(log.ofType(kButtonEvent)), (std::vector<EventKey>{{kButtonEvent, 32, 1}}));
    EXPECT_EQ(keys(log.ofType(kPedalEvent)), (std::vector<EventKey>{{kPedalEvent, 0, fl(1.0f)}}));
    EXPECT_EQ(keys(log.ofType(kPotiEvent)),
              (std::vector<EventKey>{{kPotiEvent, 8, fl(2048.0f / 4095.0f)}, {kPotiEvent, 10, fl(1.0f)}}));
    EXPECT_EQ(valueEvents(log), (std::vector<std::pair<uint32_t, int32_t>>{{GrooveBox::kMic, 1}}));
    uint32_t unknown = 0;
    EXPECT_FALSE(device->getValueU(GrooveBox::kDCIn, unknown)) << "the MK3 has no DC input";
}

TEST_F(GrooveBoxTest, EveryDetectorThatReadsOneIsReportedAfterAReset) {
    auto device = openGrooveBox<BrakkaPlus::Device>(Product::kBrakkaPlus);
    auto report = zeroReport(1, 42);
    report[1] = 0x02;
    report[5] = 0x01;
    // Bit 7 of byte 8 is (8 - 1) * 8 + 7 = 63, the last bit of the eight button bytes.
    report[8] = 0x80; // button 63, the DC input
    feed(*device, report);
    // No zero report went in first: the detectors start at 0, so a first reading of 1 already
    // counts as a change. The order of the list is the order in which the detectors are checked.
    EXPECT_EQ(valueEvents(log), (std::vector<std::pair<uint32_t, int32_t>>{
                                    {GrooveBox::kPdl, 1}, {GrooveBox::kMic, 1}, {GrooveBox::kDCIn, 1}}));
    std::vector<uint32_t> buttons;
    for (const auto& event : log.ofType(kButtonEvent)) {
        buttons.push_back(event.index);
    }
    EXPECT_EQ(buttons, (std::vector<uint32_t>{1, 32, 63}));
    EXPECT_EQ(value(*device, GrooveBox::kDCIn), 1u);

    log.take();
    feed(*device, report);
    EXPECT_TRUE(log.ofType(kValueChangedEvent).empty()) << "unchanged";
    // The reset puts the remembered detector values back to 0 silently. The same report then
    // differs from them again, so the three events come a second time although nothing changed at
    // the device.
    device->resetState();
    EXPECT_EQ(value(*device, GrooveBox::kPdl), 0u) << "a reset clears the detectors without an event";
    EXPECT_TRUE(log.ofType(kValueChangedEvent).empty());
    feed(*device, report);
    EXPECT_EQ(valueEvents(log).size(), 3u);

    log.take();
    // Eight bytes cover indexes 0 to 7, so byte 8 is absent. A missing byte must leave kDCIn at
    // its last value and must not read as 0, which would report a disconnect.
    feed(*device, std::vector<uint8_t>(report.begin(), report.begin() + 8));
    EXPECT_TRUE(log.ofType(kValueChangedEvent).empty()) << "a report too short for the DC-input byte";
    EXPECT_EQ(value(*device, GrooveBox::kDCIn), 1u);
}

TEST_F(GrooveBoxTest, TheOpenPassesTheCurrentStateOnce) {
    // The lambda is called on the spot, so setInput receives the finished report. It has to be in
    // place before the open, which asks for the current state.
    setInput([] {
        auto report = zeroReport(1, 14);
        report[1] = 0x01;
        return report;
    }());
    auto device = openGrooveBox<BrakkaQuillMK3::Device>(Product::kBrakkaQuillMK3);
    // One request for report 1 with its full 14 bytes. A second one would show up here as another
    // pair.
    EXPECT_EQ(gets(), (std::vector<std::pair<uint8_t, size_t>>{{1, 14}}));
    EXPECT_EQ(keys(log.ofType(kButtonEvent)), (std::vector<EventKey>{{kButtonEvent, 0, 1}}));

    // A fresh zero report also releases button 0, which the opening state had pressed. That is why
    // a release of 0 comes before the press of 40, bit 0 of byte 6: (6 - 1) * 8 = 40.
    auto report = zeroReport(1, 14);
    report[6] = 0x01; // button 40, the last
    report[7] = 0x03; // the encoder
    feed(*device, report);
    report[7] = 0x04;
    feed(*device, report);
    EXPECT_EQ(keys(log.ofType(kButtonEvent)),
              (std::vector<EventKey>{{kButtonEvent, 0, 1}, {kButtonEvent, 0, 0}, {kButtonEvent, 40, 1}}));
    // The encoder sends steps, not positions. The opening report set the position to 0, so 3 gives
    // 3 - 0 = 3 and 4 gives 4 - 3 = 1.
    EXPECT_EQ(keys(log.ofType(kEncoderEvent)), (std::vector<EventKey>{{kEncoderEvent, 0, 3}, {kEncoderEvent, 0, 1}}));
}

TEST_F(GrooveBoxTest, PadListsOfEveryModel) {
    auto mk3 = openGrooveBox<BrakkaMK3::Device>(Product::kBrakkaMK3);
    auto quill = openGrooveBox<BrakkaQuillMK3::Device>(Product::kBrakkaQuillMK3);
    // Both boxes write to the one log, so it is emptied at the start of each round. The casts give
    // the two pointers the common type the braced list needs.
    for (ControllerDevice* device :
         {static_cast<ControllerDevice*>(mk3.get()), static_cast<ControllerDevice*>(quill.get())}) {
        log.take();
        auto report = zeroReport(2, 64);
        // An entry is the pad number, then the type in the high half of the second byte, then a
        // 12-bit value. 0x1F, 0xFF is type 1 with 0xFFF, a hit on at 1.0; 0x30, 0x00 is type 3, a
        // hit off. The zeros that follow end the list.
        report[1] = 5, report[2] = 0x1F, report[3] = 0xFF;
        report[4] = 5, report[5] = 0x30, report[6] = 0x00;
        feed(*device, report);
        std::vector<EventKey> events;
        for (const EventKey& event : keys(log.take())) {
            if (event.type != kRawReportEvent) {
                events.push_back(event);
            }
        }
        // The handler's begin and end, with kind 13, lie inside those of report 2.
        EXPECT_EQ(events, (std::vector<EventKey>{{kBeginEvent, 2, 0},
                                                 {kBeginEvent, 0, 13},
                                                 {kPadHitOnEvent, 5, fl(1.0f)},
                                                 {kPadHitOffEvent, 5, fl(0.0f)},
                                                 {kEndEvent, 0, 13},
                                                 {kEndEvent, 2, 0}}));
        // The same report gives the same events again: pad entries are events in themselves and
        // are not compared with the previous report, unlike buttons.
        feed(*device, report);
        EXPECT_EQ(keys(log.ofType(kPadHitOnEvent)), (std::vector<EventKey>{{kPadHitOnEvent, 5, fl(1.0f)}}));
        EXPECT_EQ(keys(log.ofType(kPadHitOffEvent)), (std::vector<EventKey>{{kPadHitOffEvent, 5, fl(0.0f)}}));
    }
}

// ------------------------------------------------------------------------------------------------------------
// Values and their reports

TEST_F(GrooveBoxTest, PadSensitivityOfEveryModel) {
    // The value is limited to 0 to 1 and rounded to whole percent: 0.004 is 0.4 percent and
    // becomes 0, 0.005 rounds up to 1, and 0.999 gives 100. NaN has to end as 0, since converting
    // it to an integer is undefined. Neighbouring cases differ in their percent, so each one here
    // must send a command.
    const std::pair<float, uint8_t> cases[] = {{1.5f, 100},
                                               {-0.2f, 0},
                                               {0.5f, 50},
                                               {0.004f, 0},
                                               {0.005f, 1},
                                               {0.999f, 100},
                                               {std::numeric_limits<float>::quiet_NaN(), 0},
                                               {0.33f, 33}};
    auto mk3 = openGrooveBox<BrakkaMK3::Device>(Product::kBrakkaMK3);
    // The next open replaces unit, so this box's simulated device is kept for the comparison
    // below.
    auto mk3Unit = unit;
    auto quill = openGrooveBox<BrakkaQuillMK3::Device>(Product::kBrakkaQuillMK3);
    auto quillUnit = unit;
    for (auto [device, deviceUnit] :
         {std::pair<ControllerDevice*, SimulatedDevice*>{mk3.get(), mk3Unit.get()}, {quill.get(), quillUnit.get()}}) {
        EXPECT_FLOAT_EQ(floatValue(*device, GrooveBox::kPadS), 0.75f);
        Bytes expected;
        // Tracks what the device holds, starting from the default of 75 percent, because a command
        // goes out just when the percent changes.
        uint8_t stored = 75;
        for (const auto& [x, percent] : cases) {
            EXPECT_TRUE(device->setValueF(GrooveBox::kPadS, x));
            // Reading back gives the rounded percent, not the number passed in: after 0.999 it is
            // 1.0.
            EXPECT_FLOAT_EQ(floatValue(*device, GrooveBox::kPadS), float(percent) * 0.01f) << x;
            if (percent != stored) {
                expected.push_back(commandReport({0xF4, 0x22, 0xFF, 0x05, 0x01, percent}));
                stored = percent;
            }
        }
        EXPECT_TRUE(device->setValueF(GrooveBox::kPadS, 0.33f)) << "the same value again";
        // Checked after the repeated 0.33, so an extra command for an unchanged value would make
        // the list too long.
        EXPECT_EQ(outputsOf(*deviceUnit, 0xF4, 33), expected);
        float other = 0;
        // kLED1 is an integer setting, so the float accessors refuse it in both directions.
        EXPECT_FALSE(device->getValueF(GrooveBox::kLED1, other));
        EXPECT_FALSE(device->setValueF(GrooveBox::kLED1, 1.0f));
    }
}

TEST_F(GrooveBoxTest, FullSizeValuesAndTheirReports) {
    auto device = openGrooveBox<BrakkaMK3::Device>(Product::kBrakkaMK3);
    // A value that is out of range or already set still returns true. The result tells that the id
    // is known, not that a report was sent, so the sent list below is the real check.
    EXPECT_TRUE(device->setValueU(GrooveBox::kPdlM, 4)) << "no mode";
    EXPECT_TRUE(device->setValueU(GrooveBox::kPdlM, 3)) << "the mode it has";
    EXPECT_TRUE(device->setValueU(GrooveBox::kPdlM, 2));
    // Any nonzero value means inverted. Mode and inversion share one byte, with the mode in the
    // low two bits and inversion as 4: mode 2 inverted is 2 + 4 = 6, and clearing it sends 2
    // again.
    EXPECT_TRUE(device->setValueU(GrooveBox::kPdlI, 9));
    EXPECT_TRUE(device->setValueU(GrooveBox::kPdlI, 1)) << "already inverted";
    EXPECT_TRUE(device->setValueU(GrooveBox::kPdlI, 0));
    EXPECT_TRUE(device->setValueU(GrooveBox::kHPM, 7)) << "already on";
    EXPECT_TRUE(device->setValueU(GrooveBox::kHPM, 0));
    EXPECT_TRUE(device->setValueU(GrooveBox::kHPM, 0));
    EXPECT_TRUE(device->setValueU(GrooveBox::kHPM, 1));
    // Ten calls leave five reports: mode 2, inversion on, inversion off, kHPM off and kHPM on. The
    // other five change nothing.
    EXPECT_EQ(outputsOf(*unit, 0xF4, 33),
              (Bytes{commandReport({0xF4, 0x22, 0x00, 0x03, 0x02}), commandReport({0xF4, 0x22, 0x00, 0x03, 0x06}),
                     commandReport({0xF4, 0x22, 0x00, 0x03, 0x02}), commandReport({0xF4, 0x23, 0x4D, 0x01, 0x00}),
                     commandReport({0xF4, 0x23, 0x4D, 0x01, 0x01})}));
    EXPECT_EQ(value(*device, GrooveBox::kPdlM), 2u);
    EXPECT_EQ(value(*device, GrooveBox::kPdlI), 0u);
    EXPECT_EQ(value(*device, GrooveBox::kHPM), 1u);

    // 250 is limited to 100 before the comparison with the current value, so the first call sends
    // nothing, while the third, after 40, sends 100.
    EXPECT_TRUE(device->setValueU(GrooveBox::kLED1, 250)) << "100, as it is";
    EXPECT_TRUE(device->setValueU(GrooveBox::kLED1, 40));
    EXPECT_TRUE(device->setValueU(GrooveBox::kLED1, 250));
    EXPECT_EQ(value(*device, GrooveBox::kLED1), 100u);
    EXPECT_EQ(outputsOf(*unit, 0xF3, 2), (Bytes{{0xF3, 40}, {0xF3, 100}}));

    const size_t before = outputs(*unit).size();
    // The detectors are readings, so a set is accepted without effect: the value stays 0 and the
    // output count does not move.
    EXPECT_TRUE(device->setValueU(GrooveBox::kPdl, 1));
    EXPECT_TRUE(device->setValueU(GrooveBox::kMic, 1));
    EXPECT_EQ(value(*device, GrooveBox::kPdl), 0u) << "what the device detects";
    EXPECT_EQ(outputs(*unit).size(), before);
    EXPECT_FALSE(device->setValueU(GrooveBox::kDCIn, 1)) << "the MK3 has no DC input";
    EXPECT_FALSE(device->setValueU(makeFourCC('X', 'X', 'X', 'X'), 1));
    EXPECT_TRUE(device->setValueU(FourCC::FUsr, 0));
}

TEST_F(GrooveBoxTest, PlusCommands) {
    auto device = openGrooveBox<BrakkaPlus::Device>(Product::kBrakkaPlus);
    EXPECT_TRUE(device->sendStandaloneCommand());
    EXPECT_TRUE(device->setValueU(GrooveBox::kDCIn, 1)) << "accepted and ignored";
    EXPECT_EQ(value(*device, GrooveBox::kDCIn), 0u);
    // Exactly one command report: neither the open nor the set of kDCIn adds another.
    EXPECT_EQ(outputsOf(*unit, 0xF4, 33), (Bytes{commandReport({0xF4, 0x01, 0x40, 0x02})}));
}

TEST_F(GrooveBoxTest, QuillBrightnessInTenths) {
    auto device = openGrooveBox<BrakkaQuillMK3::Device>(Product::kBrakkaQuillMK3);
    // The device takes tenths, rounded to the nearest: 44 gives 4, 45 gives 5, and 999 is first
    // limited to 100 and gives 10.
    EXPECT_TRUE(device->setValueU(GrooveBox::kLED1, 44));
    EXPECT_TRUE(device->setValueU(GrooveBox::kLED1, 45));
    EXPECT_TRUE(device->setValueU(GrooveBox::kLED1, 999));
    EXPECT_EQ(value(*device, GrooveBox::kLED1), 100u);
    EXPECT_EQ(outputsOf(*unit, 0xF3, 2), (Bytes{{0xF3, 4}, {0xF3, 5}, {0xF3, 10}}));
    uint32_t unknown = 0;
    // These ids belong to the full-size models. Here both get and set must refuse them, not accept
    // and ignore them.
    for (const uint32_t id : {GrooveBox::kPdl, GrooveBox::kPdlM, GrooveBox::kHPM}) {
        EXPECT_FALSE(device->getValueU(id, unknown));
        EXPECT_FALSE(device->setValueU(id, 1));
    }
}

// ------------------------------------------------------------------------------------------------------------
// LEDs

TEST_F(GrooveBoxTest, FullSizeLEDHalvesGoOutWhenTheDeviceDoesNotShowThemYet) {
    auto device = openGrooveBox<BrakkaMK3::Device>(Product::kBrakkaMK3);
    // Right after the open nothing is known to be shown, so even an unforced flush sends both
    // halves.
    ASSERT_TRUE(device->flush(false));
    EXPECT_EQ(outputsOf(*unit, 0x80, 63).size(), 1u) << "both halves after the open";
    EXPECT_EQ(outputsOf(*unit, 0x81, 42).size(), 1u);

    // Report 0x80 holds its id and LEDs 0 to 61, report 0x81 its id and LEDs 62 to 102. LED 70 is
    // therefore byte 1 + 70 - 62 = 9 of the second report, and the first must not go out again.
    device->setLED(70, 0x11);
    device->flush(false);
    EXPECT_EQ(outputsOf(*unit, 0x80, 63).size(), 1u);
    auto second = outputsOf(*unit, 0x81, 42);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second.back()[1 + 70 - 62], 0x11);
    EXPECT_EQ(second.back().size(), 42u);

    device->setLED(3, 0x21);
    device->flush(false);
    auto first = outputsOf(*unit, 0x80, 63);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first.back()[1 + 3], 0x21);
    EXPECT_EQ(outputsOf(*unit, 0x81, 42).size(), 2u);

    const size_t sent = outputs(*unit).size();
    // On this model the comparison with what the device accepted decides even when the flush is
    // forced.
    device->flush(true);
    EXPECT_EQ(outputs(*unit).size(), sent) << "forced, with nothing the device does not show";

    // One LED in each half, so that both halves have a change pending when the writes fail. A half
    // counts as shown once its write succeeds; if a failed write were recorded as well, the next
    // flush would skip it and the LEDs would stay wrong.
    device->setLED(3, 0x22);
    device->setLED(100, 0x23);
    failWrites = true;
    EXPECT_FALSE(device->flush(false));
    failWrites = false;
    ASSERT_TRUE(device->flush(false)) << "the failed halves again";
    EXPECT_EQ(outputsOf(*unit, 0x80, 63).back()[1 + 3], 0x22);
    EXPECT_EQ(outputsOf(*unit, 0x81, 42).back()[1 + 100 - 62], 0x23);

    device->close();
    device->setLED(4, 0x30);
    EXPECT_FALSE(device->flush(true)) << "closed";
    // The change made after the close stays pending; a flush that sent nothing must not clear it.
    EXPECT_TRUE(device->isDirty());
}

TEST_F(GrooveBoxTest, QuillLEDsInOneReport) {
    auto device = openGrooveBox<BrakkaQuillMK3::Device>(Product::kBrakkaQuillMK3);
    device->setLED(79, 0x7C);
    // One report carries the id and 80 LEDs, 81 bytes together, so LED 79 sits in the last byte,
    // 80.
    ASSERT_TRUE(device->flush(false));
    EXPECT_FALSE(device->flush(false)) << "nothing changed";
    // Here force does send unchanged LEDs, unlike on the full-size models, which makes two reports
    // in total.
    ASSERT_TRUE(device->flush(true));
    const auto reports = outputsOf(*unit, 0x80, 81);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].size(), 81u);
    EXPECT_EQ(reports[0][80], 0x7C);
}

TEST_F(GrooveBoxTest, LEDTables) {
    // One expected lookup: the element, the index of its first LED, the LED kind and the size of
    // its group, 0 for an element with a single LED.
    struct Case {
        uint32_t elementClass;
        uint32_t element;
        uint32_t index;
        uint8_t kind;
        uint8_t groupSize;
    };
    // Button numbers and LED indexes differ here: button 56 has LED 0. The groups adjoin: the
    // encoder covers 58 to 61, the strip 62 to 86, and pad 15 has the last LED, 102.
    const Case fullSize[] = {{Interfaces::kButtonElement, 56, 0, Interfaces::kMonoLED, 0},
                             {Interfaces::kButtonElement, 51, 5, Interfaces::kIndexedLED, 0},
                             {Interfaces::kEncoderElement, 0, 58, Interfaces::kIndexedLED, 4},
                             {Interfaces::kTouchStripElement, 0, 62, Interfaces::kIndexedLED, 25},
                             {Interfaces::kPadElement, 15, 102, Interfaces::kIndexedLED, 0}};
    // Button 38 has LED 38, pad 0 follows at 39, and the strip takes 55 to 79, the end of the 80
    // LEDs.
    const Case small[] = {{Interfaces::kButtonElement, 38, 38, Interfaces::kMonoLED, 0},
                          {Interfaces::kPadElement, 0, 39, Interfaces::kIndexedLED, 0},
                          {Interfaces::kTouchStripElement, 0, 55, Interfaces::kIndexedLED, 25}};
    // The tables belong to the model, so they can be read from a device that was never opened.
    BrakkaPlus::Device plus;
    BrakkaQuillMK3::Device quill;
    const auto check = [](Interfaces::LEDs& leds, std::span<const Case> cases) {
        for (const Case& c : cases) {
            Interfaces::LEDInfo info;
            // Inside a lambda a fatal assertion leaves just the lambda, so the second table is
            // still checked when a lookup in the first fails.
            ASSERT_TRUE(leds.getLEDIndex(c.elementClass, c.element, info)) << c.elementClass << " " << c.element;
            EXPECT_EQ(info.index, c.index);
            EXPECT_EQ(info.kind, c.kind);
            EXPECT_EQ(info.groupSize, c.groupSize);
        }
    };
    check(*plus.getLEDs(), fullSize);
    check(*quill.getLEDs(), small);
    EXPECT_EQ(plus.getLEDs()->ledCount(), 103u);
    EXPECT_EQ(quill.getLEDs()->ledCount(), 80u);
}

// ------------------------------------------------------------------------------------------------------------
// User data

TEST_F(GrooveBoxTest, UnreadableUserDataLeavesTheDefaultsAndIsNeverOverwritten) {
    TraceCapture trace({});
    failFeatureReads = true;
    auto device = openGrooveBox<BrakkaMK3::Device>(Product::kBrakkaMK3);
    EXPECT_EQ(value(*device, GrooveBox::kPdlM), 3u);
    EXPECT_EQ(value(*device, GrooveBox::kPdlI), 0u);
    EXPECT_EQ(value(*device, GrooveBox::kHPM), 1u);
    EXPECT_EQ(value(*device, GrooveBox::kLED1), 100u);
    EXPECT_FLOAT_EQ(floatValue(*device, GrooveBox::kPadS), 0.75f);
    EXPECT_EQ(device->bulkDisplay().getBrightness(0), 100u);
    EXPECT_NE(trace.text().find("BrakkaMK3: Error reading user data from device\n"), std::string::npos)
        << "a warning, whatever the channels: " << trace.text();
    // Reads work again from here, yet writing must stay blocked, because it depends on the block
    // read at the open. The changed brightness makes sure there is something to write, so the
    // empty list cannot come from a lack of changes.
    failFeatureReads = false;
    EXPECT_TRUE(device->setValueU(GrooveBox::kLED1, 20));
    EXPECT_TRUE(device->setValueU(FourCC::FUsr, 1));
    EXPECT_TRUE(featureWrites(*unit, 0xD0).empty()) << "bytes 10-32 would be 0xFF over what the device holds";
}

TEST_F(GrooveBoxTest, PedalConfigurationFromTheUserData) {
    struct Case {
        uint8_t stored;
        uint32_t mode;
        uint32_t inverted;
    };
    // The low two bits are the mode, with 0 taken as 3, and bit 2 is the inversion: 6 is mode 2
    // inverted, and 0x09 is mode 1 because bit 3 is ignored. 255 stands for an unset byte and
    // gives the defaults, not mode 3 inverted; 0xFE is still decoded, as mode 2 inverted.
    const Case cases[] = {{0, 3, 0}, {4, 3, 1}, {6, 2, 1}, {255, 3, 0}, {0x09, 1, 0}, {0xFE, 2, 1}};
    for (const Case& c : cases) {
        auto data = userDataReport(familyId(Product::kBrakkaMK3, 2), 0);
        data[8] = c.stored;
        auto device = openGrooveBox<BrakkaMK3::Device>(Product::kBrakkaMK3, data);
        // The stored byte is cast because a uint8_t would be printed as a character.
        EXPECT_EQ(value(*device, GrooveBox::kPdlM), c.mode) << int(c.stored);
        EXPECT_EQ(value(*device, GrooveBox::kPdlI), c.inverted) << int(c.stored);
        unplug(*device);
    }
}

TEST_F(GrooveBoxTest, FullSizeUserDataVersions) {
    TraceCapture trace({"BrakkaMK3"});
    // Bytes 1 to 4 are the id, low byte first, with the version in byte 1 and the product in bytes
    // 3 and 4. The other bytes take the fill value, which later shows whether unknown bytes
    // survive a write.
    auto data = userDataReport(familyId(Product::kBrakkaMK3, 1), 0x33);
    data[5] = 60;  // screen brightness
    data[6] = 101; // LED brightness: out of range
    data[7] = 20;  // pad sensitivity
    data[8] = 1;   // pedal mode 1
    data[9] = 0;   // "HPM ": not read before version 2
    auto device = openGrooveBox<BrakkaMK3::Device>(Product::kBrakkaMK3, data);
    EXPECT_EQ(device->bulkDisplay().getBrightness(0), 60u);
    EXPECT_EQ(value(*device, GrooveBox::kLED1), 100u);
    EXPECT_FLOAT_EQ(floatValue(*device, GrooveBox::kPadS), 0.2f);
    EXPECT_EQ(value(*device, GrooveBox::kPdlM), 1u);
    EXPECT_EQ(value(*device, GrooveBox::kHPM), 1u);

    // The first call writes although no setting was changed by hand: the version and the replaced
    // values already differ from the block as read. The written block then becomes the reference,
    // so the second call finds nothing to do.
    EXPECT_TRUE(device->setValueU(FourCC::FUsr, 1));
    EXPECT_TRUE(device->setValueU(FourCC::FUsr, 1));
    auto written = featureWrites(*unit, 0xD0);
    ASSERT_EQ(written.size(), 1u) << "the second write has no change";
    // What was read, with three bytes changed: the version raised to 2, the rejected 101 replaced
    // by the default 100, and kHPM stored now that the version covers it. The 0x33 fill must come
    // back untouched.
    auto expected = data;
    expected[1] = 2; // version 2
    expected[6] = 100;
    expected[9] = 1;
    EXPECT_EQ(written[0], expected);
    EXPECT_NE(trace.text().find("BrakkaMK3: User data not written because there weren't any changes\n"),
              std::string::npos)
        << trace.text();
    unplug(*device);

    data = userDataReport(familyId(Product::kBrakkaMK3, 3), 0x44);
    data[9] = 0;
    device = openGrooveBox<BrakkaMK3::Device>(Product::kBrakkaMK3, data);
    EXPECT_EQ(value(*device, GrooveBox::kHPM), 0u) << "read from version 2 on";
    EXPECT_TRUE(device->setValueU(GrooveBox::kLED1, 30));
    EXPECT_TRUE(device->setValueU(FourCC::FUsr, 1));
    written = featureWrites(*unit, 0xD0);
    ASSERT_EQ(written.size(), 1u);
    // The version is raised to a minimum and never lowered, so a block of version 3 keeps its
    // number, and its last byte keeps the fill.
    EXPECT_EQ(written[0][1], 3) << "a later version stays";
    EXPECT_EQ(written[0][6], 30);
    EXPECT_EQ(written[0][9], 0);
    EXPECT_EQ(written[0][32], 0x44);
}

TEST_F(GrooveBoxTest, PlusAndQuillUserDataVersionZeroIsWrittenAsOne) {
    // The fill 0x55 is 85, in range for the percent settings, so no default replaces them.
    auto data = userDataReport(familyId(Product::kBrakkaPlus, 0), 0x55);
    data[9] = 0; // "HPM " at any version
    auto plus = openGrooveBox<BrakkaPlus::Device>(Product::kBrakkaPlus, data);
    EXPECT_EQ(value(*plus, GrooveBox::kHPM), 0u);
    EXPECT_TRUE(plus->setValueU(FourCC::FUsr, 1));
    auto written = featureWrites(*unit, 0xD0);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0][1], 1);
    EXPECT_EQ(written[0][9], 0);
    unplug(*plus);

    data = userDataReport(familyId(Product::kBrakkaPlus, 2), 0x55);
    plus = openGrooveBox<BrakkaPlus::Device>(Product::kBrakkaPlus, data);
    // A real change is needed here, because version 2 gives no reason of its own to write.
    EXPECT_TRUE(plus->setValueF(GrooveBox::kPadS, 0.1f));
    EXPECT_TRUE(plus->setValueU(FourCC::FUsr, 1));
    ASSERT_EQ(featureWrites(*unit, 0xD0).size(), 1u);
    EXPECT_EQ(featureWrites(*unit, 0xD0)[0][1], 2) << "version 2 stays on the Plus";
    unplug(*plus);

    data = userDataReport(familyId(Product::kBrakkaQuillMK3, 0), 0x66);
    // This model's settings start at byte 5 with the LED brightness, where the full-size models
    // keep the screen brightness, and the pad sensitivity is in byte 6, not 7.
    data[5] = 4;  // LED brightness in tenths
    data[6] = 30; // pad sensitivity
    auto quill = openGrooveBox<BrakkaQuillMK3::Device>(Product::kBrakkaQuillMK3, data);
    EXPECT_EQ(value(*quill, GrooveBox::kLED1), 40u);
    EXPECT_FLOAT_EQ(floatValue(*quill, GrooveBox::kPadS), 0.3f);
    EXPECT_TRUE(quill->setValueU(FourCC::FUsr, 1));
    written = featureWrites(*unit, 0xD0);
    ASSERT_EQ(written.size(), 1u);
    auto expected = data;
    expected[1] = 1;
    // The version byte is the single difference, and that is enough to cause the write.
    EXPECT_EQ(written[0], expected);
    unplug(*quill);

    data = userDataReport(familyId(Product::kBrakkaQuillMK3, 1), 0x66);
    // The limit in tenths is 10, so 11 is rejected as a whole; it is not cut down to 10.
    data[5] = 11;  // out of range
    data[6] = 101; // out of range
    quill = openGrooveBox<BrakkaQuillMK3::Device>(Product::kBrakkaQuillMK3, data);
    EXPECT_EQ(value(*quill, GrooveBox::kLED1), 100u);
    EXPECT_FLOAT_EQ(floatValue(*quill, GrooveBox::kPadS), 0.75f);
}

TEST_F(GrooveBoxTest, ForeignUserDataIsNotTaken) {
    TraceCapture trace({"BrakkaMK3", "Brakka Plus", "BrakkaQuillMK3"});
    // Each id fails in its own way: another model's product for the first two, and for the last
    // the right product with a 1 in byte 2 of the block, between version and product.
    const std::pair<uint16_t, uint32_t> cases[] = {
        {Product::kBrakkaMK3, familyId(Product::kBrakkaPlus, 2)},
        {Product::kBrakkaPlus, familyId(Product::kBrakkaMK3, 1)},
        {Product::kBrakkaQuillMK3, familyId(Product::kBrakkaQuillMK3, 1) | 0x0100},
    };
    for (const auto& [product, id] : cases) {
        // A block wrongly taken would show as 10 percent. On the smallest model 10 tenths equal
        // the default brightness of 100, so there the pad sensitivity gives the proof: 0.1 in
        // place of 0.75.
        auto data = userDataReport(id, 10); // every setting in range
        std::unique_ptr<ControllerDevice> device;
        if (product == Product::kBrakkaMK3) {
            device = openGrooveBox<BrakkaMK3::Device>(product, data);
        } else if (product == Product::kBrakkaPlus) {
            device = openGrooveBox<BrakkaPlus::Device>(product, data);
        } else {
            device = openGrooveBox<BrakkaQuillMK3::Device>(product, data);
        }
        EXPECT_EQ(value(*device, GrooveBox::kLED1), 100u) << product;
        EXPECT_FLOAT_EQ(floatValue(*device, GrooveBox::kPadS), 0.75f);
        // Without this change an empty write list would prove little; with it, the rejected block
        // itself must be what prevents the write.
        device->setValueU(GrooveBox::kLED1, 50);
        device->setValueU(FourCC::FUsr, 1);
        EXPECT_TRUE(featureWrites(*unit, 0xD0).empty());
        unplug(*device);
    }
    const std::string text = trace.text();
    for (const char* model : {"BrakkaMK3", "Brakka Plus", "BrakkaQuillMK3"}) {
        EXPECT_NE(text.find(std::string(model) + ": Invalid user data ID\n"), std::string::npos) << text;
    }
}

TEST_F(GrooveBoxTest, AnErasedBlockIsFilledAndAFailedWriteIsTriedAgain) {
    TraceCapture trace({});
    // Erased memory reads as 0xFF throughout, id included. Such a block counts as blank, not
    // foreign, and may be filled with this model's id and settings.
    auto erased = std::vector<uint8_t>(33, 0xFF);
    erased[0] = 0xD0;
    auto device = openGrooveBox<BrakkaQuillMK3::Device>(Product::kBrakkaQuillMK3, erased);
    failFeatureWrites = true;
    // The call returns true even though the write fails; the failure shows in the trace alone.
    EXPECT_TRUE(device->setValueU(FourCC::FUsr, 1));
    failFeatureWrites = false;
    EXPECT_NE(trace.text().find("BrakkaQuillMK3: Error writing to device\n"), std::string::npos) << trace.text();
    EXPECT_TRUE(device->setValueU(FourCC::FUsr, 1));
    const auto written = featureWrites(*unit, 0xD0);
    ASSERT_EQ(written.size(), 1u) << "the write that failed left no copy behind, so it was sent again";
    EXPECT_EQ(written[0][1], 1);
    EXPECT_EQ(written[0][3], uint8_t(Product::kBrakkaQuillMK3));
    EXPECT_EQ(written[0][4], uint8_t(Product::kBrakkaQuillMK3 >> 8));
    // Brightness 100 is stored as 10 tenths, and the default sensitivity as 75 percent.
    EXPECT_EQ(written[0][5], 10);
    EXPECT_EQ(written[0][6], 75);
    EXPECT_EQ(written[0][7], 0xFF) << "the rest as read";

    device->close();
    EXPECT_FALSE(device->writeUserData()) << "closed";
    EXPECT_EQ(featureWrites(*unit, 0xD0).size(), 1u);
}

// ------------------------------------------------------------------------------------------------------------
// Screens

TEST_F(GrooveBoxTest, Screens) {
    auto quill = openGrooveBox<BrakkaQuillMK3::Device>(Product::kBrakkaQuillMK3);
    Interfaces::LCDDisplay* display = quill->getLCDDisplay();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->getDisplayCount(), 1u);
    EXPECT_EQ(display->getPixelFormat(), 0u);
    UIA::Picture mono;
    ASSERT_TRUE(mono.setSize(128, 32, true));
    mono.fill(0xFFFFFFFF);
    // The small screen takes a 128 by 32 picture through the ordinary HID output, so its reports
    // appear on the same unit as the LEDs.
    EXPECT_TRUE(display->sendPicture(0, mono, 0, nullptr));
    EXPECT_FALSE(outputs(*unit, 0xE0).empty()) << "the picture as HID reports";

    const InterfaceDescriptor* record = findCatalogRecord(DeviceIds::kVendorId, Product::kBrakkaMK3, kVendorUSB);
    ASSERT_NE(record, nullptr);
    SimulatedDeviceDescription bulk =
        driverDevice(Platform::SimulatedEventFormat::ClassDriver, "GB-2", Product::kBrakkaMK3);
    // The interface class comes from the catalog record, so the simulated interface carries the
    // identity listed for this product. It is copied by length.
    bulk.interfaceClass = std::string(record->windowsId.data(), record->windowsId.size());
    // Plugged in before the box is opened, since the open is when the device looks for the screen
    // interface. The serial given above has to match the box's own, as the two are paired by it.
    auto bulkUnit = plug(bulk);
    auto mk3 = openGrooveBox<BrakkaMK3::Device>(Product::kBrakkaMK3);
    EXPECT_EQ(mk3->getLCDDisplay()->getDisplayCount(), 2u);
    EXPECT_EQ(mk3->getLCDDisplay()->getPixelFormat(), 0x60u);
    ASSERT_TRUE(mk3->bulkDisplay().isBulkOpen()) << "the class interface of the same serial";
    UIA::Picture picture;
    ASSERT_TRUE(picture.setSize(480, 272, true));
    picture.fill(0xFF204060);
    EXPECT_TRUE(mk3->getLCDDisplay()->sendPicture(1, picture, 0, nullptr));
    // The picture leaves as one control request on the class interface, not as HID reports.
    EXPECT_EQ(writesOf(*bulkUnit, Platform::SimulatedRequestOp::IoControl, DriverCode::kBulkDisplayData).size(), 1u);
    mk3->close();
    // Closing the box must also release the second interface, which it holds apart from the HID
    // one.
    EXPECT_FALSE(mk3->bulkDisplay().isBulkOpen()) << "let go before the close";
}

} // namespace
} // namespace OV::QHL2::Testing
