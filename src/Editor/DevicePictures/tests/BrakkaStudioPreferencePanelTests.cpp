// The Brakka Studio's preference panel against a recording hardware server: the rows it builds, the brightness
// fraction sent as 1 to 100, the touch sensitivity sent once its slider settled and left alone when the unit does
// not answer it, and the rows disabled without a unit.

#include "GrooveBoxPanelTestSupport.h"
#include "PictureTestSupport.h"

#include "BrakkaStudio/BrakkaStudioPreferencePanel.h"
#include "OV/DevicePictures/SliderWithLabel.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QHL2/Message.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/Models/Brakka.h"
#include "OV/QWL/BrightSlider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace OV {
namespace BrakkaStudioPanelTesting {

namespace Codes = QHL2::Codes;
using Model = BrakkaStudioModelBase;
using Panel = BrakkaStudioControllerPreferencePanel;

// The unit answers its touch sensitivity while the test lets it, and its screens' brightness.
class BrakkaStudioPanel : public PictureTesting::GrooveBoxPanelTest<Model, QHL2::BrakkaStudio::Controller, Panel> {
protected:
    // A true return means the value has been written into the message itself; a message that no
    // branch matches is left as it came. The touch value is loaded afresh for each read, so a test
    // can change it between two reads.
    bool answer(QHL2::Message& message) override {
        const std::uint32_t subject = message.word(QHL2::WordFrame::kSubjectOffset);
        if (message.code() == Codes::GetValueU && subject == Model::kTouchSensitivityCode) {
            message.setWord(QHL2::WordFrame::kValueOffset, touch.load());
            return true;
        }
        if (message.code() == Codes::GetValueF && subject == Model::kPadSensitivityCode) {
            message.setFloat(QHL2::WordFrame::kValueOffset, 0.25f);
            return true;
        }
        // The answered 50 lies on a scale from 1 to 100, (50 - 1) / 99 = 0.495 of the way, which
        // agrees with the slider position of 49 expected below.
        if (message.code() == Codes::GetDisplayBrightness) {
            message.setWord(QHL2::WordFrame::kValueOffset, 50);
            return true;
        }
        return false;
    }
    // Unanswered touch sensitivity: a reply without the value's word.
    std::uint32_t answerSize(const QHL2::Message& message) override {
        const bool touchRead = message.code() == Codes::GetValueU &&
                               message.word(QHL2::WordFrame::kSubjectOffset) == Model::kTouchSensitivityCode;
        // The condition groups as (touchRead && !touchAnswered), so size 0 goes to the touch
        // sensitivity's read alone; other messages keep one word even while touchAnswered is
        // false.
        return touchRead && !touchAnswered ? 0 : QHL2::WordFrame::kWordSize;
    }
    // The row must exist, since its pointer is dereferenced before the cast; a row of another kind
    // makes the reference cast throw std::bad_cast.
    SliderWithLabel& touchRow() {
        return dynamic_cast<SliderWithLabel&>(*panel->rowWidget(Model::kTouchSensitivityCode));
    }

    // Atomic, so that a test body may change both values even if answer() and answerSize() run on
    // another thread.
    std::atomic<std::uint32_t> touch{3};
    std::atomic<bool> touchAnswered{true};
};

TEST_F(BrakkaStudioPanel, BuildsItsRowsAndShowsTheUnitsValues) {
    EXPECT_EQ(touchRow().currentValue(), 3);
    EXPECT_EQ(slider(Model::kPadSensitivityCode).getPosition(), 25);
    EXPECT_EQ(slider(Model::kBrightnessCode).getPosition(), 49);
    for (const auto& widget : panel->rowWidgets())
        EXPECT_TRUE(widget->isEffectivelyEnabled());
    EXPECT_TRUE(reported.empty()) << "showing the unit's values calls no row back";

    touchAnswered = false;
    // 6 differs from the 3 that the unit holds, so a row refreshed in spite of the missing word
    // would show.
    touchRow().setValue(6);
    panel->updateRows();
    EXPECT_EQ(touchRow().currentValue(), 6) << "an unanswered read leaves the row";
}

TEST_F(BrakkaStudioPanel, TheBrightnessFractionGoesToScreen0AsOneToAHundred) {
    for (const std::int32_t position : {0, 50, 100})
        move(Model::kBrightnessCode, position);
    // Each pair is the screen and the value sent: position 0 becomes 1, not 0, while 50 and 100
    // keep their numbers.
    EXPECT_EQ(settings(Codes::SetDisplayBrightness), (Words{{0, 1}, {0, 50}, {0, 100}}));
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_EQ(reported[0].key, Model::kBrightnessCode);
    EXPECT_EQ(reported[0].value, 1u);
    EXPECT_EQ(reported[2].value, 100u);
}

TEST_F(BrakkaStudioPanel, TheTouchSensitivityIsSentOnceItsSliderSettled) {
    // Two values in a row before any timer call: the 4 must be dropped and the 5 alone sent.
    touchRow().onSliderValue(4);
    touchRow().onSliderValue(5);
    // The deadline bounds the wait, so a row that never settles fails the expectation below
    // instead of hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (touchRow().isPending() && std::chrono::steady_clock::now() < deadline) {
        touchRow().onTimer();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(settings(Codes::SetValueU), (Words{{Model::kTouchSensitivityCode, 5}}));
    panel->onAnyCapacitiveTouch(true);
    EXPECT_EQ(PictureTesting::property(*touchRow().valueLabel(), WidgetPropertyNames::ShowActive), "true");
}

TEST_F(BrakkaStudioPanel, WithoutAUnitEveryRowIsDisabledAndReportsAreIgnored) {
    model.setConnected(false);
    panel->updateRows();
    for (const auto& widget : panel->rowWidgets())
        EXPECT_FALSE(widget->isEffectivelyEnabled());
    // The 7 differs from the 3 read while the unit was connected, so a report that got through
    // would change the row.
    panel->refreshProperty(7, Model::kTouchSensitivityCode);
    EXPECT_EQ(touchRow().currentValue(), 3) << "no unit: ignored";
}

} // namespace BrakkaStudioPanelTesting
} // namespace OV
