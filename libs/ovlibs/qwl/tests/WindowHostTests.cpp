// The window host on the headless window system: registration with the tick, painting and presentation, scale and
// size changes, window events turned into pane operations, and the host services.

#include "HostTestSupport.h"
#include "InputTestSupport.h"
#include "OV/QWL/Window.h"
#include "OV/TestSupport/RecordingTickSource.h"
#include "OV/UIA/AppModule.h"
#include "OV/UIA/Application.h"
#include "OV/UIA/EventTimerManager.h"
#include "OV/UIA/Picture.h"

#include "platform/filedialog/FileDialogProvider.h"
#include "platform/window/HeadlessWindowSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

namespace OV::QWL {
namespace {

using Testing::headless;
using Testing::HostModule;
using Testing::Log;
using Testing::mouse;
using Testing::Recorder;

// Paints the widget's whole rectangle in one colour and counts its paints.
void paintSolid(Recorder& widget, std::uint32_t colour, int& paints) {
    // The counter is captured by reference, so it has to outlive the widget that holds this
    // function.
    widget.setPaintFunction([colour, &paints](Recorder& w, PaintContext& context) {
        ++paints;
        // The rectangle starts at (0, 0) in the widget's own coordinates and is given in logical
        // units; the canvas adds the widget's position and the scale.
        context.canvas->fillRect({0, 0, w.getSize().width, w.getSize().height}, colour);
    });
}

// Two different colours let a single pixel tell whether R or A was painted there last.
constexpr std::uint32_t kRootColour = 0xFF203040;
constexpr std::uint32_t kChildColour = 0xFFE0C000;

// A popup host of 100 x 60 logical units: root R (its whole area) and A at (10, 10), 40 x 20, holding A1 at (5, 5).
class WindowHostTests : public ::testing::Test {
protected:
    void SetUp() override {
        // The application comes first because the timer manager is reached through it. The DPI is
        // then set to 96, a scale of 1, since a test may have changed it on the headless system.
        std::unique_ptr<UIA::IApplication> application = std::make_unique<UIA::Application>();
        ASSERT_TRUE(m_module.registerApplication(application));
        headless().setSystemDpi(96);
        root = Recorder::make("R", log, {100, 60});
        a = Recorder::make("A", log, {40, 20});
        a1 = Recorder::make("A1", log, {10, 10});
        paintSolid(*root, kRootColour, rootPaints);
        paintSolid(*a, kChildColour, childPaints);
        root->addChild(a, "A");
        a->setPosition({10, 10});
        a->addChild(a1, "A1");
        a1->setPosition({5, 5});
    }
    // Events still queued are dispatched into a sink that ignores them, so that they do not reach
    // the next test. The application is unregistered last.
    void TearDown() override {
        headless().setSystemDpi(96);
        class Discard : public Platform::WindowInputSink {
            void onWindowInput(const Platform::WindowInput&) override {}
        } discard;
        headless().dispatch(discard);
        m_module.unregisterApplication();
    }

    // The host with its tree; created when asked (the creation event runs the host's start).
    template <class W> void create(W& host, uint32_t style = 0, uint8_t dpiAware = 0) {
        // The tree is set before the window exists, because the creation event already lays it out
        // and paints it.
        host.setRootWidget(root, "root");
        UIA::WindowDescription description;
        // The flags make right and bottom count as the size of the client area, so the pane gets
        // exactly 100 x 60 and not that size less a frame.
        description.flags = UIA::kDescSizeGiven | UIA::kDescClientSize;
        description.right = 100;
        description.bottom = 60;
        description.style = style;
        description.dpiAware = dpiAware;
        description.mixedDpiHosting = 1;
        // A test that asks for DPI awareness also gets scaling by DPI; the others stay at scale 1
        // in physical and logical units alike.
        description.setScaleByDpi(dpiAware != 0);
        UIA::createPopupWindowFromDescription(host, description);
        ASSERT_NE(host.nativeHandle(), 0u);
    }
    UIA::EventTimerManager& timers() { return UIA::getApplication()->eventTimerManager(); }
    // Walks the manager's linked list and returns null when the target has no node, which is how a
    // test sees that a host has left the tick.
    UIA::TimerNode* nodeOf(const UIA::EventTarget* target) {
        for (UIA::TimerNode* node = timers().first(); node != nullptr; node = node->next)
            if (node->owner == target)
                return node;
        return nullptr;
    }
    // Pixels are stored row by row: in a picture 100 wide, (10, 10) is index 10 * 100 + 10 = 1010.
    // Coordinates are physical pixels and must lie inside the picture, as nothing checks them
    // here.
    static std::uint32_t pixel(const UIA::Picture& picture, int x, int y) {
        return picture.pixels()[std::size_t(y) * std::size_t(picture.width()) + std::size_t(x)];
    }

    // Members are destroyed in reverse order: the widgets go first, then the counters and the log
    // they write to, and the module last.
    HostModule m_module;
    Log log;
    int rootPaints = 0;
    int childPaints = 0;
    std::shared_ptr<Recorder> root, a, a1;
};

TEST_F(WindowHostTests, CreationRegistersAndPaintsAllAndTheFirstTickAddsNothing) {
    Window<UIA::PopupWindow> host;
    create(host);
    ASSERT_TRUE(host.isTickRegistered());
    const UIA::TimerNode* node = nodeOf(&host);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->interval, UIA::kDefaultTickPeriod) << "every period";
    EXPECT_EQ(node->priority, -10);
    EXPECT_EQ(host.getSize(), (Size{100, 60}));
    EXPECT_EQ(root->getSize(), (Size{100, 60}));

    // The reference follows the canvas, so the pixel checks after later ticks see the new contents
    // without fetching the picture again.
    const UIA::Picture& buffer = host.getCanvas().getPicture();
    ASSERT_EQ(buffer.width(), 100);
    ASSERT_EQ(buffer.height(), 60);
    // A covers columns 10 to 49 and rows 10 to 29. The checks take its first and last pixel and
    // the one diagonally past it, so an error of one in position or size shows.
    EXPECT_EQ(pixel(buffer, 0, 0), kRootColour);
    EXPECT_EQ(pixel(buffer, 10, 10), kChildColour);
    EXPECT_EQ(pixel(buffer, 49, 29), kChildColour);
    EXPECT_EQ(pixel(buffer, 50, 30), kRootColour);

    // The platform's paint copies the back buffer into the window.
    host.impl()->update();
    // The headless system keeps what was presented to the window, apart from the back buffer. Its
    // size is 100 * 60 = 6000 pixels.
    const auto shown = headless().picture(host.nativeHandle());
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->pixels.size(), 6000u);
    EXPECT_EQ(shown->pixels[10 * 100 + 10], kChildColour);
    EXPECT_EQ(shown->pixels[0], kRootColour);

    // The creation has painted everything, so a tick with no request in between must leave both
    // counters alone.
    const int paintsBefore = rootPaints + childPaints;
    timers().tick();
    EXPECT_EQ(rootPaints + childPaints, paintsBefore) << "creation painted the whole root already";
    EXPECT_TRUE(host.getDirtyRegion().isEmpty());

    // A moves to columns 30 to 69 and rows 20 to 39. Both the old and the new area have to be
    // repainted: (10, 10) goes back to the root's colour, and (30, 20) takes the child's.
    a->setPosition({30, 20});
    timers().tick();
    EXPECT_GT(childPaints, 1);
    EXPECT_EQ(pixel(buffer, 10, 10), kRootColour) << "the vacated area repainted";
    EXPECT_EQ(pixel(buffer, 30, 20), kChildColour);
    EXPECT_TRUE(host.getDirtyRegion().isEmpty());

    // Destroying the window takes the host out of the tick, so the timer list keeps no node owned
    // by a host that is about to go.
    host.destroyWindow();
    EXPECT_FALSE(host.isTickRegistered());
    EXPECT_EQ(nodeOf(&host), nullptr);
}

TEST_F(WindowHostTests, LayeredWindowsArePresentedAfterPainting) {
    Window<UIA::PopupWindow> host;
    create(host, UIA::kStyleLayered | UIA::kStyleFrameless);
    host.setVisible(true);
    a->setPosition({50, 30});
    // No platform paint is requested here, unlike for the plain window: the tick itself has to
    // bring the finished picture to a layered window. A is expected from (50, 30) on, with the
    // root's colour at its old place.
    timers().tick();
    const auto shown = headless().picture(host.nativeHandle());
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->width, 100);
    EXPECT_EQ(shown->pixels[30 * 100 + 50], kChildColour);
    EXPECT_EQ(shown->pixels[10 * 100 + 10], kRootColour);
}

TEST_F(WindowHostTests, ScaleChangeRepaintsAtTheNewScaleWithTheSameLayout) {
    Window<UIA::PopupWindow> host;
    create(host);
    float scale = 2.0f;
    // The event carries a pointer to the new factor. The host resizes its picture and repaints
    // within the call, so no tick is needed before the checks.
    host.sendEvent(UIA::kScaleFactorChangedEventCode, &scale);
    const UIA::Picture& buffer = host.getCanvas().getPicture();
    ASSERT_EQ(buffer.width(), 200);
    ASSERT_EQ(buffer.height(), 120);
    // Layout stays in logical units and just the pixels scale. A's 40 x 20 at (10, 10) fills
    // columns 20 to 99 and rows 20 to 59, so (19, 19) and (100, 60) still belong to the root.
    EXPECT_EQ(a->getAbsolutePosition(), (Point{10, 10}));
    EXPECT_EQ(pixel(buffer, 19, 19), kRootColour);
    EXPECT_EQ(pixel(buffer, 20, 20), kChildColour);
    EXPECT_EQ(pixel(buffer, 99, 59), kChildColour);
    EXPECT_EQ(pixel(buffer, 100, 60), kRootColour);
    EXPECT_EQ(root->getScaleFactor(), 2.0f);
}

TEST_F(WindowHostTests, ZeroByZeroLaysOutButDoesNotPaint) {
    Window<UIA::PopupWindow> host;
    create(host);
    const int paintsBefore = rootPaints;
    // The rectangle is changed before the event is sent, since the event itself carries just a
    // state and no size.
    headless().setWindowRect(host.nativeHandle(), {0, 0, 0, 0});
    std::int32_t state = 0;
    host.sendEvent(UIA::kSizeChangedEventCode, &state);
    EXPECT_EQ(host.getSize(), (Size{0, 0}));
    EXPECT_EQ(root->getSize(), (Size{0, 0})) << "laid out at the new size";
    // A change made at zero size is still laid out by the tick, so positions are right when the
    // window grows again; the paint counter must stay where it was.
    a->setPosition({1, 1});
    timers().tick();
    EXPECT_EQ(rootPaints, paintsBefore);
    EXPECT_EQ(a->getAbsolutePosition(), (Point{1, 1}));
}

TEST_F(WindowHostTests, WindowEventsBecomePaneOperations) {
    Window<UIA::PopupWindow> host;
    create(host);
    // Without this the press in the second case would not give A the focus.
    a->setFocusable(true);
    // The cases share one host and run in order, so each script leaves the tree as the next one
    // expects it. The log is cleared before each script.
    struct Case {
        const char* name;
        std::function<void()> script;
        Log expected;
    };
    // The event takes a pointer to its data. Passing the data by value gives it an address for the
    // length of the call, so callers can hand in a temporary.
    auto send = [&host](unsigned code, UIA::MouseEventData data) { host.sendEvent(code, &data); };
    const std::vector<Case> cases{
        {"capture lost while held: the release goes to the widget under the pointer, without a click",
         [&] {
             // (12, 12) lies in A at (2, 2) and still outside A1, which starts at (15, 15) in the
             // window. The release at (80, 50) lies outside A, so with the capture gone the root
             // gets it.
             send(UIA::kPointerButtonEventCode, mouse(12, 12, 1, UIA::kMousePress));
             host.sendEvent(UIA::kCaptureLostEventCode, nullptr);
             EXPECT_EQ(host.getPressedWidget(), nullptr);
             EXPECT_EQ(host.getHoverWidget(), nullptr);
             send(UIA::kPointerButtonEventCode, mouse(80, 50, 1, UIA::kMouseRelease));
         },
         {"A 100002 2,2", "R 100008 80,50"}},
        {"focus loss forgets the focus widget",
         [&] {
             // Press and release on the same widget with the capture kept add a third entry,
             // 100014, which is missing in the case above.
             send(UIA::kPointerButtonEventCode, mouse(12, 12, 1, UIA::kMousePress));
             send(UIA::kPointerButtonEventCode, mouse(12, 12, 1, UIA::kMouseRelease));
             EXPECT_EQ(host.getFocusWidget(), a.get());
             EXPECT_EQ(headless().focusWindow(), host.nativeHandle()) << "the focus change focuses the window";
             host.sendEvent(UIA::kKeyboardFocusLostEventCode, nullptr);
             EXPECT_EQ(host.getFocusWidget(), nullptr);
         },
         {"A 100002 2,2", "A 100008 2,2", "A 100014 2,2"}},
        {"the wheel arrives in physical pixels and reaches the pane in logical ones",
         [&] {
             // At scale 1 physical and logical positions are equal: 12 - 10 gives 2,2 in A. The
             // delta of -120 reaches the widget as 1, with its sign turned.
             UIA::MouseWheelEventData wheel{12, 12, 0, -120, 1};
             host.sendEvent(UIA::kWheelEventCode, &wheel);
         },
         {"A wheel 1 axis 1 at 2,2"}},
        {"a widget timer of one tick fires on the next host tick",
         [&] {
             a->startTimer(1);
             timers().tick();
         },
         {"A timer"}},
        {"a drag goes up to the ancestor that accepts it, at its relative position",
         [&] {
             // The point (16, 17) is (1, 2) in A1, (6, 7) in A and (16, 17) in R. The request
             // climbs until a widget accepts: the first time it ends at A, the second time it
             // passes A, reaches R and is refused.
             a->acceptsDrags = true;
             UIA::DragDropRequestEventData request;
             request.x = 16;
             request.y = 17;
             EXPECT_TRUE(host.sendEvent(UIA::kDragRequestEventCode, &request));
             // Each widget sees the position in its own coordinates, so the host must put the
             // original back. The same request is sent again below and relies on that.
             EXPECT_EQ(request.x, 16) << "the position is given back";
             a->acceptsDrags = false;
             EXPECT_FALSE(host.sendEvent(UIA::kDragRequestEventCode, &request));
             EXPECT_FALSE(host.sendEvent(UIA::kDropEventCode, &request)) << "routed by the platform";
         },
         {"A1 drag 1,2", "A drag 6,7", "A1 drag 1,2", "A drag 6,7", "R drag 16,17"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        c.script();
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(WindowHostTests, DpiScaleConvertsWheelPositions) {
    // The DPI has to be set before the window is created, because the scale is taken over then:
    // 192 / 96 = 2.
    headless().setSystemDpi(192);
    Window<UIA::PopupWindow> host;
    create(host, 0, 1);
    EXPECT_EQ(host.getCanvas().getScale(), 2.0f);
    EXPECT_EQ(host.getCanvas().getPicture().width(), 200);
    // The pane keeps its logical size while the picture is twice as wide.
    EXPECT_EQ(host.getSize(), (Size{100, 60}));
    UIA::MouseWheelEventData wheel{25, 24, 0, -120, 1}; // physical: (12.5, 12) logical, rounded
    host.sendEvent(UIA::kWheelEventCode, &wheel);
    // 12.5 rounds up to 13, and A at (10, 10) turns (13, 12) into (3, 2). Truncating would give
    // 2,2.
    EXPECT_EQ(log, (Log{"A wheel 1 axis 1 at 3,2"}));
}

TEST_F(WindowHostTests, HostServicesActOnTheWindow) {
    Window<UIA::PopupWindow> host;
    create(host);
    // The calls go through the base class, so the test covers the way a widget reaches these
    // services, which knows a pane and no window.
    Pane& pane = host;
    pane.setCursorShape(3);
    EXPECT_EQ(headless().cursor(), Platform::CursorShape::IBeam);
    pane.setCursorShape(12);
    EXPECT_EQ(headless().cursor(), Platform::CursorShape::Hidden);
    pane.resetCursor();
    EXPECT_EQ(headless().cursor(), Platform::CursorShape::Arrow);

    // The text has letters outside ASCII, so an encoding lost on the way to the clipboard or back
    // would show.
    pane.setClipboardText("Grüße");
    EXPECT_EQ(pane.getClipboardText(), "Grüße");
    Pane plain;
    EXPECT_EQ(plain.getClipboardText(), "") << "a pane without host has no clipboard";

    pane.setWindowUserValue(42);
    EXPECT_EQ(host.windowUserValue(), 42);
    pane.clearWindowUserValue();
    EXPECT_EQ(host.windowUserValue(), 0);

    pane.capturePointer();
    EXPECT_EQ(headless().pointerGrab(), host.nativeHandle());
    pane.releasePointer();
    EXPECT_EQ(headless().pointerGrab(), 0u);

    // The cast matters: a host has more than one base class, so the window part may have another
    // address than the host object.
    EXPECT_EQ(pane.getWindow(), static_cast<UIA::WindowBase*>(&host));
    EXPECT_EQ(pane.getPlatformWindow(), pane.getWindow());
    // The pane's events take the window's way.
    UIA::MouseEventData press = mouse(12, 12, 1, UIA::kMousePress);
    // An event given to the pane has the same effect as one sent to the window: A, which lies
    // under (12, 12), becomes the pressed widget.
    EXPECT_TRUE(pane.onEvent(UIA::kPointerButtonEventCode, &press));
    EXPECT_EQ(host.getPressedWidget(), a.get());
}

TEST_F(WindowHostTests, FileDialogCallbackRunsWhenConfirmedAndIsReleasedEitherWay) {
    // Stands in for the real dialog: it answers at once with the prepared result and keeps the
    // request for the checks.
    struct Scripted : Platform::FileDialogProvider {
        Platform::FileDialogAnswer answer;
        Platform::FileDialogRequest asked;
        Platform::FileDialogAnswer show(const Platform::FileDialogRequest& request) override {
            asked = request;
            return answer;
        }
    } provider;
    // The override is declared after the provider and therefore ends before it, so no dialog can
    // be sent to a provider that is gone.
    const Platform::FileDialogProviderOverride useIt(provider);
    Window<UIA::PopupWindow> host;
    create(host);
    for (const bool confirmed : {true, false}) {
        SCOPED_TRACE(confirmed);
        // An empty answer stands for a cancelled dialog; the callback must then not run.
        provider.answer = confirmed ? Platform::FileDialogAnswer("/tmp/chosen.ncm") : std::nullopt;
        // The callback holds a copy of this pointer. A count back at 1 after the call shows that
        // every copy of the callback has been destroyed, in the cancelled case too.
        auto token = std::make_shared<int>(0);
        std::vector<std::string> chosen;
        host.openFileDialog(true, "Save template", "/home/user/a.ncm",
                            [token, &chosen](const std::string& path) { chosen.push_back(path); });
        EXPECT_EQ(token.use_count(), 1) << "the callback is released";
        EXPECT_EQ(chosen, confirmed ? std::vector<std::string>{"/tmp/chosen.ncm"} : std::vector<std::string>{});
        EXPECT_EQ(provider.asked.mode, Platform::FileDialogMode::Save);
        EXPECT_EQ(provider.asked.title, "Save template");
    }
}

// The tick pauses once the host has nothing left for it; each kind of request wakes it, and the tick after the wake
// does what it did without the pause.
TEST_F(WindowHostTests, AnIdleHostPausesTheTickAndEachRequestWakesIt) {
    Window<UIA::PopupWindow> host;
    create(host);
    auto recording = std::make_unique<TestSupport::RecordingTickSource>();
    // The manager takes ownership of the source, so a reference is kept before the move. It is
    // valid as long as the manager holds this source.
    TestSupport::RecordingTickSource& source = *recording;
    timers().replaceTickSource(std::move(recording));
    // The host finds out that it is idle during a tick, so one must run before the pause can be
    // seen.
    timers().tick();
    ASSERT_TRUE(timers().paused()) << "nothing was requested since the creation painted";

    struct Case {
        const char* what;
        std::function<void()> request;
        std::function<bool()> done; // what the ticks after the wake must have done
    };
    // The lambdas capture this by reference and read the value set at the start of their own
    // round, so it must be declared before them.
    int paintsBefore = 0;
    const std::vector<Case> cases{
        {"a repaint request", [&] { a->invalidate(); }, [&] { return childPaints > paintsBefore; }},
        {"a layout request",
         [&] {
             a->setPosition({30, 20});
         },
         [&] { return pixel(host.getCanvas().getPicture(), 30, 20) == kChildColour; }},
        {"a widget timer", [&] { a->startTimer(2); },
         [&] { return std::count(log.begin(), log.end(), "A timer") == 1; }},
        {"another thread's request, through the loop",
         [&] {
             // The other thread must not start the tick itself. It has the loop woken once, and
             // the tick stays paused until this thread calls wake. The join makes sure the request
             // is complete before the count is read. A1 lies inside A, so repainting it paints A
             // again, which is what the counter shows.
             const int wakes = source.loopWakes.load();
             std::thread([&] { a1->invalidate(); }).join();
             EXPECT_EQ(source.loopWakes.load(), wakes + 1);
             EXPECT_TRUE(timers().paused()) << "the other thread only had the loop woken";
             timers().wake(); // the loop's call for the posted wake
         },
         [&] { return childPaints > paintsBefore; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(timers().paused());
        paintsBefore = childPaints;
        c.request();
        // The request alone must end the pause, before any tick has run.
        EXPECT_FALSE(timers().paused());
        int ticks = 0;
        // The limit of ten ticks turns a host that does not become idle into a failed check and
        // not an endless loop.
        while (!timers().paused() && ticks < 10) {
            timers().tick();
            ++ticks;
        }
        EXPECT_TRUE(timers().paused()) << "idle again after " << ticks << " ticks";
        EXPECT_TRUE(c.done());
    }
}

TEST_F(WindowHostTests, AWidgetTimerCountsTheSameTicksWithAndWithoutAPauseBeforeIt) {
    Window<UIA::PopupWindow> host;
    create(host);
    auto recording = std::make_unique<TestSupport::RecordingTickSource>();
    timers().replaceTickSource(std::move(recording));
    // The first round starts with the tick running, as the creation left it; it ends paused, which
    // the second round needs.
    for (const bool pausedFirst : {false, true}) {
        SCOPED_TRACE(pausedFirst ? "armed while paused" : "armed while ticking");
        log.clear();
        if (pausedFirst) {
            // With nothing requested this tick leaves the manager paused, so startTimer below has
            // to wake it without a tick being lost or counted twice.
            timers().tick();
            ASSERT_TRUE(timers().paused());
        } else {
            a->invalidate(); // keeps the tick running
        }
        a->startTimer(3);
        EXPECT_FALSE(timers().paused());
        // Ticks 1 and 2 must leave the log empty and tick 3 writes the one entry. The manager is
        // still running after tick 3, because the expired timer's entry is left for tick 4 to
        // remove; then the pause can begin.
        for (int tick = 1; tick <= 3; ++tick) {
            timers().tick();
            EXPECT_EQ(log.size(), tick == 3 ? 1u : 0u) << "tick " << tick;
            EXPECT_FALSE(timers().paused()) << "the expired entry goes on the tick after";
        }
        timers().tick();
        EXPECT_TRUE(timers().paused());
    }
}

} // namespace
} // namespace OV::QWL
