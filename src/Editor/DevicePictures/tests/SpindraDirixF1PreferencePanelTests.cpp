// The Spindra Dirix F1's preference panel over a unit attached to the recording server: its rows in order, the LED
// sliders showing the device values as they are (clamped to the slider, a negative value as 0) and writing their
// positions, the start-mode switch, and every row disabled for a unit without the editor's focus.

#include "SpindraDirixF1/SpindraDirixF1PreferencePanel.h"

#include "PreferencePanelTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace OV::F1PanelTesting {

using PanelTesting::rowsOf;
using PanelTesting::sliderAt;
using PanelTesting::sliderOf;
using PanelTesting::switchAt;

constexpr std::uint32_t kOnState = PreferencePanel::kOnBrightnessCode;
constexpr std::uint32_t kOffState = PreferencePanel::kOffBrightnessCode;
constexpr std::uint32_t kStartMode = PreferencePanel::kStartInMidiModeCode;

struct F1Unit : PanelTesting::PanelUnit<SpindraDirixF1Controller, SpindraDirixF1PreferencePanel> {
    // Values that a test leaves unset are answered with 0, so attaching needs no full set of them.
    F1Unit() { unit.setUnsetValueAnswer(0); }
    // Delegates first, so the answer for unset values is there before the unit is attached. Tests
    // that want other values use the default constructor and attach later.
    explicit F1Unit(bool withFocus) : F1Unit() { attach(withFocus); }
};

TEST(F1PreferencePanel, TenRowsFromTheCalibrationsToTheStartMode) {
    F1Unit f1(true);
    ASSERT_TRUE(f1.panel);
    const std::vector<std::string> rows = rowsOf(*f1.panel);
    // The indexes up to 9 below depend on this count.
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0], "Calibration 'Knobs'");
    EXPECT_NE(rows[1].find("'Recalibrate'"), std::string::npos);
    EXPECT_EQ(rows[2], "Calibration 'Faders'");
    EXPECT_EQ(rows[3], rows[1]);
    // Rows 4 to 7, the end being exclusive. There is no display section here, so the LED rows
    // follow the calibrations directly.
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 4, rows.begin() + 8),
              (std::vector<std::string>{"LEDs 'LEDs'", "Brightness 'On-State Brightness'",
                                        "Brightness 'Off-State Brightness'", "Status 'Status'"}));
    EXPECT_NE(rows[8].find("'Device Name'"), std::string::npos) << rows[8];
    EXPECT_EQ(rows[9], "MIDISwitch 'Start in MIDI Mode'");
    EXPECT_TRUE(f1.allEnabled(true));
}

TEST(F1PreferencePanel, TheSlidersShowTheDeviceValuesClampedAndWriteTheirPositions) {
    F1Unit f1;
    f1.unit.setValue(kOnState, 64);
    // Above the slider's range on purpose: it must show as 100, while 64 shows unchanged.
    f1.unit.setValue(kOffState, 150);
    f1.unit.setStartsInMidiMode(true);
    f1.attach(true);
    ASSERT_TRUE(f1.panel);
    EXPECT_EQ(sliderAt(*f1.panel, kOnState), 64);
    EXPECT_EQ(sliderAt(*f1.panel, kOffState), 100);
    EXPECT_EQ(switchAt(*f1.panel), 1);
    // The cast turns -5 into 4294967291. That this shows as 0 and not as 100 means the panel reads
    // the number as signed before it clamps it.
    for (const auto& [value, shown] : {std::pair{150, 100}, {-5, 0}, {37, 37}}) {
        f1.panel->refreshProperty(static_cast<std::uint32_t>(value), kOffState);
        EXPECT_EQ(sliderAt(*f1.panel, kOffState), shown) << value;
    }
    f1.panel->refreshProperty(0, kStartMode);
    EXPECT_EQ(switchAt(*f1.panel), 0);
    f1.panel->refreshProperty(1, PreferencePanel::kUnitNumberCode);
    // Empties the record, so the list below begins with the two slider moves.
    f1.takeRequests();
    sliderOf(*f1.panel, kOnState).setPosition(100, true);
    sliderOf(*f1.panel, kOffState).setPosition(50, true);
    // Positions go out as they are: 50 is sent as 50, without conversion to another scale.
    EXPECT_EQ(f1.takeRequests(), (std::vector<std::string>{"Vsu LED1 100", "Vsu LED0 50"}))
        << "shown values, no writes";
}

TEST(F1PreferencePanel, AUnitWithoutTheFocusShowsEveryRowDisabledAndReadsNothing) {
    F1Unit idle;
    // A value other than 0, so the slider staying at 0 shows that it was not taken over.
    idle.unit.setValue(kOnState, 90);
    idle.attach(false);
    ASSERT_TRUE(idle.panel);
    EXPECT_TRUE(idle.allEnabled(false));
    EXPECT_EQ(sliderAt(*idle.panel, kOnState), 0);
    // Not even a read goes out for a unit without the focus, so the disabled rows cost the device
    // no traffic.
    EXPECT_TRUE(idle.takeRequests().empty());
}

} // namespace OV::F1PanelTesting
