/*
 * Checks the way of controller settings between SettingValues and the registry, and between
 * SettingValues and the LED levels and start mode of a model. A SettingsProfile, found by class
 * name, decides under which names saveSettings writes and loadSettings reads, with the unit number
 * in the name for some models. A setting without a value is an empty optional: saving skips it and
 * applying it changes nothing. Most fixture tests therefore save or store values first, then load
 * them again or look at the settings files themselves.
 */
#include "ServerTestSupport.h"

#include "OV/GP/Registry.h"
#include "catalogue/ModelCatalogue.h"
#include "settings/ControllerSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace OV::QHL2::SERVER::Testing {
namespace {

using namespace Settings;
namespace fs = std::filesystem;

class ControllerSettingsTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the environment exists when the registry
    // root is set. The destructor body likewise shuts the registry down before the environment
    // goes away.
    ControllerSettingsTest() { GP::setRegistryRoot("Controller Settings"); }
    ~ControllerSettingsTest() override { GP::shutdownRegistry(); }

    // ASSERT_TRUE returns from this helper alone: a failed write is reported, but the calling test
    // goes on.
    static void store(const std::string& name, int32_t value) {
        ASSERT_TRUE(GP::registrySetInt(name.c_str(), value, GP::kRegistryScopeMachine)) << name;
    }
    // A new accessor reads what the files hold, as a service started again would.
    static void restart() {
        GP::shutdownRegistry();
        GP::setRegistryRoot("Controller Settings");
    }
    // Every settings file below the private folder, with its time of last change.
    std::map<std::string, fs::file_time_type> files() const {
        // Keyed by path, so comparing two of these maps notices a file that was added, removed or
        // written again.
        std::map<std::string, fs::file_time_type> out;
        for (const auto& entry : fs::recursive_directory_iterator(m_environment.path("settings"))) {
            if (entry.is_regular_file())
                out[entry.path().string()] = entry.last_write_time();
        }
        return out;
    }
    // Joins the bytes of all settings files, so a test can look for a stored name without knowing
    // which file holds it.
    std::string allText() const {
        std::string text;
        for (const auto& [path, time] : files()) {
            std::ifstream file(path, std::ios::binary);
            text.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        return text;
    }

    ServerEnvironment m_environment;
};

TEST(SettingsProfileTest, EveryProfileNamesACatalogueModelAndNamesAreBuiltWithTheUnit) {
    for (const auto& profile : settingsProfiles())
        EXPECT_NE(findModel(profile.className), nullptr) << profile.className;
    // A class without a profile gives a null pointer, so the result may be dereferenced only for
    // classes known to have one.
    EXPECT_EQ(findSettingsProfile("BrakkaRove"), nullptr);
    EXPECT_EQ(findSettingsProfile("PlenaraDirixMK1"), nullptr);
    // The unit replaces "{}" in the prefix. A prefix without the placeholder ignores the unit,
    // here 255, and an empty prefix adds no leading space.
    EXPECT_EQ(settingName("Spindra Dirix X1 MK2-{}", "LEDLevel On", 3), "Spindra Dirix X1 MK2-3 LEDLevel On");
    EXPECT_EQ(settingName("Spindra Dirix S2", "StartInMidiMode", 255), "Spindra Dirix S2 StartInMidiMode");
    EXPECT_EQ(settingName("", "DirectMonitor", 0), "DirectMonitor");
    EXPECT_EQ(pedalSettingName("Tolvo Dirix 2", 1, "High"), "Tolvo Dirix 2 Pedal 1 High");
    // 0.4996 x 1000 is 499.6, which is rounded to 500; cutting it off would give 499.
    EXPECT_EQ(toThousandths(0.4996f), 500);
    // The Zeffa's contrast step 35 is stored as 556 and reads back as 0.556, which the screen takes as step 35.
    EXPECT_EQ(zeffaContrastSetting(35), 556);
    EXPECT_EQ(zeffaContrastSetting(63), 1000);
    // 0.556 x 63 is about 35.03, so the rounding done when storing does not move the step.
    EXPECT_EQ(std::lround(fromThousandths(zeffaContrastSetting(35)) * 63.0f), 35);
    EXPECT_FLOAT_EQ(fromThousandths(250), 0.25f);
}

TEST_F(ControllerSettingsTest, AFirstStartTakesTheDefaults) {
    const auto s2 = loadSettings(*findSettingsProfile("SpindraDirixS2MK1"), 0);
    EXPECT_EQ(s2[SettingKind::StartMode], std::nullopt); // the start mode stays as constructed
    EXPECT_EQ(s2[SettingKind::LEDOn], 100);
    EXPECT_EQ(s2[SettingKind::LEDOff], 0);
    const auto mk2 = loadSettings(*findSettingsProfile("BrakkaMK2"), 0);
    // The default for the off level depends on the model: 20 here, 0 for the S2 above.
    EXPECT_EQ(mk2[SettingKind::LEDOff], 20);
    const auto mk1 = loadSettings(*findSettingsProfile("BrakkaMK1"), 0);
    EXPECT_EQ(mk1[SettingKind::Backlight], 92);
    // Contrast and pad sensitivity have no default, unlike the backlight, so they stay empty until
    // something is stored.
    EXPECT_EQ(mk1[SettingKind::Contrast1], std::nullopt);
    EXPECT_EQ(mk1[SettingKind::PadSensitivity], std::nullopt);
    const auto audio = loadSettings(*findSettingsProfile("AudioDirix1"), 0);
    EXPECT_EQ(audio[SettingKind::DirectMonitor], 3);
    store("DirectMonitor", 0xFF);
    // Loading limits the stored value to certain bits: of 0xFF only 0x83 comes back, and the bits
    // of 0x7C are dropped.
    EXPECT_EQ(loadSettings(*findSettingsProfile("AudioDirix1"), 0)[SettingKind::DirectMonitor], 0x83);
}

TEST_F(ControllerSettingsTest, ValuesSurviveARestartUnderTheirExactNames) {
    SettingValues values;
    values[SettingKind::StartMode] = 1;
    values[SettingKind::LEDOn] = 80;
    values[SettingKind::LEDOff] = 15;
    saveSettings(*findSettingsProfile("SpindraDirixZ1"), 0, values);
    SettingValues zeffa;
    zeffa[SettingKind::TouchSensitivity] = 7;
    // The position in the vector is the pedal number in the stored name, so this entry is kept as
    // "Pedal 0". Its fields are low, high, tip and switch mode.
    zeffa.pedals.push_back({0.125f, 0.875f, std::nullopt, std::nullopt});
    saveSettings(*findSettingsProfile("Zeffa1Dirix"), 0, zeffa);
    SettingValues tolvo;
    // Pedal 0 is left without values, so the save must write nothing for it and the load below
    // must find it empty.
    tolvo.pedals.resize(2);
    tolvo.pedals[1] = {0.1f, 0.9f, false, true};
    saveSettings(*findSettingsProfile("TolvoControl2"), 0, tolvo);
    restart();

    const auto z1 = loadSettings(*findSettingsProfile("SpindraDirixZ1"), 0);
    EXPECT_EQ(z1[SettingKind::StartMode], 1);
    EXPECT_EQ(z1[SettingKind::LEDOn], 80);
    EXPECT_EQ(z1[SettingKind::LEDOff], 15);
    // The last argument is the number of pedals to read, and the result has that many entries.
    const auto z = loadSettings(*findSettingsProfile("Zeffa1Dirix"), 0, 1);
    EXPECT_EQ(z[SettingKind::TouchSensitivity], 7);
    ASSERT_EQ(z.pedals.size(), 1u);
    EXPECT_EQ(z.pedals[0].low, 0.125f);
    EXPECT_EQ(z.pedals[0].high, 0.875f);
    EXPECT_EQ(z.pedals[0].tip, std::nullopt); // the Zeffa keeps no pedal flags
    const auto t = loadSettings(*findSettingsProfile("TolvoControl2"), 0, 2);
    EXPECT_EQ(t.pedals[0].low, std::nullopt);
    // 0.9 has no exact binary form, so this exact comparison shows that a float comes back from
    // the store unrounded.
    EXPECT_EQ(t.pedals[1].high, 0.9f);
    EXPECT_EQ(t.pedals[1].tip, false);
    EXPECT_EQ(t.pedals[1].switchMode, true);

    const std::string text = allText();
    // These names are the stored format, including the spelling "TouchSensivity". Changing one
    // would cut users off from the values they have already saved.
    for (const char* name :
         {"Spindra Dirix Z1 StartInMidiMode", "Spindra Dirix Z1 LEDLevel On", "Spindra Dirix Z1 LEDLevel Off",
          "Zeffa 1 Controller TouchSensivity 1", "Zeffa 1 Controller Pedal 0 Low", "Tolvo Dirix 2 Pedal 1 Switch"})
        EXPECT_NE(text.find(name), std::string::npos) << name;
}

TEST_F(ControllerSettingsTest, UnitsKeepSeparateValuesAndLegacyNamesAreOnlyRead) {
    const auto& x1 = *findSettingsProfile("SpindraDirixX1MK1");
    SettingValues first, second;
    first[SettingKind::LEDOn] = 60;
    second[SettingKind::LEDOn] = 90;
    second[SettingKind::StartMode] = 1;
    saveSettings(x1, 1, first);
    saveSettings(x1, 2, second);
    EXPECT_EQ(loadSettings(x1, 1)[SettingKind::LEDOn], 60);
    // The first unit was saved without a start mode, so nothing was written for it, and the second
    // unit's value must not show up here.
    EXPECT_EQ(loadSettings(x1, 1)[SettingKind::StartMode], std::nullopt);
    EXPECT_EQ(loadSettings(x1, 2)[SettingKind::LEDOn], 90);
    EXPECT_EQ(loadSettings(x1, 2)[SettingKind::StartMode], 1);
    EXPECT_NE(allText().find("Spindra Dirix X1-2 LEDLevel On"), std::string::npos);

    const auto& f1 = *findSettingsProfile("SpindraDirixF1");
    store("4417-0 StartInMidiMode", 1);
    store("4417-0 LEDLevel Off", 30);
    store("Spindra Dirix F1-0 LEDLevel Off", 10); // the model's own name wins
    // The start mode exists only under the old name and is taken from there. The off level exists
    // under both names, and 10 wins over 30.
    const auto loaded = loadSettings(f1, 0);
    EXPECT_EQ(loaded[SettingKind::StartMode], 1);
    EXPECT_EQ(loaded[SettingKind::LEDOff], 10);
    EXPECT_EQ(loadSettings(f1, 1)[SettingKind::StartMode], std::nullopt); // another unit's legacy value
    saveSettings(f1, 0, loaded);
    // The save carries the value that was read under the old name over to the model's own name.
    EXPECT_EQ(readInt("Spindra Dirix F1-0 StartInMidiMode"), 1);
    EXPECT_EQ(readInt("4417-0 StartInMidiMode"), 1); // left in place
}

TEST_F(ControllerSettingsTest, SavingWhatWasLoadedWritesNothing) {
    SettingValues values;
    values[SettingKind::Contrast1] = 500;
    values[SettingKind::Backlight] = 40;
    values[SettingKind::PadSensitivity] = 750;
    values[SettingKind::LEDOn] = 100;
    values[SettingKind::LEDOff] = 20;
    const auto& quill = *findSettingsProfile("BrakkaQuillMK1");
    saveSettings(quill, 0, values);
    const auto before = files();
    // Two empty maps would compare equal, so the check below proves something only if files were
    // written.
    ASSERT_FALSE(before.empty());
    // File times have a limited resolution. Without the pause, a file written again could carry
    // the same time and go unnoticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    saveSettings(quill, 0, loadSettings(quill, 0));
    EXPECT_EQ(files(), before);

    EXPECT_TRUE(writeFloatIfChanged("Tolvo Dirix 3 Pedal 0 Low", 0.5f));
    const auto afterFloat = files();
    EXPECT_NE(afterFloat, before);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The result is true for an unchanged value as well, so it does not tell whether anything was
    // written; the file times do.
    EXPECT_TRUE(writeFloatIfChanged("Tolvo Dirix 3 Pedal 0 Low", 0.5f));
    // 40 is the backlight saved at the top under this profile, so the value is already in the
    // store.
    EXPECT_TRUE(writeIntIfChanged("Brakka Quill Backlight", 40));
    EXPECT_EQ(files(), afterFloat);
}

} // namespace
} // namespace OV::QHL2::SERVER::Testing

namespace OV::QHL2::SERVER::Testing {
namespace {

// Supplies flush so that the LED store can be created without a device; the levels tested below
// are kept by the base class.
struct LevelStore : Interfaces::NumLEDsV1<4> {
    bool flush(bool) override { return false; }
};

TEST(SettingsGlueTest, LevelsAndStartModeBetweenValuesAndTheModel) {
    LevelStore leds;
    Settings::SettingValues values;
    values[Settings::SettingKind::LEDOn] = 150; // a stored value out of range is limited
    values[Settings::SettingKind::LEDOff] = 20;
    Settings::applyLEDLevels(values, leds);
    EXPECT_EQ(leds.onLevel(), 100u);
    EXPECT_EQ(leds.dimLevel(), 20u);
    Settings::SettingValues none;
    leds.setOnLevel(55);
    Settings::applyLEDLevels(none, leds); // absent: the store keeps its levels
    EXPECT_EQ(leds.onLevel(), 55u);
    Settings::SettingValues saved;
    // Capturing is the reverse of applying: the level now held by the store, 55, goes into values
    // that were empty before.
    Settings::captureLEDLevels(leds, saved);
    EXPECT_EQ(saved[Settings::SettingKind::LEDOn], 55);

    // An empty result differs from application mode, so a caller can tell "nothing stored" from a
    // stored 0.
    EXPECT_EQ(Settings::startModeOf(none), std::nullopt);
    values[Settings::SettingKind::StartMode] = 7;
    // Not only 1 selects MIDI mode: a stored 7 does too. Capturing that mode writes 1, so the 7
    // would not survive a load and save.
    EXPECT_EQ(Settings::startModeOf(values), kModeMIDI);
    values[Settings::SettingKind::StartMode] = 0;
    EXPECT_EQ(Settings::startModeOf(values), kModeApp);
    Settings::captureStartMode(kModeMIDI, saved);
    EXPECT_EQ(saved[Settings::SettingKind::StartMode], 1);
    Settings::captureStartMode(kModeApp, saved);
    EXPECT_EQ(saved[Settings::SettingKind::StartMode], 0);
}

} // namespace
} // namespace OV::QHL2::SERVER::Testing
