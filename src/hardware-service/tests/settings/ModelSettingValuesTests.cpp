// The screen and pad settings of the models that keep them: what is stored reaches the screens and the pad control
// when the model is built (or, on the Quill MK1, also when its device opens), and a save writes what they hold.

#include "ServerTestSupport.h"
#include "clients/PadControlImplementation.h"
#include "models/GrooveBoxModels.h"
#include "models/ModelCatalogue.h"
#include "models/ModelFactory.h"
#include "models/OlderModels.h"
#include "settings/ControllerSettings.h"

#include "OV/GP/Registry.h"
#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/LEDInterface.h"
#include "OV/QHL2/MessageCodes.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(value, 0u); // read when its device opens
    s4mk2->saveSettings(); // before that, a save leaves the stored word alone
    EXPECT_EQ(Settings::readInt("Spindra Dirix S4 MK2 FootSwitchMode"), 4);
    s4mk2->loadSettings();
    ASSERT_TRUE(s4mk2->getValueU(word, value));
    EXPECT_EQ(value, 4u);
    EXPECT_TRUE(s4mk2->setValueU(word, 0x12345));
    s4mk2->saveSettings();
    EXPECT_EQ(Settings::readInt("Spindra Dirix S4 MK2 FootSwitchMode"), 0x12345);
}

} // namespace
} // namespace OV::QHL2::SERVER
