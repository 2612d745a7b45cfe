/*
 * Drives the LCD displays of several controller models and compares the messages they send, as hex
 * text, with expected bytes. A test attaches an AttachedModel, reaches the display through
 * model.proxy, sends pictures or settings, then reads back what the model recorded with sent() or
 * countOf(). Answers that differ from the usual ones are set before attach(), so they are in place
 * for the first send. Return values and recorded messages are checked side by side because they
 * can disagree: a send may return true with nothing sent, or false after its message went out.
 */
#include "OV/TestSupport/InterfacesTestSupport.h"
#include "PictureTestSupport.h"

#include "OV/QHL2/DisplayPacking.h"
#include "OV/QHL2/Models/Brakka.h"
#include "OV/QHL2/Models/Plenara.h"
#include "OV/QHL2/Models/Spindra.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::Interfaces;
using namespace OV::QHL2::Testing;
using OV::UIA::Picture;

namespace {

// Kept as a number beside Codes::DisplayData, so a changed id fails the comparisons. With the low
// byte first it reads 44 73 64 03 on the wire.
constexpr uint32_t kDisplayDataId = 0x03647344;

// The 'dsD' wire bytes from the id on: screen word, x and y, width and height, byte count, data.
std::string dsD(uint32_t screenWord, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                const std::string& dataHex) {
    // dataHex needs two upper-case digits per byte, as hex() prints them, because the result is
    // compared as text.
    std::vector<uint8_t> head;
    appendLE32(head, kDisplayDataId);
    appendLE32(head, screenWord);
    // x sits in the high half, so in little-endian order y comes first: x = 9, y = 0 gives 00 00
    // 09 00. The unit of x and width depends on the screen: pixel columns for most, bytes of eight
    // columns for the row screens.
    appendLE32(head, (x << 16) | y);
    appendLE32(head, (width << 16) | height);
    appendLE32(head, uint32_t(dataHex.size() / 2));
    return hex(head) + dataHex;
}

std::string repeat(const std::string& text, std::size_t times) {
    std::string all;
    for (std::size_t i = 0; i < times; ++i)
        all += text;
    return all;
}

// The header fields only (no data), for large uploads.
std::string dsDHead(const std::vector<uint8_t>& wire) {
    // The head is five words of four bytes. The wire must hold at least 20 bytes, or the end
    // iterator runs past it.
    return hex(std::vector<uint8_t>(wire.begin(), wire.begin() + 20));
}

} // namespace

// Three columns pack into two bytes, so x and width must be multiples of 3, and a single triple is
// widened to two. The picture holds both screens side by side, 255 columns each.
TEST(DisplayOutput, GreyScreensSendWholeTriplesAtLeastSixWide) {
    AttachedModel<BrakkaMK1::Controller> model;
    OV_ASSERT_SET_UP(model.attach());
    LCDDisplay& screens = *model.proxy.getLCDDisplay();
    auto both = picture(510, 64, 0xFF808080); // blue 0x80 packs to 84 10 per triple

    // Columns 10 to 12 round out to 9 to 12, one triple, which then grows right to 9 to 15. That
    // makes 2 triples in 8 rows, hence 16 times 8410.
    const Rect narrow{10, 0, 12, 8};
    EXPECT_TRUE(screens.sendPicture(0, *both, 0, &narrow));
    // The triple 252 to 255 already touches the edge, so the second one has to come from the left
    // and x becomes 249.
    const Rect rightEdge{252, 0, 253, 1};
    EXPECT_TRUE(screens.sendPicture(0, *both, 0, &rightEdge));
    // Picture column 507 is column 252 of screen 1 (507 - 255), so this meets the same edge as the
    // rectangle before.
    const Rect screen1Edge{507, 0, 509, 1};
    EXPECT_TRUE(screens.sendPicture(1, *both, 0, &screen1Edge));
    EXPECT_TRUE(screens.sendPicture(1, *both, 0, nullptr));

    const auto sent = model.sent(Codes::DisplayData);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(hex(sent[0]), dsD(0x10000000, 9, 0, 6, 8, repeat("8410", 16)));
    EXPECT_EQ(hex(sent[1]), dsD(0x10000000, 249, 0, 6, 1, repeat("8410", 2))) << "grows left at the right edge";
    EXPECT_EQ(hex(sent[2]), dsD(0x10000001, 249, 0, 6, 1, repeat("8410", 2))) << "screen 1 sent in its own columns";
    // dsD() with no data ends in a byte count of 0, so its last 8 digits are cut off and the real
    // count appended: 85 triples * 2 bytes * 64 rows = 10880 = 0x2A80, low byte first.
    EXPECT_EQ(dsDHead(sent[3]), dsD(0x10000001, 0, 0, 255, 64, "").substr(0, 32) + "802A0000");
    EXPECT_EQ(sent[3].size(), 20u + 10880u);
}

// One bit per pixel, with the leftmost pixel in the top bit and dark pixels set. Screen 1 starts
// at picture column 256, and its screen word is the bare screen number.
TEST(DisplayOutput, RowScreensSendBytesOfEightColumns) {
    AttachedModel<BrakkaMK2::Controller> model;
    OV_ASSERT_SET_UP(model.attach());
    auto both = picture(512, 64, kWhite);
    set(*both, 300, 8, kBlack);
    set(*both, 20, 0, kBlack);

    const Rect rect{300, 8, 310, 16};
    EXPECT_TRUE(model.proxy.getLCDDisplay()->sendPicture(1, *both, 0, &rect));
    const Rect left{17, 0, 21, 1};
    EXPECT_TRUE(model.proxy.getLCDDisplay()->sendPicture(0, *both, 0, &left));
    EXPECT_TRUE(model.proxy.getLCDDisplay()->sendPicture(0, *both, 0, nullptr));

    const auto sent = model.sent(Codes::DisplayData);
    ASSERT_EQ(sent.size(), 3u);
    // Columns 300 to 310 widen to 296 to 312, which is 40 to 56 on screen 1: byte 5, two bytes
    // wide. The black pixel is the fifth in its byte (300 - 296 = 4), so 0x80 >> 4 = 08.
    EXPECT_EQ(hex(sent[0]), dsD(1, 5, 8, 2, 8, "0800" + repeat("0000", 7)));
    EXPECT_EQ(hex(sent[1]), dsD(0, 2, 0, 1, 1, "08"));
    EXPECT_EQ(sent[2].size(), 20u + 2048u);
    // Digits 8 to 31 are the screen word, position and size; the id before them and the byte count
    // after them are left out.
    EXPECT_EQ(dsDHead(sent[2]).substr(8, 24), dsD(0, 0, 0, 32, 64, "").substr(8, 24));
}

// A page is eight rows high and holds one byte per column, with bit 0 as its top row. Only y is
// widened here, since every column has its own byte.
TEST(DisplayOutput, PageScreensSendWholePagesToTheOneScreen) {
    AttachedModel<BrakkaQuillMK1::Controller> tall;
    OV_ASSERT_SET_UP(tall.attach());
    auto screen = picture(128, 64, kWhite);
    set(*screen, 1, 3, kBlack);
    const Rect rows{0, 3, 128, 9};
    EXPECT_TRUE(tall.proxy.getLCDDisplay()->sendPicture(3, *screen, 0, &rows)) << "any screen number";
    const auto sent = tall.sent(Codes::DisplayData);
    ASSERT_EQ(sent.size(), 1u);
    // Rows 3 to 9 touch two pages, so 2 * 128 = 256 bytes go out. The black pixel at (1, 3) is bit
    // 3 of the second byte, 08. Screen number 3 leaves no trace in the screen word.
    EXPECT_EQ(hex(sent[0]), dsD(0x10000000, 0, 0, 128, 16,
                                "00"
                                "08" +
                                    repeat("00", 254)));

    AttachedModel<BrakkaQuillMK3::Controller> low(true);
    OV_ASSERT_SET_UP(low.attach());
    auto lowScreen = picture(128, 32, kBlack);
    EXPECT_TRUE(low.proxy.getLCDDisplay()->sendPicture(0, *lowScreen, 0, nullptr));
    const auto lowSent = low.sent(Codes::DisplayData);
    ASSERT_EQ(lowSent.size(), 1u);
    EXPECT_EQ(hex(lowSent[0]), dsD(0x10000000, 0, 0, 128, 32, repeat("FF", 512)));
}

// The data part carries its own header, then run commands, then a closing word. Pixels travel in
// pairs, so x and width must be even.
TEST(DisplayOutput, ColourScreensSendARunEncodedBlock) {
    AttachedModel<Spindra::DirixS5::Controller> model;
    OV_ASSERT_SET_UP(model.attach());
    LCDDisplay& screens = *model.proxy.getLCDDisplay();
    auto green = picture(480, 272, 0xFF00FF00);
    EXPECT_TRUE(screens.sendPicture(1, *green, 2, nullptr)) << "the channel does not matter";

    auto changed = picture(480, 272, 0xFF00FF00);
    set(*changed, 5, 0, 0xFFFF0000);
    const Rect odd{3, 0, 8, 1};
    // Unlike the mono screens, which cut the rectangle down to the changed box, the colour screen
    // sends the whole evened rectangle and leaves unchanged stretches to the encoder.
    EXPECT_TRUE(screens.sendPictureChanges(0, *changed, &odd, green.get()));

    const auto sent = model.sent(Codes::DisplayData);
    ASSERT_EQ(sent.size(), 2u);
    // Inside the block numbers are written high byte first (01E0 is 480), while the words of the
    // outer head are low byte first. The repeat count is 480 * 272 / 2 = 65280 = 0xFF00.
    EXPECT_EQ(hex(sent[0]), dsD(1, 0, 0, 480, 272,
                                "84000160"
                                "00000000"
                                "0000"
                                "0000"
                                "01E0"
                                "0110" // header
                                "0100FF00"
                                "07E007E0"
                                "03000000"    // one pair, 65280 times
                                "40000100")); // end
    EXPECT_EQ(hex(sent[1]), dsD(0, 2, 0, 6, 1,
                                // (3, 0, 8, 1) made even; a lone unchanged pair goes out with the change
                                "84000060"
                                "00000000"
                                "0002"
                                "0000"
                                "0006"
                                "0001"
                                "00000003"
                                "07E007E0"
                                "07E0F800"
                                "07E007E0"
                                "03000000"
                                "40000000"));
}

// With no difference the mono screen answers true and the colour screen false, so the result alone
// does not tell whether a message went out; the counts below do.
TEST(DisplayOutput, NothingToSendAnswersByFamily) {
    AttachedModel<BrakkaQuillMK1::Controller> mono;
    OV_ASSERT_SET_UP(mono.attach());
    AttachedModel<Spindra::DirixS5::Controller> colour;
    OV_ASSERT_SET_UP(colour.attach());

    auto small = picture(128, 64, kWhite);
    auto same = picture(128, 64, kWhite);
    auto wide = picture(130, 64, kWhite);
    EXPECT_TRUE(mono.proxy.getLCDDisplay()->sendPictureChanges(0, *small, nullptr, same.get()));
    // A previous picture of another size counts as nothing to send, not as a reason to send the
    // whole picture.
    EXPECT_TRUE(mono.proxy.getLCDDisplay()->sendPictureChanges(0, *small, nullptr, wide.get()));

    auto big = picture(480, 272, kWhite);
    auto bigSame = picture(480, 272, kWhite);
    EXPECT_FALSE(colour.proxy.getLCDDisplay()->sendPictureChanges(0, *big, nullptr, bigSame.get()));
    const Rect empty{4, 4, 4, 10};
    EXPECT_FALSE(colour.proxy.getLCDDisplay()->sendPicture(0, *big, 0, &empty));

    // A change outside the given rectangle sends nothing; inside, only the changed box within it.
    set(*same, 100, 40, kBlack);
    const Rect elsewhere{0, 0, 50, 64};
    EXPECT_TRUE(mono.proxy.getLCDDisplay()->sendPictureChanges(0, *same, &elsewhere, small.get()));
    EXPECT_EQ(mono.countOf(Codes::DisplayData), 0u);
    EXPECT_EQ(colour.countOf(Codes::DisplayData), 0u);

    const Rect around{90, 0, 128, 64};
    EXPECT_TRUE(mono.proxy.getLCDDisplay()->sendPictureChanges(0, *same, &around, small.get()));
    const auto sent = mono.sent(Codes::DisplayData);
    ASSERT_EQ(sent.size(), 1u);
    // The changed box is the single pixel (100, 40). Row 40 starts a page, so the box grows to 40
    // to 48 and the pixel is bit 0 of one byte.
    EXPECT_EQ(hex(sent[0]), dsD(0x10000000, 100, 40, 1, 8, "01"));
}

// Each refusal is paired with a message count, which tells a send stopped beforehand from one that
// the other side turned down.
TEST(DisplayOutput, RefusesWithoutConnectionFocusOrAcceptance) {
    auto screen = picture(128, 64, kWhite);
    BrakkaQuillMK1::Controller detached;
    EXPECT_FALSE(detached.getLCDDisplay()->sendPicture(0, *screen, 0, nullptr));

    AttachedModel<BrakkaQuillMK1::Controller> unfocused;
    OV_ASSERT_SET_UP(unfocused.attach(false));
    EXPECT_FALSE(unfocused.proxy.getLCDDisplay()->sendPicture(0, *screen, 0, nullptr));
    EXPECT_EQ(unfocused.countOf(Codes::DisplayData), 0u);

    AttachedModel<BrakkaQuillMK1::Controller> refused;
    refused.setDisplayAnswer(0);
    OV_ASSERT_SET_UP(refused.attach());
    EXPECT_FALSE(refused.proxy.getLCDDisplay()->sendPicture(0, *screen, 0, nullptr));
    // The message did go out; the answer 0 is what made the call return false.
    EXPECT_EQ(refused.countOf(Codes::DisplayData), 1u);

    // A rectangle beyond the picture is not read.
    refused.setDisplayAnswer(FourCC::True);
    // Both rows are already page bounds, so alignment changes nothing and 72 against a height of
    // 64 decides. The answer is back to True, and the count staying at 1 shows that the refusal
    // comes before sending.
    const Rect beyond{0, 56, 128, 72};
    EXPECT_FALSE(refused.proxy.getLCDDisplay()->sendPicture(0, *screen, 0, &beyond));
    EXPECT_EQ(refused.countOf(Codes::DisplayData), 1u);

    AttachedModel<Plenara::DirixMK1::Controller> keyboard(true);
    OV_ASSERT_SET_UP(keyboard.attach());
    EXPECT_EQ(keyboard.proxy.getLCDDisplay()->getPixelFormat(), 9u);
    EXPECT_FALSE(keyboard.proxy.getLCDDisplay()->sendPicture(0, *screen, 0, nullptr)) << "takes no pictures";
    EXPECT_FALSE(keyboard.proxy.getLCDDisplay()->auxiliaryUpload());
    EXPECT_EQ(keyboard.countOf(Codes::DisplayData), 0u);
}

TEST(DisplayOutput, ScreenSettingsTravelAsWords) {
    BrakkaMK2::Controller detached;
    LCDDisplay& offline = *detached.getLCDDisplay();
    // Without a connection the plain getters return fixed fallbacks that look like real values.
    // The read calls below return false instead and leave the caller's variable as it was.
    EXPECT_FLOAT_EQ(offline.getContrast(0), 0.5f);
    EXPECT_EQ(offline.getBrightness(0), 0u);
    EXPECT_FALSE(offline.isInverted(0));
    EXPECT_FALSE(offline.setContrast(0, 0.1f));
    uint32_t percent = 5;
    float value = 0.75f;
    EXPECT_FALSE(offline.readBrightness(0, percent)) << "no answer: unknown, not 0";
    EXPECT_FALSE(offline.readContrast(64, value));
    EXPECT_EQ(percent, 5u);
    EXPECT_FLOAT_EQ(value, 0.75f);

    AttachedModel<BrakkaMK2::Controller> model;
    // Only the three getters are answered: the screen number is read at offset 16, and the
    // four-byte value goes to offset 20. Adding the screen number to 0.25 gives 1.25 for screen 1,
    // which shows that the right screen was asked.
    model.setAnswer([](Message& m) {
        switch (m.code()) {
        case Codes::GetDisplayContrast:
            m.setFloat(20, 0.25f + float(m.word(16)));
            break;
        case Codes::GetDisplayBrightness:
            m.setWord(20, 77);
            break;
        case Codes::GetDisplayInversion:
            m.setWord(20, FourCC::True);
            break;
        default:
            return false;
        }
        m.setReply(20, 4);
        return true;
    });
    OV_ASSERT_SET_UP(model.attach());
    LCDDisplay& screens = *model.proxy.getLCDDisplay();
    EXPECT_FLOAT_EQ(screens.getContrast(1), 1.25f);
    EXPECT_EQ(screens.getBrightness(0), 77u);
    EXPECT_TRUE(screens.readBrightness(0, percent));
    EXPECT_EQ(percent, 77u);
    EXPECT_TRUE(screens.readContrast(1, value));
    EXPECT_FLOAT_EQ(value, 1.25f);
    EXPECT_TRUE(screens.isInverted(0));
    EXPECT_TRUE(screens.setContrast(1, 0.75f));
    EXPECT_TRUE(screens.setBrightness(0, 100));
    EXPECT_TRUE(screens.setInverted(1, true));
    EXPECT_TRUE(screens.setInverted(1, false));
    // The inversion messages are sent last, so once two have arrived the contrast and brightness
    // messages are expected too. Without the wait, at() could throw on a list that is still short.
    ASSERT_TRUE(model.waitFor(Codes::SetDisplayInversion, 2));

    auto wire = [](uint32_t id, std::initializer_list<uint32_t> words) {
        std::vector<uint8_t> bytes;
        appendLE32(bytes, id);
        for (uint32_t w : words)
            appendLE32(bytes, w);
        return hex(bytes);
    };
    EXPECT_EQ(hex(model.sent(Codes::GetDisplayContrast).at(0)), wire(0x03646743, {1}));
    // The float travels as its bit pattern, not as a converted number: 0.75f is 0x3F400000.
    EXPECT_EQ(hex(model.sent(Codes::SetDisplayContrast).at(0)), wire(0x03647343, {1, std::bit_cast<uint32_t>(0.75f)}));
    EXPECT_EQ(hex(model.sent(Codes::SetDisplayBrightness).at(0)), wire(0x03647342, {0, 100}));
    EXPECT_EQ(hex(model.sent(Codes::SetDisplayInversion).at(0)), wire(0x03647349, {1, FourCC::True}));
    // Off is the plain word 0, while on is FourCC::True rather than 1.
    EXPECT_EQ(hex(model.sent(Codes::SetDisplayInversion).at(1)), wire(0x03647349, {1, 0}));
}
