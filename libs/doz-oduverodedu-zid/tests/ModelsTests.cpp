#include "OV/TestSupport/InterfacesTestSupport.h"

#include "OV/DeviceIds.h"
#include "OV/QHL2/Models/Brakka.h"
#include "OV/QHL2/Models/Plenara.h"
#include "OV/QHL2/Models/Spindra.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::Interfaces;
using namespace OV::QHL2::Testing;
namespace Product = OV::DeviceIds::Product;

namespace {

struct ModelFacts {
    const char* name;
    std::function<std::unique_ptr<ModelController>()> make;
    uint16_t productId;
    bool throughAgent;
    ModelDescription description;
    int maximum; // -1: the plain LED part
    const Palette* palette;
    uint32_t screens;
    uint32_t pixelFormat;
    uint32_t digits;
    uint32_t meters;
    bool pad;
};

template <class Model> std::function<std::unique_ptr<ModelController>()> controllerFactory() {
    return [] { return std::make_unique<Model>(); };
}

const ModelFacts kModels[] = {
    {"BrakkaMK1",
     controllerFactory<BrakkaMK1::Controller>(),
     Product::kBrakkaMK1,
     false,
     {57, 42, 0, 11, 0, 0, 16, 0},
     127,
     &Palettes::Default,
     2,
     255,
     0,
     0,
     true},
    {"BrakkaMK2",
     controllerFactory<BrakkaMK2::Controller>(),
     Product::kBrakkaMK2,
     false,
     {135, 48, 0, 8, 0, 1, 16, 0},
     127,
     &Palettes::B,
     2,
     1,
     0,
     0,
     true},
    {"BrakkaMK3",
     controllerFactory<BrakkaMK3::Controller>(),
     Product::kBrakkaMK3,
     true,
     {103, 80, 1, 8, 3, 1, 16, 1},
     -1,
     nullptr,
     2,
     96,
     0,
     0,
     false},
    {"BrakkaPlus",
     controllerFactory<BrakkaPlus::Controller>(),
     Product::kBrakkaPlus,
     true,
     {103, 80, 1, 8, 3, 1, 16, 1},
     -1,
     nullptr,
     2,
     96,
     0,
     0,
     false},
    {"BrakkaQuillMK1",
     controllerFactory<BrakkaQuillMK1::Controller>(),
     Product::kBrakkaQuillMK1,
     false,
     {60, 32, 0, 0, 0, 1, 16, 0},
     31,
     &Palettes::Default,
     1,
     0,
     0,
     0,
     true},
    {"BrakkaQuillMK2",
     controllerFactory<BrakkaQuillMK2::Controller>(),
     Product::kBrakkaQuillMK2,
     false,
     {78, 32, 0, 0, 0, 1, 16, 0},
     127,
     &Palettes::B,
     1,
     0,
     0,
     0,
     true},
    {"BrakkaQuillMK3",
     controllerFactory<BrakkaQuillMK3::Controller>(),
     Product::kBrakkaQuillMK3,
     true,
     {80, 41, 0, 0, 0, 1, 16, 1},
     -1,
     nullptr,
     1,
     0,
     0,
     0,
     false},
    {"BrakkaStudio",
     controllerFactory<BrakkaStudio::Controller>(),
     Product::kBrakkaStudio,
     false,
     {213, 96, 0, 9, 0, 1, 16, 0},
     127,
     &Palettes::Studio,
     2,
     96,
     0,
     2,
     true},
    {"BrakkaRove",
     controllerFactory<BrakkaRove::Controller>(),
     Product::kBrakkaRove,
     false,
     {221, 119, 0, 0, 0, 1, 0, 8},
     127,
     &Palettes::Default,
     0,
     0,
     0,
     2,
     false},
    {"PlenaraDirixMK1",
     controllerFactory<Plenara::DirixMK1::Controller>(),
     Product::kPlenaraDirixS49MK1,
     true,
     {289, 37, 1, 8, 0, 1, 0, 2},
     127,
     &Palettes::Plenara,
     1,
     9,
     0,
     0,
     false},
    {"PlenaraDirixA",
     controllerFactory<Plenara::DirixA::Controller>(),
     Product::kPlenaraDirixA25,
     true,
     {21, 37, 1, 8, 2, 1, 0, 0},
     -1,
     nullptr,
     1,
     0,
     0,
     0,
     false},
    {"PlenaraDirixM",
     controllerFactory<Plenara::DirixM::Controller>(),
     Product::kPlenaraDirixM,
     true,
     {21, 37, 1, 8, 0, 1, 0, 2},
     -1,
     nullptr,
     1,
     0,
     0,
     0,
     false},
    {"DirixD2",
     controllerFactory<Spindra::DirixD2::Controller>(),
     Product::kSpindraDirixD2,
     false,
     {122, 72, 0, 4, 8, 2, 0, 1},
     127,
     &Palettes::C,
     1,
     96,
     0,
     2,
     false},
    {"DirixF1",
     controllerFactory<Spindra::DirixF1::Controller>(),
     Product::kSpindraDirixF1,
     false,
     {80, 32, 0, 0, 8, 1, 0, 0},
     127,
     &Palettes::Default,
     0,
     0,
     2,
     0,
     false},
    {"DirixS2MK1",
     controllerFactory<Spindra::DirixS2MK1::Controller>(),
     Product::kSpindraDirixS2MK1,
     false,
     {61, 50, 0, 0, 23, 7, 0, 0},
     31,
     &Palettes::Default,
     0,
     0,
     0,
     2,
     false},
    {"DirixS2MK2",
     controllerFactory<Spindra::DirixS2MK2::Controller>(),
     Product::kSpindraDirixS2MK2,
     false,
     {69, 53, 0, 0, 23, 7, 0, 0},
     127,
     &Palettes::D,
     0,
     0,
     0,
     2,
     false},
    {"DirixS4MK1",
     controllerFactory<Spindra::DirixS4MK1::Controller>(),
     Product::kSpindraDirixS4MK1,
     false,
     {192, 96, 0, 0, 40, 12, 0, 0},
     31,
     &Palettes::Default,
     0,
     0,
     4,
     4,
     false},
    {"DirixS4MK2",
     controllerFactory<Spindra::DirixS4MK2::Controller>(),
     Product::kSpindraDirixS4MK2,
     false,
     {174, 85, 0, 0, 36, 9, 0, 0},
     127,
     &Palettes::D,
     0,
     0,
     4,
     4,
     false},
    {"DirixS5",
     controllerFactory<Spindra::DirixS5::Controller>(),
     Product::kSpindraDirixS5,
     false,
     {281, 112, 0, 0, 39, 5, 0, 2},
     127,
     &Palettes::S5,
     2,
     96,
     0,
     8,
     false},
    {"DirixS8",
     controllerFactory<Spindra::DirixS8::Controller>(),
     Product::kSpindraDirixS8,
     false,
     {309, 176, 0, 8, 46, 5, 0, 2},
     127,
     &Palettes::C,
     2,
     96,
     0,
     8,
     false},
    {"DirixX1MK1",
     controllerFactory<Spindra::DirixX1MK1::Controller>(),
     Product::kSpindraDirixX1MK1,
     false,
     {31, 40, 0, 0, 8, 4, 0, 0},
     127,
     &Palettes::Default,
     0,
     0,
     0,
     0,
     false},
    {"DirixX1MK2",
     controllerFactory<Spindra::DirixX1MK2::Controller>(),
     Product::kSpindraDirixX1MK2,
     false,
     {141, 37, 0, 0, 8, 3, 0, 1},
     127,
     &Palettes::X1MK2,
     0,
     0,
     6,
     2,
     false},
    {"DirixZ1",
     controllerFactory<Spindra::DirixZ1::Controller>(),
     Product::kSpindraDirixZ1,
     false,
     {21, 5, 0, 0, 14, 0, 0, 0},
     127,
     &Palettes::Default,
     0,
     0,
     0,
     2,
     false},
    {"DirixZ2",
     controllerFactory<Spindra::DirixZ2::Controller>(),
     Product::kSpindraDirixZ2,
     false,
     {134, 48, 0, 0, 26, 3, 0, 0},
     127,
     &Palettes::Default,
     0,
     0,
     6,
     4,
     false},
};

bool operator==(const ModelDescription& a, const ModelDescription& b) {
    return a.leds == b.leds && a.buttons == b.buttons && a.pedals == b.pedals && a.knobs == b.knobs &&
           a.potentiometers == b.potentiometers && a.encoders == b.encoders && a.pads == b.pads &&
           a.touchstrips == b.touchstrips;
}

std::vector<uint8_t> words(uint32_t id, std::initializer_list<uint32_t> values) {
    std::vector<uint8_t> bytes;
    appendLE32(bytes, id);
    for (uint32_t value : values)
        appendLE32(bytes, value);
    return bytes;
}

TEST(Models, EachProxyHasItsModelsParts) {
    for (const ModelFacts& facts : kModels) {
        SCOPED_TRACE(facts.name);
        std::unique_ptr<ModelController> proxy = facts.make();
        EXPECT_EQ(proxy->deviceId(), facts.productId);
        EXPECT_TRUE(proxy->modelDescription() == facts.description);
        EXPECT_EQ(proxy->mainPortName().has_value(), facts.throughAgent);
        if (facts.throughAgent) {
            EXPECT_EQ(proxy->mainPortName().value(), agentPortName());
        }
        EXPECT_EQ(proxy->deviceState(), -1);
        EXPECT_FALSE(proxy->isConnected());

        ASSERT_NE(proxy->getLEDs(), nullptr);
        EXPECT_EQ(proxy->getLEDs()->ledCount(), facts.description.leds);
        LEDsV1* v1 = proxy->getLEDsV1();
        if (facts.maximum < 0) {
            EXPECT_EQ(v1, nullptr);
            EXPECT_EQ(proxy->getLEDs()->ledByte(0), 124);
        } else {
            ASSERT_EQ(v1, static_cast<LEDsV1*>(proxy->getLEDs()));
            EXPECT_EQ(v1->ledMaximum(), facts.maximum);
            EXPECT_EQ(&v1->getPalette(), facts.palette);
            EXPECT_EQ(v1->ledByte(0), 0);
        }

        LCDDisplay* screens = proxy->getLCDDisplay();
        EXPECT_EQ(screens != nullptr, facts.screens != 0);
        if (screens) {
            EXPECT_EQ(screens->getDisplayCount(), facts.screens);
            EXPECT_EQ(screens->getPixelFormat(), facts.pixelFormat);
        }
        LEDDisplay* digits = proxy->getLEDDisplay();
        EXPECT_EQ(digits != nullptr, facts.digits != 0);
        if (digits) {
            EXPECT_EQ(digits->getDigitCount(), facts.digits);
        }
        LevelMeter* meters = proxy->getLevelMeter();
        EXPECT_EQ(meters != nullptr, facts.meters != 0);
        if (meters) {
            EXPECT_EQ(meters->getMeterCount(), facts.meters);
        }
        EXPECT_EQ(dynamic_cast<PadControl*>(proxy.get()) != nullptr, facts.pad);
    }
}

TEST(Models, AProxyCanBeDeletedThroughAnyInterface) {
    std::unique_ptr<LevelMeter> meter(new Spindra::DirixS8::Controller());
    std::unique_ptr<LCDDisplay> screen(new BrakkaStudio::Controller());
    std::unique_ptr<LEDs> leds(new Spindra::DirixZ2::Controller());
    std::unique_ptr<LEDDisplay> digits(new Spindra::DirixF1::Controller());
    EXPECT_EQ(meter->getMeterCount(), 8u);
    EXPECT_EQ(screen->getDisplayCount(), 2u);
    EXPECT_EQ(leds->ledCount(), 134u);
    EXPECT_EQ(digits->getDigitCount(), 2u);
}

TEST(Models, DigitsLightTheirSegments) {
    Spindra::DirixZ2::Controller z2;
    LEDs& leds = *z2.getLEDs();
    for (uint32_t i = 66; i <= 72; ++i)
        leds.setBrightness(i, 2);
    EXPECT_TRUE(z2.getLEDDisplay()->setSegments(2, 0x01)) << "bit 0 has no LED on this model";
    for (uint32_t i = 64; i <= 74; ++i)
        EXPECT_EQ(leds.ledByte(i), 0) << i;

    // 7 with the extra bit: segment bits 29 = 0b00011101: bit 0 (point), 2 (c), 3 (b), 4 (a).
    Spindra::DirixF1::Controller f1;
    EXPECT_TRUE(f1.getLEDDisplay()->setDigit(0, 17, 1));
    std::vector<uint8_t> digit0;
    for (uint32_t i = 8; i < 16; ++i)
        digit0.push_back(f1.getLEDs()->ledByte(i));
    EXPECT_EQ(digit0, (std::vector<uint8_t>{228, 0, 228, 228, 228, 0, 0, 0}));
    EXPECT_FALSE(f1.getLEDDisplay()->setDigit(0, 7, 1)) << "the same digit again changes nothing";
    EXPECT_FALSE(f1.getLEDDisplay()->setSegments(2, 0xFF)) << "no third digit";
}

TEST(Models, MetersLightTheirChains) {
    auto lit = [](const LEDs& leds, uint32_t first, uint32_t count, uint32_t stride = 1) {
        std::string pattern;
        for (uint32_t i = 0; i < count; ++i)
            pattern += leds.ledByte(first + i * stride) ? '#' : '.';
        return pattern;
    };

    Spindra::DirixD2::Controller d2;
    EXPECT_TRUE(d2.getLevelMeter()->setLevel(1, 0.5f, true));
    EXPECT_EQ(lit(*d2.getLEDs(), 93, 25), "#############............") << "13 of 25, no peak LED";
    EXPECT_TRUE(d2.getLevelMeter()->setLevel(1, 0.0f, false));
    EXPECT_EQ(lit(*d2.getLEDs(), 93, 25), std::string(25, '.'));
    EXPECT_TRUE(d2.getLevelMeter()->setLevel(0, 7.0f, false));
    EXPECT_EQ(lit(*d2.getLEDs(), 68, 25), std::string(25, '#'));
    EXPECT_FALSE(d2.getLevelMeter()->setLevel(2, 0.5f, false));

    Spindra::DirixS2MK2::Controller s2;
    struct Case {
        float level;
        bool peak;
        const char* pattern;
    };
    for (const Case& c : {Case{0.0f, false, "....."}, Case{0.6f, false, "###.."}, Case{1.0f, false, "####."},
                          Case{1.01f, false, "#####"}, Case{0.3f, true, "##..#"}}) {
        s2.getLevelMeter()->setLevel(1, c.level, c.peak);
        EXPECT_EQ(lit(*s2.getLEDs(), 5, 5), c.pattern) << c.level << " peak " << c.peak;
    }

    // Clip LEDs show the peak or clipping, and the chain's last LED then does not.
    Spindra::DirixS2MK1::Controller clip;
    clip.getLevelMeter()->setLevel(0, 0.3f, true);
    EXPECT_EQ(lit(*clip.getLEDs(), 20, 4) + lit(*clip.getLEDs(), 0, 1), "##.."
                                                                        "#");
    clip.getLevelMeter()->setLevel(0, 1.2f, false);
    EXPECT_EQ(lit(*clip.getLEDs(), 20, 4) + lit(*clip.getLEDs(), 0, 1), "####"
                                                                        "#");
    clip.getLevelMeter()->setLevel(0, 0.9f, false);
    EXPECT_EQ(lit(*clip.getLEDs(), 20, 4) + lit(*clip.getLEDs(), 0, 1), "####"
                                                                        ".");

    BrakkaStudio::Controller studio;
    studio.getLevelMeter()->setLevel(1, 2.0f, false);
    EXPECT_EQ(lit(*studio.getLEDs(), 174, 16), std::string(16, '#')) << "15 LEDs and the clip LED behind them";

    Spindra::DirixX1MK2::Controller x1;
    x1.getLevelMeter()->setLevel(0, 0.5f, false);
    EXPECT_EQ(lit(*x1.getLEDs(), 99, 21, 2), "###########..........") << "every second byte";
    EXPECT_EQ(lit(*x1.getLEDs(), 100, 21, 2), std::string(21, '.')) << "the other row stays dark";
}

TEST(Models, UnitNumbersOnlyWhereTheModelHasThem) {
    AttachedModel<BrakkaMK2::Controller> none;
    OV_ASSERT_SET_UP(none.attach());
    uint8_t unit = 7;
    EXPECT_FALSE(none.proxy.getUnitNumber(unit));
    EXPECT_EQ(unit, 255);
    EXPECT_FALSE(none.proxy.setUnitNumber(2));

    AttachedModel<Spindra::DirixD2::Controller> d2;
    d2.setAnswer([](Message& m) {
        if (m.code() != Codes::GetUnitNumber)
            return false;
        m.setWord(16, 0x1203);
        m.setReply(16, 4);
        return true;
    });
    OV_ASSERT_SET_UP(d2.attach());
    EXPECT_TRUE(d2.proxy.getUnitNumber(unit));
    EXPECT_EQ(unit, 3);
    EXPECT_TRUE(d2.proxy.setUnitNumber(2));
    ASSERT_TRUE(d2.waitFor(Codes::SetUnitNumber));
    EXPECT_EQ(none.countOf(Codes::GetUnitNumber) + none.countOf(Codes::SetUnitNumber), 0u);
    EXPECT_EQ(hex(d2.sent(Codes::GetUnitNumber).at(0)), hex(words(0x03436723, {})));
    EXPECT_EQ(hex(d2.sent(Codes::SetUnitNumber).at(0)), hex(words(0x03437323, {2})));
}

TEST(Models, StartModeCalibrationAndDeviceValues) {
    AttachedModel<Spindra::DirixF1::Controller> f1;
    f1.setAnswer([](Message& m) {
        switch (m.code()) {
        case Codes::GetStartMode:
            m.setWord(20, FourCC::MIDI);
            m.setReply(20, 4);
            return true;
        case Codes::GetJogwheelCalibration:
            m.setWord(20, 2);
            m.setReply(20, 4);
            return true;
        default:
            return false;
        }
    });
    OV_ASSERT_SET_UP(f1.attach());
    EXPECT_TRUE(f1.proxy.setStartInMidiMode(false));
    EXPECT_TRUE(f1.proxy.isStartInMidiMode());
    EXPECT_TRUE(f1.proxy.setPotCalibration(3));
    EXPECT_TRUE(f1.proxy.calibratePotGroup(Spindra::DirixF1::Controller::kPotGroup1, 5));
    uint32_t state = 0;
    EXPECT_TRUE(f1.proxy.getJogwheelCalibration(1, state));
    EXPECT_EQ(state, 2u);
    EXPECT_TRUE(f1.proxy.setJogwheelCalibration(1, 4));
    EXPECT_TRUE(f1.proxy.setPedalCalibrationDefault(6));
    ASSERT_TRUE(f1.waitFor(Codes::PedalCalibration));

    const uint32_t f1Id = Product::kSpindraDirixF1;
    EXPECT_EQ(hex(f1.sent(Codes::SetStartMode).at(0)), hex(words(0x03447373, {f1Id, FourCC::App})));
    EXPECT_EQ(hex(f1.sent(Codes::GetStartMode).at(0)), hex(words(0x03446773, {f1Id})));
    const auto pots = f1.sent(Codes::PotCalibration);
    ASSERT_EQ(pots.size(), 5u);
    EXPECT_EQ(hex(pots[0]), hex(words(0x036F734F, {0xFFFFFFFF, 3})));
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(hex(pots[1 + i]), hex(words(0x036F734F, {4 + i, 5})));
    EXPECT_EQ(hex(f1.sent(Codes::GetJogwheelCalibration).at(0)), hex(words(0x036A674F, {1})));
    EXPECT_EQ(hex(f1.sent(Codes::SetJogwheelCalibration).at(0)), hex(words(0x036A734F, {1, 4})));
    EXPECT_EQ(hex(f1.sent(Codes::PedalCalibration).at(0)), hex(words(0x0370734F, {0, 6})));

    // Groups in their listed order; an unknown group sends nothing.
    AttachedModel<Spindra::DirixS2MK2::Controller> s2;
    OV_ASSERT_SET_UP(s2.attach());
    EXPECT_TRUE(s2.proxy.calibratePotGroup(Spindra::DirixS2MK2::Controller::kPotGroup3, 1));
    EXPECT_FALSE(s2.proxy.calibratePotGroup(4, 1));
    EXPECT_TRUE(s2.proxy.calibratePotGroup(Spindra::DirixS2MK2::Controller::kPotGroup1, 2));
    ASSERT_TRUE(s2.waitFor(Codes::PotCalibration, 9));
    std::vector<uint32_t> order;
    for (const Message& m : s2.sentRecords(Codes::PotCalibration))
        order.push_back(m.word(16));
    EXPECT_EQ(order, (std::vector<uint32_t>{0, 17, 20, 18, 21, 19, 22, 5, 4}));

    // Requests of a proxy that is not connected fail and leave the jog-wheel state at 255.
    Spindra::DirixS8::Controller detached;
    state = 9;
    EXPECT_FALSE(detached.getJogwheelCalibration(0, state));
    EXPECT_EQ(state, 255u);
    EXPECT_FALSE(detached.isStartInMidiMode());
    EXPECT_FALSE(detached.calibratePotGroup(0, 1));
    EXPECT_FLOAT_EQ(detached.getPadSensitivity(), 0.0f);
}

TEST(Models, KeyboardKeysAndPadSensitivity) {
    AttachedModel<Plenara::DirixMK1::Controller> keyboard(true);
    OV_ASSERT_SET_UP(keyboard.attach());
    uint32_t keys = 0;
    EXPECT_TRUE(keyboard.proxy.getValueUHelper(keys));
    EXPECT_EQ(keys, FourCC::Keys + 1) << "the test server answers the value id plus one";

    AttachedModel<BrakkaMK1::Controller> pads;
    pads.setAnswer([](Message& m) {
        if (m.code() != Codes::GetValueF)
            return false;
        m.setFloat(20, 0.625f);
        m.setReply(20, 4);
        return true;
    });
    OV_ASSERT_SET_UP(pads.attach());
    EXPECT_FLOAT_EQ(pads.proxy.getPadSensitivity(), 0.625f);
    EXPECT_TRUE(pads.proxy.setPadSensitivity(0.5f));
    ASSERT_TRUE(pads.waitFor(Codes::SetValueF));
    const Message set = pads.sentRecords(Codes::SetValueF).at(0);
    EXPECT_EQ(set.word(16), makeFourCC('P', 'a', 'd', 'S'));
    EXPECT_FLOAT_EQ(set.floatAt(20), 0.5f);
}

} // namespace
