// The three-section navigation strip: the sections of a width, positions outside it, a drag across it through the
// pane, and the input it ignores.

#include "PictureTestSupport.h"

#include "OV/DevicePictures/NavigationWidget.h"
#include "OV/Editor/WidgetPropertyNames.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OV {
namespace {

using PictureTesting::Stage;

// A strip of the width on a pane, recording its signals.
struct Strip {
    explicit Strip(std::int32_t width) {
        auto root = std::make_shared<QWL::Bar>();
        root->initBar(QWL::kDirectionTopToBottom, nullptr);
        // Minimum and maximum are the same, so the layout cannot stretch the strip across the 400
        // wide stage; the tests' positions count on the exact width.
        strip->setMinimumSize({width, 20});
        strip->setMaximumSize({width, 20});
        strip->setSize({width, 20});
        root->addChild(strip, "WidgetNavi");
        stage.emplace(root, QWL::Size{400, 60});
        stage->settle();
        // Connected after the layout has settled, so only later signals are recorded. The lambda
        // keeps this, so a Strip has to stay where it was built.
        strip->sectionSignal.connect([this](std::uint32_t section) { emitted.push_back(section); });
    }
    // "unset" keeps a property that was never written apart from one written as "false".
    std::string property(GP::InternedString name) const {
        const std::string* value = strip->findProperty(name);
        return value != nullptr ? *value : "unset";
    }
    // Turns an x within the strip into a position on the pane, halfway down the strip's height of
    // 20.
    QWL::Point at(std::int32_t x) const {
        const QWL::Rect r = strip->getAbsoluteRect();
        return {r.left + x, r.top + 10};
    }

    std::shared_ptr<ThreeEqualSectionsNavigationWidget> strip = std::make_shared<ThreeEqualSectionsNavigationWidget>();
    // Optional because the stage needs the root bar, which the constructor body builds first.
    std::optional<Stage> stage;
    std::vector<std::uint32_t> emitted;
};

} // namespace

TEST(NavigationStrip, AWidthIsCutIntoThreeEqualSectionsAndPositionsOutsideAreClamped) {
    struct Case {
        std::int32_t width;
        std::int32_t x;
        std::uint32_t section;
    };
    // 300 divides evenly, with borders at 100 and 200. 100 does not: its sections are 0 to 32, 33
    // to 66 and 67 to 99, so the middle one is a pixel wider. The last three cases lie outside the
    // strip, the final one just past its right edge.
    const Case cases[] = {
        {300, 0, 0},  {300, 99, 0}, {300, 100, 1}, {300, 199, 1}, {300, 200, 2}, {300, 299, 2}, {100, 32, 0},
        {100, 33, 1}, {100, 66, 1}, {100, 67, 2},  {100, 99, 2},  {300, -40, 0}, {300, 500, 2}, {100, 100, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " at " + std::to_string(c.x));
        Strip strip(c.width);
        // Start from another section so that every case changes it.
        strip.strip->setSection(c.section == 1 ? 0 : 1);
        // Drops anything the preparation emitted, so that exactly one signal is expected from
        // selectAt.
        strip.emitted.clear();
        strip.strip->selectAt({c.x, 5});
        EXPECT_EQ(strip.strip->getSection(), c.section);
        EXPECT_EQ(strip.emitted, (std::vector<std::uint32_t>{c.section}));
        EXPECT_EQ(strip.property(WidgetPropertyNames::isMiddle), c.section == 1 ? "true" : "false");
        EXPECT_EQ(strip.property(WidgetPropertyNames::isRight), c.section == 2 ? "true" : "false");
    }
}

TEST(NavigationStrip, ADragFromTheLeftEmitsEachSectionItEntersOnceAndNothingOnRelease) {
    Strip strip(300);
    EXPECT_EQ(strip.property(WidgetPropertyNames::mouseInput), "true");
    EXPECT_EQ(strip.property(WidgetPropertyNames::isMiddle), "unset") << "before the first change";
    Stage& stage = *strip.stage;
    stage.press(strip.at(10));
    EXPECT_TRUE(strip.strip->isDragging());
    EXPECT_TRUE(strip.emitted.empty()) << "the press lands in the current section";
    // 50 is still in section 0. Then 150 enters section 1, 160 stays there and 250 enters section
    // 2, which gives the two signals 1 and 2.
    stage.dragTo(strip.at(50));
    stage.dragTo(strip.at(150));
    stage.dragTo(strip.at(160));
    stage.dragTo(strip.at(250));
    stage.release(strip.at(250));
    EXPECT_EQ(strip.emitted, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_FALSE(strip.strip->isDragging());

    // A click in the current section emits nothing; moves without the button change nothing.
    stage.click(strip.at(280));
    stage.move(strip.at(20));
    EXPECT_EQ(strip.emitted, (std::vector<std::uint32_t>{1, 2}));
}

TEST(NavigationStrip, ChoosingASectionInCodeShowsItWithoutASignalAndForcedShowsItAgain) {
    Strip strip(300);
    // 0 is the section a new strip starts with.
    strip.strip->selectSection(0, false);
    EXPECT_EQ(strip.property(WidgetPropertyNames::isRight), "unset") << "the stored section, not forced: nothing";
    strip.strip->selectSection(0, true);
    EXPECT_EQ(strip.property(WidgetPropertyNames::isMiddle), "false") << "forced: shown again";
    // Not forced, but a real change, so the properties are written; the signal stays silent all
    // the same.
    strip.strip->selectSection(2, false);
    EXPECT_EQ(strip.strip->getSection(), 2u);
    EXPECT_EQ(strip.property(WidgetPropertyNames::isRight), "true");
    EXPECT_EQ(strip.property(WidgetPropertyNames::isMiddle), "false");
    EXPECT_TRUE(strip.emitted.empty());
}

TEST(NavigationStrip, AReleaseWithoutAPressAndAStripOfWidthZeroChangeNothing) {
    Strip strip(300);
    UIA::MouseEventData release{250, 5, 0, 1, UIA::kMouseRelease};
    // Given to the widget directly, without a press before it. At x 250 the strip would go to
    // section 2 if it acted on the event.
    strip.strip->onPointer(QWL::kWidgetReleaseCode + 1, &release);
    strip.strip->onPointer(QWL::kWidgetDragMoveCode + 1, &release);
    EXPECT_TRUE(strip.emitted.empty());
    EXPECT_EQ(strip.strip->getSection(), 0u);

    ThreeEqualSectionsNavigationWidget empty;
    empty.setMinimumSize({0, 0});
    empty.setSize({0, 0});
    // The rest only means something if the strip really has no width, so the test stops here
    // otherwise.
    ASSERT_EQ(empty.getSize().width, 0);
    std::vector<std::uint32_t> emitted;
    empty.sectionSignal.connect([&](std::uint32_t section) { emitted.push_back(section); });
    UIA::MouseEventData press{200, 5, 0, 1, UIA::kMousePress};
    empty.onPointer(QWL::kWidgetPressCode + 1, &press);
    // Without a width there are no thirds to choose from: 200 must not be clamped into the last
    // section as it would be on a wider strip.
    empty.selectAt({200, 5});
    EXPECT_TRUE(emitted.empty());
    EXPECT_EQ(empty.getSection(), 0u);
    // The properties are not written either, so the strip stays as it was before any change.
    EXPECT_EQ(empty.findProperty(WidgetPropertyNames::isRight), nullptr);
}

} // namespace OV
