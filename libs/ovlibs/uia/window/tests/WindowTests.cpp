/*
 * Tests the window layer against a headless window system: windows are made from descriptions,
 * given input, and checked through the events they record and the state the headless system holds.
 * Input arrives in two ways: send hands a record straight to the implementation, while scripted
 * input waits in a queue until a dispatch or the application's loop delivers it. A hook set on a
 * recording window answers in place of the base class. The headless DPI, cursor and queue are
 * shared state, which the fixture's tear-down resets. Derived fixtures add a child to fit and a
 * picture to present.
 */
#include "../src/Window/WindowImplSystem.h"
#include "AppTestSupport.h"
#include "HeadlessTestSupport.h"

#include "OV/GP/Region.h"
#include "OV/UIA/Application.h"
#include "OV/UIA/DeviceContext.h"
#include "OV/UIA/InputState.h"
#include "OV/UIA/Picture.h"
#include "OV/UIA/WindowBase.h"
#include "OV/UIA/WindowEvents.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace OV::UIA {
namespace {

using Platform::ScreenPoint;
using Platform::ScreenRect;
using Platform::WindowInput;
using Platform::WindowInputKind;
using Testing::RecordingApplication;
using Testing::TestModule;

using Testing::headless;

// What reached a facade: the code, and the pointer record of pointer events.
struct Seen {
    uint32_t code = 0;
    // Only the record that belongs to the code is filled. The others keep their defaults, so a
    // wheel position of 0 in a button entry says nothing.
    MouseEventData mouse;
    MouseWheelEventData wheel;
    RawMouseEventData raw;
    float scale = 0;
    bool raisedBefore = false; // the window was at the front when the event came
};

// A popup that records its events and lets a test act inside them.
template <typename Base> class Recording : public Base {
public:
    std::vector<Seen> seen;
    // When set, its result replaces the base class's handling altogether. A hook that returns
    // false therefore reports the event as unhandled without the base class having seen it.
    std::function<bool(uint32_t, void*)> hook;
    // Points to a counter owned by the test, which the destructor raises by one. The counter must
    // outlive the facade, or the pointer must be set to null first.
    int* destructions = nullptr;

    ~Recording() override {
        if (destructions != nullptr) {
            ++*destructions;
        }
    }

    // Copies what the data points to, according to the code, then stores the entry before any
    // handler runs. An event whose handler throws or destroys the window is therefore still
    // recorded, and events raised inside a handler come after the one that caused them.
    bool onEvent(uint32_t code, void* data) override {
        Seen entry;
        entry.code = code;
        // The wheel is kept out of the range because its data is a different record, copied
        // separately below. Casting it to MouseEventData would read the wrong type. A pointer
        // event without data leaves the mouse record at its defaults.
        if ((code == kPointerButtonEventCode ||
             (code >= kPointerCapturedMoveEventCode && code <= kPointerLeaveEventCode && code != kWheelEventCode)) &&
            data != nullptr) {
            entry.mouse = *static_cast<MouseEventData*>(data);
        }
        if (code == kWheelEventCode) {
            entry.wheel = *static_cast<MouseWheelEventData*>(data);
        }
        if (code == kRawMouseEventCode) {
            entry.raw = *static_cast<RawMouseEventData*>(data);
        }
        if (code == kScaleFactorChangedEventCode) {
            entry.scale = *static_cast<float*>(data);
        }
        // The stacking is sampled before the hook or the base class can change it, so the flag
        // tells where the window stood when the event arrived.
        const auto front = headless().topLevelWindows();
        entry.raisedBefore = !front.empty() && front.front() == this->nativeHandle();
        seen.push_back(entry);
        if (hook) {
            return hook(code, data);
        }
        return Base::onEvent(code, data);
    }

    std::vector<uint32_t> codes() const {
        std::vector<uint32_t> result;
        for (const auto& entry : seen) {
            result.push_back(entry.code);
        }
        return result;
    }
    // Searches from the newest entry back and gives null when the code never came. The pointer
    // leads into the vector, so it is invalid once another event is recorded or the list is
    // cleared.
    const Seen* last(uint32_t code) const {
        for (auto it = seen.rbegin(); it != seen.rend(); ++it) {
            if (it->code == code) {
                return &*it;
            }
        }
        return nullptr;
    }
};

using RecordingPopup = Recording<PopupWindow>;
using RecordingChild = Recording<ChildWindow>;

// A registered application (unhandled input goes there) and the headless system at 96 DPI.
class WindowTests : public ::testing::Test {
protected:
    void SetUp() override {
        auto application = std::make_unique<RecordingApplication>();
        // A plain pointer is kept for the tests because ownership moves away on the next line,
        // after which the first unique_ptr is empty.
        m_application = application.get();
        // The pointer is converted to the interface type in a named variable first, since that is
        // what the module is handed.
        std::unique_ptr<IApplication> registered = std::move(application);
        ASSERT_TRUE(m_module.registerApplication(registered));
        // At 96 DPI the scale is 1, so logical and physical sizes agree unless a test sets another
        // DPI before it creates its window.
        headless().setSystemDpi(96);
    }
    void TearDown() override {
        // The DPI and the cursor belong to the headless system, not to the fixture. Left at 144
        // DPI or with a hidden cursor, it would change the sizes and the drag behaviour seen by a
        // later test.
        headless().setSystemDpi(96);
        headless().setCursor(Platform::CursorShape::Arrow);
        class Discard : public Platform::WindowInputSink {
            void onWindowInput(const WindowInput&) override {}
        } discard;
        headless().dispatch(discard);
    }

    // Left and top are not set here, so right and bottom can hold the width and height directly.
    // Flags passed in replace the default set rather than add to it, so a caller that wants a
    // position as well must name the size flag again.
    static WindowDescription sized(int32_t width, int32_t height, uint32_t flags = kDescSizeGiven | kDescClientSize) {
        WindowDescription description;
        description.flags = flags;
        description.right = width;
        description.bottom = height;
        description.mixedDpiHosting = 1;
        return description;
    }

    // One input straight to the window's implementation, as the loop hands it over.
    static void send(WindowBase& window, WindowInput input) {
        input.window = window.nativeHandle();
        // The implementation is found by native id. If none is found, the assertion ends only this
        // helper and the calling test goes on.
        auto* impl = DETAIL::WindowImplBase::fromNative(input.window);
        ASSERT_NE(impl, nullptr);
        impl->handleInput(input);
    }
    static WindowInput button(int32_t x, int32_t y, Platform::PointerButton which, Platform::ClickKind click) {
        WindowInput input;
        input.kind = WindowInputKind::Button;
        input.position = {x, y};
        input.button = which;
        input.click = click;
        return input;
    }
    // The position is relative to the window and the root is a point on the screen. The helper
    // does not derive one from the other, so the caller must keep them consistent.
    static WindowInput motion(int32_t x, int32_t y, ScreenPoint root) {
        WindowInput input;
        input.kind = WindowInputKind::Motion;
        input.position = {x, y};
        input.root = root;
        return input;
    }

    TestModule m_module;
    RecordingApplication* m_application = nullptr;
};

TEST_F(WindowTests, TitleCarriesTheModifiedMarker) {
    struct Case {
        const char* name;
        std::function<void(DETAIL::WindowImpl&)> act;
        std::string shown;
    };
    // The shown text is the stored title followed by an asterisk while the window is modified. A
    // null title counts as an empty one, which leaves the bare asterisk.
    const std::vector<Case> cases{
        {"null title", [](DETAIL::WindowImpl& w) { w.setTitle(nullptr); }, ""},
        {"null title while modified",
         [](DETAIL::WindowImpl& w) {
             w.setModified(true);
             w.setTitle(nullptr);
         },
         "*"},
        {"modified adopts the window text", [](DETAIL::WindowImpl& w) { w.setModified(true); }, "Created*"},
        {"a second modified changes nothing",
         [](DETAIL::WindowImpl& w) {
             w.setModified(true);
             // The second call must not read the shown text back as the title, or the marker would
             // be doubled to "Created**".
             w.setModified(true);
         },
         "Created*"},
        {"cleared again",
         [](DETAIL::WindowImpl& w) {
             w.setModified(true);
             w.setModified(false);
         },
         "Created"},
        {"title after modified",
         [](DETAIL::WindowImpl& w) {
             w.setModified(true);
             // The title changes while the marker is already on, so the new text has to be shown
             // with the asterisk without another call to setModified.
             w.setTitle("Template.ncm");
         },
         "Template.ncm*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PopupWindow window;
        WindowDescription description = sized(100, 100);
        description.setTitle("Created");
        createPopupWindowFromDescription(window, description);
        ASSERT_NE(window.nativeHandle(), 0u);
        c.act(*window.impl());
        EXPECT_EQ(headless().title(window.nativeHandle()), c.shown);
    }
}

TEST_F(WindowTests, ModifiedWithAnEmptyStoredTitleAdoptsTheNativeText) {
    PopupWindow window;
    createPopupWindowFromDescription(window, sized(100, 100));
    // This changes the native text only. The description had no title, so the implementation has
    // nothing stored until setModified reads the text from the window.
    headless().setTitle(window.nativeHandle(), "Set elsewhere");
    window.impl()->setModified(true);
    EXPECT_EQ(headless().title(window.nativeHandle()), "Set elsewhere*");
    // The stored title must stay free of the marker, because it is the text to go back to when the
    // window is no longer modified.
    EXPECT_EQ(static_cast<DETAIL::WindowImplBase*>(window.impl())->title(), "Set elsewhere");
}

TEST_F(WindowTests, ClientSizeAt96DpiIsExact) {
    StandaloneWindow window;
    WindowDescription description = sized(1266, 625, 0x5);
    createWindowFromDescription(window, description);
    ASSERT_NE(window.nativeHandle(), 0u);
    EXPECT_EQ(window.size(kRectClient), (WindowSize{1266, 625}));
    // Creating a standalone window also makes it the application's main window, without a call
    // from the test.
    EXPECT_EQ(m_application->mainWindow(), &window);
    // The application belongs to the fixture and outlives this local window, so its pointer to the
    // window is cleared first.
    m_application->setMainWindow(nullptr);
}

TEST_F(WindowTests, SizesScaleByDpiUnlessPhysicalOrUnaware) {
    struct Case {
        const char* name;
        uint32_t dpi;
        uint8_t dpiAware;
        uint32_t flags;
        WindowSize physical;
        WindowSize logical;
    };
    // At 144 DPI the scale is 1.5, so an aware 200 by 100 window covers 300 by 150 pixels. With
    // the physical flag the 200 by 100 are pixels already, and dividing gives 133.3 and 66.7,
    // rounded to 133 and 67. An unaware window is not scaled, so both sizes stay the same.
    const Case cases[] = {
        {"aware at 144", 144, 1, kDescSizeGiven | kDescClientSize, {300, 150}, {200, 100}},
        {"unaware at 144", 144, 0, kDescSizeGiven | kDescClientSize, {200, 100}, {200, 100}},
        {"physical size at 144", 144, 1, kDescSizeGiven | kDescClientSize | kDescPhysicalSize, {200, 100}, {133, 67}},
        {"aware at 120", 120, 1, kDescSizeGiven | kDescClientSize, {250, 125}, {200, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The DPI must be set before the window is created, because the description's size is
        // scaled during creation.
        headless().setSystemDpi(c.dpi);
        PopupWindow window;
        WindowDescription description = sized(200, 100, c.flags);
        description.dpiAware = c.dpiAware;
        createPopupWindowFromDescription(window, description);
        EXPECT_EQ(window.size(kRectClient | kRectPhysical), c.physical);
        EXPECT_EQ(window.size(kRectClient), c.logical);
    }
}

TEST_F(WindowTests, PositionWithoutSizeStaysOnScreenAtTheDefaultWidth) {
    PopupWindow window;
    WindowDescription description;
    description.flags = kDescPositionGiven;
    // Only 20 pixels are left to the right of this position on a screen 1920 wide. The checks
    // accept a window that was moved or one that was narrowed, as long as it is wider than 1
    // pixel, ends on the screen and keeps its top at 100.
    description.left = 1900;
    description.top = 100;
    createPopupWindowFromDescription(window, description);
    const auto rect = headless().windowRect(window.nativeHandle());
    ASSERT_TRUE(rect);
    EXPECT_GT(rect->right - rect->left, 1);
    EXPECT_LE(rect->right, 1920);
    EXPECT_EQ(rect->top, 100);
}

TEST_F(WindowTests, ChildWithoutPositionOrSizeFillsItsParent) {
    for (const uint32_t dpi : {96u, 144u}) {
        SCOPED_TRACE(dpi);
        headless().setSystemDpi(dpi);
        PopupWindow parent;
        WindowDescription description = sized(400, 300);
        description.dpiAware = 1;
        createPopupWindowFromDescription(parent, description);
        ChildWindow child;
        WindowDescription childDescription;
        // Without a position the given 10 by 10 is ignored and the child covers its parent's
        // client area. At 144 DPI that is 600 by 450 pixels.
        childDescription.flags = kDescParentGiven | kDescSizeGiven; // a size without a position
        childDescription.right = 10;
        childDescription.bottom = 10;
        childDescription.parent = &parent;
        childDescription.dpiAware = 1;
        createChildWindowFromDescription(child, childDescription);
        ASSERT_NE(child.nativeHandle(), 0u);
        EXPECT_EQ(child.parent(), &parent);
        EXPECT_EQ(headless().parentOf(child.nativeHandle()), parent.nativeHandle());
        // Compared in physical pixels, so that rounding to logical units cannot hide a difference
        // of one pixel.
        EXPECT_EQ(child.size(kRectClient | kRectPhysical), parent.size(kRectClient | kRectPhysical));
        // The test never shows the child, so creation itself must have made it visible.
        EXPECT_TRUE(child.isVisible());
    }
}

TEST_F(WindowTests, ChildOfAParentWhoseWindowIsGoneIsNotCreated) {
    PopupWindow parent;
    createPopupWindowFromDescription(parent, sized(100, 100));
    // No input is dispatched afterwards, so the parent's facade has not been told. The creation
    // has to fail on what the window system knows, not on what the facade believes.
    headless().destroyWindow(parent.nativeHandle()); // gone behind the layer's back
    ChildWindow child;
    WindowDescription description = sized(10, 10, kDescSizeGiven | kDescPositionGiven | kDescParentGiven);
    description.parent = &parent;
    createChildWindowFromDescription(child, description);
    EXPECT_EQ(child.nativeHandle(), 0u);
}

TEST_F(WindowTests, StylesBecomeWindowSystemHints) {
    struct Case {
        const char* name;
        int kind; // 0 standalone, 1 popup
        uint32_t style;
        Platform::NativeWindowOptions expected;
    };
    // Six flags of the same type follow one another, so a swapped pair in a row would still
    // compile. The order is fixed size, frameless, utility, topmost, no focus on click, layered.
    auto options = [](bool fixed, bool frameless, bool utility, bool topmost, bool noFocus, bool layered) {
        Platform::NativeWindowOptions s;
        s.fixedSize = fixed;
        s.frameless = frameless;
        s.utility = utility;
        s.topmost = topmost;
        s.noFocusOnClick = noFocus;
        s.layered = layered;
        return s;
    };
    // Without a style a standalone window is resizable, while a popup is a fixed tool window.
    // Making a popup resizable also stops it from being a tool window. The row that combines never
    // activated with topmost expects neither topmost nor utility, so never activated wins over
    // both.
    const Case cases[] = {
        {"standalone", 0, 0, options(false, false, false, false, false, false)},
        {"standalone fixed", 0, kStyleFixedSize, options(true, false, false, false, false, false)},
        {"standalone frameless", 0, kStyleFrameless, options(false, true, false, false, false, false)},
        {"popup is a fixed tool window", 1, 0, options(true, false, true, false, false, false)},
        {"resizable popup", 1, kStyleResizable, options(false, false, false, false, false, false)},
        {"popup not a tool window", 1, kStyleNotToolWindow, options(true, false, false, false, false, false)},
        {"topmost popup", 1, kStyleTopmost, options(true, false, true, true, false, false)},
        {"other topmost bit", 1, kStyleTopmostToo, options(true, false, true, true, false, false)},
        {"never activated", 1, kStyleNeverActivated | kStyleTopmost, options(true, false, false, false, true, false)},
        {"layered frameless popup", 1, kStyleLayered | kStyleFrameless, options(true, true, true, false, false, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowDescription description = sized(50, 50);
        description.style = c.style;
        // Creation needs the concrete type, because the two kinds have different functions. The
        // window then moves to a base pointer so that both share the checks below.
        std::unique_ptr<Window> window;
        if (c.kind == 0) {
            auto standalone = std::make_unique<StandaloneWindow>();
            createWindowFromDescription(*standalone, description);
            // Creating the standalone window made it the main window, and it is deleted at the end
            // of this pass, so the application must let go of it.
            m_application->setMainWindow(nullptr);
            window = std::move(standalone);
        } else {
            auto popup = std::make_unique<PopupWindow>();
            createPopupWindowFromDescription(*popup, description);
            window = std::move(popup);
        }
        const Platform::NativeWindowOptions got = headless().options(window->nativeHandle());
        EXPECT_EQ(got.fixedSize, c.expected.fixedSize);
        EXPECT_EQ(got.frameless, c.expected.frameless);
        EXPECT_EQ(got.utility, c.expected.utility);
        EXPECT_EQ(got.topmost, c.expected.topmost);
        EXPECT_EQ(got.noFocusOnClick, c.expected.noFocusOnClick);
        EXPECT_EQ(got.layered, c.expected.layered);
        EXPECT_EQ(window->isLayered(), c.expected.layered);
    }
}

TEST_F(WindowTests, PopupWithAParentIsOwnedByIt) {
    PopupWindow owner;
    createPopupWindowFromDescription(owner, sized(100, 100));
    PopupWindow popup;
    WindowDescription description = sized(50, 50, kDescSizeGiven | kDescParentGiven);
    // The same field that gives a child its native parent gives a popup an owner. The popup stays
    // a top-level window, so its native parent is 0.
    description.parent = &owner;
    createPopupWindowFromDescription(popup, description);
    EXPECT_EQ(headless().options(popup.nativeHandle()).owner, owner.nativeHandle());
    EXPECT_EQ(headless().parentOf(popup.nativeHandle()), 0u);
}

TEST_F(WindowTests, NestedCreationMakesNothing) {
    RecordingPopup outer;
    PopupWindow inner;
    // The created event is sent while the outer creation is still running, so this call is a
    // creation inside a creation. It is refused without an exception, and the inner facade is
    // simply left without a window.
    outer.hook = [&](uint32_t code, void*) {
        if (code == kWindowCreatedEventCode) {
            createPopupWindowFromDescription(inner, sized(10, 10));
        }
        return false;
    };
    createPopupWindowFromDescription(outer, sized(100, 100));
    EXPECT_NE(outer.nativeHandle(), 0u);
    EXPECT_EQ(inner.nativeHandle(), 0u);
    EXPECT_EQ(outer.codes(), std::vector<uint32_t>{kWindowCreatedEventCode});
    // Once the outer creation is over the same call works.
    PopupWindow later;
    createPopupWindowFromDescription(later, sized(10, 10));
    EXPECT_NE(later.nativeHandle(), 0u);
}

TEST_F(WindowTests, SetSizeWithTheCurrentSizeMakesNoCall) {
    RecordingPopup window;
    createPopupWindowFromDescription(window, sized(200, 100));
    // Drops what creation recorded, so the codes checked below come from setSize alone.
    window.seen.clear();
    window.setSize({200, 100}, kRectClient);
    EXPECT_TRUE(window.seen.empty()); // a resize would have asked the size limits
    window.setSize({300, 100}, kRectClient);
    // The size limits are asked once for a real change, and nothing else is told to the window
    // before setSize returns.
    EXPECT_EQ(window.codes(), std::vector<uint32_t>{kSizeLimitsEventCode});
    EXPECT_EQ(window.size(kRectClient), (WindowSize{300, 100}));
}

TEST_F(WindowTests, SetSizeReadsTheKindsUnitsAt144Dpi) {
    headless().setSystemDpi(144);
    PopupWindow window;
    WindowDescription description = sized(200, 100);
    description.dpiAware = 1;
    createPopupWindowFromDescription(window, description);
    // The kind decides the unit of the size passed in. 300 by 100 logical becomes 450 by 150
    // pixels at scale 1.5. The same numbers marked physical read back as 200 by 67, since 100 /
    // 1.5 is 66.7.
    window.setSize({300, 100}, kRectClient);
    EXPECT_EQ(window.size(kRectClient | kRectPhysical), (WindowSize{450, 150}));
    window.setSize({300, 100}, kRectClient | kRectPhysical);
    EXPECT_EQ(window.size(kRectClient), (WindowSize{200, 67}));
}

TEST_F(WindowTests, ExposesGatherIntoOnePaintWhenTheLoopIsIdle) {
    RecordingPopup window;
    std::vector<PaintRect> paints;
    // Keeps the rectangle of each paint, so the number of entries is the number of paints.
    // Returning true marks the paint as handled.
    window.hook = [&](uint32_t code, void* data) {
        if (code == kPaintEventCode) {
            paints.push_back(static_cast<PaintEventData*>(data)->deviceContext->paintRect());
            return true;
        }
        return false;
    };
    createPopupWindowFromDescription(window, sized(100, 100));
    // The two areas do not touch. Their bounding box, from {0, 0} to {60, 70}, is what the one
    // paint must cover.
    for (const ScreenRect area : {ScreenRect{0, 0, 10, 10}, ScreenRect{50, 40, 60, 70}}) {
        WindowInput expose;
        expose.kind = WindowInputKind::Exposed;
        expose.window = window.nativeHandle();
        expose.area = area;
        // Scripting only queues the expose. Both are waiting when the loop starts, which gives it
        // the chance to gather them before it paints.
        headless().scriptInput(expose);
    }
    // The loop has no other reason to end, so this timer of 30 milliseconds stops it after it has
    // had time to go idle and paint.
    m_application->startTimer(30'000, [this] { m_application->requestQuit(); });
    m_application->run();
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0].left, 0);
    EXPECT_EQ(paints[0].top, 0);
    EXPECT_EQ(paints[0].right, 60);
    EXPECT_EQ(paints[0].bottom, 70);
}

TEST_F(WindowTests, SizeLimitsAreScaledAndCapped) {
    struct Case {
        const char* name;
        uint32_t dpi;
        SizeLimitsQuery answer;
        bool handled;
        std::optional<ScreenRect> limits;
    };
    // The expected rectangle holds two limits, not an area: left and top are the minimum, right
    // and bottom the maximum, and 0 stands for a limit that was not given. A minimum of 100 by 50
    // at 144 DPI becomes 150 by 75, and a maximum of 20000 is cut to 16000.
    const Case cases[] = {
        {"capped at 16000", 96, {kSizeLimitMaximum, 0, 0, 20000, 20000}, true, ScreenRect{0, 0, 16000, 16000}},
        {"minimum at 144", 144, {kSizeLimitMinimum, 100, 50, 0, 0}, true, ScreenRect{150, 75, 0, 0}},
        {"both", 96, {kSizeLimitMinimum | kSizeLimitMaximum, 10, 20, 800, 600}, true, ScreenRect{10, 20, 800, 600}},
        {"unanswered leaves the system's", 96, {}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless().setSystemDpi(c.dpi);
        RecordingPopup window;
        window.hook = [&](uint32_t code, void* data) {
            // Returning false without writing to the query is how an owner leaves the limits
            // alone. The window system must then hold no limits at all, rather than zeros.
            if (code != kSizeLimitsEventCode || !c.handled) {
                return false;
            }
            *static_cast<SizeLimitsQuery*>(data) = c.answer;
            return true;
        };
        WindowDescription description = sized(100, 100);
        description.dpiAware = 1;
        createPopupWindowFromDescription(window, description);
        window.setVisible(true); // the limits are asked before the window shows
        EXPECT_EQ(headless().sizeLimits(window.nativeHandle()), c.limits);
        // The order matters here: the window hears that it is about to show first and is asked for
        // its limits after that, even when it does not answer.
        EXPECT_EQ(window.codes(),
                  (std::vector<uint32_t>{kWindowCreatedEventCode, kBeforeShowEventCode, kSizeLimitsEventCode}));
    }
}

TEST_F(WindowTests, CloseRequestIsRefusedOrAllowedByTheHandler) {
    for (const bool allow : {false, true}) {
        SCOPED_TRACE(allow);
        RecordingPopup window;
        // The event's data is the answer itself: the handler writes whether the window may close
        // and returns true to say that it decided.
        window.hook = [&](uint32_t code, void* data) {
            if (code == kCloseRequestEventCode) {
                *static_cast<bool*>(data) = allow;
                return true;
            }
            return false;
        };
        createPopupWindowFromDescription(window, sized(100, 100));
        // Saved before the request, because the facade answers 0 once the window has closed.
        const uint64_t native = window.nativeHandle();
        WindowInput close;
        close.kind = WindowInputKind::CloseRequest;
        send(window, close);
        EXPECT_EQ(headless().exists(native), !allow);
        EXPECT_EQ(window.nativeHandle() != 0, !allow);
        EXPECT_EQ(window.last(kWindowDestroyedEventCode) != nullptr, allow);
    }
}

TEST_F(WindowTests, WindowDestroyedInsideItsOwnHandlerIsDeletedAfterIt) {
    int destructions = 0;
    auto owned = std::make_unique<RecordingPopup>();
    RecordingPopup* window = owned.get();
    window->destructions = &destructions;
    bool aliveAfterDestroy = false;
    // The running hook is stored inside the facade. If destroyWindow deleted the facade at once,
    // the function being executed would be destroyed with it, so the deletion has to wait until
    // the handler has returned.
    window->hook = [&](uint32_t code, void*) {
        if (code == kPointerButtonEventCode) {
            window->destroyWindow();
            // Sampled inside the handler, because the facade is gone when handleInput returns. The
            // checks at the end use only the counter and the saved id, not the window pointer.
            aliveAfterDestroy = destructions == 0;
            // The facade is still whole: its own state answers.
            aliveAfterDestroy = aliveAfterDestroy && window->nativeHandle() == 0;
        }
        return true;
    };
    createPopupWindowFromDescription(*window, sized(100, 100));
    // From here on the facade is deleted together with its window. This must come before the
    // unique_ptr lets go, so that the facade has an owner throughout, and the unique_ptr must let
    // go or the facade would be deleted twice.
    window->setOption(true);
    owned.release(); // the window owns its facade now
    const uint64_t native = window->nativeHandle();
    auto* impl = DETAIL::WindowImplBase::fromNative(native);
    WindowInput press = button(5, 5, Platform::PointerButton::Left, Platform::ClickKind::Press);
    press.window = native;
    impl->handleInput(press);
    EXPECT_TRUE(aliveAfterDestroy);
    EXPECT_EQ(destructions, 1);
    EXPECT_FALSE(headless().exists(native));
    EXPECT_EQ(DETAIL::WindowImplBase::fromNative(native), nullptr);
}

TEST_F(WindowTests, FacadeWithoutDeleteWithWindowOutlivesItsWindow) {
    int destructions = 0;
    RecordingPopup window;
    window.destructions = &destructions;
    createPopupWindowFromDescription(window, sized(100, 100));
    WindowInput gone;
    // The window system reports the loss; the test does not call destroyWindow. The facade is a
    // local object without the delete option, so it must only lose its implementation and stay
    // usable.
    gone.kind = WindowInputKind::Destroyed;
    send(window, gone); // destroyed by someone else
    EXPECT_EQ(destructions, 0);
    EXPECT_EQ(window.nativeHandle(), 0u);
    EXPECT_EQ(window.impl(), nullptr);
    EXPECT_NE(window.last(kWindowDestroyedEventCode), nullptr);
    // The checks are done, so the normal end of the local facade is not counted.
    window.destructions = nullptr;
}

TEST_F(WindowTests, ExceptionLeavingAHandlerGoesOnAndLeavesTheWindowUsable) {
    RecordingPopup window;
    bool fail = true;
    // The first press throws and the second, with the flag cleared, destroys the window from
    // inside the handler. Other events are simply handled.
    window.hook = [&](uint32_t code, void*) -> bool {
        if (code == kPointerButtonEventCode && fail) {
            throw std::runtime_error("handler failed");
        }
        if (code == kPointerButtonEventCode) {
            window.destroyWindow();
        }
        return true;
    };
    createPopupWindowFromDescription(window, sized(100, 100));
    const uint64_t native = window.nativeHandle();
    // The exception must pass through handleInput to its caller rather than be swallowed on the
    // way.
    EXPECT_THROW(send(window, button(1, 1, Platform::PointerButton::Left, Platform::ClickKind::Press)),
                 std::runtime_error);
    fail = false;
    // The busy count went back down: the window destroyed in the next handler is deleted when it returns.
    send(window, button(1, 1, Platform::PointerButton::Left, Platform::ClickKind::Press));
    // Had the throw left the window marked as busy, its deletion would still be waiting and the id
    // would still lead to an implementation.
    EXPECT_EQ(DETAIL::WindowImplBase::fromNative(native), nullptr);
    EXPECT_EQ(window.impl(), nullptr);
}

TEST_F(WindowTests, RightPressRaisesTheWindowBeforeItsEventOthersDoNot) {
    struct Case {
        Platform::PointerButton button;
        Platform::ClickKind click;
        bool raise;
        bool raisedBefore;
    };
    // Only a right press with the option on raises the window. A left press, a right release, and
    // a right press with the option off each change one condition and must leave it behind the
    // other window.
    const Case cases[] = {
        {Platform::PointerButton::Right, Platform::ClickKind::Press, true, true},
        {Platform::PointerButton::Left, Platform::ClickKind::Press, true, false},
        {Platform::PointerButton::Right, Platform::ClickKind::Press, false, false},
        {Platform::PointerButton::Right, Platform::ClickKind::Release, true, false},
    };
    for (const Case& c : cases) {
        // Packs both values into one number for the failure message, with the button in the tens
        // and the click in the units.
        SCOPED_TRACE(int(c.button) * 10 + int(c.click));
        RecordingPopup window;
        createPopupWindowFromDescription(window, sized(100, 100));
        PopupWindow other;
        createPopupWindowFromDescription(other, sized(100, 100));
        // Puts the other window in front first. Otherwise the tested window could already be at
        // the front, and the check could not tell whether the press raised it.
        headless().raise(other.nativeHandle());
        static_cast<DETAIL::WindowImplBase*>(window.impl())->setRaiseOnRightClick(c.raise);
        send(window, button(3, 4, c.button, c.click));
        const Seen* seen = window.last(kPointerButtonEventCode);
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(seen->raisedBefore, c.raisedBefore);
        EXPECT_EQ(seen->mouse.button, int32_t(c.button));
        EXPECT_EQ(seen->mouse.kind, int32_t(c.click));
        // Being raised is told to the window first.
        const std::vector<uint32_t> expected =
            c.raisedBefore
                ? std::vector<uint32_t>{kWindowCreatedEventCode, kBroughtToTopEventCode, kPointerButtonEventCode}
                : std::vector<uint32_t>{kWindowCreatedEventCode, kPointerButtonEventCode};
        EXPECT_EQ(window.codes(), expected);
    }
}

TEST_F(WindowTests, PressesCaptureThePointerAndReleasesFreeIt) {
    RecordingPopup window;
    createPopupWindowFromDescription(window, sized(100, 100));
    auto* impl = static_cast<DETAIL::WindowImplBase*>(window.impl());
    // A double click captures just as a press does, so a drag that begins with the second click is
    // followed too.
    send(window, button(1, 1, Platform::PointerButton::Left, Platform::ClickKind::DoubleClick));
    EXPECT_TRUE(impl->captured());
    // The capture is checked on both sides: the implementation's own flag and the grab held by the
    // window system must agree.
    EXPECT_EQ(headless().pointerGrab(), window.nativeHandle());
    send(window, motion(5, 5, {5, 5}));
    send(window, button(5, 5, Platform::PointerButton::Left, Platform::ClickKind::Release));
    EXPECT_FALSE(impl->captured());
    EXPECT_EQ(headless().pointerGrab(), 0u);
    send(window, motion(6, 6, {6, 6}));
    // The first move enters; moves while captured are 1001, others 1002.
    EXPECT_EQ(window.codes(),
              (std::vector<uint32_t>{kWindowCreatedEventCode, kPointerButtonEventCode, kPointerEnterEventCode,
                                     kPointerCapturedMoveEventCode, kPointerButtonEventCode, kPointerMoveEventCode}));
    // Capture is not tied to the left button, since a middle press starts it as well.
    send(window, button(6, 6, Platform::PointerButton::Middle, Platform::ClickKind::Press));
    WindowInput lost;
    // The window system can take the grab away without a release. The implementation must then
    // drop its flag and tell the window, or later moves would still be reported as captured.
    lost.kind = WindowInputKind::GrabLost;
    send(window, lost);
    EXPECT_FALSE(impl->captured());
    EXPECT_EQ(window.seen.back().code, kCaptureLostEventCode);
}

TEST_F(WindowTests, WheelReportsPhysicalPixelsWhereButtonsReportLogicalOnes) {
    headless().setSystemDpi(144);
    RecordingPopup window;
    WindowDescription description = sized(400, 400);
    description.dpiAware = 1;
    createPopupWindowFromDescription(window, description);
    WindowInput wheel;
    wheel.kind = WindowInputKind::Wheel;
    // Both events use the same point at scale 1.5. The button reports 150 / 1.5 = 100 and 90 / 1.5
    // = 60, while the wheel passes 150 and 90 through unchanged.
    wheel.position = {150, 90};
    // The sign is kept on the way to the event, so a negative step arrives as -120.
    wheel.delta = -kWheelStep;
    send(window, wheel);
    send(window, button(150, 90, Platform::PointerButton::Left, Platform::ClickKind::Press));
    const Seen* wheelSeen = window.last(kWheelEventCode);
    const Seen* buttonSeen = window.last(kPointerButtonEventCode);
    ASSERT_TRUE(wheelSeen && buttonSeen);
    EXPECT_EQ(wheelSeen->wheel.x, 150);
    EXPECT_EQ(wheelSeen->wheel.y, 90);
    EXPECT_EQ(wheelSeen->wheel.delta, -120);
    EXPECT_EQ(wheelSeen->wheel.vertical, 1);
    EXPECT_EQ(buttonSeen->mouse.x, 100);
    EXPECT_EQ(buttonSeen->mouse.y, 60);
}

TEST_F(WindowTests, WheelWithShiftIsHorizontal) {
    RecordingPopup window;
    createPopupWindowFromDescription(window, sized(100, 100));
    // The wheel input built below carries no modifiers, so Shift has to be down in the headless
    // system, and the dispatch that follows delivers the key before the wheel is sent.
    headless().scriptKey(Platform::HeadlessKey::Shift, true);
    class Discard : public Platform::WindowInputSink {
        void onWindowInput(const WindowInput&) override {}
    } discard;
    headless().dispatch(discard);
    WindowInput wheel;
    wheel.kind = WindowInputKind::Wheel;
    wheel.delta = kWheelStep;
    send(window, wheel);
    // Released before the assertions, so a failure that ends the test early cannot leave Shift
    // down for the next one.
    headless().scriptKey(Platform::HeadlessKey::Shift, false);
    headless().dispatch(discard);
    const Seen* seen = window.last(kWheelEventCode);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->wheel.vertical, 0);
    EXPECT_EQ(seen->wheel.modifiers & kModifierShift, kModifierShift);
}

TEST_F(WindowTests, UnhandledInputGoesOnToTheApplication) {
    RecordingPopup window;
    // Refuses everything, so whatever the application receives has been passed on by the window
    // layer.
    window.hook = [](uint32_t, void*) { return false; };
    createPopupWindowFromDescription(window, sized(100, 100));
    send(window, button(1, 1, Platform::PointerButton::Left, Platform::ClickKind::Press));
    WindowInput expose;
    // Despite the variable's name this is a resize. It is unhandled like the press, yet it must
    // not reach the application.
    expose.kind = WindowInputKind::Resized;
    send(window, expose);
    EXPECT_TRUE(m_application->received(kPointerButtonEventCode));
    EXPECT_FALSE(m_application->received(kSizeChangedEventCode)); // window notices stay with the window
}

TEST_F(WindowTests, HiddenCursorDragWrapsAtTheScreenEdge) {
    RecordingPopup window;
    createPopupWindowFromDescription(window, sized(1920, 1080));
    send(window, button(100, 500, Platform::PointerButton::Left, Platform::ClickKind::Press));
    // The wrap needs a captured pointer and a hidden cursor together. The press above gave the
    // capture, and this supplies the other half.
    headless().setCursor(Platform::CursorShape::Hidden);
    send(window, motion(1000, 500, {1000, 500}));
    send(window, motion(1919, 500, {1919, 500})); // at the right edge: back to the centre
    EXPECT_EQ(headless().pointerPosition(), (ScreenPoint{960, 540}));
    send(window, motion(1000, 540, {1000, 540})); // 40 further right than where the edge was met
    std::vector<int32_t> xs;
    for (const Seen& seen : window.seen) {
        if (seen.code == kPointerCapturedMoveEventCode) {
            xs.push_back(seen.mouse.x);
        }
    }
    // The jump from 1919 back to 960 leaves an offset of 959. The next move, at 1000, is therefore
    // reported as 1000 + 959 = 1959, so the drag continues beyond the screen edge without a step
    // back.
    EXPECT_EQ(xs, (std::vector<int32_t>{1000, 1919, 1959}));
    // A release ends the offset.
    send(window, button(1000, 540, Platform::PointerButton::Left, Platform::ClickKind::Release));
    // Without this reset the next drag would start with its positions shifted by the old offset.
    EXPECT_EQ(static_cast<DETAIL::WindowImplSystem*>(window.impl())->wrapOffset(), (WindowPoint{0, 0}));
}

TEST_F(WindowTests, VisibleCursorDoesNotWrap) {
    RecordingPopup window;
    createPopupWindowFromDescription(window, sized(1920, 1080));
    send(window, button(100, 500, Platform::PointerButton::Left, Platform::ClickKind::Press));
    // Sending input straight to the window does not place the headless pointer, so it is put at
    // the edge by hand. A wrap would have moved it to {960, 540}.
    headless().setPointerPosition({1919, 500});
    send(window, motion(1919, 500, {1919, 500}));
    EXPECT_EQ(headless().pointerPosition(), (ScreenPoint{1919, 500}));
}

TEST_F(WindowTests, RawMotionIsScaledWhileAsked) {
    RecordingPopup window;
    createPopupWindowFromDescription(window, sized(100, 100));
    WindowInput raw;
    raw.kind = WindowInputKind::RawMotion;
    raw.dx = 10;
    raw.dy = -2;
    // Raw motion that arrives before it was asked for is dropped, which the null result on the
    // next line shows.
    send(window, raw);
    EXPECT_EQ(window.last(kRawMouseEventCode), nullptr);
    window.captureRawMouse();
    EXPECT_EQ(headless().rawMotionWindow(), window.nativeHandle());
    // Raw motion carries distances only. The position in its event is taken from the last ordinary
    // move, which is why x is 7 below.
    send(window, motion(7, 8, {7, 8}));
    send(window, raw);
    const Seen* seen = window.last(kRawMouseEventCode);
    ASSERT_NE(seen, nullptr);
    // Both axes take the same factor and keep their sign and fraction: 10 becomes 10.610934 and -2
    // becomes -2.1221868.
    EXPECT_NEAR(seen->raw.dx, 10 * 1.0610934, 1e-6);
    EXPECT_NEAR(seen->raw.dy, -2 * 1.0610934, 1e-6);
    EXPECT_EQ(seen->raw.x, 7);
    // Releasing must give back the raw motion and the pointer grab together, since a grab left
    // behind would keep the pointer tied to this window.
    window.releaseRawMouse();
    EXPECT_EQ(headless().rawMotionWindow(), 0u);
    EXPECT_EQ(headless().pointerGrab(), 0u);
}

TEST_F(WindowTests, ScaleFactorsFollowTheDpi) {
    struct Case {
        uint32_t dpi;
        float dpiScale;
        float scaleFactor;
    };
    // The DPI scale is the DPI divided by 96, so 120 gives 1.25. The scale factor is that value
    // rounded up to a whole number: 1.25 and 1.5 both give 2, and 2.5 gives 3.
    const Case cases[] = {{96, 1.0f, 1}, {120, 1.25f, 2}, {144, 1.5f, 2}, {192, 2.0f, 2}, {240, 2.5f, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        headless().setSystemDpi(c.dpi);
        for (const bool scaleByDpi : {false, true}) {
            PopupWindow window;
            WindowDescription description = sized(10, 10);
            description.dpiAware = 1;
            description.setScaleByDpi(scaleByDpi);
            createPopupWindowFromDescription(window, description);
            EXPECT_FLOAT_EQ(window.impl()->getDpiScale(), c.dpiScale);
            // A window that does not ask for scaling by DPI reports a factor of 1 at any of these
            // DPIs, although its DPI scale still follows the system.
            EXPECT_FLOAT_EQ(window.scaleFactor(), scaleByDpi ? c.scaleFactor : 1.0f);
        }
        PopupWindow unaware;
        WindowDescription description = sized(10, 10);
        // Awareness is left unset here. Asking for the scale alone must have no effect, so both
        // values stay at 1.
        description.setScaleByDpi(true);
        createPopupWindowFromDescription(unaware, description);
        EXPECT_FLOAT_EQ(unaware.impl()->getDpiScale(), 1.0f);
        EXPECT_FLOAT_EQ(unaware.scaleFactor(), 1.0f);
    }
}

TEST_F(WindowTests, DpiChangeReportsTheNewScaleFactorToAwareWindows) {
    struct Case {
        const char* name;
        uint8_t dpiAware;
        bool scaleByDpi;
        std::optional<float> reported;
    };
    // 144 DPI is a scale of 1.5, reported as the rounded factor 2. An aware window that does not
    // scale is still told, with a factor of 1, while an unaware one hears nothing.
    const Case cases[] = {
        {"scaled", 1, true, 2.0f},
        {"not scaled", 1, false, 1.0f},
        {"unaware", 0, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPopup window;
        WindowDescription description = sized(100, 100);
        description.dpiAware = c.dpiAware;
        description.setScaleByDpi(c.scaleByDpi);
        createPopupWindowFromDescription(window, description);
        WindowInput change;
        change.kind = WindowInputKind::DpiChanged;
        // The system stays at 96 DPI, where the window was created, so the new value can only come
        // from this field of the input.
        change.dpi = 144;
        change.window = window.nativeHandle();
        headless().scriptInput(change);
        class Forward : public Platform::WindowInputSink {
            void onWindowInput(const WindowInput& input) override {
                if (auto* impl = DETAIL::WindowImplBase::fromNative(input.window)) {
                    impl->handleInput(input);
                }
            }
        } forward;
        headless().dispatch(forward);
        const Seen* seen = window.last(kScaleFactorChangedEventCode);
        // Asserting that both are present or both absent makes it valid to dereference the
        // expected value in the block below.
        ASSERT_EQ(seen != nullptr, c.reported.has_value());
        if (seen != nullptr) {
            EXPECT_FLOAT_EQ(seen->scale, *c.reported);
            // The whole window is to be drawn again; the window manager keeps its size.
            EXPECT_EQ(static_cast<DETAIL::WindowImplSystem*>(window.impl())->invalidArea(),
                      (ScreenRect{0, 0, 100, 100}));
        }
    }
}

// Hands what the window system queued to the windows, as the loop does.
void deliverQueuedInput() {
    class Forward : public Platform::WindowInputSink {
        void onWindowInput(const WindowInput& input) override {
            // The lookup can find nothing when a window was destroyed while input for it was still
            // queued. Such input is dropped.
            if (auto* impl = DETAIL::WindowImplBase::fromNative(input.window)) {
                impl->handleInput(input);
            }
        }
    } forward;
    headless().dispatch(forward);
}

TEST_F(WindowTests, SizeChangedTellsMinimisedMaximisedAndRestored) {
    struct Case {
        const char* name;
        std::function<void(DETAIL::WindowImpl&)> act;
        std::vector<int32_t> states;
    };
    // The event's number is 0 for normal, 1 for maximised and 2 for minimised. Restoring goes back
    // to the state before minimising, so a window that was maximised first ends with 1 and not
    // with 0.
    const std::vector<Case> cases{
        {"minimised", [](DETAIL::WindowImpl& w) { w.minimize(); }, {2}},
        {"minimised and restored",
         [](DETAIL::WindowImpl& w) {
             w.minimize();
             w.restore();
         },
         {2, 0}},
        {"maximised", [](DETAIL::WindowImpl& w) { w.maximize(); }, {1}},
        {"maximised, minimised and restored",
         [](DETAIL::WindowImpl& w) {
             w.maximize();
             w.minimize();
             w.restore();
         },
         {1, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the window, so it is destroyed after it and the hook's reference stays
        // valid for as long as the window can send events.
        std::vector<int32_t> states;
        RecordingPopup window;
        window.hook = [&states](uint32_t code, void* data) {
            if (code == kSizeChangedEventCode) {
                states.push_back(*static_cast<int32_t*>(data));
            }
            return true;
        };
        WindowDescription description = sized(300, 200);
        createPopupWindowFromDescription(window, description);
        // Delivers what creation left in the queue. The list is then cleared, so only the changes
        // made by the case are compared.
        deliverQueuedInput();
        states.clear();
        c.act(*window.impl());
        // State changes reach the window through the queue, so nothing would be recorded without
        // this dispatch.
        deliverQueuedInput();
        EXPECT_EQ(states, c.states);
        // The hook handles everything, so the application must not see the event.
        EXPECT_FALSE(m_application->received(kSizeChangedEventCode));
    }
}

TEST_F(WindowTests, BroughtToTopIsToldOnceForOwnRaisesAndForRestacksByOthers) {
    RecordingPopup back;
    RecordingPopup front;
    createPopupWindowFromDescription(back, sized(100, 100));
    createPopupWindowFromDescription(front, sized(100, 100));
    // Puts the other window on top and empties the queue before the logs are cleared, so the
    // tested raise starts from a known order and with no old notices.
    front.impl()->bringToFront();
    deliverQueuedInput();
    back.seen.clear();
    front.seen.clear();
    back.impl()->bringToFront();
    deliverQueuedInput();
    // One raise can be noticed twice, by the call itself and by what the window system queues for
    // it. Dispatching before this check makes sure a second notice would have been seen.
    EXPECT_EQ(back.codes(), std::vector<uint32_t>{kBroughtToTopEventCode});
    // The window manager puts the other one on top.
    WindowInput restacked;
    restacked.kind = WindowInputKind::BroughtToTop;
    restacked.window = front.nativeHandle();
    headless().scriptInput(restacked);
    deliverQueuedInput();
    EXPECT_EQ(front.codes(), std::vector<uint32_t>{kBroughtToTopEventCode});
    EXPECT_EQ(back.codes().size(), 1u);
    // Scripting the notice also changes the stacking order in the headless system, so the list
    // agrees with what the window was told.
    EXPECT_EQ(headless().topLevelWindows().front(), front.nativeHandle());
    EXPECT_FALSE(m_application->received(kBroughtToTopEventCode));
}

// A standalone window whose child follows its width when the owner leaves a resize unhandled.
class AttachedChildTests : public WindowTests {
protected:
    void SetUp() override {
        // The base fixture has to run first, because it registers the application that creating a
        // standalone window makes use of.
        WindowTests::SetUp();
        WindowDescription description = sized(400, 300);
        createWindowFromDescription(m_main, description);
        ASSERT_NE(m_main.nativeHandle(), 0u);
        WindowDescription childDescription = sized(100, 80, kDescSizeGiven | kDescPositionGiven | kDescParentGiven);
        childDescription.left = 20;
        childDescription.top = 30;
        // With a left and top given, right and bottom have to be edges. The values set by sized
        // are therefore replaced: 20 to 120 and 30 to 110 give a child of 100 by 80.
        childDescription.right = 120;
        childDescription.bottom = 110;
        childDescription.parent = &m_main;
        createChildWindowFromDescription(m_child, childDescription);
        ASSERT_NE(m_child.nativeHandle(), 0u);
    }
    // The cast result is dereferenced without a check. This holds only while m_main has its
    // window, since a facade without one has no implementation.
    DETAIL::StandaloneWindowImpl& mainImpl() { return *dynamic_cast<DETAIL::StandaloneWindowImpl*>(m_main.impl()); }
    // Only the notice is sent, with a fixed client area of 640 by 480. The native window is not
    // resized, so the event alone must cause the child to be fitted.
    void resizeMain(Platform::WindowSizeState state) {
        WindowInput input;
        input.kind = WindowInputKind::Resized;
        input.area = {0, 0, 640, 480};
        input.sizeState = state;
        send(m_main, input);
    }

    Recording<StandaloneWindow> m_main;
    // Declared after the main window, so it is destroyed before the parent its window lives in.
    RecordingChild m_child;
};

TEST_F(AttachedChildTests, TheChildTakesTheWidthAndKeepsItsHeight) {
    mainImpl().setAttachedChild(&m_child);
    // The child is fitted only when the owner leaves the resize unhandled, so the hook has to
    // refuse it.
    m_main.hook = [](uint32_t, void*) { return false; };
    m_child.seen.clear();
    resizeMain(Platform::WindowSizeState::Maximised);
    // The child moves from {20, 30} to the origin and takes the full width of 640. Its height
    // stays 110 - 30 = 80, and the 480 of the main window is not used.
    EXPECT_EQ(headless().windowRect(m_child.nativeHandle()), (ScreenRect{0, 0, 640, 80}));
    EXPECT_EQ(m_child.codes(), std::vector<uint32_t>{kSizeChangedEventCode});
    EXPECT_FALSE(m_application->received(kSizeChangedEventCode));
}

TEST_F(AttachedChildTests, NothingIsFittedWhenTheResizeIsHandledMinimisedOrThereIsNoVisibleChild) {
    struct Case {
        const char* name;
        bool attach;
        bool ownerHandles;
        bool hideChild;
        Platform::WindowSizeState state;
    };
    // Each row breaks one condition for fitting and leaves the child where it was, so all four can
    // share the same pair of windows and expect the same rectangle.
    for (const Case& c : {
             Case{"no attached child", false, false, false, Platform::WindowSizeState::Normal},
             Case{"the owner handled it", true, true, false, Platform::WindowSizeState::Normal},
             Case{"minimised", true, false, false, Platform::WindowSizeState::Minimised},
             Case{"the child is hidden", true, false, true, Platform::WindowSizeState::Normal},
         }) {
        SCOPED_TRACE(c.name);
        // Passing null detaches the child again, so the attachment is set explicitly on each pass
        // and is not carried over from the one before.
        mainImpl().setAttachedChild(c.attach ? &m_child : nullptr);
        m_main.hook = [&c](uint32_t, void*) { return c.ownerHandles; };
        headless().show(m_child.nativeHandle(), !c.hideChild);
        // Cleared after the child is shown or hidden, so anything recorded from here on would come
        // from the resize.
        m_child.seen.clear();
        resizeMain(c.state);
        EXPECT_EQ(headless().windowRect(m_child.nativeHandle()), (ScreenRect{20, 30, 120, 110}));
        EXPECT_TRUE(m_child.seen.empty());
    }
}

TEST_F(AttachedChildTests, AChildThatIsGoneIsNotFitted) {
    mainImpl().setAttachedChild(&m_child);
    m_main.hook = [](uint32_t, void*) { return false; };
    // Destroys the native window while the facade lives on. The main window still holds the facade
    // it was given, so it has to notice that there is no window behind it.
    m_child.destroyWindow();
    deliverQueuedInput();
    resizeMain(Platform::WindowSizeState::Normal); // nothing to touch, nothing to crash on
    EXPECT_FALSE(m_application->received(kSizeChangedEventCode));
}

// Paints through the window's device context with a back buffer of the given size.
class PaintingTests : public WindowTests {
protected:
    // A window at the DPI whose owner presents `buffer` when it paints.
    void make(uint32_t dpi, bool scaleByDpi, int32_t width, int32_t height) {
        // Set before creation, because both the scaled size and the DPI scale of the new window
        // depend on it.
        headless().setSystemDpi(dpi);
        WindowDescription description = sized(width, height);
        description.dpiAware = 1;
        description.setScaleByDpi(scaleByDpi);
        // The hook reads m_buffer only when a paint comes, so a test can create the window first
        // and fill the picture afterwards.
        m_window.hook = [this](uint32_t code, void* data) {
            if (code != kPaintEventCode) {
                return false;
            }
            DeviceContextImpl* context = static_cast<PaintEventData*>(data)->deviceContext;
            // The rectangle and the scale are copied out during the paint, so the tests can
            // compare them after it is over.
            m_paintRect = context->paintRect();
            m_scale = context->getScaleFactor();
            context->present(m_buffer);
            return true;
        };
        createPopupWindowFromDescription(m_window, description);
    }
    Platform::WindowPicture content() const { return *headless().picture(m_window.nativeHandle()); }
    // Pixels lie row by row, so the index is y times the width plus x. Nothing is range checked,
    // and the whole picture is copied on each call, which is acceptable for the few points the
    // tests read.
    uint32_t pixel(int32_t x, int32_t y) const {
        const auto picture = content();
        return picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)];
    }

    RecordingPopup m_window;
    Picture m_buffer;
    PaintRect m_paintRect;
    float m_scale = 0;
};

TEST_F(PaintingTests, BackBufferAt144DpiIsStretchedTo1500x750) {
    make(144, true, 1000, 500);
    ASSERT_EQ(m_window.size(kRectClient | kRectPhysical), (WindowSize{1500, 750}));
    // The scale factor is 2 while the DPI scale is 1.5, so a back buffer of 2000 by 1000 is shrunk
    // by 0.75 to fill 1500 by 750 pixels.
    ASSERT_TRUE(m_buffer.setSize(2000, 1000));
    m_buffer.fill(0xFFFF0000);
    m_buffer.fillRect(1000, 0, 1000, 1000, 0xFF0000FF);
    m_window.invalidate();
    // Paints the invalidated windows directly, so the test does not have to run the application's
    // loop.
    DETAIL::WindowImplBase::paintPendingWindows();
    EXPECT_FLOAT_EQ(m_scale, 2.0f);
    const auto picture = content();
    ASSERT_EQ(picture.width, 1500);
    EXPECT_EQ(pixel(0, 0), 0xFFFF0000u);
    // The colour edge at 1000 in the buffer lands at 750 in the window. Reading at 740 and 760
    // stays clear of pixels that may be blended at the edge.
    EXPECT_EQ(pixel(740, 700), 0xFFFF0000u);
    EXPECT_EQ(pixel(760, 700), 0xFF0000FFu);
    EXPECT_EQ(pixel(1499, 749), 0xFF0000FFu);
}

TEST_F(PaintingTests, BackBufferAt96DpiIsCopiedOneToOneInThePaintRectangle) {
    make(96, false, 100, 50);
    ASSERT_TRUE(m_buffer.setSize(100, 50));
    for (int32_t i = 0; i < 100 * 50; ++i) {
        // Each pixel holds its own index, so a wrong offset shows at once. {10, 5} must read 5 *
        // 100 + 10 = 510 and {30, 30} must read 3030.
        m_buffer.pixels()[i] = 0xFF000000u | uint32_t(i);
    }
    auto* impl = static_cast<DETAIL::WindowImplSystem*>(m_window.impl());
    m_window.impl()->invalidateRect({10, 5, 20, 8});
    impl->invalidatePhysical({30, 30, 31, 31}); // an exposed pixel: the two gather into one bounding box
    m_window.impl()->update();
    EXPECT_EQ(m_paintRect.left, 10);
    EXPECT_EQ(m_paintRect.top, 5);
    EXPECT_EQ(m_paintRect.right, 31);
    EXPECT_EQ(m_paintRect.bottom, 31);
    EXPECT_EQ(pixel(10, 5), 0xFF000000u | 510u);
    EXPECT_EQ(pixel(30, 30), 0xFF000000u | 3030u);
    EXPECT_EQ(pixel(9, 5), 0u); // outside the paint rectangle nothing was drawn
    // A finished paint must leave nothing invalid, or the window would be painted again without
    // cause.
    EXPECT_EQ(impl->invalidArea(), (ScreenRect{}));
}

TEST_F(PaintingTests, PresentNeverReadsOutsideThePicture) {
    make(96, false, 100, 100);
    ASSERT_TRUE(m_buffer.setSize(20, 10)); // smaller than the window
    m_buffer.fill(0xFF00FF00);
    m_window.invalidate();
    m_window.impl()->update();
    // {19, 9} is the last pixel of the 20 by 10 picture. The neighbours to its right and below
    // stay 0, although the whole window was to be painted.
    EXPECT_EQ(pixel(19, 9), 0xFF00FF00u);
    EXPECT_EQ(pixel(20, 9), 0u);
    EXPECT_EQ(pixel(19, 10), 0u);
}

TEST_F(PaintingTests, BackgroundIsFilledBeforeThePaint) {
    headless().setSystemDpi(96);
    // A separate window is used because the fixture's own hook would present a picture over the
    // background.
    RecordingPopup window;
    WindowDescription description = sized(40, 40);
    description.flags |= kDescBackgroundGiven;
    description.backgroundColour = 0x123456;
    createPopupWindowFromDescription(window, description);
    window.impl()->invalidateRect({0, 0, 10, 10});
    window.impl()->update();
    const auto picture = *headless().picture(window.nativeHandle());
    // The colour is given without an alpha part and arrives fully opaque.
    EXPECT_EQ(picture.pixels[0], 0xFF123456u);
    // Index 10 is the first pixel to the right of the invalid area in the top row, so the fill
    // must stop before it.
    EXPECT_EQ(picture.pixels[10], 0u);
    EXPECT_NE(window.last(kPaintEventCode), nullptr);
}

TEST_F(PaintingTests, PresentOutsideAPaintDoesNothing) {
    make(96, false, 10, 10);
    ASSERT_TRUE(m_buffer.setSize(10, 10));
    m_buffer.fill(0xFFFFFFFF);
    // The device context can be reached at any time, but it draws only while the window handles a
    // paint. The window's picture therefore stays without pixels.
    static_cast<DETAIL::WindowImplSystem*>(m_window.impl())->deviceContext()->present(m_buffer);
    EXPECT_TRUE(headless().picture(m_window.nativeHandle())->pixels.empty());
}

TEST_F(PaintingTests, InvalidateRectAt150PercentCoversScaledPixels) {
    make(144, false, 100, 100);
    auto* impl = static_cast<DETAIL::WindowImplSystem*>(m_window.impl());
    m_window.impl()->invalidateRect({10, 10, 20, 20});
    // The rectangle is given in logical units and stored in pixels: 10 * 1.5 = 15 and 20 * 1.5 =
    // 30. Scaling by DPI is off here, so it is the DPI scale that counts and not the scale factor.
    EXPECT_EQ(impl->invalidArea(), (ScreenRect{15, 15, 30, 30}));
}

TEST_F(PaintingTests, RegionInvalidatesEachOfItsRectangles) {
    make(96, false, 100, 100);
    ASSERT_TRUE(GP::startRegionPool());
    {
        // The inner block ends the region's life before the pool is stopped, and the pool is
        // started before the region is made. A region must not outlive the pool it takes its
        // storage from.
        GP::Region region;
        region.addRect({0, 0, 5, 5});
        region.addRect({50, 60, 55, 70});
        m_window.invalidateRegion(region);
    }
    GP::stopRegionPool();
    // The rectangles are joined into one bounding box, so {0, 0, 5, 5} and {50, 60, 55, 70} give
    // {0, 0, 55, 70}.
    EXPECT_EQ(static_cast<DETAIL::WindowImplSystem*>(m_window.impl())->invalidArea(), (ScreenRect{0, 0, 55, 70}));
}

TEST_F(PaintingTests, LayeredWindowTakesPremultipliedWholePictures) {
    RecordingPopup window;
    WindowDescription description = sized(10, 10);
    description.style = kStyleLayered;
    createPopupWindowFromDescription(window, description);
    Picture picture;
    ASSERT_TRUE(picture.setSize(3, 2));
    // Half transparent red: 255 * 128 / 255 = 128, so the red part becomes 0x80. The opaque pixel
    // next to it stays as it is, and the one with alpha 0 loses its colour entirely.
    picture.pixels()[0] = 0x80FF0000u;
    picture.pixels()[1] = 0xFF336699u;
    picture.pixels()[2] = 0x00FFFFFFu;
    EXPECT_EQ(window.presentPicture(picture), 1);
    const auto shown = *headless().picture(window.nativeHandle());
    EXPECT_EQ(shown.width, 3);
    EXPECT_EQ(shown.pixels[0], 0x80800000u);
    EXPECT_EQ(shown.pixels[1], 0xFF336699u);
    EXPECT_EQ(shown.pixels[2], 0x00000000u);
    EXPECT_EQ(window.size(kRectClient), (WindowSize{3, 2})); // sized to the picture

    PopupWindow ordinary;
    createPopupWindowFromDescription(ordinary, sized(10, 10));
    // A window that is not layered refuses the picture and answers 0, where the layered one
    // answered 1.
    EXPECT_EQ(ordinary.presentPicture(picture), 0);
}

TEST(PremultiplyTests, EveryAlphaAndChannelMatchesTheIntegerDivision) {
    std::vector<uint32_t> pixels;
    for (uint32_t alpha = 0; alpha < 256; ++alpha) {
        for (uint32_t channel = 0; channel < 256; ++channel) {
            // For a given alpha the three channels run through all 256 values in different orders:
            // upwards, downwards and mixed by the exclusive or. Every pairing of alpha and value
            // is thus tried in each channel, and a mix-up of channels would show.
            pixels.push_back(alpha << 24 | channel << 16 | (255 - channel) << 8 | (channel ^ 0x5A));
        }
    }
    std::vector<uint32_t> result(pixels.size());
    DETAIL::premultiplyPixels(pixels.data(), result.data(), pixels.size());
    // Mismatches are counted instead of checked one by one, so a broken routine gives one failure
    // rather than up to 65536.
    size_t wrong = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t p = pixels[i];
        const uint32_t a = p >> 24;
        // The reference divides by 255 and drops the remainder: a channel of 100 at alpha 128
        // gives 12800 / 255 = 50. Both the array routine and the single pixel one must match it
        // exactly.
        const uint32_t expected =
            a << 24 | ((p >> 16 & 0xFF) * a / 255) << 16 | ((p >> 8 & 0xFF) * a / 255) << 8 | (p & 0xFF) * a / 255;
        wrong += result[i] != expected || DETAIL::premultiply(p) != expected;
    }
    EXPECT_EQ(wrong, 0u);
}

// Activation goes through the application's loop.
TEST_F(WindowTests, FocusActivatesTheWindowAndTheApplication) {
    RecordingPopup first;
    RecordingPopup second;
    createPopupWindowFromDescription(first, sized(10, 10));
    createPopupWindowFromDescription(second, sized(10, 10));
    // Queues the change of focus instead of sending it, because the application's part in
    // activation is only reached through its loop.
    auto focus = [](WindowBase& window, bool in) {
        WindowInput input;
        input.kind = in ? WindowInputKind::FocusGained : WindowInputKind::FocusLost;
        input.window = window.nativeHandle();
        headless().scriptInput(input);
    };
    std::vector<uint32_t> notices;
    auto run = [&] {
        // The application's events are cleared for each run, while the notices are gathered over
        // all three.
        m_application->events.clear();
        m_application->startTimer(20'000, [this] { m_application->requestQuit(); });
        m_application->run();
        for (const auto& event : m_application->events) {
            if (event.code == kAppActivatedEventCode || event.code == kAppDeactivatedEventCode) {
                notices.push_back(event.code);
            }
        }
    };
    focus(first, true);
    run();
    // The loss and the gain are queued together, so one run sees both. The application must not
    // report that it was deactivated when the focus only moves to another of its windows.
    focus(first, false);
    focus(second, true); // between two windows of the application: no notice
    run();
    focus(second, false);
    run();
    // The activation comes from the first run and the deactivation from the last. The run in
    // between adds nothing.
    EXPECT_EQ(notices, (std::vector<uint32_t>{kAppActivatedEventCode, kAppDeactivatedEventCode}));
    EXPECT_NE(first.last(kActivatedEventCode), nullptr);
    EXPECT_NE(first.last(kDeactivatedEventCode), nullptr);
    EXPECT_NE(second.last(kActivatedEventCode), nullptr);
}

} // namespace
} // namespace OV::UIA
