// The keyboard's preference panel over a unit attached to the recording server: its fourteen rows in order with their
// ids, texts and device property codes, the seven rows it keeps, what its switches write, which pedal rows the
// keyboard's firmware, revision and keys give it, the values a refresh and a reported change show, how the pedal mode
// decides whether the sustain pedal's own rows are active, and the settings store when the page closes.

#include "PlenaraDirix/PlenaraDirixControllerPreferencePanel.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QWL/BrightSlider.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/Switcher.h"
#include "OV/TestSupport/AttachedFamilyUnit.h"
#include "platform/messagebox/MessageBoxProvider.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace OV {
namespace {

using K = PlenaraDirixModelBase;
using QHL2::WordFrame;

// "Pdl2" from 'Pdl2'.
std::string fourCC(std::uint32_t code) {
    // Takes the bytes from the highest down, since a multi-character code holds its first letter
    // in the top byte: 0x50646C32 gives 'P' (0x50), 'd' (0x64), 'l' (0x6C), '2' (0x32).
    std::string text;
    // The shift has to be signed: it ends the loop at -8, where an unsigned one would wrap round
    // and never go below zero.
    for (int shift = 24; shift >= 0; shift -= 8)
        text += char(code >> shift);
    return text;
}

// Tries each widget type that can show a text; a pointer dynamic_cast gives null for the wrong
// type, so the next one is tried. Any other widget, a slider for one, gives an empty string, which
// rows() leaves out of its line.
std::string textOf(const QWL::Widget& widget) {
    if (const auto* label = dynamic_cast<const QWL::Label*>(&widget))
        return label->getText();
    if (const auto* button = dynamic_cast<const QWL::Button*>(&widget))
        return button->getText();
    if (const auto* switcher = dynamic_cast<const QWL::Switcher*>(&widget))
        return switcher->getText();
    return {};
}

// Each test gets its own attached unit and a panel built over it, so writes and values don't carry
// over from one test to the next. Within one test the recorded messages pile up, which is why
// several tests count from a starting point.
class KeyboardPanel : public ::testing::Test {
protected:
    void SetUp() override {
        OV_ASSERT_SET_UP(unit.attach(true));
        // The keyboard's firmware facts, as the model reads them on connection: the pedal settings are there.
        unit.model().firmwareVersion.store(71);
        // Revision 3 together with firmware 71 gives all the pedal options. Both must be stored
        // before the panel is made, because the first test looks at the options without calling
        // updateRows().
        unit.model().hardwareRevision.store(3);
        // The focus as the application applies the service's focus event to the model.
        unit.model().focused.store(true);
        // A keyboard answers every value read; 0 for the values a test does not set.
        unit.setUnsetValueAnswer(0u);
        panel = std::make_shared<PlenaraDirixControllerPreferencePanel>(&unit.controller, &unit.model());
    }
    // The panel over a keyboard of these facts, refreshed.
    void keyboard(std::int32_t firmware, std::int32_t revision, std::uint32_t keys) {
        // The facts go into the model first, as updateRows() decides the rows from what it finds
        // there.
        unit.model().firmwareVersion.store(firmware);
        unit.model().hardwareRevision.store(revision);
        unit.model().keyCount.store(keys);
        panel->updateRows();
    }
    // Gives the total since the fixture was set up, so a test compares it with an earlier total.
    // The version call is there only for its round trip: its answer comes after the server has
    // taken the earlier messages, and counting without it could miss one still on its way.
    std::size_t storeRequests() {
        std::uint32_t version = 0;
        EXPECT_TRUE(unit.model().getControllerShared()->getServiceVersion(version)); // what was sent has arrived
        return unit.sent(QHL2::Codes::StoreDeviceSettings).size();
    }

    // One line per top-level row: its id, the texts of the row and its parts, and the code filed for a part of it.
    std::vector<std::string> rows() const {
        // Looks one level down only: the row itself, then its direct children. A brightness row
        // reads "Brightness OnStateBrightness 'On-State Brightness' OnStateBrightness [LED1]": the
        // row's id, the label's id and text, then the slider's id, which has no text, and the code
        // filed for the slider.
        std::vector<std::string> lines;
        for (const auto& row : panel->getChildren()) {
            std::string line(row->getId().view());
            std::vector<const QWL::Widget*> parts{row.get()};
            for (const auto& part : row->getChildren())
                parts.push_back(part.get());
            for (const QWL::Widget* part : parts) {
                // The row's own id already opens the line, so only the children add theirs here.
                if (part != row.get())
                    line += " " + std::string(part->getId().view());
                if (const std::string text = textOf(*part); !text.empty())
                    line += " '" + text + "'";
                // Matches by address, so the code appears right behind the widget it is filed for,
                // be it the row or a child. An entry whose widget is gone locks to null and
                // matches no part.
                for (const auto& [code, filed] : panel->rowMap())
                    if (filed.lock().get() == part)
                        line += " [" + fourCC(code) + "]";
            }
            lines.push_back(line);
        }
        return lines;
    }

    // The 'Vsu' frames the server recorded: "Pdl2 1".
    std::vector<std::string> valueWrites() {
        // Returns every value write since the fixture was set up, in the order received, so
        // comparing the whole list also shows that nothing else was written.
        std::uint32_t version = 0;
        EXPECT_TRUE(unit.model().getControllerShared()->getServiceVersion(version)); // what was sent has arrived
        std::vector<std::string> writes;
        for (const auto& message : unit.sent(QHL2::Codes::SetValueU)) {
            const QHL2::Message record = message.record();
            writes.push_back(fourCC(record.word(WordFrame::kSubjectOffset)) + " " +
                             std::to_string(record.word(WordFrame::kValueOffset)));
        }
        return writes;
    }

    // Runs the item's action directly, without opening the menu. Item 0 writes mode 0 (Switch) and
    // item 1 writes mode 1 (Continuous). A failed ASSERT_LT leaves only this helper; the calling
    // test goes on.
    void choosePedalMode(size_t item) {
        auto& menu = dynamic_cast<QWL::ButtonMenu&>(*panel->rowWidget(K::kPedalMode));
        ASSERT_LT(item, menu.getMenu()->items.size());
        menu.getMenu()->items[item].action();
    }
    // True only if all three rows are in the asked state. With a mix of active and inactive rows
    // both sustainRowsActive(true) and sustainRowsActive(false) are false, so the one is not the
    // opposite of the other.
    bool sustainRowsActive(bool active) const {
        for (const auto& row : {panel->sustainRecalibrateRow, panel->sustainInvertSwitch, panel->sustainSwapSwitch})
            if (row->isActive() != active)
                return false;
        return true;
    }

    // Declared before the panel, which is given pointers to this unit's controller and model:
    // members are destroyed in reverse order, so the panel goes first.
    QHL2::Testing::AttachedFamilyUnit<PlenaraDirixController> unit;
    std::shared_ptr<PlenaraDirixControllerPreferencePanel> panel;
};

TEST_F(KeyboardPanel, TheRowsComeInOrderWithTheirIdsTextsAndCodes) {
    // The position in this list is the child index used further down: a row added or moved here
    // shifts the indices 4 to 11 as well.
    const std::vector<std::string> expected = {
        "LEDs 'LEDs'",
        "Brightness OnStateBrightness 'On-State Brightness' OnStateBrightness [LED1]",
        "Brightness OffStateBrightness 'Off-State Brightness' OffStateBrightness [LED0]",
        "Pedals 'Expression Pedal'",
        "CalibrationRow RecalibrateLabel RecalibrateButton 'Recalibrate'",
        "MIDISwitch 'Invert Range' [Pdl2]",
        "MIDISwitch 'Swap Tip/Ring' [PdlP]",
        "Pedals 'Sustain Pedal'",
        "SustainPedalMode SustainPedalMode 'Pedal Mode' SensitivityMenu 'Switch' [FS0C]",
        "CalibrationRow RecalibrateLabel RecalibrateButton 'Recalibrate'",
        "MIDISwitch 'Invert Range' [FS02]",
        "MIDISwitch 'Swap Tip/Ring' [FS0P]",
        "Status 'Status'",
        "DeviceName DeviceNameLabel 'Device Name' PrefDeviceNameMenu 'Plenara Dirix S - 1' [InID]",
    };
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(panel->getDirection(), QWL::kDirectionTopToBottom);
    EXPECT_EQ(dynamic_cast<QWL::Button&>(*panel->getChildren()[4]->getChildren()[1]).getStyleName().view(),
              "prefs_btn_large");

    // The kept rows are the tree's.
    const auto& children = panel->getChildren();
    // Compares pointers, so the kept member must be the very widget in the tree and not another
    // one with the same id; two of the MIDISwitch rows even share the text 'Invert Range'.
    EXPECT_EQ(panel->expressionInvertSwitch, children[5]);
    EXPECT_EQ(panel->expressionSwapSwitch, children[6]);
    EXPECT_EQ(panel->sustainHeader, children[7]);
    EXPECT_EQ(panel->sustainModeMenu, children[8]);
    EXPECT_EQ(panel->sustainRecalibrateRow, children[9]);
    EXPECT_EQ(panel->sustainInvertSwitch, children[10]);
    EXPECT_EQ(panel->sustainSwapSwitch, children[11]);
    EXPECT_TRUE(panel->hasExpressionPedalOptions && panel->hasPedalSwapOption && panel->hasSustainModeOption)
        << "firmware 71 on revision 3";
}

TEST_F(KeyboardPanel, TheKeyboardsFirmwareRevisionAndKeysDecideWhichPedalRowsThereAre) {
    struct Case {
        std::int32_t firmware;
        std::int32_t revision;
        std::uint32_t keys;
        bool invert;
        bool swap;
        bool sustain;
    };
    // Neighbouring cases differ in one fact where they can, to pin down each limit: 67 and 68 for
    // the invert row, revision 2 and 3 at firmware 71 for the swap row, 61 and 88 keys at firmware
    // 72 for the sustain rows.
    const Case cases[] = {
        {67, 3, 61, false, false, false},
        {68, 3, 61, true, false, false},
        {70, 3, 61, true, false, false},
        {71, 2, 61, true, false, false},
        {71, 3, 61, true, true, true},
        {72, 4, 61, true, true, false},
        {72, 4, 88, true, true, true},
        // The mend: from firmware 73 the keyboard reads the mode back only with 88 keys, so it is not offered.
        {73, 3, 61, true, true, false},
        {73, 3, 88, true, true, true},
    };
    // One panel goes through all the cases, so rows must also become inactive again: the sustain
    // rows are active at 71/3/61 and have to go at 72/4/61.
    for (const Case& c : cases) {
        keyboard(c.firmware, c.revision, c.keys);
        const std::string what =
            std::to_string(c.firmware) + "/" + std::to_string(c.revision) + "/" + std::to_string(c.keys);
        EXPECT_EQ(panel->expressionInvertSwitch->isActive(), c.invert) << what;
        EXPECT_EQ(panel->expressionSwapSwitch->isActive(), c.swap) << what;
        EXPECT_EQ(panel->sustainHeader->isActive(), c.sustain) << what;
        EXPECT_EQ(panel->sustainModeMenu->isActive(), c.sustain) << what;
        EXPECT_EQ(panel->hasSustainModeOption, c.sustain) << what;
    }
    // A keyboard that reported no firmware leaves the rows as they were.
    keyboard(-1, 3, 61);
    // The last case, 73/3/88, left this row active. Were -1 treated as just a low firmware, the
    // row would go inactive as it does at 67. The option flag below is cleared all the same, so
    // flag and row may differ here.
    EXPECT_TRUE(panel->sustainModeMenu->isActive());
    EXPECT_FALSE(panel->hasExpressionPedalOptions);
}

TEST_F(KeyboardPanel, TheRefreshShowsTheUnitsValuesAndAReportedModeChangesTheTextOnly) {
    // The values must be on the server before keyboard() refreshes the panel, as the refresh reads
    // them from there. The expression swap is left unset, so it reads as 0.
    unit.setValue(K::kExpressionInvert, 1);
    unit.setValue(K::kSustainSwap, 1);
    unit.setValue(K::kPedalMode, 1);
    unit.setValue(K::kOffBrightness, 30);
    keyboard(71, 3, 61);
    EXPECT_EQ(dynamic_cast<QWL::Switcher&>(*panel->rowWidget(K::kExpressionInvert)).getIndex(), 1);
    EXPECT_EQ(dynamic_cast<QWL::Switcher&>(*panel->rowWidget(K::kSustainSwap)).getIndex(), 1);
    EXPECT_EQ(dynamic_cast<QWL::Switcher&>(*panel->rowWidget(K::kExpressionSwap)).getIndex(), 0);
    auto& mode = dynamic_cast<QWL::ButtonMenu&>(*panel->rowWidget(K::kPedalMode));
    EXPECT_EQ(mode.getText(), "Continuous");
    EXPECT_TRUE(sustainRowsActive(true));

    // The new value comes first, then the property code. The server still holds 1, so the text
    // "Switch" can only come from the value passed in.
    panel->refreshProperty(0, K::kPedalMode);
    EXPECT_EQ(mode.getText(), "Switch");
    EXPECT_TRUE(sustainRowsActive(true)) << "the rows follow at the next refresh";
    panel->refreshProperty(0, K::kExpressionInvert);
    EXPECT_EQ(dynamic_cast<QWL::Switcher&>(*panel->rowWidget(K::kExpressionInvert)).getIndex(), 0);
    // The switch shows 0 and the report says 1, so an unchanged index proves that the report was
    // ignored.
    unit.model().focused.store(false);
    panel->refreshProperty(1, K::kExpressionInvert);
    EXPECT_EQ(dynamic_cast<QWL::Switcher&>(*panel->rowWidget(K::kExpressionInvert)).getIndex(), 0)
        << "not while another unit holds the focus";
}

TEST_F(KeyboardPanel, ClosingThePreferencesAsksAConnectedFocusedKeyboardToStoreItsSettings) {
    const std::size_t before = storeRequests();
    panel->onPreferencesClosed();
    EXPECT_EQ(storeRequests(), before + 1);
    unit.model().focused.store(false);
    panel->onPreferencesClosed();
    EXPECT_EQ(storeRequests(), before + 1) << "not focused";
    // The focus is given back first, so that the missing connection is the only thing that can
    // hold the request back.
    unit.model().focused.store(true);
    unit.model().setConnected(false);
    panel->onPreferencesClosed();
    // Connected again before counting, because storeRequests() makes a service call of its own;
    // the close being tested has already run.
    unit.model().setConnected(true);
    EXPECT_EQ(storeRequests(), before + 1) << "disconnected";
}

TEST_F(KeyboardPanel, EachSwitchAndSliderWritesItsPropertyToTheUnit) {
    dynamic_cast<QWL::Switcher&>(*panel->expressionInvertSwitch).setIndex(1, true);
    // Switched on and back off: both steps must be written, in this order, including the return to
    // the value it started from.
    dynamic_cast<QWL::Switcher&>(*panel->sustainSwapSwitch).setIndex(1, true);
    dynamic_cast<QWL::Switcher&>(*panel->sustainSwapSwitch).setIndex(0, true);
    dynamic_cast<QWL::Slider&>(*panel->rowWidget(K::kOffBrightness)).setPosition(40, true);
    // The slider's position goes out unscaled: 40 is written as 40.
    EXPECT_EQ(valueWrites(), (std::vector<std::string>{"Pdl2 1", "FS0P 1", "FS0P 0", "LED0 40"}));
}

TEST_F(KeyboardPanel, SwitchModeMakesTheSustainRowsInactive) {
    // Set by hand so that the rows can't be inactive merely for want of the option; only the
    // chosen mode is left as the reason.
    panel->hasSustainModeOption = true;
    choosePedalMode(0);
    EXPECT_EQ(valueWrites(), (std::vector<std::string>{"FS0C 0"}));
    EXPECT_TRUE(sustainRowsActive(false));
}

TEST_F(KeyboardPanel, ContinuousModeMakesThemActiveOnlyWhereTheKeyboardHasTheModeAndReadsItBack) {
    struct Case {
        bool option;
        bool readsContinuous;
        bool active;
    };
    // The first case leaves the rows active, so the second has to turn them off for want of the
    // option, although the mode reads 1. In the third the option is there but the mode reads 0,
    // although 1 has just been written: the value read back decides, not the one chosen.
    for (const Case c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        panel->hasSustainModeOption = c.option;
        // The answer is arranged before the choice, since the menu action itself reads the mode.
        // Clearing matters because the earlier cases left 1 on the server.
        if (c.readsContinuous)
            unit.setValue(K::kPedalMode, 1);
        else
            unit.clearValue(K::kPedalMode); // an unanswered read gives 0
        choosePedalMode(1);
        EXPECT_TRUE(sustainRowsActive(c.active)) << "option " << c.option << ", reads continuous " << c.readsContinuous;
    }
    // The choice is written in all three cases, also where the option is off and the rows stay
    // inactive.
    EXPECT_EQ(valueWrites(), (std::vector<std::string>{"FS0C 1", "FS0C 1", "FS0C 1"}));
}

TEST_F(KeyboardPanel, TheRowsAreEnabledOnlyWhileTheUnitIsConnectedAndFocused) {
    // No refresh has been asked for yet: the rows must be enabled from the panel's construction
    // over a connected, focused unit.
    for (const auto& row : panel->rowWidgets())
        EXPECT_TRUE(row->isEffectivelyEnabled());
    unit.model().focused.store(false);
    panel->updateRows();
    for (const auto& row : panel->rowWidgets())
        EXPECT_FALSE(row->isEffectivelyEnabled()) << "without the focus";
    // With the focus back, only the connection is missing for the second check.
    unit.model().focused.store(true);
    unit.model().setConnected(false);
    panel->updateRows();
    for (const auto& row : panel->rowWidgets())
        EXPECT_FALSE(row->isEffectivelyEnabled());
}

// Answers the boxes in turn with the buttons given, and keeps their texts.
class ScriptedBoxes : public Platform::MessageBoxProvider {
public:
    explicit ScriptedBoxes(std::vector<Platform::MessageBoxButton> answers) : m_answers(std::move(answers)) {}
    // The text is kept before the answer is looked up, so a box beyond the script is recorded too.
    // Such a box gets Cancel, which ends a sequence that asks more often than expected instead of
    // reading past the answers.
    Platform::MessageBoxAnswer show(const Platform::MessageBoxRequest& request) override {
        texts.push_back(request.text);
        if (m_next >= m_answers.size())
            return Platform::MessageBoxButton::Cancel;
        return m_answers[m_next++];
    }
    std::vector<std::string> texts;

private:
    std::vector<Platform::MessageBoxButton> m_answers;
    std::size_t m_next = 0;
};

TEST_F(KeyboardPanel, PedalCalibrationSendsItsStepsAsTheBoxesAreAnswered) {
    using Platform::MessageBoxButton;
    struct Case {
        std::uint32_t pedal;
        std::vector<MessageBoxButton> answers;
        std::vector<std::string> steps;
    };
    // Each step reads "pedal step". An Ok to the first box sends step 0, an Ok to the second sends
    // 1 and then 2, and a Cancel at either box sends 3. So Ok then Cancel on pedal 0 gives "0 0",
    // "0 3".
    const Case cases[] = {
        {1, {MessageBoxButton::Cancel}, {"1 3"}},
        {0, {MessageBoxButton::Ok, MessageBoxButton::Cancel}, {"0 0", "0 3"}},
        {1, {MessageBoxButton::Ok, MessageBoxButton::Ok}, {"1 0", "1 1", "1 2"}},
    };
    for (const Case& c : cases) {
        // The unit keeps the messages of earlier cases; only those from this index on belong to
        // the present one.
        const std::size_t before = unit.sent(QHL2::Codes::PedalCalibration).size();
        ScriptedBoxes boxes(c.answers);
        // Must be a named object, so that it lasts through the calibration, and must come after
        // the boxes, so that it is destroyed before the provider it refers to.
        Platform::MessageBoxProviderOverride use(boxes);
        // Called on the controller itself, not through the panel's button; the boxes are answered
        // within the call, so the texts and steps can be checked right after it.
        unit.controller.calibratePedal(c.pedal);
        std::uint32_t version = 0;
        EXPECT_TRUE(unit.model().getControllerShared()->getServiceVersion(version)); // what was sent has arrived
        std::vector<std::string> steps;
        const auto sent = unit.sent(QHL2::Codes::PedalCalibration);
        for (std::size_t index = before; index < sent.size(); ++index) {
            const QHL2::Message record = sent[index].record();
            steps.push_back(std::to_string(record.word(WordFrame::kSubjectOffset)) + " " +
                            std::to_string(record.word(WordFrame::kValueOffset)));
        }
        EXPECT_EQ(steps, c.steps) << c.answers.size() << " boxes";
        EXPECT_EQ(boxes.texts.front(), "Please move the pedal all the way down, then click \"OK\".");
        // A Cancel at the first box means there is no second text, and indexing it would read past
        // the end.
        if (boxes.texts.size() > 1) {
            EXPECT_EQ(boxes.texts[1], "Please move the pedal all the way up, then click \"OK\".");
        }
    }
}

} // namespace
} // namespace OV
