// The editor base and its plug-in windows on the headless window system: the options openWindow builds, placements,
// the window's close, resize and size-limit events, showing, closed editors, and the dispatch of a plug-in's
// integration-standard requests.

#include "OV/GP/Stream.h"
#include "OV/HOSTING/EditorBaseUIA.h"
#include "OV/HOSTING/PluginWindow.h"
#include "OV/UIA/Monitors.h"
#include "OV/UIA/WindowEvents.h"

#include "platform/window/HeadlessWindowSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace OV::HOSTING {
namespace {

using UIA::WindowPlacementInfo;
using UIA::WindowPoint;
using UIA::WindowRect;
using UIA::WindowSize;

// A plug-in window that keeps the options it was created from and the codes of its events.
template <class Window> class RecordingWindow : public Window {
public:
    using Window::Window;
    // One entry per create call, so a size of 1 shows that a second open request built nothing.
    std::vector<UIA::WindowDescription> created;
    // Codes are kept in the order of arrival, repeated ones included.
    std::vector<std::uint32_t> codes;
    // The copy is taken before the real window class sees the options, so it holds exactly what
    // the editor passed and nothing that class adds later.
    void create(const UIA::WindowDescription& options) override {
        created.push_back(options);
        Window::create(options);
    }
    // The code is recorded first and no member is touched after the base call returns. This
    // matters because handling an event can close the editor that holds this window.
    bool onEvent(std::uint32_t code, void* data) override {
        codes.push_back(code);
        return Window::onEvent(code, data);
    }
    // Gives 0 for an event that never came. The cast to int lets tests compare the result with
    // plain integer literals.
    int count(std::uint32_t code) const { return int(std::count(codes.begin(), codes.end(), code)); }
};
using RecordingTopLevel = RecordingWindow<PluginWindowWin32>;
using RecordingChild = RecordingWindow<ChildWindowWin32>;

// An editor whose plug-in side the test sets; it makes the window object as the format's editors do.
class TestEditor : public EditorBaseUIA {
public:
    // When false, open leaves the editor closed, so a test has to set it beforehand.
    bool editor = true;
    // Read when the options are built: it decides the style bit and whether the native window has
    // a fixed size. Set it before open.
    bool resizable = false;
    // Left and top are 0, so right and bottom are also the width and height: the 200 x 100 client
    // size the tests expect.
    WindowRect editorRect{0, 0, 200, 100};

    bool hasEditor() override { return editor; }
    WindowRect rect() override { return editorRect; }
    bool canResize() override { return resizable; }

    // Call it before open, since open works on the window object set here. The editor takes
    // ownership and the returned pointer is only borrowed, so don't use it after the editor has
    // dropped or replaced the window.
    template <class Window> Window* useWindow() {
        auto window = std::make_unique<Window>(this);
        Window* kept = window.get();
        setWindow(std::move(window));
        return kept;
    }
};

// The default state 5 counts as a top-level placement, as 0 does; the child tests pass 1. Fields
// not set here keep their defaults.
WindowPlacementInfo placementAt(std::int32_t x, std::int32_t y, std::int32_t state = 5) {
    WindowPlacementInfo placement;
    placement.state = state;
    placement.normalPosition = {x, y};
    return placement;
}

// The window's close button, as the window layer reports it to the facade: true when the window may close.
bool pressCloseButton(EditorBaseUIA& editor) {
    // Starts as true, so a false result can only come from the event's handler writing through the
    // pointer.
    bool allowed = true;
    // The window pointer is used without a check: the editor must have been given a window object
    // first.
    editor.window()->sendEvent(UIA::kCloseRequestEventCode, &allowed);
    return allowed;
}

// Each test gets a new fixture and so a new editor, but the headless window system is shared by
// the whole process. Tests therefore destroy the extra windows they create.
class EditorBaseTests : public ::testing::Test {
protected:
    // The monitors, as a running application has them.
    void SetUp() override { UIA::refreshMonitorList(); }
    // Hands input still queued to a sink that ignores it, so that a later test does not receive
    // it. This runs before m_editor is destroyed.
    void TearDown() override {
        class Discard : public Platform::WindowInputSink {
            void onWindowInput(const Platform::WindowInput&) override {}
        } discard;
        Platform::headlessWindowSystem().dispatch(discard);
    }
    TestEditor m_editor;
};

TEST_F(EditorBaseTests, OpenWindowBuildsTheOptionsFromRectPlacementParentAndResizability) {
    // One host serves every case, so it is destroyed only after the loop, when the editors it
    // owned are closed.
    const std::uint64_t host = Platform::headlessWindowSystem().createWindow("host");
    struct Case {
        const char* name;
        bool withParent;
        bool resizable;
        WindowPoint asked;
        WindowPoint at;
    };
    // A position off the screen is replaced as a whole, not clamped per axis: {5000, 100} gives
    // {0, 0}, although its y of 100 would fit.
    const Case cases[] = {
        {"top-level, fixed", false, false, {300, 200}, {300, 200}},
        {"top-level, resizable", false, true, {300, 200}, {300, 200}},
        {"owned by the host", true, false, {10, 20}, {10, 20}},
        {"off the screen", false, false, {-50, 100}, {0, 0}},
        {"past the screen", false, false, {5000, 100}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new editor and window per case, so the recorded creations belong to this case alone.
        TestEditor editor;
        editor.resizable = c.resizable;
        auto* window = editor.useWindow<RecordingTopLevel>();
        editor.open(c.withParent ? host : 0, placementAt(c.asked.x, c.asked.y));
        // Fatal on failure, because front() on an empty vector is undefined.
        ASSERT_EQ(window->created.size(), 1u);
        const UIA::WindowDescription& options = window->created.front();
        // The three low bits are there in every case and a parent adds 0x40: 0x7 without a host,
        // 0x47 with one.
        EXPECT_EQ(options.flags, (c.withParent ? 0x40u : 0u) | 0x1u | 0x2u | 0x4u);
        EXPECT_EQ(options.style, c.resizable ? 0x2u : 0x1u);
        // Right and bottom are edges, not extents: asked for {300, 200}, the 200 x 100 editor gets
        // {300, 200, 500, 300}.
        EXPECT_EQ((WindowRect{options.left, options.top, options.right, options.bottom}),
                  (WindowRect{c.at.x, c.at.y, c.at.x + 200, c.at.y + 100}));
        EXPECT_EQ(options.parentNative, c.withParent ? host : 0u);
        ASSERT_TRUE(editor.isOpen());
        EXPECT_EQ(editor.position(), c.at);
        EXPECT_EQ(editor.size(UIA::kRectClient), (WindowSize{200, 100}));
        // For a top-level window the parent becomes the native owner; the window is not placed
        // inside it.
        EXPECT_EQ(Platform::headlessWindowSystem().options(editor.nativeHandle()).owner, c.withParent ? host : 0u);
        EXPECT_EQ(Platform::headlessWindowSystem().options(editor.nativeHandle()).fixedSize, !c.resizable);
        EXPECT_TRUE(Platform::headlessWindowSystem().options(editor.nativeHandle()).utility);
        // Opening an open editor makes nothing new.
        editor.openWindow(0, placementAt(0, 0));
        EXPECT_EQ(window->created.size(), 1u);
        editor.close();
    }
    Platform::headlessWindowSystem().destroyWindow(host);
}

TEST_F(EditorBaseTests, AChildWindowIsMadeInsideTheParentWithTheChildBit) {
    const std::uint64_t host = Platform::headlessWindowSystem().createWindow("host");
    auto* window = m_editor.useWindow<RecordingChild>();
    // State 1 is a placement that is not top-level, which matches the child window class used
    // here.
    m_editor.open(host, placementAt(0, 0, 1));
    ASSERT_TRUE(m_editor.isOpen());
    EXPECT_TRUE(m_editor.isChildWindow());
    EXPECT_EQ(Platform::headlessWindowSystem().parentOf(m_editor.nativeHandle()), host);
    EXPECT_EQ(window->parentNative(), host);
    ASSERT_EQ(window->created.size(), 1u);
    // The recording precedes the child class's own work, so this shows that the editor does not
    // set 0x4000 itself. That the window really is a child is shown by the parentOf check above.
    EXPECT_EQ(window->created.front().style & 0x4000u, 0u); // the editor's options stay as built
    m_editor.close();
    EXPECT_FALSE(m_editor.isOpen());
    Platform::headlessWindowSystem().destroyWindow(host);
}

TEST_F(EditorBaseTests, TheCloseButtonKeepsTheWindowAndAsksTheOwnerOnce) {
    int requested = 0;
    int closed = 0;
    m_editor.setCloseRequestedCallback([&] { ++requested; });
    m_editor.setClosedCallback([&] { ++closed; });
    auto* window = m_editor.useWindow<RecordingTopLevel>();
    m_editor.open(0, placementAt(10, 10));
    // Kept in a local because the checks after the close need the old handle, when the editor no
    // longer has a window to ask.
    const std::uint64_t native = m_editor.nativeHandle();
    EXPECT_FALSE(pressCloseButton(m_editor));
    EXPECT_EQ(requested, 1);
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(Platform::headlessWindowSystem().exists(native));
    EXPECT_TRUE(m_editor.isOpen());
    // The last use of the borrowed window pointer: the next close request ends with the editor
    // closed.
    EXPECT_EQ(window->count(UIA::kCloseRequestEventCode), 1);

    // The owner reacts by closing the editor from inside the callback: the window goes, the callbacks with it.
    m_editor.setCloseRequestedCallback([&] {
        ++requested;
        m_editor.close();
    });
    // The editor closes while its window is still inside sendEvent. The answer must still be
    // written, and it stays false: the window layer must not close the window a second time.
    EXPECT_FALSE(pressCloseButton(m_editor));
    EXPECT_EQ(requested, 2);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(Platform::headlessWindowSystem().exists(native));
    EXPECT_FALSE(m_editor.isOpen());
    // With the editor closed, neither call reaches a callback, so the counts stay at 2 and 1.
    m_editor.requestClose();
    m_editor.notifyClosed();
    EXPECT_EQ(requested, 2);
    EXPECT_EQ(closed, 1);
}

TEST_F(EditorBaseTests, SizeLimitsComeFromTheEditorAndResizesAreReported) {
    m_editor.resizable = true;
    int resized = 0;
    m_editor.setResizedCallback([&] { ++resized; });
    m_editor.useWindow<PluginWindowWin32>();
    m_editor.open(0, placementAt(0, 0, 0));
    ASSERT_TRUE(m_editor.isOpen());

    // With no limits set the query is still answered with true; only the flags of 0 tell that
    // there is nothing to apply.
    UIA::SizeLimitsQuery none;
    EXPECT_TRUE(m_editor.window()->sendEvent(UIA::kSizeLimitsEventCode, &none));
    EXPECT_EQ(none.flags, 0u);

    m_editor.setMinimumSize(WindowSize{120, 60});
    m_editor.setMaximumSize(WindowSize{800, 600});
    // Setting both limits turns the flags from 0 into 3, and the four fields carry the values.
    UIA::SizeLimitsQuery both;
    m_editor.window()->sendEvent(UIA::kSizeLimitsEventCode, &both);
    EXPECT_EQ(both.flags, 3u);
    // WindowRect serves here only as a group of four numbers, in the order minimum width, minimum
    // height, maximum width, maximum height. The ScreenRect below is filled the same way.
    EXPECT_EQ((WindowRect{both.minWidth, both.minHeight, both.maxWidth, both.maxHeight}),
              (WindowRect{120, 60, 800, 600}));
    // The window system gets them when the window is shown.
    m_editor.show();
    const auto limits = Platform::headlessWindowSystem().sizeLimits(m_editor.nativeHandle());
    ASSERT_TRUE(limits.has_value());
    EXPECT_EQ(*limits, (Platform::ScreenRect{120, 60, 800, 600}));

    // 300 x 150 lies between the limits of 120 x 60 and 800 x 600, so the size is expected back
    // unchanged.
    m_editor.setSize({300, 150}, UIA::kRectClient);
    EXPECT_EQ(m_editor.size(UIA::kRectClient), (WindowSize{300, 150}));
    std::int32_t state = 0;
    EXPECT_TRUE(m_editor.window()->sendEvent(UIA::kSizeChangedEventCode, &state));
    // The setSize call and the event sent by hand together give one report, not two.
    EXPECT_EQ(resized, 1);
}

TEST_F(EditorBaseTests, ShowMakesVisibleOnceAndThenOnlyRaises) {
    auto* window = m_editor.useWindow<RecordingTopLevel>();
    m_editor.open(0, placementAt(0, 0, 0));
    ASSERT_TRUE(m_editor.isOpen());
    // Opening only creates the window; it stays hidden until show.
    EXPECT_FALSE(m_editor.isVisible());
    // A second window raised above the editor's makes the check of the front window meaningful:
    // without it the editor would be in front anyway.
    const std::uint64_t other = Platform::headlessWindowSystem().createWindow("other");
    Platform::headlessWindowSystem().show(other, true);
    Platform::headlessWindowSystem().raise(other);

    m_editor.show();
    EXPECT_TRUE(m_editor.isVisible());
    EXPECT_EQ(window->count(UIA::kBeforeShowEventCode), 1);
    EXPECT_EQ(Platform::headlessWindowSystem().topLevelWindows().front(), m_editor.nativeHandle());

    Platform::headlessWindowSystem().raise(other);
    m_editor.show();
    // Still 1 after the second show: a window that is already visible does not get the before-show
    // event again.
    EXPECT_EQ(window->count(UIA::kBeforeShowEventCode), 1);
    EXPECT_EQ(Platform::headlessWindowSystem().topLevelWindows().front(), m_editor.nativeHandle());
    // Raising changes the stacking order only. The editor is in front while the other window stays
    // the foreground one.
    EXPECT_EQ(Platform::headlessWindowSystem().foregroundWindow(), other);

    m_editor.hide();
    EXPECT_FALSE(m_editor.isVisible());
    Platform::headlessWindowSystem().destroyWindow(other);
}

TEST_F(EditorBaseTests, PlacementsTakeTheEditorSizeAndAParentMayChange) {
    const std::uint64_t first = Platform::headlessWindowSystem().createWindow("first");
    const std::uint64_t second = Platform::headlessWindowSystem().createWindow("second");
    m_editor.useWindow<ChildWindowWin32>();
    m_editor.open(first, placementAt(0, 0, 1));
    ASSERT_TRUE(m_editor.isOpen());
    m_editor.setParentWindow(second);
    EXPECT_EQ(Platform::headlessWindowSystem().parentOf(m_editor.nativeHandle()), second);
    // Closed before the next useWindow call, which swaps the child window object for a top-level
    // one.
    m_editor.close();

    m_editor.useWindow<PluginWindowWin32>();
    m_editor.open(0, placementAt(0, 0, 0));
    // Moves the size away from 200 x 100, so that the check below can tell a size taken from the
    // editor's rect from one merely left alone.
    m_editor.setSize({50, 50}, UIA::kRectClient);
    WindowPlacementInfo placement = placementAt(400, 300);
    // A decoy: 10 x 10 must be ignored in favour of the editor's 200 x 100.
    placement.normalClientSize = {10, 10};
    m_editor.setPlacement(placement);
    EXPECT_TRUE(m_editor.isVisible());
    EXPECT_EQ(m_editor.size(UIA::kRectClient), (WindowSize{200, 100}));
    WindowPlacementInfo read;
    // Fills the argument in place. The position comes back as it was set, while the minimised
    // position reads -10000 on both axes although the test never set it.
    m_editor.placement(read);
    EXPECT_EQ(read.normalPosition, (WindowPoint{400, 300}));
    EXPECT_EQ(read.minimisedPosition, (WindowPoint{-10000, -10000}));
    Platform::headlessWindowSystem().destroyWindow(first);
    Platform::headlessWindowSystem().destroyWindow(second);
}

TEST_F(EditorBaseTests, AClosedEditorDoesNothingAndAnswersDefaults) {
    // With no editor to show, open returns without a window even though a window object has been
    // set. The calls that follow all run in that state.
    m_editor.editor = false;
    m_editor.useWindow<PluginWindowWin32>();
    m_editor.open(0, placementAt(0, 0));
    EXPECT_FALSE(m_editor.isOpen());
    m_editor.show();
    m_editor.hide();
    m_editor.setSize({10, 10}, UIA::kRectClient);
    m_editor.setPosition({10, 10}, true);
    m_editor.setParentWindow(1);
    m_editor.setPlacement(placementAt(1, 1));
    // Filled with a recognisable state, because reading the placement of a closed editor must
    // leave the argument untouched rather than reset it.
    WindowPlacementInfo placement = placementAt(7, 7, 3);
    m_editor.placement(placement);
    EXPECT_EQ(placement.state, 3);
    EXPECT_FALSE(m_editor.isVisible());
    EXPECT_EQ(m_editor.size(UIA::kRectClient), (WindowSize{}));
    EXPECT_EQ(m_editor.position(), (WindowPoint{}));
    EXPECT_EQ(m_editor.nativeHandle(), 0u);
    EXPECT_FALSE(m_editor.hasPluginView());
    // Both closing calls must be harmless when nothing is open, in this order and one after the
    // other.
    m_editor.closeWindow();
    m_editor.close();
    // Of the states tried, only 0 and 5 are top-level. The first element spells out the pair type,
    // which the braced ones after it need.
    for (const auto& [state, topLevel] : {std::pair{0, true}, {5, true}, {1, false}, {2, false}, {3, false}}) {
        EXPECT_EQ(m_editor.isTopLevelPlacement(placementAt(0, 0, state)), topLevel) << state;
    }
}

TEST_F(EditorBaseTests, ARectWithNegativeExtentsGivesAnEmptySize) {
    // Each axis is handled alone: the width 5 - 10 = -5 becomes 0, while the height 30 - 10 = 20
    // is kept.
    EXPECT_EQ(editorRectSize({10, 10, 5, 30}), (WindowSize{0, 20}));
    EXPECT_EQ(editorRectSize({0, 40, 30, 0}), (WindowSize{30, 0}));
    // The full signed 16-bit range gives 32767 + 32768 = 65535, which must neither wrap nor turn
    // negative.
    EXPECT_EQ(editorRectSize({-32768, -32768, 32767, 32767}), (WindowSize{65535, 65535}));
}

// What the handlers were called with, one line a call.
struct ODSRecorder {
    // Cleared before each case, so that it holds the calls of one request only.
    std::vector<std::string> calls;
    // The handlers keep a pointer to this recorder, so it must stay alive for as long as they can
    // be called.
    void install(ODSRequestHandlers& h) {
        // Writes each value as a number followed by a space, which is why most expected lines end
        // in one. Bytes and booleans come out as numbers too: true is 1.
        auto text = [](auto... values) {
            std::string line;
            ((line += std::to_string(values) + " "), ...);
            return line;
        };
        // Addresses differ from run to run, so only whether a pointer came is recorded, as 1 or 0.
        h.handler1 = [this, text](std::int64_t v, void* p) { calls.push_back("1 " + text(v, p != nullptr)); };
        // A null stream is a real case here: kind 17 without a record still reaches its handler,
        // unlike the kinds that drop the request.
        h.handler2 = [this](GP::Stream* s) {
            if (s == nullptr) {
                calls.push_back("2 null");
                return;
            }
            // Two separate statements fix the order of the reads; inside a single expression the
            // order would not be guaranteed.
            const int first = s->readU8();
            const int second = s->readU8();
            calls.push_back("2 " + std::to_string(first) + " " + std::to_string(second));
        };
        h.handler3 = [this, text](std::int64_t v, void* p) { calls.push_back("3 " + text(v, p != nullptr)); };
        // Takes the pointer before the value, the reverse of handlers 1 and 3, and the line
        // follows that order: "4 1 5 " is a pointer and the value 5.
        h.handler4 = [this, text](void* p, std::int64_t v) { calls.push_back("4 " + text(p != nullptr, v)); };
        h.handler5 = [this, text](void* p, std::int64_t v) { calls.push_back("5 " + text(p != nullptr, v)); };
        h.handler6 = [this, text](std::uint8_t a, bool b) { calls.push_back("6 " + text(a, b)); };
        h.handler7 = [this, text](std::uint8_t a, std::uint8_t b) { calls.push_back("7 " + text(a, b)); };
        // The text goes last and without a space after it, giving "8 3 Ab". It ends at the
        // record's first zero byte.
        h.handler8 = [this, text](std::uint8_t a, const std::string& t) { calls.push_back("8 " + text(a) + t); };
        h.handler9 = [this, text](std::uint8_t a, std::uint8_t b) { calls.push_back("9 " + text(a, b)); };
        // The byte arrives as a boolean, so the record's leading 3 is logged as 1.
        h.handler10 = [this, text](bool a) { calls.push_back("10 " + text(a)); };
        h.handler11 = [this, text](std::uint8_t a, std::uint8_t b) { calls.push_back("11 " + text(a, b)); };
        h.handler12 = [this, text](std::uint8_t a, std::int32_t b) { calls.push_back("12 " + text(a, b)); };
        h.handler13 = [this, text](std::uint8_t a, std::int32_t b) { calls.push_back("13 " + text(a, b)); };
        h.handler14 = [this, text](std::uint8_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
            calls.push_back("14 " + text(a, b, c, d));
        };
    }
};

TEST_F(EditorBaseTests, ODSRequestsReachTheirHandlersWithTheirDecodedArguments) {
    ODSRecorder recorder;
    recorder.install(m_editor.odsHandlers());
    // Byte 0: 3; bytes 1-4: 0x41 0x62 0x00 0x00 (25153 little-endian, "Ab" as text); bytes 5-8: -2; bytes 9-12: 7.
    std::uint8_t record[13] = {3, 0x41, 0x62, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0};
    struct Case {
        std::uint16_t kind;
        std::int64_t value;
        void* pointer;
        const char* expected; // null: no call
    };
    // Request kinds and handler numbers run in different orders: 25 goes to handler 12 and 24 to
    // handler 13. A null pointer is passed on for kinds 17 and 33 but drops the request for 34,
    // 35, 21 and 26. Kinds 0 and 18 call nothing even with a full record.
    const Case cases[] = {
        {6, 9, record, "1 9 1 "},       {17, 2, record, "2 3 65"},           {17, 2, nullptr, "2 null"},
        {33, -4, nullptr, "3 -4 0 "},   {34, 5, record, "4 1 5 "},           {34, 5, nullptr, nullptr},
        {35, 6, record, "5 1 6 "},      {35, 6, nullptr, nullptr},           {19, 0, record, "6 3 1 "},
        {20, 0, record, "7 3 65 "},     {21, 0, record, "8 3 Ab"},           {27, 0, record, "9 3 65 "},
        {22, 0, record, "10 1 "},       {23, 0, record, "11 3 65 "},         {25, 0, record, "12 3 25153 "},
        {24, 0, record, "13 3 25153 "}, {26, 0, record, "14 3 25153 -2 7 "}, {18, 0, record, nullptr},
        {0, 0, record, nullptr},        {21, 0, nullptr, nullptr},           {26, 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        recorder.calls.clear();
        EditorBaseUIA::dispatchODSRequest(&m_editor, c.kind, c.value, c.pointer);
        if (c.expected == nullptr) {
            EXPECT_TRUE(recorder.calls.empty());
        } else {
            // Compares the whole list, so a second call or a call to another handler also fails
            // the case.
            EXPECT_EQ(recorder.calls, std::vector<std::string>{c.expected});
        }
    }
    // A null editor and empty handlers do nothing.
    EditorBaseUIA::dispatchODSRequest(nullptr, 21, 0, record);
    // This also drops the lambdas pointing at recorder, a local that is destroyed before m_editor.
    m_editor.odsHandlers() = {};
    EditorBaseUIA::dispatchODSRequest(&m_editor, 21, 0, record);
}

} // namespace
} // namespace OV::HOSTING
