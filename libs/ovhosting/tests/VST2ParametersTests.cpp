/*
 * Checks the parameter and program parts of a loaded VST2 plug-in against the test effect. Each
 * test fills the parameters and programs in the shared control block, loads the plug-in and then
 * asks its parts for values, texts, infos and names. Out-of-range indices are treated differently
 * by the two parts: parameters refuse them, while programs clamp them. Reading or writing a
 * program's name may switch the effect's program for a moment, so the tests also check that the
 * earlier one is current again.
 */
#include "OV/HOSTING/VST2/VST2Parts.h"
#include "OV/HOSTING/VST2/VST2Plugin.h"
#include "TestEffectFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace OV::HOSTING;
using namespace OV::HOSTING::VST2;
using OV::HOSTING::Testing::TestEffectFixture;

class VST2ParametersTests : public TestEffectFixture {
protected:
    // Raises the parameter count so that the index is in range, and never lowers it. A bare call
    // such as parameter(2) therefore adds a parameter with nothing filled in. The index must lie
    // within the control block's array.
    TestEffect::Parameter& parameter(int index) {
        control->numParams = std::max(control->numParams, index + 1);
        return control->parameters[index];
    }
};

TEST_F(VST2ParametersTests, ValuesInRangeOnly) {
    control->numParams = 3;
    auto plugin = load();
    PluginParameters& parameters = *plugin->parameters();
    EXPECT_EQ(parameters.count(), 3);
    parameters.setValue(1, 0.75);
    parameters.setValueAt(2, 0.5, 99);
    // With three parameters, index 3 is the first one out of range.
    parameters.setValue(3, 1.0);
    EXPECT_DOUBLE_EQ(parameters.value(1), 0.75);
    EXPECT_DOUBLE_EQ(parameters.value(2), 0.5);
    EXPECT_EQ(control->programs[0].values[3], 0.0f) << "out of range is not set";
    EXPECT_EQ(parameters.value(-1), 0.0);
    EXPECT_EQ(parameters.parameterId(2), 2u);
    // Ids and indices are the same number, and the conversion does no range check: 7 passes
    // although only three parameters exist.
    EXPECT_EQ(parameters.parameterIndex(7), 7u);
}

TEST_F(VST2ParametersTests, DisplayTextFallsBackToTheValueAndAddsTheLabel) {
    std::strcpy(parameter(0).display, "-6.0");
    std::strcpy(parameter(0).unit, "dB");
    std::strcpy(parameter(1).unit, "Hz");
    parameter(2);
    control->programs[0].values[1] = 0.25f;
    auto plugin = load();
    std::string text = "kept";
    plugin->parameters()->displayText(5, text);
    EXPECT_EQ(text, "kept") << "out of range leaves the text";
    plugin->parameters()->displayText(0, text);
    EXPECT_EQ(text, "-6.0 dB");
    plugin->parameters()->displayText(1, text);
    // Parameter 1 has no display text, so its value 0.25 is written with six decimals before the
    // unit. Parameter 2 has no unit either and gets no trailing space.
    EXPECT_EQ(text, "0.250000 Hz");
    plugin->parameters()->displayText(2, text);
    EXPECT_EQ(text, "0.000000");
}

TEST_F(VST2ParametersTests, NameTextPrefersTheShortLabelForShortTexts) {
    TestEffect::Parameter& withProperties = parameter(0);
    withProperties.propertiesAnswer = 1;
    std::strcpy(withProperties.label, "Cutoff Frequency");
    std::strcpy(withProperties.shortLabel, "Cutof");
    std::strcpy(withProperties.name, "Cutoff");
    std::strcpy(parameter(1).name, "Resonance"); // name only
    parameter(2).nameAnswer = 1;                 // a name the effect does not stand by
    std::strcpy(control->parameters[2].name, "Ignored");
    auto plugin = load();
    PluginParameters& parameters = *plugin->parameters();
    std::string text;
    EXPECT_TRUE(parameters.nameText(0, text, 6));
    // The name Cutoff would fit into six characters too, so it is the small limit that selects the
    // short label. At 3 the text is cut, and at 100 the name wins.
    EXPECT_EQ(text, "Cutof");
    EXPECT_TRUE(parameters.nameText(0, text, 3));
    EXPECT_EQ(text, "Cut");
    EXPECT_TRUE(parameters.nameText(0, text, 100));
    EXPECT_EQ(text, "Cutoff") << "the name before the label";
    EXPECT_TRUE(parameters.nameText(1, text, 4));
    EXPECT_EQ(text, "Reso");
    EXPECT_FALSE(parameters.nameText(2, text, 10));
    EXPECT_FALSE(parameters.nameText(3, text, 10));
}

TEST_F(VST2ParametersTests, InfoFromTheParameterProperties) {
    TestEffect::Parameter& integer = parameter(0);
    integer.propertiesAnswer = 1;
    integer.propertyFlags = kVstParameterUsesIntegerMinMax | kVstParameterIsSwitch;
    integer.minInteger = -10;
    integer.maxInteger = 10;
    integer.stepInteger = 5;
    std::strcpy(integer.label, "Transpose");
    std::strcpy(integer.shortLabel, "Trns");
    TestEffect::Parameter& toggle = parameter(1);
    toggle.propertiesAnswer = 1;
    toggle.propertyFlags = kVstParameterIsSwitch;
    toggle.reserved = 0x0AA0;
    parameter(2); // no properties
    std::strcpy(control->vendor, "Orvanta Keys");
    auto plugin = load();
    PluginParameters& parameters = *plugin->parameters();

    ParameterInfo info;
    info.textLength = 3;
    ASSERT_TRUE(parameters.info(0, info));
    EXPECT_EQ(info.name, "Trns") << "n + 1 characters, below 8: the short label";
    EXPECT_TRUE(info.automatable);
    EXPECT_EQ(info.minimum, -10.0f);
    EXPECT_EQ(info.maximum, 10.0f);
    EXPECT_EQ(info.defaultValue, 0.0f);
    // The range divided by the integer step: (10 - -10) / 5 = 4. The switch flag is set as well,
    // but the integer step takes precedence over the single step of a switch.
    EXPECT_EQ(info.stepCount, 4);
    EXPECT_EQ(info.extraFlags, 0);

    ParameterInfo whole;
    ASSERT_TRUE(parameters.info(0, whole));
    EXPECT_EQ(whole.name, "Transpose");
    ParameterInfo none;
    none.textLength = 0;
    none.name = "untouched";
    ASSERT_TRUE(parameters.info(1, none));
    EXPECT_EQ(none.name, "untouched");
    EXPECT_EQ(none.stepCount, 1) << "a switch without integer step";
    EXPECT_EQ(none.maximum, 1.0f);
    // In both infos the default equals the middle of the range: 0 for -10 to 10, and 0.5 for 0 to
    // 1.
    EXPECT_EQ(none.defaultValue, 0.5f);
    EXPECT_EQ(none.extraFlags, kParameterODSFlagged);
    // Without properties there is no info at all; unlike nameText, info does not fall back to the
    // effect's plain name.
    EXPECT_FALSE(parameters.info(2, none));
}

TEST_F(VST2ParametersTests, ProgramsSelectAndNameWithIndicesClampedToTheLast) {
    control->numPrograms = 3;
    std::strcpy(control->programs[0].name, "Init");
    std::strcpy(control->programs[2].name, "Caf\xE9"); // Windows-1252
    auto plugin = load();
    PluginPresets& presets = *plugin->presets();
    EXPECT_EQ(presets.count(), 3);
    // An index past the end still succeeds and lands on the last program, 2; a negative one lands
    // on 0.
    EXPECT_TRUE(presets.select({0, 7}));
    EXPECT_EQ(presets.current().index, 2);
    EXPECT_EQ(presets.presetName({0, 9}), "Caf\u00E9");
    EXPECT_TRUE(presets.select({0, -4}));
    EXPECT_EQ(presets.current().index, 0);
    EXPECT_EQ(presets.presetName({0, 2}), "Caf\u00E9") << "read through effGetProgramName";
    EXPECT_EQ(presets.current().index, 0) << "the current program is restored";
    // The count is taken before indexed names are switched on, so an unchanged count proves that
    // the next name came by the other way.
    const int readByName = control->calls[effGetProgramName];
    control->namesIndexed = true;
    EXPECT_EQ(presets.presetName({0, 2}), "Caf\u00E9");
    EXPECT_EQ(control->calls[effGetProgramName], readByName) << "indexed names need no program switch";

    plugin->vst2Presets()->setProgramName(1, "Na\u00EFve \u4E2D");
    // The name is converted from UTF-8 to Windows-1252: the i with diaeresis becomes the byte EF,
    // and the Chinese character, which has no place there, becomes a question mark.
    EXPECT_STREQ(control->programs[1].name, "Na\xEFve ?");
    EXPECT_EQ(presets.current().index, 0);
}

TEST_F(VST2ParametersTests, WithoutProgramsNothingIsSelectedOrNamed) {
    control->numPrograms = 0;
    auto plugin = load();
    EXPECT_EQ(plugin->presets()->count(), 0);
    EXPECT_FALSE(plugin->presets()->select({0, 0}));
    EXPECT_EQ(plugin->presets()->presetName({0, 0}), "");
    plugin->vst2Presets()->setProgramName(0, "x");
    // With no programs there is no last index to clamp to, so the calls end before the effect is
    // asked to switch.
    EXPECT_EQ(control->calls[effSetProgram], 0);
    EXPECT_EQ(control->calls[effSetProgramName], 0);
}

} // namespace
