// The Brakka Controller MK2's preference panel against a recording hardware server: the rows it builds, what a moved
// slider sends to the unit and reports to the editor (the brightness unscaled), how the unit's values move the
// sliders within their ranges, the rows disabled without a unit, and the one 'Ds@' once the preferences closed.

#include "GrooveBoxPanelTestSupport.h"

#include "BrakkaMK1/BrakkaPreferencePanel.h"
#include "BrakkaMK2/BrakkaMK2PreferencePanel.h"
#include "OV/QHL2/MapHandler.h"
#include "OV/QHL2/Message.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/Models/Brakka.h"
#include "OV/QWL/BrightSlider.h"
#include "OV/QWL/Label.h"
#include "OV/TestSupport/IPCTestSupport.h"
#include "OV/TestSupport/TestHardwareServer.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace OV {
namespace BrakkaMK2PanelTesting {

namespace Codes = QHL2::Codes;
namespace FourCC = QHL2::FourCC;

// The unit's values: brightness 100, contrasts 0.25 and 0.75; 'PadS' is not answered.
class BrakkaMK2Panel : public PictureTesting::GrooveBoxPanelTest<BrakkaMK2ModelBase, QHL2::BrakkaMK2::Controller,
                                                                 BrakkaMK2PreferencePanel> {
protected:
    // Writes the reply into the request itself and returns true; false leaves the request
    // unanswered, which is what happens to the pad sensitivity. The subject word names the screen,
    // so contrast gives 0.25 for screen 0 and 0.75 for any other, while brightness is 100
    // whichever screen is asked.
    bool answer(QHL2::Message& message) override {
        const std::uint32_t screen = message.word(QHL2::WordFrame::kSubjectOffset);
        if (message.code() == Codes::GetDisplayBrightness)
            message.setWord(QHL2::WordFrame::kValueOffset, 100);
        else if (message.code() == Codes::GetDisplayContrast)
            message.setFloat(QHL2::WordFrame::kValueOffset, screen == 0 ? 0.25f : 0.75f);
        else
            return false;
        return true;
    }
};

TEST_F(BrakkaMK2Panel, BuildsItsRowsAndShowsTheUnitsValuesWithAnUnansweredSensitivityAs0) {
    std::vector<std::string> captions;
    // Picks the labels out of the rows and passes over the sliders. The comparison is exact, so
    // the headings "Pads" and "Display" and the order of the rows count too.
    for (const auto& widget : panel->rowWidgets())
        if (const auto* label = dynamic_cast<const QWL::Label*>(widget.get()))
            captions.push_back(label->getText());
    EXPECT_EQ(captions, (std::vector<std::string>{"Pads", "Sensitivity", "Display", "Brightness", "Contrast left",
                                                  "Contrast right"}));
    EXPECT_EQ(slider(BrakkaMK2ModelBase::kPadSensitivityCode).getPosition(), 0);
    EXPECT_EQ(slider(BrakkaMK2ModelBase::kBrightnessCode).getPosition(), 100) << "device 100: the last position";
    // Contrast arrives as a fraction and is shown in hundredths: 0.25 gives position 25 and 0.75
    // gives 75.
    EXPECT_EQ(slider(BrakkaMK2ModelBase::kLeftContrastCode).getPosition(), 25);
    EXPECT_EQ(slider(BrakkaMK2ModelBase::kRightContrastCode).getPosition(), 75);
    for (const auto& widget : panel->rowWidgets())
        EXPECT_TRUE(widget->isEffectivelyEnabled());
    EXPECT_TRUE(reported.empty()) << "showing the unit's values calls no row back";
}

TEST_F(BrakkaMK2Panel, TheBrightnessGoesToScreen0UnscaledAndIsReported) {
    move(BrakkaMK2ModelBase::kBrightnessCode, 37);
    // Each entry pairs the screen with the value sent. Position 37 goes out as the whole number
    // 37, not as 0.37.
    EXPECT_EQ(settings(Codes::SetDisplayBrightness), (Words{{0, 37}}));
    // An assertion that ends the test, since the next lines read the first entry.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].key, BrakkaMK2ModelBase::kBrightnessCode);
    EXPECT_EQ(reported[0].value, 37u);
}

TEST_F(BrakkaMK2Panel, TheRightContrastGoesToScreen1AndIsReportedAsDisDAlone) {
    move(BrakkaMK2ModelBase::kRightContrastCode, 30);
    // The position 30 becomes 0.3 and is compared bit by bit with the float sent to screen 1. The
    // reported value below is compared with the usual float tolerance instead.
    EXPECT_EQ(settings(Codes::SetDisplayContrast), (Words{{1, std::bit_cast<std::uint32_t>(0.3f)}}));
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].key, BrakkaMK2ModelBase::kRightContrastCode);
    EXPECT_FLOAT_EQ(reported[0].floatValue(), 0.3f);
}

// A reported brightness is a signed whole number, kept to 0 to 100 by the slider; no row action runs.
TEST_F(BrakkaMK2Panel, TheUnitsValuesMoveTheSlidersWithinTheirRanges) {
    struct Case {
        std::uint32_t code;
        std::uint32_t value;
        std::int32_t position;
    };
    const auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    // Values beyond the range stop at its ends: 150 and 2.0 both give 100. The bits of -5 would be
    // a huge number if read as unsigned and end at 100, so the expected 0 proves a signed reading.
    // 0.125 is 12.5 hundredths and rounds up to 13.
    const Case cases[] = {
        {BrakkaMK2ModelBase::kBrightnessCode, 150, 100},
        {BrakkaMK2ModelBase::kBrightnessCode, std::bit_cast<std::uint32_t>(std::int32_t{-5}), 0},
        {BrakkaMK2ModelBase::kBrightnessCode, 37, 37},
        {BrakkaMK2ModelBase::kPadSensitivityCode, bits(0.5f), 50},
        {BrakkaMK2ModelBase::kLeftContrastCode, bits(0.125f), 13},
        {BrakkaMK2ModelBase::kRightContrastCode, bits(2.0f), 100},
    };
    for (const Case& c : cases) {
        // No case expects 77, so a refresh that leaves the slider alone cannot pass by chance.
        slider(c.code).setPosition(77, false);
        panel->refreshProperty(c.value, c.code);
        EXPECT_EQ(slider(c.code).getPosition(), c.position) << std::hex << c.code << " " << c.value;
    }
    // A code that belongs to none of the sliders; it must not lead to a report either.
    panel->refreshProperty(20, QHL2::makeFourCC('L', 'E', 'D', '1'));
    EXPECT_TRUE(reported.empty());
    EXPECT_TRUE(settings(Codes::SetDisplayBrightness).empty()) << "moved without calling back";
}

TEST_F(BrakkaMK2Panel, WithoutAUnitEveryRowIsDisabledKeepsItsPositionAndNothingIsStored) {
    // The rows take on the lost connection when updateRows runs. The brightness was 100 from the
    // start, so the later refresh to 10 would show if it were not ignored.
    model.setConnected(false);
    panel->updateRows();
    for (const auto& widget : panel->rowWidgets())
        EXPECT_FALSE(widget->isEffectivelyEnabled());
    EXPECT_EQ(slider(BrakkaMK2ModelBase::kBrightnessCode).getPosition(), 100);
    panel->refreshProperty(10, BrakkaMK2ModelBase::kBrightnessCode);
    EXPECT_EQ(slider(BrakkaMK2ModelBase::kBrightnessCode).getPosition(), 100) << "no unit: ignored";
    panel->onPreferencesClosed();
    // Comes before the count, because 0 would prove little while a message could still be on its
    // way.
    flush();
    EXPECT_EQ(server.countOf(Codes::StoreDeviceSettings), 0u);
}

// Compares two panels on the same server: closing this one adds a single store request, and
// closing the older controller's panel must leave the count at 1.
TEST_F(BrakkaMK2Panel, ClosingThePreferencesHasTheAttachedUnitStoreItsSettingsOnce) {
    panel->onPreferencesClosed();
    flush();
    EXPECT_EQ(server.countOf(Codes::StoreDeviceSettings), 1u);

    // The Brakka Controller's panel keeps the preferences' closing to itself.
    BrakkaModelBase mk1;
    auto proxy = std::make_unique<QHL2::BrakkaMK1::Controller>();
    // Without an attached controller the second panel could not send anything, and the unchanged
    // count would prove nothing.
    ASSERT_TRUE(proxy->attach("mk1", FourCC::EditorApplication, FourCC::MidiClient, nullptr));
    mk1.setController(std::move(proxy));
    mk1.setConnected(true);
    BrakkaPreferencePanel mk1Panel(&mk1, nullptr);
    mk1Panel.onPreferencesClosed();
    std::uint32_t version = 0;
    // Asks the server for an answer after the closing, so that a store request sent before it
    // would have arrived by the time the count is read.
    EXPECT_TRUE(mk1.getController()->getServiceVersion(version));
    EXPECT_EQ(server.countOf(Codes::StoreDeviceSettings), 1u);
}

} // namespace BrakkaMK2PanelTesting
} // namespace OV
