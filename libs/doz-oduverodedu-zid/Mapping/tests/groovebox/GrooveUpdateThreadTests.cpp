/*
 * Drives the groove-box update threads through their public calls (screen modes, buttons,
 * encoders, the wheel, device reports and template fills) and compares the outcome with expected
 * values. Most tests call a thread directly, and a fake proxy logs what is written to the device
 * as lines of text, so order and number format count too. The screen mode is set before an input
 * because it decides what that input does, and the log is emptied between steps so that the next
 * look sees only later writes. Table rows are plain structs run by one test body per suite. The
 * last tests go through a real Studio handler and compare records refreshed by control events with
 * a fresh full fill from the same template.
 */
#include "GrooveScreenProxy.h"
#include "GrooveTestSupport.h"

#include "../ScreenTestSupport.h"
#include "OV/QHL2/Assignment.h"
#include "OV/QHL2/BrakkaHandlers.h"
#include "OV/QHL2/BrakkaMaps.h"
#include "OV/QHL2/BrakkaPages.h"
#include "groovebox/BrakkaUpdateThreads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>

namespace OV::QHL2 {
namespace {

using namespace GrooveTesting;

// Base of the fixtures below. SetUpTestSuite is static and inherited, so googletest runs it once
// for each suite built on this class, before that suite's first test. The registration is
// therefore repeated within one test run and has to bear that.
class GrooveThreads : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ScreenTesting::registerResources(); }
};

// Ten entries, "selected" 1 and the cursor on 3.
void fillTestList(DisplayList& list) {
    list.clear();
    for (int i = 0; i < 10; ++i)
        list.add("Entry " + std::to_string(i));
    // The current entry and the cursor are kept apart on purpose. A load that reports 3 must have
    // taken the cursor and not the current entry, and a cursor that is no longer 3 shows that the
    // list moved. Changing either number breaks the expectations of the button, encoder and load
    // tests.
    list.selected = 1;
    list.placeCursor(3);
}

// --- first and second generation: the settings page ---

struct GenerationStep {
    const char* name;
    bool secondGeneration;
    uint32_t encoder;
    float start; // the stepped field before the step
    float delta;
    bool refusePads;
    // The exact log lines, in order. An empty list means that the step must write nothing to the
    // device, not that the log is left unchecked.
    Lines sent;
    float after;
    // Expected flag for an unsaved change: 1 after a step that reached the device, 0 when nothing
    // was sent or the device refused the write.
    uint8_t settingsChanged;
};

// googletest finds PrintTo through the parameter's namespace and uses it when a case fails.
// Without it the struct would be printed as raw bytes. The other row types have one for the same
// reason.
void PrintTo(const GenerationStep& c, std::ostream* os) {
    *os << c.name;
}

class GenerationSettingsStep : public GrooveThreads, public ::testing::WithParamInterface<GenerationStep> {};

using MonoState = Brakka::MapUpdateThreadBase::SharedState;

// Gives a pointer to the state member that an encoder steps, so that one test body can set the
// start value and check the result for any row. The default branch serves encoder 4. A row with
// another encoder would also land there and be compared with the pad sensitivity, so it needs its
// own case first.
float MonoState::*steppedField(uint32_t encoder) {
    switch (encoder) {
    case 1:
        return &MonoState::brightness;
    case 2:
        return &MonoState::contrastLeft;
    case 3:
        return &MonoState::contrastRight;
    default:
        return &MonoState::padSensitivity;
    }
}

TEST_P(GenerationSettingsStep, SendsWhatChangedInTheDeviceResolution) {
    const GenerationStep& c = GetParam();
    // Declared before the thread and so destroyed after it. The thread works with a raw pointer to
    // the proxy, which has to stay valid for the thread's whole life.
    SettingsProxy proxy;
    if (c.refusePads)
        proxy.refused.insert(ScreenSettings::PadS);
    // Both generations share this base and its state, so only the construction differs. The
    // differences in the expected lines, such as the number of brightness levels, come from the
    // derived classes.
    std::unique_ptr<Brakka::MapUpdateThreadBase> thread;
    if (c.secondGeneration)
        thread = std::make_unique<BrakkaMK2::MapUpdateThread>(&proxy);
    else
        thread = std::make_unique<BrakkaMK1::MapUpdateThread>(&proxy);
    proxy.listenTo(*thread);
    thread->setScreenMode(ScreenDeviceSettings, false, false);
    const auto field = steppedField(c.encoder);
    // The start value is written after the mode is set, so the step begins from the row's number
    // whatever the mode switch does to the state.
    thread->editSharedState([&](MonoState& s) { s.*field = c.start; });

    EXPECT_TRUE(thread->handleScreenEncoder(c.encoder, c.delta));
    EXPECT_EQ(proxy.log.take(), c.sent);
    // Compared with a tolerance of a few units in the last place, because a sum such as 0.5f +
    // 0.1f need not be the same float as 0.6f.
    EXPECT_FLOAT_EQ(thread->sharedState().*field, c.after);
    EXPECT_EQ(thread->sharedState().settingsChanged, c.settingsChanged);
}

// Brightness is held as a fraction but sent as a whole level, and it is sent only if that level
// changes. With 127 levels, 0.5 + 0.1 gives 76.2, sent as 76. With 100 levels, 0.5 + 0.006 gives
// 50.6, sent as 51, where 0.5 was 50. Values are limited to 0 to 1, so 1.0 + 0.2 stays at 1.0 and
// sends nothing. Contrast and pad sensitivity are sent as fractions.
INSTANTIATE_TEST_SUITE_P(
    Steps, GenerationSettingsStep,
    ::testing::Values(
        // 127 x 0.504 and 127 x 0.5 both round to 64: nothing to send, the fraction still moves.
        GenerationStep{"FirstGenerationStepBelowOneLevel", false, 1, 0.5f, 0.004f, false, {}, 0.504f, 0},
        GenerationStep{
            "FirstGenerationBrightness", false, 1, 0.5f, 0.1f, false, {"screen B0=76", "notify DisB=76"}, 0.6f, 1},
        GenerationStep{"SecondGenerationBrightnessOfHundredLevels",
                       true,
                       1,
                       0.5f,
                       0.006f,
                       false,
                       {"screen B0=51", "notify DisB=51"},
                       0.506f,
                       1},
        GenerationStep{"BrightnessAtTheTopStays", true, 1, 1.0f, 0.2f, false, {}, 1.0f, 0},
        GenerationStep{
            "RightScreenContrast", true, 3, 0.0f, 0.05f, false, {"screen C1=0.05", "notify DisD=0.05"}, 0.05f, 1},
        GenerationStep{"LeftContrastBelowZeroStays", false, 2, 0.0f, -0.1f, false, {}, 0.0f, 0},
        GenerationStep{"PadSensitivity", false, 4, 1.0f, -0.2f, false, {"set PadS=0.80", "notify PadS=0.80"}, 0.8f, 1},
        // A write the device refuses: no notification, nothing to commit, the page still shows the new position.
        GenerationStep{"RefusedPadSensitivity", true, 4, 1.0f, -0.2f, true, {"set PadS=0.80"}, 0.8f, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A change marks the settings as unsaved, and leaving the page writes 'FUsr' and clears the mark.
// The second visit changes nothing, so leaving again must stay silent. If the mark were not
// cleared, each later departure would write once more.
TEST_F(GrooveThreads, SecondGenerationCommitsOnceWhenLeavingTheSettingsPage) {
    SettingsProxy proxy;
    BrakkaMK2::MapUpdateThread thread(&proxy);
    thread.setScreenMode(ScreenDeviceSettings, false, false);
    thread.handleScreenEncoder(2, 0.05f);
    // Drops the lines of the contrast step itself, so that the next look holds only what leaving
    // the page writes.
    proxy.log.take();

    thread.setScreenMode(ScreenValues, false, false);
    EXPECT_EQ(proxy.log.take(), (Lines{"set FUsr=1"}));
    thread.setScreenMode(ScreenDeviceSettings, false, false);
    thread.setScreenMode(ScreenValues, false, false);
    EXPECT_EQ(proxy.log.take(), Lines{}) << "no change, nothing to commit";
}

// Each family's own settings change, then the thread stops: the families that commit send 'FUsr' once.
struct CommitCase {
    const char* name;
    // Builds the thread on the given proxy. The result is the common base type, so that rows of
    // different families fit in one table.
    std::function<std::unique_ptr<GrooveUpdateThread>(Controller*)> make;
    uint32_t mode;
    std::function<void(GrooveUpdateThread&)> change;
    // What stopping must write after the change. It is empty for the two families that do not
    // commit, MK1 and QuillMK1.
    Lines committed;
};

void PrintTo(const CommitCase& c, std::ostream* os) {
    *os << c.name;
}

class StopCommits : public GrooveThreads, public ::testing::WithParamInterface<CommitCase> {};

TEST_P(StopCommits, OnlyTheCommittingFamiliesSendFUsr) {
    const CommitCase& c = GetParam();
    SettingsProxy proxy;
    auto thread = c.make(&proxy);
    thread->setScreenMode(c.mode, false, false);
    c.change(*thread);
    proxy.log.take();
    // The page is still open here, so the commit has to come from stopping alone and not from a
    // mode change. The second stop below finds no unsaved change and must write nothing, for a
    // committing family as well.
    thread->setRunning(false);
    EXPECT_EQ(proxy.log.take(), c.committed);
    thread->setRunning(false);
    EXPECT_EQ(proxy.log.take(), Lines{});
}

// Has the signature that CommitCase::make expects, so a row can name make<T> without a lambda. The
// unique_ptr to the derived type converts to the base on return, and deleting through it relies on
// the base having a virtual destructor.
template <class T> std::unique_ptr<GrooveUpdateThread> make(Controller* proxy) {
    return std::make_unique<T>(proxy);
}

// The turn goes downwards because several of these values start at their top. The Studio's pad
// sensitivity, for one, starts at 1.0, where a turn upwards would be cut off, change nothing and
// leave nothing to commit.
void turn(GrooveUpdateThread& thread, uint32_t encoder) {
    thread.handleScreenEncoder(encoder, -0.3f);
}

// On the settings page the wheel changes the value of the selected row instead of moving a list.
// The row is not chosen here, so the case needs the starting row to have room for three steps
// upwards.
void wheel(GrooveUpdateThread& thread) {
    thread.scrollList(0, 3);
}

// The same kind of change is made in families with and without a commit, so the empty rows show a
// missing commit and not a missing change. The Studio has two rows because its calibration and
// settings pages each have to lead to the commit.
INSTANTIATE_TEST_SUITE_P(
    Families, StopCommits,
    ::testing::Values(
        CommitCase{"MK1", make<BrakkaMK1::MapUpdateThread>, ScreenDeviceSettings, [](auto& t) { turn(t, 4); }, {}},
        CommitCase{
            "MK2", make<BrakkaMK2::MapUpdateThread>, ScreenDeviceSettings, [](auto& t) { turn(t, 4); }, {"set FUsr=1"}},
        CommitCase{"QuillMK1", make<BrakkaQuillMK1::MapUpdateThread>, ScreenDeviceSettings, wheel, {}},
        CommitCase{"QuillMK2", make<BrakkaQuillMK2::MapUpdateThread>, ScreenDeviceSettings, wheel, {"set FUsr=1"}},
        CommitCase{"StudioCalibration",
                   make<BrakkaStudio::MapUpdateThread>,
                   ScreenCalibration,
                   [](auto& t) { turn(t, 0); },
                   {"set FUsr=1"}},
        CommitCase{"StudioSettings",
                   make<BrakkaStudio::MapUpdateThread>,
                   ScreenDeviceSettings,
                   [](auto& t) { turn(t, 0); },
                   {"set FUsr=1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- first and second generation: screen buttons and encoders ---

struct ButtonCase {
    const char* name;
    uint32_t mode;
    uint32_t button;
    bool pressed;
    uint32_t result;
    int32_t out;    // -1: not looked at
    // Rows for the values, settings and start modes carry -1 here. The test dereferences the list
    // of the mode only when a cursor is expected, so a new row for a mode without a list must do
    // the same.
    int32_t cursor; // of the mode's list afterwards, -1: not looked at
    int32_t down;   // screenButtonDown entry of the button afterwards, -1: not looked at
};

void PrintTo(const ButtonCase& c, std::ostream* os) {
    *os << c.name;
}

class GenerationButtons : public GrooveThreads, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(GenerationButtons, ActInTheirMode) {
    const ButtonCase& c = GetParam();
    // Each row runs on both generations with one expected result, which pins down that their
    // screen buttons act alike. No proxy is given, as these buttons need no device.
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second ? "second generation" : "first generation");
        std::unique_ptr<Brakka::MapUpdateThreadBase> thread;
        if (second)
            thread = std::make_unique<BrakkaMK2::MapUpdateThread>(nullptr);
        else
            thread = std::make_unique<BrakkaMK1::MapUpdateThread>(nullptr);
        thread->setScreenMode(c.mode, false, false);
        // Filled after the mode switch, so that the cursor stands on 3 when the button arrives,
        // whatever the switch does to a list. The three lists get the same content, so a row may
        // name any of their modes without setup of its own.
        fillTestList(thread->templateList);
        fillTestList(thread->pageList);
        fillTestList(thread->instanceList);
        int32_t out = -1;
        EXPECT_EQ(thread->handleScreenButton(c.button, c.pressed, out), c.result);
        if (c.out >= 0) {
            EXPECT_EQ(out, c.out);
        }
        if (c.cursor >= 0) {
            EXPECT_EQ(static_cast<int32_t>(thread->listOfMode(c.mode)->cursor), c.cursor);
        }
        if (c.down >= 0) {
            // Buttons count from 1 and the array from 0, so button 5 is entry 4. Button 0 has no
            // entry, and a row for it would need -1 in this column.
            EXPECT_EQ(thread->screenButtonDown[c.button - 1], c.down);
        }
    }
}

// From the cursor at 3, button 5 moves up to 2 and button 6 moves down to 4, while a release moves
// nothing and only clears the button's entry. Button 8 loads what the cursor is on and gives 3 in
// the out value. For pages that number also carries the collection in its upper 16 bits, so page 3
// of collection 0 is still plain 3.
INSTANTIATE_TEST_SUITE_P(
    Table, GenerationButtons,
    ::testing::Values(ButtonCase{"TemplatesButton5MovesUp", ScreenTemplateList, 5, true, 6, -1, 2, 1},
                      ButtonCase{"TemplatesButton6MovesDown", ScreenTemplateList, 6, true, 6, -1, 4, 1},
                      ButtonCase{"InstancesButton6MovesDown", ScreenInstances, 6, true, 6, -1, 4, 1},
                      ButtonCase{"ReleaseOnlyClearsTheEntry", ScreenPageList, 5, false, 6, -1, 3, 0},
                      ButtonCase{"TemplatesButton8Loads", ScreenTemplateList, 8, true, 2, 3, 3, 1},
                      ButtonCase{"PagesButton8LoadsOfCollection0", ScreenPageList, 8, true, 3, 3, 3, 1},
                      ButtonCase{"Button8Released", ScreenPageList, 8, false, 1, -1, 3, 0},
                      ButtonCase{"InstancesButton8", ScreenInstances, 8, true, 1, -1, 3, -1},
                      ButtonCase{"ListOtherButton", ScreenTemplateList, 2, true, 1, -1, 3, -1},
                      ButtonCase{"ValuesButtonPassesOn", ScreenValues, 3, true, 0, -1, -1, 1},
                      ButtonCase{"SettingsConsumes", ScreenDeviceSettings, 1, true, 1, -1, -1, -1},
                      ButtonCase{"StartPassesOn", ScreenStart, 1, true, 0, -1, -1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

struct EncoderCase {
    const char* name;
    uint32_t mode;
    uint32_t encoder;
    float delta;
    // True when the thread used up the turn, even if nothing moved. False leaves the turn to the
    // caller, as in the values and monitor modes.
    bool result;
    uint8_t knobModeBefore;
    uint8_t knobModeAfter;
    bool listMoves;
};

void PrintTo(const EncoderCase& c, std::ostream* os) {
    *os << c.name;
}

class GenerationEncoders : public GrooveThreads, public ::testing::WithParamInterface<EncoderCase> {};

TEST_P(GenerationEncoders, ActInTheirMode) {
    const EncoderCase& c = GetParam();
    BrakkaMK2::MapUpdateThread thread(nullptr);
    thread.setScreenMode(c.mode, false, false);
    fillTestList(thread.templateList);
    // Set after the mode switch, so that the row's own start value is in force when the encoder
    // turns.
    thread.knobMode = c.knobModeBefore;
    EXPECT_EQ(thread.handleScreenEncoder(c.encoder, c.delta), c.result);
    EXPECT_EQ(thread.knobMode, c.knobModeAfter);
    // 3 is where fillTestList puts the cursor, so a different value means that the encoder
    // scrolled the list. The rows check only that it moved, not how far.
    EXPECT_EQ(thread.templateList.cursor != 3, c.listMoves);
}

// On the start page encoder 5 chooses the knob mode by direction: right gives 1, left gives 0. The
// tiny turn starts from 0 and goes right, so it would end at 1 if it were not ignored. In the
// template list only the encoder 7 row scrolls. Encoder 2 is consumed there without effect.
INSTANTIATE_TEST_SUITE_P(
    Table, GenerationEncoders,
    ::testing::Values(EncoderCase{"StartEncoder5Right", ScreenStart, 5, 0.1f, true, 0, 1, false},
                      EncoderCase{"StartEncoder5Left", ScreenStart, 5, -0.1f, true, 1, 0, false},
                      EncoderCase{"StartTinyTurnIgnored", ScreenStart, 5, 0.000001f, true, 0, 0, false},
                      EncoderCase{"StartOtherEncoder", ScreenStart, 1, 0.1f, true, 0, 0, false},
                      EncoderCase{"TemplatesEncoder7", ScreenTemplateList, 7, 0.5f, true, 1, 1, true},
                      EncoderCase{"TemplatesEncoder2", ScreenTemplateList, 2, 0.5f, true, 1, 1, false},
                      EncoderCase{"ValuesPassOn", ScreenValues, 3, 0.5f, false, 1, 1, false},
                      EncoderCase{"MonitorPassesOn", ScreenMonitor, 3, 0.5f, false, 1, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the small MK1 and MK2 ---

struct QuillButtonCase {
    const char* name;
    uint32_t mode;
    uint32_t button;
    bool pressed;
    uint32_t firstModel;
    uint32_t secondModel;
};

void PrintTo(const QuillButtonCase& c, std::ostream* os) {
    *os << c.name;
}

class QuillButtons : public GrooveThreads, public ::testing::WithParamInterface<QuillButtonCase> {};

TEST_P(QuillButtons, AnswerPerModel) {
    const QuillButtonCase& c = GetParam();
    BrakkaQuillMK1::MapUpdateThread first(nullptr);
    BrakkaQuillMK2::MapUpdateThread second(nullptr);
    // The casts give the braced list one element type, without which the range loop could not
    // deduce it from two unrelated pointer types. The setup goes through the shared base, while
    // the button calls below use the concrete objects.
    for (BrakkaQuill::MapUpdateThreadBase* thread : {static_cast<BrakkaQuill::MapUpdateThreadBase*>(&first),
                                                     static_cast<BrakkaQuill::MapUpdateThreadBase*>(&second)}) {
        thread->setScreenMode(c.mode, false, false);
        fillTestList(thread->templateList);
        fillTestList(thread->instanceList);
    }
    int32_t out = -1;
    EXPECT_EQ(first.handleScreenButton(c.button, c.pressed, out), c.firstModel) << "small MK1";
    EXPECT_EQ(second.handleScreenButton(c.button, c.pressed, out), c.secondModel) << "small MK2";
    // Only loading a template sets the out value, so it is checked in those rows alone. 3 is the
    // cursor position from fillTestList.
    if (c.firstModel == ScreenActionLoadTemplate) {
        EXPECT_EQ(out, 3);
    }
}

// The two models part in two rows only: SelectInstance gives 6 and 1, and ValuesButton2 gives 6
// and 0. The other rows expect the same answer from both. Button 0 is the select button, and
// pressing button 4 in the template list has the same effect.
INSTANTIATE_TEST_SUITE_P(Table, QuillButtons,
                         ::testing::Values(QuillButtonCase{"SelectLoadsTemplate", ScreenTemplateList, 0, true, 2, 2},
                                           QuillButtonCase{"Button4PressedSelects", ScreenTemplateList, 4, true, 2, 2},
                                           QuillButtonCase{"SelectInstance", ScreenInstances, 0, true, 6, 1},
                                           QuillButtonCase{"SelectOnSettings", ScreenDeviceSettings, 0, true, 1, 1},
                                           QuillButtonCase{"SelectOnValues", ScreenValues, 0, true, 0, 0},
                                           QuillButtonCase{"InstancesOtherButton", ScreenInstances, 3, true, 1, 1},
                                           // Mode 4: buttons 1-3 are consumed on the small MK1 only.
                                           QuillButtonCase{"ValuesButton2", ScreenValues, 2, true, 6, 0},
                                           QuillButtonCase{"PagesButton2", ScreenPageList, 2, true, 6, 6},
                                           QuillButtonCase{"ModeButton", ScreenValues, 5, true, 6, 6},
                                           QuillButtonCase{"SettingsRowUp", ScreenDeviceSettings, 6, true, 6, 6},
                                           QuillButtonCase{"ValuesButton6PassesOn", ScreenValues, 6, true, 0, 0},
                                           QuillButtonCase{"MonitorButton7", ScreenMonitor, 7, true, 6, 6},
                                           QuillButtonCase{"Button4Released", ScreenValues, 4, false, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GrooveThreads, QuillSettingsRowStaysInItsRange) {
    BrakkaQuillMK2::MapUpdateThread thread(nullptr);
    thread.setScreenMode(ScreenDeviceSettings, false, false);
    int32_t out = 0;
    // Five presses are more than the three rows, so the result is the end of the range from
    // whichever row the page starts on. The row has to stop at 2 and, in the loop further down, at
    // 0, without wrapping round.
    for (int i = 0; i < 5; ++i)
        thread.handleScreenButton(7, true, out);
    EXPECT_EQ(thread.sharedState().settingsRow, 2);
    thread.handleScreenButton(7, false, out);
    EXPECT_EQ(thread.sharedState().settingsRow, 2);
    for (int i = 0; i < 5; ++i)
        thread.handleScreenButton(6, true, out);
    EXPECT_EQ(thread.sharedState().settingsRow, 0);
}

TEST_F(GrooveThreads, QuillModeButtonAndListButtons) {
    BrakkaQuillMK1::MapUpdateThread thread(nullptr);
    thread.setScreenMode(ScreenTemplateList, false, false);
    fillTestList(thread.templateList);
    int32_t out = 0;
    // The mode button's state follows press and release, unlike the list buttons, which act on
    // each press by itself. The cursor goes from 3 to 4 with one press of button 7, then to 2 with
    // two presses of button 6 and no release between them.
    thread.handleScreenButton(5, true, out);
    EXPECT_EQ(thread.sharedState().modeButtonDown, 1);
    thread.handleScreenButton(5, false, out);
    EXPECT_EQ(thread.sharedState().modeButtonDown, 0);
    thread.handleScreenButton(7, true, out);
    EXPECT_EQ(thread.templateList.cursor, 4u);
    thread.handleScreenButton(6, true, out);
    thread.handleScreenButton(6, true, out);
    EXPECT_EQ(thread.templateList.cursor, 2u);
}

struct QuillWheelCase {
    const char* name;
    int32_t row;
    // Start value in whole steps of the row: a level for the brightness, percent for contrast and
    // pad sensitivity.
    int32_t start;
    int32_t rows;
    bool refusePads;
    Lines sent;
    int32_t after;
    uint8_t settingsChanged;
};

void PrintTo(const QuillWheelCase& c, std::ostream* os) {
    *os << c.name;
}

class QuillSettingsWheel : public GrooveThreads, public ::testing::WithParamInterface<QuillWheelCase> {};

TEST_P(QuillSettingsWheel, ChangesTheSelectedRow) {
    const QuillWheelCase& c = GetParam();
    SettingsProxy proxy;
    if (c.refusePads)
        proxy.refused.insert(ScreenSettings::PadS);
    BrakkaQuillMK2::MapUpdateThread thread(&proxy);
    proxy.listenTo(thread);
    thread.setScreenMode(ScreenDeviceSettings, false, false);
    using QuillState = BrakkaQuill::MapUpdateThreadBase::SharedState;
    // Picks the member to set and check from the row number. The three members have the same type,
    // so one pointer serves them all. Any row number other than 0 or 1 counts as the pad
    // sensitivity.
    const auto field = c.row == 0   ? &QuillState::brightnessLevel
                       : c.row == 1 ? &QuillState::contrastPercent
                                    : &QuillState::padSensitivityPercent;
    thread.editSharedState([&](QuillState& s) {
        s.settingsRow = c.row;
        s.*field = c.start;
    });
    // The wheel counts as used on the settings page even if the value cannot move further or the
    // device refuses it, so true is expected for each row of the table.
    EXPECT_TRUE(thread.scrollList(0, c.rows));
    EXPECT_EQ(proxy.log.take(), c.sent);
    EXPECT_EQ(thread.sharedState().*field, c.after);
    EXPECT_EQ(thread.sharedState().settingsChanged, c.settingsChanged);
}

// Each wheel row is one level or one percent, limited at both ends. 2 - 5 would be -3 and becomes
// 0, and 100 + 2 stays 100 and sends nothing. Percentages go out as fractions, so 40 - 1 is sent
// as 0.39. A refused write still leaves 95 on the page but marks nothing as unsaved.
INSTANTIATE_TEST_SUITE_P(
    Rows, QuillSettingsWheel,
    ::testing::Values(QuillWheelCase{"Brightness", 0, 50, 3, false, {"screen B0=53", "notify DisB=53"}, 53, 1},
                      QuillWheelCase{"BrightnessBelowZero", 0, 2, -5, false, {"screen B0=0", "notify DisB=0"}, 0, 1},
                      QuillWheelCase{"ContrastAtTheTop", 1, 100, 2, false, {}, 100, 0},
                      QuillWheelCase{"Contrast", 1, 40, -1, false, {"screen C0=0.39", "notify DisC=0.39"}, 39, 1},
                      QuillWheelCase{"PadSensitivity", 2, 100, -5, false, {"set PadS=0.95", "notify PadS=0.95"}, 95, 1},
                      QuillWheelCase{"RefusedPadSensitivity", 2, 100, -5, true, {"set PadS=0.95"}, 95, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GrooveThreads, QuillWheelMovesListsAndNothingInValues) {
    BrakkaQuillMK1::MapUpdateThread thread(nullptr);
    fillTestList(thread.instanceList);
    thread.setScreenMode(ScreenInstances, false, false);
    // The cursor is placed again after the mode switch, so that the expected 5 is 3 + 2 whatever
    // opening the list does to the cursor.
    thread.instanceList.placeCursor(3);
    EXPECT_TRUE(thread.scrollList(0, 2));
    EXPECT_EQ(thread.instanceList.cursor, 5u);
    thread.setScreenMode(ScreenValues, false, false);
    EXPECT_FALSE(thread.scrollList(0, 2));
}

// --- reading and following the device settings ---

TEST_F(GrooveThreads, SettingsAreReadFromTheDeviceAndKeepTheirValueWhenItDoesNotAnswer) {
    SettingsProxy proxy;
    proxy.screen.brightness[0] = 64;
    // The keys are the numbers under which the screen interface is asked: 0 and 1 for the left and
    // right contrast, 64 and 130 for the first and last of the Studio's six colour gains. The
    // gains between them are left out so that the fallback shows.
    proxy.screen.floats = {{0, 0.25f}, {1, 0.75f}, {64, 0.5f}, {130, 0.2f}};
    proxy.screen.inverted[1] = true;

    BrakkaMK1::MapUpdateThread first(nullptr);
    // A value unlike any answer in the proxy is put in before the controller is set. If it is
    // still there afterwards, an unanswered key left the state alone instead of resetting it.
    first.editSharedState([&](auto& s) { s.padSensitivity = 0.7f; });
    first.setController(&proxy);
    EXPECT_FLOAT_EQ(first.sharedState().brightness, 64.0f / 127.0f);
    EXPECT_FLOAT_EQ(first.sharedState().contrastLeft, 0.25f);
    EXPECT_FLOAT_EQ(first.sharedState().contrastRight, 0.75f);
    EXPECT_EQ(first.sharedState().invertLeft, 0);
    EXPECT_EQ(first.sharedState().invertRight, 1);
    EXPECT_FLOAT_EQ(first.sharedState().padSensitivity, 0.7f) << "'PadS' not answered";

    BrakkaQuillMK1::MapUpdateThread quill(nullptr);
    proxy.screen.floats[0] = 0.125f;
    quill.setController(&proxy);
    EXPECT_EQ(quill.sharedState().contrastPercent, 12) << "12.5 rounds to the even 12";
    EXPECT_EQ(quill.sharedState().brightnessLevel, 64);
    EXPECT_EQ(quill.sharedState().padSensitivityPercent, 100) << "'PadS' not answered";

    // The same raw level 64 reads differently here. The Studio divides by 100 and gets 0.64, where
    // the first generation divides by 127. The pad sensitivity is answered only from this point
    // on, as the two threads above test the case without an answer.
    BrakkaStudio::MapUpdateThread studio(nullptr);
    proxy.valuesF[ScreenSettings::PadS] = 0.4f;
    studio.setController(&proxy);
    EXPECT_FLOAT_EQ(studio.sharedState().brightness, 0.64f);
    EXPECT_FLOAT_EQ(studio.sharedState().colourGains[0], 0.5f);
    EXPECT_FLOAT_EQ(studio.sharedState().colourGains[1], 0.5f) << "an unanswered gain reads 0.5";
    EXPECT_FLOAT_EQ(studio.sharedState().colourGains[5], 0.2f);
    EXPECT_FLOAT_EQ(studio.sharedState().padSensitivity, 0.4f);
    EXPECT_FLOAT_EQ(studio.sharedState().touchSensitivity, 4.0f / 7.0f) << "'ETSn' not answered stands at 4";

    BrakkaMK2::MapUpdateThread withoutScreen(nullptr);
    // Without a screen interface the contrast cannot be asked for, although the proxy still holds
    // 0.125 for it. The value set beforehand has to survive setController.
    proxy.withScreen = false;
    withoutScreen.editSharedState([&](auto& s) { s.contrastLeft = 0.3f; });
    withoutScreen.setController(&proxy);
    EXPECT_FLOAT_EQ(withoutScreen.sharedState().contrastLeft, 0.3f) << "no screen interface, nothing read";
}

struct DeviceValueCase {
    const char* name;
    std::function<std::unique_ptr<GrooveUpdateThread>()> make;
    std::function<void(GrooveUpdateThread&)> report;
    // Turns the state field of interest into text, so that fractions, percentages and flags of
    // different thread types can be compared in one table.
    std::function<std::string(GrooveUpdateThread&)> shown;
    std::string expected;
};

void PrintTo(const DeviceValueCase& c, std::ostream* os) {
    *os << c.name;
}

class DeviceValues : public GrooveThreads, public ::testing::WithParamInterface<DeviceValueCase> {};

TEST_P(DeviceValues, AreTakenInTheStoredResolution) {
    const DeviceValueCase& c = GetParam();
    auto thread = c.make();
    // The report is handed straight to the thread, so no proxy takes part and the result depends
    // only on the state that make prepared.
    c.report(*thread);
    EXPECT_EQ(c.shown(*thread), c.expected);
}

// The cast to a reference throws std::bad_cast if a row pairs a thread with the wrong type, so the
// test fails instead of reading foreign memory.
template <class T> T& as(GrooveUpdateThread& thread) {
    return dynamic_cast<T&>(thread);
}

std::unique_ptr<GrooveUpdateThread> firstGen() {
    auto t = std::make_unique<BrakkaMK1::MapUpdateThread>(nullptr);
    t->editSharedState([&](auto& s) { s.brightness = 0.5f; }); // level 64 of 127
    // 0.304 lies between two whole percentages on purpose. A report of the same percentage must
    // leave it alone, and that could not be seen with a round value such as 0.30.
    t->editSharedState([&](auto& s) { s.contrastLeft = 0.304f; });
    return t;
}

std::unique_ptr<GrooveUpdateThread> studio() {
    return std::make_unique<BrakkaStudio::MapUpdateThread>(nullptr);
}

using Gen = Brakka::MapUpdateThreadBase;
using Studio = BrakkaStudio::MapUpdateThread;
using ScreenSettings::DisB;

// A report replaces the stored fraction only if it differs in the resolution sent. 0.5 is level 64
// of 127, so a report of 64 leaves 0.5 and not 0.504. The factor 1000 makes that visible, as both
// would print as 0.50. Likewise 0.296 and the stored 0.304 are both 30 percent. Reports above the
// range are limited: level 500 counts as 127, and touch step 9 counts as 7.
INSTANTIATE_TEST_SUITE_P(
    Reports, DeviceValues,
    ::testing::Values(
        DeviceValueCase{"SameLevelKeepsTheFraction", firstGen, [](auto& t) { t.onDeviceValueU(DisB, 64); },
                        [](auto& t) { return floatText(as<Gen>(t).sharedState().brightness * 1000); }, "500.00"},
        DeviceValueCase{"NewLevel", firstGen, [](auto& t) { t.onDeviceValueU(DisB, 127); },
                        [](auto& t) { return floatText(as<Gen>(t).sharedState().brightness); }, "1.00"},
        DeviceValueCase{"LevelAboveTheMaximum", firstGen, [](auto& t) { t.onDeviceValueU(DisB, 500); },
                        [](auto& t) { return floatText(as<Gen>(t).sharedState().brightness); }, "1.00"},
        DeviceValueCase{"InvertBoth", firstGen, [](auto& t) { t.onDeviceValueU(ScreenSettings::DisI, 7); },
                        [](auto& t) {
                            // Each flag is stored as 0 or 1 and not as the bits that were
                            // reported, so a report of 7 reads as "11".
                            return std::to_string(as<Gen>(t).sharedState().invertLeft) +
                                   std::to_string(as<Gen>(t).sharedState().invertRight);
                        },
                        "11"},
        DeviceValueCase{"SamePercentKeepsTheContrast", firstGen,
                        [](auto& t) { t.onDeviceValueF(ScreenSettings::DisC, 0.296f); },
                        [](auto& t) { return floatText(as<Gen>(t).sharedState().contrastLeft * 1000); }, "304.00"},
        DeviceValueCase{"RightContrast", firstGen, [](auto& t) { t.onDeviceValueF(ScreenSettings::DisD, 0.6f); },
                        [](auto& t) { return floatText(as<Gen>(t).sharedState().contrastRight); }, "0.60"},
        DeviceValueCase{"OtherKeyIgnored", firstGen, [](auto& t) { t.onDeviceValueU(ScreenSettings::LED1, 3); },
                        [](auto& t) { return floatText(as<Gen>(t).sharedState().brightness); }, "0.50"},
        DeviceValueCase{"QuillPercent", [] { return std::make_unique<BrakkaQuillMK2::MapUpdateThread>(nullptr); },
                        [](auto& t) { t.onDeviceValueF(ScreenSettings::PadS, 0.555f); },
                        [](auto& t) {
                            // 0.555 is 55.5 percent. The small models hold whole percentages, so
                            // it is kept as 56.
                            return std::to_string(
                                as<BrakkaQuill::MapUpdateThreadBase>(t).sharedState().padSensitivityPercent);
                        },
                        "56"},
        DeviceValueCase{
            "QuillMK3LedBrightness", [] { return std::make_unique<BrakkaQuillMK3::MapUpdateThread>(nullptr); },
            [](auto& t) { t.onDeviceValueU(ScreenSettings::LED1, 30); },
            [](auto& t) { return std::to_string(as<BrakkaQuillMK3::MapUpdateThread>(t).sharedState().ledBrightness); },
            "30"},
        DeviceValueCase{"StudioBrightness", studio, [](auto& t) { t.onDeviceValueU(DisB, 45); },
                        [](auto& t) { return floatText(as<Studio>(t).sharedState().brightness); }, "0.45"},
        DeviceValueCase{"StudioSameTouchStep", studio, [](auto& t) { t.onDeviceValueU(ScreenSettings::ETSn, 2); },
                        [](auto& t) { return floatText(as<Studio>(t).sharedState().touchSensitivity); }, "0.30"},
        DeviceValueCase{"StudioTouchStep", studio, [](auto& t) { t.onDeviceValueU(ScreenSettings::ETSn, 9); },
                        [](auto& t) { return floatText(as<Studio>(t).sharedState().touchSensitivity); }, "1.00"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- screen data from the template ---

TEST_F(GrooveThreads, FirstGenerationShowsTheMcuDisplayOfAnMcuKnob) {
    BrakkaMK1::Map map;
    Assignment* knob = map.findAssignmentByControlId(0x20000005);
    ASSERT_NE(knob, nullptr);
    // One knob of this message type is enough to bring up the MCU display. The message type is
    // what decides, as the last fill in this test shows.
    knob->messageType = MsgMcuVPot;
    SysExRecord text;
    text.manufacturerId = ControllerMap::kMcuManufacturerId;
    text.data = {0x14, 0x12, 0x00};
    // The first line of the left screen takes 28 characters and the rest goes to the right one.
    // The text up to and including the two dots has 27, so the U of the second "Upper" still falls
    // on the left and "pper right" begins the other half.
    for (const char ch : std::string("Upper left line text here..Upper right"))
        text.data.push_back(static_cast<uint8_t>(ch));
    text.data.push_back(0xF7);
    // The map keeps the received text and fillValues reads it from there, so the message has to be
    // handled before the fill.
    map.handleSysex(text);

    BrakkaMK1::MapUpdateThread thread(nullptr);
    thread.fillValues(&map);
    EXPECT_TRUE(thread.mcuShown);
    EXPECT_EQ(screenText(thread.mcuUpperLeft), "Upper left line text here..U");
    EXPECT_EQ(screenText(thread.mcuUpperRight), "pper right");
    EXPECT_NE(thread.knobValues[2].flags & KnobValueRecord::FlagMcuVPot, 0) << "knob 0x20000005 is record 2";

    // The text stays in the map, but with no knob left on the MCU type the next fill has to turn
    // the display off again.
    knob->messageType = MsgControlChange;
    thread.fillValues(&map);
    EXPECT_FALSE(thread.mcuShown);
}

TEST_F(GrooveThreads, ValueRecordsFollowEachModelsControls) {
    BrakkaMK1::Map first;
    // Control 0x10000027 is the first button record on the first generation, where ids fall as the
    // records rise. On the second generation they rise together, so 0x10000003 is record 3.
    first.findAssignmentByControlId(0x10000027)->name = "Top";
    BrakkaMK1::MapUpdateThread firstThread(nullptr);
    firstThread.fillValues(&first);
    EXPECT_EQ(screenText(firstThread.buttonValues[0].text), "Top") << "the first generation counts down";

    BrakkaMK2::Map second;
    second.findAssignmentByControlId(0x10000003)->name = "Fourth";
    BrakkaMK2::MapUpdateThread secondThread(nullptr);
    secondThread.fillValues(&second);
    EXPECT_EQ(screenText(secondThread.buttonValues[3].text), "Fourth");

    BrakkaMK2::MapUpdateThread empty(nullptr);
    // A null template is a valid argument and has to leave records that can be drawn, here with
    // the text "EMPTY" up to the last knob.
    empty.fillValues(nullptr);
    EXPECT_EQ(screenText(empty.knobValues[7].text), "EMPTY");
}

TEST_F(GrooveThreads, PadSlotsHoldThePadsColumnByColumnAndTheSmallModelsFallBackToPressure) {
    BrakkaQuillMK2::Map map;
    // Triggers and pressures get different letters, so a name shows both which pad a slot took and
    // which of its two assignments the name came from.
    for (uint32_t index = 0; index < 16; ++index) {
        if (Assignment* pad = map.findAssignmentByControlId(0x50000000 + index))
            pad->name = "T" + std::to_string(index);
        if (Assignment* pressure = map.findAssignmentByControlId(0x60000000 + index))
            pressure->name = "P" + std::to_string(index);
    }
    // Pad 6 is r + 4 c with r = 2 and c = 1, so it appears in slot 4 r + c = 9. With its trigger
    // disabled the slot should show the name of the pressure assignment, P6.
    Assignment* pad6 = map.findAssignmentByControlId(0x50000006);
    ASSERT_NE(pad6, nullptr);
    pad6->enabled = false;

    BrakkaQuillMK2::MapUpdateThread quill(nullptr);
    quill.fillPads(&map);
    EXPECT_EQ(screenText(quill.padNames[0]), "T0");
    EXPECT_EQ(screenText(quill.padNames[1]), "T4") << "slot 4 r + c holds pad r + 4 c";
    EXPECT_EQ(screenText(quill.padNames[4]), "T1");
    EXPECT_EQ(screenText(quill.padNames[15]), "T15");
    EXPECT_EQ(screenText(quill.padNames[9]), "P6") << "a disabled trigger falls back to the pressure";

    BrakkaMK2::Map mk2;
    if (Assignment* pad = mk2.findAssignmentByControlId(0x50000006))
        pad->enabled = false;
    BrakkaMK2::MapUpdateThread thread(nullptr);
    thread.fillPads(&mk2);
    EXPECT_EQ(screenText(thread.padNames[9]), "") << "the second generation leaves it empty";
}

// --- MK3 and Studio ---

struct StudioStep {
    const char* name;
    uint32_t mode;
    uint32_t encoder;
    float delta;
    // Optional start state. Rows without one pass nullptr and begin from the values that a new
    // thread has.
    std::function<void(Studio&)> setup;
    bool refuse;
    bool result;
    Lines sent;
    uint8_t settingsChanged;
};

void PrintTo(const StudioStep& c, std::ostream* os) {
    *os << c.name;
}

class StudioSteps : public GrooveThreads, public ::testing::WithParamInterface<StudioStep> {};

TEST_P(StudioSteps, SendWhatChanged) {
    const StudioStep& c = GetParam();
    SettingsProxy proxy;
    // Both writes of the settings page are refused together, so a row need not say which one it
    // turns.
    if (c.refuse) {
        proxy.refused.insert(ScreenSettings::ETSn);
        proxy.refused.insert(ScreenSettings::PadS);
    }
    Studio thread(&proxy);
    proxy.listenTo(thread);
    thread.setScreenMode(c.mode, false, false);
    // Calling an empty std::function throws std::bad_function_call, so rows with nullptr must be
    // skipped.
    if (c.setup)
        c.setup(thread);
    EXPECT_EQ(thread.handleScreenEncoder(c.encoder, c.delta), c.result);
    EXPECT_EQ(proxy.log.take(), c.sent);
    EXPECT_EQ(thread.sharedState().settingsChanged, c.settingsChanged);
}

// Brightness stops at 0.01, so 0.05 - 0.5 is sent as level 1 and never turns the screen dark, and
// a further turn sends nothing. Encoder 0 steps a gain of the left screen, sent under 64, and
// encoder 5 one of the right screen, sent under 129. For the touch strip, 0.3 + 0.05 times 7 is
// 2.45, still step 2, so nothing is sent.
INSTANTIATE_TEST_SUITE_P(
    Table, StudioSteps,
    ::testing::Values(
        StudioStep{"BrightnessFloor",
                   ScreenCalibration,
                   3,
                   -0.5f,
                   [](Studio& t) { t.editSharedState([](auto& s) { s.brightness = 0.05f; }); },
                   false,
                   true,
                   {"screen B0=1", "notify DisB=1"},
                   1},
        StudioStep{"BrightnessStaysAtItsFloor",
                   ScreenCalibration,
                   3,
                   -0.5f,
                   [](Studio& t) { t.editSharedState([](auto& s) { s.brightness = 0.01f; }); },
                   false,
                   true,
                   {},
                   0},
        StudioStep{"LeftRedGain",
                   ScreenCalibration,
                   0,
                   -0.25f,
                   nullptr,
                   false,
                   true,
                   {"screen C64=0.75", "notify DCR0=0.75"},
                   1},
        StudioStep{"RightGreenGain",
                   ScreenCalibration,
                   5,
                   -0.5f,
                   nullptr,
                   false,
                   true,
                   {"screen C129=0.50", "notify DCG1=0.50"},
                   1},
        StudioStep{"GainAtTheTop", ScreenCalibration, 6, 0.5f, nullptr, false, true, {}, 0},
        StudioStep{"CalibrationOtherEncoder", ScreenCalibration, 7, 0.5f, nullptr, false, true, {}, 0},
        // 0.3 x 7 = 2.1 is step 2; 0.4 x 7 = 2.8 is step 3.
        StudioStep{
            "TouchStripStep", ScreenDeviceSettings, 1, 0.1f, nullptr, false, true, {"set ETSn=3", "notify ETSn=3"}, 1},
        StudioStep{"RefusedTouchStripStep", ScreenDeviceSettings, 1, 0.1f, nullptr, true, true, {"set ETSn=3"}, 0},
        StudioStep{"TouchStripWithinOneStep", ScreenDeviceSettings, 1, 0.05f, nullptr, false, true, {}, 0},
        StudioStep{"PadSensitivity",
                   ScreenDeviceSettings,
                   0,
                   -0.1f,
                   nullptr,
                   false,
                   true,
                   {"set PadS=0.90", "notify PadS=0.90"},
                   1},
        StudioStep{"SettingsOtherEncoder", ScreenDeviceSettings, 4, -0.1f, nullptr, false, true, {}, 0},
        StudioStep{"ValuesPassOn", ScreenValues, 0, -0.1f, nullptr, false, false, {}, 0},
        StudioStep{"MonitorPassesOn", ScreenMonitor, 0, -0.1f, nullptr, false, false, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GrooveThreads, StudioResetAndUndo) {
    SettingsProxy proxy;
    Studio thread(&proxy);
    proxy.listenTo(thread);
    thread.setScreenMode(ScreenCalibration, false, false);
    // 0.8 is the brightness that RESET restores. The gains already stand at their reset value of
    // 1.0, so the first press finds nothing to change.
    thread.editSharedState([&](auto& s) { s.brightness = 0.8f; });
    int32_t out = 0;

    EXPECT_EQ(thread.handleScreenButton(7, true, out), ScreenActionHandled);
    EXPECT_EQ(proxy.log.take(), Lines{}) << "RESET from the reset values changes nothing";
    EXPECT_EQ(thread.sharedState().settingsChanged, 0);

    // Only gains 1 and 5 differ from the current 1.0, so undo must send these two and skip the
    // other four. Gain 1 goes out under 65 and gain 5 under 130, followed by the brightness.
    thread.editSharedState([&](auto& s) { s.undoGains = {1.0f, 0.5f, 1.0f, 1.0f, 1.0f, 0.25f}; });
    thread.editSharedState([&](auto& s) { s.undoBrightness = 0.3f; });
    EXPECT_EQ(thread.handleScreenButton(8, true, out), ScreenActionHandled);
    EXPECT_EQ(proxy.log.take(), (Lines{"screen C65=0.50", "notify DCG0=0.50", "screen C130=0.25", "notify DCB1=0.25",
                                       "screen B0=30", "notify DisB=30"}));
    EXPECT_EQ(thread.sharedState().settingsChanged, 1);

    // RESET now has something to undo, and again only the three moved values go out. The reset
    // values are therefore separate from the undo values, which still hold 0.5, 0.25 and 0.3.
    EXPECT_EQ(thread.handleScreenButton(7, true, out), ScreenActionHandled);
    EXPECT_EQ(proxy.log.take(), (Lines{"screen C65=1.00", "notify DCG0=1.00", "screen C130=1.00", "notify DCB1=1.00",
                                       "screen B0=80", "notify DisB=80"}));
    EXPECT_EQ(thread.handleScreenButton(7, false, out), ScreenActionHandled);
    EXPECT_EQ(thread.handleScreenButton(9, true, out), ScreenActionNone);
    EXPECT_EQ(proxy.log.take(), Lines{});
}

TEST_F(GrooveThreads, StudioShiftAndButton4OpenTheCalibrationWithTheUndoValuesKept) {
    BrakkaStudio::MapHandler handler(nullptr);
    auto& thread = dynamic_cast<Studio&>(handler.updateThread());
    thread.editSharedState([&](auto& s) { s.brightness = 0.5f; });
    thread.editSharedState([&](auto& s) { s.colourGains[2] = 0.3f; });
    // Shift is pressed and not released, as Button 4 opens the calibration only while it is held.
    // The two state values set above are what the press has to copy into the undo values.
    handler.handleNavigationButton(26, true); // shift
    handler.handleNavigationButton(65, true); // Button 4
    EXPECT_EQ(handler.displayMode(), ScreenCalibration);
    EXPECT_FLOAT_EQ(thread.sharedState().undoBrightness, 0.5f);
    EXPECT_FLOAT_EQ(thread.sharedState().undoGains[2], 0.3f);

    // The undo value is changed between press and release, so a second copy made on the release
    // would show up as 0.5 again.
    thread.editSharedState([&](auto& s) { s.undoBrightness = 0.8f; });
    handler.handleNavigationButton(65, false);
    EXPECT_FLOAT_EQ(thread.sharedState().undoBrightness, 0.8f) << "only a press keeps them";
    EXPECT_FALSE(handler.showsKnobValues()) << "the Studio starts with knob bars";
}

TEST_F(GrooveThreads, AnEmptyListLoadsNothing) {
    BrakkaMK2::MapUpdateThread mk2(nullptr);
    BrakkaQuillMK1::MapUpdateThread quill(nullptr);
    for (GrooveUpdateThread* thread :
         {static_cast<GrooveUpdateThread*>(&mk2), static_cast<GrooveUpdateThread*>(&quill)})
        thread->setScreenMode(ScreenTemplateList, false, false);
    // The lists are left unfilled. The load buttons still count as handled, but the out value must
    // keep its -1, because a caller would take any other number as an entry to load.
    int32_t out = -1;
    EXPECT_EQ(mk2.handleScreenButton(8, true, out), ScreenActionHandled);
    EXPECT_EQ(quill.handleScreenButton(0, true, out), ScreenActionHandled);
    EXPECT_EQ(out, -1);
}

TEST_F(GrooveThreads, StudioPageButtonsLoadTheFirstMovedList) {
    BrakkaStudio::Map map(0);
    Studio thread(nullptr);
    thread.fillPageList(&map);
    thread.setScreenMode(ScreenPageList, false, false);
    // A list counts as moved when its cursor is off its current entry. The index is not the
    // collection number: list 0 belongs to collection 1 and list 1 to collection 3. The different
    // distances keep the two expected results apart.
    thread.editSharedState([](auto& s) {
        s.collectionLists[0].cursor = s.collectionLists[0].selected + 1; // collection 1
        s.collectionLists[1].cursor = s.collectionLists[1].selected + 2; // collection 3
    });
    const uint32_t pad = thread.sharedState().collectionLists[0].cursor;
    const uint32_t jog = thread.sharedState().collectionLists[1].cursor;

    struct Press {
        uint32_t button;
        uint32_t result;
        int32_t out;
    };
    // The result packs the page in the lower 16 bits and the collection in the upper ones, and the
    // shift binds more tightly than the bitwise or. Page 2 of collection 3 would be 3 x 65536 + 2
    // = 196610. Buttons whose list has not moved are consumed and leave the out value at -1.
    for (const Press& press :
         {Press{9, ScreenActionLoadPage, static_cast<int32_t>(pad | 1u << 16)},
          Press{8, ScreenActionLoadPage, static_cast<int32_t>(jog | 3u << 16)}, Press{2, ScreenActionHandled, -1},
          Press{6, ScreenActionHandled, -1}, Press{3, ScreenActionHandled, -1}}) {
        int32_t out = -1;
        EXPECT_EQ(thread.handleScreenButton(press.button, true, out), press.result) << press.button;
        EXPECT_EQ(out, press.out) << press.button;
    }
    int32_t out = -1;
    EXPECT_EQ(thread.handleScreenButton(9, false, out), ScreenActionHandled);
}

TEST_F(GrooveThreads, TemplateListButtonsLoadOnlyAnotherTemplate) {
    BrakkaMK3::MapUpdateThread mk3(nullptr);
    Studio studio(nullptr);
    struct Case {
        GrooveUpdateThread* thread;
        uint32_t load;
        uint32_t other;
    };
    // The same steps run for two models that number their buttons differently, so each case brings
    // its own load button and another button that is consumed without loading. Button 90 belongs
    // to neither model's list page and has to be passed on.
    for (const Case& c : {Case{&mk3, 69, 64}, Case{&studio, 6, 2}}) {
        c.thread->setScreenMode(ScreenTemplateList, false, false);
        fillTestList(c.thread->templateList);
        // Entry 1 is the current one in fillTestList, so loading it again must not be reported as
        // a load.
        c.thread->templateList.placeCursor(1);
        int32_t out = -1;
        EXPECT_EQ(c.thread->handleScreenButton(c.load, true, out), ScreenActionHandled) << "already current";
        c.thread->templateList.placeCursor(4);
        EXPECT_EQ(c.thread->handleScreenButton(c.load, true, out), ScreenActionLoadTemplate);
        EXPECT_EQ(out, 4);
        EXPECT_EQ(c.thread->handleScreenButton(c.other, true, out), ScreenActionHandled);
        EXPECT_EQ(c.thread->handleScreenButton(90, true, out), ScreenActionNone);
    }
}

TEST_F(GrooveThreads, MK3PageListButtonsLoadKnobAndPadPages) {
    BrakkaMK3::Map map(false);
    BrakkaMK3::MapUpdateThread thread(nullptr);
    thread.fillPageList(&map);
    thread.setScreenMode(ScreenPageList, false, false);
    int32_t out = -1;
    EXPECT_EQ(thread.handleScreenButton(65, true, out), ScreenActionHandled) << "cursor on the current page";
    thread.pageList.cursor = thread.pageList.selected + 1;
    thread.editSharedState([](auto& s) { s.padPageList.cursor = s.padPageList.selected + 2; });
    EXPECT_EQ(thread.handleScreenButton(65, true, out), ScreenActionLoadPage);
    EXPECT_EQ(out, static_cast<int32_t>(thread.pageList.cursor));
    EXPECT_EQ(thread.handleScreenButton(67, true, out), ScreenActionLoadPage);
    // Pad pages are collection 1, hence the added 0x10000. Knob pages are collection 0, so their
    // number above is the bare cursor.
    EXPECT_EQ(out, static_cast<int32_t>(thread.sharedState().padPageList.cursor | 0x10000u));
    EXPECT_EQ(thread.handleScreenButton(67, false, out), ScreenActionHandled);
    // The moved cursors are still there, so None shows that the mode alone decides whether button
    // 65 loads.
    thread.setScreenMode(ScreenValues, false, false);
    EXPECT_EQ(thread.handleScreenButton(65, true, out), ScreenActionNone);
}

TEST_F(GrooveThreads, ColourModeOneGivesTheGroupButtonItsColourButThePadNone) {
    BrakkaStudio::Map map(0);
    Assignment* group = map.findAssignmentByControlId(0x10000010);
    ASSERT_NE(group, nullptr);
    ASSERT_FALSE(group->ledChildren.empty());
    // Enabled explicitly, because a disabled group button shows colour 0 whatever its LED settings
    // are, as the end of the test checks.
    group->enabled = true;
    group->ledChildren.front()->led.colorMode = ILEDProperties::ColorOnOffIndexes;
    group->ledChildren.front()->led.colorOnIndex = 5;
    Assignment* pad = map.findAssignmentByControlId(0x50000000);
    ASSERT_NE(pad, nullptr);
    ASSERT_FALSE(pad->ledChildren.empty());
    pad->enabled = true;
    pad->ledChildren.front()->led.colorMode = ILEDProperties::ColorOnOffIndexes;
    pad->ledChildren.front()->led.colorOnIndex = 5;

    Studio thread(nullptr);
    thread.fillValues(&map);
    thread.fillPads(&map);
    EXPECT_EQ(static_cast<uint32_t>(thread.sharedState().groupButtonColours[0]), groupColourPalette(5).screen);
    // In this colour mode a pad is shown white and its index 5 is ignored, while the group button
    // with the same settings takes the colour. The pad gets it only after the change to
    // ColorOnIndexDimmed below.
    EXPECT_EQ(thread.padColours[0], 0xFFFFFFFFu);

    pad->ledChildren.front()->led.colorMode = ILEDProperties::ColorOnIndexDimmed;
    thread.fillPads(&map);
    EXPECT_EQ(thread.padColours[0], groupColourPalette(5).screen);
    group->enabled = false;
    thread.fillValues(&map);
    EXPECT_EQ(thread.sharedState().groupButtonColours[0], 0) << "disabled";
}

TEST_F(GrooveThreads, ColourListEncodersMoveOnlyTheListsTheTemplateHandles) {
    BrakkaStudio::Map map(0);
    Studio thread(nullptr);
    thread.fillPageList(&map);
    thread.setScreenMode(ScreenPageList, false, false);
    // Joins the four cursors in the order of the collections, 0 to 3, which is why list 2 comes
    // before list 1. One string is enough to see whether any of them moved.
    const auto cursors = [&] {
        return std::to_string(thread.pageList.cursor) + std::to_string(thread.sharedState().collectionLists[0].cursor) +
               std::to_string(thread.sharedState().collectionLists[2].cursor) +
               std::to_string(thread.sharedState().collectionLists[1].cursor);
    };
    const std::string before = cursors();
    // Collection 2 is the only one marked as not handled. Its encoder must still be consumed, so
    // that the turn does not reach anything else, but no cursor may move.
    for (uint32_t c = 0; c < 4; ++c)
        thread.collectionFlags[c] = c != 2;
    EXPECT_TRUE(thread.handleScreenEncoder(4, 1.0f)) << "collection 2 not handled";
    EXPECT_EQ(cursors(), before);
    // A list with a single page has nowhere to go, so the second half runs only if the default
    // template has more than one page in this collection.
    if (thread.sharedState().collectionLists[1].count > 1) {
        EXPECT_TRUE(thread.handleScreenEncoder(7, 1.0f));
        EXPECT_NE(cursors(), before);
    }
}

// --- control events on a Studio in the values mode ---

std::string recordText(const ButtonValueRecord& r) {
    return std::string(screenText(r.text)) + " f" + std::to_string(r.flags) + " v" + std::to_string(r.value) + " l" +
           std::to_string(r.level);
}
std::string recordText(const KnobValueRecord& r) {
    return std::string(screenText(r.text)) + " f" + std::to_string(r.flags) + " v" + std::to_string(r.value) + " c" +
           std::to_string(r.centre) + " l" + std::to_string(r.level);
}

// Everything the values and pads pages show of the template, one line per record.
std::vector<std::string> shownValues(const Studio& t) {
    // This text is the whole basis of the comparisons between refreshed and filled screens. A
    // field that is shown but not written here could go stale unnoticed, so new record fields
    // belong in it too.
    std::vector<std::string> lines;
    for (size_t i = 0; i < 8; ++i) {
        lines.push_back("button " + recordText(t.buttonValues[i]));
        lines.push_back("knob " + recordText(t.knobValues[i]));
        lines.push_back("group " + recordText(t.sharedState().groupButtonValues[i]) + " " +
                        std::to_string(t.sharedState().groupButtonColours[i]));
    }
    for (size_t i = 0; i < MapHandlerUpdateThread::kPads; ++i)
        lines.push_back("pad " + std::string(screenText(t.padNames[i])) + " " + std::to_string(t.padColours[i]) +
                        " lit" + std::to_string(t.padLit[i]));
    return lines;
}

// Control events move only values, which the Studio's screens refresh without filling everything again: after
// every event the screens show exactly what a full fill from the template shows, also for a pad that the knob's
// own MIDI lights.
TEST_F(GrooveThreads, StudioControlEventsShowWhatAFullFillShows) {
    Testing::FakeController proxy;
    BrakkaStudio::MapHandler handler(nullptr);
    handler.setInService(true);
    handler.attachController(&proxy, true);
    handler.onConnectionStateChanged(true);
    auto& thread = dynamic_cast<Studio&>(handler.updateThread());
    // With the worker stopped, the records change only through calls made by the test itself, so
    // they can be read without a lock and hold still between events.
    thread.setRunning(false);
    ControllerMap* map = handler.getCurrentTemplate();
    ASSERT_NE(map, nullptr);
    // Pad 4 (slot 1) listens to the controller knob 1 sends.
    Assignment* knob = map->findAssignmentByControlId(ControlClass::Knob | 1);
    Assignment* pad = map->findAssignmentByControlId(ControlClass::PadTrigger | 4);
    ASSERT_NE(knob, nullptr);
    ASSERT_NE(pad, nullptr);
    knob->knob.knobType = 1;
    pad->enabled = true;
    // From here on pad 4 answers to the same message as knob 1, so one knob turn changes two
    // records of different kinds. A refresh that looked only at the control that was moved would
    // miss the pad.
    pad->setMessageType(knob->messageType);
    pad->setMidiChannel(knob->midiChannel);
    pad->setMcuNumberRecursive(knob->midiNumber);
    pad->setBehavior(IButtonAssignment::BehaviorGate, true);
    for (const uint32_t mode : {uint32_t(ScreenValues), uint32_t(ScreenPads)}) {
        handler.setDisplayMode(mode, false);
        const std::vector<std::string> before = shownValues(thread);
        const std::vector<Message> events = {
            Testing::valueMessage(Codes::EncoderEvents, {{0, 0.75f}}),
            Testing::valueMessage(Codes::EncoderEvents, {{1, 0.9f}}),
            Testing::padMessage({{5, 1, 0.8f}}),
            Testing::padMessage({{5, 3, 0.0f}}),
            Testing::valueMessage(Codes::EncoderEvents, {{1, 0.0f}}),
        };
        for (size_t i = 0; i < events.size(); ++i) {
            const Message& event = events[i];
            if (event.code() == Codes::PadEvents)
                handler.onPadEvents(event);
            else
                handler.onEncoderEvents(event);
            // A new thread for each event, so nothing from an earlier comparison can hide a record
            // that the refresh left out.
            Studio reference(nullptr);
            reference.fillValues(map);
            reference.fillPads(map);
            EXPECT_EQ(shownValues(thread), shownValues(reference)) << "mode " << mode << ", event " << i;
        }
        // Without this the comparisons above could pass with events that change nothing.
        EXPECT_NE(shownValues(thread), before) << "the events moved what the screens show";
    }
    handler.setController(nullptr);
}

// What can happen to a Studio between two looks at its screens; after each sequence the screens show exactly what a
// full fill from the template shows (the refresh reads again only the records whose assignments' values moved).
struct StudioSequence {
    const char* name;
    std::function<void(BrakkaStudio::MapHandler&)> run;
};
std::ostream& operator<<(std::ostream& out, const StudioSequence& sequence) {
    return out << sequence.name;
}

// In these pad messages the middle number is 1 for a hit and 3 for a release, followed by the
// velocity, which is 0 for the release.
void hitPad(BrakkaStudio::MapHandler& h, uint32_t pad, float velocity) {
    h.onPadEvents(Testing::padMessage({{pad, 1, velocity}}));
}
void releasePad(BrakkaStudio::MapHandler& h, uint32_t pad) {
    h.onPadEvents(Testing::padMessage({{pad, 3, 0.0f}}));
}
void turnKnob(BrakkaStudio::MapHandler& h, uint32_t knob, float movement) {
    h.onEncoderEvents(Testing::valueMessage(Codes::EncoderEvents, {{knob, movement}}));
}
void pressButton(BrakkaStudio::MapHandler& h, uint32_t index) {
    h.onButtonEvents(Testing::buttonMessage({{index, true}}));
    h.onButtonEvents(Testing::buttonMessage({{index, false}}));
}
// Every value shown: the pads' notes also reach page button 1 and group button 1, which listen to pad 5's note.
void listenToPadFive(BrakkaStudio::MapHandler& h) {
    ControllerMap* map = h.getCurrentTemplate();
    const Assignment* pad = map->findAssignmentByControlId(ControlClass::PadTrigger | 5);
    for (const uint32_t id : {0x10000047u, 0x10000013u}) {
        // The edit is made on a copy and handed back through setAssignment, as an editor would do
        // it, so the handler takes part in the change. Writing to the map directly would go past
        // it.
        Assignment copy;
        // A failed ASSERT leaves only this helper and not the test that called it. The sequence
        // then goes on, but the test is already marked as failed.
        ASSERT_TRUE(h.getAssignmentCopyByControlId(id, copy));
        copy.setMessageType(pad->messageType);
        copy.setMidiChannel(pad->midiChannel);
        copy.setMcuNumberRecursive(pad->midiNumber);
        copy.enabled = true;
        h.setAssignment(copy, false);
    }
}

class StudioSequences : public GrooveThreads, public ::testing::WithParamInterface<StudioSequence> {};

TEST_P(StudioSequences, LeaveTheScreensAsAFullFillShowsThem) {
    // Each mode gets its own proxy and handler, so the sequence starts from the same untouched
    // template both times.
    for (const uint32_t mode : {uint32_t(ScreenValues), uint32_t(ScreenPads)}) {
        Testing::FakeController proxy;
        BrakkaStudio::MapHandler handler(nullptr);
        handler.setInService(true);
        handler.attachController(&proxy, true);
        handler.onConnectionStateChanged(true);
        // Gives the sequence with shift a second template to switch to. It is not made the current
        // one, as that sequence expects to arrive at index 1 only by its button press.
        handler.addTemplate("Second", false);
        auto& thread = dynamic_cast<Studio&>(handler.updateThread());
        thread.setRunning(false);
        handler.setDisplayMode(mode, false);
        // Warm up: the first refresh after a full fill reads every record.
        hitPad(handler, 9, 0.5f);
        turnKnob(handler, 3, 0.1f);

        GetParam().run(handler);
        // One more event, so that a stale record would stay stale through a refresh.
        hitPad(handler, 9, 0.7f);
        // A full fill of the same records (a pitch-bend knob keeps the centre its record had).
        Studio reference(nullptr);
        // Copies only the MapScreenData part of the thread, which gives the fill the same earlier
        // records to start from. The group button records live in the shared state and not in that
        // part, so the next line copies them separately.
        static_cast<MapScreenData&>(reference) = thread;
        reference.editSharedState([&](auto& s) { s.groupButtonValues = thread.sharedState().groupButtonValues; });
        // The template is asked for after the sequence has run, since a sequence may have switched
        // to another one.
        reference.fillValues(handler.getCurrentTemplate());
        reference.fillPads(handler.getCurrentTemplate());
        EXPECT_EQ(shownValues(thread), shownValues(reference)) << "mode " << mode;
        handler.setController(nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Studio, StudioSequences,
    ::testing::Values(
        StudioSequence{"PadHitsAndReleases",
                       [](auto& h) {
                           hitPad(h, 5, 0.8f);
                           hitPad(h, 5, 0.3f);
                           releasePad(h, 5);
                           // The second release finds the pad already released, so it covers an
                           // event that moves no value.
                           releasePad(h, 5);
                           hitPad(h, 0, 1.0f);
                       }},
        StudioSequence{"TwoPadsInOneMessage",
                       [](auto& h) {
                           // One message that moves two pads: the refresh has to read both records
                           // and not stop at the first.
                           h.onPadEvents(Testing::padMessage({{2, 1, 0.5f}, {3, 1, 0.9f}}));
                       }},
        StudioSequence{"KnobTurns",
                       [](auto& h) {
                           turnKnob(h, 0, 0.25f);
                           turnKnob(h, 0, -0.25f);
                           turnKnob(h, 1, 0.5f);
                           turnKnob(h, 7, -1.0f);
                       }},
        StudioSequence{"ButtonsThatListenToAPad",
                       [](auto& h) {
                           // After this, each event for pad 5 also moves page button 1 and group
                           // button 1. The knob turn between hit and release makes sure that their
                           // records survive an unrelated refresh.
                           listenToPadFive(h);
                           hitPad(h, 5, 0.9f);
                           turnKnob(h, 0, 0.25f);
                           releasePad(h, 5);
                       }},
        StudioSequence{"KnobPageSwitchedByTheArrow",
                       [](auto& h) {
                           turnKnob(h, 0, 0.5f);
                           pressButton(h, 4);
                           turnKnob(h, 0, -0.25f);
                           pressButton(h, 3);
                           turnKnob(h, 0, 0.25f);
                       }},
        // The second page's knob turned as far as the first page's: it moves to what the records showed before the
        // page switch and no longer show since the fill (a refresh compares with the records as they are now).
        StudioSequence{"KnobOfAnotherPageTurnedToTheValueShownBeforeTheSwitch",
                       [](auto& h) {
                           // Both turns give the same value, but on different pages. A refresh
                           // that remembered the old records would take the second turn for no
                           // change and leave the second page's knob as it was at the fill.
                           turnKnob(h, 0, 0.25f);
                           h.selectSectionPage(0, 1, true);
                           turnKnob(h, 0, 0.25f);
                       }},
        StudioSequence{"PadGroupSwitchedByItsButton",
                       [](auto& h) {
                           hitPad(h, 5, 0.9f);
                           pressButton(h, 17);
                           hitPad(h, 5, 0.4f);
                           pressButton(h, 16);
                           // Pad 5 was hit in the first group before the switch and is released
                           // after the return to it, so the release meets a value left from
                           // before.
                           releasePad(h, 5);
                       }},
        StudioSequence{"TemplateSwitchedWithShift",
                       [](auto& h) {
                           hitPad(h, 5, 0.9f);
                           h.onButtonEvents(Testing::buttonMessage({{26, true}}));
                           pressButton(h, 4);
                           h.onButtonEvents(Testing::buttonMessage({{26, false}}));
                           // Makes sure that the switch took place. Otherwise the turns below
                           // would run on the first template and the sequence would show nothing
                           // new.
                           ASSERT_EQ(h.getCurrentTemplateIndex(), 1u);
                           turnKnob(h, 0, 0.5f);
                           hitPad(h, 5, 0.6f);
                       }},
        StudioSequence{"EditorEditsOfShownAssignments",
                       [](auto& h) {
                           turnKnob(h, 0, 0.5f);
                           Assignment knob;
                           ASSERT_TRUE(h.getAssignmentCopyByControlId(ControlClass::Knob | 0, knob));
                           knob.setMessageType(MsgPitchBend);
                           h.setAssignment(knob, false);
                           turnKnob(h, 0, 0.25f);
                           Assignment pad;
                           ASSERT_TRUE(h.getAssignmentCopyByControlId(ControlClass::PadTrigger | 5, pad));
                           pad.setBehavior(IButtonAssignment::BehaviorToggle, true);
                           h.setAssignment(pad, false);
                           hitPad(h, 5, 0.8f);
                           releasePad(h, 5);
                       }}),
    [](const ::testing::TestParamInfo<StudioSequence>& info) { return std::string(info.param.name); });

// A Studio update thread that keeps the request masks its worker served.
class RequestRecordingStudio : public Studio {
public:
    RequestRecordingStudio() : Studio(nullptr) {}

    // Whether a draw was asked for since the last look: a marker request is served after everything asked before
    // it, in the same cycle or a later one, so that every cycle up to the marker's is seen.
    bool drawAskedSinceLastLook() {
        // The marker joins the worker's pending requests like any other. Waiting until it is
        // served replaces a fixed delay, so a draw that is not asked for can be proved without
        // guessing how long to wait.
        requestUpdate(kMarker);
        wake();
        std::unique_lock lock(m_mutex);
        // The predicate covers a marker served before the wait begins as well as a wake-up without
        // cause. The ten seconds only keep a stuck worker from hanging the run and do not slow
        // down a normal pass.
        const bool served = m_served.wait_for(lock, std::chrono::seconds(10), [&] { return m_markerServed; });
        EXPECT_TRUE(served) << "the worker served no marker";
        const bool asked = m_otherRequests;
        // Reset under the same lock as the reading, so that a request served right after it counts
        // for the next look and is not lost.
        m_markerServed = m_otherRequests = false;
        return asked;
    }

protected:
    void handleRequest(uint32_t mask) override {
        {
            std::lock_guard lock(m_mutex);
            m_markerServed = m_markerServed || (mask & kMarker) != 0;
            // A mask that holds the marker together with another bit counts as a draw as well,
            // since requests made close together can be served in one cycle.
            m_otherRequests = m_otherRequests || mask != kMarker;
        }
        // The block above has released the mutex by now, so the woken test can go on at once, and
        // the drawing below runs without holding it. The test may therefore continue while the
        // worker is still drawing.
        m_served.notify_all();
        Studio::handleRequest(mask);
    }

private:
    // Has to stay a bit that no real request uses. Otherwise a real request would pass for the
    // marker, and a draw asked for by that bit alone would go uncounted.
    static constexpr uint32_t kMarker = 0x40000000;
    // Guards the two flags below, which the worker sets and the test reads and clears.
    std::mutex m_mutex;
    std::condition_variable m_served;
    bool m_markerServed = false;
    bool m_otherRequests = false;
};

// In the values mode the worker draws after an event only when a record it shows changed: pad 5's hits keep it lit,
// and only its first hit and its release change what the screens show.
TEST_F(GrooveThreads, StudioEventsAskForADrawOnlyWhenWhatTheScreensShowMoved) {
    Testing::FakeController proxy;
    auto owned = std::make_unique<RequestRecordingStudio>();
    // Taken before the pointer is moved into the handler. The move hands over ownership and leaves
    // the object where it is, so the reference is good for as long as the handler lives.
    RequestRecordingStudio& thread = *owned;
    BrakkaStudio::MapHandler handler(nullptr, std::move(owned));
    handler.setInService(true);
    handler.attachController(&proxy, true);
    handler.onConnectionStateChanged(true);
    handler.setDisplayMode(ScreenValues, true);
    hitPad(handler, 9, 0.5f); // the first refresh after the fill reads every record
    ASSERT_TRUE(thread.isRunning());
    // The result is dropped on purpose: it clears the requests left by the start-up, the mode
    // change and the first hit, so that the first step is judged by its own event alone.
    thread.drawAskedSinceLastLook();

    // By the rule 4 r + c for pad r + 4 c, pad 5 has r = 1 and c = 1 and so keeps its own number.
    const size_t slot = 5; // pad 5 shows in slot 5
    struct Step {
        const char* name;
        std::function<void()> event;
        bool drawn;
        uint8_t lit;
    };
    // The steps build on each other and must keep their order. The softer and harder hits ask for
    // no draw only because the first hit has already lit the pad, and the second release only
    // because the first has put it out.
    const std::vector<Step> steps = {
        {"first hit", [&] { hitPad(handler, 5, 0.8f); }, true, 1},
        {"softer hit", [&] { hitPad(handler, 5, 0.3f); }, false, 1},
        {"harder hit", [&] { hitPad(handler, 5, 1.0f); }, false, 1},
        {"knob turned", [&] { turnKnob(handler, 0, 0.25f); }, true, 1},
        {"release", [&] { releasePad(handler, 5); }, true, 0},
        {"second release", [&] { releasePad(handler, 5); }, false, 0},
    };
    for (const Step& step : steps) {
        step.event();
        EXPECT_EQ(thread.drawAskedSinceLastLook(), step.drawn) << step.name;
        // The worker may still be busy with the last request when the marker is reported as
        // served, so the pad state is read under the screen data lock.
        const auto data = thread.lockScreenData();
        EXPECT_EQ(thread.padLit[slot], step.lit) << step.name;
    }
    // Detaches the proxy while both it and the handler still exist, before the end of the scope
    // destroys them.
    handler.setController(nullptr);
}

} // namespace
} // namespace OV::QHL2
