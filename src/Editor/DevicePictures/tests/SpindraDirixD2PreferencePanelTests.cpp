// The Spindra Dirix D2's preference panel over a unit attached to the recording server: its twelve rows in order;
// the LED sliders on the dimmed scale both ways and the screen's brightness as a percentage; the screen slider
// through the model's setter; every row disabled for a unit without the editor's focus and notifications ignored
// once it left; the store request as the preferences close; and a unit change from the device-name menu.

#include "SpindraDirixD2/SpindraDirixD2ControllerPreferencePanel.h"

#include "PreferencePanelTestSupport.h"

#include "OV/Editor/CalibrationSteps.h"
#include "OV/QWL/Button.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace OV::D2PanelTesting {

using PanelTesting::rowsOf;
using PanelTesting::sliderAt;
using PanelTesting::sliderOf;
using PanelTesting::switchAt;

constexpr std::uint32_t kOnState = PreferencePanel::kOnBrightnessCode;
constexpr std::uint32_t kOffState = PreferencePanel::kOffBrightnessCode;
constexpr std::uint32_t kDisplay = PreferencePanel::kDisplayBrightnessCode;

// The D2's map handler reads values of its own as the proxy arrives: the server answers 0 for those.
struct D2Unit : PanelTesting::PanelUnit<SpindraDirixD2Controller, SpindraDirixD2ControllerPreferencePanel> {
    // Leaves the unit unattached, so a test can set device values first and then call attach, and
    // the panel opens with them.
    D2Unit() { unit.setUnsetValueAnswer(0); }
    // Delegation keeps the order: the answer for unset values is set before attach brings the
    // proxy and its reads.
    explicit D2Unit(bool withFocus) : D2Unit() { attach(withFocus); }
};

TEST(D2PreferencePanel, TwelveRowsFromTheCalibrationsToTheStartMode) {
    D2Unit d2(true);
    ASSERT_TRUE(d2.panel);
    const std::vector<std::string> rows = rowsOf(*d2.panel);
    // An assertion, since the fixed indexes up to 11 below need all twelve rows.
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[0], "Calibration 'Knobs'");
    // A find result of 0 means that the row's text begins with this word; the next check accepts
    // the button caption anywhere in it.
    EXPECT_EQ(rows[1].find("CalibrationRow"), 0u);
    EXPECT_NE(rows[1].find("'Recalibrate'"), std::string::npos);
    EXPECT_EQ(rows[2], "Calibration 'Faders'");
    EXPECT_EQ(rows[3], rows[1]);
    // The end iterator is exclusive, so this covers rows 4 to 9, six rows in one comparison that
    // also fixes their order.
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 4, rows.begin() + 10),
              (std::vector<std::string>{"Display 'Display'", "Brightness 'Brightness'", "LEDs 'LEDs'",
                                        "Brightness 'On-State Brightness'", "Brightness 'Off-State Brightness'",
                                        "Status 'Status'"}));
    EXPECT_NE(rows[10].find("'Device Name'"), std::string::npos) << rows[10];
    EXPECT_EQ(rows[11], "MIDISwitch 'Start in MIDI Mode'");
    EXPECT_TRUE(d2.allEnabled(true));
}

TEST(D2PreferencePanel, TheUnitsValuesShowOnTheDimmedScaleAndTheScreenAsAPercentage) {
    // One case: the three values held by the device and the slider positions expected for them.
    struct Row {
        std::uint32_t onState, offState, display;
        int onPosition, offPosition, displayPosition;
    };
    // The on-state figures fit a slider spanning device values 50 to 100: 75 lies halfway and
    // gives 50, while 40 and 120 are held at 0 and 100. The off-state figures fit a span of 25 to
    // 50: 30 gives (30 - 25) * 4 = 20, and 60 is held at 100. The screen starts at 1, so 1 shows
    // as 0 and 50 as 49.
    const Row rows[] = {{75, 30, 50, 50, 20, 49}, {40, 60, 1, 0, 100, 0}, {120, 25, 100, 100, 0, 100}};
    D2Unit d2(true);
    ASSERT_TRUE(d2.panel);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.onState);
        d2.unit.setValue(kOnState, row.onState);
        d2.unit.setValue(kOffState, row.offState);
        d2.unit.setDisplayBrightness(row.display);
        // The values were changed on the server behind the panel's back; this call makes the rows
        // take them over.
        d2.panel->updateRows();
        EXPECT_EQ(sliderAt(*d2.panel, kOnState), row.onPosition);
        EXPECT_EQ(sliderAt(*d2.panel, kOffState), row.offPosition);
        EXPECT_EQ(sliderAt(*d2.panel, kDisplay), row.displayPosition);
        // The unit's reports show the same way.
        d2.panel->refreshProperty(0, kOnState);
        // The report of 0 just before moves the slider away wherever the expected position is not
        // 0, so the check below cannot pass on what updateRows left behind.
        d2.panel->refreshProperty(row.onState, kOnState);
        d2.panel->refreshProperty(0, kDisplay);
        d2.panel->refreshProperty(row.display, kDisplay);
        EXPECT_EQ(sliderAt(*d2.panel, kOnState), row.onPosition);
        EXPECT_EQ(sliderAt(*d2.panel, kDisplay), row.displayPosition);
    }
}

TEST(D2PreferencePanel, TheSlidersWriteTheDimmedScaleAndTheScreenThroughTheModel) {
    D2Unit d2;
    // Set before attach, so the panel opens on these values. On the scale of the test above they
    // lie away from the positions set below, which makes each setPosition a real change.
    d2.unit.setValue(kOnState, 80);
    d2.unit.setValue(kOffState, 40);
    d2.unit.setDisplayBrightness(31);
    d2.attach(true);
    ASSERT_TRUE(d2.panel);
    // Drops what attaching sent, so the list collected further down holds the effects of the
    // slider and switch calls alone.
    d2.takeRequests();
    sliderOf(*d2.panel, kOnState).setPosition(100, true);
    sliderOf(*d2.panel, kOffState).setPosition(50, true);
    // The cast to a reference throws if the row's widget is not a switcher, which fails the test
    // instead of calling into a wrong type.
    dynamic_cast<QWL::Switcher&>(*d2.panel->rowWidget(PreferencePanel::kStartInMidiModeCode)).setIndex(1, true);
    for (const int position : {0, 50, 100})
        sliderOf(*d2.panel, kDisplay).setPosition(position, true);
    // Keeps the three kinds of write under test and drops other requests, so additional reads do
    // not break the comparison while the order of the writes still counts.
    std::vector<std::string> writes;
    for (const std::string& line : d2.takeRequests())
        if (line.starts_with("Vsu") || line.starts_with("dsB") || line.starts_with("Dss"))
            writes.push_back(line);
    // The off-state slider at 50 lies halfway between 25 and 50, at 37.5, and is sent as 37.
    // Screen position 0 is sent as 1, the lowest value of its scale, while 50 and 100 go out
    // unchanged.
    EXPECT_EQ(writes, (std::vector<std::string>{"Vsu LED1 100", "Vsu LED0 37", "Dss MIDI", "dsB 0 1", "dsB 0 50",
                                                "dsB 0 100"}));
}

TEST(D2PreferencePanel, AUnitWithoutTheFocusShowsEveryRowDisabledAndOneThatLeftIgnoresItsReports) {
    D2Unit idle;
    idle.unit.setDisplayBrightness(70);
    idle.attach(false);
    ASSERT_TRUE(idle.panel);
    EXPECT_TRUE(idle.allEnabled(false));
    // The device holds 70, yet the slider stays at 0: without the focus the value is not taken
    // over into the row.
    EXPECT_EQ(sliderAt(*idle.panel, kDisplay), 0);

    D2Unit d2;
    d2.unit.setDisplayBrightness(40);
    d2.attach(true);
    ASSERT_TRUE(d2.panel);
    // The starting point for the check after the disconnect. It must be known and differ from what
    // a report of 90 would show, or an ignored report could not be told from an accepted one.
    ASSERT_EQ(sliderAt(*d2.panel, kDisplay), 39);
    // From here the model counts as disconnected while the panel still exists, the state in which
    // late reports can arrive.
    d2.unit.model().setConnected(false);
    d2.panel->refreshProperty(90, kDisplay);
    d2.panel->refreshProperty(100, kOnState);
    // An accepted report of 1 would turn the switch to 1, so the 0 expected below shows that it
    // was dropped.
    d2.panel->refreshProperty(1, PreferencePanel::kStartInMidiModeCode);
    EXPECT_EQ(sliderAt(*d2.panel, kDisplay), 39);
    EXPECT_EQ(switchAt(*d2.panel), 0);
}

TEST(D2PreferencePanel, ClosingThePreferencesStoresTheSettingsOfAConnectedUnitHoldingTheFocus) {
    D2Unit d2(true);
    ASSERT_TRUE(d2.panel);
    d2.takeRequests();
    d2.panel->onPreferencesClosed();
    // The comparison is with the whole list, so closing sends this one request and nothing
    // besides. Taking the requests also empties the record for the second half.
    EXPECT_EQ(d2.takeRequests(), std::vector<std::string>{"Ds@"});
    // Closing the same panel again after the disconnect must send nothing, so the connection is
    // looked at on closing and not just when the panel is built.
    d2.unit.model().setConnected(false);
    d2.panel->onPreferencesClosed();
    EXPECT_TRUE(d2.takeRequests().empty());
}

// The main window as a unit change talks to it: what it was asked, and what the unit had received when the dialog
// ran.
class UnitChangeWindow : public IMainWindowServices {
public:
    explicit UnitChangeWindow(D2Unit& unit) : m_unit(unit) {}
    void showModelName(Model& model) override {
        journal.push_back("show unit " + std::to_string(model.getUnitIndex()));
    }
    void refreshListSelection() override { journal.push_back("refresh"); }
    // Moves the requests received so far into the journal ahead of the dialog's own entry, which
    // puts the traffic and the window calls into one sequence. It proves that a request came
    // before the dialog, but not whether it came before or after an earlier window call.
    void runMultiInstanceDialog(std::uint32_t kind, Model&, std::uint32_t unit) override {
        for (const std::string& line : m_unit.takeRequests())
            journal.push_back(line);
        journal.push_back("dialog " + std::to_string(kind) + " unit " + std::to_string(unit));
    }
    void runPotiCalibrationDialog(const CalibrationSteps& steps) override {
        std::string title;
        // The title is not a stored string: the entry is a function that writes its text into the
        // string passed to it.
        steps.texts().at(kDialogTitle)(title);
        journal.push_back("pot wizard " + title);
    }
    void runJogwheelCalibrationDialog(const CalibrationSteps&) override { journal.push_back("jog wizard"); }

    std::vector<std::string> journal;

private:
    // A reference, so the unit must outlive the window; the tests declare the unit first.
    D2Unit& m_unit;
};

TEST(D2UnitChange, TheCurrentUnitDoesNothingAndAnotherGetsItsNumberBeforeTheDialogAndAFreshProxy) {
    D2Unit d2(true);
    ASSERT_TRUE(d2.panel);
    UnitChangeWindow window(d2);
    d2.unit.controller.setMainWindow(&window);
    // Clears the traffic of attaching, so an empty list after the next call really means that
    // nothing was sent.
    d2.takeRequests();
    // Unit 0 is the current one, so neither the window nor the device may hear of this call.
    d2.unit.controller.changeUnit(0);
    EXPECT_TRUE(window.journal.empty());
    EXPECT_TRUE(d2.takeRequests().empty());

    // Holding the old proxy keeps it alive through the change. If it were freed, the new one could
    // be given the same address and the comparison below would say nothing.
    const std::shared_ptr<QHL2::Controller> attached = d2.unit.model().getControllerShared();
    d2.unit.controller.changeUnit(1);
    // The window shows the new number 1, the device gets it in "Cs# 1", and the dialog is still
    // called with unit 0. The list selection is refreshed after the dialog returns.
    EXPECT_EQ(window.journal, (std::vector<std::string>{"show unit 1", "Cs# 1", "dialog 0 unit 0", "refresh"}));
    EXPECT_FALSE(d2.unit.model().isFocused());
    const std::shared_ptr<QHL2::Controller> fresh = d2.unit.model().getControllerShared();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, attached);
    // The new proxy exists at once but has no device behind it yet, so code that runs after a unit
    // change must not take a non-null proxy for a connected one.
    EXPECT_FALSE(fresh->isConnected());
    // The window is declared after the unit and so is destroyed first; the controller must let go
    // of the pointer before that.
    d2.unit.controller.setMainWindow(nullptr);
}

TEST(D2PreferencePanel, EachRecalibrateRowOpensItsGroupsWizard) {
    D2Unit d2(true);
    ASSERT_TRUE(d2.panel);
    UnitChangeWindow window(d2);
    d2.unit.controller.setMainWindow(&window);
    const auto& rows = d2.panel->getChildren();
    // Rows 1 and 3 are the two "Recalibrate" rows. Their texts are identical, so which wizard
    // opens is the one thing that tells them apart.
    for (const std::size_t row : {std::size_t(1), std::size_t(3)}) {
        QWL::Widget* button = PanelTesting::childOf(*rows[row], "RecalibrateButton");
        ASSERT_NE(button, nullptr) << row;
        // Fires the button's signal directly, without a mouse event, so neither layout nor a stage
        // is needed.
        static_cast<QWL::Button&>(*button).clicked(nullptr);
    }
    EXPECT_EQ(window.journal,
              (std::vector<std::string>{"pot wizard Effect Knobs Calibration", "pot wizard Faders Calibration"}));
    // Detached for the same reason as in the unit change: the window dies before the controller.
    d2.unit.controller.setMainWindow(nullptr);
}

} // namespace OV::D2PanelTesting
