/*
 * Covers both directions of drag and drop on the headless window system. For incoming drags a test
 * builds an offer, hands drag inputs straight to a window, lets the window's request handler
 * choose target and effect, and reads the answer given to the window system. For drags started
 * here the start call blocks until the drag ends, so a timer set beforehand inspects the running
 * drag and finishes it. Current target, current effect and the installed delegate are shared by
 * the whole process, so drags and delegates have to be put back between cases.
 */
#include "../src/Window/WindowImplSystem.h"
#include "AppTestSupport.h"
#include "HeadlessTestSupport.h"

#include "OV/GP/StringUtils.h"
#include "OV/UIA/DragDrop.h"
#include "OV/UIA/InputState.h"
#include "OV/UIA/Picture.h"
#include "OV/UIA/WindowBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace OV::UIA {
namespace {

using namespace DragDropSupport;
using Platform::WindowInput;
using Platform::WindowInputKind;

using Testing::headless;

// What a target heard: codes of events and of notifications, with the effect of 1301 and 1304.
class RecordingTarget : public EventTarget {
public:
    std::vector<uint32_t> events;
    // Kept apart from events because candidates of a drag are told through onNotification, while
    // the chosen target gets onEvent.
    std::vector<uint32_t> notifications;
    uint32_t lastEffect = 0;

    bool onEvent(uint32_t code, void* data) override {
        events.push_back(code);
        // The two codes carry different data: a drop brings a DragDropReceiveEventData, the end of
        // a source drag a bare effect value. The cast must match the code.
        if (code == kDropEventCode) {
            lastEffect = static_cast<DragDropReceiveEventData*>(data)->effect;
        }
        if (code == kDragEndEventCode) {
            lastEffect = *static_cast<uint32_t*>(data);
        }
        return true;
    }
    void onNotification(uint32_t code, void*) override { notifications.push_back(code); }
    size_t count(uint32_t code) const { return size_t(std::count(events.begin(), events.end(), code)); }
};

// A window that answers drag requests as the test tells it and keeps what it read from the drag.
class DropWindow : public PopupWindow {
public:
    // When empty, the request is still handled but nothing is chosen, so the window accepts no
    // drop.
    std::function<void(DragDropRequestEventData&)> onRequest;
    // Runs inside the drop event, after the data has been read, which lets a test destroy other
    // windows in the middle of the delivery.
    std::function<void()> onDropped;
    std::vector<uint32_t> codes;
    DragDropRequestEventData lastRequest;
    std::vector<std::string> droppedFiles;
    std::string droppedText;
    bool readInternal = false;
    uint32_t dropEffect = 0;

    bool onEvent(uint32_t code, void* data) override {
        codes.push_back(code);
        if (code == kDragRequestEventCode) {
            auto& request = *static_cast<DragDropRequestEventData*>(data);
            // Copied before onRequest changes the request, so it shows what the window was asked
            // and not what it answered.
            lastRequest = request;
            // Reads the in-process data of the drag, which is null when the offer came from
            // elsewhere or its token is not known.
            readInternal = dragDropInternalData(request.data) != nullptr;
            if (onRequest) {
                onRequest(request);
            }
            return true;
        }
        if (code == kDropEventCode) {
            auto& drop = *static_cast<DragDropReceiveEventData*>(data);
            // Effect, files and text are copied into members while the event runs, for the test to
            // check after the delivery.
            dropEffect = drop.effect;
            droppedFiles = dragDropFileListOf(drop.data).first;
            droppedText = dragDropTextOf(drop.data).first;
            if (onDropped) {
                onDropped();
            }
            return true;
        }
        return PopupWindow::onEvent(code, data);
    }
};

// An offer of another program: blocks under names.
class TestOffer final : public Platform::DragOffer {
public:
    // The key is the format name. The map is ordered, so formatNames() lists the names in sorted
    // order, whatever order they were added in.
    std::map<std::string, std::vector<uint8_t>> blocks;
    // What the offer claims about its origin. Tests set it independently of the blocks to try a
    // claim that the contents do not support.
    bool ours = false;

    std::vector<std::string> formatNames() const override {
        std::vector<std::string> names;
        for (const auto& entry : blocks) {
            names.push_back(entry.first);
        }
        return names;
    }
    // A name that is not offered gives nullopt, which differs from a format offered with an empty
    // block.
    std::optional<std::vector<uint8_t>> data(const std::string& name) const override {
        const auto found = blocks.find(name);
        return found == blocks.end() ? std::nullopt : std::optional(found->second);
    }
    bool fromThisProcess() const override { return ours; }
};

std::shared_ptr<TestOffer> fileListOffer(const std::vector<std::u16string>& paths) {
    FileListClipBoardFormat files;
    files.paths = paths;
    auto offer = std::make_shared<TestOffer>();
    // The subscript creates the entry and encode() fills it in place, so the offer holds exactly
    // one format.
    EXPECT_TRUE(files.encode(offer->blocks[kFileListFormatName]));
    return offer;
}

// A registered application (which installs the windowing delegate) and a drop-target window at 96 DPI.
class DragDropTests : public ::testing::Test {
protected:
    void SetUp() override {
        auto application = std::make_unique<Testing::RecordingApplication>();
        m_application = application.get();
        std::unique_ptr<IApplication> registered = std::move(application);
        // Registration comes before the window is made, because the window and its drop-target
        // style depend on the windowing set up by the application.
        ASSERT_TRUE(m_module.registerApplication(registered));
        headless().setSystemDpi(96);
        m_window = makeWindow(kStyleDropTarget);
        Testing::guardLoop(*m_application);
    }
    // Ends a drag the test left open while m_window still exists, as the drag state outlives a
    // single test. The DPI goes back to 96 for tests that raised it, and input still waiting is
    // dropped.
    void TearDown() override {
        dispatchDragLeave();
        headless().setSystemDpi(96);
        drainInput();
    }

    // Returned by unique_ptr so that a test can destroy the window in the middle of a drag. The
    // size is checked in no way here; creation failure is reported with EXPECT, since ASSERT needs
    // a function that returns void.
    std::unique_ptr<DropWindow> makeWindow(uint32_t style) {
        auto window = std::make_unique<DropWindow>();
        WindowDescription description;
        description.flags = kDescSizeGiven;
        description.style = style;
        description.right = 400;
        description.bottom = 300;
        createPopupWindowFromDescription(*window, description);
        EXPECT_NE(window->nativeHandle(), 0u);
        return window;
    }
    // Hands the input to the window now, as the loop does.
    static void deliver(DropWindow& window, WindowInput input) {
        // The input is a copy, so one prepared input can be sent to several windows. Calling
        // handleInput directly skips the queue, and the answer can be read as soon as this
        // returns.
        input.window = window.nativeHandle();
        auto* impl = DETAIL::WindowImplBase::fromNative(input.window);
        ASSERT_NE(impl, nullptr);
        impl->handleInput(input);
    }
    // Defaults describe a source that allows copy and move at (40, 60). A null offer stands for a
    // drag that carries no data.
    static WindowInput dragInput(WindowInputKind kind, std::shared_ptr<const Platform::DragOffer> offer,
                                 uint32_t effects = kDropEffectCopy | kDropEffectMove, int32_t x = 40, int32_t y = 60) {
        WindowInput input;
        input.kind = kind;
        input.drag = std::move(offer);
        input.effects = effects;
        input.position = {x, y};
        return input;
    }
    // With no answer so far it gives 0xFFFFFFFF, so a missing answer is not mistaken for a
    // refusal, which is 0.
    static uint32_t lastAnswer() {
        const auto answers = headless().dragAnswers();
        return answers.empty() ? 0xFFFFFFFF : answers.back().second;
    }
    static void drainInput() {
        class Discard : public Platform::WindowInputSink {
            void onWindowInput(const WindowInput&) override {}
        } discard;
        headless().dispatch(discard);
    }

    Testing::TestModule m_module;
    Testing::RecordingApplication* m_application = nullptr;
    // Declared last and so destroyed first, before the module that holds the application.
    std::unique_ptr<DropWindow> m_window;
};

TEST(DragDropEffects, ChooseEffectFollowsTheModifiers) {
    struct Case {
        const char* name;
        uint32_t allowed;
        uint32_t requested;
        uint32_t modifiers;
        uint32_t chosen;
        bool targetSet;
    };
    const uint32_t all = kDropEffectCopy | kDropEffectMove | kDropEffectLink;
    // The choice is made among the effects both allowed and requested. If one is left it wins
    // whatever the keys: copy|link against copy|move leaves copy, even with Alt. With more left,
    // Ctrl asks for copy and Alt or Shift+Ctrl for link, and move is taken when that effect is not
    // common to both.
    const std::vector<Case> cases{
        {"no modifier moves", all, all, 0, kDropEffectMove, true},
        {"ctrl copies", all, all, kModifierCtrl, kDropEffectCopy, true},
        {"alt links", all, all, kModifierAlt, kDropEffectLink, true},
        {"shift and ctrl link", all, all, kModifierShift | kModifierCtrl, kDropEffectLink, true},
        {"alt with caps lock is not alt alone", all, all, kModifierAlt | kModifierCapsLock, kDropEffectLink, true},
        {"alt without link moves", kDropEffectCopy | kDropEffectMove, all, kModifierAlt, kDropEffectMove, true},
        {"alt with copy only of two", kDropEffectCopy | kDropEffectLink, kDropEffectCopy | kDropEffectMove,
         kModifierAlt, kDropEffectCopy, true},
        {"one effect left is taken whatever the keys", all, kDropEffectLink, kModifierCtrl, kDropEffectLink, true},
        {"ctrl without copy moves", kDropEffectMove | kDropEffectLink, all, kModifierCtrl, kDropEffectMove, true},
        {"nothing in common", kDropEffectCopy, kDropEffectMove | kDropEffectLink, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingTarget target;
        DragDropRequestEventData record;
        record.allowedEffects = c.allowed;
        record.modifiers = c.modifiers;
        // A value that is no expected result, so the "nothing in common" case proves that 0 is
        // written and not merely left over.
        record.chosenEffect = 99;
        record.chooseEffect(&target, c.requested);
        EXPECT_EQ(record.chosenEffect, c.chosen);
        // The target is recorded only together with an effect; without overlap it stays unset.
        EXPECT_EQ(record.target == &target, c.targetSet);
    }
}

TEST(DragDropFormatIds, NamesKeepTheirIdsAndNewNamesCountUp) {
    const int32_t first = formatIdOf("rows of a list");
    const int32_t second = formatIdOf("pages of the editor");
    // Just a lower bound, because names asked for earlier in the same process have already used up
    // ids. The next check needs the two names to be registered back to back.
    EXPECT_GE(first, 0x3F3F3F40);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(formatIdOf("rows of a list"), first);
    EXPECT_EQ(formatIdOf("pages of the editor"), second);
}

TEST(DragDropDataObject, EntriesAnswerOnlyTheirOwnDescription) {
    DirectDataObject object;
    FormatDescription text;
    text.formatId = kUnicodeTextFormatId;
    ASSERT_EQ(object.setData(text, {'a', 0, 0, 0}), DataObjectResult::Ok);

    struct Case {
        const char* name;
        std::function<void(FormatDescription&)> change;
        DataObjectResult get;
        DataObjectResult query;
    };
    // getData gives FormatNotOffered for each mismatch, while queryGetData names the reason for a
    // target device or another storage. Each row changes one field of the stored description.
    const std::vector<Case> cases{
        {"the entry itself", [](FormatDescription&) {}, DataObjectResult::Ok, DataObjectResult::Ok},
        {"another format", [](FormatDescription& d) { d.formatId = kFileListFormatId; },
         DataObjectResult::FormatNotOffered, DataObjectResult::FormatNotOffered},
        {"a target device", [](FormatDescription& d) { d.targetDevice = true; }, DataObjectResult::FormatNotOffered,
         DataObjectResult::TargetDeviceRefused},
        {"another index", [](FormatDescription& d) { d.index = 0; }, DataObjectResult::FormatNotOffered,
         DataObjectResult::FormatNotOffered},
        {"another aspect", [](FormatDescription& d) { d.aspect = 2; }, DataObjectResult::FormatNotOffered,
         DataObjectResult::FormatNotOffered},
        {"another storage", [](FormatDescription& d) { d.storage = 4; }, DataObjectResult::FormatNotOffered,
         DataObjectResult::StorageMismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormatDescription asked = text;
        c.change(asked);
        // Filled with a marker so that a refused read which clears or resizes the block is
        // noticed.
        ClipBoardBlock block{9, 9};
        EXPECT_EQ(object.getData(asked, block), c.get);
        EXPECT_EQ(object.queryGetData(asked), c.query);
        if (c.get != DataObjectResult::Ok) {
            EXPECT_EQ(block, (ClipBoardBlock{9, 9})) << "a refused read leaves the block alone";
        } else {
            EXPECT_EQ(block, (ClipBoardBlock{'a', 0, 0, 0}));
        }
    }

    // Asking for the canonical form of a plain description reports that it is the same. With an
    // index set the answer is IndexNotSupported, even though a target device is set too, and the
    // result carries no target device.
    FormatDescription canonical;
    EXPECT_EQ(object.getCanonicalFormat(text, canonical), DataObjectResult::SameFormat);
    FormatDescription indexed = text;
    indexed.index = 3;
    indexed.targetDevice = true;
    EXPECT_EQ(object.getCanonicalFormat(indexed, canonical), DataObjectResult::IndexNotSupported);
    EXPECT_FALSE(canonical.targetDevice);

    // Setting the same description again replaces the block; a target device is refused.
    ASSERT_EQ(object.setData(text, {'b', 0, 0, 0}), DataObjectResult::Ok);
    EXPECT_EQ(object.formats().size(), 1u);
    ClipBoardBlock block;
    EXPECT_EQ(object.getData(text, block), DataObjectResult::Ok);
    EXPECT_EQ(block[0], 'b');
    // This description still has the target device from above, and the refusal comes although the
    // block is empty.
    EXPECT_EQ(object.setData(indexed, {}), DataObjectResult::TargetDeviceRefused);
    // Filling a block supplied by the caller is not offered even for the entry that getData has
    // just returned.
    EXPECT_EQ(object.getDataHere(text, block), DataObjectResult::FormatNotOffered);
    EXPECT_EQ(object.advise(), DataObjectResult::AdviseNotSupported);
}

TEST(DragDropDataObject, MadeObjectsReadBackThroughTheirFormats) {
    TextClipBoardFormat text;
    text.setText("Grüße");
    // The text goes through its encoded block and back. Non-ASCII letters are used so that a loss
    // in conversion between UTF-8 and the block would show.
    const DataObjectHolder holder = makeDataObject(text);
    EXPECT_TRUE(dataObjectHasFormat(&holder, textFormatHandle()));
    EXPECT_FALSE(dataObjectHasFormat(&holder, fileListFormatHandle()));
    TextClipBoardFormat read;
    ASSERT_TRUE(readDataObjectFormat(&holder, read));
    EXPECT_EQ(read.text(), "Grüße");
    FileListClipBoardFormat files;
    files.paths = {u"/kept"};
    EXPECT_FALSE(readDataObjectFormat(&holder, files));
    EXPECT_EQ(files.paths, std::vector<std::u16string>{u"/kept"}) << "a missing format leaves the value alone";
    // Reading from no holder and from a holder without an object both fail with false, so callers
    // need no check of their own for these two.
    EXPECT_FALSE(readDataObjectFormat(nullptr, read));
    const DataObjectHolder empty;
    EXPECT_FALSE(readDataObjectFormat(&empty, read));
}

TEST(DragDropGesture, PressThenMoveStartsTheDragPastTheDistanceAndDelay) {
    // Replaces the two outside influences on a gesture, the permission to drag and the clock, so
    // that the delay can be tested to the millisecond without waiting.
    class Source : public DropSource {
    public:
        bool allow = true;
        // Starts above 0 because pressTime is 0 when no press is pending.
        uint32_t clock = 1000;
        bool canStartDrag(const MouseEventData&, void*) override { return allow; }

    protected:
        uint32_t now() const override { return clock; }
    };
    // Presses happen at (10, 10), and the two moves below are measured from there.
    const auto press = [](int32_t button, int32_t kind) { return MouseEventData{10, 10, 0, button, kind}; };
    const MouseEventData near{12, 11, 0, 0, 0}; // squared distance 5
    const MouseEventData far{12, 12, 0, 0, 0};  // squared distance 8

    Source source;
    // The return value gives the state of the gesture: 0 means no press is pending, 1 that a press
    // waits for enough movement or time, and 2 that the drag should start now.
    EXPECT_EQ(source.handleDragGesture(kPointerButtonEventCode, press(kMouseButtonLeft, kMousePress), nullptr), 1);
    // 2 * 2 + 1 * 1 = 5 is still too near, while 2 * 2 + 2 * 2 = 8 starts the drag. The press
    // survives the first move, so distance is measured from the press and not from the last move.
    EXPECT_EQ(source.handleDragGesture(kPointerMoveEventCode, near, nullptr), 1);
    EXPECT_EQ(source.handleDragGesture(kPointerCapturedMoveEventCode, far, nullptr), 2);
    EXPECT_EQ(source.pressTime, 0u);
    EXPECT_EQ(source.handleDragGesture(kPointerMoveEventCode, far, nullptr), 0) << "the press was used up";

    struct Case {
        const char* name;
        MouseEventData press;
        bool allow;
        uint8_t enabled;
    };
    // None of these may arm the gesture. The far move that follows would return 2 if the press had
    // been kept in spite of the 0.
    for (const Case& c : std::vector<Case>{{"right button", press(kMouseButtonRight, kMousePress), true, 1},
                                           {"release", press(kMouseButtonLeft, kMouseRelease), true, 1},
                                           {"double click", press(kMouseButtonLeft, kMouseDoubleClick), true, 1},
                                           {"refused", press(kMouseButtonLeft, kMousePress), false, 1},
                                           {"disabled", press(kMouseButtonLeft, kMousePress), true, 0}}) {
        SCOPED_TRACE(c.name);
        Source other;
        other.allow = c.allow;
        other.enabled = c.enabled;
        EXPECT_EQ(other.handleDragGesture(kPointerButtonEventCode, c.press, nullptr), 0);
        EXPECT_EQ(other.handleDragGesture(kPointerMoveEventCode, far, nullptr), 0);
    }

    // The delay holds the drag back until it has passed; leaving forgets the press.
    Source slow;
    slow.setDragDelay(300);
    ASSERT_EQ(slow.handleDragGesture(kPointerButtonEventCode, press(kMouseButtonLeft, kMousePress), nullptr), 1);
    // The limit counts as passed when it is reached: 299 keeps the drag waiting, and one more
    // tick, exactly 300, starts it.
    slow.clock += 299;
    EXPECT_EQ(slow.handleDragGesture(kPointerMoveEventCode, far, nullptr), 1);
    slow.clock += 1;
    EXPECT_EQ(slow.handleDragGesture(kPointerMoveEventCode, far, nullptr), 2);
    // Arms the gesture directly, without a button event. Leaving then drops the press, so even a
    // far move starts nothing.
    ASSERT_TRUE(slow.armDragGesture(press(kMouseButtonLeft, kMousePress)));
    EXPECT_EQ(slow.handleDragGesture(kPointerLeaveEventCode, far, nullptr), 0);
    EXPECT_EQ(slow.handleDragGesture(kPointerMoveEventCode, far, nullptr), 0);
}

TEST_F(DragDropTests, AFileListDroppedFromAnotherProgramReachesTheWindow) {
    // Set after the window was made, so positions have to be converted with the DPI in force when
    // the drag arrives: (80, 120) at 192 DPI is (40, 60).
    headless().setSystemDpi(192);
    EXPECT_TRUE(headless().isDropTarget(m_window->nativeHandle()));
    m_window->onRequest = [this](DragDropRequestEventData& request) {
        if (dragDropHasFileList(request.data)) {
            request.chooseEffect(m_window.get(), kDropEffectCopy);
        }
    };
    // The names hold non-ASCII letters and a space, and must come out as UTF-8, each path whole.
    auto offer = fileListOffer({u"/data/Grüße.ncm", u"/data/b c"});
    WindowInput enter = dragInput(WindowInputKind::DragEnter, offer, kDropEffectCopy | kDropEffectMove, 80, 120);
    enter.modifiers.control = true;
    deliver(*m_window, enter);
    EXPECT_EQ(lastAnswer(), kDropEffectCopy);
    // Logical units at 192 DPI, the modifiers as bits, the source's effects.
    EXPECT_EQ(m_window->lastRequest.x, 40);
    EXPECT_EQ(m_window->lastRequest.y, 60);
    EXPECT_EQ(m_window->lastRequest.modifiers, kModifierCtrl);
    EXPECT_EQ(m_window->lastRequest.allowedEffects, kDropEffectCopy | kDropEffectMove);
    EXPECT_EQ(currentDropTarget(), m_window.get());

    deliver(*m_window, dragInput(WindowInputKind::DragOver, offer));
    EXPECT_EQ(lastAnswer(), kDropEffectCopy);
    deliver(*m_window, dragInput(WindowInputKind::Drop, offer));
    EXPECT_EQ(lastAnswer(), kDropEffectCopy);
    EXPECT_EQ(m_window->dropEffect, kDropEffectCopy);
    EXPECT_EQ(m_window->droppedFiles, (std::vector<std::string>{"/data/Grüße.ncm", "/data/b c"}));
    // Enter and move each make one request. The drop makes none but uses the target chosen last,
    // and a leave follows it so that the target can clear its drag feedback.
    EXPECT_EQ(m_window->codes, (std::vector<uint32_t>{kWindowCreatedEventCode, kDragRequestEventCode,
                                                      kDragRequestEventCode, kDropEventCode, kDragLeaveEventCode}));
    EXPECT_EQ(currentDropTarget(), nullptr);
}

TEST_F(DragDropTests, TargetsChangeOnlyThroughRequestsAndScrollAloneTakesTheFirstCandidate) {
    RecordingTarget first;
    RecordingTarget second;
    // Read by the handler at each request, so changing it between two inputs switches the target.
    // Null selects the scroll-only answer.
    RecordingTarget* wanted = &first;
    m_window->onRequest = [&](DragDropRequestEventData& request) {
        request.candidates = {&first, &second};
        if (wanted != nullptr) {
            request.chooseEffect(wanted, kDropEffectMove);
        } else {
            request.chosenEffect = kDropEffectScroll; // the receiver only scrolls
        }
    };
    auto offer = fileListOffer({u"/a"});
    deliver(*m_window, dragInput(WindowInputKind::DragEnter, offer));
    EXPECT_EQ(currentDropTarget(), &first);
    EXPECT_EQ(currentDropEffect(), kDropEffectMove);

    // The target changes: the one that lost the drag hears 1303.
    wanted = &second;
    deliver(*m_window, dragInput(WindowInputKind::DragOver, offer));
    EXPECT_EQ(currentDropTarget(), &second);
    // The old target is told to leave as soon as the next request picks another one, without
    // waiting for the end of the drag.
    EXPECT_EQ(first.count(kDragLeaveEventCode), 1u);
    // The candidates of the last request were told of the request.
    EXPECT_EQ(first.notifications, std::vector<uint32_t>{kDragRequestEventCode});

    // Scroll alone without target: the first candidate with effect 0; a drop then sends 1303 but no 1301.
    wanted = nullptr;
    deliver(*m_window, dragInput(WindowInputKind::DragOver, offer));
    // The window system is told of the scroll, while the stored effect is 0. The two differ on
    // purpose of the request: scrolling is feedback and accepts no drop.
    EXPECT_EQ(lastAnswer(), uint32_t(kDropEffectScroll));
    EXPECT_EQ(currentDropTarget(), &first);
    EXPECT_EQ(currentDropEffect(), 0u);
    EXPECT_EQ(second.count(kDragLeaveEventCode), 1u);
    deliver(*m_window, dragInput(WindowInputKind::Drop, offer));
    EXPECT_EQ(lastAnswer(), 0u);
    EXPECT_EQ(first.count(kDropEventCode), 0u);
    // One leave came from the switch to the second target, the other from this drop, which ended
    // the drag without delivering anything.
    EXPECT_EQ(first.count(kDragLeaveEventCode), 2u);
}

TEST_F(DragDropTests, AWindowDestroyedDuringTheDragIsToldNothingMore) {
    // Neither window is a drop target itself. They enter the drag only because m_window names them
    // in its request.
    std::unique_ptr<DropWindow> target = makeWindow(0);
    std::unique_ptr<DropWindow> candidate = makeWindow(0);
    RecordingTarget survivor;
    m_window->onRequest = [&](DragDropRequestEventData& request) {
        // Both pointers are fetched anew at each request, so a window made again later is picked
        // up without setting another handler.
        request.candidates = {candidate.get(), &survivor};
        request.chooseEffect(target.get(), kDropEffectCopy);
    };
    auto offer = fileListOffer({u"/a"});
    deliver(*m_window, dragInput(WindowInputKind::DragEnter, offer));
    ASSERT_EQ(currentDropTarget(), target.get());

    // A candidate destroyed while the drop is delivered (its handler turns the loop to read the data).
    target->onDropped = [&] { candidate.reset(); };
    deliver(*m_window, dragInput(WindowInputKind::Drop, offer));
    EXPECT_EQ(target->dropEffect, kDropEffectCopy);
    // (the candidates of a request are told of the next one; the drag had only one)
    EXPECT_EQ(survivor.notifications, (std::vector<uint32_t>{kDropEventCode, kDragLeaveEventCode}));

    // The target destroyed between two steps of a drag: the drag no longer names it.
    candidate = makeWindow(0);
    deliver(*m_window, dragInput(WindowInputKind::DragEnter, offer));
    ASSERT_EQ(currentDropTarget(), target.get());
    // Destroying the target must clear it from the drag at once. The following drop then finds no
    // target and is answered with 0.
    target.reset();
    EXPECT_EQ(currentDropTarget(), nullptr);
    m_window->onRequest = nullptr;
    deliver(*m_window, dragInput(WindowInputKind::Drop, offer));
    EXPECT_EQ(lastAnswer(), 0u);
}

TEST_F(DragDropTests, RefusalsAndNoOverlapLeaveNoTarget) {
    // Requested and allowed without overlap.
    m_window->onRequest = [this](DragDropRequestEventData& request) {
        // The window wants link and the source allows copy, so no effect is common to both, and
        // the window does not become the target although it asked to.
        request.chooseEffect(m_window.get(), kDropEffectLink);
    };
    auto offer = fileListOffer({u"/a"});
    deliver(*m_window, dragInput(WindowInputKind::DragEnter, offer, kDropEffectCopy));
    EXPECT_EQ(lastAnswer(), 0u);
    EXPECT_EQ(currentDropTarget(), nullptr);
    // Closes the first drag, so the plain window below is tested with a fresh enter.
    deliver(*m_window, dragInput(WindowInputKind::DragLeave, nullptr));

    // A window without the drop-target style answers 0 and hears nothing.
    auto plain = makeWindow(0);
    EXPECT_FALSE(headless().isDropTarget(plain->nativeHandle()));
    // The same enter and drop that a drop target would be asked about. The plain window still
    // answers, with 0, but no event beyond its creation reaches it.
    deliver(*plain, dragInput(WindowInputKind::DragEnter, offer));
    EXPECT_EQ(lastAnswer(), 0u);
    deliver(*plain, dragInput(WindowInputKind::Drop, offer));
    EXPECT_EQ(lastAnswer(), 0u);
    EXPECT_EQ(plain->codes, std::vector<uint32_t>{kWindowCreatedEventCode});
}

TEST_F(DragDropTests, HostileDragInputIsAnsweredWithNothing) {
    bool asked = false;
    // The handler would accept, so an answer of 0 must come from the checks made before the window
    // is asked.
    m_window->onRequest = [&](DragDropRequestEventData& request) {
        asked = true;
        request.chooseEffect(m_window.get(), kDropEffectCopy);
    };
    struct Case {
        const char* name;
        WindowInput input;
    };
    // The cases run in one window, one after the other. An enter without data must therefore not
    // open a drag, or the drop cases after it would find one.
    const std::vector<Case> cases{
        {"a move without an enter", dragInput(WindowInputKind::DragOver, fileListOffer({u"/a"}))},
        {"an enter without data", dragInput(WindowInputKind::DragEnter, nullptr)},
        {"a drop without data", dragInput(WindowInputKind::Drop, nullptr)},
        {"a drop without an enter", dragInput(WindowInputKind::Drop, fileListOffer({u"/a"}))},
        {"a leave without an enter", dragInput(WindowInputKind::DragLeave, nullptr)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused enter, move or drop still needs exactly one answer, as the window system waits
        // for it. A leave expects none, so its count is not checked.
        const size_t answers = headless().dragAnswers().size();
        deliver(*m_window, c.input);
        EXPECT_FALSE(asked);
        if (c.input.kind != WindowInputKind::DragLeave) {
            EXPECT_EQ(headless().dragAnswers().size(), answers + 1);
            EXPECT_EQ(lastAnswer(), 0u);
        }
        EXPECT_EQ(std::count(m_window->codes.begin(), m_window->codes.end(), kDropEventCode), 0);
    }
}

// Offers what a drag started here put into the window system, as the window system hands it to a drop target.
std::shared_ptr<TestOffer> offerOfRunningDrag() {
    auto offer = std::make_shared<TestOffer>();
    offer->ours = true;
    const auto running = headless().runningDrag();
    EXPECT_TRUE(running.has_value());
    // Without a running drag the failure is reported and an empty offer returned, rather than
    // reading an empty optional.
    if (running) {
        for (const auto& [name, block] : running->first) {
            offer->blocks[name] = block;
        }
    }
    return offer;
}

// A payload that stays in this process: the offer carries a token for it and not the row itself.
struct RowData : DragDropData {
    int row = 0;
};

TEST_F(DragDropTests, InProcessDataIsTakenOnlyByItsSourceWindow) {
    auto other = makeWindow(kStyleDropTarget);
    // Both windows would accept a move, so the 0 from the other window comes from the dispatch and
    // not from its handler.
    for (DropWindow* window : {m_window.get(), other.get()}) {
        window->onRequest = [window](DragDropRequestEventData& request) {
            request.chooseEffect(window, kDropEffectMove);
        };
    }
    auto data = std::make_shared<RowData>();
    data->formatId = formatIdOf("rows");
    data->row = 7;
    RecordingTarget source;
    int completions = 0;
    std::vector<uint32_t> answers;
    // Set before the drag starts, because startSourceDrag returns only after the drag is finished.
    // The callback runs in the drag's loop and must end it with scriptDragFinished.
    m_application->startTimer(1000, [&] {
        auto offer = offerOfRunningDrag();
        deliver(*other, dragInput(WindowInputKind::DragEnter, offer));
        answers.push_back(lastAnswer());
        deliver(*m_window, dragInput(WindowInputKind::DragEnter, offer));
        answers.push_back(lastAnswer());
        headless().scriptDragFinished(kDropEffectMove);
    });
    // m_window is given as the source window, which is what lets it, and not the other window,
    // take the data.
    dragDropDelegate().startSourceDrag(&source, data, kDropEffectMove | kDropEffectCopy, m_window.get(), nullptr,
                                       [&] { ++completions; });
    // The other window's enter is answered with 0 first, then the source window gets its move. The
    // refusal does not spoil the drag for the window entitled to it.
    EXPECT_EQ(answers, (std::vector<uint32_t>{0, kDropEffectMove}));
    EXPECT_EQ(std::count(other->codes.begin(), other->codes.end(), kDragRequestEventCode), 0)
        << "another window of the program never hears of the in-process data";
    EXPECT_TRUE(m_window->readInternal);
    EXPECT_EQ(source.events, std::vector<uint32_t>{kDragEndEventCode});
    EXPECT_EQ(source.lastEffect, kDropEffectMove);
    EXPECT_EQ(completions, 1);
    // The data is released with the drag: its token means nothing any more.
    EXPECT_EQ(data.use_count(), 1);
}

TEST_F(DragDropTests, ForeignBlocksUnderTheInternalNameAreNeverTrusted) {
    struct Case {
        const char* name;
        bool ours;
        std::vector<uint8_t> block;
    };
    // The rows vary origin and length separately. A block of full length from this process still
    // fails when its token belongs to no running drag.
    const std::vector<Case> cases{
        {"another program, 16 junk bytes", false, std::vector<uint8_t>(16, 0xA5)},
        {"another program, a short block", false, {1, 2, 3}},
        {"this process, an unknown token", true, std::vector<uint8_t>(16, 0x11)},
        {"this process, a short block", true, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto offer = std::make_shared<TestOffer>();
        offer->ours = c.ours;
        offer->blocks[internalFormatHandle().name()] = c.block;
        // Both results start out as if data had been found, so the checks fail if the handler is
        // not called. The pointer value is a marker that is only compared and not followed.
        bool hasData = true;
        DragDropData* read = reinterpret_cast<DragDropData*>(1);
        m_window->onRequest = [&](DragDropRequestEventData& request) {
            hasData = dragDropDelegate().hasInternalData(request, formatIdOf("rows"));
            read = dragDropInternalData(request.data);
            request.chooseEffect(m_window.get(), kDropEffectCopy);
        };
        deliver(*m_window, dragInput(WindowInputKind::DragEnter, offer));
        // Ends the drag so that the next case begins with an enter of its own.
        deliver(*m_window, dragInput(WindowInputKind::DragLeave, nullptr));
        EXPECT_FALSE(hasData);
        EXPECT_EQ(read, nullptr);
    }
}

TEST_F(DragDropTests, DragsStartedHereEndWithTheWindowSystemsResult) {
    struct Case {
        const char* name;
        std::function<void()> end;
        uint32_t effect;
        bool quits;
    };
    // A finish with effect 0 becomes kDropEffectNothingDropped, which a source can tell from a
    // cancel. Escape and a quit of the program both count as cancelled.
    const std::vector<Case> cases{
        {"dropped as a copy", [] { headless().scriptDragFinished(kDropEffectCopy); }, kDropEffectCopy, false},
        {"escape", [] { headless().cancelDrag(); }, kDropEffectCancelled, false},
        {"ended where nothing takes it", [] { headless().scriptDragFinished(0); }, kDropEffectNothingDropped, false},
        {"the program quits", [this] { m_application->requestQuit(); }, kDropEffectCancelled, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::string, std::vector<uint8_t>>> offered;
        uint32_t allowed = 0;
        // What the drag offers is copied from inside it, as no drag is running any more when
        // startTextDrag returns. Ending it is the callback's last step.
        m_application->startTimer(1000, [&] {
            const auto running = headless().runningDrag();
            ASSERT_TRUE(running.has_value());
            offered = running->first;
            allowed = running->second;
            c.end();
        });
        int completions = 0;
        RecordingTarget candidate;
        startTextDrag("Grüße", kDropEffectCopy | kDropEffectMove, nullptr, [&] { ++completions; });
        // Checked for each way of ending: the completion runs once, also after a cancel or a quit.
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(headless().runningDrag().has_value());
        ASSERT_EQ(offered.size(), 1u);
        EXPECT_EQ(offered[0].first, kTextFormatName);
        TextClipBoardFormat text;
        ASSERT_TRUE(text.decode(offered[0].second));
        EXPECT_EQ(text.text(), "Grüße");
        EXPECT_EQ(allowed, kDropEffectCopy | kDropEffectMove);
        // A source target hears the result with 1304.
        RecordingTarget source;
        m_application->startTimer(1000, [&] { c.end(); });
        // Run a second time with a source target in place of a completion, which may be null. The
        // target learns the effect through the drag end event.
        dragDropDelegate().startSourceDrag(&source, std::make_shared<RowData>(), kDropEffectCopy, m_window.get(),
                                           nullptr, nullptr);
        EXPECT_EQ(source.events, std::vector<uint32_t>{kDragEndEventCode});
        EXPECT_EQ(source.lastEffect, c.effect);
        if (c.quits) {
            EXPECT_EQ(m_application->run(), 0) << "the quit ends the program's loop as well";
        }
    }
}

TEST_F(DragDropTests, TheDragImageGoesToTheWindowSystemWithItsHotspot) {
    auto picture = std::make_shared<Picture>();
    ASSERT_TRUE(picture->setSize(3, 2));
    for (int i = 0; i < 6; ++i) {
        // Each pixel is opaque and carries its own index, so a swapped row or column would show in
        // the comparison: pixel 4 is 0xFF000004.
        picture->pixels()[i] = 0xFF000000u | uint32_t(i);
    }
    auto image = std::make_shared<DragImage>();
    image->picture = picture;
    image->x = 1;
    image->y = 1;
    m_application->startTimer(1000, [] { headless().scriptDragFinished(kDropEffectCopy); });
    startTextDrag("text", kDropEffectCopy, image, nullptr);
    // The picture can still be read after the drag has ended. The second drag, started without an
    // image, must clear it.
    const auto shown = headless().dragPicture();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->picture.width, 3);
    EXPECT_EQ(shown->picture.height, 2);
    EXPECT_EQ(shown->picture.pixels,
              (std::vector<uint32_t>{0xFF000000, 0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005}));
    EXPECT_EQ(shown->hotspot, (Platform::ScreenPoint{1, 1}));

    // A drag without an image shows none.
    m_application->startTimer(1000, [] { headless().scriptDragFinished(kDropEffectCopy); });
    startTextDrag("text", kDropEffectCopy, nullptr, nullptr);
    EXPECT_FALSE(headless().dragPicture().has_value());
}

TEST_F(DragDropTests, TheNoOpDelegateReadsNothingAndDropsTheCompletion) {
    // Null installs the delegate that does nothing, so the helper functions stay callable.
    setDragDropDelegate(nullptr);
    auto offer = fileListOffer({u"/a"});
    // Filled beforehand to show that the helper returns an empty list and false, and does not
    // merely leave the old value.
    std::pair<std::vector<std::string>, bool> files{{"kept"}, true};
    m_window->onRequest = [&](DragDropRequestEventData& request) { files = dragDropFileListOf(request.data); };
    deliver(*m_window, dragInput(WindowInputKind::DragEnter, offer));
    EXPECT_FALSE(files.second);
    EXPECT_TRUE(files.first.empty());
    EXPECT_EQ(dragDropFormatIdOf("rows"), 0);
    int completions = 0;
    // Returns at once without starting a drag. The completion is not called, so a caller must not
    // count on it for releasing something under this delegate.
    startTextDrag("text", kDropEffectCopy, nullptr, [&] { ++completions; });
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(headless().runningDrag().has_value());
    // The delegate is shared by the process, so the windowing one is installed again before the
    // test ends. A non-zero id for the same name shows that it is in use.
    setDragDropDelegate(std::make_unique<WindowingDragDropDelegate>());
    EXPECT_NE(dragDropFormatIdOf("rows"), 0);
}

} // namespace
} // namespace OV::UIA
