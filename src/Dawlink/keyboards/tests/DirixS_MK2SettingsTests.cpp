// The V-OZ2 controller's MIDI-mode settings messages over a simulated unit, read back from the output reports the
// unit received: the knob page, the page setting with the reset of the current values, the pedal modes, the key
// zones with fixed velocity, the template name, the built-in template's labels, and records shorter than their size.

#include "KeyboardControllerFixture.h"
#include "KeyboardTestHelpers.h"

#include "OV/Dawlink/PlenaraDirixMK2.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::dawcontrol::hw::testing::voz2_settings {
namespace {

namespace cmm = plenara_dirix::mk2::cmm;
using QHL2::makeCode;

// The length the page test sends with the code E, s, p. The same test shows a 100-byte record
// refused, so a full record is built at this size and only single bytes of it are set.
constexpr std::size_t kPageRecordSize = 699;

// Joins two bytes with the low byte first, so 0x34, 0x12 would read as 0x1234. Indexing is
// unchecked: the byte after the given position must still lie inside the report.
uint16_t wordOf(const std::vector<uint8_t>& report, std::size_t at) {
    return uint16_t(report[at] | report[at + 1] << 8);
}

class DirixS_MK2SettingsTest : public KeyboardControllerFixture {
protected:
    void SetUp() override {
        makeKeyboard();
        plugAndStart();
    }
    // Takes the same way in as an application client's message, here from client 0x3131. The
    // result tells whether the record was accepted, which the tests below check together with its
    // effects.
    bool send(uint32_t code, const std::vector<uint8_t>& record) {
        QHL2::Message message = settingsMessage(code, record);
        return keyboard->handleClientMessage(0x3131, message);
    }
    // An EXPECT is used because an ASSERT cannot stand in a function that returns a value. The
    // zero start keeps the result defined when the read fails.
    uint32_t value(uint32_t id) {
        uint32_t read = 0;
        EXPECT_TRUE(keyboard->getValueU(id, read));
        return read;
    }
};

TEST_F(DirixS_MK2SettingsTest, AKnobPageAbovePage3IsStoredAndSentAsPage0) {
    std::vector<uint8_t> record(kPageRecordSize, 0);
    record[0] = 3;  // button 0: a control change
    record[1] = 77; // number 77
    // Byte 202 holds the page number, and 7 is past the last page. In the report everything lies
    // one byte further on, after the report id.
    record[202] = 7;
    // The start has already sent knob pages, so the tests compare counts before and after instead
    // of expecting a fixed total.
    const std::size_t before = reports(0xA1, 204).size();
    ASSERT_TRUE(send(makeCode('E', 's', 'p'), record));
    const auto sent = reports(0xA1, 204);
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(sent.back()[1 + 202], 0) << "page number 0";
    EXPECT_EQ(sent.back()[1 + 1], 77);
    EXPECT_EQ(keyboard->deviceTemplate().pages[0].buttons[0].number, 77);

    // Filled with 9, so even a partly copied record would show: the button's number would no
    // longer be 77.
    const std::vector<uint8_t> shortRecord(100, 9);
    EXPECT_FALSE(send(makeCode('E', 's', 'p'), shortRecord)) << "a 100-byte page is refused";
    EXPECT_EQ(reports(0xA1, 204).size(), before + 1);
    EXPECT_EQ(keyboard->deviceTemplate().pages[0].buttons[0].number, 77) << "unchanged";
}

TEST_F(DirixS_MK2SettingsTest, FourPagesInUseThenTheResetSendsFourPagesWithNoCurrentValues) {
    // Puts a value other than zero in every knob first. Otherwise the zeros expected below would
    // prove nothing about the reset.
    for (cmm::Page& page : keyboard->mutableDeviceTemplate().deviceTemplate.pages)
        for (cmm::Knob& knob : page.knobs)
            knob.currentValue = 5;
    // The second byte is the number of pages in use. It comes back as the last byte of the 0xAF
    // report and decides how many pages the reset sends.
    ASSERT_TRUE(send(makeCode('E', 's', 'P'), {0, 4}));
    EXPECT_EQ(reports(0xAF, 3).back(), (std::vector<uint8_t>{0xAF, 0, 4}));
    const std::size_t before = reports(0xA1, 204).size();
    ASSERT_TRUE(send(makeCode('E', 'r', 'v'), {}));
    const auto sent = reports(0xA1, 204);
    ASSERT_EQ(sent.size(), before + 4);
    for (std::size_t page = before; page < sent.size(); ++page) {
        // Each control takes 12 bytes and its current value sits at offset 8: control 0 at report
        // index 9, control 15 at 189.
        for (std::size_t control = 0; control < 16; ++control)
            EXPECT_EQ(wordOf(sent[page], 1 + control * 12 + 8), 0) << "page " << page << " control " << control;
        EXPECT_EQ(wordOf(sent[page], 1 + 200), 0xFFFF) << "the page marker after the reset";
    }
}

TEST_F(DirixS_MK2SettingsTest, ThePedalModeFollowsTheSwitchAndSwapBytes) {
    using namespace QHL2::Plenara::DirixMK2;
    struct Case {
        std::vector<uint8_t> record;
        uint32_t mode;
    };
    // Bytes 0 and 2 choose the mode between them. The middle byte stays 0 here, as it goes to a
    // value of its own, tried after the loop.
    for (const Case& c : {Case{{0, 0, 1}, 3}, Case{{1, 0, 1}, 1}, Case{{1, 0, 0}, 2}}) {
        ASSERT_TRUE(send(makeCode('E', 's', 'q'), c.record));
        EXPECT_EQ(value(kPdAM), c.mode) << int(c.record[0]) << "," << int(c.record[2]);
        ASSERT_TRUE(send(makeCode('E', 's', 'w'), c.record));
        EXPECT_EQ(value(kPdBM), c.mode);
    }
    ASSERT_TRUE(send(makeCode('E', 's', 'q'), {1, 1, 0}));
    EXPECT_EQ(value(kPdAI), 1u);
    EXPECT_FALSE(send(makeCode('E', 's', 'q'), {0, 0})) << "two bytes of three are refused";
    // The mode is still 2 from the accepted record {1, 1, 0} before the short one.
    EXPECT_EQ(value(kPdAM), 2u);
}

TEST_F(DirixS_MK2SettingsTest, KeyZonesTakeCurve7WhileFixedVelocityIsOn) {
    keyboard->setVelocityOverride(true);
    // Sixteen records of five bytes make 80, so the 79 bytes sent at the end are one short.
    std::vector<uint8_t> zones(16 * 5, 0);
    for (std::size_t zone = 0; zone < 16; ++zone)
        zones[zone * 5] = uint8_t(40 + zone);
    const std::size_t before = reports(0xA4, 129).size();
    ASSERT_TRUE(send(makeCode('E', 's', 'k'), zones));
    ASSERT_EQ(reports(0xA4, 129).size(), before + 1);
    const auto sent = reports(0xA4, 129).back();
    // The curve is the low nibble of byte 3 in each eight-byte zone. The mask leaves the high
    // nibble out of the comparison.
    for (std::size_t zone = 0; zone < 16; ++zone)
        EXPECT_EQ(sent[1 + zone * 8 + 3] & 0x0F, 7) << zone;
    EXPECT_FALSE(send(makeCode('E', 's', 'k'), std::vector<uint8_t>(79, 0)));
    EXPECT_EQ(reports(0xA4, 129).size(), before + 1);
}

TEST_F(DirixS_MK2SettingsTest, TheTemplateNameEndsAtItsZeroAndNeedsOne) {
    ASSERT_TRUE(send(makeCode('E', 's', 'n'), {'L', 'e', 'a', 'd', 0, 'x'}));
    EXPECT_EQ(cmm::nameText(keyboard->deviceTemplate().name), "Lead");
    EXPECT_FALSE(send(makeCode('E', 's', 'n'), {'B', 'a', 's', 's'})) << "no zero before the message ends";
    EXPECT_EQ(cmm::nameText(keyboard->deviceTemplate().name), "Lead");
    // A name that is too long is cut, not refused: of 400 characters 255 remain.
    std::vector<uint8_t> longName(400, 'n');
    longName.push_back(0);
    ASSERT_TRUE(send(makeCode('E', 's', 'n'), longName));
    EXPECT_EQ(cmm::nameText(keyboard->deviceTemplate().name).size(), 255u);
}

TEST_F(DirixS_MK2SettingsTest, ShortPedalAndTouchStripRecordsChangeNothing) {
    const std::size_t pedals = reports(0xA3, 73).size();
    const std::size_t strips = reports(0xA2, 45).size();
    // One byte less than the 72 that follow the id in a pedal report; the strip record after it is
    // one byte less than the 16 accepted below.
    EXPECT_FALSE(send(makeCode('E', 's', 'e'), std::vector<uint8_t>(71, 1)));
    EXPECT_FALSE(send(makeCode('E', 's', 'r'), std::vector<uint8_t>(15, 1)));
    EXPECT_EQ(reports(0xA3, 73).size(), pedals);
    EXPECT_EQ(reports(0xA2, 45).size(), strips);
    // Words have their low byte first: bytes 6 and 7, {100, 0}, are the maximum of 100 checked
    // below, and byte 1 is the number 9.
    ASSERT_TRUE(send(makeCode('E', 's', 'r'), {3, 9, 2, 0, 5, 0, 100, 0, 0, 0, 1, 0, 2, 0, 64, 0}));
    ASSERT_EQ(reports(0xA2, 45).size(), strips + 1);
    EXPECT_EQ(reports(0xA2, 45).back()[1 + 24 + 1], 9) << "the touch strip's number";
    EXPECT_EQ(keyboard->deviceTemplate().touchStrip.maximum, 100);
}

TEST(DefaultDeviceTemplate, TheLabelsCountUpOverTheFourPages) {
    const plenara_dirix::mk2::DeviceTemplate made = plenara_dirix::mk2::defaultDeviceTemplate();
    for (std::size_t page = 0; page < 4; ++page) {
        for (std::size_t slot = 0; slot < 8; ++slot) {
            // The index runs on from page to page: page 1, slot 0 gives 8, hence "CC 120" for the
            // button and "CC 22" for the knob.
            const std::size_t index = page * 8 + slot;
            EXPECT_EQ(cmm::nameText(made.pages[page].buttonNames[slot]), "CC " + std::to_string(112 + index));
            EXPECT_EQ(cmm::nameText(made.pages[page].knobNames[slot]), "CC " + std::to_string(14 + index));
        }
    }
}

} // namespace
} // namespace OV::dawcontrol::hw::testing::voz2_settings
