// The window parts that windows hosted for other programs use: native parents and owners handed over by id,
// frames chosen piece by piece, raising without activation, positions, placements and re-parenting. Headless.

#include "AppTestSupport.h"
#include "HeadlessTestSupport.h"

#include "OV/UIA/WindowBase.h"
#include "OV/UIA/WindowEvents.h"

#include <gtest/gtest.h>

#include <vector>

namespace OV::UIA {
namespace {

using Testing::headless;

// A top-level window that records the codes of its events.
class RecordingWindow : public Window {
public:
    // Codes stay in arrival order and the vector is public, so a test can count, compare or clear
    // them between steps.
    std::vector<uint32_t> codes;
    // Stores the code before passing the event on, so the window's normal handling still runs and
    // its result is returned unchanged.
    bool onEvent(uint32_t code, void* data) override {
        codes.push_back(code);
        return Window::onEvent(code, data);
    }
    int count(uint32_t code) const { return int(std::count(codes.begin(), codes.end(), code)); }
};

// Builds a description from a position and a client size. Right and bottom are edges, not lengths:
// placed(10, 20, 120, 80) gives left 10, top 20, right 130 and bottom 100.
WindowDescription placed(int32_t x, int32_t y, int32_t width, int32_t height) {
    WindowDescription description;
    description.flags = kDescSizeGiven | kDescClientSize | kDescPositionGiven;
    description.left = x;
    description.top = y;
    description.right = x + width;
    description.bottom = y + height;
    return description;
}

class WindowNativeParentTests : public ::testing::Test {
protected:
    // Hands whatever is still queued to a sink that ignores it, so input queued by one test is not
    // left for the next.
    void TearDown() override {
        class Discard : public Platform::WindowInputSink {
            void onWindowInput(const Platform::WindowInput&) override {}
        } discard;
        headless().dispatch(discard);
    }
};

TEST_F(WindowNativeParentTests, FramesBecomeDecorationsAndSizeHints) {
    struct Case {
        const char* name;
        WindowFrameStyle frame;
        Platform::WindowDecorations decorations;
        bool fixedSize;
    };
    // The fixed size is the inverse of the fourth frame flag: the two rows that set it expect
    // false, the other four expect true. Clearing the first flag alone also removes the third
    // decoration, as the row without a title bar shows.
    const Case cases[] = {
        {"caption and system menu", {true, true, true, false, true}, {true, true, true, true}, true},
        {"resizable", {true, true, true, true, true}, {true, true, true, true}, false},
        {"no border: no title bar", {false, true, true, false, true}, {false, true, false, true}, true},
        {"no system menu", {true, true, false, false, true}, {true, true, false, false}, true},
        {"bare", {false, false, false, false, true}, {false, false, false, false}, true},
        {"bare but resizable keeps a border", {false, false, false, true, false}, {false, true, false, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window window;
        // The same 120 by 80 client size is asked for with every frame, so the size check at the
        // end shows that decorations do not take room from the client area.
        createTopLevelWindowFromDescription(window, placed(10, 20, 120, 80), c.frame);
        ASSERT_NE(window.nativeHandle(), 0u);
        const Platform::NativeWindowOptions got = headless().options(window.nativeHandle());
        // The decorations are optional, so their presence is asserted before they are
        // dereferenced.
        ASSERT_TRUE(got.decorations.has_value());
        EXPECT_EQ(*got.decorations, c.decorations);
        EXPECT_EQ(got.fixedSize, c.fixedSize);
        EXPECT_EQ(got.utility, c.frame.toolWindow);
        EXPECT_EQ(window.size(kRectClient), (WindowSize{120, 80}));
    }
}

TEST_F(WindowNativeParentTests, NativeParentsAndOwnersByIdAndOnesThatNameNoWindow) {
    // Made directly in the headless system, this window has no facade. It can only be named by its
    // id, which is what parentNative carries.
    const uint64_t host = headless().createWindow("host");
    WindowDescription description = placed(5, 6, 40, 30);
    // One description serves both kinds of window. For the child the id becomes the native parent,
    // while for the top-level window it becomes the owner and the native parent stays 0.
    description.flags |= kDescParentGiven;
    description.parentNative = host;

    ChildWindow child;
    createChildWindowFromDescription(child, description);
    ASSERT_NE(child.nativeHandle(), 0u);
    EXPECT_EQ(headless().parentOf(child.nativeHandle()), host);
    EXPECT_EQ(child.parentNative(), host);
    EXPECT_EQ(child.position(), (WindowPoint{5, 6}));

    Window owned;
    createTopLevelWindowFromDescription(owned, description, {});
    ASSERT_NE(owned.nativeHandle(), 0u);
    EXPECT_EQ(headless().options(owned.nativeHandle()).owner, host);
    EXPECT_EQ(headless().parentOf(owned.nativeHandle()), 0u);

    // A handle that names no window (never one, or gone): nothing is made and the facade keeps no platform part.
    headless().destroyWindow(host);
    for (const uint64_t handle : {host, uint64_t{0x7777}}) {
        // The flag for a given parent is still set, so the handle is a request that cannot be met,
        // not a missing parent.
        description.parentNative = handle;
        ChildWindow orphan;
        createChildWindowFromDescription(orphan, description);
        EXPECT_EQ(orphan.nativeHandle(), 0u);
        EXPECT_EQ(orphan.impl(), nullptr);
        Window unowned;
        createTopLevelWindowFromDescription(unowned, description, {});
        EXPECT_EQ(unowned.nativeHandle(), 0u);
        EXPECT_EQ(unowned.impl(), nullptr);
    }
}

TEST_F(WindowNativeParentTests, SetParentMovesUnderANativeWindowAndRefusesOnesThatAreGone) {
    const uint64_t first = headless().createWindow("first");
    const uint64_t second = headless().createWindow("second");
    ChildWindow child;
    WindowDescription description = placed(0, 0, 10, 10);
    description.flags |= kDescParentGiven;
    description.parentNative = first;
    createChildWindowFromDescription(child, description);
    ASSERT_NE(child.nativeHandle(), 0u);

    // The child leaves the first window before that one is destroyed, so it is still alive when
    // the refusal is checked.
    child.setParent(second);
    EXPECT_EQ(headless().parentOf(child.nativeHandle()), second);
    EXPECT_EQ(child.parentNative(), second);
    headless().destroyWindow(first);
    // This id named a window earlier but no longer does. The call must change neither the native
    // parent nor what the facade reports, so both stay at the second window.
    child.setParent(first);
    EXPECT_EQ(headless().parentOf(child.nativeHandle()), second);
    EXPECT_EQ(child.parentNative(), second);
    headless().destroyWindow(second);
}

TEST_F(WindowNativeParentTests, RaiseStacksWithoutActivating) {
    Window back;
    Window front;
    createTopLevelWindowFromDescription(back, placed(0, 0, 10, 10), {});
    createTopLevelWindowFromDescription(front, placed(0, 0, 10, 10), {});
    // The headless raise also activates, as the assertion below confirms. The facade's raise must
    // only restack: the back window moves to the front of the list while the foreground window
    // stays the same.
    headless().raise(front.nativeHandle());
    ASSERT_EQ(headless().foregroundWindow(), front.nativeHandle());
    back.raise();
    EXPECT_EQ(headless().topLevelWindows().front(), back.nativeHandle());
    EXPECT_EQ(headless().foregroundWindow(), front.nativeHandle());
}

TEST_F(WindowNativeParentTests, PlacementsOffTheScreenOpenAtTheOriginAndShowingAnnouncesItself) {
    struct Case {
        WindowPoint asked;
        WindowPoint expected;
    };
    // Only the asked corner is judged, against x from 0 to 1919 and y from 0 to 1079. {1919, 1079}
    // is kept although nearly all of the 50 by 50 window lies off the screen, while {1920, 10} is
    // one pixel too far and becomes {0, 0}.
    const Case cases[] = {{{-50, 100}, {0, 0}}, {{100, -1}, {0, 0}},  {{300, 200}, {300, 200}},
                          {{1920, 10}, {0, 0}}, {{10, 1080}, {0, 0}}, {{1919, 1079}, {1919, 1079}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.asked.x << ", " << c.asked.y);
        // A new window for each row starts hidden with no recorded codes, so a count of 1 means
        // that this placement announced the show.
        RecordingWindow window;
        createTopLevelWindowFromDescription(window, placed(40, 40, 50, 50), {});
        WindowPlacementInfo placement;
        placement.state = 5;
        placement.normalPosition = c.asked;
        window.setPlacement(placement);
        const auto rect = headless().windowRect(window.nativeHandle());
        ASSERT_TRUE(rect.has_value());
        EXPECT_EQ(rect->left, c.expected.x);
        EXPECT_EQ(rect->top, c.expected.y);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.count(kBeforeShowEventCode), 1);
        // A placement that shows a visible window again announces nothing.
        window.setPlacement(placement);
        EXPECT_EQ(window.count(kBeforeShowEventCode), 1);
    }
}

TEST_F(WindowNativeParentTests, WithoutANativeWindowTheFacadeAnswersDefaults) {
    Window window;
    EXPECT_EQ(window.position(), (WindowPoint{-1, -1}));
    WindowPlacementInfo placement;
    // A value that is not the default shows that asking for the placement leaves the caller's
    // record untouched when there is no window.
    placement.state = 7;
    window.placement(placement);
    EXPECT_EQ(placement.state, 7);
    window.setPlacement(placement);
    window.raise();
    // The parent id must not be remembered for later, so the facade still reports 0 afterwards.
    window.setParent(1);
    EXPECT_EQ(window.parentNative(), 0u);

    // The same facade now gets a window. The position {30, 40} shows that the calls made before
    // did not leave a placement behind.
    createTopLevelWindowFromDescription(window, placed(30, 40, 50, 50), {});
    ASSERT_NE(window.nativeHandle(), 0u);
    EXPECT_EQ(window.position(), (WindowPoint{30, 40}));
    window.setPosition({70, 80}, true);
    EXPECT_EQ(window.position(), (WindowPoint{70, 80}));
    // The id is saved because the facade answers 0 once its window is destroyed, and the headless
    // system still has to be asked about it.
    const uint64_t native = window.nativeHandle();
    window.destroyPlatformWindow();
    EXPECT_FALSE(headless().exists(native));
    EXPECT_EQ(window.nativeHandle(), 0u);
    EXPECT_EQ(window.position(), (WindowPoint{-1, -1}));
}

} // namespace
} // namespace OV::UIA
