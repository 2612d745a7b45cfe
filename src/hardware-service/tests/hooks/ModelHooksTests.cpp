#include "ServerTestSupport.h"

#include "OV/GP/Registry.h"
#include "OV/QHL2/MessageCodes.h"
#include "hooks/ModelHooks.h"

#include <gtest/gtest.h>

#include <bit>

namespace OV::QHL2::SERVER::Testing {
namespace {

using namespace Hooks;

// Two screens that keep what they are given: brightness as given, contrast clamped to 0-1, inversion.
class TwoScreens : public Interfaces::LCDDisplay {
public:
    uint32_t getDisplayCount() const override { return 2; }
    uint32_t getPixelFormat() const override { return 9; }
    float getContrast(uint32_t screen) override { return screen < 64 ? contrast[screen % 2] : channel[screen % 64]; }
    bool setContrast(uint32_t screen, float c) override {
        (screen < 64 ? contrast[screen % 2] : channel[screen % 4]) = std::clamp(c, 0.0f, 1.0f);
        return true;
    }
    uint32_t getBrightness(uint32_t screen) override { return brightness[screen % 2]; }
    bool setBrightness(uint32_t screen, uint32_t b) override {
        brightness[screen % 2] = b;
        return true;
    }
    bool isInverted(uint32_t screen) override { return screen < 2 && inverted[screen]; }
    bool setInverted(uint32_t screen, bool on) override {
        if (screen < 2)
            inverted[screen] = on;
        return true;
    }
    bool sendPicture(uint32_t, const UIA::Picture&, uint32_t, const Rect*) override { return false; }
    bool sendPictureChanges(uint32_t, const UIA::Picture&, const Rect*, const UIA::Picture*) override { return false; }
    bool auxiliaryUpload() override { return false; }

    float contrast[2] = {0.5f, 0.5f};
    float channel[4] = {};
    uint32_t brightness[2] = {};
    bool inverted[2] = {};
};

Message request(uint32_t code, uint32_t word0, uint32_t word1) {
    Message m(code, 32);
    m.setWord(16, word0);
    m.setWord(20, word1);
    m.setRequestSize(12);
    m.setReply(16, 0);
    return m;
}

struct Sent {
    uint32_t code, id, word;
};

TEST(ScreenHookTest, ScreenMessagesAnswerAndNotifyTheOtherClients) {
    TwoScreens screens;
    std::vector<Sent> sent;
    const Notify notify = [&](Message& n) {
        EXPECT_EQ(n.version(), 3);
        EXPECT_EQ(n.requestSize(), 12u);
        sent.push_back({n.code(), n.word(16), n.word(20)});
    };
    struct Case {
        const char* name;
        uint32_t code, index, value;
        std::vector<Sent> notified;
        std::optional<uint32_t> reply; // the word at 20 with reply offset 20 and size 4
    };
    const uint32_t half = std::bit_cast<uint32_t>(0.25f);
    const Case cases[] = {
        {"brightness of screen 1 notifies one id",
         makeCode('d', 's', 'B'),
         1,
         40,
         {{makeCode('V', 'N', 'f'), makeFourCC('D', 'i', 's', 'B'), 40}},
         std::nullopt},
        {"brightness read", makeCode('d', 'g', 'B'), 1, 0, {}, 40},
        {"contrast of screen 1",
         makeCode('d', 's', 'C'),
         1,
         half,
         {{makeCode('V', 'N', 'u'), makeFourCC('D', 'i', 's', 'D'), half}},
         std::nullopt},
        {"green channel of screen 0",
         makeCode('d', 's', 'C'),
         65,
         half,
         {{makeCode('V', 'N', 'u'), makeFourCC('D', 'C', 'G', '0'), half}},
         std::nullopt},
        {"blue channel of screen 1",
         makeCode('d', 's', 'C'),
         130,
         half,
         {{makeCode('V', 'N', 'u'), makeFourCC('D', 'C', 'B', '1'), half}},
         std::nullopt},
        {"a fourth channel notifies nothing", makeCode('d', 's', 'C'), 67, half, {}, std::nullopt},
        {"a screen past the count notifies nothing", makeCode('d', 's', 'C'), 5, half, {}, std::nullopt},
        {"contrast read", makeCode('d', 'g', 'C'), 1, 0, {}, half},
        {"inversion of screen 1",
         makeCode('d', 's', 'I'),
         1,
         FourCC::True,
         {{makeCode('V', 'N', 'f'), makeFourCC('D', 'i', 's', 'J'), 1}},
         std::nullopt},
        {"inversion read", makeCode('d', 'g', 'I'), 1, 0, {}, FourCC::True},
        {"inversion past the count notifies nothing", makeCode('d', 's', 'I'), 2, FourCC::True, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        Message m = request(c.code, c.index, c.value);
        ASSERT_TRUE(handleScreenMessage(&screens, m, notify));
        ASSERT_EQ(sent.size(), c.notified.size());
        for (size_t k = 0; k < sent.size(); ++k) {
            EXPECT_EQ(sent[k].code, c.notified[k].code);
            EXPECT_EQ(sent[k].id, c.notified[k].id);
            EXPECT_EQ(sent[k].word, c.notified[k].word);
        }
        if (c.reply) {
            EXPECT_EQ(m.replyOffset(), 20u);
            EXPECT_EQ(m.replySize(), 4u);
            EXPECT_EQ(m.word(20), *c.reply);
        }
    }
    Message data = request(makeCode('d', 's', 'D'), 0, 0);
    EXPECT_FALSE(handleScreenMessage(&screens, data, notify)); // screen data is the model's own
    Message none = request(makeCode('d', 'g', 'B'), 0, 0);
    EXPECT_FALSE(handleScreenMessage(nullptr, none, notify));
}

class LockHookTest : public ::testing::Test {
protected:
    LockHookTest() { GP::setRegistryRoot("Controller Settings"); }
    ~LockHookTest() override { GP::shutdownRegistry(); }
    ServerEnvironment m_environment;
};

TEST_F(LockHookTest, TheLockFlagIsSharedStoredOnAChangeAndAbsentOnModelsWithoutOne) {
    std::atomic<bool> flag{false};
    const char* name = "Spindra Dirix S2 MK2 LockForApp";
    Message set = request(makeCode('D', 's', 'L'), 0, FourCC::True);
    ASSERT_TRUE(handleLockForAppMessage(&flag, name, set));
    EXPECT_TRUE(flag.load());
    int32_t stored = 0;
    EXPECT_TRUE(GP::registryGetInt(name, 0, stored, GP::kRegistryScopeMachine));
    EXPECT_EQ(stored, 1);
    Message get = request(makeCode('D', 'g', 'L'), 0, 0);
    ASSERT_TRUE(handleLockForAppMessage(&flag, name, get));
    EXPECT_EQ(get.word(20), FourCC::True);

    // No lock on this model: 'DgL' answers 0 after any 'DsL'.
    Message noneSet = request(makeCode('D', 's', 'L'), 0, FourCC::True);
    ASSERT_TRUE(handleLockForAppMessage(nullptr, nullptr, noneSet));
    Message noneGet = request(makeCode('D', 'g', 'L'), 0, 0);
    ASSERT_TRUE(handleLockForAppMessage(nullptr, nullptr, noneGet));
    EXPECT_EQ(noneGet.word(20), 0u);
    Message other = request(makeCode('D', 's', '@'), 0, 0);
    EXPECT_FALSE(handleLockForAppMessage(&flag, name, other));
}

TEST(SmallHookTest, ResetStatusAndUnitNumbers) {
    Message rs = request(makeCode('R', 'S'), 7, 7);
    ASSERT_TRUE(handleRS(rs));
    EXPECT_EQ(rs.replyOffset(), 16u);
    EXPECT_EQ(rs.replySize(), 4u);
    EXPECT_EQ(rs.word(16), 0u);
    Message rx = request(makeCode('R', 'x'), 0, 0);
    EXPECT_FALSE(handleRS(rx));

    struct Case {
        uint8_t highest, stored, requested;
        bool accepted;
    };
    const Case cases[] = {
        {1, 0, 2, false}, {1, 0, 1, true},  {1, 1, 255, true}, {1, 255, 255, false},
        {3, 0, 3, true},  {3, 0, 4, false}, {3, 2, 2, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(acceptsUnitNumber(c.highest, c.stored, c.requested), c.accepted)
            << int(c.highest) << " " << int(c.stored) << " -> " << int(c.requested);
}

TEST(PedalHookTest, OnePedalOrEveryPedal) {
    std::vector<PedalInput> pedals{PedalInput(0), PedalInput(1)};
    auto send = [&](uint32_t code, uint32_t index, uint32_t value, bool changesFlags = false) {
        Message m = request(code, index, value);
        const PedalAnswer answer = handlePedalMessage(pedals, m);
        EXPECT_TRUE(answer.handled);
        EXPECT_EQ(answer.flagsChanged, changesFlags);
        return m.word(20);
    };
    EXPECT_EQ(send(makeCode('p', 'g', 't'), 7, 0), FourCC::True); // out of range
    EXPECT_EQ(send(makeCode('p', 'g', 'S'), 7, 0), 0u);
    send(makeCode('p', 's', 'S'), 1, FourCC::True, true);
    EXPECT_TRUE(pedals[1].isSwitchMode());
    EXPECT_FALSE(pedals[0].isSwitchMode());
    EXPECT_EQ(send(makeCode('p', 'g', 'S'), 1, 0), FourCC::True);
    send(makeCode('p', 's', 't'), 9, 0, true); // every pedal
    EXPECT_FALSE(pedals[0].tipFlag());
    EXPECT_FALSE(pedals[1].tipFlag());
    EXPECT_EQ(send(makeCode('p', 'g', 't'), 0, 0), 0u);
    send(makeCode('p', 'r'), 5, 0);
    EXPECT_TRUE(pedals[0].isCalibrating());
    EXPECT_TRUE(pedals[1].isCalibrating());
    send(makeCode('p', 'X'), 1, 0);
    EXPECT_TRUE(pedals[0].isCalibrating());
    EXPECT_FALSE(pedals[1].isCalibrating());
    Message other = request(makeCode('p', 's', 'O'), 0, 0);
    EXPECT_FALSE(handlePedalMessage(pedals, other).handled);
}

struct FakePot : PotCalibration {
    std::vector<uint32_t> states;
    bool accepted = true;
    bool reportRequested = false;
    float current = 0.25f;
    void setState(uint32_t command) override { states.push_back(command); }
    bool hasValue() const override { return accepted; }
    void requestReport() override { reportRequested = true; }
    float value() const override { return current; }
};

TEST(PotHookTest, CalibrationCommandsAndTheValueQuery) {
    std::vector<FakePot> pots(3);
    pots[2].current = 0.75f;
    std::vector<PotCalibration*> pointers;
    for (auto& pot : pots)
        pointers.push_back(&pot);
    std::vector<uint32_t> stored;
    std::vector<std::pair<uint64_t, Message>> sent;
    PotTarget target;
    target.pots = pointers;
    target.valueOffset = 10;
    target.isFocusClient = [](uint64_t client) { return client == 7; };
    target.storeUserData = [&](uint32_t index) { stored.push_back(index); };
    target.sendTo = [&](uint64_t client, Message& m) { sent.emplace_back(client, m); };

    Message all = request(makeCode('o', 's', 'O'), 255, 0); // every calibrator validated, stored once
    ASSERT_TRUE(handlePotMessage(target, 7, all));
    for (const auto& pot : pots)
        EXPECT_EQ(pot.states, (std::vector<uint32_t>{0}));
    EXPECT_EQ(stored, (std::vector<uint32_t>{255}));
    Message seek = request(makeCode('o', 's', 'O'), 1, 2);
    ASSERT_TRUE(handlePotMessage(target, 7, seek));
    EXPECT_EQ(pots[1].states.back(), 2u);
    EXPECT_EQ(stored.size(), 1u);

    Message notFocus = request(makeCode('e', 'q', '0'), 0, 0);
    ASSERT_TRUE(handlePotMessage(target, 8, notFocus));
    EXPECT_TRUE(sent.empty());

    pots[1].accepted = false;
    Message query = request(makeCode('e', 'q', '0'), 99, 0);
    ASSERT_TRUE(handlePotMessage(target, 7, query));
    ASSERT_EQ(sent.size(), 1u);
    const Message& values = sent[0].second;
    EXPECT_EQ(sent[0].first, 7u);
    EXPECT_EQ(values.code(), makeCode('e', 'N'));
    EXPECT_EQ(values.word(24), 2u);
    EXPECT_EQ(values.requestSize(), 32u);
    EXPECT_EQ(values.word(28), 10u);
    EXPECT_FLOAT_EQ(values.floatAt(32), 0.25f);
    EXPECT_EQ(values.word(36), 12u);
    EXPECT_FLOAT_EQ(values.floatAt(40), 0.75f);
    EXPECT_TRUE(pots[1].reportRequested); // its first value is reported later

    // A potentiometer that has not reported yet: an empty message now.
    Message single = request(makeCode('e', 'q', '0'), 1, 0);
    ASSERT_TRUE(handlePotMessage(target, 7, single));
    EXPECT_EQ(sent.back().second.word(24), 0u);
    EXPECT_EQ(sent.back().second.requestSize(), 16u);

    // The first S4: any sender, no offset, some calibrators left out of "all".
    const uint32_t leftOut[] = {1};
    target.anySender = true;
    target.valueOffset = 0;
    target.leftOutOfAll = leftOut;
    pots[1].accepted = true;
    Message s4 = request(makeCode('e', 'q', '0'), 200, 0);
    ASSERT_TRUE(handlePotMessage(target, 3, s4));
    EXPECT_EQ(sent.back().second.word(24), 2u);
    EXPECT_EQ(sent.back().second.word(36), 2u);
    Message other = request(makeCode('o', 'x'), 0, 0);
    EXPECT_FALSE(handlePotMessage(target, 7, other));
}

} // namespace
} // namespace OV::QHL2::SERVER::Testing
