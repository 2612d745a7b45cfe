// The mixers' preference panels over a unit attached to the recording server: the Z1's 8 and the Z2's 7 rows with
// their ids and texts, every row disabled and nothing read without a connected, focused unit, both sliders showing
// the unit's values once it is there, the Z1's sliders writing through the model and the Z2's through the proxy, and
// the unit's reports moving the sliders ('StMM' none).

#include "SpindraDirixZ1/SpindraDirixZ1ControllerPreferencePanel.h"
#include "SpindraDirixZ2/SpindraDirixZ2ControllerPreferencePanel.h"

#include "PreferencePanelTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace OV::MixerPanelTesting {

using PanelTesting::rowsOf;
using PanelTesting::sliderAt;
using PanelTesting::sliderOf;
using Lines = std::vector<std::string>;

constexpr std::uint32_t kOnState = PreferencePanel::kOnBrightnessCode;
constexpr std::uint32_t kOffState = PreferencePanel::kOffBrightnessCode;
constexpr std::uint32_t kStartMode = PreferencePanel::kStartInMidiModeCode;

template <class Controller, class Panel> struct MixerUnit : PanelTesting::PanelUnit<Controller, Panel> {
    // Runs before attach, so the answer is in place when a panel first reads. The member comes
    // from a base that depends on the template parameters, so it is found only through this.
    MixerUnit() { this->unit.setUnsetValueAnswer(0); }
};
using Z1Unit = MixerUnit<SpindraDirixZ1Controller, SpindraDirixZ1ControllerPreferencePanel>;
using Z2Unit = MixerUnit<SpindraDirixZ2Controller, SpindraDirixZ2ControllerPreferencePanel>;

TEST(MixerPreferencePanels, TheZ1HasEightRowsAndTheZ2SevenWithTheirHeadersAndLabels) {
    Z1Unit z1;
    z1.attach(true);
    ASSERT_TRUE(z1.panel);
    const Lines z1Rows = rowsOf(*z1.panel);
    // Three pairs of header and button row make 6, the LEDs header 1 and the brightness rows 2,
    // together 9. The Z2 has one header less, because its crossfader row follows the vertical
    // faders directly: 5 + 3 = 8.
    ASSERT_EQ(z1Rows.size(), 9u) << "the brightness rows are two";
    EXPECT_EQ(z1Rows[0], "Calibration 'Knobs'");
    EXPECT_NE(z1Rows[1].find("'Recalibrate'"), std::string::npos) << z1Rows[1];
    // Two adjacent quotes are an empty quoted text within the row's line.
    EXPECT_NE(z1Rows[1].find("''"), std::string::npos) << "an empty label: " << z1Rows[1];
    EXPECT_EQ(z1Rows[2], "Calibration 'Faders'");
    // Rows 3 and 5 must equal row 1, so the two searches in row 1 cover them as well.
    EXPECT_EQ(z1Rows[3], z1Rows[1]);
    EXPECT_EQ(z1Rows[4], "Calibration 'Crossfader'");
    EXPECT_EQ(z1Rows[5], z1Rows[1]);
    EXPECT_EQ(Lines(z1Rows.begin() + 6, z1Rows.end()),
              (Lines{"LEDs 'LEDs'", "Brightness 'On-State Brightness'", "Brightness 'Off-State Brightness'"}));

    Z2Unit z2;
    z2.attach(true);
    ASSERT_TRUE(z2.panel);
    const Lines z2Rows = rowsOf(*z2.panel);
    ASSERT_EQ(z2Rows.size(), 8u);
    EXPECT_EQ(z2Rows[0], "CalibrationHeaderKnobs 'Knobs'");
    EXPECT_NE(z2Rows[1].find("'All'"), std::string::npos) << z2Rows[1];
    EXPECT_NE(z2Rows[1].find("'Recalibrate'"), std::string::npos) << z2Rows[1];
    EXPECT_EQ(z2Rows[2], "CalibrationHeaderFaders 'Faders'");
    EXPECT_NE(z2Rows[3].find("'Vertical Faders'"), std::string::npos) << z2Rows[3];
    EXPECT_NE(z2Rows[4].find("'Crossfader'"), std::string::npos) << z2Rows[4];
    EXPECT_EQ(Lines(z2Rows.begin() + 5, z2Rows.end()),
              (Lines{"LEDs 'LEDs'", "Brightness 'On-State Brightness'", "Brightness 'Off-State Brightness'"}));
    EXPECT_TRUE(z1.allEnabled(true));
    EXPECT_TRUE(z2.allEnabled(true));
}

TEST(MixerPreferencePanels, WithoutAConnectedFocusedUnitEveryRowIsDisabledAndNothingIsRead) {
    Z1Unit z1;
    // A value other than 0, so that a slider still at 0 shows that the unit was not read.
    z1.unit.setValue(kOnState, 90);
    z1.attach(false);
    Z2Unit z2;
    z2.unit.setValue(kOnState, 90);
    z2.attach(false);
    ASSERT_TRUE(z1.panel && z2.panel);
    EXPECT_TRUE(z1.allEnabled(false));
    EXPECT_TRUE(z2.allEnabled(false));
    EXPECT_EQ(sliderAt(*z1.panel, kOnState), 0);
    EXPECT_EQ(sliderAt(*z2.panel, kOnState), 0);
    z1.panel->refreshProperty(40, kOffState);
    z2.panel->refreshProperty(40, kOffState);
    EXPECT_EQ(sliderAt(*z1.panel, kOffState), 0) << "a report is ignored too";
    EXPECT_EQ(sliderAt(*z2.panel, kOffState), 0);
    // Checked last, so it covers the making of the panel as well as the ignored reports.
    EXPECT_TRUE(z1.takeRequests().empty());
    EXPECT_TRUE(z2.takeRequests().empty());
}

TEST(MixerPreferencePanels, ConnectingTheUnitAndRefreshingEnablesTheRowsAndShowsItsValues) {
    Z1Unit z1;
    z1.unit.setValue(kOnState, 64);
    z1.unit.setValue(kOffState, 12);
    z1.attach(true);
    Z2Unit z2;
    // Beyond the slider's end on purpose: the slider stops at 100, and the request log below shows
    // that this 100 is not sent to the unit in place of its 150.
    z2.unit.setValue(kOnState, 150);
    z2.unit.setValue(kOffState, 30);
    z2.attach(true);
    ASSERT_TRUE(z1.panel && z2.panel);
    for (Model* model : std::initializer_list<Model*>{&z1.unit.model(), &z2.unit.model()})
        model->setConnected(false);
    // The rows are brought up to date explicitly after each change of the connection, before they
    // are checked.
    z1.panel->updateRows();
    z2.panel->updateRows();
    EXPECT_TRUE(z1.allEnabled(false));
    EXPECT_TRUE(z2.allEnabled(false));
    // Drops the reads made while attaching, so that the comparison at the end sees only those of
    // the reconnect.
    z1.takeRequests();
    z2.takeRequests();

    for (Model* model : std::initializer_list<Model*>{&z1.unit.model(), &z2.unit.model()})
        model->setConnected(true);
    z1.panel->updateRows();
    z2.panel->updateRows();
    EXPECT_TRUE(z1.allEnabled(true));
    EXPECT_TRUE(z2.allEnabled(true));
    EXPECT_EQ(sliderAt(*z1.panel, kOnState), 64);
    EXPECT_EQ(sliderAt(*z1.panel, kOffState), 12);
    EXPECT_EQ(sliderAt(*z2.panel, kOnState), 100) << "150 at the slider's end";
    EXPECT_EQ(sliderAt(*z2.panel, kOffState), 30);
    // The order counts: the on-state is read before the off-state.
    EXPECT_EQ(z1.takeRequests(), (Lines{"Vgu LED1", "Vgu LED0"})) << "read, and nothing written back";
    EXPECT_EQ(z2.takeRequests(), (Lines{"Vgu LED1", "Vgu LED0"}));
}

TEST(MixerPreferencePanels, TheSlidersWriteTheirPositionsAndTheUnitsReportsMoveThem) {
    Z1Unit z1;
    z1.attach(true);
    Z2Unit z2;
    // Starts the off-state slider at 20, so that moving it to 0 below is a real change.
    z2.unit.setValue(kOffState, 20);
    z2.attach(true);
    ASSERT_TRUE(z1.panel && z2.panel);
    z1.takeRequests();
    z2.takeRequests();
    sliderOf(*z1.panel, kOnState).setPosition(100, true);
    sliderOf(*z2.panel, kOffState).setPosition(0, true);
    sliderOf(*z2.panel, kOnState).setPosition(55, true);
    EXPECT_EQ(z1.takeRequests(), Lines{"Vsu LED1 100"});
    // The lines follow the order of the moves, off-state first.
    EXPECT_EQ(z2.takeRequests(), (Lines{"Vsu LED0 0", "Vsu LED1 55"}));

    // The element type is spelled out so that the pointers to two different panel classes convert
    // to their common base.
    for (PreferencePanel* panel : std::initializer_list<PreferencePanel*>{z1.panel.get(), z2.panel.get()}) {
        panel->refreshProperty(25, kOffState);
        panel->refreshProperty(75, kOnState);
        // Sent after the two brightness reports: if this code reached a slider, its 1 would
        // replace the 25 or the 75 checked next.
        panel->refreshProperty(1, kStartMode);
        EXPECT_EQ(sliderAt(*panel, kOffState), 25);
        EXPECT_EQ(sliderAt(*panel, kOnState), 75) << "'StMM' moves neither slider";
    }
    EXPECT_TRUE(z1.takeRequests().empty()) << "a report is shown, not written back";
    EXPECT_TRUE(z2.takeRequests().empty());
}

// The main window's wizards, named by their titles.
class WizardJournal : public IMainWindowServices {
public:
    void showModelName(Model&) override {}
    void refreshListSelection() override {}
    void runMultiInstanceDialog(std::uint32_t, Model&, std::uint32_t) override {}
    void runPotiCalibrationDialog(const CalibrationSteps& steps) override {
        std::string title;
        // The title is not stored as plain text: the entry is a callable that writes it into the
        // string passed to it.
        steps.texts().at(kDialogTitle)(title);
        journal.push_back(title);
    }
    // A fixed entry, so that a jog wheel wizard opened by mistake would show up in the compared
    // journal.
    void runJogwheelCalibrationDialog(const CalibrationSteps&) override { journal.push_back("jog wizard"); }

    Lines journal;
};

// Clicks the recalibrate button in each given row, in that order, and returns what the window
// recorded. The rows are indices into the panel's children and match the lines of rowsOf, such as
// 1, 3 and 5 on the Z1.
template <class Unit> Lines wizardsOfRows(Unit& mixer, std::initializer_list<std::size_t> rows) {
    WizardJournal window;
    mixer.unit.controller.setMainWindow(&window);
    const auto& children = mixer.panel->getChildren();
    for (const std::size_t row : rows) {
        QWL::Widget* button = PanelTesting::childOf(*children.at(row), "RecalibrateButton");
        // An expectation does not stop the function, so the pointer is tested again before it is
        // used, and the remaining rows still run.
        EXPECT_NE(button, nullptr) << row;
        if (button != nullptr)
            static_cast<QWL::Button&>(*button).clicked(nullptr);
    }
    // The window is a local of this function, so the controller must let go of its address before
    // the return.
    mixer.unit.controller.setMainWindow(nullptr);
    return window.journal;
}

TEST(MixerPreferencePanels, EachRecalibrateRowOpensItsGroupsWizardAndNoneForADisconnectedUnit) {
    Z1Unit z1;
    z1.attach(true);
    Z2Unit z2;
    z2.attach(true);
    ASSERT_TRUE(z1.panel && z2.panel);
    const Lines titles = {"Knobs Calibration", "Vertical Faders Calibration", "Crossfader Calibration"};
    EXPECT_EQ(wizardsOfRows(z1, {1, 3, 5}), titles);
    // The Z2's row 1 is labelled 'All' yet opens the knobs wizard; its crossfader button is in row
    // 4 instead of 5.
    EXPECT_EQ(wizardsOfRows(z2, {1, 3, 4}), titles);
    // The buttons stay in the tree and can still be clicked, but an empty journal is expected.
    z2.unit.model().setConnected(false);
    EXPECT_EQ(wizardsOfRows(z2, {1, 3, 4}), Lines{});
}

} // namespace OV::MixerPanelTesting
