// The labels the DJ templates make from control names: one case per rule and edge, for every model with rules and
// one without.

#include "OV/QHL2/SpindraDirix.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace OV::QHL2;
using namespace OV::QHL2::Spindra;

namespace {

// A row is checked twice: output is what must be left in the string, changed is what the call must
// return. Where changed is false, output repeats input, so a refusal that still edits the name
// fails. Output need not be a part of input: on the S4MK1 "JogMode_AC" becomes "Load_AC", a
// replacement and not a cut.
struct LabelCase {
    DirixModel model;
    const char* input;
    const char* output;
    bool changed;
};

// gtest finds this overload by argument-dependent lookup and uses it to show the parameter of a
// failed case; without it the struct would be printed as raw bytes. It must stay in the namespace
// of LabelCase to be found.
void PrintTo(const LabelCase& c, std::ostream* os) {
    *os << dirixModelInfo(c.model).typeName << " \"" << c.input << "\"";
}

class DirixLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(DirixLabels, ShortenTheControlName) {
    const LabelCase& c = GetParam();
    // The handler gets a null second argument and no further setup, so a label may depend only on
    // the model and the name.
    const auto handler = makeDirixMapHandler(c.model, nullptr, 0);
    std::string name = c.input;
    // The call edits name in place, so it has to run before the text is compared. Both checks are
    // EXPECT and not ASSERT: a wrong return value still lets the next line show what became of the
    // name.
    EXPECT_EQ(handler->stripControlNamePrefix(name), c.changed);
    EXPECT_EQ(name, c.output);
}

using M = DirixModel;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, DirixLabels, ::testing::Values(
    LabelCase{M::F1, "DialTurn", "Dial", true},
    LabelCase{M::F1, "DialJogwheelTurn", "DialJogwheelTurn", false},
    LabelCase{M::F1, "DialPush", "DialPush", false},
    LabelCase{M::S4MK1, "JogMode_AC", "Load_AC", true},
    LabelCase{M::S4MK1, "JogMode_BD", "Load_BD", true},
    LabelCase{M::S4MK1, "JogMode_A", "JogMode_A", false},
    LabelCase{M::S4MK1, "jogmode_AC", "jogmode_AC", false},
    LabelCase{M::S2MK2, "ButtonPlay", "Play", true},
    LabelCase{M::S2MK2, "ButtonA", "ButtonA", false},        // shorter than the prefix's minimum
    LabelCase{M::S2MK2, "ButtonAB", "AB", true},             // exactly the minimum
    LabelCase{M::S2MK2, "PotiGain1", "Gain1", true},
    LabelCase{M::S2MK2, "DialGaintA", "GaintA", true},
    LabelCase{M::S2MK2, "Encoder", "Encoder", false},
    LabelCase{M::S2MK2, "Levelmeter", "Levelmeter", false},
    LabelCase{M::S2MK2, "LevelmeterA", "A", true},
    LabelCase{M::S2MK2, "LedchainLevelmeterA", "LevelmeterA", true},
    LabelCase{M::S2MK2, "JogwheelJogturnA", "JogturnA", true},
    LabelCase{M::S2MK2, "buttonPlay", "buttonPlay", false},  // case counts
    LabelCase{M::S2MK2, "Button\xc3\xa4", "Button\xc3\xa4", false}, // seven characters, eight bytes
    LabelCase{M::S2MK2, "Button\xc3", "Button\xc3", false},  // not UTF-8: left alone
    LabelCase{M::S4MK2, "ButtonPitchupBd", "ResetBd", true},
    LabelCase{M::S4MK2, "ButtonJogmodeAc", "LoadAc", true},
    LabelCase{M::S4MK2, "ButtonPitchdnAc", "FluxAc", true},
    LabelCase{M::S4MK2, "ButtonCue1Ac", "Cue1Ac", true},
    LabelCase{M::S4MK2, "PotiPitchfAc", "PitchfAc", true},
    LabelCase{M::S4MK2, "Footswitch", "Footswitch", false},
    LabelCase{M::S8, "BtnTempoMixer", "Tempo", true},
    LabelCase{M::S8, "CapFx1KnobLeft", "Fx1Knob", true},
    LabelCase{M::S8, "FadLinefaderAMixer", "LinefaderA", true},
    LabelCase{M::S8, "XfdCrossfaderMixer", "Crossfader", true},
    LabelCase{M::S8, "EncLoop", "Loop", true},               // too short for a suffix afterwards
    LabelCase{M::S8, "EncLoopRight", "Loop", true},          // prefix and suffix
    LabelCase{M::S8, "Btn", "Btn", false},
    LabelCase{M::S8, "ButtonCueLeft", "ButtonCue", true},    // no prefix of the table, a suffix
    LabelCase{M::S8, "KnobFx", "KnobFx", false},
    LabelCase{M::S8, "BtnPad1Right", "Pad1", true},
    LabelCase{M::S8, "BtnLeft", "Left", true},               // four characters left: no suffix test
    LabelCase{M::Z2, "FilterBD", "FilterB", true},
    LabelCase{M::Z2, "FX1AC", "FX1A", true},
    LabelCase{M::Z2, "LoopAC", "LoopA", true},
    LabelCase{M::Z2, "LoopPushAC", "LoopPushAC", false},
    LabelCase{M::Z2, "SelectBD", "SelectBD", false},
    LabelCase{M::Z2, "FaderAB", "FaderAB", false},
    LabelCase{M::D2, "ButtonPlay", "ButtonPlay", false},
    LabelCase{M::S5, "BtnPlayLeft", "BtnPlayLeft", false},
    LabelCase{M::X1MK2, "ButtonPlayLeft", "ButtonPlayLeft", false}),
    [](const ::testing::TestParamInfo<LabelCase>& info) {
        // Many rows share a model, so the index keeps the test names unique, as gtest demands. The
        // control name could not serve: gtest wants letters, digits and underscores, and two
        // inputs hold bytes outside ASCII. A row inserted in the middle renumbers the tests after
        // it.
        std::string name = std::string(dirixModelInfo(info.param.model).typeName) + "_" + std::to_string(info.index);
        return name;
    });
// clang-format on

} // namespace
