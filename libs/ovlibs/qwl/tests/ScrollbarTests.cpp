// Scroll bars: layout of the three parts, dormant and hidden bars as the range changes, arrows with auto-repeat,
// the wheel, ensureVisible and the relayed signals; the animated scroll bar; the bright slider's fill.

#include "OV/QWL/BackgroundDrawingCanvas.h"
#include "OV/QWL/BrightSlider.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Grip.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/ScrollbarExt.h"
#include "OV/QWL/Slider.h"
#include "OV/TestSupport/StyleTestSupport.h"
#include "RangeTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace OV::QWL {
namespace {

using Testing::Log;
using Testing::mouse;
using Testing::Recorder;

// A scroll bar at (10, 10): 18 x 100 when vertical, 100 x 18 when horizontal. The arrows are 18 x 18, the slider
// between them 64 long.
template <class Bar> std::shared_ptr<Bar> makeScrollbar(bool horizontal, std::int32_t total, std::int32_t page) {
    // The bar is set up by initScrollbar after construction, so it must be called before the bar
    // goes into a tree.
    auto bar = std::make_shared<Bar>();
    bar->initScrollbar(horizontal, total, page, nullptr);
    return bar;
}

// Puts a bar of the given type into a RangeTree and records the positions it signals. The
// defaults, total 0 and page 1, describe a bar with nothing to scroll. The connected function
// holds the address of this object, so keep it in place and do not copy it.
template <class Bar = Scrollbar> struct ScrollTree : Testing::RangeTree<Bar> {
    explicit ScrollTree(bool horizontal = false, std::int32_t total = 0, std::int32_t page = 1)
        : Testing::RangeTree<Bar>(makeScrollbar<Bar>(horizontal, total, page),
                                  horizontal ? Size{100, 18} : Size{18, 100}),
          bar(this->control) {
        // Connected after the range is set, so positions starts empty and holds just what the test
        // itself causes. "this->" is needed because the base class depends on the template
        // parameter.
        bar->positionChanged.connect([this](std::int32_t p) { positions.push_back(p); });
        this->settle();
    }
    // The point (15, 15) lies inside the bar for both directions. The call names the base class
    // because this function hides the one it calls.
    void wheel(int axis) { Testing::RangeTree<Bar>::wheel(15, 15, axis); }
    // Which of dec, value and inc are active, as "dvi" with "-" for an inactive one.
    std::string parts() const {
        // Each part is asked for its own state. A hidden bar can therefore still answer "dvi", as
        // the cases with hiding show.
        std::string text;
        text += bar->getDecButton().isActive() ? 'd' : '-';
        text += bar->getSlider().isActive() ? 'v' : '-';
        text += bar->getIncButton().isActive() ? 'i' : '-';
        return text;
    }

    std::shared_ptr<Bar> bar;
    std::vector<std::int32_t> positions;
};

// Gives "x,y WxH" in the parent's coordinates: the dec button of a bar at (10, 10) is at "0,0".
std::string place(const Widget& w) {
    return std::to_string(w.getPosition().x) + "," + std::to_string(w.getPosition().y) + " " +
           std::to_string(w.getSize().width) + "x" + std::to_string(w.getSize().height);
}

TEST(ScrollbarTests, ThreePartsInARow) {
    Scrollbar bare;
    EXPECT_TRUE(bare.getTypeName().equals("Scrollbar"));
    // The value is an index into the children: dec is 0, value is 1 and inc is 2, so the slider
    // takes the space the arrows leave.
    EXPECT_EQ(bare.getFlex(), 1) << "the slider";
    EXPECT_FALSE(bare.isFocusable());
    EXPECT_FALSE(bare.getDecButton().isFocusable());
    EXPECT_FALSE(bare.getSlider().isFocusable());
    EXPECT_FALSE(bare.getIncButton().isFocusable());
    const char* ids[] = {"dec", "value", "inc"};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(bare.getChildren()[i]->getId().equals(ids[i]));

    // A length of 100 less two arrows of 18 leaves 64 for the slider. The thumb covers page /
    // total of it: 64 * 10 / 20 = 32.
    ScrollTree vertical(false, 20, 10);
    EXPECT_EQ(place(vertical.bar->getDecButton()), "0,0 18x18");
    EXPECT_EQ(place(vertical.bar->getSlider()), "0,18 18x64");
    EXPECT_EQ(place(vertical.bar->getIncButton()), "0,82 18x18");
    // At the smallest size the thumb is as long as an arrow, so three times 18 must fit.
    EXPECT_EQ(vertical.bar->getMinimumSize().height, 18 * 3) << "thumb, inc and dec";
    EXPECT_EQ(place(vertical.bar->getSlider().getThumb()), "0,0 18x32");

    ScrollTree horizontal(true, 20, 10);
    EXPECT_EQ(place(horizontal.bar->getSlider()), "18,0 64x18");
    EXPECT_EQ(horizontal.bar->getMinimumSize().width, 18 * 3);
    EXPECT_EQ(horizontal.bar->getSlider().getThumb().getDirection(), kGripHorizontal);
}

TEST(ScrollbarTests, DormantAndHiddenBarsFollowTheRange) {
    struct Step {
        std::int32_t total, page;
        const char* parts;
        bool active, dormant;
    };
    struct Case {
        const char* name;
        bool hide, dormant;
        std::vector<Step> steps;
    };
    // A bar is full when total is not greater than page: 10/10, 3/10 and 5/10 are full, 11/10 is
    // not. Dormancy switches the three parts off and leaves the bar itself active; hiding makes
    // the bar inactive and leaves its parts alone. With both flags set, the bar is hidden and also
    // counts as dormant, but its parts stay active.
    const std::vector<Case> cases{
        {"default flags", false, false, {{10, 10, "dvi", true, false}, {11, 10, "dvi", true, false}}},
        {"dormant when full",
         false,
         true,
         {{10, 10, "---", true, true}, {11, 10, "dvi", true, false}, {3, 10, "---", true, true}}},
        {"hidden when full",
         true,
         false,
         {{5, 10, "dvi", false, false}, {20, 10, "dvi", true, false}, {10, 10, "dvi", false, false}}},
        {"hiding wins over dormancy", true, true, {{5, 10, "dvi", false, true}, {20, 10, "dvi", true, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollTree tree(false, 20, 10);
        tree.bar->setHideWhenFull(c.hide);
        tree.bar->setDormantWhenFull(c.dormant);
        // The steps of a case run on one bar, so they also test the way back from full to
        // scrollable and the reverse.
        for (const Step& s : c.steps) {
            SCOPED_TRACE(std::to_string(s.total) + "/" + std::to_string(s.page));
            tree.bar->setRange(s.total, s.page);
            tree.settle();
            EXPECT_EQ(tree.parts(), s.parts);
            EXPECT_EQ(tree.bar->isActive(), s.active);
            EXPECT_EQ(tree.bar->isDormant(), s.dormant);
        }
    }
}

TEST(ScrollbarTests, AHiddenBarTakesNoSpaceInItsParent) {
    ScrollTree tree(false, 20, 10);
    auto column = std::make_shared<Bar>();
    column->initBar(kDirectionLeftToRight, nullptr);
    column->setSize({150, 50});
    auto content = Testing::TestWidget::make({40, 10});
    column->addChild(content, "content");
    column->addChild(tree.bar, "bar");
    // The content takes whatever width the bar leaves, so its width shows whether the bar still
    // has a place in the row.
    column->setFlexChild(content.get());
    tree.root->addChild(column, "column");
    // With 20 / 10 the bar is not full, so the flag alone hides nothing and the content gets 150 -
    // 18 = 132. The range 5 / 10 then frees the 18.
    tree.bar->setHideWhenFull(true);
    tree.settle();
    EXPECT_EQ(content->getSize().width, 150 - 18);
    tree.bar->setRange(5, 10);
    tree.settle();
    EXPECT_EQ(content->getSize().width, 150);
}

TEST(ScrollbarTests, ShowButtonsWaitsForTheNextUpdate) {
    struct Case {
        const char* name;
        std::function<void(ScrollTree<>&)> then;
    };
    // Each entry is one of the actions that bring the visibility of the arrows up to date. The
    // arrow case presses the inc button, which covers y 92 to 110 in the pane because the bar
    // starts at 10 and the button at 82.
    const std::vector<Case> cases{
        {"setRange", [](ScrollTree<>& t) { t.bar->setRange(30, 10); }},
        {"scrollBy", [](ScrollTree<>& t) { t.bar->scrollBy(1); }},
        {"wheel", [](ScrollTree<>& t) { t.wheel(1); }},
        {"arrow",
         [](ScrollTree<>& t) {
             t.press(15, 95);
             t.release(15, 95);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollTree tree(false, 20, 10);
        // The flag is stored without touching the buttons. Even a signalled setPosition and a
        // settled layout leave them active until one of the listed actions runs.
        tree.bar->setShowButtons(false);
        tree.bar->setPosition(5, true);
        tree.settle();
        EXPECT_EQ(tree.parts(), "dvi") << "setPosition does not update the visibility";
        c.then(tree);
        tree.settle();
        EXPECT_EQ(tree.parts(), "-v-");
    }
}

TEST(ScrollbarTests, EnsureVisibleScrollsAsLittleAsNeeded) {
    ScrollTree tree(false, 40, 10);
    // Set without a signal, so the start position does not show up in the list compared at the
    // end.
    tree.bar->setPosition(10, false);
    // With a page of 10, index 25 is the last visible one at 25 - 10 + 1 = 16. An index before the
    // page becomes its first one instead, so 5 gives position 5.
    tree.bar->ensureVisible(25);
    EXPECT_EQ(tree.bar->getPosition(), 16) << "25 becomes the last visible index";
    tree.bar->ensureVisible(20);
    EXPECT_EQ(tree.bar->getPosition(), 16) << "already visible";
    tree.bar->ensureVisible(5);
    EXPECT_EQ(tree.bar->getPosition(), 5);
    tree.bar->ensureVisible(-1);
    EXPECT_EQ(tree.bar->getPosition(), 5);
    // Index 100 would ask for 91, and the slider holds that to 40 - 10 = 30. A negative index is
    // ignored, and calls that change nothing send no signal, which leaves three entries.
    tree.bar->ensureVisible(100);
    EXPECT_EQ(tree.bar->getPosition(), 30) << "held by the slider";
    EXPECT_EQ(tree.positions, (std::vector<std::int32_t>{16, 5, 30}));
}

TEST(ScrollbarTests, MaximumPosition) {
    Scrollbar bar;
    // The largest position is total - page but not below 0: 3 - 10 gives 0 and 30 - 10 gives 20.
    bar.setRange(3, 10);
    EXPECT_EQ(bar.maximumPosition(), 0);
    bar.setRange(30, 10);
    EXPECT_EQ(bar.maximumPosition(), 20);
    bar.setRange(30, 0);
    EXPECT_EQ(bar.getPage(), 1) << "a page of 0 counts as 1";
}

TEST(ScrollbarTests, AHeldArrowStepsAtOnceAfterTheDelayThenEveryTickAndStopsAtTheEnd) {
    // The range ends at 18 - 10 = 8, and each step is 2. The press itself steps to 2, four ticks
    // pass without a step, the fifth gives 4, and the following ticks give 6 and 8. The ticks left
    // over send no further signal.
    ScrollTree tree(false, 18, 10);
    tree.bar->setStep(2);
    tree.press(15, 95); // inc
    EXPECT_EQ(tree.positions, (std::vector<std::int32_t>{2}));
    tree.tick(4);
    EXPECT_EQ(tree.positions.size(), 1u);
    tree.tick();
    EXPECT_EQ(tree.positions, (std::vector<std::int32_t>{2, 4}));
    tree.tick(5);
    EXPECT_EQ(tree.positions, (std::vector<std::int32_t>{2, 4, 6, 8})) << "stops at total - page";
    tree.release(15, 95);
    // Nothing may move after the release. The dec button is then pressed and released before any
    // tick, so it makes a single step from 8 to 6 without repeating.
    tree.tick(10);
    tree.press(15, 15); // dec
    tree.release(15, 15);
    tree.tick(10);
    EXPECT_EQ(tree.positions, (std::vector<std::int32_t>{2, 4, 6, 8, 6}));
}

TEST(ScrollbarTests, TheWheelScrollsAlongTheBarsOwnAxisOnly) {
    struct Case {
        bool horizontal;
        int axis;
        std::int32_t position;
    };
    // Axis 1 is the vertical wheel and axis 0 the horizontal one. A wheel across the bar's
    // direction leaves the position at 0 and is still consumed, so the tree's log stays empty in
    // the four cases.
    const Case cases[] = {{false, 1, 1}, {false, 0, 0}, {true, 0, 1}, {true, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.horizontal ? "horizontal" : "vertical") + " axis " + std::to_string(c.axis));
        ScrollTree tree(c.horizontal, 20, 10);
        tree.wheel(c.axis);
        EXPECT_EQ(tree.bar->getPosition(), c.position);
        EXPECT_TRUE(tree.log.empty()) << "not passed to an enclosing widget";
    }
}

TEST(ScrollbarTests, RelaysTheSlidersSignals) {
    ScrollTree tree(false, 20, 10); // thumb at 0 .. 32 on the slider at 18
    std::vector<std::string> events;
    tree.bar->thumbPressed.connect([&](UIA::MouseEventData*) { events.push_back("pressed"); });
    tree.bar->thumbReleased.connect([&](UIA::MouseEventData*) { events.push_back("released"); });
    // In the pane the slider begins at 10 + 18 = 28, so the thumb covers y 28 to 60 and the press
    // at 30 hits it. Moving on to 62 is a way of 32, which is the whole travel of 64 - 32, so the
    // position goes from 0 to 10 in one signal.
    tree.press(15, 30);
    UIA::MouseEventData move = mouse(15, 62);
    tree.pane.onEvent(UIA::kPointerCapturedMoveEventCode, &move);
    tree.release(15, 62);
    EXPECT_EQ(events, (std::vector<std::string>{"pressed", "released"}));
    EXPECT_EQ(tree.positions, (std::vector<std::int32_t>{10}));
}

// The colours down the middle of a painted 18 x 100 vertical scroll bar, as runs: "b18 t16" is 18 pixels of 'b' then
// 16 of 't'.
std::string paintedRuns(Pane& pane, const std::map<std::uint32_t, char>& names) {
    BackgroundDrawingCanvas canvas;
    // Scale 1 makes one pixel per layout unit, so the lengths of the runs can be compared directly
    // with the layout.
    canvas.setScale(1.0f);
    canvas.resize({pane.getSize().width, pane.getSize().height});
    GP::Region whole;
    pane.paint(canvas, whole, kPaintAllLayers);
    const UIA::Picture& picture = canvas.getPicture();
    std::string runs;
    char last = 0;
    int count = 0;
    // A run is written when the next colour starts, so the last one needs the call after the loop.
    // With a count of 0, before the first pixel, nothing is written.
    const auto flush = [&] {
        if (count > 0)
            runs += (runs.empty() ? "" : " ") + std::string(1, last) + std::to_string(count);
    };
    for (std::int32_t y = 0; y < 100; ++y) {
        // Column 9 is the middle of a bar 18 wide that starts at the pane's left edge. Rows are as
        // wide as the picture, which may be wider than the bar.
        const std::uint32_t colour = picture.pixels()[std::size_t(y) * std::size_t(picture.width()) + 9];
        const auto named = names.find(colour);
        // A colour that is not in the table becomes '?', so an unexpected or blended pixel shows
        // up in the compared text.
        const char c = named != names.end() ? named->second : '?';
        if (c != last) {
            flush();
            last = c;
            count = 0;
        }
        ++count;
    }
    flush();
    return runs;
}

TEST(ScrollbarTests, PaintsArrowsTrackAndThumbFromTheStyleAndOnlyItsOwnPanelWhenDormant) {
    Testing::LibraryScope library;
    Testing::StyledTree tree({40, 120});
    auto bar = std::make_shared<Scrollbar>();
    bar->initScrollbar(false, 20, 10, "pic");
    bar->setSize({18, 100});
    tree.root->addChild(bar, "bar");
    bar->setPosition(5, false);
    ASSERT_TRUE(tree.load("Scrollbar.pic { background-color: rgb(90, 90, 90); }\n"
                          "Button.pic { background-color: rgb(0, 128, 0); }\n"
                          "Slider.pic { background-color: rgb(10, 20, 30); }\n"
                          "Slider.pic :: Grip { background-color: rgb(200, 100, 50); }\n"
                          "Scrollbar.pic:dormant { background-color: rgb(1, 2, 3); }\n"));
    // The keys are the rgb values of the sheet as ARGB with full opacity: rgb(90, 90, 90) is
    // 0xFF5A5A5A. The panel's own 'p' does not occur in the expected runs, because the arrows,
    // track and thumb cover the awake bar completely.
    const std::map<std::uint32_t, char> names{
        {0xFF5A5A5A, 'p'}, {0xFF010203, 'd'}, {0xFF008000, 'b'}, {0xFF0A141E, 't'}, {0xFFC86432, 'g'}};
    // The slider is 64 long from 18: a 32-long thumb, 16 into the track at position 5 of 0 .. 10.
    EXPECT_EQ(paintedRuns(tree.pane, names), "b18 t16 g32 t16 b18");
    bar->setDormantWhenFull(true);
    // Total equal to page makes the bar full and leaves 0 as the one possible position, so the old
    // position 5 is gone when the range grows again.
    bar->setRange(10, 10);
    tree.settle();
    EXPECT_EQ(paintedRuns(tree.pane, names), "d100") << "the bar's panel in its dormant state";
    // The thumb is 64 * 10 / 11 = 58 after rounding down, which leaves 6 of the track.
    bar->setRange(11, 10);
    tree.settle();
    EXPECT_EQ(paintedRuns(tree.pane, names), "b18 g58 t6 b18") << "position 0 of 0 .. 1, a 58-long thumb";
}

// ---------------------------------------------------------------------------------------------------------------
// Animated scroll bar

TEST(ScrollbarExtTests, ScrollToEasesOneStepPerTickAndFinishesOnTheNext) {
    // A total of 110 and a page of 10 make the positions run from 0 to 100, so they read as
    // percentages of the way.
    ScrollTree<ScrollbarExt> tree(false, 110, 10);
    EXPECT_TRUE(tree.bar->getTypeName().equals("Scrollbar"));
    int finished = 0;
    tree.bar->onFinished = [&] { ++finished; };
    // Easing out makes the steps smaller towards the end: 38, 32, 22 and 8. The target is reached
    // on the fourth tick, and onFinished follows on the fifth.
    tree.bar->scrollTo(100, 4, kEaseOut, 0);
    EXPECT_TRUE(tree.positions.empty()) << "nothing before the first tick";
    tree.tick(4);
    EXPECT_EQ(tree.positions, (std::vector<std::int32_t>{38, 70, 92, 100}));
    EXPECT_EQ(finished, 0);
    tree.tick();
    EXPECT_EQ(finished, 1);
    tree.tick(3);
    EXPECT_EQ(finished, 1) << "the timer is not re-armed";

    // A new run replaces a running one, from where the slider is.
    tree.bar->scrollTo(0, 4, kEaseLinear, 0);
    tree.tick(2);
    // The replaced run has come from 100 to 50. The new target 500 is held to 100, so two linear
    // steps give 75 and 100 and the third tick finishes. The replaced run never reports an end,
    // which is why finished is 2 and not 3.
    tree.bar->scrollTo(500, 2, kEaseLinear, 0);
    tree.tick(3);
    EXPECT_EQ(tree.positions, (std::vector<std::int32_t>{38, 70, 92, 100, 75, 50, 75, 100}))
        << "the target held to total - page";
    EXPECT_EQ(finished, 2);
}

TEST(ScrollbarExtTests, ScrollToJumpsWhenThereIsNothingToAnimate) {
    struct Case {
        const char* name;
        std::int32_t steps, kind, minDistance;
    };
    // Each row has one reason not to animate: no easing, no steps, or a way of 40 that is shorter
    // than the minimum distance of 50. The position is then set and signalled inside the call, and
    // later ticks add nothing.
    const Case cases[] = {{"kind 0", 4, kEaseNone, 0}, {"steps 0", 0, kEaseIn, 0}, {"a short way", 4, kEaseIn, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollTree<ScrollbarExt> tree(false, 110, 10);
        tree.bar->scrollTo(40, c.steps, c.kind, c.minDistance);
        EXPECT_EQ(tree.positions, (std::vector<std::int32_t>{40})) << "at once, signalled";
        tree.tick(3);
        EXPECT_EQ(tree.positions.size(), 1u);
    }
}

TEST(ScrollbarExtTests, EnsureVisibleOfASpan) {
    struct Case {
        const char* name;
        std::int32_t start, length, minDistance;
        std::vector<std::int32_t> positions;
    };
    // At position 20 with page 10.
    const std::vector<Case> cases{
        {"before: to its start", 12, 3, 0, {16, 12}},
        {"longer than the page: to its start", 25, 11, 0, {22, 25}},
        {"after: its end becomes the last visible", 35, 5, 0, {25, 30}},
        {"after, closer than the minimum distance: at once", 35, 5, 11, {30}},
        {"before, the minimum distance does not apply", 19, 1, 6, {19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollTree<ScrollbarExt> tree(false, 110, 10);
        tree.bar->setPosition(20, false);
        tree.bar->ensureVisible(c.start, c.length, 2, kEaseLinear, c.minDistance);
        // Three ticks cover the two steps and the finishing tick, so a run that went on too long
        // would leave extra positions.
        tree.tick(3);
        EXPECT_EQ(tree.positions, c.positions);
    }
}

TEST(ScrollbarExtTests, EnsureVisibleOfAVisibleSpanStopsARunningAnimation) {
    ScrollTree<ScrollbarExt> tree(false, 110, 10);
    int finished = 0;
    tree.bar->onFinished = [&] { ++finished; };
    tree.bar->scrollTo(100, 4, kEaseLinear, 0);
    tree.tick();
    ASSERT_EQ(tree.positions, (std::vector<std::int32_t>{25}));
    // At position 25 the page shows 25 to 34, and the span 26 to 30 lies inside it. No scrolling
    // is needed, but the call still has to end the running animation, or it would carry the span
    // out of view.
    tree.bar->ensureVisible(26, 5, 4, kEaseLinear, 0);
    // Six ticks are more than the three steps and the finishing tick that the run had left.
    tree.tick(6);
    EXPECT_EQ(tree.positions, (std::vector<std::int32_t>{25}));
    EXPECT_FALSE(tree.bar->getAnimation().isRunning());
    EXPECT_EQ(finished, 0) << "stopped, not finished";
}

// ---------------------------------------------------------------------------------------------------------------
// Bright slider

TEST(BrightSliderTests, TheFillFollowsTheThumb) {
    struct Case {
        bool horizontal;
        std::int32_t position;
        const char* fill;
    };
    // Margins 3 right, 2 top, 1 bottom leave a 107-long track: total 10 and page 5 give a 53-long thumb that travels
    // 54. The label's outer margins are 2 left and 1 on the other sides.
    const Case cases[] = {
        {true, 0, "2,1 0x15"},  {true, 5, "2,1 51x15"},  {true, 2, "2,1 18x15"},
        {false, 0, "2,1 14x0"}, {false, 5, "2,1 14x52"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.horizontal ? "horizontal " : "vertical ") + std::to_string(c.position));
        Testing::Tree tree({200, 200});
        auto slider = std::make_shared<BrightSlider>();
        slider->initSlider(c.horizontal, 10, 5, nullptr);
        // Both sizes lead to the same 107-long track: 110 less the right margin of 3 when
        // horizontal, and 110 less 2 and 1 when vertical.
        slider->setSize(c.horizontal ? Size{110, 20} : Size{20, 110});
        slider->setMargin(0, 2, 3, 1);
        slider->getFillLabel().setOuterMargin(2, 1, 1, 1);
        tree.root->addChild(slider, "slider");
        // The position is set before the first layout, so the fill has to be placed from the final
        // thumb position when the tree settles.
        slider->setPosition(c.position);
        tree.settle();
        EXPECT_TRUE(slider->getTypeName().equals("Slider"));
        EXPECT_TRUE(slider->getFillLabel().getId().equals("label"));
        EXPECT_FALSE(slider->getFillLabel().isEffectivelyEnabled());
        EXPECT_EQ(place(slider->getFillLabel()), c.fill);
    }
}

} // namespace
} // namespace OV::QWL
