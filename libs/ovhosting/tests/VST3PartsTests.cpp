// VST3 parameters, presets and state with the test module: the parameter records and ids, program lists of the
// selected unit, preset images and raw chunks.

#include "OV/HOSTING/VST3/VST3Plugin.h"
#include "TestVST3Fixture.h"
#include "VST3Parts.h"
#include "VST3Processing.h"

#include <gtest/gtest.h>

#include <cstring>

namespace OV::HOSTING {
namespace {

using namespace TestVST3;

class VST3PartsTests : public Testing::TestVST3Fixture {
protected:
    // Stores the text without its terminating zero; the size alone marks the end, and
    // componentState() reads exactly that many bytes back.
    void setComponentState(const char* text) {
        control->componentStateSize = std::int32_t(std::strlen(text));
        std::memcpy(control->componentState, text, std::strlen(text));
    }
    std::string componentState() const {
        return std::string(reinterpret_cast<const char*>(control->componentState),
                           std::size_t(control->componentStateSize));
    }
};

TEST_F(VST3PartsTests, ParametersMirrorTheControllersList) {
    control->parameterCount = 3;
    // The copy takes the id along, so positions 0, 1 and 2 now carry the ids 1, 2 and 1.
    control->parameters[2] = control->parameters[0]; // a second parameter with id 1
    std::strcpy(control->parameters[2].title, "Gain again");
    auto plugin = load();
    PluginParameters& parameters = *plugin->parameters();
    EXPECT_EQ(parameters.count(), 3);
    EXPECT_EQ(parameters.parameterIndex(1), 2u) << "the later position wins";
    // Unknown ids and positions past the end share this marker, so a caller must test for it
    // before using the result as an index.
    EXPECT_EQ(parameters.parameterIndex(77), 0xFFFFFFFFu);
    EXPECT_EQ(parameters.parameterId(1), 2u);
    EXPECT_EQ(parameters.parameterId(3), 0xFFFFFFFFu);

    ParameterInfo info;
    // info() takes a parameter id and not a position: id 2 is the record at position 1.
    ASSERT_TRUE(parameters.info(2, info));
    EXPECT_EQ(info.name, "Bend");
    EXPECT_EQ(info.textLength, 4);
    EXPECT_EQ(info.kind, kParameterSwitch) << "one step";
    EXPECT_TRUE(info.automatable);
    EXPECT_TRUE(info.bypass);
    EXPECT_EQ(info.maximum, 1.0f);
    EXPECT_FALSE(parameters.info(77, info));
    std::string text;
    ASSERT_TRUE(parameters.nameText(1, text, 4));
    EXPECT_EQ(text, "Gain");
    ASSERT_TRUE(parameters.info(1, info));
    EXPECT_EQ(info.shortName, "dB");

    parameters.displayText(1, text);
    EXPECT_EQ(text, "0.50");
    // The text still holds "0.50" from the call before, so the empty result shows that a refusal
    // clears it.
    parameters.displayText(77, text);
    EXPECT_EQ(text, "") << "the plug-in refused";
    parameters.setValue(1, 0.25);
    EXPECT_DOUBLE_EQ(parameters.value(1), 0.25);
}

TEST_F(VST3PartsTests, PresetsAreTheSelectedUnitsProgramsAndStartOnTheFirstThatLoads) {
    control->programCount = 3;
    control->programListData = true;
    // Has to be set before load(), because the starting program is chosen while the plug-in is
    // being set up.
    control->firstProgramFails = true;
    auto plugin = load();
    PluginPresets& presets = *plugin->presets();
    EXPECT_EQ(presets.count(), 3);
    EXPECT_EQ(presets.current().index, 1) << "the first program failed to load";
    // The length is given explicitly because the data ends in a raw byte. It shows that program
    // 1's data reached the component, not just that the index moved.
    EXPECT_EQ(componentState(), std::string("PROG\x01", 5));
    EXPECT_EQ(presets.presetName({0, 2}), "Program 3");
    EXPECT_EQ(presets.presetName({0, 9}), "");

    const int calls = control->programDataCalls;
    EXPECT_FALSE(presets.select({0, 3})) << "index equal to the count";
    EXPECT_FALSE(presets.select({0, -1}));
    // Both bad indexes were turned away before the plug-in was asked for any program data, and the
    // current program stays as it was.
    EXPECT_EQ(control->programDataCalls, calls);
    EXPECT_EQ(presets.current().index, 1);
    EXPECT_TRUE(presets.select({0, 2}));
    EXPECT_EQ(presets.current().index, 2);
}

TEST_F(VST3PartsTests, AProgramChangeParameterTellsTheCurrentProgram) {
    control->programCount = 3;
    control->parameterCount = 3;
    control->parameters[2] = {9, "Program", "", Steinberg::Vst::ParameterInfo::kIsProgramChange, 2, 0.0, 0, 0.0};
    auto plugin = load();
    // Changed after loading, so current() must read the parameter when it is called. 0.5 of 3 is
    // 1.5, which gives index 1.
    control->parameters[2].value = 0.5;
    EXPECT_EQ(plugin->presets()->current().index, 1) << "0.5 of 3 programs";
    EXPECT_TRUE(plugin->presets()->select({0, 2})) << "set through the parameter, without program data";
    EXPECT_EQ(control->lastSetParamId, 9u);
    // The value is index / count, so the last of 3 programs is 2/3 and not 1.0.
    EXPECT_DOUBLE_EQ(control->lastSetParamValue, 2.0 / 3.0);
    // The result is the parameter's id, 9, and not its position, 2.
    EXPECT_EQ(plugin->vst3Processing()->programChangeParameter(0), 9);

    control->programCount = 0;
    auto plain = load();
    EXPECT_EQ(plain->presets()->count(), 0);
    // Index 0 is reported even without programs, so callers need count() to tell whether that
    // program exists; select() refuses it here.
    EXPECT_EQ(plain->presets()->current().index, 0);
    EXPECT_FALSE(plain->presets()->select({0, 0}));
}

TEST_F(VST3PartsTests, SavingGivesAPresetImageThatLoadsOnlyIntoItsClass) {
    setComponentState("component state");
    control->controllerStateSize = 4;
    std::memcpy(control->controllerState, "CTRL", 4);
    auto plugin = load();
    PluginState saved(kStateReadAsChunk);
    ASSERT_TRUE(plugin->serializer()->save(saved));
    // The state was made with another kind; save() sets the kind to match what it wrote.
    EXPECT_EQ(saved.kind(), kStateChunk);
    ASSERT_GE(saved.size(), 4u);
    EXPECT_EQ(std::memcmp(saved.data(), "VST3", 4), 0);

    // Both states are altered first, so that the values found after load() can only have come from
    // the image.
    setComponentState("changed");
    control->controllerStateSize = 0;
    EXPECT_TRUE(plugin->serializer()->load(saved));
    EXPECT_EQ(componentState(), "component state");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(control->controllerState), 4), "CTRL");
    // The 15 bytes of "component state" also went to the controller, which needs the component's
    // state besides its own to show the right values.
    EXPECT_EQ(control->controllerComponentStateSize, 15);

    auto other = load(kSingleId);
    setComponentState("single");
    // The image names the class it was saved from. The mismatch is found before anything is
    // written, so the state "single" survives.
    EXPECT_FALSE(other->serializer()->load(saved)) << "an image of another class";
    EXPECT_EQ(componentState(), "single");

    PluginState none(kStateParameterBank);
    EXPECT_FALSE(plugin->serializer()->load(none));
    PluginState damaged;
    // Starts with the preset mark but has no valid image behind it. It is refused, not passed on
    // as a raw chunk like the data in the next test.
    damaged.assign("VST3 but nothing else", 21, true, kStateChunk);
    EXPECT_FALSE(plugin->serializer()->load(damaged));
}

TEST_F(VST3PartsTests, ARawChunkIsTriedAsAVST2StateThenAsItIs) {
    auto plugin = load();
    PluginState raw;
    raw.assign("raw chunk", 9, true, kStateChunk);
    ASSERT_TRUE(plugin->serializer()->load(raw));
    ASSERT_GE(control->componentStateSize, 8);
    // In the first attempt the chunk is wrapped: one mark at offset 0, a second at offset 16 and
    // the 9 original bytes at the very end.
    EXPECT_EQ(std::memcmp(control->componentState, "VstW", 4), 0);
    EXPECT_EQ(std::memcmp(control->componentState + 16, "CcnK", 4), 0);
    EXPECT_EQ(std::memcmp(control->componentState + control->componentStateSize - 9, "raw chunk", 9), 0);

    // Now the component refuses the wrapped form, so load() must try again with the bare bytes,
    // and the controller has to get the same form that the component accepted.
    control->acceptsOnlyNativeChunk = true;
    ASSERT_TRUE(plugin->serializer()->load(raw)) << "the raw stream is the fallback";
    EXPECT_EQ(componentState(), "raw chunk");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(control->controllerComponentState), 9), "raw chunk");
}

} // namespace
} // namespace OV::HOSTING
