// The popup: the side it takes and the rectangle it gets, the outside press that closes it, and its closed signal.

#include "HostTestSupport.h"
#include "InputTestSupport.h"
#include "OV/QWL/Popup.h"
#include "OV/QWL/Window.h"
#include "OV/UIA/Application.h"
#include "OV/UIA/Picture.h"
#include "OV/UIA/WindowDescription.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace OV::QWL {
namespace {

using Testing::Log;
using Testing::mouse;
using Testing::Recorder;
using Testing::toText;

// A pane of 200 x 100 with root R; the popup holds one content box and no minimum size.
class PopupTests : public ::testing::Test {
public:
    PopupTests() {
        pane.setSize(200, 100);
        root = Recorder::make("R", log, {200, 100});
        pane.setRootWidget(root, "root");
        settle();
    }
    void settle() {
        GP::Region dirty;
        pane.update(dirty);
    }
    std::shared_ptr<Popup> open(Widget& parent, Size content, const Rect& anchor, std::int32_t side,
                                bool closeOnOutsidePress = true) {
        auto popup = std::make_shared<Popup>(closeOnOutsidePress);
        popup->initPopup(nullptr);
        popup->setMinimumSize({0, 0});
        contentBox = Recorder::make("content", log, content);
        popup->addChild(contentBox, "content");
        parent.addChild(popup, "popup");
        popup->setAnchorRect(anchor, side);
        return popup;
    }
    bool send(unsigned code, UIA::MouseEventData data) { return pane.onEvent(code, &data); }

    Log log;
    Testing::CountingPane pane;
    std::shared_ptr<Recorder> root;
    std::shared_ptr<Recorder> contentBox;
};

TEST_F(PopupTests, TakesTheFirstSideWithRoomElseTheTallestWideEnoughAndIsCutToIt) {
    struct Case {
        const char* name;
        Size content;
        Rect anchor;
        std::int32_t side;
        Margins gap; // the popup's outer margin
        Rect expected;
    };
    const Case cases[] = {
        {"fits below", {50, 30}, {10, 10, 30, 20}, kPopupBelow, {}, {10, 20, 60, 50}},
        // Above and right both have room near the bottom: above is the earlier candidate.
        {"near the bottom: above", {50, 30}, {10, 80, 30, 90}, kPopupBelow, {}, {10, 50, 60, 80}},
        {"preferred right", {50, 30}, {10, 10, 30, 20}, kPopupRight, {}, {30, 10, 80, 40}},
        {"preferred left, pushed up", {50, 30}, {150, 80, 160, 90}, kPopupLeft, {}, {100, 70, 150, 100}},
        // Nothing has room for 100 rows: right and left are equally tall, the preferred side wins the tie.
        {"tie: the preferred side", {60, 120}, {100, 40, 110, 50}, kPopupRight, {}, {110, 0, 170, 100}},
        // Right is too narrow: the next side wide enough is taken whatever its height.
        {"preferred too narrow", {60, 120}, {150, 40, 160, 50}, kPopupRight, {}, {90, 0, 150, 100}},
        // Below is wide enough but lower than right: the taller area wins.
        {"the tallest area", {50, 100}, {10, 30, 20, 40}, kPopupBelow, {}, {20, 0, 70, 100}},
        // No area is wider than the pane: the preferred side, cut to its area.
        {"too wide: cut", {300, 150}, {10, 10, 30, 20}, kPopupBelow, {}, {0, 20, 200, 100}},
        {"pushed left to the pane's edge", {80, 30}, {150, 10, 160, 20}, kPopupBelow, {}, {120, 20, 200, 50}},
        {"gap below is the top margin", {50, 30}, {10, 10, 30, 20}, kPopupBelow, {0, 5, 0, 0}, {10, 25, 60, 55}},
        {"gap above is the bottom margin", {50, 30}, {10, 80, 30, 90}, kPopupBelow, {0, 0, 0, 4}, {10, 46, 60, 76}},
        {"gap right is the left margin", {50, 30}, {10, 10, 30, 20}, kPopupRight, {3, 0, 0, 0}, {33, 10, 83, 40}},
        // A side outside 0-3 has no area; without a side wide enough the popup gets nothing at the pane origin.
        {"unknown side", {300, 50}, {10, 10, 30, 20}, 7, {}, {0, 0, 0, 0}},
        {"unknown side, another fits", {50, 30}, {10, 10, 30, 20}, 7, {}, {10, 20, 60, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto popup = open(*root, c.content, c.anchor, c.side);
        popup->setOuterMargin(c.gap.left, c.gap.top, c.gap.right, c.gap.bottom);
        settle();
        EXPECT_EQ(toText(popup->getAbsoluteRect()), toText(c.expected));
        EXPECT_EQ(pane.getFlags() & kPaneLayout, 0u) << "the placement settles within one update";
        popup->removeFromParent();
    }
}

TEST_F(PopupTests, AreasAndMaximumSizeFollowTheAnchorInItsParentsCoordinates) {
    // The parent at (40, 10) with a margin of 5: its anchor is relative to its absolute position, and the popup
    // lands on the rectangle found, not shifted by the margin.
    auto parent = Recorder::make("P", log, {100, 40});
    root->addChild(parent, "P");
    parent->setPosition({40, 10});
    parent->setMargin(5, 5, 5, 5);
    auto popup = open(*parent, {50, 20}, {0, 0, 100, 40}, kPopupBelow);
    settle();
    EXPECT_EQ(toText(popup->availableArea(kPopupBelow)), "(0,50,200,100)");
    EXPECT_EQ(toText(popup->availableArea(kPopupAbove)), "(0,0,200,10)");
    EXPECT_EQ(toText(popup->availableArea(kPopupRight)), "(140,0,200,100)");
    EXPECT_EQ(toText(popup->availableArea(kPopupLeft)), "(0,0,40,100)");
    EXPECT_EQ(toText(popup->availableArea(4)), "(0,0,0,0)");
    EXPECT_EQ(popup->getMaximumSize(), (Size{200, 100}));
    EXPECT_EQ(toText(popup->getAbsoluteRect()), "(40,50,90,70)");
    EXPECT_EQ(pane.getPopups().size(), 1u);
    EXPECT_EQ(pane.getPopups()[0].get(), popup.get());

    // A new anchor point re-places it below the point at the next layout.
    popup->setAnchorPoint({10, 5});
    settle();
    EXPECT_EQ(toText(popup->getAbsoluteRect()), "(50,15,100,35)");
}

TEST_F(PopupTests, OutsidePressesOfButtonsOneTwoAndFourCloseTheirPopupAndAreConsumed) {
    auto below = Recorder::make("B", log, {60, 30});
    root->addChild(below, "B");
    below->setPosition({120, 60});
    struct Case {
        const char* name;
        unsigned code;
        std::int32_t button;
        std::int32_t kind;
        bool closes;
    };
    const Case cases[] = {
        {"press 1", UIA::kPointerButtonEventCode, 1, UIA::kMousePress, true},
        {"press 2", UIA::kPointerButtonEventCode, 2, UIA::kMousePress, true},
        {"press 4", UIA::kPointerButtonEventCode, 4, UIA::kMousePress, true},
        {"double press 1", UIA::kPointerButtonEventCode, 1, UIA::kMouseDoubleClick, true},
        {"double press 4", UIA::kPointerButtonEventCode, 4, UIA::kMouseDoubleClick, true},
        {"release", UIA::kPointerButtonEventCode, 1, UIA::kMouseRelease, false},
        {"move", UIA::kPointerMoveEventCode, 0, 0, false},
        {"move with a button", UIA::kPointerCapturedMoveEventCode, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto popup = open(*root, {50, 30}, {10, 10, 30, 20}, kPopupBelow);
        int closed = 0;
        popup->closed.connect([&] { ++closed; });
        settle();
        const std::weak_ptr<Popup> watch = popup;
        popup.reset(); // owned by its parent only, as a menu is
        log.clear();

        EXPECT_TRUE(send(c.code, mouse(130, 70, c.button, c.kind)));
        EXPECT_EQ(watch.expired(), c.closes);
        EXPECT_EQ(closed, c.closes ? 1 : 0);
        EXPECT_EQ(pane.getPopups().empty(), c.closes);
        const bool reached = std::find_if(log.begin(), log.end(), [](const std::string& line) {
                                 return line.rfind("B 1000", 0) == 0;
                             }) != log.end();
        EXPECT_FALSE(reached && c.closes) << "the closing press reaches no widget";
        if (c.closes) {
            EXPECT_NE(root->getDirtyBits(), 0u) << "the root repaints where the popup was";
            EXPECT_EQ(pane.getHoverWidget(), nullptr);
        }
        send(UIA::kPointerButtonEventCode, mouse(130, 70, 1, UIA::kMouseRelease));
        pane.closePopups();
        settle();
    }
}

TEST_F(PopupTests, PressesInsideReachTheContentAndOtherPopupsStayOpen) {
    auto popup = open(*root, {50, 30}, {10, 10, 30, 20}, kPopupBelow);
    auto keeper = open(*root, {20, 20}, {150, 10, 160, 20}, kPopupBelow, false);
    settle();
    log.clear();
    // Inside the closing popup: its content gets the press.
    send(UIA::kPointerButtonEventCode, mouse(15, 25, 1, UIA::kMousePress));
    send(UIA::kPointerButtonEventCode, mouse(15, 25, 1, UIA::kMouseRelease));
    EXPECT_EQ(log, (Log{"content 100002 5,5", "content 100008 5,5", "content 100014 5,5"}));
    EXPECT_EQ(popup->getParent(), root.get());

    // Outside both: the popup made to close goes, the other stays; the keeper's content sees nothing.
    log.clear();
    send(UIA::kPointerButtonEventCode, mouse(100, 80, 1, UIA::kMousePress));
    EXPECT_EQ(popup->getParent(), nullptr);
    EXPECT_EQ(keeper->getParent(), root.get());
    ASSERT_EQ(pane.getPopups().size(), 1u);
    EXPECT_EQ(pane.getPopups()[0].get(), keeper.get());
    EXPECT_TRUE(log.empty());
    send(UIA::kPointerButtonEventCode, mouse(100, 80, 1, UIA::kMouseRelease));
    // The next press outside reaches the root: nothing closes any more.
    log.clear();
    send(UIA::kPointerButtonEventCode, mouse(100, 80, 1, UIA::kMousePress));
    EXPECT_EQ(log.front(), "R 100002 100,80");
    EXPECT_EQ(keeper->getParent(), root.get());
}

TEST_F(PopupTests, APressWhileAnotherWidgetIsHeldClosesThePopupWithoutLeavingItAsHover) {
    // A widget's press opens the popup; a second button pressed outside while the first is held closes it. The
    // popup is gone, and neither the hover nor the pressed role may name it.
    auto opener = Recorder::make("O", log, {40, 20});
    root->addChild(opener, "O");
    opener->setPosition({150, 70});
    settle();
    send(UIA::kPointerButtonEventCode, mouse(160, 75, 1, UIA::kMousePress));
    std::weak_ptr<Popup> watch = open(*root, {50, 30}, {10, 10, 30, 20}, kPopupBelow);
    settle();
    send(UIA::kPointerButtonEventCode, mouse(160, 75, 2, UIA::kMousePress));
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(pane.getHoverWidget(), opener.get());
    EXPECT_EQ(pane.getPressedWidget(), opener.get());
    send(UIA::kPointerButtonEventCode, mouse(160, 75, 1, UIA::kMouseRelease));
    send(UIA::kPointerMoveEventCode, mouse(20, 20));
    EXPECT_EQ(pane.getHoverWidget(), root.get());
}

TEST_F(PopupTests, ClosedIsEmittedOnceWhenAnAncestorGoes) {
    auto parent = Recorder::make("P", log, {100, 40});
    root->addChild(parent, "P");
    auto popup = open(*parent, {50, 20}, {0, 0, 10, 10}, kPopupBelow);
    int closed = 0;
    bool openSignal = false;
    popup->closed.connect([&] { ++closed; });
    pane.popupsOpenSignal.connect([&](bool open) { openSignal = open; });
    settle();
    EXPECT_TRUE(popup->isLive());
    EXPECT_TRUE(openSignal);
    EXPECT_EQ(closed, 0);

    parent->removeFromParent();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(openSignal);
    EXPECT_TRUE(pane.getPopups().empty());
    parent.reset();
    settle();
    EXPECT_EQ(closed, 1) << "destroying the removed parent tells nothing more";
    EXPECT_EQ(popup->getPane(), nullptr);
    EXPECT_TRUE(popup->getTypeName().equals("Popup"));
}

// In a window: the popup is painted above the root tree, and where it was the root is painted again once an
// outside press has closed it.
TEST(PopupPaintTests, APopupIsPaintedAboveTheTreeAndItsAreaRepaintedWhenItCloses) {
    constexpr std::uint32_t kRootColour = 0xFF203040;
    constexpr std::uint32_t kBoxColour = 0xFFE0C000;
    constexpr std::uint32_t kPopupColour = 0xFF30A060;
    Testing::HostModule module;
    std::unique_ptr<UIA::IApplication> registered = std::make_unique<UIA::Application>();
    ASSERT_TRUE(module.registerApplication(registered));
    Testing::headless().setSystemDpi(96);
    {
        Log log;
        const auto solid = [](std::uint32_t colour) {
            return [colour](Recorder& widget, PaintContext& context) {
                context.canvas->fillRect({0, 0, widget.getSize().width, widget.getSize().height}, colour);
            };
        };
        auto root = Recorder::make("R", log, {100, 60});
        root->setPaintFunction(solid(kRootColour));
        auto box = Recorder::make("A", log, {40, 20});
        box->setPaintFunction(solid(kBoxColour));
        root->addChild(box, "A");
        box->setPosition({10, 10});
        Window<UIA::PopupWindow> host;
        host.setRootWidget(root, "root");
        UIA::WindowDescription description;
        description.flags = UIA::kDescSizeGiven | UIA::kDescClientSize;
        description.right = 100;
        description.bottom = 60;
        UIA::createPopupWindowFromDescription(host, description);
        ASSERT_NE(host.nativeHandle(), 0u);
        const UIA::Picture& buffer = host.getCanvas().getPicture();
        const auto pixel = [&buffer](int x, int y) {
            return buffer.pixels()[std::size_t(y) * std::size_t(buffer.width()) + std::size_t(x)];
        };
        // Opened once the window has its size (a size change closes the popups).
        auto popup = std::make_shared<Popup>(true);
        popup->initPopup(nullptr);
        popup->setMinimumSize({0, 0});
        auto content = Recorder::make("C", log, {30, 20});
        content->setPaintFunction(solid(kPopupColour));
        popup->addChild(content, "content");
        box->addChild(popup, "popup");
        popup->setAnchorRect({0, 0, 40, 20}, kPopupBelow);
        UIA::EventTimerManager& timers = UIA::getApplication()->eventTimerManager();
        timers.tick();
        // The popup (10, 30) to (40, 50) lies partly over the root and beside the box's clip.
        EXPECT_EQ(toText(popup->getAbsoluteRect()), "(10,30,40,50)");
        EXPECT_EQ(pixel(10, 30), kPopupColour);
        EXPECT_EQ(pixel(39, 49), kPopupColour);
        EXPECT_EQ(pixel(40, 30), kRootColour);
        EXPECT_EQ(pixel(10, 29), kBoxColour);

        UIA::MouseEventData press = mouse(80, 50, 1, UIA::kMousePress);
        EXPECT_TRUE(host.sendEvent(UIA::kPointerButtonEventCode, &press));
        EXPECT_EQ(popup->getParent(), nullptr);
        timers.tick();
        EXPECT_EQ(pixel(10, 30), kRootColour);
        EXPECT_EQ(pixel(39, 49), kRootColour);
        EXPECT_EQ(pixel(10, 29), kBoxColour);
        EXPECT_TRUE(log.empty()) << "the closing press reached nobody";
    }
    class Discard : public Platform::WindowInputSink {
        void onWindowInput(const Platform::WindowInput&) override {}
    } discard;
    Testing::headless().dispatch(discard);
    module.unregisterApplication();
}

} // namespace
} // namespace OV::QWL
