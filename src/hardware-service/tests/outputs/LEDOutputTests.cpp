/*
 * Checks how LED values kept in a store become the bytes a device receives, for HID models,
 * driver-device models and the Z2's mixer mode, and how level and pedal records are built. Most
 * tests set LEDs on a `ServerLEDs`, call `updateLEDs`, and read back what its writer handed to a
 * `RecordingPort`. The store's dirty mark and the writer's shadow of sent bytes together decide
 * what goes out, so the order of updates, failures and `clear` calls matters. Values from 0x80 up
 * are percentages (0x80 + 30 is 30 %), lower ones raw levels.
 */
#include "OV/TestSupport/Devices/TraceCapture.h"
#include "OutputTestSupport.h"

#include "catalogue/ModelCatalogue.h"
#include "outputs/DeviceSettingsRecords.h"
#include "outputs/FX2LEDOutputs.h"
#include "outputs/HIDLEDOutput.h"
#include "outputs/MixerLEDOutput.h"
#include "outputs/ModelLEDWriters.h"
#include "outputs/ServerLEDs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <thread>

namespace OV::QHL2::Testing {
namespace {

using namespace SERVER::Outputs;
using Interfaces::LEDSetup;

// An LED store on its own (nothing to flush to).
template <uint32_t N> struct Store : Interfaces::NumLEDsV1<N> {
    using Interfaces::NumLEDsV1<N>::NumLEDsV1;
    // Lets the conversion code be called on a store directly, without a writer or a port.
    bool flush(bool) override { return false; }
};

// The model has to be one with a HID layout, since the layout supplies both the LED count and the
// writer's report table. The check is an EXPECT because a fatal ASSERT cannot be used in a
// function that returns a value.
std::unique_ptr<ServerLEDs> hidLEDs(std::string_view model, std::shared_ptr<RecordingPort> port,
                                    uint8_t maximum = 127) {
    const auto* layout = findHIDLEDLayout(model);
    EXPECT_NE(layout, nullptr) << model;
    LEDSetup setup;
    setup.maximum = maximum;
    return std::make_unique<ServerLEDs>(layout->ledCount, setup, std::make_unique<HIDLEDOutput>(*layout), port);
}

// Keeps sending order and repeats, so a report written twice shows up twice.
std::vector<uint8_t> reportIds(const RecordingPort& port) {
    std::vector<uint8_t> ids;
    for (const auto& write : outputReports(port))
        ids.push_back(write.bytes.at(0));
    return ids;
}

// --- the tables ---

TEST(HIDLEDLayoutTest, ReportsCoverEveryLEDOnceInOrderWithIdsFrom0x80AndMatchTheCatalogue) {
    for (const auto& layout : hidLEDLayouts()) {
        SCOPED_TRACE(std::string(layout.className));
        // `next` is the sum of the counts so far. Requiring each report to start there rules out
        // gaps and overlaps, and the final sum must equal the LED count.
        uint32_t next = 0;
        uint8_t id = 0x80;
        for (const auto& report : layout.reports) {
            EXPECT_EQ(report.reportId, id++);
            EXPECT_EQ(report.first, next);
            EXPECT_GT(report.count, 0u);
            next += report.count;
        }
        EXPECT_EQ(next, layout.ledCount);
        const auto* model = SERVER::findModel(layout.className);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->counts.leds, layout.ledCount);
        // Runs include their last LED, hence `last` must stay below the count and a run of one LED
        // has first equal to last.
        for (auto runs : {layout.fullOrOff, layout.alwaysOn, layout.secondFactorLEDs}) {
            for (const auto& run : runs) {
                EXPECT_LE(run.first, run.last);
                EXPECT_LT(run.last, layout.ledCount);
            }
        }
    }
    EXPECT_EQ(hidLEDLayouts().size(), 14u);
    EXPECT_EQ(findHIDLEDLayout("BrakkaMK1"), nullptr);
}

// --- conversion ---

struct BrightnessCase {
    // On and off levels are settings in percent; the other three are the bytes expected for LEDs
    // at 0, 30 and 100 %.
    uint32_t on, off;
    uint8_t at0, at30, at100;
};

// GoogleTest finds this by its name and prints it in failure messages in place of the struct's raw
// bytes.
void PrintTo(const BrightnessCase& c, std::ostream* os) {
    *os << "on " << c.on << " off " << c.off;
}

class BrightnessTest : public ::testing::TestWithParam<BrightnessCase> {};

TEST_P(BrightnessTest, PercentagesBecomeDeviceLevelsThroughTheOnAndOffLevels) {
    const auto c = GetParam();
    auto port = std::make_shared<RecordingPort>();
    auto leds = hidLEDs("BrakkaQuillMK2", port);
    leds->setOnLevel(c.on);
    leds->setDimLevel(c.off);
    leds->setLED(0, percent(0));
    leds->setLED(1, percent(30));
    leds->setLED(2, percent(100));
    leds->setLED(3, 40);  // a raw level is taken as it is
    leds->setLED(4, 127); // and capped at the maximum
    ASSERT_TRUE(leds->updateLEDs(false));
    const auto reports = outputReports(*port);
    ASSERT_EQ(reports.size(), 1u);
    const auto& bytes = reports[0].bytes;
    // The report id plus 78 LEDs, so LED n is at byte n + 1.
    ASSERT_EQ(bytes.size(), 79u);
    EXPECT_EQ(bytes[0], 0x80);
    EXPECT_EQ(bytes[1], c.at0);
    EXPECT_EQ(bytes[2], c.at30);
    EXPECT_EQ(bytes[3], c.at100);
    EXPECT_EQ(bytes[4], 40);
    EXPECT_EQ(bytes[5], 127);
}

// The bytes fit a top level of 127 x (0.1 + 0.9 x on) and a base of top x 0.4 x off, with a
// straight line between. For on 50 and off 20 the top is 69.85 (70) and the base 5.59 (6), and 30
// % gives 5.59 + 0.3 x 64.26 = 24.87 (25). At on 0 a tenth remains: 12.7, sent as 13.
INSTANTIATE_TEST_SUITE_P(OnOffLevels, BrightnessTest,
                         ::testing::Values(BrightnessCase{100, 0, 0, 38, 127}, BrightnessCase{100, 100, 51, 74, 127},
                                           BrightnessCase{0, 0, 0, 4, 13}, BrightnessCase{50, 20, 6, 25, 70}),
                         [](const auto& info) {
                             // Test names allow only letters, digits and underscores and must
                             // differ, so the name is built from the two levels.
                             return "On" + std::to_string(info.param.on) + "Off" + std::to_string(info.param.off);
                         });

TEST(LEDConversionTest, FullOrOffAndAlwaysOnLEDsFollowTheirModel) {
    auto port = std::make_shared<RecordingPort>();
    auto s5 = hidLEDs("SpindraDirixS5", port);
    s5->setLED(10, 255);  // an ordinary LED: 255 counts as 100 %
    s5->setLED(227, 255); // a meter LED: only exactly 228 lights it
    s5->setLED(228, 228);
    s5->setLED(229, 40); // a raw level on a meter LED is dark too
    s5->setLED(273, 0);  // always on
    ASSERT_TRUE(s5->updateLEDs(true));
    std::map<uint32_t, uint8_t> sent; // LED -> device byte
    for (const auto& report : outputReports(*port)) {
        // The three reports start at LEDs 0, 104 and 208; adding the byte's position less one for
        // the id gives the LED number.
        const uint32_t first = report.bytes[0] == 0x80 ? 0 : report.bytes[0] == 0x81 ? 104 : 208;
        for (size_t k = 1; k < report.bytes.size(); ++k)
            sent[first + uint32_t(k - 1)] = report.bytes[k];
    }
    ASSERT_EQ(sent.size(), 281u);
    // The expected byte comes from the store's own conversion with this model's factor 0.64, so
    // the test pins down which LEDs are full or dark and leaves the arithmetic to the other tests.
    // The check for more than 0 keeps full distinguishable from dark.
    const auto full =
        s5->toDeviceBrightness(228, s5->computeLevelsScaled(0.64f).base, s5->computeLevelsScaled(0.64f).slope);
    EXPECT_GT(full, 0);
    EXPECT_EQ(sent[10], full);
    EXPECT_EQ(sent[227], 0);
    EXPECT_EQ(sent[228], full);
    EXPECT_EQ(sent[229], 0);
    EXPECT_EQ(sent[273], full);
    EXPECT_EQ(sent[0], s5->toDeviceBrightness(0, 0, 0)); // an ordinary LED at 0 stays 0
}

TEST(LEDConversionTest, TheD2ScalesItsLastFourLEDsWithTheirOwnFactor) {
    auto port = std::make_shared<RecordingPort>();
    auto d2 = hidLEDs("SpindraDirixD2", port);
    d2->setOnLevel(100);
    d2->setDimLevel(50);
    // An LED at 0 % shows the base alone, which makes the factor visible: LED 117 is the last with
    // the ordinary factor, LED 118 the first with the smaller one.
    d2->setLED(117, percent(0));
    d2->setLED(118, percent(0));
    ASSERT_TRUE(d2->updateLEDs(true));
    const auto bytes = outputReports(*port).at(0).bytes;
    // base = m r k s: 127 x 1 x 1.0 x 0.5 and 127 x 1 x 0.125 x 0.5.
    EXPECT_EQ(bytes[1 + 117], 64);
    EXPECT_EQ(bytes[1 + 118], 8);
}

// --- when reports go out ---

TEST(HIDLEDOutputTest, MultiReportModelsWriteOnlyChangedReportsEvenWhenForced) {
    auto port = std::make_shared<RecordingPort>();
    auto mk2 = hidLEDs("BrakkaMK2", port);
    // With an empty shadow all three reports count as changed, even though no LED was set.
    ASSERT_TRUE(mk2->updateLEDs(false)); // first update: the shadow holds nothing yet
    EXPECT_EQ(reportIds(*port), (std::vector<uint8_t>{0x80, 0x81, 0x82}));
    port->clear();
    // Forcing gets past the dirty check but not past the comparison with the shadow. The update
    // still succeeds, with nothing written.
    EXPECT_TRUE(mk2->updateLEDs(true));
    EXPECT_TRUE(port->writes().empty());
    // LED 50 belongs to the second report, so 0x80 and 0x82 stay unsent.
    mk2->setLED(50, percent(100));
    EXPECT_TRUE(mk2->updateLEDs(false));
    EXPECT_EQ(reportIds(*port), (std::vector<uint8_t>{0x81}));
    port->clear();
    EXPECT_FALSE(mk2->updateLEDs(false)); // clean and not forced: nothing at all
    mk2->forgetShadow();                  // as after a suspend
    // Forcing is needed here: forgetting the shadow alone is not shown to make the store dirty,
    // and a clean store is skipped without it.
    EXPECT_TRUE(mk2->updateLEDs(true));
    EXPECT_EQ(reportIds(*port), (std::vector<uint8_t>{0x80, 0x81, 0x82}));
}

TEST(HIDLEDOutputTest, SingleReportModelsWriteTheirReportAtEveryUpdate) {
    auto port = std::make_shared<RecordingPort>();
    auto z1 = hidLEDs("SpindraDirixZ1", port);
    ASSERT_TRUE(z1->updateLEDs(false));
    // Nothing changed since the first update, yet the report goes out again; a model with one
    // report does not compare with a shadow.
    ASSERT_TRUE(z1->updateLEDs(true));
    EXPECT_EQ(reportIds(*port), (std::vector<uint8_t>{0x80, 0x80}));
    EXPECT_EQ(outputReports(*port)[0].bytes.size(), 22u);
}

TEST(HIDLEDOutputTest, AFailedReportKeepsItsShadowAndGoesOutAtTheNextUpdate) {
    auto port = std::make_shared<RecordingPort>();
    auto s2 = hidLEDs("SpindraDirixS2MK2", port);
    ASSERT_TRUE(s2->updateLEDs(false));
    port->clear();
    std::atomic<bool> fail{true};
    // Refuses only report 0x81 while `fail` is set. The port does not record a refused write, so
    // it is missing from the ids below.
    port->accept = [&](const RecordedWrite& w) { return !(fail.load() && w.bytes[0] == 0x81); };
    // LEDs 1 and 40 lie in different reports, so one update has a report that succeeds and one
    // that fails.
    s2->setLED(1, percent(100));
    s2->setLED(40, percent(100));
    EXPECT_FALSE(s2->updateLEDs(false));
    EXPECT_EQ(reportIds(*port), (std::vector<uint8_t>{0x80}));
    EXPECT_TRUE(s2->isDirty()); // the next update, forced or not, tries again
    fail = false;
    port->clear();
    EXPECT_TRUE(s2->updateLEDs(false));
    // Report 0x80 entered the shadow when it succeeded and is not repeated; only the refused one
    // is still different.
    EXPECT_EQ(reportIds(*port), (std::vector<uint8_t>{0x81}));
}

TEST(HIDLEDOutputTest, AClosedDeviceGetsNothingAndTheStoreStaysDirtyUntilItOpens) {
    auto port = std::make_shared<RecordingPort>();
    port->open = false;
    auto mk2 = hidLEDs("BrakkaMK2", port);
    mk2->setLED(0, percent(100));
    // Forcing does not help on a closed device. The update answers false and the change stays
    // pending, so an unforced update is enough after opening.
    EXPECT_FALSE(mk2->updateLEDs(true));
    EXPECT_TRUE(mk2->isDirty());
    port->open = true;
    EXPECT_TRUE(mk2->updateLEDs(false));
    EXPECT_EQ(reportIds(*port), (std::vector<uint8_t>{0x80, 0x81, 0x82}));
    EXPECT_FALSE(mk2->isDirty());
}

// --- driver-device models ---

std::unique_ptr<ServerLEDs> fx2LEDs(uint32_t count, std::unique_ptr<LEDWriter> writer,
                                    std::shared_ptr<RecordingPort> port, uint8_t maximum = 127) {
    // The maximum is the byte for a fully lit LED: 127 by default here, while the tests of
    // `FirstS4LEDs` pass 31.
    LEDSetup setup;
    setup.maximum = maximum;
    return std::make_unique<ServerLEDs>(count, setup, std::move(writer), port);
}

TEST(FX2LEDOutputTest, AudioInterfaceSendsOneBitPerLitLED) {
    auto port = std::make_shared<RecordingPort>();
    auto leds = fx2LEDs(4, std::make_unique<AudioInterfaceLEDs>(), port);
    leds->setLED(0, 1);
    // 0 % is stored as 0x80, which is not zero, so this writer lights the LED. LEDs 0 and 2 then
    // give 1 | 4 = 0x05 in the first data byte.
    leds->setLED(2, percent(0)); // any non-zero byte lights it
    ASSERT_TRUE(leds->updateLEDs(false));
    ASSERT_TRUE(leds->updateLEDs(true)); // written at every update
    const auto writes = port->writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].command, 5);
    EXPECT_EQ(writes[0].bytes, (std::vector<uint8_t>{0x05, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(FX2LEDOutputTest, PedalBoardsPackLEDsAndDigitsInTheirLayout) {
    SegmentDigits digits{nullptr};
    LEDSetup setup;
    Store<9> store(setup);
    for (uint32_t led : {0u, 3u, 7u, 8u})
        store.setLED(led, 1);
    // Digit 7 lights three segments, the pattern 0x07, which is why the byte read back equals the
    // digit itself.
    EXPECT_TRUE(digits.setDigit(2, 7, 0xFF));
    EXPECT_EQ(digits.word() >> 8 & 0xFF, 7u); // position 2 is buffer byte 1
    // False means that nothing was changed: the position already shows 7, positions end at 3 and
    // digits at 9.
    EXPECT_FALSE(digits.setDigit(2, 7, 0));
    EXPECT_FALSE(digits.setDigit(4, 1, 0));
    EXPECT_FALSE(digits.setDigit(1, 10, 0));
    EXPECT_TRUE(digits.setSegments(0, 0x11));
    EXPECT_TRUE(digits.setSegments(1, 0x7F));
    EXPECT_TRUE(digits.setSegments(3, 0x45));

    PedalBoardLEDs four(PedalBoardLEDs::Layout::Four, digits);
    // The first four bytes are the digit positions in order. LEDs 0, 3 and 7 give 1 + 8 + 128 =
    // 0x89 in byte 4, and LED 8 starts byte 5 as bit 0.
    EXPECT_EQ(four.build(store), (std::array<uint8_t, 8>{0x11, 0x7F, 7, 0x45, 0x89, 1, 0, 0}));
    PedalBoardLEDs three(PedalBoardLEDs::Layout::Three, digits);
    // LED 0 -> bit 5, LEDs 3 and 7 not shown, LED 8 -> bit 6; (0x7F & 3) | 7 << 2; ((7 >> 6) & 1) | 0x45 << 1.
    EXPECT_EQ(three.build(store), (std::array<uint8_t, 8>{0x60, 0x1F, 0x8A, 0, 0, 0, 0, 0}));

    // Position 0 occupies the top byte of the word, so its 0x11 survives as 0x11000000.
    digits.clearPositionsAfterFirst();
    EXPECT_EQ(digits.word(), 0x11000000u);
}

TEST(FX2LEDOutputTest, ChangingADigitMarksTheStoreForTheNextUpdate) {
    auto port = std::make_shared<RecordingPort>();
    ServerLEDs* leds = nullptr;
    // The callback is made before the store exists, because the writer inside the store needs the
    // digits. The null check covers the time until `leds` is set.
    SegmentDigits digits{[&] {
        if (leds)
            leds->markChanged();
    }};
    auto owned = fx2LEDs(9, std::make_unique<PedalBoardLEDs>(PedalBoardLEDs::Layout::Four, digits), port);
    leds = owned.get();
    ASSERT_TRUE(leds->updateLEDs(false));
    // Shows the store is clean, so the update after the digit change can only come from the
    // callback's mark.
    EXPECT_FALSE(leds->updateLEDs(false));
    EXPECT_TRUE(digits.setDigit(3, 8, 0));
    EXPECT_TRUE(leds->updateLEDs(false));
    // Digit 8 lights all seven segments, 0x7F, and position 3 is byte 3 in the layout for four.
    EXPECT_EQ(port->writes().back().bytes[3], 127);
}

TEST(FX2LEDOutputTest, ZeffaSendsItsBytesUnconvertedWithTheBacklightInLED30) {
    auto port = std::make_shared<RecordingPort>();
    port->open = false;
    std::atomic<uint8_t> backlight{63};
    auto leds = fx2LEDs(32, std::make_unique<ZeffaLEDs>([&] { return backlight.load(); }), port);
    leds->setLED(3, percent(100));
    // The closed port stops the write, but the writer has already put the backlight into the store
    // by then.
    EXPECT_FALSE(leds->updateLEDs(true));
    EXPECT_EQ(leds->ledByte(30), 63); // set even while closed
    port->open = true;
    // The callback is asked again at each update, so the byte sent is 20 and not the 63 stored
    // before.
    backlight = 20;
    ASSERT_TRUE(leds->updateLEDs(false));
    const auto writes = port->writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].command, 12);
    ASSERT_EQ(writes[0].bytes.size(), 32u);
    // 228 is 0x80 + 100, the stored value itself. The other writers would have turned it into a
    // device level.
    EXPECT_EQ(writes[0].bytes[3], 228);
    EXPECT_EQ(writes[0].bytes[30], 20);
}

TEST(FX2LEDOutputTest, FirstX1LightsItsModeLEDOnlyInMIDIMode) {
    auto port = std::make_shared<RecordingPort>();
    std::atomic<bool> midi{true};
    auto leds = fx2LEDs(32, std::make_unique<FirstX1LEDs>([&] { return midi.load(); }), port);
    // LED 29 is asked for at 100 % but goes out dark in MIDI mode, where LED 30 is lit instead;
    // outside it the two swap.
    leds->setLED(29, percent(100));
    leds->setLED(31, percent(100)); // kept, never sent
    leds->setLED(0, percent(30));
    ASSERT_TRUE(leds->updateLEDs(false));
    midi = false;
    ASSERT_TRUE(leds->updateLEDs(true));
    const auto writes = port->writes();
    ASSERT_EQ(writes.size(), 2u);
    // No id or offset comes first, so byte n is LED n. LEDs 0 to 30 make 31 bytes, which leaves
    // out LED 31.
    ASSERT_EQ(writes[0].bytes.size(), 31u);
    EXPECT_EQ(writes[0].bytes[0], 38);
    EXPECT_EQ(writes[0].bytes[29], 0);
    EXPECT_EQ(writes[0].bytes[30], 127);
    EXPECT_EQ(writes[1].bytes[29], 127);
    EXPECT_EQ(writes[1].bytes[30], 0);
}

TEST(FX2LEDOutputTest, FirstGrooveBoxStaysWithinItsPowerBudget) {
    // Has to exist before the update, since it can only catch messages written while it is there.
    TraceCapture trace({"BrakkaMK1"});
    auto port = std::make_shared<RecordingPort>();
    auto leds = fx2LEDs(58, std::make_unique<FirstGrooveBoxLEDs>(), port);
    // Everything at full is the largest demand: 471 mA, cut to 74.3 % or about 350 mA. Each level
    // becomes 127 x 0.743 = 94.4, sent as 94.
    for (uint32_t i = 0; i < 58; ++i)
        leds->setLED(i, 127);
    ASSERT_TRUE(leds->updateLEDs(false));
    auto writes = port->writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].command, 12);
    ASSERT_EQ(writes[0].bytes.size(), 32u);
    ASSERT_EQ(writes[1].bytes.size(), 32u);
    // Each command starts with its first LED, 0 or 30, followed by up to 30 levels. The second
    // carries LEDs 30 to 57, 28 levels, and zeros fill both up to 32 bytes.
    EXPECT_EQ(writes[0].bytes[0], 0);
    EXPECT_EQ(writes[1].bytes[0], 30);
    for (size_t k = 1; k <= 30; ++k)
        EXPECT_EQ(writes[0].bytes[k], 94) << k;
    for (size_t k = 1; k <= 28; ++k)
        EXPECT_EQ(writes[1].bytes[k], 94) << k;
    EXPECT_EQ(writes[0].bytes[31], 0);
    EXPECT_EQ((std::vector<uint8_t>(writes[1].bytes.begin() + 29, writes[1].bytes.end())),
              (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_EQ(leds->ledByte(0), 127); // the store keeps what was asked for
    EXPECT_NE(trace.text().find("BrakkaMK1: Requested power consumption is 471 mA, limited to 74.3 %"),
              std::string::npos)
        << trace.text();

    // Within the budget nothing is scaled; LEDs 26-31 cost nothing.
    port->clear();
    // LED 26 is byte 27 of the first command, and LED 57 is byte 1 + 57 - 30 = 28 of the second.
    // Both keep their levels, since only LED 57 counts towards the power.
    for (uint32_t i = 0; i < 58; ++i)
        leds->setLED(i, (i >= 26 && i <= 31) ? 127 : 0);
    leds->setLED(57, 100);
    ASSERT_TRUE(leds->updateLEDs(false));
    writes = port->writes();
    EXPECT_EQ(writes[0].bytes[27], 127);
    EXPECT_EQ(writes[1].bytes[28], 100);
}

// Splits a frame into LED number and level; a single byte left at the end would be ignored.
std::vector<std::pair<uint8_t, uint8_t>> pairsOf(const RecordedWrite& frame) {
    std::vector<std::pair<uint8_t, uint8_t>> pairs;
    for (size_t k = 0; k + 1 < frame.bytes.size(); k += 2)
        pairs.emplace_back(frame.bytes[k], frame.bytes[k + 1]);
    return pairs;
}

TEST(FX2LEDOutputTest, FirstS4SendsChangedLEDsAsPairsSixteenToAFrame) {
    auto port = std::make_shared<RecordingPort>();
    auto leds = fx2LEDs(192, std::make_unique<FirstS4LEDs>(nullptr), port, 31);
    ASSERT_TRUE(leds->updateLEDs(false)); // against the zero shadow only the always-on LEDs differ
    ASSERT_EQ(port->writes().size(), 1u);
    auto pairs = pairsOf(port->writes()[0]);
    EXPECT_EQ(pairs[0], std::make_pair(uint8_t(13), uint8_t(31)));
    // Nine always-on LEDs, from 13 to 143, fill the first nine pairs. The rest of the frame is
    // padding of 0xFF, 0xAA.
    EXPECT_EQ(pairs[8], std::make_pair(uint8_t(143), uint8_t(31)));
    EXPECT_EQ(pairs[9], std::make_pair(uint8_t(0xFF), uint8_t(0xAA)));
    port->clear();
    // Seventeen LEDs are one more than a frame holds, which forces a second one. The list skips 8
    // and 9, which are never sent, and 13, which is always on and already in the shadow.
    const uint32_t changed[17] = {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 14, 15, 16, 17, 18, 19};
    for (uint32_t led : changed)
        leds->setLED(led, 5);
    leds->setLED(8, 5); // never sent
    ASSERT_TRUE(leds->updateLEDs(false));
    const auto writes = port->writes();
    ASSERT_EQ(writes.size(), 2u);
    const auto first = pairsOf(writes[0]), second = pairsOf(writes[1]);
    ASSERT_EQ(first.size(), 16u);
    for (size_t k = 0; k < 16; ++k)
        EXPECT_EQ(first[k], std::make_pair(uint8_t(changed[k]), uint8_t(5)));
    EXPECT_EQ(second[0], std::make_pair(uint8_t(19), uint8_t(5)));
    for (size_t k = 1; k < 16; ++k)
        EXPECT_EQ(second[k], std::make_pair(uint8_t(0xFF), uint8_t(0xAA)));
    port->clear();
    ASSERT_TRUE(leds->updateLEDs(true)); // forced: every LED that is ever sent, 174 pairs
    // 174 pairs at 16 to a frame fill ten frames and leave 14 pairs for an eleventh.
    EXPECT_EQ(port->writes().size(), 11u);
    port->clear();
    EXPECT_FALSE(leds->updateLEDs(false));
    EXPECT_TRUE(port->writes().empty());
}

TEST(FX2LEDOutputTest, FirstS4DimsSomeLEDsOnMainsPowerAndResendsAFailedFrame) {
    std::atomic<bool> mains{false};
    LEDSetup setup;
    setup.maximum = 31;
    Store<192> store(setup);
    const auto levels = store.computeLevels(); // on 100, off 0: 0.31 per percent
    store.setLED(38, percent(100));
    store.setLED(114, percent(100));
    store.setLED(50, percent(100)); // a digit LED, full
    store.setLED(51, percent(99));  // a digit LED, not full: dark
    store.setLED(13, 0);            // always on
    store.setLED(20, 100);          // a raw level above the maximum goes as it is
    // Converts one LED without a port, so battery and mains values can be compared for the same
    // store. An empty answer means the LED is never sent, which differs from 0, a dark LED that is
    // sent.
    auto byte = [&](uint32_t led, bool onMains) { return FirstS4LEDs::deviceByte(store, led, levels, onMains); };
    EXPECT_EQ(byte(38, false), 31);
    // Mains power halves this LED, 31 x 0.5 = 15.5, while LED 114 drops to a fifth, 31 x 0.2 =
    // 6.2.
    EXPECT_EQ(byte(38, true), 16); // 15.5 to even
    EXPECT_EQ(byte(114, true), 6); // 6.2
    EXPECT_EQ(byte(50, true), 16);
    EXPECT_EQ(byte(51, false), 0);
    EXPECT_EQ(byte(13, false), 31);
    EXPECT_EQ(byte(20, false), 100);
    EXPECT_EQ(byte(9, false), std::nullopt);
    EXPECT_EQ(byte(178, false), std::nullopt);

    auto port = std::make_shared<RecordingPort>();
    std::atomic<bool> fail{true};
    port->accept = [&](const RecordedWrite&) { return !fail.load(); };
    auto leds = fx2LEDs(192, std::make_unique<FirstS4LEDs>([&] { return mains.load(); }), port, 31);
    // With the nine always-on LEDs this makes ten changed pairs, which fit one frame. Their place
    // in it is not the point, so the pair is searched for below.
    leds->setLED(100, percent(100)); // a meter LED
    EXPECT_FALSE(leds->updateLEDs(false));
    fail = false;
    EXPECT_TRUE(leds->updateLEDs(false)); // not forced: the failed pairs still go out
    const auto writes = port->writes();
    ASSERT_EQ(writes.size(), 1u);
    const auto pairs = pairsOf(writes[0]);
    EXPECT_NE(std::find(pairs.begin(), pairs.end(), std::make_pair(uint8_t(100), uint8_t(31))), pairs.end());
}

// --- the Z2's mixer mode ---

TEST(MixerLEDOutputTest, ModeByteFollowsTheFocusAndIsSentOnlyWhenItChanges) {
    auto port = std::make_shared<RecordingPort>();
    MixerModeInputs inputs{true, true, 0x05, false, false};
    std::mutex mutex;
    // The writer asks both callbacks for its inputs; the first copies them under the mutex so that
    // it never returns a half-changed set.
    auto output = std::make_unique<MixerLEDOutput>(
        *findHIDLEDLayout("SpindraDirixZ2"),
        [&] {
            std::lock_guard lock(mutex);
            return inputs;
        },
        [] { return uint8_t(0x40); });
    // Taken before the move below. The object is then owned by `leds`, so the pointer is valid for
    // as long as `leds` exists.
    auto* mixer = output.get();
    ServerLEDs leds(134, LEDSetup{}, std::move(output), port);
    ASSERT_TRUE(leds.updateLEDs(false));
    ASSERT_TRUE(leds.updateLEDs(true));
    // Picks out the feature reports, because the same updates also write ordinary LED reports to
    // the port.
    auto features = [&] {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& w : port->writes())
            if (w.kind == RecordedWrite::Feature)
                out.push_back(w.bytes);
        return out;
    };
    // Two updates, one of them forced, leave a single mode report. Its second byte is 0x90 | 0x05,
    // with the third input in the low bits, and its last byte comes from the second callback.
    EXPECT_EQ(features(), (std::vector<std::vector<uint8_t>>{{0xF1, 0x95, 0x40}}));
    EXPECT_EQ(leds.ledByte(128), 0);
    {
        std::lock_guard lock(mutex);
        inputs = {false, true, 0x05, true, false}; // the focus client left
    }
    ASSERT_TRUE(leds.updateLEDs(true));
    // Without the focus the low bits 0x05 are gone, though the input still holds them.
    EXPECT_EQ(features().back(), (std::vector<uint8_t>{0xF1, 0x90, 0x40}));
    // The writer changes the store itself here: nobody set LED 128, yet it now reads 100 %.
    EXPECT_EQ(leds.ledByte(128), 228);
    EXPECT_EQ(leds.ledByte(129), 0);
    // Writes mode 0 straight to the port, without an update, and remembers it, which is why the
    // second call finds nothing to do.
    mixer->resetMode(*port);
    EXPECT_EQ(features().back(), (std::vector<uint8_t>{0xF1, 0x00, 0x40}));
    EXPECT_EQ(mixer->lastModeByte(), 0);
    const size_t count = features().size();
    mixer->resetMode(*port); // already 0: nothing
    EXPECT_EQ(features().size(), count);
}

// --- records beside the LEDs ---

TEST(DeviceRecordsTest, LEDLevelReportsPerForm) {
    LEDSetup setup;
    Store<4> store(setup);
    store.setOnLevel(100);
    store.setDimLevel(50);
    // The lit byte is the full level and the unlit byte the level of an LED at 0 %, so the on
    // level of 100 gives 127 in each form.
    const auto d2 = buildLEDLevelReport(store, LEDLevelForm::ScaledFull);
    EXPECT_FALSE(d2.feature);
    EXPECT_EQ(d2.size, 3u);
    EXPECT_EQ(d2.bytes, (std::array<uint8_t, 3>{0xF3, 127, 64})); // 63.5 away from zero
    const auto s8 = buildLEDLevelReport(store, LEDLevelForm::ScaledReduced);
    EXPECT_EQ(s8.bytes, (std::array<uint8_t, 3>{0xF3, 127, 41})); // 127 x 0.5 x 0.64 = 40.6
    const auto z2 = buildLEDLevelReport(store, LEDLevelForm::StandardMixer);
    EXPECT_TRUE(z2.feature);
    // The array has room for three bytes in each form; `size` tells how many of them count.
    EXPECT_EQ(z2.size, 2u);
    EXPECT_EQ(z2.lit, 127);
    EXPECT_EQ(z2.unlit, 25); // 127 x 0.2 = 25.4
}

TEST(DeviceRecordsTest, DeviceSettingsCarryThePedalFlags) {
    DeviceSettingsRecord record{};
    // Without pedals there is no record to send, so the answer is false.
    EXPECT_FALSE(buildDeviceSettings({}, record));
    // Pedal 0 as it starts (tip set, no switch mode); pedal 1 tip clear in switch mode; pedal 2 tip clear.
    std::vector<PedalInput> pedals{PedalInput(0), PedalInput(1), PedalInput(2)};
    pedals[1].setTipFlag(false);
    pedals[1].setSwitchMode(true);
    pedals[2].setTipFlag(false);
    ASSERT_TRUE(buildDeviceSettings(pedals, record));
    EXPECT_EQ(record[0], 2);
    // Pedals 1 and 2 both have the tip flag clear; the 0x04 by which 0x06 exceeds 0x02 is the
    // switch mode.
    EXPECT_EQ(record[1], 0x06);
    EXPECT_EQ(record[2], 0x02);
    DeviceSettingsRecord zeffa{};
    // The zeros at places 0 and 3 come out as 1, while the other touch values are kept. The pedal
    // bytes follow from byte 8.
    const uint8_t touch[8] = {0, 5, 9, 0, 1, 2, 3, 4};
    ASSERT_TRUE(buildZeffaDeviceSettings(touch, pedals, zeffa));
    EXPECT_EQ((std::vector<uint8_t>(zeffa.begin(), zeffa.begin() + 11)),
              (std::vector<uint8_t>{1, 5, 9, 1, 1, 2, 3, 4, 2, 0x06, 0x02}));
    // Unlike the plain record, this one is built without pedals too. The array still held 0x06 at
    // byte 9, so the 0 shows that old pedal bytes do not remain.
    ASSERT_TRUE(buildZeffaDeviceSettings(touch, {}, zeffa));
    EXPECT_EQ(zeffa[9], 0);
}

} // namespace
} // namespace OV::QHL2::Testing

namespace OV::QHL2::Testing {
namespace {

TEST(ModelLEDWritersTest, EveryModelWithItsOwnLEDsHasAWriter) {
    SERVER::Outputs::SegmentDigits digits{nullptr};
    // Only the digits are filled in; the other hooks stay as they are by default, and a writer
    // must still be made for each model with LEDs of its own.
    SERVER::Outputs::ModelLEDHooks hooks;
    hooks.digits = &digits;
    for (const auto& model : SERVER::modelCatalogue()) {
        // Models whose counts come from the device have no fixed LED layout here and must get no
        // writer.
        const bool own = !model.countsFromDevice;
        EXPECT_EQ(SERVER::Outputs::makeLEDWriter(model.className, hooks) != nullptr, own) << model.className;
    }
    EXPECT_EQ(SERVER::Outputs::makeLEDWriter("TolvoControl3", {}), nullptr); // no digits to show
    // The writer is a temporary that lives until the end of the whole expression, so the cast
    // looks at a live object and nothing keeps the pointer.
    EXPECT_NE(
        dynamic_cast<SERVER::Outputs::MixerLEDOutput*>(SERVER::Outputs::makeLEDWriter("SpindraDirixZ2", hooks).get()),
        nullptr);
}

} // namespace
} // namespace OV::QHL2::Testing
