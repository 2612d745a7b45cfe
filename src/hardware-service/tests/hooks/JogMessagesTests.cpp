/*
 * Builds jog-wheel request messages by hand, passes them to the two message handlers and checks
 * the reply, the recorded calls or the resulting control state. The jog-top tests run against fake
 * calibrators and callbacks that only take notes, so what reaches the device and what is stored
 * can be counted. The haptic tests use a real `MotorJogwheelControl` and read its renderers back.
 * In both groups the handler's result says whether the code belongs to it, not whether the request
 * had an effect.
 */
#include "OV/TestSupport/Devices/TraceCapture.h"

#include "OV/QHL2/MessageCodes.h"
#include "devices/MotorJogwheelControl.h"
#include "hooks/JogMessages.h"

#include <gtest/gtest.h>

#include <cstring>

namespace OV::QHL2::Testing {
namespace {

using namespace SERVER::Hooks;

// A calibrator that records the calls made to it; a stage of 10 or 42 changes what it reports as the test says.
struct FakeCalibration : JogTopCalibration {
    uint32_t stage = 0;
    bool failed = false;
    bool pressed = false;
    bool pressedAfterRelevel = false;
    std::vector<uint32_t> stages;
    std::vector<std::array<uint32_t, 3>> calibrations;

    // A failure hides the stage: 255 is reported until `failed` is cleared, by the test or by
    // stage 0.
    uint32_t state() const override { return failed ? 255 : stage; }
    // Notes the requested stage, then acts on it: 42 falls back to stage 0 at once and replaces
    // `pressed` with the value the test prepared, 0 clears a failure, and other stages simply
    // stay.
    void setStage(uint32_t s) override {
        stages.push_back(s);
        stage = s == 42 ? 0 : s;
        if (s == 0)
            failed = false;
        if (s == 42)
            pressed = pressedAfterRelevel;
    }
    void setCalibration(uint16_t baseline, uint16_t top, uint8_t marker) override {
        calibrations.push_back({baseline, top, marker});
    }
    bool isPressed() const override { return pressed; }
};

// The deck is at offset 16 and the value at 20. The reply starts out empty, so a reply size seen
// afterwards was set by the handler.
Message jogMessage(uint32_t code, uint32_t deck, uint32_t value) {
    Message m(code, 64);
    m.setWord(16, deck);
    m.setWord(20, value);
    m.setRequestSize(12);
    m.setReply(16, 0);
    return m;
}

class JogTopMessageTest : public ::testing::Test {
protected:
    // The model gets pointers to the fixture's own calibrators and callbacks that count or record.
    // An empty `m_factory` stands for a block that cannot be read.
    JogTopMessageTest() {
        m_model.decks = {&m_decks[0], &m_decks[1]};
        m_model.writeUserData = [this] { ++m_writes; };
        m_model.readFactoryBlock = [this](std::array<uint8_t, 32>& block) {
            if (!m_factory)
                return false;
            block = *m_factory;
            return true;
        };
        m_model.releaseJogTop = [this](uint32_t deck) { m_releases.push_back(deck); };
        m_model.category = "SpindraDirixS2MK1";
    }
    // Keeps the message in `m_last`, because the handler writes its answer into the same message.
    bool send(uint32_t code, uint32_t deck, uint32_t value) {
        m_last = jogMessage(code, deck, value);
        return handleJogTopMessage(m_model, m_last);
    }
    // Both thresholds are stored high byte first: a top of 0x0500 becomes 0x05 at index 10 and
    // 0x00 at 11. Bytes not set here are zero.
    static std::array<uint8_t, 32> factory(uint16_t baseline, uint16_t top, uint8_t form) {
        std::array<uint8_t, 32> b{};
        b[8] = uint8_t(baseline >> 8), b[9] = uint8_t(baseline);
        b[10] = uint8_t(top >> 8), b[11] = uint8_t(top);
        b[16] = form;
        return b;
    }

    FakeCalibration m_decks[2];
    JogTopModel m_model;
    int m_writes = 0;
    std::optional<std::array<uint8_t, 32>> m_factory;
    std::vector<uint32_t> m_releases;
    Message m_last;
};

TEST_F(JogTopMessageTest, CalibrationStepsAndTheirEdges) {
    const uint32_t jgO = makeCode('j', 'g', 'O'), jsO = makeCode('j', 's', 'O');

    // State query: a deck past the second answers 255 without touching a calibrator.
    m_decks[0].stage = 3;
    ASSERT_TRUE(send(jgO, 0, 0));
    // The answer replaces the value word at offset 20 and is the whole reply, 4 bytes long.
    EXPECT_EQ(m_last.word(20), 3u);
    EXPECT_EQ(m_last.replyOffset(), 20u);
    EXPECT_EQ(m_last.replySize(), 4u);
    ASSERT_TRUE(send(jgO, 2, 0));
    EXPECT_EQ(m_last.word(20), 255u);
    m_decks[1].failed = true;
    ASSERT_TRUE(send(jgO, 1, 0));
    EXPECT_EQ(m_last.word(20), 255u);

    // Passes 1-4 and back to 0; an unknown step and a deck past the second change nothing.
    for (uint32_t step : {1u, 2u, 3u, 4u, 0u, 7u})
        ASSERT_TRUE(send(jsO, 0, step));
    // Six steps were sent and five arrived: step 7 is accepted as a message but does not reach the
    // calibrator.
    EXPECT_EQ(m_decks[0].stages, (std::vector<uint32_t>{1, 2, 3, 4, 0}));
    ASSERT_TRUE(send(jsO, 2, 1));
    EXPECT_EQ(m_decks[0].stages.size() + m_decks[1].stages.size(), 5u);

    // Finishing after a failed range check does not store; a good finish does.
    m_decks[1].failed = true;
    // The calibrator still reports 255 after stage 10, and that keeps the result from being
    // written.
    ASSERT_TRUE(send(jsO, 1, 10));
    EXPECT_EQ(m_writes, 0);
    m_decks[1].failed = false;
    ASSERT_TRUE(send(jsO, 1, 10));
    EXPECT_EQ(m_writes, 1);

    EXPECT_FALSE(send(makeCode('j', 's', 'A'), 0, 0)); // not a jog-top code
}

// A release needs both states: pressed before the re-levelling and not pressed after it. The fake
// drops `pressed` during stage 42, so the handler has to read it before and again afterwards.
TEST_F(JogTopMessageTest, ReLevellingAHeldTopReleasesItOnce) {
    const uint32_t jsO = makeCode('j', 's', 'O');
    m_decks[1].pressed = true;
    ASSERT_TRUE(send(jsO, 1, 42));
    EXPECT_EQ(m_releases, (std::vector<uint32_t>{1}));
    ASSERT_TRUE(send(jsO, 1, 42)); // not pressed any more: no second release
    m_decks[0].pressed = true;
    m_decks[0].pressedAfterRelevel = true;
    ASSERT_TRUE(send(jsO, 0, 42)); // still pressed after: no release
    EXPECT_EQ(m_releases, (std::vector<uint32_t>{1}));
}

TEST_F(JogTopMessageTest, RestoringFactoryThresholds) {
    TraceCapture trace({"SpindraDirixS2MK1"});
    const uint32_t jsO = makeCode('j', 's', 'O');
    struct Case {
        const char* name;
        std::optional<std::array<uint8_t, 32>> block;
        std::vector<std::array<uint32_t, 3>> applied;
        int writes;
        const char* logged;
    };
    // The midpoint row halves the distance: 0x0100 + (0x0500 - 0x0100) / 2 = 0x0300. With form
    // 0xFF the top is used unchanged. An erased top or a bad form applies nothing but still writes
    // the user data once; only an unreadable block skips the write.
    const Case cases[] = {
        {"midpoint", factory(0x0100, 0x0500, 0x2A), {{0x0100, 0x0300, 255}}, 1, nullptr},
        {"as stored", factory(0x0100, 0x0500, 0xFF), {{0x0100, 0x0500, 255}}, 1, nullptr},
        {"top erased", factory(0x0100, 0xFFFF, 0x2A), {}, 1, nullptr},
        {"bad form", factory(0x0100, 0x0500, 0x11), {}, 1, "SpindraDirixS2MK1: Invalid factory data"},
        {"unreadable", std::nullopt, {}, 0, "SpindraDirixS2MK1: Error reading factory data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_decks[0].calibrations.clear();
        m_writes = 0;
        m_factory = c.block;
        ASSERT_TRUE(send(jsO, 0, 4012));
        EXPECT_EQ(m_decks[0].calibrations, c.applied);
        EXPECT_EQ(m_writes, c.writes);
        if (c.logged) {
            EXPECT_NE(trace.text().find(c.logged), std::string::npos);
        }
    }
}

// --- the motorised jog wheels ---

Message hapticMessage(uint32_t code, uint32_t deck, uint32_t value) {
    return jogMessage(code, deck, value);
}

// Float settings travel as their bit pattern in the value word, so 2.5f is sent as 0x40200000.
// Copying the bytes keeps the pattern, where a cast would convert the number to 2.
uint32_t floatWord(float f) {
    uint32_t w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

TEST(HapticJogMessageTest, CodesReachTheirSettersForTheRightDeck) {
    MotorJogwheelControl control;
    auto send = [&](Message m) { return handleHapticJogMessage(control, m); };

    EXPECT_TRUE(send(hapticMessage(makeCode('j', 's', 'A'), 7, FourCC::True))); // any deck but 0 is the second
    EXPECT_EQ(control.tensionAdjustDeck(), 1);
    EXPECT_TRUE(send(hapticMessage(makeCode('j', 's', 's'), 0, floatWord(0.0f))));
    EXPECT_FLOAT_EQ(control.renderer(0).turntable().timeline().strength(), 1.0f); // no division by zero
    EXPECT_TRUE(send(hapticMessage(makeCode('j', 's', 't'), 1, floatWord(2.5f))));
    EXPECT_FLOAT_EQ(control.renderer(1).turntable().timeline().scale(), 2.5f);
    // For these codes only the recognition is checked, not what the setters do with the value.
    for (uint32_t code :
         {makeCode('j', 's', 'm'), makeCode('j', 's', 'r'), makeCode('j', 's', 'T'), makeCode('j', 's', 'M'),
          makeCode('j', 's', 'x'), makeCode('j', 's', 'C'), makeCode('j', 's', 'L'), makeCode('j', 's', 'S'),
          makeCode('j', 's', 'p'), makeCode('j', 'X')})
        EXPECT_TRUE(send(hapticMessage(code, 0, 1)));
    // The two jog-top codes must be turned down here, so that they are left to the other handler.
    EXPECT_FALSE(send(hapticMessage(makeCode('j', 'g', 'O'), 0, 0)));
    EXPECT_FALSE(send(hapticMessage(makeCode('j', 's', 'O'), 0, 0)));
}

// The number of markers is the smallest of three limits: the stated count, the records the request
// size covers and those the message can hold.
TEST(HapticJogMessageTest, MarkerCountIsLimitedByTheRequest) {
    MotorJogwheelControl control;
    Message m(makeCode('j', 's', 'e'), 28 + 3 * 12);
    m.setWord(16, 0);
    m.setWord(20, 1000000); // claims far more records than it carries
    // A record is 12 bytes long with its float at offset 8. The third float is at 28 + 24 + 8 = 60
    // and ends exactly at the message's 64 bytes.
    for (int k = 0; k < 3; ++k)
        m.setFloat(28 + 12 * k + 8, float(k) + 0.5f);
    // 16 bytes of the request come before the records, so a size of 40 leaves 24 bytes, or two
    // records, although three are present.
    m.setRequestSize(16 + 2 * 12); // the request holds two records
    ASSERT_TRUE(handleHapticJogMessage(control, m));
    auto markers = control.renderer(0).jog().timeline().markers();
    ASSERT_TRUE(markers);
    EXPECT_EQ(markers->size(), 2u);

    m.setWord(20, 1); // fewer than present: the stated count
    m.setRequestSize(16 + 3 * 12);
    ASSERT_TRUE(handleHapticJogMessage(control, m));
    EXPECT_EQ(control.renderer(0).jog().timeline().markers()->size(), 1u);

    Message tiny(makeCode('j', 's', 'e'), 16); // nothing after the id: no records, no read past the message
    // The request size claims far more than the 16 bytes there are, so the message's own length
    // has to be the limit. The empty list replaces the single marker set before.
    tiny.setRequestSize(4000);
    ASSERT_TRUE(handleHapticJogMessage(control, tiny));
    EXPECT_EQ(control.renderer(0).jog().timeline().markers()->size(), 0u);
}

} // namespace
} // namespace OV::QHL2::Testing
