// The Brakka Controller's preference panel against a recording hardware server: the rows it builds, what a moved
// slider sends to the unit and reports to the editor, how the unit's values move the sliders, and the rows disabled
// without a unit.

#include "GrooveBoxPanelTestSupport.h"

#include "BrakkaMK1/BrakkaPreferencePanel.h"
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
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace OV {
namespace BrakkaPanelTesting {

namespace Codes = QHL2::Codes;
namespace FourCC = QHL2::FourCC;

// The unit's values: brightness 127, contrasts 0.25 and 0.75, pad sensitivity 0.4.
class BrakkaPanel
    : public PictureTesting::GrooveBoxPanelTest<BrakkaModelBase, QHL2::BrakkaMK1::Controller, BrakkaPreferencePanel> {
protected:
    // Returns true only for the three queries it answers. Contrast depends on the screen, 0 for
    // the left and 1 for the right, while any GetValueF gets 0.4 whatever its subject.
    bool answer(QHL2::Message& message) override {
        // Read for all messages, but used as a screen number only for the contrast.
        const std::uint32_t screen = message.word(QHL2::WordFrame::kSubjectOffset);
        if (message.code() == Codes::GetDisplayBrightness)
            message.setWord(QHL2::WordFrame::kValueOffset, 127);
        else if (message.code() == Codes::GetDisplayContrast)
            message.setFloat(QHL2::WordFrame::kValueOffset, screen == 0 ? 0.25f : 0.75f);
        else if (message.code() == Codes::GetValueF)
            message.setFloat(QHL2::WordFrame::kValueOffset, 0.4f);
        else
            return false;
        return true;
    }
};

TEST_F(BrakkaPanel, BuildsItsRowsAndShowsTheUnitsValues) {
    std::vector<std::string> captions;
    for (const auto& widget : panel->rowWidgets())
        if (const auto* label = dynamic_cast<const QWL::Label*>(widget.get()))
            captions.push_back(label->getText());
    // The headings "Pads" and "Display" are labels like the row captions and therefore appear in
    // the same list.
    EXPECT_EQ(captions, (std::vector<std::string>{"Pads", "Sensitivity", "Display", "Brightness", "Contrast left",
                                                  "Contrast right"}));
    EXPECT_EQ(slider(BrakkaModelBase::kPadSensitivityCode).getPosition(), 40);
    // The unit's brightness runs to 127 and the slider to 100, so the unit's full value shows at
    // the slider's end.
    EXPECT_EQ(slider(BrakkaModelBase::kBrightnessCode).getPosition(), 100);
    EXPECT_EQ(slider(BrakkaModelBase::kLeftContrastCode).getPosition(), 25);
    EXPECT_EQ(slider(BrakkaModelBase::kRightContrastCode).getPosition(), 75);
    for (const auto& widget : panel->rowWidgets())
        EXPECT_TRUE(widget->isEffectivelyEnabled());
    EXPECT_TRUE(reported.empty()) << "showing the unit's values calls no row back";
}

TEST_F(BrakkaPanel, TheBrightnessGoesToScreen0In127thsAndIsReported) {
    // The slider shows the unit's 127 at 100 already.
    move(BrakkaModelBase::kBrightnessCode, 0);
    // Comes after the move to 0: from its starting place at 100 the slider would not have moved at
    // all.
    move(BrakkaModelBase::kBrightnessCode, 100);
    move(BrakkaModelBase::kBrightnessCode, 50);
    // Each pair is the screen and the value. Position 50 gives 50 * 127 / 100 = 63.5, which is cut
    // to 63 and not rounded up.
    EXPECT_EQ(settings(Codes::SetDisplayBrightness), (Words{{0, 0}, {0, 127}, {0, 63}}));
    ASSERT_EQ(reported.size(), 3u);
    // The report carries the unit's value, 127, and not the slider's position of 100.
    EXPECT_EQ(reported[1].key, BrakkaModelBase::kBrightnessCode);
    EXPECT_EQ(reported[1].value, 127u);
    EXPECT_EQ(reported[2].value, 63u);
}

TEST_F(BrakkaPanel, TheRightContrastGoesToScreen1AndIsReportedAsDisDAlone) {
    move(BrakkaModelBase::kRightContrastCode, 30);
    // The message carries the float as its bit pattern, so the expected word is the pattern of
    // 0.3f and must match exactly.
    EXPECT_EQ(settings(Codes::SetDisplayContrast), (Words{{1, std::bit_cast<std::uint32_t>(0.3f)}}));
    // One move must give one report, under the right contrast's own key.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].key, BrakkaModelBase::kRightContrastCode);
    EXPECT_FLOAT_EQ(reported[0].floatValue(), 0.3f);
}

// A device value is kept to the slider's range before it becomes a position.
TEST_F(BrakkaPanel, TheUnitsValuesMoveTheSlidersWithinTheirRanges) {
    // The value is the raw word as a report delivers it; for sensitivity and contrast it holds the
    // bits of a float.
    struct Case {
        std::uint32_t code;
        std::uint32_t value;
        std::int32_t position;
    };
    const auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    // Brightness is scaled by 100 / 127 and cut: 64 gives 50.39 and so 50, 1 gives 0.79 and so 0.
    // The float values are rounded instead: 0.125 gives 12.5 and so 13. Values outside the range
    // stop at its ends, with 0xFFFFFFFF at 100 and -5 at 0, and a NaN ends at 0.
    const Case cases[] = {
        {BrakkaModelBase::kBrightnessCode, 127, 100},
        {BrakkaModelBase::kBrightnessCode, 64, 50},
        {BrakkaModelBase::kBrightnessCode, 1, 0},
        {BrakkaModelBase::kBrightnessCode, 0xFFFFFFFFu, 100},
        {BrakkaModelBase::kPadSensitivityCode, bits(0.5f), 50},
        {BrakkaModelBase::kPadSensitivityCode, bits(1.0f), 100},
        {BrakkaModelBase::kPadSensitivityCode, bits(0.0f), 0},
        {BrakkaModelBase::kLeftContrastCode, bits(-5.0f), 0},
        {BrakkaModelBase::kLeftContrastCode, bits(7.0f), 100},
        {BrakkaModelBase::kRightContrastCode, bits(std::numeric_limits<float>::quiet_NaN()), 0},
        {BrakkaModelBase::kRightContrastCode, bits(0.125f), 13},
    };
    for (const Case& c : cases) {
        // Puts the slider where no case ends, without calling back, so that each case has to move
        // it.
        slider(c.code).setPosition(77, false);
        panel->refreshProperty(c.value, c.code);
        EXPECT_EQ(slider(c.code).getPosition(), c.position) << std::hex << c.code << " " << c.value;
    }
    // A code that none of the cases uses: it must pass without a report.
    panel->refreshProperty(bits(0.9f), QHL2::makeFourCC('L', 'E', 'D', '1'));
    EXPECT_TRUE(reported.empty());
    EXPECT_TRUE(settings(Codes::SetDisplayBrightness).empty()) << "moved without calling back";
}

TEST_F(BrakkaPanel, WithoutAUnitEveryRowIsDisabledAndKeepsItsPosition) {
    // The rows change only with the updateRows() that follows. It disables them but leaves each
    // slider at the last value read from the unit.
    model.setConnected(false);
    panel->updateRows();
    for (const auto& widget : panel->rowWidgets())
        EXPECT_FALSE(widget->isEffectivelyEnabled());
    EXPECT_EQ(slider(BrakkaModelBase::kBrightnessCode).getPosition(), 100);
    // If it were taken, 10 would move the slider to 7, so the unchanged 100 shows that it was
    // dropped.
    panel->refreshProperty(10, BrakkaModelBase::kBrightnessCode);
    EXPECT_EQ(slider(BrakkaModelBase::kBrightnessCode).getPosition(), 100) << "no unit: ignored";
}

} // namespace BrakkaPanelTesting
} // namespace OV
