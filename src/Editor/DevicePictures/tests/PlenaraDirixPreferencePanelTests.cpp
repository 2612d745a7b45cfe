// The keyboard's preference panel over a unit attached to the recording server: its fourteen rows in order with their
// ids, texts and device property codes, the seven rows it keeps, what its switches write, and how the pedal mode
// decides whether the sustain pedal's own rows are active.

#include "PlenaraDirix/PlenaraDirixControllerPreferencePanel.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QWL/BrightSlider.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/Switcher.h"
#include "OV/TestSupport/AttachedFamilyUnit.h"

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
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text += char(code >> shift);
    return text;
}

std::string textOf(const QWL::Widget& widget) {
    if (const auto* label = dynamic_cast<const QWL::Label*>(&widget))
        return label->getText();
    if (const auto* button = dynamic_cast<const QWL::Button*>(&widget))
        return button->getText();
    if (const auto* switcher = dynamic_cast<const QWL::Switcher*>(&widget))
        return switcher->getText();
    return {};
}

class KeyboardPanel : public ::testing::Test {
protected:
    void SetUp() override {
        OV_ASSERT_SET_UP(unit.attach(true));
        // The keyboard's firmware facts, as the model reads them on connection: the pedal settings are there.
        unit.model().firmwareVersion.store(71);
        unit.model().hardwareRevision.store(3);
        // The focus as the application applies the service's focus event to the model.
        unit.model().focused.store(true);
        panel = std::make_shared<PlenaraDirixControllerPreferencePanel>(&unit.controller, &unit.model());
    }

    // One line per top-level row: its id, the texts of the row and its parts, and the code filed for a part of it.
    std::vector<std::string> rows() const {
        std::vector<std::string> lines;
        for (const auto& row : panel->getChildren()) {
            std::string line(row->getId().view());
            std::vector<const QWL::Widget*> parts{row.get()};
            for (const auto& part : row->getChildren())
                parts.push_back(part.get());
            for (const QWL::Widget* part : parts) {
                if (part != row.get())
                    line += " " + std::string(part->getId().view());
                if (const std::string text = textOf(*part); !text.empty())
                    line += " '" + text + "'";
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

    void choosePedalMode(size_t item) {
        auto& menu = dynamic_cast<QWL::ButtonMenu&>(*panel->rowWidget(K::kPedalMode));
        ASSERT_LT(item, menu.getMenu()->items.size());
        menu.getMenu()->items[item].action();
    }
    bool sustainRowsActive(bool active) const {
        for (const auto& row : {panel->sustainRecalibrateRow, panel->sustainInvertSwitch, panel->sustainSwapSwitch})
            if (row->isActive() != active)
                return false;
        return true;
    }

    QHL2::Testing::AttachedFamilyUnit<PlenaraDirixController> unit;
    std::shared_ptr<PlenaraDirixControllerPreferencePanel> panel;
};

TEST_F(KeyboardPanel, TheRowsComeInOrderWithTheirIdsTextsAndCodes) {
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
    EXPECT_EQ(panel->expressionInvertSwitch, children[5]);
    EXPECT_EQ(panel->expressionSwapSwitch, children[6]);
    EXPECT_EQ(panel->sustainHeader, children[7]);
    EXPECT_EQ(panel->sustainModeMenu, children[8]);
    EXPECT_EQ(panel->sustainRecalibrateRow, children[9]);
    EXPECT_EQ(panel->sustainInvertSwitch, children[10]);
    EXPECT_EQ(panel->sustainSwapSwitch, children[11]);
    EXPECT_FALSE(panel->hasExpressionPedalOptions || panel->hasPedalSwapOption || panel->hasSustainModeOption);
}

TEST_F(KeyboardPanel, EachSwitchAndSliderWritesItsPropertyToTheUnit) {
    dynamic_cast<QWL::Switcher&>(*panel->expressionInvertSwitch).setIndex(1, true);
    dynamic_cast<QWL::Switcher&>(*panel->sustainSwapSwitch).setIndex(1, true);
    dynamic_cast<QWL::Switcher&>(*panel->sustainSwapSwitch).setIndex(0, true);
    dynamic_cast<QWL::Slider&>(*panel->rowWidget(K::kOffBrightness)).setPosition(40, true);
    EXPECT_EQ(valueWrites(), (std::vector<std::string>{"Pdl2 1", "FS0P 1", "FS0P 0", "LED0 40"}));
}

TEST_F(KeyboardPanel, SwitchModeMakesTheSustainRowsInactive) {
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
    for (const Case c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        panel->hasSustainModeOption = c.option;
        if (c.readsContinuous)
            unit.setValue(K::kPedalMode, 1);
        else
            unit.clearValue(K::kPedalMode); // an unanswered read gives 0
        choosePedalMode(1);
        EXPECT_TRUE(sustainRowsActive(c.active)) << "option " << c.option << ", reads continuous " << c.readsContinuous;
    }
    EXPECT_EQ(valueWrites(), (std::vector<std::string>{"FS0C 1", "FS0C 1", "FS0C 1"}));
}

TEST_F(KeyboardPanel, TheRowsAreEnabledOnlyWhileTheUnitIsConnectedAndFocused) {
    for (const auto& row : panel->rowWidgets())
        EXPECT_TRUE(row->isEffectivelyEnabled());
    unit.model().focused.store(false);
    panel->updateRows();
    for (const auto& row : panel->rowWidgets())
        EXPECT_FALSE(row->isEffectivelyEnabled()) << "without the focus";
    unit.model().focused.store(true);
    unit.model().setConnected(false);
    panel->updateRows();
    for (const auto& row : panel->rowWidgets())
        EXPECT_FALSE(row->isEffectivelyEnabled());
}

} // namespace
} // namespace OV
