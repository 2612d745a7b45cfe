// The screen and pad settings of the models that keep them: what is stored reaches the screens and the pad control
// when the model is built (or, on the Quill MK1, also when its device opens), and a save writes what they hold.

#include "OV/QHL2/SERVER/ModelFactory.h"
#include "ServerTestSupport.h"
#include "catalogue/ModelCatalogue.h"
#include "clients/PadControlImplementation.h"
#include "models/GrooveBoxModels.h"
#include "models/OlderModels.h"
#include "settings/ControllerSettings.h"

#include "OV/GP/Registry.h"
#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/LEDInterface.h"
#include "OV/QHL2/MessageCodes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace OV::QHL2::SERVER {
namespace {

class ModelSettingValuesTest : public ::testing::Test {
protected:
    ModelSettingValuesTest() { GP::setRegistryRoot("Controller Settings"); }
    ~ModelSettingValuesTest() override {
        GP::shutdownRegistry();
        for (const ModelEntry& model : modelCatalogue())
            lockForAppFlag(model).store(false);
    }
    static void store(const char* name, int32_t value) {
        ASSERT_TRUE(GP::registrySetInt(name, value, GP::kRegistryScopeMachine)) << name;
    }
    static float padSensitivity(ControllerBase& model) {
        float value = -1.0f;
        EXPECT_TRUE(model.getValueF(makeFourCC('P', 'a', 'd', 'S'), value));
        return value;
    }
    Testing::ServerEnvironment m_environment;
};

TEST_F(ModelSettingValuesTest, TheFirstGrooveBoxTakesItsScreenAndPadSettingsWhenBuilt) {
    store("Brakka Controller Backlight", 50);
    store("Brakka Controller Display 2 Contrast", 400);
    store("Brakka Controller Pad Sensitivity", 300);
    auto mk1 = makeModelController("BrakkaMK1");
    ASSERT_NE(mk1, nullptr);
    auto* screens = mk1->getLCDDisplay();
    EXPECT_EQ(screens->getBrightness(0), 50u);
    EXPECT_EQ(mk1->getLEDsV1()->ledByte(57), 50); // the backlight LED
    EXPECT_NEAR(screens->getContrast(1), 0.4f, 0.01f);
    EXPECT_NEAR(padSensitivity(*mk1), 0.3f, 0.001f);

    screens->setBrightness(0, 70);
    screens->setContrast(0, 0.25f);
    mk1->saveSettings();
    EXPECT_EQ(Settings::readInt("Brakka Controller Backlight"), 70);
    EXPECT_EQ(Settings::readInt("Brakka Controller Display 1 Contrast"), 250);
    EXPECT_EQ(Settings::readInt("Brakka Controller Display 2 Contrast"), 400);
    EXPECT_EQ(Settings::readInt("Brakka Controller Pad Sensitivity"), 300);

    // Read when built, not again when the device opens: a later stored value waits for the next start.
    store("Brakka Controller Backlight", 20);
    mk1->loadSettings();
    EXPECT_EQ(screens->getBrightness(0), 70u);
}

// The Zeffa keeps its contrast as a step of 0-63: stored as the step x 15.873016, read back as thousandths.
TEST_F(ModelSettingValuesTest, TheZeffaContrastAndBacklightAreKeptInItsOwnUnits) {
    store("Zeffa 1 Controller Display Contrast", 500);
    store("Zeffa 1 Controller Backlight", 100);
    auto zeffa = makeModelController("Zeffa1Dirix");
    ASSERT_NE(zeffa, nullptr);
    auto* screen = zeffa->getLCDDisplay();
    EXPECT_EQ(screen->getBrightness(0), 63u); // limited to the screen's maximum
    EXPECT_NEAR(screen->getContrast(0), 32.0f / 63.0f, 0.001f);
    zeffa->saveSettings();
    EXPECT_EQ(Settings::readInt("Zeffa 1 Controller Display Contrast"), 508); // step 32
    EXPECT_EQ(Settings::readInt("Zeffa 1 Controller Backlight"), 63);
}

// The Quill MK1 reads its pad sensitivity when built and again when its device opens; a model that never read its
// values does not write them.
TEST_F(ModelSettingValuesTest, PadSensitivityIsReadWhenBuiltAndAtOpen) {
    store("Brakka Quill Pad Sensitivity", 250);
    auto quill = makeModelController("BrakkaQuillMK1");
    ASSERT_NE(quill, nullptr);
    EXPECT_NEAR(padSensitivity(*quill), 0.25f, 0.001f);
    store("Brakka Quill Pad Sensitivity", 600);
    quill->loadSettings();
    EXPECT_NEAR(padSensitivity(*quill), 0.6f, 0.001f);
    quill->setValueF(makeFourCC('P', 'a', 'd', 'S'), 0.75f);
    quill->saveSettings();
    EXPECT_EQ(Settings::readInt("Brakka Quill Pad Sensitivity"), 750);

    // Nothing stored: the pad control keeps its own sensitivity and the save writes it.
    ASSERT_TRUE(GP::registryDeleteValue("Brakka Quill Pad Sensitivity", GP::kRegistryScopeMachine));
    auto fresh = makeModelController("BrakkaQuillMK1");
    const float own = padSensitivity(*fresh);
    fresh->saveSettings();
    EXPECT_EQ(Settings::readInt("Brakka Quill Pad Sensitivity"), Settings::toThousandths(own));
}

// Footswitch modes: the Studio's two flags (non-zero = on; a client's value above 1 is ignored) and the S4 models'
// mode word, read when the Studio and the first S4 are built and when any of them opens, and saved.
TEST_F(ModelSettingValuesTest, FootswitchModesAreKeptInTheSettings) {
    const uint32_t first = makeFourCC('F', 'S', 'M', '1'), second = makeFourCC('F', 'S', 'M', '2');
    const uint32_t word = makeFourCC('F', 'S', 'M', 'd');
    store("Brakka Studio FootSwitch2Mode", 5);
    store("Spindra Dirix S4 FootSwitchMode", 7);
    store("Spindra Dirix S4 MK2 FootSwitchMode", 4);

    auto studio = makeModelController("BrakkaStudio");
    uint32_t value = 9;
    ASSERT_TRUE(studio->getValueU(second, value));
    EXPECT_EQ(value, 1u);
    EXPECT_TRUE(studio->setValueU(first, 2)); // ignored
    ASSERT_TRUE(studio->getValueU(first, value));
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(studio->setValueU(first, 1));
    studio->saveSettings();
    EXPECT_EQ(Settings::readInt("Brakka Studio FootSwitch1Mode"), 1);
    EXPECT_EQ(Settings::readInt("Brakka Studio FootSwitch2Mode"), 1);

    auto s4 = makeModelController("SpindraDirixS4MK1");
    ASSERT_TRUE(s4->getValueU(word, value));
    EXPECT_EQ(value, 7u);
    auto s4mk2 = makeModelController("SpindraDirixS4MK2");
    ASSERT_TRUE(s4mk2->getValueU(word, value));
    EXPECT_EQ(value, 0u);  // read when its device opens
    s4mk2->saveSettings(); // before that, a save leaves the stored word alone
    EXPECT_EQ(Settings::readInt("Spindra Dirix S4 MK2 FootSwitchMode"), 4);
    s4mk2->loadSettings();
    ASSERT_TRUE(s4mk2->getValueU(word, value));
    EXPECT_EQ(value, 4u);
    EXPECT_TRUE(s4mk2->setValueU(word, 0x12345));
    s4mk2->saveSettings();
    EXPECT_EQ(Settings::readInt("Spindra Dirix S4 MK2 FootSwitchMode"), 0x12345);
}

// An arrival resets the first groove box's pads without touching the sensitivity its setting gave them (the HID
// groove boxes go back to 0.75).
TEST_F(ModelSettingValuesTest, TheFirstGrooveBoxKeepsItsPadSensitivityAcrossAnArrival) {
    store("Brakka Controller Pad Sensitivity", 300);
    auto mk1 = makeModelController("BrakkaMK1");
    ASSERT_NE(mk1, nullptr);
    const uint32_t curve = makeFourCC('P', 'a', 'd', 'V');
    ASSERT_TRUE(mk1->setValueU(curve, 6));
    mk1->resetInputState();
    EXPECT_NEAR(padSensitivity(*mk1), 0.3f, 0.001f);
    uint32_t value = 0;
    ASSERT_TRUE(mk1->getValueU(curve, value));
    EXPECT_EQ(value, PadControlImplementation::kDefaultVelocityCurve);
}

// The Zeffa's touch byte: the stored "TouchSensivity 1" reaches every knob when the model is built ('KNTS' reads
// it as (255 - byte) / 255); a client's 'KNTS' changes every knob and the save writes the byte back.
TEST_F(ModelSettingValuesTest, TheZeffaTouchSensitivityIsOneStoredByteForEveryKnob) {
    const uint32_t touch = makeFourCC('K', 'N', 'T', 'S');
    store("Zeffa 2 Controller TouchSensivity 1", 51);
    auto zeffa = makeModelController("Zeffa2Dirix");
    ASSERT_NE(zeffa, nullptr);
    float value = -1.0f;
    ASSERT_TRUE(zeffa->getValueF(touch, value));
    EXPECT_FLOAT_EQ(value, 204.0f / 255.0f);
    zeffa->saveSettings();
    EXPECT_EQ(Settings::readInt("Zeffa 2 Controller TouchSensivity 1"), 51);

    struct Case {
        float set;
        int32_t byte; // trunc(clamp(1 - value, 0, 1) x 255)
    };
    for (const Case& c : {Case{0.3f, 178}, Case{1.5f, 0}, Case{-2.0f, 255}, Case{std::nanf(""), 255}}) {
        ASSERT_TRUE(zeffa->setValueF(touch, c.set)) << c.set; // not a number: nothing changes
        zeffa->saveSettings();
        EXPECT_EQ(Settings::readInt("Zeffa 2 Controller TouchSensivity 1"), c.byte) << c.set;
        ASSERT_TRUE(zeffa->getValueF(touch, value));
        EXPECT_FLOAT_EQ(value, float(255 - c.byte) / 255.0f) << c.set;
    }
    EXPECT_FALSE(makeModelController("TolvoControl3")->getValueF(touch, value)); // the Zeffa's own value
}

// The pedal values under the model's prefix: Low and High (floats) on the Zeffa and the pedal boards, Tip and Switch
// (0/1) on the pedal boards only. Read when the model is built, taken by the pedals and written back from them.
TEST_F(ModelSettingValuesTest, PedalCalibrationsAndFlagsAreReadWhenBuiltAndSaved) {
    auto storeFloat = [](const char* name, float value) {
        ASSERT_TRUE(GP::registrySetFloat(name, value, GP::kRegistryScopeMachine)) << name;
    };
    auto forget = [](const char* name) { GP::registryDeleteValue(name, GP::kRegistryScopeMachine); };
    storeFloat("Tolvo Dirix 3 Pedal 1 Low", 0.25f);
    storeFloat("Tolvo Dirix 3 Pedal 1 High", 0.75f);
    store("Tolvo Dirix 3 Pedal 2 Tip", 0);
    store("Tolvo Dirix 3 Pedal 2 Switch", 1);
    auto tolvo = makeModelController("TolvoControl3");
    ASSERT_NE(tolvo, nullptr);
    auto pedalFlag = [&](uint32_t code, uint32_t pedal) {
        Message query(code, 32);
        query.setWord(16, pedal);
        query.setRequestSize(8);
        EXPECT_TRUE(tolvo->handlePedalMessage(1, query));
        return query.word(20);
    };
    EXPECT_EQ(pedalFlag(makeCode('p', 'g', 't'), 2), 0u);
    EXPECT_EQ(pedalFlag(makeCode('p', 'g', 'S'), 2), FourCC::True);
    EXPECT_EQ(pedalFlag(makeCode('p', 'g', 't'), 1), FourCC::True); // nothing stored: as the pedal starts

    // The save writes what the pedals hold: the values read come back even when the store lost them.
    for (const char* name : {"Tolvo Dirix 3 Pedal 1 Low", "Tolvo Dirix 3 Pedal 1 High", "Tolvo Dirix 3 Pedal 2 Tip"})
        forget(name);
    tolvo->saveSettings();
    EXPECT_EQ(Settings::readFloat("Tolvo Dirix 3 Pedal 1 Low"), 0.25f);
    EXPECT_EQ(Settings::readFloat("Tolvo Dirix 3 Pedal 1 High"), 0.75f);
    EXPECT_EQ(Settings::readInt("Tolvo Dirix 3 Pedal 2 Tip"), 0);
    EXPECT_EQ(Settings::readInt("Tolvo Dirix 3 Pedal 2 Switch"), 1);
    EXPECT_EQ(Settings::readInt("Tolvo Dirix 3 Pedal 0 Tip"), 1);

    storeFloat("Zeffa 1 Controller Pedal 0 High", 0.5f);
    auto zeffa = makeModelController("Zeffa1Dirix");
    forget("Zeffa 1 Controller Pedal 0 High");
    zeffa->saveSettings();
    EXPECT_EQ(Settings::readFloat("Zeffa 1 Controller Pedal 0 High"), 0.5f);
    EXPECT_EQ(Settings::readInt("Zeffa 1 Controller Pedal 0 Tip"), std::nullopt); // the Zeffa keeps no pedal flags
}

} // namespace
} // namespace OV::QHL2::SERVER
