/*
 * Runs whole reports through decodeInputReport with the layout found by model name, and compares
 * the sink's text lines with a table of expected ones. State carries over between the reports of
 * one case, so their order matters and a first report often just sets starting positions. Further
 * tests check the layout tables themselves, holding byte ranges against report lengths and control
 * counts. The last ones cover short reports, deck modes and the two ways pad frames are delivered.
 */
#include "InputTestSupport.h"

#include "input/InputLayouts.h"

#include "OV/TestSupport/Devices/TraceCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::SERVER;
using OV::QHL2::Testing::Bytes;

namespace {

// One report sequence for one model. Each case gets its own fixture, so nothing is carried from
// one case to the next.
struct ModelCase {
    const char* name;
    const char* model;
    // Decoded in order against the same state. Where a position or knob is tested, the first
    // report supplies the value that the second is compared with.
    std::vector<Bytes> reports;
    // In these lines "sN 39:1" is button 39 pressed, "wN 0:+1" an encoder step, "eN" a knob and
    // its value, "jN" a jogwheel, "tN" a touch strip, "PN" pad records as pad/kind/value, and
    // "VNf" a named switch value.
    std::vector<std::string> expected; // every message handed on over the whole sequence, in order
    // Prepares state that no report can supply, such as a jogwheel calibration. Left empty, it
    // tests as false and is skipped.
    std::function<void(InputState&)> setup = {};
    bool repeatsQuietly = true; // a repeated report reports nothing (pad records are events, not states)
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ModelCase. Failures then show the case's name in place of a dump of the struct.
void PrintTo(const ModelCase& c, std::ostream* out) {
    *out << c.name;
}

class ModelReportTest : public ::testing::TestWithParam<ModelCase> {};

TEST_P(ModelReportTest, ReportsBecomeTheseMessages) {
    const ModelCase& c = GetParam();
    const ModelInputLayout* layout = findInputLayout(c.model);
    // Fatal, because the layout is dereferenced on the next line.
    ASSERT_NE(layout, nullptr) << c.model;
    OV::QHL2::Testing::InputFixture input(layout->counts);
    // Has to come before the first report, which already decodes against this state.
    if (c.setup) {
        c.setup(input.state);
    }
    InputContext context = input.context();
    for (const Bytes& report : c.reports) {
        decodeInputReport(*layout, context, report.span(), 1234);
    }
    EXPECT_EQ(input.sink.lines, c.expected);
    // Repeating the last report changes nothing, so nothing more is sent.
    const std::size_t before = input.sink.lines.size();
    if (!c.reports.empty() && c.repeatsQuietly) {
        // Only the stamp differs, 1235 after 1234, so a new stamp alone must not count as a
        // change.
        decodeInputReport(*layout, context, c.reports.back().span(), 1235);
    }
    EXPECT_EQ(input.sink.lines.size(), before);
}

// A BrakkaMK2 report of id 0x01 at its full 25 bytes with all controls at zero. One byte less and
// the decoder drops it.
Bytes mk2() {
    return Bytes(25, 0x01);
}

// Button numbers follow from the field's first byte: on the BrakkaMK2 it is byte 1, so bit 7 of
// byte 5 is (5 - 1) * 8 + 7 = 39. On the S8 it is byte 4, so bit 4 of byte 24 is 164. The endless
// knob wraps at 1000: 990 to 10 is 20 steps, 0.0200. The S2MK1 jogwheel goes from 1020 to 4, +8,
// and its t joins the 5 above the position bits with 1 * 64 from the next byte, making 69. Pad
// value 0x800 is 2048 / 4095, 0.5001.
const ModelCase kModelCases[] = {
    {"BrakkaMK2ShiftComesFirst", "BrakkaMK2", {mk2(), mk2().bit(1, 0).bit(1, 3).bit(5, 7)}, {"sN 39:1 0:1 3:1"}},
    {"BrakkaMK2EncoderAndKnob",
     "BrakkaMK2",
     {mk2().set(8, 0x0F).le16(13, 990), mk2().set(8, 0xF0).le16(13, 10)},
     {"wN 0:+1", "eN 2:0.0200"}},
    {"BrakkaMK2FirstReportOnlyInitialises", "BrakkaMK2", {mk2().set(8, 0x05).le16(9, 500).le16(23, 7)}, {}},
    {"BrakkaMK2UnknownReportIgnored", "BrakkaMK2", {mk2(), Bytes(25, 0x05).set(1, 0xFF)}, {}},
    {"BrakkaMK2ShortReportDropped", "BrakkaMK2", {Bytes(24, 0x01).set(1, 0xFF)}, {}},
    {"BrakkaQuillButtonsThenEncoder",
     "BrakkaQuillMK1",
     {Bytes(6, 0x01).set(5, 3), Bytes(6, 0x01).set(5, 11).bit(4, 7)},
     {"sN 31:1", "wN 0:+8"}},
    {"BrakkaQuillMK2PadRecordsEndAtZeros",
     "BrakkaQuillMK2",
     {Bytes(16, 0x28)
          .set(1, 5)
          .set(2, 0x1F)
          .set(3, 0xFF) // hit on, full value
          .set(4, 5)
          .set(5, 0x30)
          .set(6, 0x00) // hit off
          .set(7, 2)
          .set(8, 0x48)
          .set(9, 0x00) // pressure 0x800
          .set(13, 6)
          .set(14, 0x10)
          .set(15, 1)}, // after the end record
     {"PN 5/1/1.0000 5/3/0.0000 2/4/0.5001"},
     {},
     false},
    {"BrakkaQuillMK2PadRecordsWithinTheBytesReceived",
     "BrakkaQuillMK2",
     {Bytes(6, 0x28).set(1, 7).set(2, 0x0F).set(3, 0xFF).set(4, 8).set(5, 0x20)},
     {"PN 7/0/1.0000"},
     {},
     false},
    {"BrakkaStudioFootswitchIsButtonAndDetector",
     "BrakkaStudio",
     {Bytes(33, 0x01).bit(8, 2)},
     {"sN 58:1", "VNf FS01=1"}},
    {"SpindraD2EncodersButtonsTouchThenKnobs",
     "SpindraDirixD2",
     {Bytes(17, 0x01).set(1, 0x21), Bytes(25, 0x02),
      Bytes(17, 0x01).set(1, 0x12).bit(2, 0).le16(11, 7).le16(13, 0x0102).le16(15, 0x0304),
      Bytes(25, 0x02).le16(1, 5).le16(9, 2048)},
     {"wN 0:+1 1:-1", "sN 0:1", "tN 0 a=7 (0102,0304)", "eN 0:0.0050", "eN 4:0.5000"}},
    {"SpindraF1Fader", "SpindraDirixF1", {Bytes(22, 0x01), Bytes(22, 0x01).le16(6, 4095)}, {"eN 0:1.0000"}},
    {"SpindraS2MK1MicrophoneDetect", "SpindraDirixS2MK1", {Bytes(16, 0x01).bit(14, 7)}, {"sN 47:1", "VNf MIC =1"}},
    {"SpindraS2MK1JogwheelWrapsForward",
     "SpindraDirixS2MK1",
     {Bytes(16, 0x01).set(1, 0xFC).set(2, 0x03), Bytes(16, 0x01).set(1, 0x04).set(2, 5 << 2).set(3, 1).bit(15, 7)},
     {"jN 0 t=69 c=+8 k=1 f=0"}},
    {"SpindraS2MK1JogTopThroughThePotiReport",
     "SpindraDirixS2MK1",
     {Bytes(53, 0x02).le16(13, 1000), Bytes(53, 0x02).le16(13, 1200), Bytes(53, 0x02).le16(13, 1000)},
     {"sN 48:1", "sN 48:0"},
     [](InputState& state) { state.jogTops()[0].setCalibration(1000, 1300, 0); }},
    {"SpindraS2MK2BusPower", "SpindraDirixS2MK2", {Bytes(17, 0x01).bit(13, 0)}, {"sN 32:1", "VNf BPwr=1"}},
    {"SpindraS4MK2DetectBitsAreButtonsToo",
     "SpindraDirixS4MK2",
     {Bytes(21, 0x01).bit(9, 0).bit(9, 2).bit(9, 5)},
     {"sN 0:1 2:1 5:1", "VNf BPwr=1", "VNf FS  =1", "VNf PhnA=1"}},
    {"SpindraS4MK2Knob", "SpindraDirixS4MK2", {Bytes(125, 0x02), Bytes(125, 0x02).le16(9, 2048)}, {"eN 1:0.5000"}},
    {"SpindraS5AuxMode", "SpindraDirixS5", {Bytes(30, 0x01).bit(12, 0)}, {"sN 64:1", "VNf AUXm=1"}},
    {"SpindraS8CrossfaderAssignmentIsOneValue",
     "SpindraDirixS8",
     {Bytes(41, 0x01).set(24, 0x10), Bytes(41, 0x01).set(24, 0x20)},
     {"sN 164:1", "VNf XFAA=1", "sN 164:0 165:1", "VNf XFAA=2"}},
    {"SpindraS8PhonoSwitchesInTableOrder",
     "SpindraDirixS8",
     {Bytes(41, 0x01).set(21, 0x0F)},
     {"sN 136:1 137:1 138:1 139:1", "VNf PhnA=1", "VNf PhnB=1", "VNf PhnC=1", "VNf PhnD=1"}},
    {"SpindraS8ShortReportReadsByte40AsZero",
     "SpindraDirixS8",
     {Bytes(41, 0x01).set(40, 0x35), Bytes(40, 0x01)},
     {"VNf McA1=1", "VNf McA2=1", "VNf InpA=3", "VNf McA1=0", "VNf McA2=0", "VNf InpA=0"}},
    {"SpindraS8ModeAndCue",
     "SpindraDirixS8",
     {Bytes(41, 0x01).set(38, 0x12).set(39, 0x21)},
     {"VNf SpdB=1", "VNf FltA=1", "VNf CueA=1", "VNf MIC2=1"}},
    {"SpindraS8KnobsAfterEndlessKnobs",
     "SpindraDirixS8",
     {Bytes(109, 0x02).le16(1, 10), Bytes(109, 0x02).le16(1, 11).le16(17, 4095)},
     {"eN 0:0.0010", "eN 8:1.0000"}},
    {"SpindraX1MK2TouchFirstWordAlone",
     "SpindraDirixX1MK2",
     {Bytes(31, 0x01).le16(25, 9), Bytes(31, 0x01).le16(25, 9).le16(27, 0x0100)},
     {"tN 0 a=9 (0100,0000)"}},
    {"SpindraZ1Buttons", "SpindraDirixZ1", {Bytes(30, 0x01).bit(29, 4)}, {"sN 4:1"}},
    {"SpindraZ2SwitchesInTheButtonField",
     "SpindraDirixZ2",
     {Bytes(10, 0x01).bit(3, 0).bit(5, 7).bit(6, 7).bit(8, 7)},
     {"VNf PhnB=1", "VNf PhnA=1", "VNf XFRv=1", "sN 0:1"}},
    {"SpindraZ2ModeSwitch", "SpindraDirixZ2", {Bytes(10, 0x01).set(9, 0x10)}, {"VNf SpDB=1"}},
};

// GoogleTest builds the test names from the case names, so these must be unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(Models, ModelReportTest, ::testing::ValuesIn(kModelCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the layouts themselves ---

TEST(InputLayoutTest, EveryStepReadsInsideItsReport) {
    // The decoders index straight from these tables, so a wrong byte number would only show up on
    // a device sending the shortest report.
    for (const ModelInputLayout& layout : inputLayouts()) {
        for (const ReportLayout& report : layout.reports) {
            EXPECT_LE(report.minimumLength, report.length) << layout.model;
            for (const FieldStep& step : report.steps) {
                // A last of 0 stands for a field of a single byte, the one at first.
                const unsigned last = step.last == 0 ? step.first : step.last;
                // Only the S8's byte 40 may lie past the shortest report it accepts.
                const bool allowedPast = step.decoder == FieldDecoder::Switches && step.first == 40;
                if (!allowedPast) {
                    // Held against the minimum length and not the full one, because a report of
                    // the minimum length is still decoded. An index equal to the length is already
                    // one byte too far.
                    EXPECT_LT(last, report.minimumLength) << layout.model << " report " << int(report.id);
                }
                EXPECT_LT(step.flagByte, report.length) << layout.model;
            }
        }
    }
}

TEST(InputLayoutTest, FieldsHoldTheModelsControls) {
    // Each list field has room for every control of its kind: a short table would drop controls silently.
    for (const ModelInputLayout& layout : inputLayouts()) {
        for (const ReportLayout& report : layout.reports) {
            for (const FieldStep& step : report.steps) {
                // Both ends belong to the field, hence the + 1: first 9 and last 24 make 16 bytes,
                // room for eight two-byte knobs.
                const unsigned bytes = (step.last == 0 ? step.first : step.last) - step.first + 1;
                switch (step.decoder) {
                case FieldDecoder::Buttons:
                case FieldDecoder::ButtonsShiftFirst:
                case FieldDecoder::ButtonsAndSwitches:
                    // Eight buttons to a byte. Spare bits at the end are allowed, so 41 buttons in
                    // 6 bytes would pass while 49 would fail.
                    EXPECT_GE(bytes * 8, layout.counts.buttons) << layout.model;
                    break;
                case FieldDecoder::Encoders:
                    // Two encoders share a byte, one in each nibble, so an odd count leaves a
                    // nibble over.
                    EXPECT_GE(bytes * 2, layout.counts.encoders) << layout.model;
                    break;
                case FieldDecoder::ERPs:
                    // Knob, jogwheel and strip fields must match exactly, as their controls take
                    // whole groups of bytes: 2 for a knob, 4 for a jogwheel and 6 for a strip.
                    EXPECT_EQ(bytes, 2 * layout.counts.erps) << layout.model;
                    break;
                case FieldDecoder::Potis:
                case FieldDecoder::PotisAndJogPush:
                    EXPECT_EQ(bytes, 2 * layout.counts.potis) << layout.model;
                    break;
                case FieldDecoder::Jogwheels:
                    EXPECT_EQ(bytes, 4 * layout.counts.jogwheels) << layout.model;
                    break;
                case FieldDecoder::Touchstrips:
                    EXPECT_EQ(bytes, 6 * layout.counts.touchstrips) << layout.model;
                    break;
                // The remaining decoders are not measured against a control count here.
                default:
                    break;
                }
            }
        }
    }
}

TEST(InputLayoutTest, ShortReportWritesADeviceError) {
    // Created before the decoding so that it catches the line written for the short report.
    OV::QHL2::Testing::TraceCapture trace({});
    const ModelInputLayout* layout = findInputLayout("BrakkaMK2");
    ASSERT_NE(layout, nullptr);
    OV::QHL2::Testing::InputFixture input(layout->counts);
    InputContext context = input.context();
    EXPECT_FALSE(decodeInputReport(*layout, context, Bytes(10, 0x01).span(), 0));
    // An empty report has no id to name; it is refused as well but adds no line, so the text below
    // holds just the one for 10 bytes.
    EXPECT_FALSE(decodeInputReport(*layout, context, std::span<const uint8_t>{}, 0));
    EXPECT_EQ(trace.text(), "Device: BrakkaMK2: report 0x01 of 10 bytes dropped (25 expected)\n");
}

TEST(InputLayoutTest, Z2ModeSwitchesSetTheDeckModes) {
    const ModelInputLayout* layout = findInputLayout("SpindraDirixZ2");
    ASSERT_NE(layout, nullptr);
    OV::QHL2::Testing::InputFixture input(layout->counts);
    InputContext context = input.context();
    decodeInputReport(*layout, context, Bytes(10, 0x01).set(9, 0x18).span(), 0);
    // The flags are bits 3 and 4 of byte 9 moved down by three: 0x18 gives 3 and 0x10 gives 2. In
    // 0x11 bit 0 is set as well and must not get in.
    EXPECT_EQ(input.state.deckModeFlags(), 3u);
    decodeInputReport(*layout, context, Bytes(10, 0x01).set(9, 0x10).span(), 0);
    EXPECT_EQ(input.state.deckModeFlags(), 2u);
    decodeInputReport(*layout, context, Bytes(10, 0x01).set(9, 0x11).span(), 0);
    EXPECT_EQ(input.state.deckModeFlags(), 2u) << "only bits 3 and 4 set the deck modes";
}

TEST(InputLayoutTest, PadFramesReachThePadDetector) {
    const ModelInputLayout* mk2 = findInputLayout("BrakkaMK2");
    ASSERT_NE(mk2, nullptr);
    OV::QHL2::Testing::InputFixture input(mk2->counts);
    InputContext context = input.context();
    // One id byte and 32 words of two bytes.
    Bytes frame(65, 0x20);
    for (uint16_t i = 0; i < 32; ++i) {
        // Each word has its pad number, i % 16, in the upper four bits and its own index below.
        // Word 17 is 0x1000 * 1 + 17 = 0x1011, so a shifted or byte-swapped word would be noticed.
        frame.le16(1 + 2 * i, uint16_t(0x1000 * (i % 16) + i));
    }
    decodeInputReport(*mk2, context, frame.span(), 77);
    ASSERT_EQ(input.sink.padFrames.size(), 1u);
    EXPECT_EQ(input.sink.padFrames[0][0], 0x0000);
    EXPECT_EQ(input.sink.padFrames[0][17], 0x1011);
    EXPECT_EQ(input.sink.padStamps[0], 77u);
    // One byte less leaves 63 after the id, which is 31 whole words and a half.
    decodeInputReport(*mk2, context, Bytes(64, 0x20).span(), 78);
    EXPECT_EQ(input.sink.padFrames.size(), 1u) << "a frame short of 32 words is dropped";
}

TEST(InputLayoutTest, StudioPadsAreUnpackedOnlyForAnActiveFocusClient) {
    const ModelInputLayout* studio = findInputLayout("BrakkaStudio");
    ASSERT_NE(studio, nullptr);
    OV::QHL2::Testing::InputFixture input(studio->counts);
    InputContext context = input.context();
    // One id byte and 16 groups of three bytes, each group packing two 12-bit values.
    Bytes report(49, 0x20);
    report.set(1, 0x12).set(2, 0x34).set(3, 0x56);    // group 0
    report.set(46, 0xAB).set(47, 0xCD).set(48, 0xEF); // group 15
    // The same report is sent twice, and only the focus flag decides whether a frame comes out.
    // The single frame below therefore belongs to the second call.
    input.sink.focusActive = false;
    decodeInputReport(*studio, context, report.span(), 5);
    EXPECT_TRUE(input.sink.padFrames.empty());
    input.sink.focusActive = true;
    decodeInputReport(*studio, context, report.span(), 6);
    ASSERT_EQ(input.sink.padFrames.size(), 1u);
    const auto& words = input.sink.padFrames[0];
    // Group 0 is 12 34 56. The upper nibble of the middle byte goes above the first byte, giving
    // 0x312, and the lower nibble goes below the third, giving 0x564. The top four bits hold the
    // pad numbers 0 and 1, hence 0x0312 and 0x1564.
    EXPECT_EQ(words[0], 0x0312);
    EXPECT_EQ(words[1], 0x1564);
    // Group 15 holds words 30 and 31. Their pad numbers count modulo 16, so they are 14 and 15,
    // the leading E and F.
    EXPECT_EQ(words[30], 0xECAB);
    EXPECT_EQ(words[31], 0xFEFD);
    EXPECT_EQ(words[2], 0x2000) << "zero groups keep their pad numbers";
}

} // namespace
