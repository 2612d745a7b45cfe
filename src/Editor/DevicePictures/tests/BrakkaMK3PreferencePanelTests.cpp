// The Brakka Controller MK3's preference panel against a recording hardware server: the rows it builds, the unit's
// values shown (the LED brightness on its 1 to 100 scale), what a moved slider and a chosen pedal mode send, the
// calibration row that follows the pedal mode, and the rows disabled without a unit.

#include "GrooveBoxPanelTestSupport.h"

#include "BrakkaMK3/BrakkaMK3PreferencePanel.h"
#include "OV/QHL2/Message.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/Models/Brakka.h"
#include "OV/QWL/BrightSlider.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Menu.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace OV {
namespace BrakkaMK3PanelTesting {

namespace Codes = QHL2::Codes;
using Model = BrakkaMK3StandardModelBase;
using Panel = BrakkaMK3PreferencePanel<BrakkaMK3StandardController>;

// The unit answers its LED brightness, pad sensitivity, screen brightness and pedal mode as the test sets them.
class BrakkaMK3Panel : public PictureTesting::GrooveBoxPanelTest<Model, QHL2::BrakkaMK3::Controller, Panel> {
protected:
    // Returns true for a query answered here and false for every other message. Message code and
    // subject are tested together, since the LEDs and the pedal mode are read with the same code
    // and differ only in the subject.
    bool answer(QHL2::Message& message) override {
        const std::uint32_t subject = message.word(QHL2::WordFrame::kSubjectOffset);
        if (message.code() == Codes::GetValueU && subject == Model::kLedBrightnessCode)
            message.setWord(QHL2::WordFrame::kValueOffset, leds.load());
        else if (message.code() == Codes::GetValueU && subject == Model::kPedalModeCode)
            message.setWord(QHL2::WordFrame::kValueOffset, pedalMode.load());
        else if (message.code() == Codes::GetValueF && subject == Model::kPadSensitivityCode)
            message.setFloat(QHL2::WordFrame::kValueOffset, sensitivity.load());
        else if (message.code() == Codes::GetDisplayBrightness)
            message.setWord(QHL2::WordFrame::kValueOffset, 60);
        else
            return false;
        return true;
    }

    // The widget is found by the pedal mode's property code, and the reference cast throws if that
    // row holds something else.
    QWL::ButtonMenu& pedalMenu() { return dynamic_cast<QWL::ButtonMenu&>(*panel->rowWidget(Model::kPedalModeCode)); }
    bool calibrationShown() { return panel->calibrationRow()->isActive(); }
    // The unit's report of a value that the panel set, as the main window hands it on.
    void reportBack() {
        // Replays what the panel reported, with the value as first argument and the key as second.
        // The loop depends on refreshProperty() reporting nothing itself, as an entry added to the
        // list meanwhile could invalidate the iteration.
        for (const QHL2::TemplateProperty& property : reported)
            panel->refreshProperty(property.value, property.key);
        // Emptied so that the next call replays only what was reported since.
        reported.clear();
    }

    // Atomic, so that a test may change a value while answer() reads it on another thread. The
    // defaults give the first picture of the panel: LED slider at 49, "Continuous (tip)" and
    // sensitivity at 50.
    std::atomic<std::uint32_t> leds{50};
    std::atomic<std::uint32_t> pedalMode{1};
    std::atomic<float> sensitivity{0.5f};
};

TEST_F(BrakkaMK3Panel, BuildsItsRowsAndShowsTheUnitsValues) {
    std::vector<std::string> captions;
    for (const auto& widget : panel->rowWidgets())
        if (const auto* label = dynamic_cast<const QWL::Label*>(widget.get()))
            captions.push_back(label->getText());
    // "Brightness" comes twice, once below "LEDs" and once below "Display", so a caption alone
    // does not identify a row. The last label has an empty text.
    EXPECT_EQ(captions, (std::vector<std::string>{"Pads", "Sensitivity", "LEDs", "Brightness", "Display", "Brightness",
                                                  "Pedal", "Pedal Mode", ""}));
    EXPECT_EQ(slider(Model::kPadSensitivityCode).getPosition(), 50);
    // The unit's 50 appears as 49 because its scale starts at 1, while the slider starts at 0.
    EXPECT_EQ(slider(Model::kLedBrightnessCode).getPosition(), 49);
    EXPECT_EQ(slider(Model::kBrightnessCode).getPosition(), 60);
    EXPECT_EQ(pedalMenu().getText(), "Continuous (tip)");
    EXPECT_TRUE(calibrationShown());
    for (const auto& widget : panel->rowWidgets())
        EXPECT_TRUE(widget->isEffectivelyEnabled());
    EXPECT_TRUE(reported.empty()) << "showing the unit's values calls no row back";
}

TEST_F(BrakkaMK3Panel, TheUnitsLedBrightnessAndPadSensitivityMoveTheirSliders) {
    struct LedCase {
        std::uint32_t value;
        std::int32_t position;
    };
    // The positions fit (value - 1) * 100 / 99, rounded to nearest and kept at 0 or above: 50
    // gives 49.49 and so 49, 51 gives 50.5 and so 51, 2 gives 1.01 and so 1. The value 0 lies
    // below the scale and lands on 0 like 1 does.
    for (const LedCase& c : {LedCase{0, 0}, {1, 0}, {2, 1}, {50, 49}, {51, 51}, {99, 99}, {100, 100}}) {
        leds = c.value;
        panel->updateRows();
        EXPECT_EQ(slider(Model::kLedBrightnessCode).getPosition(), c.position) << "read " << c.value;
        // Moves the slider away without calling back. No case ends at 77, so the next check passes
        // only if the report really moved it; value read and value reported must give the same
        // position.
        slider(Model::kLedBrightnessCode).setPosition(77, false);
        panel->refreshProperty(c.value, Model::kLedBrightnessCode);
        EXPECT_EQ(slider(Model::kLedBrightnessCode).getPosition(), c.position) << "reported " << c.value;
    }
    struct PadCase {
        float value;
        std::int32_t position;
    };
    // The sensitivity is a fraction of 1 shown in hundredths and rounded: 0.125 gives 12.5 and so
    // 13.
    for (const PadCase& c : {PadCase{0.5f, 50}, {0.125f, 13}, {1.0f, 100}}) {
        sensitivity = c.value;
        panel->updateRows();
        EXPECT_EQ(slider(Model::kPadSensitivityCode).getPosition(), c.position) << c.value;
    }
    EXPECT_TRUE(reported.empty());
}

TEST_F(BrakkaMK3Panel, AMovedLedSliderSendsItsPositionUnscaled) {
    move(Model::kLedBrightnessCode, 50);
    // The scale applies to showing only. Position 50 goes out as 50, whereas a 50 read from the
    // unit is shown at 49.
    EXPECT_EQ(settings(Codes::SetValueU), (Words{{Model::kLedBrightnessCode, 50}}));
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].key, Model::kLedBrightnessCode);
    EXPECT_EQ(reported[0].value, 50u);
}

TEST_F(BrakkaMK3Panel, ThePedalModeSwitchesTheCalibrationRowOnceItsReportCameBack) {
    // The menu counts its items from 0 and the unit its modes from 1, so item 2 is sent as mode 3
    // and item 1 as mode 2.
    panel->onPedalModeChosen(2);
    EXPECT_EQ(settings(Codes::SetValueU), (Words{{Model::kPedalModeCode, 3}}));
    EXPECT_TRUE(calibrationShown()) << "nothing changes before the report";
    // Only now do the menu text and the calibration row follow. Mode 3 is the one of the three
    // that hides the row.
    reportBack();
    EXPECT_EQ(pedalMenu().getText(), "Switch");
    EXPECT_FALSE(calibrationShown());
    panel->onPedalModeChosen(1);
    // The list of settings grows over the test, so the first choice is still in front of the
    // second.
    EXPECT_EQ(settings(Codes::SetValueU), (Words{{Model::kPedalModeCode, 3}, {Model::kPedalModeCode, 2}}));
    reportBack();
    EXPECT_EQ(pedalMenu().getText(), "Continuous (ring)");
    EXPECT_TRUE(calibrationShown());
}

// An unanswered query gives 0; 0 and 4 have no text of their own.
TEST_F(BrakkaMK3Panel, APedalModeOutsideOneToThreeKeepsTheMenuTextAndShowsTheCalibration) {
    // Starts from mode 3, which shows "Switch" and hides the calibration row. The first odd mode
    // must then bring the row back while the text stays, which tells the two effects apart.
    panel->refreshProperty(3, Model::kPedalModeCode);
    for (std::uint32_t mode : {0u, 4u, 0xFFFFFFFFu}) {
        panel->refreshProperty(mode, Model::kPedalModeCode);
        EXPECT_EQ(pedalMenu().getText(), "Switch") << mode;
        EXPECT_TRUE(calibrationShown()) << mode;
    }
    // The same for a value that the panel asks for itself instead of being told.
    pedalMode = 0;
    panel->updateRows();
    EXPECT_TRUE(calibrationShown());
}

TEST_F(BrakkaMK3Panel, ReportsOfOtherCodesChangeNothing) {
    // 77 is no position that the unit's values gave, so a report taken by mistake would show as a
    // move.
    slider(Model::kLedBrightnessCode).setPosition(77, false);
    for (std::uint32_t code : {QHL2::makeFourCC('L', 'E', 'D', '0'), QHL2::makeFourCC('D', 'i', 's', 'C'),
                               QHL2::makeFourCC('F', 'S', 'M', 'd')})
        panel->refreshProperty(10, code);
    EXPECT_EQ(slider(Model::kLedBrightnessCode).getPosition(), 77);
    EXPECT_EQ(pedalMenu().getText(), "Continuous (tip)");
    EXPECT_TRUE(reported.empty());
}

TEST_F(BrakkaMK3Panel, WithoutAUnitEveryRowIsDisabledAndReportsAreIgnored) {
    // updateRows() has to follow, as it is what carries the lost connection over to the rows.
    model.setConnected(false);
    panel->updateRows();
    for (const auto& widget : panel->rowWidgets())
        EXPECT_FALSE(widget->isEffectivelyEnabled());
    // Mode 3 would hide the calibration row if it were taken, so the row still being shown proves
    // that the report was dropped.
    panel->refreshProperty(3, Model::kPedalModeCode);
    EXPECT_TRUE(calibrationShown()) << "no unit: ignored";
    // Closing the preferences without a unit must not ask for its settings to be stored. The count
    // is read only after flush().
    panel->onPreferencesClosed();
    flush();
    EXPECT_EQ(server.countOf(Codes::StoreDeviceSettings), 0u);
}

} // namespace BrakkaMK3PanelTesting
} // namespace OV
