// The widget page drawn into two views of 480 x 272 side by side, as the keyboards' page managers show it: what
// each render paints, what it reports and what stays pending for the other view.

#include "DisplayTestSupport.h"

#include "OV/UIA/Picture.h"

#include <gtest/gtest.h>

namespace OV::dawcontrol::hw::testing {
namespace {

constexpr GP::Rect kLeftView{0, 0, 480, 272};
constexpr GP::Rect kRightView{480, 0, 960, 272};

struct ViewPicture {
    explicit ViewPicture(const GP::Rect& view) : rectangle(view) {
        picture.setSize(view.right - view.left, view.bottom - view.top, true);
        picture.fill(0xFF131313);
    }
    // One render as View::render asks for it: the view's rectangle in, the redrawn part out.
    GP::Rect render(BarPage& page, bool full = false) {
        GP::Rect r = rectangle;
        page.render(picture, r, full);
        return r;
    }
    std::uint32_t pixel(std::int32_t pageX, std::int32_t pageY) const {
        return picture.pixels()[std::size_t(pageY - rectangle.top) * std::size_t(picture.width()) +
                                std::size_t(pageX - rectangle.left)];
    }
    GP::Rect rectangle;
    UIA::Picture picture;
};

class QWLPageTest : public ::testing::Test {
protected:
    QWLPageTest() {
        // The first render of each view is full, as after View::setPage.
        left.render(page, true);
        right.render(page, true);
    }
    BarPage page{GP::InternedString::fromString("page-test")};
    ViewPicture left{kLeftView};
    ViewPicture right{kRightView};
};

TEST_F(QWLPageTest, AFullRenderPaintsTheWholeViewAndReportsIt) {
    EXPECT_EQ(right.render(page, true), kRightView);
    EXPECT_EQ(right.pixel(700, 100), kGround);
    EXPECT_EQ(left.pixel(10, 10), kGround);
}

TEST_F(QWLPageTest, NothingChangedPaintsNothingAndReportsTheWholeView) {
    right.picture.fill(0xFF00FF00);
    EXPECT_EQ(right.render(page), kRightView) << "sent against the display's last frame";
    EXPECT_EQ(right.pixel(700, 100), 0xFF00FF00u) << "nothing was painted";
}

TEST_F(QWLPageTest, AChangeOnTheRightIsLeftPendingByTheLeftViewAndPaintedByTheRight) {
    page.place({{600, 100, 640, 120}});
    left.picture.fill(0xFF00FF00);
    EXPECT_EQ(left.render(page), kLeftView) << "nothing of the left view changed: its whole rectangle";
    EXPECT_EQ(left.pixel(100, 100), 0xFF00FF00u) << "nothing was painted";
    EXPECT_FALSE(page.pendingRegion().isEmpty()) << "the right view has not drawn it yet";
    const GP::Rect painted = right.render(page);
    EXPECT_GE(painted.left, 480) << text(painted);
    EXPECT_TRUE(painted.contains({600, 100, 640, 120})) << text(painted);
    EXPECT_EQ(right.pixel(610, 110), kBarColour);
    EXPECT_TRUE(page.pendingRegion().isEmpty());
}

TEST_F(QWLPageTest, AChangeAcrossTheSeamIsPaintedHalfByEachViewAndNothingStaysPending) {
    page.place({{400, 10, 600, 20}});
    EXPECT_EQ(left.render(page), (GP::Rect{400, 10, 480, 20}));
    EXPECT_EQ(right.render(page), (GP::Rect{480, 10, 600, 20}));
    EXPECT_TRUE(page.pendingRegion().isEmpty());
    EXPECT_EQ(left.pixel(479, 15), kBarColour);
    EXPECT_EQ(right.pixel(480, 15), kBarColour);
    EXPECT_EQ(right.pixel(600, 15), kGround);
}

TEST_F(QWLPageTest, MovingTheBarRepaintsWhereItWasWithTheGround) {
    page.place({{100, 100, 140, 120}});
    left.render(page);
    page.place({{300, 100, 340, 120}});
    const GP::Rect painted = left.render(page);
    EXPECT_TRUE(painted.contains({100, 100, 340, 120})) << text(painted);
    EXPECT_EQ(left.pixel(110, 110), kGround);
    EXPECT_EQ(left.pixel(310, 110), kBarColour);
}

TEST_F(QWLPageTest, PixelsBesideTwoChangesInsideTheirBoundingBoxKeepWhatTheViewShows) {
    left.picture.fill(0xFF00FF00); // what the view shows where nothing is painted
    page.place({{10, 10, 20, 20}});
    left.render(page);
    page.place({{400, 200, 410, 210}}); // the old place and the new one: two pieces far apart
    const GP::Rect painted = left.render(page);
    EXPECT_TRUE(painted.contains({10, 10, 410, 210})) << text(painted);
    EXPECT_EQ(left.pixel(200, 100), 0xFF00FF00u) << "inside the box, outside both pieces";
    EXPECT_EQ(left.pixel(15, 15), kGround);
}

} // namespace
} // namespace OV::dawcontrol::hw::testing
