// The Brakka Controller MK3's and Brakka Plus's models: their links and groups, the two page sets as the template
// switches them, the knob columns' colours, display gates and MCU mode, the pad group's colour, the pedal's actions
// by the unit's pedal mode, and the preference rows' device values and pedal calibration codes.

#include "GrooveBoxTestSupport.h"
#include "SelectionTestSupport.h"
#include "UnitTestSupport.h"

#include "OV/Editor/BrakkaControllers.h"
#include "OV/Editor/BrakkaModels.h"
#include "OV/Editor/GrooveBoxModelOperations.h"
#include "OV/QHL2/Message.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/Models/Brakka.h"
#include "OV/TestSupport/IPCTestSupport.h"
#include "platform/messagebox/MessageBoxProvider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

using namespace OV;
using namespace OV::EditorTesting;
namespace Codes = OV::QHL2::Codes;

namespace {

using Ids = std::vector<std::string>;
using StandardModel = BrakkaMK3StandardModelBase;

constexpr const char* kContinuousHint =
    "To enable Continuous mode, go to AX Preferences and change 'Pedal Mode' to 'Continuous'.";
constexpr const char* kTipAndRingHint =
    "To enable Tip and Ring control, go to AX Preferences and change 'Pedal Mode' to 'Switch'.";

// The controls' assignments as the selection, in order, whatever their kinds (a click keeps to one kind).
void selectAll(Model& model, const Ids& ids) {
    // Entries go straight into the first list of currentSelection instead of through
    // selectControl, which is what lets a knob and a button stand in one selection. The list is
    // cleared first, so nothing from an earlier case stays.
    model.clearSelection();
    for (const std::string& id : ids) {
        QHL2::Assignment assignment;
        // A fatal assertion leaves this helper but not the test that called it, so a caller that
        // depends on the exact selection checks selectedIds itself.
        ASSERT_TRUE(model.getAssignment(id, assignment)) << id;
        model.appendEntry(assignment, model.currentSelection[0]);
    }
}

class BrakkaMK3Model : public ::testing::Test {
protected:
    BrakkaMK3Model() {
        EXPECT_TRUE(model.initLinkedControls());
        EXPECT_TRUE(plus.initLinkedControls());
    }

    StandardModel model;
    BrakkaMK3PlusModelBase plus;
};

TEST_F(BrakkaMK3Model, LinksTheEncoderKnobsPadsAndPedalAndGroupsTheControlsInNineGroups) {
    // 27 links: the encoder, eight knobs, sixteen pads, the touch strip and the pedal's tip, 1 + 8
    // + 16 + 1 + 1.
    EXPECT_EQ(model.linkedControls.size(), 27u);
    EXPECT_EQ(model.linkedControls.at("Encoder"), (Ids{"EncoderPush", "EncoderCap"}));
    EXPECT_EQ(model.linkedControls.at("Knob8"), Ids{"KnobCap8"});
    EXPECT_EQ(model.linkedControls.at("Touchstrip"), Ids{"TouchstripCap"});
    // The order in a link is the action number: FSwTip is action 0, FSwRing 1 and Pedal 2, and the
    // pedal tests below rely on this.
    EXPECT_EQ(model.linkedControls.at("FSwTip"), (Ids{"FSwRing", "Pedal"}));
    ASSERT_EQ(model.controlGroups.size(), 9u);
    ASSERT_EQ(plus.controlGroups.size(), 9u);
    EXPECT_EQ(model.controlGroups[6][2], "Arranger");
    EXPECT_EQ(plus.controlGroups[6][2], "Ideas");
    EXPECT_EQ(model.controlGroups[7], (Ids{"EncoderUp", "EncoderDown", "EncoderLeft", "EncoderRight"}));
    ASSERT_TRUE(model.initLinkedControls()) << "registering again";
    EXPECT_EQ(model.linkedControls.size(), 27u);
    EXPECT_EQ(model.controlGroups.size(), 9u);

    model.selectControl("Encoder");
    ASSERT_NE(model.getSelectedAssignment(0, 2), nullptr);
    EXPECT_EQ(model.getSelectedAssignment(0, 1)->id, "EncoderPush");
    EXPECT_EQ(model.getSelectedAssignment(0, 2)->id, "EncoderCap");
    EXPECT_EQ(model.getDisplayName(), "Brakka Controller MK3");
    EXPECT_EQ(plus.getDisplayName(), "Brakka Plus");
    EXPECT_NE(model.getProductId(), plus.getProductId());
}

TEST_F(BrakkaMK3Model, AsksTheTemplateForEveryPageSetAndLimitsThePadPagesToEight) {
    EXPECT_EQ(model.getMaxPageCount(1), 8);
    EXPECT_EQ(model.getMaxPageCount(0), IPagesSupport::kUnlimitedPages);
    EXPECT_EQ(model.getMaxPageCount(2), IPagesSupport::kUnlimitedPages);
    EXPECT_EQ(model.getPageSetCount(), 2u);
    EXPECT_TRUE(model.isPageSetVisible(0));
    EXPECT_TRUE(model.isPageSetVisible(1));
    EXPECT_TRUE(model.canDeletePage(0));
    EXPECT_FALSE(model.isPageSetEnabled(2)) << "the map keeps no switch for page set 2";
    BrakkaMK2ModelBase mk2;
    EXPECT_TRUE(mk2.isPageSetEnabled(2)) << "the older form: every set but the pad pages is on";
}

// Unlike the MK2, this model has a stored switch for both page sets, so the knob pages too must
// read back their new state and raise one signal. Only switching the pad pages on may change the
// selection, and only if a group button is in it.
TEST_F(BrakkaMK3Model, SwitchingAPageSetStoresItsSwitchAndSelectsPad1InPlaceOfAGroupButton) {
    std::vector<std::pair<uint32_t, bool>> emitted;
    const GP::ScopedConnection connection = model.pageSetEnabledChanged.connect(
        [&](uint32_t pageSet, bool enabled) { emitted.emplace_back(pageSet, enabled); });
    struct Case {
        const char* name;
        Ids selection;
        uint32_t pageSet;
        bool enabled;
        Ids after;
    };
    // In the third case the whole selection gives way, not just the group button: Channel and
    // GroupC together become Pad1. The second mixes a knob with a group button, hence selectAll in
    // place of clicks.
    const Case cases[] = {
        {"knob pages on", {"GroupC"}, 0, true, {"GroupC"}},
        {"knob pages off", {"Knob2", "GroupC"}, 0, false, {"Knob2", "GroupC"}},
        {"pad pages on over a group button", {"Channel", "GroupC"}, 1, true, {"Pad1"}},
        {"pad pages on over a pad", {"Pad5"}, 1, true, {"Pad5"}},
        {"pad pages off", {"GroupC"}, 1, false, {"GroupC"}},
    };
    for (const Case& c : cases) {
        selectAll(model, c.selection);
        ASSERT_EQ(selectedIds(model), c.selection) << c.name;
        emitted.clear();
        model.setPageSetEnabled(c.pageSet, c.enabled, 0);
        EXPECT_EQ(selectedIds(model), c.after) << c.name;
        EXPECT_EQ(model.isPageSetEnabled(c.pageSet), c.enabled) << c.name;
        EXPECT_EQ(emitted, (std::vector<std::pair<uint32_t, bool>>{{c.pageSet, c.enabled}})) << c.name;
    }
}

TEST(BrakkaMK3KnobColumns, AColumnWordWithBit0GivesTheColumnOfBits8To15) {
    uint32_t column = 99;
    // The word packs a flag and a number: bit 0 says that there is a column, the byte above the
    // lowest one says which. 0x0501 has bit 0 set and a 5 in that byte; 0x0500 has the same 5 but
    // a clear bit 0, so it gives no column and the output is not written.
    EXPECT_TRUE(GrooveBoxModelOperations::knobColumnOfWord(0x0501, column));
    EXPECT_EQ(column, 5u);
    column = 99;
    EXPECT_FALSE(GrooveBoxModelOperations::knobColumnOfWord(0x0500, column));
    EXPECT_EQ(column, 99u) << "left as it was";
    QHL2::Assignment knob(QHL2::KindKnob, "Knob4");
    // A new knob assignment has no column; colorSource 3 gives it the word 0x0301, where 3 sits in
    // the upper byte and bit 0 is set.
    EXPECT_FALSE(GrooveBoxModelOperations::getKnobColumn(knob, column));
    knob.colorSource = 3;
    EXPECT_EQ(knob.knobColumnWord(), 0x0301u);
    EXPECT_TRUE(GrooveBoxModelOperations::getKnobColumn(knob, column));
    EXPECT_EQ(column, 3u);
}

TEST_F(BrakkaMK3Model, AColourGoesToTheSecondaryColourOfEveryColumnOnceAButtonOfOneIsSelected) {
    auto& handler = model.getMapHandler();
    // One reading stands for several columns below: the primary colours of 0 and 1 and the
    // secondary of 2, so the test relies on a new map giving them the same colour.
    const int32_t initial = handler.getKnobColumnColor(0);
    // Knob1 lies in column 0 and Button2 in column 1. One button in the selection is enough to
    // turn the colour to the secondary field of both columns, the knob's included.
    selectAll(model, {"Knob1", "Button2"});
    ASSERT_TRUE(model.supportsColorValue(0));
    model.setSelectedColorValue(5);
    EXPECT_EQ(handler.getKnobColumnColorB(0), 5);
    EXPECT_EQ(handler.getKnobColumnColorB(1), 5);
    EXPECT_EQ(handler.getKnobColumnColor(0), initial) << "the primary colours stay";
    EXPECT_EQ(handler.getKnobColumnColor(1), initial);

    // With knobs alone the colour goes to the primary field, here of columns 2 and 3, and the
    // secondary one is left.
    selectAll(model, {"Knob3", "Knob4"});
    model.setSelectedColorValue(7);
    EXPECT_EQ(handler.getKnobColumnColor(2), 7);
    EXPECT_EQ(handler.getKnobColumnColor(3), 7);
    EXPECT_EQ(handler.getKnobColumnColorB(2), initial);
    EXPECT_EQ(model.getSelectedColorValueState().value, 7);
    EXPECT_EQ(model.getSelectedColorValueState().state, SelectionState<int32_t>::kOne);

    // A knob's turn reads the primary colour, a button the secondary one: 7 and 18 differ.
    selectAll(model, {"Knob3", "Button3"});
    EXPECT_EQ(model.getSelectedColorValueState().state, SelectionState<int32_t>::kMixed);
    // A colour stored as a table id (19 or more) reads through the colour group's table, which holds none.
    handler.setKnobColumnColor(5, 40);
    // Columns count from 0 and knobs from 1, so column 5 belongs to Knob6. The unresolved id 40
    // reads as 0, and still as one common value, not as an empty state.
    model.selectControl("Knob6");
    EXPECT_EQ(model.getSelectedColorValueState().value, 0);
    EXPECT_EQ(model.getSelectedColorValueState().state, SelectionState<int32_t>::kOne);
    // A control of no column ends the reading and offers no colour.
    model.selectControl("Pad1");
    EXPECT_EQ(model.getSelectedColorValueState().state, SelectionState<int32_t>::kNone);
    EXPECT_FALSE(model.supportsColorValue(0));
}

TEST_F(BrakkaMK3Model, TheKnobDisplayOfAColumnKnobNeedsTheKnobModeAndAbsoluteValues) {
    model.getMapHandler().updateThread().knobMode = 1;
    model.selectControl("Knob2");
    EXPECT_TRUE(model.supportsDisplayDirection(0));
    EXPECT_TRUE(model.canEditSelectedKnobDisplay(0));
    model.getSelectedAssignment(0, 0)->controllerMode = 1;
    EXPECT_FALSE(model.supportsDisplayDirection(0)) << "relative";
    EXPECT_FALSE(model.canEditSelectedKnobDisplay(0)) << "relative";
    model.selectControl("Knob2");
    model.getSelectedAssignment(0, 0)->messageType = QHL2::MsgPitchBend;
    EXPECT_FALSE(model.supportsDisplayDirection(0)) << "pitch bend";
    model.selectControl("Knob2");
    model.getMapHandler().updateThread().knobMode = 0;
    EXPECT_FALSE(model.supportsDisplayDirection(0)) << "knob mode off";
    EXPECT_FALSE(model.canEditSelectedKnobDisplay(0)) << "knob mode off";
    // Back to 1, or the button would be refused for the mode rather than for being a button.
    model.getMapHandler().updateThread().knobMode = 1;
    model.selectControl("Button2");
    EXPECT_FALSE(model.supportsDisplayDirection(0)) << "a button";
    model.clearSelection();
    EXPECT_FALSE(model.supportsDisplayDirection(0)) << "nothing selected";
}

TEST_F(BrakkaMK3Model, TheMcuModeOfTheKnobPageAndTheGroupColourOfThePadPageAreTheTemplates) {
    EXPECT_FALSE(model.getPageMcuMode());
    model.setPageMcuMode(true);
    EXPECT_TRUE(model.getPageMcuMode());
    // Read from the map handler as well, which shows that the flag is stored in the template and
    // not in the model alone.
    EXPECT_TRUE(model.getMapHandler().getMcuModeOfCurrentKnobPage());
    RecordingListener listener;
    model.setEventListener(&listener);
    model.setCurrentGroupColor(7);
    EXPECT_EQ(model.getCurrentGroupColor(), 7u);
    const auto events = listener.events();
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const auto& event) { return event->type == AssignmentChangeEvent::kType; }),
              1);
    model.setEventListener(nullptr);
}

// The pedal's actions against a unit whose pedal mode the test sets (kUnanswered: the query is not answered).
class BrakkaMK3Pedal : public GrooveBoxDeviceValuesTest<StandardModel, QHL2::BrakkaMK3::Controller> {
protected:
    void SetUp() override {
        // Answers one query, the one for the pedal mode's value, and returns false for the others.
        // It is installed before the base SetUp, so a query sent while the base sets things up
        // already meets it.
        server.setRequestHandler([this](QHL2::Message& message) {
            if (message.code() != Codes::GetValueU ||
                message.word(QHL2::WordFrame::kSubjectOffset) != StandardModel::kPedalModeCode)
                return false;
            // Unanswered: a reply without the value's word, which the proxy takes as no answer.
            const bool answered = pedalMode != kUnanswered;
            // The value is written in either case; the length given to setReply decides whether
            // the proxy sees it. With length 0 the word is left out of the reply.
            message.setWord(QHL2::WordFrame::kValueOffset, pedalMode.load());
            message.setReply(QHL2::WordFrame::kValueOffset, answered ? QHL2::WordFrame::kWordSize : 0);
            return true;
        });
        GrooveBoxDeviceValuesTest::SetUp();
        ASSERT_TRUE(model.initLinkedControls());
        model.selectControl("FSwTip");
        ASSERT_NE(model.getSelectedAssignment(0, 2), nullptr);
    }

    // Whether the tip, ring and continuous actions are offered.
    std::vector<bool> offered() const {
        return {model.isActionAvailable(0), model.isActionAvailable(1), model.isActionAvailable(2)};
    }

    static constexpr uint32_t kUnanswered = 0xFFFFFFFF;
    // Atomic because the test writes it while the request handler, which may run on another
    // thread, reads it. It starts unanswered, so SetUp runs with an unknown mode.
    std::atomic<uint32_t> pedalMode{kUnanswered};
};

TEST_F(BrakkaMK3Pedal, ThePedalModeOffersTheSwitchOrTheContinuousPedal) {
    // The test changes the mode without telling the model, and offered() still follows: the model
    // asks the unit at the time of the question and may not keep an old answer.
    pedalMode = 3;
    EXPECT_EQ(offered(), (std::vector<bool>{true, true, false}));
    std::string hint;
    EXPECT_TRUE(model.getActionHint(2, hint));
    EXPECT_EQ(hint, kContinuousHint);
    // Both 1 and 2 are continuous modes: they withhold the tip and the ring and offer the third
    // action, the reverse of mode 3.
    for (uint32_t continuous : {1u, 2u}) {
        pedalMode = continuous;
        EXPECT_EQ(offered(), (std::vector<bool>{false, false, true})) << continuous;
    }
    EXPECT_TRUE(model.getActionHint(1, hint));
    EXPECT_EQ(hint, kTipAndRingHint);
    EXPECT_EQ(model.getActionName(0), "Tip");
    EXPECT_EQ(model.getActionName(1), "Ring");
    EXPECT_EQ(model.getActionName(2), "Cont.");

    // The unit is still in mode 2, which withheld action 0 of the pedal; the knob's action 0 is
    // available, so the rule does not reach the knob.
    model.selectControl("Knob1");
    EXPECT_EQ(model.getActionName(0), "Turn") << "a knob keeps the generic names";
    EXPECT_FALSE(model.getActionHint(0, hint));
    EXPECT_TRUE(model.isActionAvailable(0));
}

TEST_F(BrakkaMK3Pedal, EveryPedalActionIsOfferedWhileTheModeIsUnknown) {
    pedalMode = kUnanswered;
    uint32_t mode = 0;
    // Checks the premise first: the query itself has to fail, or the three true answers would
    // prove nothing about an unknown mode.
    EXPECT_FALSE(model.getController()->getValueU(StandardModel::kPedalModeCode, mode)) << "no answer";
    EXPECT_EQ(offered(), (std::vector<bool>{true, true, true})) << "the unit does not answer";
    // With mode 3 a unit that could still be reached would withhold the continuous action, so
    // three true answers after detach show that the lost connection decides.
    pedalMode = 3;
    model.getController()->detach();
    EXPECT_EQ(offered(), (std::vector<bool>{true, true, true})) << "the connection is down";
    std::string hint;
    EXPECT_TRUE(model.getActionHint(2, hint)) << "the hint needs no unit";
}

class BrakkaMK3DeviceValues : public GrooveBoxDeviceValuesTest<StandardModel, QHL2::BrakkaMK3::Controller> {};

TEST_F(BrakkaMK3DeviceValues, TheRowsSendTheirValuesAndReportThemAndTheCalibrationSendsItsCodes) {
    model.setLedBrightness(50);
    model.setDisplayBrightness(30);
    model.setPedalMode(3);
    EXPECT_EQ(settings(Codes::SetValueU),
              (std::vector<std::pair<uint32_t, uint32_t>>{{StandardModel::kLedBrightnessCode, 50},
                                                          {StandardModel::kPedalModeCode, 3}}));
    EXPECT_EQ(settings(Codes::SetDisplayBrightness), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 30}}));
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_EQ(reported[0].key, StandardModel::kLedBrightnessCode);
    EXPECT_EQ(reported[1].key, StandardModel::kBrightnessCode);
    EXPECT_EQ(reported[2].key, StandardModel::kPedalModeCode);
    EXPECT_EQ(reported[2].value, 3u);

    model.sendPedalCalibration(StandardModel::kCalibrationPedalDown);
    model.sendPedalCalibration(StandardModel::kCalibrationCancelled);
    EXPECT_EQ(settings(Codes::PedalCalibration), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 1}, {0, 22}}));
}

// The calibration's boxes, answered in turn from a script (OK once the script ran out).
class ScriptedMessageBoxes final : public Platform::MessageBoxProvider {
public:
    explicit ScriptedMessageBoxes(std::vector<Platform::MessageBoxButton> answers) : m_answers(std::move(answers)) {}
    // The text and buttons are recorded before the answer is chosen, so boxes beyond the script
    // are recorded too and a superfluous box shows up in texts.
    Platform::MessageBoxAnswer show(const Platform::MessageBoxRequest& request) override {
        texts.push_back(request.text);
        buttons.push_back(request.buttons);
        if (m_next < m_answers.size())
            return m_answers[m_next++];
        return Platform::MessageBoxButton::Ok;
    }
    std::vector<std::string> texts;
    std::vector<std::vector<Platform::MessageBoxButton>> buttons;

private:
    std::vector<Platform::MessageBoxButton> m_answers;
    size_t m_next = 0;
};

TEST_F(BrakkaMK3DeviceValues, ThePedalCalibrationSendsEachConfirmedStepAndCancelsOnCancel) {
    using Button = Platform::MessageBoxButton;
    const std::string down = "Please move the pedal all the way down, then click \"OK\".";
    const std::string up = "Please move the pedal all the way up, then click \"OK\".";
    struct Case {
        const char* name;
        std::vector<Button> answers;
        std::vector<uint32_t> codes;
        std::vector<std::string> texts;
    };
    // Confirming the lower position sends 1, confirming the upper one sends 3, and 21 closes a
    // complete run. Cancel sends 22 in place of the step it refuses, so cancelling at the second
    // box gives 1 then 22, and cancelling at the first shows no second box.
    const Case cases[] = {
        {"completed", {Button::Ok, Button::Ok}, {1, 3, 21}, {down, up}},
        {"cancelled at once", {Button::Cancel}, {22}, {down}},
        {"cancelled at the top", {Button::Ok, Button::Cancel}, {1, 22}, {down, up}},
    };
    // settings() returns the calibration messages of the earlier cases too, so each case reads
    // from where the previous one ended: the three cases cover entries 0 to 2, 3, and 4 to 5.
    size_t sentBefore = 0;
    for (const Case& c : cases) {
        ScriptedMessageBoxes boxes(c.answers);
        const Platform::MessageBoxProviderOverride boxOverride(boxes);
        model.runPedalCalibration();
        const auto sent = settings(Codes::PedalCalibration);
        std::vector<uint32_t> codes;
        for (size_t i = sentBefore; i < sent.size(); ++i)
            codes.push_back(sent[i].second);
        sentBefore = sent.size();
        EXPECT_EQ(codes, c.codes) << c.name;
        EXPECT_EQ(boxes.texts, c.texts) << c.name;
        for (const auto& offered : boxes.buttons)
            EXPECT_EQ(offered, (std::vector<Button>{Button::Ok, Button::Cancel})) << c.name;
    }
}

} // namespace
