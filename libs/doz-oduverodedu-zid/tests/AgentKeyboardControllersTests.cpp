// The A and M keyboards' client controllers inside the agent: attached at the agent's own main port, their LED
// store goes out as 'lu' and their one screen as 'dsD' pages.

#include "OV/TestSupport/InterfacesTestSupport.h"
#include "PictureTestSupport.h"

#include "OV/QHL2/Models/Plenara.h"

#include <gtest/gtest.h>

using namespace OV::QHL2;
using namespace OV::QHL2::Testing;

namespace {

constexpr uint32_t kLEDCount = 21;
constexpr uint32_t kScreenWordFlag = 0x10000000;

// Assembles a little-endian 32-bit word byte by byte, independent of the host's byte order and
// alignment. The caller must leave four bytes from the offset on.
uint32_t wordAt(const std::vector<uint8_t>& wire, size_t offset) {
    return uint32_t(wire[offset]) | uint32_t(wire[offset + 1]) << 8 | uint32_t(wire[offset + 2]) << 16 |
           uint32_t(wire[offset + 3]) << 24;
}

template <class Model> class AgentKeyboardController : public ::testing::Test {
protected:
    AttachedModel<Model> model{true};
};

using Models = ::testing::Types<Plenara::DirixA::Controller, Plenara::DirixM::Controller>;
// Runs the tests below once per controller model, so each expectation has to hold for both
// keyboards.
TYPED_TEST_SUITE(AgentKeyboardController, Models);

TYPED_TEST(AgentKeyboardController, AForcedFlushSendsAllTwentyOneLEDsEvenWhenNothingChanged) {
    auto& model = this->model;
    OV_ASSERT_SET_UP(model.attach());
    Interfaces::LEDs& leds = *model.proxy.getLEDs();
    // Index 20 is the last of the 21 LEDs, so finding its value at byte 28 of the wire shows that
    // the store is sent to its end.
    leds.setLED(20, 0x7F);
    EXPECT_TRUE(leds.flush(false));
    EXPECT_FALSE(leds.flush(false)) << "a clean store sends nothing unforced";
    EXPECT_TRUE(leds.flush(true));

    // Three flushes give two messages: the unforced one in the middle finds the store unchanged
    // and sends nothing.
    ASSERT_TRUE(model.waitFor(Codes::LEDUpdate, 2));
    const auto sent = model.sent(Codes::LEDUpdate);
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& wire : sent) {
        ASSERT_EQ(wire.size(), 8u + kLEDCount) << "id, count and one byte per LED: request size 29";
        EXPECT_EQ(wordAt(wire, 4), kLEDCount);
        EXPECT_EQ(wire[8], 124) << "the store's first byte as constructed";
        EXPECT_EQ(wire[8 + 20], 0x7F);
    }
}

TYPED_TEST(AgentKeyboardController, AWholeScreenPictureIsSentAsPagesWithDarkPixelsSet) {
    auto& model = this->model;
    OV_ASSERT_SET_UP(model.attach());
    Interfaces::LCDDisplay& screen = *model.proxy.getLCDDisplay();
    EXPECT_EQ(screen.getDisplayCount(), 1u);
    auto shown = picture(128, 32);
    set(*shown, 3, 9, kBlack); // page 1, column 3, bit 1
    EXPECT_TRUE(screen.sendPicture(0, *shown, 0, nullptr));

    const auto sent = model.sent(Codes::DisplayData);
    ASSERT_EQ(sent.size(), 1u);
    const auto& wire = sent[0];
    EXPECT_EQ(wordAt(wire, 4), kScreenWordFlag);
    EXPECT_EQ(wordAt(wire, 8), 0u) << "x << 16 | y";
    EXPECT_EQ(wordAt(wire, 12), 128u << 16 | 32u);
    // 128 x 32 pixels at one bit each make 4096 bits, or 512 bytes.
    ASSERT_EQ(wordAt(wire, 16), 512u);
    ASSERT_EQ(wire.size(), 20u + 512u);
    for (size_t i = 0; i < 512; ++i) {
        // A page holds 128 bytes, one per column, and each byte covers eight pixel lines: y = 9
        // falls in page 1 (9 / 8) at bit 1 (9 % 8), so byte 128 + 3 is 0x02 and the others stay 0.
        EXPECT_EQ(wire[20 + i], i == 128 + 3 ? 0x02 : 0x00) << "byte " << i;
    }

    // The same picture again changes nothing: nothing is sent, and that is no failure.
    const auto same = picture(128, 32);
    set(*same, 3, 9, kBlack);
    EXPECT_TRUE(screen.sendPictureChanges(0, *same, nullptr, shown.get()));
    // Still the one message from the first call: the true above reports success without another
    // send.
    EXPECT_EQ(model.sent(Codes::DisplayData).size(), 1u);

    model.setDisplayAnswer(0);
    EXPECT_FALSE(screen.sendPicture(0, *shown, 0, nullptr)) << "a reply other than 'true' is a failure";
}

TYPED_TEST(AgentKeyboardController, WithoutTheFocusNeitherLEDsNorPicturesAreSent) {
    auto& model = this->model;
    OV_ASSERT_SET_UP(model.attach(false));
    EXPECT_TRUE(model.proxy.getLEDs()->flush(true)) << "connected: no failure, nothing to send";
    // Without the focus the two calls answer differently: the LED flush counts as success, the
    // picture as not sent.
    EXPECT_FALSE(model.proxy.getLCDDisplay()->sendPicture(0, *picture(128, 32), 0, nullptr));
    // Both decide at once, without the focus, that nothing is to be sent.
    EXPECT_EQ(model.countOf(Codes::LEDUpdate), 0u);
    EXPECT_EQ(model.countOf(Codes::DisplayData), 0u);
}

} // namespace
