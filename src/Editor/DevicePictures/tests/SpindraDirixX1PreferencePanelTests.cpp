// The Spindra Dirix X1's and X1 MK2's preference panels over a unit attached to the recording server: their rows in
// order, a device value shown without a write back, the sliders and the start-mode switch writing their values, and
// every row disabled for a unit without the editor's focus.

#include "SpindraDirixX1/SpindraDirixX1PreferencePanel.h"
#include "SpindraDirixX1MK2/SpindraDirixX1MK2ControllerPreferencePanel.h"

#include "PreferencePanelTestSupport.h"

#include "OV/QHL2/MessageCodes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace OV::X1PanelTesting {

using PanelTesting::rowsOf;
using PanelTesting::sliderAt;
using PanelTesting::sliderOf;
using PanelTesting::switchAt;
using Lines = std::vector<std::string>;

// Both panels use the codes of the common PreferencePanel, so the checks below serve either
// family. In the recorded requests the on-state brightness appears as LED1 and the off-state
// brightness as LED0.
constexpr std::uint32_t kOnState = PreferencePanel::kOnBrightnessCode;
constexpr std::uint32_t kOffState = PreferencePanel::kOffBrightnessCode;
constexpr std::uint32_t kStartMode = PreferencePanel::kStartInMidiModeCode;

// Ties a controller type to its panel type so that one template body can check both families. The
// heading is the only run-time difference, and only the row check needs it; the other checks take
// the type alone.
template <class Controller, class Panel> struct Family {
    using Unit = PanelTesting::PanelUnit<Controller, Panel>;
    const char* heading;
};

template <class F> void expectRowsInOrder(const F& family) {
    typename F::Unit unit;
    // Values that were never set answer 0. This is arranged before attaching, because the panel
    // takes its values from the unit when it attaches.
    unit.unit.setUnsetValueAnswer(0);
    unit.attach(true);
    ASSERT_TRUE(unit.panel);
    const Lines rows = rowsOf(*unit.panel);
    // Fatal, because the lines below read up to index 7 and build a range from iterators.
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0], std::string("Calibration '") + family.heading + "'");
    // Only the caption is looked for, and the row's full text is printed on failure.
    EXPECT_NE(rows[1].find("'Recalibrate'"), std::string::npos) << rows[1];
    // The range is half open, so it covers rows 2 to 5.
    EXPECT_EQ(Lines(rows.begin() + 2, rows.begin() + 6),
              (Lines{"LEDs 'LEDs'", "Brightness 'On-State Brightness'", "Brightness 'Off-State Brightness'",
                     "Status 'Status'"}));
    EXPECT_NE(rows[6].find("'Device Name'"), std::string::npos) << rows[6];
    EXPECT_EQ(rows[7], "MIDISwitch 'Start in MIDI Mode'");
    EXPECT_TRUE(unit.allEnabled(true));
}

template <class F> void expectValuesFollowTheUnitAndRowsWriteIt() {
    typename F::Unit unit;
    unit.unit.setUnsetValueAnswer(0);
    unit.unit.setValue(kOnState, 64);
    unit.unit.setValue(kOffState, 20);
    unit.attach(true);
    ASSERT_TRUE(unit.panel);
    EXPECT_EQ(sliderAt(*unit.panel, kOnState), 64);
    EXPECT_EQ(sliderAt(*unit.panel, kOffState), 20);
    EXPECT_EQ(switchAt(*unit.panel), 0);
    // Throws away the requests made while attaching, so the check for an empty list below sees
    // only what the refreshes cause.
    unit.takeRequests();

    // The value comes first and the code second.
    unit.panel->refreshProperty(40, kOnState);
    unit.panel->refreshProperty(1, kStartMode);
    EXPECT_EQ(sliderAt(*unit.panel, kOnState), 40);
    EXPECT_EQ(switchAt(*unit.panel), 1);
    EXPECT_TRUE(unit.takeRequests().empty()) << "a value from the unit is not written back";

    // With true as the second argument a change is sent to the unit, unlike the refreshes above.
    sliderOf(*unit.panel, kOnState).setPosition(75, true);
    sliderOf(*unit.panel, kOffState).setPosition(30, true);
    auto& start = dynamic_cast<QWL::Switcher&>(*unit.panel->rowWidget(kStartMode));
    // The refresh left the switch at 1, so it goes to 0 first; both steps are then real changes.
    // Index 0 sends the App code and index 1 the MIDI code.
    start.setIndex(0, true);
    start.setIndex(1, true);
    const std::string midi = "Dss " + PanelTesting::codeText(QHL2::FourCC::MIDI, 4);
    const std::string app = "Dss " + PanelTesting::codeText(QHL2::FourCC::App, 4);
    // Exactly one request for each change, in the order they were made.
    EXPECT_EQ(unit.takeRequests(), (Lines{"Vsu LED1 75", "Vsu LED0 30", app, midi}));
}

template <class F> void expectDisabledWithoutFocus() {
    typename F::Unit idle;
    idle.unit.setUnsetValueAnswer(0);
    // The unit has 90 to offer, so a slider at 0 shows that the value was not taken.
    idle.unit.setValue(kOnState, 90);
    idle.attach(false);
    ASSERT_TRUE(idle.panel);
    EXPECT_TRUE(idle.allEnabled(false));
    EXPECT_EQ(sliderAt(*idle.panel, kOnState), 0) << "nothing read";
    idle.panel->refreshProperty(70, kOnState);
    EXPECT_EQ(sliderAt(*idle.panel, kOnState), 0) << "nor shown";
    EXPECT_TRUE(idle.takeRequests().empty());
}

using X1 = Family<SpindraDirixX1Controller, SpindraDirixX1PreferencePanel>;
using X1MK2 = Family<SpindraDirixX1MK2Controller, SpindraDirixX1MK2ControllerPreferencePanel>;

// Each family has its own block, so its trace text ends with it and a failure names the right
// family. A fatal assertion inside a helper leaves only that helper, and the second family still
// runs.
TEST(X1PreferencePanels, EightRowsFromTheCalibrationToTheStartMode) {
    {
        SCOPED_TRACE("X1");
        expectRowsInOrder(X1{"Effect Knobs"});
    }
    {
        SCOPED_TRACE("X1 MK2");
        expectRowsInOrder(X1MK2{"Knobs"});
    }
}

TEST(X1PreferencePanels, RowsShowTheUnitsValuesWithoutWritingAndWriteWhatTheUserSets) {
    {
        SCOPED_TRACE("X1");
        expectValuesFollowTheUnitAndRowsWriteIt<X1>();
    }
    {
        SCOPED_TRACE("X1 MK2");
        expectValuesFollowTheUnitAndRowsWriteIt<X1MK2>();
    }
}

TEST(X1PreferencePanels, AUnitWithoutTheFocusShowsEveryRowDisabled) {
    {
        SCOPED_TRACE("X1");
        expectDisabledWithoutFocus<X1>();
    }
    {
        SCOPED_TRACE("X1 MK2");
        expectDisabledWithoutFocus<X1MK2>();
    }
}

} // namespace OV::X1PanelTesting
