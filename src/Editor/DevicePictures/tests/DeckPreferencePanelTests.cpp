// The deck families' preference panels over a unit attached to the recording server: the rows of each family in
// order, everything disabled and nothing read without the service's focus, the reads and the values shown with it,
// what the sliders, the switch and the footswitch menu send, and the device value notifications.

#include "SpindraDirixS2/SpindraDirixS2ControllerPreferencePanel.h"
#include "SpindraDirixS4/SpindraDirixS4ControllerPreferencePanel.h"

#include "PreferencePanelTestSupport.h"

#include "OV/QWL/Menu.h"
#include "OV/QWL/Switcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OV {
namespace {

using PanelTesting::rowsOf;
using PanelTesting::sliderAt;

// Steers unit and panel by the same codes: the unit stores a value under a code, rowWidget finds
// the row by it and refreshProperty reports a change of it. What the panel sends is then read back
// as text, where these three appear as LED1, LED0 and FSMd.
constexpr std::uint32_t kLed1 = PreferencePanel::kOnBrightnessCode;
constexpr std::uint32_t kLed0 = PreferencePanel::kOffBrightnessCode;
constexpr std::uint32_t kFootswitch = PreferencePanel::kFootswitchModeCode;

// Also the base of the S4's list, which replaces index 2 and inserts before index 12, the Status
// row. Adding or moving a row here shifts those positions.
const std::vector<std::string> kS2Rows = {
    "CalibrationHeaderKnobs 'Knobs'",
    "CalibrationRow 'FX' 'Recalibrate'",
    "CalibrationRow 'EQs & Sample Vol' 'Recalibrate'",
    "CalibrationHeaderFaders 'Faders'",
    "CalibrationRow 'Vertical Faders' 'Recalibrate'",
    "CalibrationRow 'Crossfader' 'Recalibrate'",
    "CalibrationHeaderJogwheels 'Jog Wheels'",
    "CalibrationRow 'Left' 'Recalibrate'",
    "CalibrationRow 'Right' 'Recalibrate'",
    "LEDs 'LEDs'",
    "Brightness 'On-State Brightness'",
    "Brightness 'Off-State Brightness'",
    "Status 'Status'",
    "MIDISwitch 'Start in MIDI Mode'",
};

// The unit answers 'LED1' 80, 'LED0' 30, 'FSMd' 5 and the start in MIDI mode.
template <class Family, class Panel> struct PanelUnit : PanelTesting::PanelUnit<Family, Panel> {
    // The answers are stored before the unit is attached, because a panel with focus reads them
    // while it is constructed.
    explicit PanelUnit(bool withFocus) {
        this->unit.setValue(kLed1, 80);
        this->unit.setValue(kLed0, 30);
        this->unit.setValue(kFootswitch, 5);
        this->unit.setStartsInMidiMode(true);
        this->attach(withFocus);
    }
};

using S2Unit = PanelUnit<SpindraDirixS2Controller, SpindraDirixS2ControllerPreferencePanel>;
using S4Unit = PanelUnit<SpindraDirixS4Controller, SpindraDirixS4ControllerPreferencePanel>;

// The inner block destroys the S2 unit before the S4 unit is made.
TEST(DeckPreferencePanels, EachFamilyBuildsItsRowsInOrderTheS4WithItsFootswitchBeforeTheStatus) {
    {
        S2Unit s2(true);
        ASSERT_TRUE(s2.panel);
        EXPECT_EQ(rowsOf(*s2.panel), kS2Rows);
        // A code without a row in this family gives null.
        EXPECT_EQ(s2.panel->rowWidget(kFootswitch), nullptr);
    }
    S4Unit s4(true);
    ASSERT_TRUE(s4.panel);
    std::vector<std::string> s4Rows = kS2Rows;
    s4Rows[2] = "CalibrationRow 'EQs & Filters' 'Recalibrate'";
    // Index 12 is "Status", so the two footswitch rows land between "Off-State Brightness" and it.
    s4Rows.insert(s4Rows.begin() + 12, {"Footswitch 'Footswitch'", "Brightness 'Active' 'Ring'"});
    EXPECT_EQ(rowsOf(*s4.panel), s4Rows);
}

TEST(DeckPreferencePanels, WithoutTheServicesFocusEveryRowIsDisabledAndNothingIsRead) {
    S4Unit s4(false);
    ASSERT_TRUE(s4.panel);
    EXPECT_TRUE(s4.allEnabled(false));
    EXPECT_TRUE(s4.takeRequests().empty());
    // A notification without focus must not move the row: the menu still reads "Tip".
    s4.panel->refreshProperty(1, kFootswitch);
    EXPECT_EQ(dynamic_cast<QWL::ButtonMenu&>(*s4.panel->rowWidget(kFootswitch)).getText(), "Tip");
    // Losing the connection and updating the rows must not bring on a read either.
    s4.unit.model().setConnected(false);
    s4.panel->updateRows();
    EXPECT_TRUE(s4.allEnabled(false));
    EXPECT_TRUE(s4.takeRequests().empty());
}

TEST(DeckPreferencePanels, WithFocusTheRowsShowTheUnitsValuesAndAreEnabled) {
    S2Unit s2(true);
    ASSERT_TRUE(s2.panel);
    // The list fixes the order of the reads as well as their number. The S4 below reads its
    // footswitch last, although that row stands above the Status.
    EXPECT_EQ(s2.takeRequests(), (std::vector<std::string>{"Vgu LED1", "Vgu LED0", "Dgs"}));
    EXPECT_TRUE(s2.allEnabled(true));
    EXPECT_EQ(sliderAt(*s2.panel, kLed1), 80);
    EXPECT_EQ(sliderAt(*s2.panel, kLed0), 30);
    EXPECT_EQ(dynamic_cast<QWL::Switcher&>(*s2.panel->rowWidget(PreferencePanel::kStartInMidiModeCode)).getIndex(), 1);

    S4Unit s4(true);
    ASSERT_TRUE(s4.panel);
    EXPECT_EQ(s4.takeRequests(), (std::vector<std::string>{"Vgu LED1", "Vgu LED0", "Dgs", "Vgu FSMd"}));
    // The stored 5 is neither of the values the menu sends, 0 and 1, yet it shows as "Ring".
    EXPECT_EQ(dynamic_cast<QWL::ButtonMenu&>(*s4.panel->rowWidget(kFootswitch)).getText(), "Ring");
}

TEST(DeckPreferencePanels, AFailedReadShowsZero) {
    S2Unit s2(true);
    ASSERT_TRUE(s2.panel);
    s2.unit.clearValue(kLed0);
    // Moves the slider to 55 first, so the 0 below must come from the failed read and not from a
    // position left over.
    s2.panel->setOffStateBrightnessRow(55);
    s2.panel->updateRows();
    EXPECT_EQ(sliderAt(*s2.panel, kLed0), 0);
    EXPECT_EQ(sliderAt(*s2.panel, kLed1), 80);
    // A failed read does not disable its row.
    EXPECT_TRUE(s2.allEnabled(true));
}

TEST(DeckPreferencePanels, SlidersSwitchAndFootswitchMenuSendTheirValues) {
    S4Unit s4(true);
    ASSERT_TRUE(s4.panel);
    // Discards the reads made at construction, so the list below holds only what the controls
    // send.
    s4.takeRequests();
    dynamic_cast<QWL::Slider&>(*s4.panel->rowWidget(kLed1)).setPosition(64, true);
    dynamic_cast<QWL::Slider&>(*s4.panel->rowWidget(kLed0)).setPosition(12, true);
    dynamic_cast<QWL::Switcher&>(*s4.panel->rowWidget(PreferencePanel::kStartInMidiModeCode)).setIndex(0, true);
    auto& menu = dynamic_cast<QWL::ButtonMenu&>(*s4.panel->rowWidget(kFootswitch));
    // An item's index is the value it sends: item 1 sends 1, item 0 sends 0.
    menu.getMenu()->items[1].action();
    menu.getMenu()->items[0].action();
    // A choice of 2 sends nothing, which is why the list below ends with the menu's two requests.
    s4.panel->onFootswitchModeChosen(2);
    EXPECT_EQ(s4.takeRequests(),
              (std::vector<std::string>{"Vsu LED1 64", "Vsu LED0 12", "Dss APP ", "Vsu FSMd 1", "Vsu FSMd 0"}));
}

TEST(DeckPreferencePanels, NotificationsMoveTheirRowWithoutSendingAnything) {
    S4Unit s4(true);
    ASSERT_TRUE(s4.panel);
    auto& menu = dynamic_cast<QWL::ButtonMenu&>(*s4.panel->rowWidget(kFootswitch));
    // The unit still holds 5, so "Tip" shows that the row takes the notified value and does not
    // read the unit again.
    s4.panel->refreshProperty(0, kFootswitch);
    EXPECT_EQ(menu.getText(), "Tip");
    s4.panel->refreshProperty(5, kFootswitch);
    EXPECT_EQ(menu.getText(), "Ring");
    s4.panel->refreshProperty(44, kLed0);
    s4.panel->refreshProperty(66, kLed1);
    s4.panel->refreshProperty(0, PreferencePanel::kStartInMidiModeCode);
    EXPECT_EQ(sliderAt(*s4.panel, kLed0), 44);
    EXPECT_EQ(sliderAt(*s4.panel, kLed1), 66);
    EXPECT_EQ(dynamic_cast<QWL::Switcher&>(*s4.panel->rowWidget(PreferencePanel::kStartInMidiModeCode)).getIndex(), 0);
    // The requests were not taken before, so the four are the construction's LED1, LED0, Dgs and
    // FSMd; a fifth would mean that a moved row had sent its value back.
    EXPECT_EQ(s4.takeRequests().size(), 4u) << "only the construction's reads";
}

} // namespace
} // namespace OV
