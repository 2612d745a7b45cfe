// The section families' preference panels over a unit attached to the recording server: each family's rows in
// order; everything disabled, at 0 and nothing read without the service's focus; the S2 MK2's and S4 MK2's direct
// brightness scale and the S5's dimmed one both ways; the S5's display row through the screen request and the map
// handler; the order of the S5's reads; the footswitch menu; the notifications each kind ignores; and the store
// request as the preferences close.

#include "SpindraDirixS2MK2/SpindraDirixS2MK2ControllerPreferencePanel.h"
#include "SpindraDirixS4MK2/SpindraDirixS4MK2ControllerPreferencePanel.h"
#include "SpindraDirixS5/SpindraDirixS5ControllerPreferencePanel.h"
#include "SpindraDirixS8/SpindraDirixS8ControllerPreferencePanel.h"

#include "PreferencePanelTestSupport.h"

#include "OV/QHL2/MapHandler.h"
#include "OV/QWL/Menu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace OV::SectionPanelTesting {

using PanelTesting::rowsOf;
using PanelTesting::sliderAt;
using PanelTesting::sliderOf;
using PanelTesting::switchAt;

// The codes under which the panels file these rows. In the recorded requests the on-state reads as
// LED1 and the off-state as LED0, while display and start mode have requests of their own: dgB and
// dsB, Dgs and Dss.
constexpr std::uint32_t kOnState = PreferencePanel::kOnBrightnessCode;
constexpr std::uint32_t kOffState = PreferencePanel::kOffBrightnessCode;
constexpr std::uint32_t kDisplay = PreferencePanel::kDisplayBrightnessCode;
constexpr std::uint32_t kStartMode = PreferencePanel::kStartInMidiModeCode;

// A unit whose server answers 0 for a device value the test did not set: the map handlers of the families with
// screens read values of their own as the proxy arrives, and the read of an unanswered one waits out the proxy's
// reply time-out.
template <class Family, class Panel> struct SectionUnit : PanelTesting::PanelUnit<Family, Panel> {
    // Has to be set before attach, as the reads it answers happen while the proxy arrives. The
    // body of the default constructor is the earliest place for it.
    SectionUnit() { this->unit.setUnsetValueAnswer(0); }
    // Delegates to the default constructor and attaches afterwards. Passing withFocus to the base
    // constructor would attach before the answer for unset values is in place.
    explicit SectionUnit(bool withFocus) : SectionUnit() { this->attach(withFocus); }
};

using S2MK2Unit = SectionUnit<SpindraDirixS2MK2Controller, SpindraDirixS2MK2ControllerPreferencePanel>;
using S4MK2Unit = SectionUnit<SpindraDirixS4MK2Controller, SpindraDirixS4MK2ControllerPreferencePanel>;
using S5Unit = SectionUnit<SpindraDirixS5Controller, SpindraDirixS5ControllerPreferencePanel>;
using S8Unit = SectionUnit<SpindraDirixS8Controller, SpindraDirixS8ControllerPreferencePanel>;

// The expected rows are kept in groups that the families share, written as rowsOf prints them: the
// row's id, then the texts of the row and its children.
const std::vector<std::string> kKnobRows = {
    "Calibration 'Knobs'",
    "CalibrationRow 'FX' 'Recalibrate'",
};
const std::vector<std::string> kLedRows = {
    "LEDs 'LEDs'",
    "Brightness 'On-State Brightness'",
    "Brightness 'Off-State Brightness'",
};
const std::vector<std::string> kStatusRows = {
    "Status 'Status'",
    "MIDISwitch 'Start in MIDI Mode'",
};
// The display row and both LED rows have the id Brightness. The text tells them apart, and the row
// code is what the panel finds them by.
const std::vector<std::string> kDisplayRows = {
    "Display 'Display'",
    "Brightness 'Brightness'",
};

// Chains the groups in the order given, which is the order the rows must have on the panel.
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> rows;
    for (const auto& part : parts)
        rows.insert(rows.end(), part.begin(), part.end());
    return rows;
}

TEST(SectionPreferencePanels, EachFamilyBuildsItsRowsInOrder) {
    const std::vector<std::string> mk2Faders = {
        "Calibration 'Faders'",
        "CalibrationRow 'Vertical Faders' 'Recalibrate'",
        "CalibrationRow 'Crossfader' 'Recalibrate'",
    };
    {
        // Each family but the last sits in a block of its own, so its unit and panel are gone
        // before the next one attaches.
        S2MK2Unit s2(true);
        // The panel pointer stays null until attach has built the panel, so it is checked before
        // it is used.
        ASSERT_TRUE(s2.panel);
        EXPECT_EQ(
            rowsOf(*s2.panel),
            joined({kKnobRows, {"CalibrationRow 'EQs & Sample Vol' 'Recalibrate'"}, mk2Faders, kLedRows, kStatusRows}));
        // rowWidget answers null for a code the panel filed nothing under. This is how a family
        // without a footswitch or a display is recognised.
        EXPECT_EQ(s2.panel->rowWidget(PreferencePanel::kFootswitchModeCode), nullptr);
        EXPECT_EQ(s2.panel->rowWidget(kDisplay), nullptr);
    }
    {
        S4MK2Unit s4(true);
        ASSERT_TRUE(s4.panel);
        // The one family here with a footswitch. Its menu shows 'Tip', the first choice, although
        // no value for it was set on the server.
        EXPECT_EQ(rowsOf(*s4.panel), joined({kKnobRows,
                                             {"CalibrationRow 'EQs & Filters' 'Recalibrate'"},
                                             mk2Faders,
                                             kLedRows,
                                             {"Footswitch 'Footswitch'", "Brightness 'Active' 'Tip'"},
                                             kStatusRows}));
    }
    {
        S5Unit s5(true);
        ASSERT_TRUE(s5.panel);
        EXPECT_EQ(rowsOf(*s5.panel), joined({kKnobRows,
                                             {"CalibrationRow 'EQs & Filters' 'Recalibrate'", "Calibration 'Faders'",
                                              "CalibrationRow 'Channel Faders' 'Recalibrate'",
                                              "CalibrationRow 'Crossfader' 'Recalibrate'"},
                                             kDisplayRows,
                                             kLedRows,
                                             kStatusRows}));
    }
    S8Unit s8(true);
    ASSERT_TRUE(s8.panel);
    // The S5's rows with 'Short Faders' added before the channel faders.
    EXPECT_EQ(rowsOf(*s8.panel),
              joined({kKnobRows,
                      {"CalibrationRow 'EQs & Filters' 'Recalibrate'", "Calibration 'Faders'",
                       "CalibrationRow 'Short Faders' 'Recalibrate'", "CalibrationRow 'Channel Faders' 'Recalibrate'",
                       "CalibrationRow 'Crossfader' 'Recalibrate'"},
                      kDisplayRows,
                      kLedRows,
                      kStatusRows}));
}

// Without the service's focus every row is disabled and at 0 whatever the unit would answer, and nothing is sent:
// not by the refresh, a notification or the closing of the preferences.
template <class Unit> void expectIdleWithoutFocus(const char* family) {
    SCOPED_TRACE(family);
    Unit idle;
    // All the answers differ from 0 and from a start outside MIDI mode, so a value that was read
    // in spite of the missing focus would show on a slider or the switch.
    idle.unit.setValue(kOnState, 90);
    idle.unit.setValue(kOffState, 40);
    idle.unit.setDisplayBrightness(70);
    idle.unit.setStartsInMidiMode(true);
    idle.attach(false);
    ASSERT_TRUE(idle.panel);
    // Tries the three ways in which a panel could come to life later: a notification, the closing
    // of the preferences and a refresh.
    idle.panel->refreshProperty(80, kOnState);
    idle.panel->onPreferencesClosed();
    idle.panel->updateRows();
    // allEnabled also answers false for a panel without row widgets, so this cannot pass on an
    // empty panel.
    EXPECT_TRUE(idle.allEnabled(false));
    EXPECT_EQ(sliderAt(*idle.panel, kOnState), 0);
    EXPECT_EQ(sliderAt(*idle.panel, kOffState), 0);
    // The S2 MK2 and S4 MK2 have no display row, and sliderAt would dereference the null widget.
    if (idle.panel->rowWidget(kDisplay) != nullptr) {
        EXPECT_EQ(sliderAt(*idle.panel, kDisplay), 0);
    }
    EXPECT_EQ(switchAt(*idle.panel), 0);
    // Counts from just before the panel was built, so this covers its construction as well as the
    // three calls above.
    EXPECT_TRUE(idle.takeRequests().empty());
}

TEST(SectionPreferencePanels, WithoutTheServicesFocusEveryRowIsDisabledAtZeroAndNothingIsSent) {
    expectIdleWithoutFocus<S2MK2Unit>("S2 MK2");
    expectIdleWithoutFocus<S4MK2Unit>("S4 MK2");
    expectIdleWithoutFocus<S5Unit>("S5");
    expectIdleWithoutFocus<S8Unit>("S8");
}

TEST(SectionPreferencePanels, TheS2MK2sBrightnessIsTheSliderPositionBothWays) {
    S2MK2Unit s2;
    s2.unit.setValue(kOnState, 37);
    s2.unit.setValue(kOffState, 12);
    s2.attach(true);
    ASSERT_TRUE(s2.panel);
    // On-state, off-state and start mode, one read each. What the map handler had read while
    // attaching is already skipped by attach.
    EXPECT_EQ(s2.takeRequests(), (std::vector<std::string>{"Vgu LED1", "Vgu LED0", "Dgs"}));
    EXPECT_TRUE(s2.allEnabled(true));
    EXPECT_EQ(sliderAt(*s2.panel, kOnState), 37);
    EXPECT_EQ(sliderAt(*s2.panel, kOffState), 12);
    // Goes to 0 first, because the slider already stands at 37 and going straight there would be
    // no move. Both ends of the scale and a value between them are written unchanged.
    sliderOf(*s2.panel, kOnState).setPosition(0, true);
    sliderOf(*s2.panel, kOnState).setPosition(37, true);
    sliderOf(*s2.panel, kOffState).setPosition(100, true);
    dynamic_cast<QWL::Switcher&>(*s2.panel->rowWidget(kStartMode)).setIndex(1, true);
    EXPECT_EQ(s2.takeRequests(), (std::vector<std::string>{"Vsu LED1 0", "Vsu LED1 37", "Vsu LED0 100", "Dss MIDI"}));
}

TEST(SectionPreferencePanels, TheS5sSlidersWriteTheDimmedScale) {
    // Both sliders start at 60, so that each position below is a move.
    S5Unit s5;
    // The on-state's device range of 50 to 100 and the off-state's of 25 to 50 each spread over
    // positions 0 to 100. So 80 gives (80 - 50) * 2 = 60, and 40 gives (40 - 25) * 4 = 60.
    s5.unit.setValue(kOnState, 80);
    s5.unit.setValue(kOffState, 40);
    s5.attach(true);
    ASSERT_TRUE(s5.panel);
    ASSERT_EQ(sliderAt(*s5.panel, kOnState), 60);
    ASSERT_EQ(sliderAt(*s5.panel, kOffState), 60);
    // Drops the reads made while the panel was built, so that the list below holds the writes
    // alone.
    s5.takeRequests();
    for (const int position : {0, 50, 100})
        sliderOf(*s5.panel, kOnState).setPosition(position, true);
    for (const int position : {0, 40, 100})
        sliderOf(*s5.panel, kOffState).setPosition(position, true);
    // The way back: on-state is 50 + position / 2, so 50 writes 75; off-state is 25 + position /
    // 4, so 40 writes 35. Position 0 still writes 50 and 25, so the slider's lower end does not
    // write 0.
    EXPECT_EQ(s5.takeRequests(), (std::vector<std::string>{"Vsu LED1 50", "Vsu LED1 75", "Vsu LED1 100", "Vsu LED0 25",
                                                           "Vsu LED0 35", "Vsu LED0 50"}));
}

TEST(SectionPreferencePanels, TheS5ShowsTheUnitsValuesOnTheDimmedScaleAndTheDisplayAsAPercentage) {
    struct Row {
        std::uint32_t onState, offState, display;
        int onPosition, offPosition, displayPosition;
    };
    // The first row has on-state 75 at 50 and puts off-state 20, below its range, at 0. The others
    // put 49 at 0, and 120 and 60 at 100. The display's 1 to 100 spreads over 0 to 100 and is cut
    // to a whole number: 50 gives 49 * 100 / 99, so 49.
    const Row rows[] = {{75, 20, 1, 50, 0, 0}, {49, 30, 50, 0, 20, 49}, {120, 60, 100, 100, 100, 100}};
    S5Unit s5(true);
    ASSERT_TRUE(s5.panel);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.onState);
        s5.unit.setValue(kOnState, row.onState);
        s5.unit.setValue(kOffState, row.offState);
        s5.unit.setDisplayBrightness(row.display);
        // The first way in: the panel reads the unit's values itself. The notifications further
        // down must lead to the same positions.
        s5.panel->updateRows();
        EXPECT_EQ(sliderAt(*s5.panel, kOnState), row.onPosition);
        EXPECT_EQ(sliderAt(*s5.panel, kOffState), row.offPosition);
        EXPECT_EQ(sliderAt(*s5.panel, kDisplay), row.displayPosition);

        // Sends the sliders to 0 first, so that the positions checked afterwards come from the
        // notifications and are not left over from updateRows.
        s5.panel->refreshProperty(0, kOnState);
        s5.panel->refreshProperty(0, kOffState);
        s5.panel->refreshProperty(0, kDisplay);
        s5.panel->refreshProperty(row.onState, kOnState);
        s5.panel->refreshProperty(row.offState, kOffState);
        s5.panel->refreshProperty(row.display, kDisplay);
        EXPECT_EQ(sliderAt(*s5.panel, kOnState), row.onPosition);
        EXPECT_EQ(sliderAt(*s5.panel, kOffState), row.offPosition);
        EXPECT_EQ(sliderAt(*s5.panel, kDisplay), row.displayPosition);
    }
}

TEST(SectionPreferencePanels, TheS5sDisplaySliderSetsScreenZeroAndTellsTheMapHandler) {
    S5Unit s5;
    s5.unit.setDisplayBrightness(31);
    s5.attach(true);
    ASSERT_TRUE(s5.panel);
    // 30 * 100 / 99 is 30 after the cut. It also differs from the first position set below, so
    // that 0 is a move.
    ASSERT_EQ(sliderAt(*s5.panel, kDisplay), 30);
    std::vector<std::pair<std::string, std::uint32_t>> reported;
    QHL2::MapHandler& handler = s5.unit.model().getMapHandler();
    // Tells the handler that the device is there before the slider moves; the reports expected
    // below go through this handler.
    handler.onDeviceStateChanged(true);
    handler.setPropertyChangedCallback([&reported](const QHL2::TemplateProperty& property) {
        reported.emplace_back(PanelTesting::codeText(property.key, 4), property.value);
    });
    s5.takeRequests();
    for (const int position : {0, 50, 100})
        sliderOf(*s5.panel, kDisplay).setPosition(position, true);
    // The map handler's update thread, running now, reads settings of its own meanwhile.
    std::vector<std::string> screenWrites;
    // Keeps the screen writes alone, since the handler's own reads may fall anywhere between them
    // and would make the full list differ from run to run.
    for (const std::string& line : s5.takeRequests())
        if (line.starts_with("dsB"))
            screenWrites.push_back(line);
    // Position 0 writes 1, not 0, and 50 writes 50. Read back, that 50 would show as 49, so the
    // two directions are not exact inverses.
    EXPECT_EQ(screenWrites, (std::vector<std::string>{"dsB 0 1", "dsB 0 50", "dsB 0 100"}));
    // The handler is told the brightness that was written, not the slider's position: the first
    // report is 1 for position 0.
    EXPECT_EQ(reported, (std::vector<std::pair<std::string, std::uint32_t>>{{"DisB", 1}, {"DisB", 50}, {"DisB", 100}}));
    // The callback writes into reported, which is declared after the unit and so destroyed before
    // it. Taking the callback out here keeps the handler from calling into a dead vector.
    handler.setPropertyChangedCallback(nullptr);
}

TEST(SectionPreferencePanels, TheS5ReadsTheDisplayFirstAndTurnsTheSwitchOnOnlyForAMidiStart) {
    S5Unit s5;
    s5.unit.setValue(kOnState, 100);
    s5.unit.setDisplayBrightness(100);
    s5.unit.setStartsInMidiMode(true);
    s5.attach(true);
    ASSERT_TRUE(s5.panel);
    // The off-state was not set on the server. It is answered with 0 by SectionUnit, so this read
    // does not wait for the time-out.
    EXPECT_EQ(s5.takeRequests(), (std::vector<std::string>{"dgB 0", "Vgu LED1", "Vgu LED0", "Dgs"}));
    EXPECT_TRUE(s5.allEnabled(true));
    EXPECT_EQ(switchAt(*s5.panel), 1);
    s5.unit.setStartsInMidiMode(false);
    // Must also turn the switch off again: a refresh that reacted to a MIDI start alone would
    // leave it at 1.
    s5.panel->updateRows();
    EXPECT_EQ(switchAt(*s5.panel), 0);
    s5.panel->refreshProperty(1, kStartMode);
    EXPECT_EQ(switchAt(*s5.panel), 1);
    s5.panel->refreshProperty(0, kStartMode);
    EXPECT_EQ(switchAt(*s5.panel), 0);
}

TEST(SectionPreferencePanels, TheS4MK2sFootswitchSendsItsModeAndKeepsTheChoiceThroughARefresh) {
    S4MK2Unit s4;
    s4.unit.setValue(PreferencePanel::kFootswitchModeCode, 0);
    s4.attach(true);
    ASSERT_TRUE(s4.panel);
    EXPECT_EQ(s4.takeRequests(), (std::vector<std::string>{"Vgu LED1", "Vgu LED0", "Dgs"})) << "no footswitch read";
    auto& menu = dynamic_cast<QWL::ButtonMenu&>(*s4.panel->rowWidget(PreferencePanel::kFootswitchModeCode));
    // Chooses 'Ring', item 1, which is sent as FSMd 1. The server's value stays at 0, so a refresh
    // that followed the unit would put the menu back to 'Tip'.
    menu.getMenu()->items[1].action();
    s4.panel->updateRows();
    s4.panel->refreshProperty(0, PreferencePanel::kFootswitchModeCode);
    EXPECT_EQ(menu.getText(), "Ring");
    menu.getMenu()->items[0].action();
    // The menu has modes 0 and 1. A 2 sends nothing and leaves the menu alone, so the list below
    // ends with the write of 0.
    s4.panel->onFootswitchModeChosen(2);
    // The three reads between the two writes come from updateRows, and again none of them asks for
    // the footswitch.
    EXPECT_EQ(s4.takeRequests(), (std::vector<std::string>{"Vsu FSMd 1", "Vgu LED1", "Vgu LED0", "Dgs", "Vsu FSMd 0"}));
    EXPECT_EQ(menu.getText(), "Tip");
}

TEST(SectionPreferencePanels, EachKindShowsItsOwnNotificationsAndIgnoresTheRest) {
    S2MK2Unit s2(true);
    ASSERT_TRUE(s2.panel);
    s2.panel->refreshProperty(66, kOnState);
    s2.panel->refreshProperty(44, kOffState);
    s2.panel->refreshProperty(1, kStartMode);
    // rowsOf gives ids and texts but no slider positions or switch state, so those are compared
    // one by one below.
    const std::vector<std::string> before = rowsOf(*s2.panel);
    s2.panel->refreshProperty(50, kDisplay);
    s2.panel->refreshProperty(1, PreferencePanel::kFootswitchModeCode);
    EXPECT_EQ(rowsOf(*s2.panel), before);
    EXPECT_EQ(sliderAt(*s2.panel, kOnState), 66);
    EXPECT_EQ(sliderAt(*s2.panel, kOffState), 44);
    EXPECT_EQ(switchAt(*s2.panel), 1);
    // On-state, off-state and start mode, as the panel was built. The five notifications added no
    // request, so a value that came from the unit is neither written back nor read again.
    EXPECT_TRUE(s2.takeRequests().size() == 3u) << "the construction's reads only";
}

TEST(SectionPreferencePanels, ClosingThePreferencesStoresTheSettingsOfAFocusedS5OrS8Only) {
    S5Unit s5(true);
    S8Unit s8(true);
    S2MK2Unit s2(true);
    ASSERT_TRUE(s5.panel && s8.panel && s2.panel);
    // Empties the three lists of the construction's reads, so that whatever follows was sent by
    // the closing.
    s5.takeRequests();
    s8.takeRequests();
    s2.takeRequests();
    s5.panel->onPreferencesClosed();
    s8.panel->onPreferencesClosed();
    s2.panel->onPreferencesClosed();
    EXPECT_EQ(s5.takeRequests(), std::vector<std::string>{"Ds@"});
    EXPECT_EQ(s8.takeRequests(), std::vector<std::string>{"Ds@"});
    // The S2 MK2 is connected and has the focus too, so it is its family that makes the difference
    // here.
    EXPECT_TRUE(s2.takeRequests().empty());
    // The same S5 stored its settings a moment ago. Once its model is no longer connected, closing
    // sends nothing, so the state is looked at on each closing and not kept from the construction.
    s5.unit.model().setConnected(false);
    s5.panel->onPreferencesClosed();
    EXPECT_TRUE(s5.takeRequests().empty());
}

} // namespace OV::SectionPanelTesting
