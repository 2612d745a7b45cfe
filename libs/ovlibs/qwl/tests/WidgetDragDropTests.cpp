// Widget drag and drop: which handler takes a drag and its drop, the end callbacks, and the press-and-move gesture
// that starts a drag, on a scripted drag delegate with an injected clock; then a whole in-process drag from one
// widget to another through a window host on the headless window system.

#include "DragDropTestSupport.h"
#include "HostTestSupport.h"
#include "InputTestSupport.h"
#include "OV/QWL/Window.h"
#include "OV/UIA/Application.h"
#include "OV/UIA/ClipBoardFormat.h"
#include "OV/UIA/InputState.h"
#include "OV/UIA/WindowDescription.h"

#include <gtest/gtest.h>

#include <optional>

namespace OV::QWL {
namespace {

using namespace UIA::DragDropSupport;
using Testing::headless;
using Testing::HostModule;
using Testing::Log;
using Testing::mouse;
using Testing::ScriptedDelegate;

// The payload carried by the in-process drags in these tests. The format id is what pairs a drag
// with a handler, so handlers registered for a format used here can cast the data straight back to
// RowData; a payload of another type under the same format name would break those unchecked casts.
struct RowData : UIA::DragDropData {
    explicit RowData(const char* format, int r) : row(r) { formatId = UIA::formatIdOf(format); }
    int row;
};

// A widget that logs the pointer codes it receives ("S 100002 10,10"), keeps the drag codes of its drop target
// part, and reads its gesture clock from the test.
class Box : public WidgetTemplate<Box> {
public:
    // The log is held by reference, so it has to outlive the widget. The host fixture declares its
    // log ahead of the widgets for that reason, as members are destroyed in reverse order.
    Box(std::string name, Log& log) : m_name(std::move(name)), m_log(log) {}
    static std::shared_ptr<Box> make(const std::string& name, Log& log, Size size = {18, 18}) {
        auto widget = std::make_shared<Box>(name, log);
        widget->init(nullptr);
        // The minimum size goes to zero first, so that it cannot hold the widget above a small
        // size asked for on the next line.
        widget->setMinimumSize({0, 0});
        widget->setSize(size);
        return widget;
    }
    GP::InternedString getTypeName() const override {
        static const GP::InternedString type = GP::InternedString::fromString("Box");
        return type;
    }
    // Reads the data without a check, so a code may arrive here only with mouse data behind it.
    // The logged position is relative to the widget: a press at (20, 40) in the pane, on a widget
    // placed at (10, 10), is logged as 10,30.
    void onPointer(unsigned code, void* data) override {
        const auto* at = static_cast<const UIA::MouseEventData*>(data);
        m_log.push_back(m_name + " " + std::to_string(code) + " " + std::to_string(at->x) + "," +
                        std::to_string(at->y));
    }

    // Stands still until a test moves it, so the delay between a press and a move is exact and
    // does not depend on how fast the test runs.
    std::uint32_t clock = 1000;

protected:
    std::uint32_t now() const override { return clock; }

private:
    std::string m_name;
    Log& m_log;
};

class WidgetDragDropTests : public ::testing::Test {
public:
    WidgetDragDropTests() {
        auto scripted = std::make_unique<ScriptedDelegate>();
        // The plain pointer has to be taken before the move on the next line empties the
        // unique_ptr. It lets a test change the script (files, text, internal) while the library
        // owns the delegate.
        delegate = scripted.get();
        UIA::setDragDropDelegate(std::move(scripted));
    }
    // Takes the script out again, so that a later test does not start with this one's delegate.
    ~WidgetDragDropTests() override { UIA::setDragDropDelegate(nullptr); }

    // A widget with, in this order: in-process handlers of formats "a" and "b", a text handler and a file handler.
    // Each test logs its name and accepts unless it is named in refuse; each receive logs what it got.
    std::shared_ptr<Box> targetWithHandlers() {
        auto widget = Box::make("T", log, {50, 50});
        // The handlers stored in the widget capture this plain pointer. Capturing the shared_ptr
        // instead would make the widget own itself through its handlers, and it would never be
        // destroyed.
        Widget* self = widget.get();
        for (const char* format : {"a", "b"}) {
            // This name serves both as the log text and as the key compared with refuse, so a test
            // that wants the first handler to decline sets refuse to "internal a".
            const std::string name = std::string("internal ") + format;
            widget->addInternalDropHandler(std::make_shared<DETAIL::tInternalDragDropFunction>(
                UIA::formatIdOf(format),
                [this, self, name](UIA::DragDropRequestEventData* request, UIA::DragDropData*) {
                    log.push_back("test " + name);
                    // refuse is read when the handler is asked, not when it is built, so a test
                    // may set it after the widget exists. On a refusal the && stops before
                    // acceptDrag, so this handler leaves the request untouched, while the line
                    // above has already logged that it was asked.
                    return refuse != name && acceptDrag(self, request, kDropEffectMove);
                },
                [this, name](UIA::DragDropReceiveEventData*, UIA::DragDropData* data) {
                    log.push_back("receive " + name + " row " + std::to_string(static_cast<RowData*>(data)->row));
                },
                [this, name] { log.push_back("end " + name); }));
        }
        widget->addTextDropHandler(
            [this, self](UIA::DragDropRequestEventData* request) {
                log.push_back("test text");
                // The handlers accept different effects: in-process data moves, files copy, text
                // allows both. The effect chosen in a request therefore also shows whether the
                // in-process or the file handler took the drag.
                return refuse != "text" && acceptDrag(self, request, kDropEffectCopy | kDropEffectMove);
            },
            [this](UIA::DragDropReceiveEventData*, const std::string& text) {
                log.push_back("receive text " + text);
                return true;
            },
            [this] { log.push_back("end text"); });
        widget->addFileDropHandler(
            [this, self](UIA::DragDropRequestEventData* request) {
                log.push_back("test files");
                return refuse != "files" && acceptDrag(self, request, kDropEffectCopy);
            },
            [this](UIA::DragDropReceiveEventData*, const std::vector<std::string>& files) {
                log.push_back("receive files " + std::to_string(files.size()));
                return true;
            },
            [this] { log.push_back("end files"); });
        return widget;
    }

    ScriptedDelegate* delegate = nullptr;
    Log log;
    std::string refuse;
};

TEST_F(WidgetDragDropTests, InProcessHandlersOfTheDragsFormatComeFirstThenOutsideOnesInOrder) {
    RowData rowA("a", 1);
    RowData rowB("b", 2);
    struct Case {
        const char* name;
        std::optional<std::vector<std::string>> files;
        std::optional<std::string> text;
        // Points at the local rows above, which outlive the table and the loop; null means the
        // drag has no in-process data.
        UIA::DragDropData* internal;
        std::string refuse;
        bool accepted;
        Log tested;
    };
    // The tested column lists the handlers that are asked, in order. For row a refused with files
    // present: "internal a" is asked and declines, "internal b" is passed over because its format
    // differs, text is passed over because there is none, and the file handler accepts, giving
    // "test internal a", "test files".
    const std::vector<Case> cases{
        // The text handler's test is never asked: the drag carries no text.
        {"a file list", std::vector<std::string>{"/x"}, {}, nullptr, "", true, {"test files"}},
        {"text", {}, "hello", nullptr, "", true, {"test text"}},
        {"text and files: the earlier handler", std::vector<std::string>{"/x"}, "hi", nullptr, "", true, {"test text"}},
        {"in-process data of format b", {}, {}, &rowB, "", true, {"test internal b"}},
        {"in-process data refused, then files",
         std::vector<std::string>{"/x"},
         {},
         &rowA,
         "internal a",
         true,
         {"test internal a", "test files"}},
        {"text refused, then files",
         std::vector<std::string>{"/x"},
         "hi",
         nullptr,
         "text",
         true,
         {"test text", "test files"}},
        {"nothing the widget takes", {}, {}, nullptr, "", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new widget per case, so that an active handler left by the previous case cannot make a
        // refused drag look accepted.
        auto target = targetWithHandlers();
        delegate->files = c.files;
        delegate->text = c.text;
        delegate->internal = c.internal;
        refuse = c.refuse;
        log.clear();
        UIA::DragDropRequestEventData request;
        // Both effects are allowed, so a refusal in this table comes from the handlers and their
        // formats, never from an effect that the drag does not permit.
        request.allowedEffects = kDropEffectCopy | kDropEffectMove;
        EXPECT_EQ(target->onEvent(UIA::kDragRequestEventCode, &request), c.accepted);
        EXPECT_EQ(log, c.tested);
        EXPECT_EQ(target->getActiveDropHandler() != nullptr, c.accepted);
        // A refused request must keep its null target: the target is filled in on acceptance,
        // together with the widget's active handler.
        EXPECT_EQ(request.target, c.accepted ? static_cast<UIA::EventTarget*>(target.get()) : nullptr);
    }
}

TEST_F(WidgetDragDropTests, TheActiveHandlerTakesTheDropAndItsEndRunsOnceAtTheDragsEnd) {
    auto target = targetWithHandlers();
    UIA::DragDropRequestEventData request;
    request.allowedEffects = kDropEffectCopy | kDropEffectMove;
    // Ctrl stays set for the whole test. The file handler answers with a copy and the in-process
    // one with a move, since each accepts a single effect and the modifier cannot choose another.
    request.modifiers = UIA::kModifierCtrl;
    UIA::DragDropReceiveEventData drop;
    const auto send = [&](std::uint32_t code, void* data) { return target->onEvent(code, data); };

    EXPECT_FALSE(send(UIA::kDropEventCode, &drop)) << "a drop without a handler that accepted";
    EXPECT_FALSE(send(UIA::kDragLeaveEventCode, nullptr));

    delegate->files = std::vector<std::string>{"/a", "/b"};
    ASSERT_TRUE(send(UIA::kDragRequestEventCode, &request));
    EXPECT_EQ(request.chosenEffect, kDropEffectCopy);
    EXPECT_TRUE(send(UIA::kDropEventCode, &drop));
    // The drop does not end the drag for the widget: the handler stays active until the leave,
    // which runs its end callback and returns true. That is why a leave must follow a drop here,
    // and why a second leave returns false.
    EXPECT_TRUE(send(UIA::kDragLeaveEventCode, nullptr));
    EXPECT_FALSE(send(UIA::kDragLeaveEventCode, nullptr)) << "a second end finds the widget idle";
    EXPECT_EQ(log, (Log{"test files", "receive files 2", "end files"}));

    // The list cannot be read at the drop: refused, and the end still runs.
    log.clear();
    ASSERT_TRUE(send(UIA::kDragRequestEventCode, &request));
    // The data disappears after the handler was chosen. The drop then fails before the receive
    // callback runs, so the log has no receive entry, but the handler is still active and gets its
    // end.
    delegate->files.reset();
    EXPECT_FALSE(send(UIA::kDropEventCode, &drop));
    EXPECT_TRUE(send(UIA::kDragLeaveEventCode, nullptr));
    EXPECT_EQ(log, (Log{"test files", "end files"}));

    // In-process data: the payload reaches the handler; data of another format at the drop is refused.
    RowData row("b", 7);
    RowData other("a", 8);
    delegate->internal = &row;
    log.clear();
    ASSERT_TRUE(send(UIA::kDragRequestEventCode, &request));
    EXPECT_EQ(request.chosenEffect, kDropEffectMove);
    EXPECT_TRUE(send(UIA::kDropEventCode, &drop));
    // The handler for b is still active after the first drop, so this second drop reaches the
    // format check. Row 8 carries format a and is refused; without that check the callback would
    // log it as well.
    delegate->internal = &other;
    EXPECT_FALSE(send(UIA::kDropEventCode, &drop));
    send(UIA::kDragLeaveEventCode, nullptr);
    EXPECT_EQ(log, (Log{"test internal b", "receive internal b row 7", "end internal b"}));
    EXPECT_FALSE(send(1302, nullptr)) << "1302 is not used";
}

TEST_F(WidgetDragDropTests, EndListenersHearEveryDragEndAndHandlersBuiltByHandMayLackCallbacks) {
    auto widget = Box::make("W", log);
    int ends = 0;
    widget->addDragEndListener(
        std::make_shared<DETAIL::tExternalDragDropFunction>(nullptr, nullptr, [&ends] { ++ends; }));
    // A listener with no end callback at all: the leave has to pass over it without calling the
    // empty function.
    widget->addDragEndListener(std::make_shared<DETAIL::tExternalDragDropFunction>(nullptr, nullptr));
    widget->onNotification(UIA::kDragLeaveEventCode, nullptr);
    // A drop is not an end, so the count stays at 1. The listener was called for the leave
    // although no drag request had reached this widget and no handler was active.
    widget->onNotification(UIA::kDropEventCode, nullptr);
    EXPECT_EQ(ends, 1);

    // A handler without a test throws when it is asked, as the base library's empty callbacks do.
    widget->addDropHandler(std::make_shared<DETAIL::tExternalDragDropFunction>(nullptr, nullptr));
    UIA::DragDropRequestEventData request;
    EXPECT_THROW(widget->onEvent(UIA::kDragRequestEventCode, &request), std::bad_function_call);
}

// The gesture, code by code through the widget's filter: press (button 1) arms when canStartDrag agrees; a held
// move starts the drag once the squared distance reaches 8 and the delay has passed.
TEST_F(WidgetDragDropTests, APressArmsAndAMoveFarAndLateEnoughStartsTheDrag) {
    // The button number is added to a base code, so + 1 is the first button and + 2, used in one
    // case below, the second.
    constexpr unsigned kPress = kWidgetPressCode + 1;
    constexpr unsigned kRelease = kWidgetReleaseCode + 1;
    constexpr unsigned kMove = kWidgetDragMoveCode + 1;
    constexpr unsigned kLeave = UIA::kPointerLeaveEventCode;
    struct Step {
        unsigned code;
        std::int32_t x, y;
        std::uint32_t time;
        // The filter's answer: 0 leaves the code to the widget, 1 takes it while the press is
        // armed, 2 takes it because this move started the drag.
        int expected;
        std::int32_t kind = UIA::kMousePress;
    };
    struct Case {
        const char* name;
        std::uint32_t delay;
        bool mayStart;
        bool enabled;
        std::vector<Step> steps;
        int drags;
    };
    // Worked limits: from (10, 10) to (12, 12) the squared distance is 4 + 4 = 8 and the drag
    // starts; to (12, 11) it is 4 + 1 = 5 and it does not. With a delay of 200 and a press at
    // 1000, a move at 1199 is 199 ms late and waits, one at 1200 starts. Starting also disarms, so
    // the following move in the first case gives 0.
    const std::vector<Case> cases{
        {"(2, 2) starts",
         0,
         true,
         true,
         {{kPress, 10, 10, 1000, 1}, {kMove, 12, 12, 1001, 2}, {kMove, 30, 30, 1002, 0}},
         1},
        {"(2, 1) does not", 0, true, true, {{kPress, 10, 10, 1000, 1}, {kMove, 12, 11, 1050, 1}}, 0},
        {"200 ms after the press",
         200,
         true,
         true,
         {{kPress, 10, 10, 1000, 1}, {kMove, 40, 10, 1199, 1}, {kMove, 40, 10, 1200, 2}},
         1},
        {"a leave disarms",
         0,
         true,
         true,
         {{kPress, 10, 10, 1000, 1}, {kLeave, 0, 0, 1001, 0}, {kMove, 40, 10, 1002, 0}},
         0},
        {"a release disarms",
         0,
         true,
         true,
         {{kPress, 10, 10, 1000, 1}, {kRelease, 10, 10, 1001, 0, UIA::kMouseRelease}, {kMove, 40, 10, 1002, 0}},
         0},
        {"a double press never arms",
         0,
         true,
         true,
         {{kPress, 10, 10, 1000, 0, UIA::kMouseDoubleClick}, {kMove, 40, 10, 1001, 0}},
         0},
        {"the second button is not looked at", 0, true, true, {{kWidgetPressCode + 2, 10, 10, 1000, 0}}, 0},
        {"canStartDrag refuses", 0, false, true, {{kPress, 10, 10, 1000, 0}, {kMove, 40, 10, 1001, 0}}, 0},
        {"disabled", 0, true, false, {{kPress, 10, 10, 1000, 0}, {kMove, 40, 10, 1001, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto widget = Box::make("S", log, {50, 50});
        std::vector<Point> asked;
        int drags = 0;
        widget->setDragCallbacks(
            [&](const Point& at) {
                asked.push_back(at);
                return c.mayStart;
            },
            [&](UIA::MouseEventData*) { ++drags; });
        widget->setDragDelay(c.delay);
        widget->enabled = c.enabled ? 1 : 0;
        for (const Step& step : c.steps) {
            // The clock has to be set before the filter runs, because the widget reads it through
            // now() while handling the code.
            widget->clock = step.time;
            // The button is given twice, in the code and in the event data, and the two have to
            // agree; hence the 2 for the second button's press code.
            UIA::MouseEventData data = mouse(step.x, step.y, step.code == kWidgetPressCode + 2 ? 2 : 1, step.kind);
            EXPECT_EQ(widget->filterPointer(step.code, &data, nullptr), step.expected)
                << step.code << " at " << step.time;
        }
        EXPECT_EQ(drags, c.drags);
        // Limits the check to cases where the question must be put: an enabled widget and a single
        // press of the first button. The one expected entry also shows that later moves do not ask
        // again, even where the answer was no.
        if (c.enabled && c.steps.front().kind == UIA::kMousePress && c.steps.front().code == kPress) {
            EXPECT_EQ(asked, (std::vector<Point>{Point{10, 10}})) << "canStartDrag is asked at the press point";
        }
    }
}

// Through the pane: the armed press never reaches the widget, its release and click do; a drag that starts drops
// the pane's hover and pressed widgets.
TEST_F(WidgetDragDropTests, ThePaneOffersEveryCodeToTheDragSourceFirst) {
    Pane pane;
    pane.setSize(100, 100);
    auto root = Box::make("R", log, {100, 100});
    pane.setRootWidget(root, "root");
    auto source = Box::make("S", log, {50, 50});
    root->addChild(source, "S");
    // Offsets the source, so pane and widget coordinates differ by 10 and a missing conversion
    // would show in the log and in the drag's start point.
    source->setPosition({10, 10});
    GP::Region dirty;
    // Brings the pane up to date before pointer events are sent to it; the dirty region itself is
    // not looked at.
    pane.update(dirty);
    int drags = 0;
    UIA::MouseEventData started;
    // The position is relative to the widget, so one widget serves both paths: a press at pane y
    // 20 is y 10 here and may start a drag, a press at pane y 40 is y 30 and may not.
    source->setDragCallbacks([](const Point& at) { return at.y < 20; },
                             [&](UIA::MouseEventData* at) {
                                 ++drags;
                                 // Copied inside the callback, because the event lives in the
                                 // parameter of send below and is gone once that returns.
                                 started = *at;
                             });
    source->setDragDelay(200);
    const auto send = [&](unsigned code, UIA::MouseEventData data) { pane.onEvent(code, &data); };

    send(UIA::kPointerButtonEventCode, mouse(20, 20, 1, UIA::kMousePress));
    send(UIA::kPointerButtonEventCode, mouse(20, 20, 1, UIA::kMouseRelease));
    EXPECT_EQ(log, (Log{"S 100008 10,10", "S 100014 10,10"}));

    // Where canStartDrag refuses, the widget sees its press and moves as usual.
    log.clear();
    send(UIA::kPointerButtonEventCode, mouse(20, 40, 1, UIA::kMousePress));
    send(UIA::kPointerCapturedMoveEventCode, mouse(40, 40));
    send(UIA::kPointerButtonEventCode, mouse(40, 40, 1, UIA::kMouseRelease));
    EXPECT_EQ(log, (Log{"S 100002 10,30", "S 100026 30,30", "S 100008 30,30", "S 100014 30,30"}));

    log.clear();
    send(UIA::kPointerButtonEventCode, mouse(20, 20, 1, UIA::kMousePress));
    EXPECT_EQ(pane.getPressedWidget(), source.get());
    source->clock += 100;
    // 20 pixels to the side give a squared distance of 400, far beyond 8, so the delay alone holds
    // the drag back: 100 of 200 ms have passed. The next move comes at exactly 200 ms and starts
    // it at (41, 20) in the pane, (31, 10) in the widget.
    send(UIA::kPointerCapturedMoveEventCode, mouse(40, 20));
    EXPECT_EQ(drags, 0) << "too early";
    source->clock += 100;
    send(UIA::kPointerCapturedMoveEventCode, mouse(41, 20));
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(started.x, 31);
    EXPECT_EQ(started.y, 10);
    EXPECT_EQ(pane.getPressedWidget(), nullptr);
    EXPECT_EQ(pane.getHoverWidget(), nullptr);
    EXPECT_TRUE(log.empty()) << "the press and moves of the drag were taken";
}

// ---------------------------------------------------------------------------------------------------------------
// A whole in-process drag on the headless window system

// The blocks of a drag this process started, offered back to its own window.
class OwnOffer final : public Platform::DragOffer {
public:
    explicit OwnOffer(Platform::ClipboardContent content) : m_content(std::move(content)) {}
    std::vector<std::string> formatNames() const override {
        std::vector<std::string> names;
        for (const auto& entry : m_content)
            names.push_back(entry.first);
        return names;
    }
    // Returns the bytes of the first block with that name, or no value when the drag does not
    // carry the format, which is different from a block that is present but empty.
    std::optional<std::vector<std::uint8_t>> data(const std::string& name) const override {
        for (const auto& entry : m_content)
            if (entry.first == name)
                return entry.second;
        return std::nullopt;
    }
    bool fromThisProcess() const override { return true; }

private:
    Platform::ClipboardContent m_content;
};

// A drop-target window of 200 x 100 on the headless window system: source S at (0, 0) and target T at (100, 0),
// both 50 x 50.
class WidgetDragDropHostTests : public ::testing::Test {
protected:
    void SetUp() override {
        std::unique_ptr<UIA::IApplication> registered = std::make_unique<UIA::Application>();
        // Taken before registration, while the unique_ptr still holds the application; the tests
        // use this pointer for timers and the modal loop until TearDown unregisters it.
        application = static_cast<UIA::Application*>(registered.get());
        ASSERT_TRUE(m_module.registerApplication(registered));
        // 96 DPI is a scale of 100 percent, so the window positions scripted below match widget
        // coordinates one to one.
        headless().setSystemDpi(96);
        auto root = Box::make("R", log, {200, 100});
        source = Box::make("S", log, {50, 50});
        target = Box::make("T", log, {50, 50});
        root->addChild(source, "S");
        root->addChild(target, "T");
        target->setPosition({100, 0});
        host = std::make_unique<Window<UIA::PopupWindow>>();
        host->setRootWidget(root, "root");
        UIA::WindowDescription description;
        // The size is meant for the client area, so the 200 x 100 root has its full size inside
        // the window and the target at x 100 is not cut off by a frame.
        description.flags = UIA::kDescSizeGiven | UIA::kDescClientSize;
        description.right = 200;
        description.bottom = 100;
        description.style = UIA::kStyleDropTarget;
        UIA::createPopupWindowFromDescription(*host, description);
        ASSERT_NE(host->nativeHandle(), 0u);
    }
    void TearDown() override {
        // The window goes first, while the application is still registered. Input left in the
        // headless queue is then run into a sink that ignores it, so it cannot turn up in the next
        // test, and the application is unregistered last.
        host.reset();
        class Discard : public Platform::WindowInputSink {
            void onWindowInput(const Platform::WindowInput&) override {}
        } discard;
        headless().dispatch(discard);
        m_module.unregisterApplication();
    }
    // Queues one drag event and returns; nothing reaches the window until a loop runs. The
    // position is fixed at (120, 20), which is (20, 20) inside the target at (100, 0).
    void scriptDrag(Platform::WindowInputKind kind, std::shared_ptr<const Platform::DragOffer> offer,
                    std::uint32_t effects) {
        Platform::WindowInput input;
        input.kind = kind;
        input.window = host->nativeHandle();
        input.drag = std::move(offer);
        input.effects = effects;
        input.position = {120, 20};
        headless().scriptInput(input);
    }
    // Turns the loop until the window system has had the number of answers (or 20 s have passed).
    bool turnUntilAnswers(std::size_t count) {
        bool late = false;
        // The timer counts in microseconds, so this is the 20 s limit. Its callback writes to a
        // local variable, so the timer must be stopped before the function returns.
        const std::uint64_t deadline = application->startTimer(20'000'000, [&late] { late = true; });
        application->runModalLoop([&] { return late || headless().dragAnswers().size() >= count; });
        application->stopTimer(deadline);
        // Counts again instead of returning true, since the loop also ends on the time limit. The
        // count is a total, so callers add to the number of answers that were there before.
        return headless().dragAnswers().size() >= count;
    }

    Log log;
    UIA::Application* application = nullptr;
    std::unique_ptr<Window<UIA::PopupWindow>> host;
    std::shared_ptr<Box> source;
    std::shared_ptr<Box> target;

private:
    HostModule m_module;
};

TEST_F(WidgetDragDropHostTests, ARowDraggedFromOneWidgetIsDroppedOnAnotherOfTheSameWindow) {
    std::vector<int> received;
    int ends = 0;
    target->addInternalDropHandler(std::make_shared<DETAIL::tInternalDragDropFunction>(
        UIA::formatIdOf("qwl-test-row"),
        [&](UIA::DragDropRequestEventData* request, UIA::DragDropData*) {
            return acceptDrag(target.get(), request, kDropEffectMove);
        },
        [&](UIA::DragDropReceiveEventData*, UIA::DragDropData* data) {
            received.push_back(static_cast<RowData*>(data)->row);
        },
        [&] { ++ends; }));
    // A file handler of the same widget is never offered the row.
    int fileTests = 0;
    // Counts and would also accept, so a row wrongly offered to this handler would show in
    // fileTests.
    target->addFileDropHandler([&](UIA::DragDropRequestEventData*) { return ++fileTests > 0; },
                               [](UIA::DragDropReceiveEventData*, const std::vector<std::string>&) { return true; });

    int completions = 0;
    source->setDragCallbacks([](const Point&) { return true; },
                             [&](UIA::MouseEventData*) {
                                 // Runs inside the sendEvent call for the move and does not return
                                 // until the drag has finished. That is why the timer that scripts
                                 // the drag is started before the press and move are sent.
                                 UIA::startDataDrag(std::make_shared<RowData>("qwl-test-row", 42),
                                                    kDropEffectMove | kDropEffectCopy, host.get(), nullptr,
                                                    [&] { ++completions; });
                             });
    // While the drag runs, the window system (here the script) carries it over the target and drops it.
    application->startTimer(1000, [&] {
        const auto running = headless().runningDrag();
        ASSERT_TRUE(running.has_value());
        // Offers back the very blocks and allowed effects that the running drag announced, so the
        // drop side works with what the source really published.
        auto offer = std::make_shared<OwnOffer>(running->first);
        for (const auto kind : {Platform::WindowInputKind::DragEnter, Platform::WindowInputKind::DragOver,
                                Platform::WindowInputKind::Drop})
            scriptDrag(kind, offer, running->second);
        // Queued after the drop, so the target receives its row before the drag is over and its
        // data is let go. Without it the drag would have no end and the move below would not
        // return.
        headless().scriptDragFinished(kDropEffectMove);
    });
    UIA::MouseEventData press = mouse(10, 10, 1, UIA::kMousePress);
    host->sendEvent(UIA::kPointerButtonEventCode, &press);
    // From (10, 10) to (30, 30) the squared distance is 800. No delay is set and the widget's
    // clock stands still, so the distance alone starts the drag.
    UIA::MouseEventData move = mouse(30, 30, 1);
    host->sendEvent(UIA::kPointerCapturedMoveEventCode, &move);

    EXPECT_EQ(received, std::vector<int>{42});
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(fileTests, 0);
    EXPECT_EQ(UIA::currentDropTarget(), nullptr);
    const auto answers = headless().dragAnswers();
    ASSERT_FALSE(answers.empty());
    // The drag allows move and copy but the handler accepts a move alone, so that is the final
    // answer to the window system.
    EXPECT_EQ(answers.back().second, kDropEffectMove);
    EXPECT_TRUE(log.empty()) << "neither widget saw the press or the move of the drag";
}

TEST_F(WidgetDragDropHostTests, AWidgetDestroyedDuringADragIsNotToldOfTheDrop) {
    int drops = 0;
    target->addFileDropHandler(
        [this](UIA::DragDropRequestEventData* request) { return acceptDrag(target.get(), request, kDropEffectCopy); },
        [&](UIA::DragDropReceiveEventData*, const std::vector<std::string>&) { return ++drops > 0; });
    UIA::FileListClipBoardFormat files;
    files.paths = {u"/data/a.ncm"};
    Platform::ClipboardContent content(1);
    content[0].first = UIA::kFileListFormatName;
    ASSERT_TRUE(files.encode(content[0].second));
    auto offer = std::make_shared<OwnOffer>(content);

    // The headless system keeps its answers, so the waits below count from the number already
    // there.
    const std::size_t before = headless().dragAnswers().size();
    scriptDrag(Platform::WindowInputKind::DragEnter, offer, kDropEffectCopy);
    // The enter has to be answered before the widget is destroyed; otherwise the target would be
    // gone before the drag had ever been over it.
    ASSERT_TRUE(turnUntilAnswers(before + 1));
    EXPECT_EQ(headless().dragAnswers().back().second, kDropEffectCopy);
    EXPECT_EQ(UIA::currentDropTarget(), static_cast<UIA::EventTarget*>(target.get()));

    // A list rebuilt under the pointer: the target goes while the drag is over it.
    target->removeFromParent();
    // The parent and the fixture each hold a reference. Releasing both destroys the widget, and
    // its destruction must clear the current drop target, which would otherwise point at freed
    // memory when the drop arrives.
    target.reset();
    EXPECT_EQ(UIA::currentDropTarget(), nullptr);
    scriptDrag(Platform::WindowInputKind::Drop, offer, kDropEffectCopy);
    ASSERT_TRUE(turnUntilAnswers(before + 2));
    // The drop lands at the same point, where now just the root is left, and it has no handlers:
    // the answer is no effect, and the destroyed widget's callback has not run.
    EXPECT_EQ(headless().dragAnswers().back().second, 0u);
    EXPECT_EQ(drops, 0);
}

} // namespace
} // namespace OV::QWL
