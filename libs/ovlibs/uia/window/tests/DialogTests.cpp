/*
 * Runs modal dialogs against the headless window system. A test sets a hook on a recording facade
 * and calls runDialogFromDescription, which returns once the dialog has ended. Since that call
 * blocks, the hook scripts input, reads window state and arranges the end from inside the run,
 * mostly through timers started with later(). What the hook stored in locals, and the codes each
 * facade recorded, are checked after the call returns.
 */
#include "AppTestSupport.h"
#include "HeadlessTestSupport.h"

#include "OV/UIA/Application.h"
#include "OV/UIA/Dialog.h"
#include "OV/UIA/WindowEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace OV::UIA {
namespace {

using Platform::ScreenRect;
using Platform::WindowInput;
using Platform::WindowInputKind;
using Testing::RecordingApplication;
using Testing::TestModule;

using Testing::headless;

// Records the codes that reach a facade and lets a test act when one arrives.
template <typename Base> class RecordingFacade : public Base {
public:
    // In order of arrival, so front() and back() show the first and last event of a run.
    std::vector<uint32_t> codes;
    // May be empty. It runs on the thread that delivers the event, inside the delivery, so a hook
    // that starts a dialog does so in the middle of that event.
    std::function<void(uint32_t, void*)> hook;
    // Points at a counter outside the facade, because the facade itself is gone when the count is
    // read. Null means nothing is counted.
    int* destructions = nullptr;

    ~RecordingFacade() override {
        if (destructions != nullptr) {
            ++*destructions;
        }
    }
    // The order matters: the code is recorded first, then the base class handles it, and the hook
    // acts last. The hook therefore sees the state after normal handling, and what it does cannot
    // change the answer, which was taken before.
    bool onEvent(uint32_t code, void* data) override {
        codes.push_back(code);
        const bool handled = Base::onEvent(code, data);
        if (hook) {
            hook(code, data);
        }
        return handled;
    }
    bool received(uint32_t code) const { return std::find(codes.begin(), codes.end(), code) != codes.end(); }
};

using RecordingDialog = RecordingFacade<Dialog>;
using RecordingPopupFacade = RecordingFacade<PopupWindow>;
using RecordingChildFacade = RecordingFacade<ChildWindow>;

WindowInput inputFor(uint64_t window, WindowInputKind kind) {
    WindowInput input;
    input.kind = kind;
    input.window = window;
    input.position = {10, 10};
    return input;
}

// A registered application with its loop, an owner window, and the headless system's one 1920 x 1080 monitor.
class DialogTests : public ::testing::Test {
protected:
    // The raw application pointer is taken before the unique_ptr is moved away, since the
    // moved-from pointer is empty. The owner window comes after registration and after the DPI and
    // monitor are set, so it is created under known conditions.
    void SetUp() override {
        auto application = std::make_unique<RecordingApplication>();
        m_application = application.get();
        std::unique_ptr<IApplication> registered = std::move(application);
        ASSERT_TRUE(m_module.registerApplication(registered));
        headless().setSystemDpi(96);
        // The work area is 40 pixels shorter than the monitor. Centring on one or the other gives
        // different tops, which the first test relies on.
        headless().setMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}}, {0, 0, 1920, 1080}, {0, 0, 1920, 1040});
        WindowDescription description;
        description.flags = kDescSizeGiven | kDescPositionGiven;
        description.right = 300;
        description.bottom = 200;
        createPopupWindowFromDescription(m_owner, description);
        ASSERT_NE(m_owner.nativeHandle(), 0u);
        Testing::guardLoop(*m_application);
    }
    // Input that a test scripted but its loop did not take is dispatched into a sink that does
    // nothing, so it is not left for the next test.
    void TearDown() override {
        class Discard : public Platform::WindowInputSink {
            void onWindowInput(const WindowInput&) override {}
        } discard;
        headless().dispatch(discard);
    }

    // Only right and bottom are set, so the size equals them as long as left and top default to 0.
    // No position is given, which leaves the dialog centred, and m_owner becomes the parent.
    WindowDescription describe(int32_t width, int32_t height) {
        WindowDescription description;
        description.flags = kDescSizeGiven | kDescParentGiven;
        description.right = width;
        description.bottom = height;
        description.parent = &m_owner;
        description.setTitle("Calibration");
        return description;
    }
    // Runs work on the UI thread after the delay, inside whatever loop runs then.
    uint64_t later(int ms, std::function<void()> work) {
        // The timer interval is in microseconds: later(150, ...) asks for 150000. The cast comes
        // before the multiplication so that the product is computed in 64 bits. The returned id
        // can be given to stopTimer.
        return m_application->startTimer(int64_t(ms) * 1000, std::move(work));
    }

    TestModule m_module;
    RecordingApplication* m_application = nullptr;
    // Declared after m_module and therefore destroyed before it, so the window facade goes while
    // the module still exists.
    RecordingPopupFacade m_owner;
};

TEST_F(DialogTests, TemplateSizeMakesTheWindowCentredOnTheWorkAreaAndKeptWithItsOwner) {
    RecordingDialog dialog;
    // Window state has to be copied out during the run, because the handle is 0 once
    // runDialogFromDescription returns.
    std::optional<ScreenRect> rect;
    Platform::NativeWindowOptions options;
    dialog.hook = [&](uint32_t code, void*) {
        if (code == kWindowCreatedEventCode) {
            // The expected left edge is (1920 - 400) / 2 = 760 and the top is (1040 - 300) / 2 =
            // 370. Using the full monitor height would give 390.
            rect = headless().windowRect(dialog.nativeHandle());
            options = headless().options(dialog.nativeHandle());
            dialog.end();
        }
    };
    ASSERT_TRUE(runDialogFromDescription(dialog, describe(400, 300)));
    ASSERT_TRUE(rect.has_value());
    // 400 x 300 at base units 8 x 16: 200 x 150 dialog units, 400 x 300 pixels again.
    EXPECT_EQ(*rect, (ScreenRect{760, 370, 1160, 670}));
    EXPECT_TRUE(options.dialog);
    EXPECT_EQ(options.owner, m_owner.nativeHandle());
    EXPECT_EQ(options.title, "Calibration");
    EXPECT_TRUE(options.fixedSize);
    // The run is over: the window is gone, the facade has no platform part, and 1000001 came last.
    EXPECT_EQ(dialog.nativeHandle(), 0u);
    EXPECT_EQ(dialog.impl(), nullptr);
    ASSERT_FALSE(dialog.codes.empty());
    EXPECT_EQ(dialog.codes.front(), kWindowCreatedEventCode);
    EXPECT_EQ(dialog.codes.back(), kWindowDestroyedEventCode);
    // The dialog's events go to its facade only.
    EXPECT_FALSE(m_application->received(kWindowCreatedEventCode));
}

TEST_F(DialogTests, ClosingAndCancellingFollowCloseFlags) {
    struct Case {
        const char* name;
        int32_t flags;
        WindowInputKind kind; // a close request, or the cancel command (Escape)
        uint32_t command;
        bool ends;
    };
    // Bit 0x1 of closeFlags admits close requests, whether from the close box or the posted close
    // command, and bit 0x2 admits cancelling by command or Escape key. Each refused row sets the
    // other bit or none, so a mix-up of the two bits shows.
    const std::vector<Case> cases{
        {"close box allowed", 0x1, WindowInputKind::CloseRequest, 0, true},
        {"close box refused", 0x2, WindowInputKind::CloseRequest, 0, false},
        {"escape allowed", 0x2, WindowInputKind::Command, Platform::kDialogCancelCommand, true},
        {"escape refused", 0x1, WindowInputKind::Command, Platform::kDialogCancelCommand, false},
        {"posted close allowed", 0x1, WindowInputKind::Command, Platform::kDialogCloseCommand, true},
        {"posted close refused", 0x0, WindowInputKind::Command, Platform::kDialogCloseCommand, false},
        {"escape key allowed", 0x2, WindowInputKind::KeyDown, 0, true},
        {"escape key refused", 0x1, WindowInputKind::KeyDown, 0, false},
    };
    constexpr uint32_t kEscapeKeycode = 9;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDialog dialog;
        dialog.closeFlags = c.flags;
        bool runningAfterInput = false;
        uint64_t timer = 0;
        dialog.hook = [&](uint32_t code, void*) {
            if (code != kWindowCreatedEventCode) {
                return;
            }
            if (c.kind == WindowInputKind::Command) {
                headless().scriptCommand(dialog.nativeHandle(), c.command);
            } else if (c.kind == WindowInputKind::KeyDown) {
                // The key goes in as a raw keycode, press and release, so this case also covers
                // the step from the Escape key to a cancel request. The Command cases above skip
                // that step.
                headless().scriptKeycode(dialog.nativeHandle(), kEscapeKeycode, true);
                headless().scriptKeycode(dialog.nativeHandle(), kEscapeKeycode, false);
            } else {
                headless().scriptCloseRequest(dialog.nativeHandle());
            }
            // Both tells the outcome and ends a refused dialog, which would otherwise run on. If
            // the input already ended the dialog, the run returns before 150 ms and
            // runningAfterInput keeps its false.
            timer = later(150, [&] {
                runningAfterInput = dialog.nativeHandle() != 0;
                dialog.close();
            });
        };
        ASSERT_TRUE(runDialogFromDescription(dialog, describe(200, 100)));
        // After an early end the timer is still pending. Its callback refers to locals of this
        // pass, which are gone in the next one, so it must be stopped here.
        m_application->stopTimer(timer);
        EXPECT_EQ(runningAfterInput, !c.ends);
        // The event arrives even when the flags refuse to end the dialog: in "escape refused" the
        // cancel request is recorded and the dialog runs on until the timer closes it.
        EXPECT_EQ(dialog.received(c.kind == WindowInputKind::CloseRequest || c.command == Platform::kDialogCloseCommand
                                      ? kCloseRequestEventCode
                                      : kCancelRequestEventCode),
                  true);
        // close() always ends the dialog and sets both bits first.
        EXPECT_EQ(dialog.closeFlags.load(), c.ends ? c.flags : 3);
    }
}

TEST_F(DialogTests, SizeLimitsAreAskedBeforeShowingAndTakenUnscaled) {
    // Answers the size-limits query.
    class LimitedDialog : public RecordingDialog {
    public:
        bool onEvent(uint32_t code, void* data) override {
            RecordingDialog::onEvent(code, data);
            if (code != kSizeLimitsEventCode) {
                return Dialog::onEvent(code, data);
            }
            // The query is answered in place through the data pointer, and returning true reports
            // it as handled. The flags say which of the limits were filled in.
            auto* query = static_cast<SizeLimitsQuery*>(data);
            query->flags = kSizeLimitMinimum | kSizeLimitMaximum;
            query->minWidth = 200;
            query->minHeight = 100;
            query->maxWidth = 20000;
            query->maxHeight = 900;
            return true;
        }
    };
    // At 144 DPI with a DPI-aware dialog, scaling would turn the minimum of 200 x 100 into 300 x
    // 150, so unscaled limits can be told apart.
    headless().setSystemDpi(144);
    LimitedDialog dialog;
    std::optional<ScreenRect> limits;
    dialog.hook = [&](uint32_t code, void*) {
        if (code == kWindowCreatedEventCode) {
            // Read from a timer rather than at creation, so that the limits have been asked for
            // and applied by then.
            later(20, [&] {
                limits = headless().sizeLimits(dialog.nativeHandle());
                dialog.end();
            });
        }
    };
    WindowDescription description = describe(400, 300);
    description.dpiAware = 1;
    ASSERT_TRUE(runDialogFromDescription(dialog, description));
    headless().setSystemDpi(96);
    // The query's values are the sizes themselves, not scaled by the DPI; the maximum is capped as for windows.
    EXPECT_EQ(limits, (ScreenRect{200, 100, 16000, 900}));
}

TEST_F(DialogTests, ADpiAwareDialogFollowsTheNewDpiWithItsSize) {
    struct Case {
        const char* name;
        uint8_t dpiAware;
        int32_t width; // after the change from 96 to 144 DPI
        int32_t height;
        float scale; // 0: none reported
    };
    // Drawn at scale factor 2 once the DPI is 144 (scaled by the DPI, rounded up).
    for (const Case& c : {Case{"aware", 1, 600, 450, 2.0f}, Case{"unaware", 0, 400, 300, 0.0f}}) {
        SCOPED_TRACE(c.name);
        RecordingDialog dialog;
        std::optional<ScreenRect> before;
        std::optional<ScreenRect> after;
        float scale = 0;
        dialog.hook = [&](uint32_t code, void* data) {
            if (code == kScaleFactorChangedEventCode) {
                scale = *static_cast<float*>(data);
            }
            if (code == kWindowCreatedEventCode) {
                // Taken before the DPI change is scripted, as the reference for the top left
                // corner, which must stay where it was.
                before = headless().windowRect(dialog.nativeHandle());
                WindowInput change = inputFor(dialog.nativeHandle(), WindowInputKind::DpiChanged);
                change.dpi = 144;
                headless().scriptInput(change);
                // Gives the dialog's loop time to handle the scripted change before the second
                // measurement.
                later(50, [&] {
                    after = headless().windowRect(dialog.nativeHandle());
                    dialog.end();
                });
            }
        };
        WindowDescription description = describe(400, 300);
        description.dpiAware = c.dpiAware;
        description.setScaleByDpi(true);
        ASSERT_TRUE(runDialogFromDescription(dialog, description));
        ASSERT_TRUE(before && after);
        EXPECT_EQ(after->left, before->left);
        EXPECT_EQ(after->top, before->top);
        EXPECT_EQ(after->right - after->left, c.width);
        EXPECT_EQ(after->bottom - after->top, c.height);
        EXPECT_FLOAT_EQ(scale, c.scale);
    }
}

TEST_F(DialogTests, CloseFromAnotherThreadEndsTheDialogWhileTimersAndPostedWorkGoOn) {
    RecordingDialog dialog;
    // With both bits clear, user requests are refused, yet close() must still end the dialog. It
    // sets the bits itself, hence the 3 expected below.
    dialog.closeFlags = 0;
    int timerRuns = 0;
    int postedRuns = 0;
    std::thread closer;
    std::atomic<bool> closeAnswer{false};
    dialog.hook = [&](uint32_t code, void*) {
        if (code != kWindowCreatedEventCode) {
            return;
        }
        later(20, [&] {
            ++timerRuns;
            m_application->postToUIThread([&] {
                ++postedRuns;
                // The chain timer, posted work, thread proves that the dialog's loop serves timers
                // and posted work. The thread object is assigned on the UI thread, inside the run,
                // so it can be joined after the run returns.
                closer = std::thread([&] { closeAnswer = dialog.close(); });
            });
        });
    };
    ASSERT_TRUE(runDialogFromDescription(dialog, describe(200, 100)));
    // Joining comes before the checks because the thread still uses dialog and closeAnswer. If the
    // chain never got this far the thread object is empty, and join() on it would throw.
    if (closer.joinable()) {
        closer.join();
    }
    EXPECT_TRUE(closeAnswer.load());
    EXPECT_EQ(timerRuns, 1);
    EXPECT_EQ(postedRuns, 1);
    EXPECT_EQ(dialog.closeFlags.load(), 3);
    EXPECT_TRUE(dialog.received(kCloseRequestEventCode));
    EXPECT_EQ(dialog.nativeHandle(), 0u);
    // Nothing runs any more: close has nothing to end.
    EXPECT_FALSE(dialog.close());
}

TEST_F(DialogTests, ADialogThatKeepsCloseRequestsHandsTheOwnersCloseOnOnceItEndedAndTheLoopTurns) {
    for (const bool keeps : {true, false}) {
        SCOPED_TRACE(keeps ? "kept" : "dropped");
        // m_owner is shared by both passes, so close requests recorded in the first would be
        // counted again in the second.
        m_owner.codes.clear();
        RecordingDialog dialog;
        dialog.keepOtherWindowsCloseRequests(keeps);
        dialog.hook = [&](uint32_t code, void*) {
            if (code != kWindowCreatedEventCode) {
                return;
            }
            // The user closes the window behind a start-up splash, twice.
            headless().scriptCloseRequest(m_owner.nativeHandle());
            headless().scriptCloseRequest(m_owner.nativeHandle());
            later(150, [&] { dialog.close(); });
        };
        ASSERT_TRUE(runDialogFromDescription(dialog, describe(200, 100)));
        EXPECT_FALSE(m_owner.received(kCloseRequestEventCode)) << "not while the dialog ran";
        // The kept request is handed on only when a loop turns after the dialog, so the
        // application's loop runs for 100 ms before it quits.
        later(100, [&] { m_application->requestQuit(); });
        m_application->run();
        // Two requests made while the dialog ran are merged into one delivery when kept, and none
        // arrives when dropped.
        EXPECT_EQ(std::count(m_owner.codes.begin(), m_owner.codes.end(), kCloseRequestEventCode), keeps ? 1 : 0);
    }
}

TEST_F(DialogTests, OwnerInputIsIgnoredWhileTheDialogsChildTakesItsOwn) {
    RecordingDialog dialog;
    RecordingChildFacade content;
    size_t ownerCodesBefore = 0;
    dialog.hook = [&](uint32_t code, void*) {
        if (code != kWindowCreatedEventCode) {
            return;
        }
        // The content a dialog's users put into it when it reports its creation.
        WindowDescription description;
        description.flags = kDescParentGiven;
        description.parent = &dialog;
        createChildWindowFromDescription(content, description);
        // Three inputs go to the blocked owner: a press, a close request and a key. The same press
        // is then aimed at the dialog's child, which shows that the block falls on the owner and
        // not on pointer input in general.
        WindowInput press = inputFor(m_owner.nativeHandle(), WindowInputKind::Button);
        press.button = Platform::PointerButton::Left;
        press.click = Platform::ClickKind::Press;
        headless().scriptInput(press);
        headless().scriptCloseRequest(m_owner.nativeHandle());
        WindowInput key = inputFor(m_owner.nativeHandle(), WindowInputKind::KeyDown);
        key.key.virtualKey = 'A';
        key.key.text = "a";
        headless().scriptInput(key);
        // The owner already holds codes from its own creation, so the later check compares against
        // this count rather than against zero.
        ownerCodesBefore = m_owner.codes.size();
        press.window = content.nativeHandle();
        headless().scriptInput(press);
        later(150, [&] { dialog.close(); });
    };
    ASSERT_TRUE(runDialogFromDescription(dialog, describe(200, 100)));
    EXPECT_FALSE(m_owner.received(kPointerButtonEventCode));
    EXPECT_FALSE(m_owner.received(kCloseRequestEventCode));
    EXPECT_EQ(m_owner.codes.size(), ownerCodesBefore) << "no pointer, key or close input reached the owner";
    EXPECT_NE(m_owner.nativeHandle(), 0u);
    EXPECT_TRUE(content.received(kPointerButtonEventCode));
    // The child window takes the press itself; it is not passed up to the dialog that contains it.
    EXPECT_FALSE(dialog.received(kPointerButtonEventCode));

    // After the dialog the owner takes its input again.
    WindowInput press = inputFor(m_owner.nativeHandle(), WindowInputKind::Button);
    // Scripted only after the run returned. The same kind of input that was swallowed before now
    // has to arrive, so the block ends with the dialog.
    headless().scriptInput(press);
    later(20, [&] { m_application->requestQuit(); });
    m_application->run();
    EXPECT_TRUE(m_owner.received(kPointerButtonEventCode));
}

TEST_F(DialogTests, DialogsAreNotMadeInsideAnotherCreationOrWithoutALoop) {
    // Inside a window's creation.
    RecordingPopupFacade popup;
    // Starts as true so that the test fails both when the nested run is accepted and when the hook
    // is not called at all.
    bool nestedRan = true;
    popup.hook = [&](uint32_t code, void*) {
        if (code == kWindowCreatedEventCode) {
            Dialog nested;
            nestedRan = runDialogFromDescription(nested, describe(100, 100));
        }
    };
    WindowDescription description;
    description.flags = kDescSizeGiven;
    description.right = 100;
    description.bottom = 100;
    createPopupWindowFromDescription(popup, description);
    ASSERT_NE(popup.nativeHandle(), 0u);
    EXPECT_FALSE(nestedRan);

    // A dialog that already runs is not run again from inside itself.
    RecordingDialog dialog;
    bool againRan = true;
    dialog.hook = [&](uint32_t code, void*) {
        if (code == kWindowCreatedEventCode) {
            // The refusal must leave the running dialog intact: end() still works after it and the
            // outer call returns true.
            againRan = runDialogFromDescription(dialog, describe(100, 100));
            dialog.end();
        }
    };
    EXPECT_TRUE(runDialogFromDescription(dialog, describe(100, 100)));
    EXPECT_FALSE(againRan);
}

TEST_F(DialogTests, NestedDialogRunsInsideTheOuterOneAndBlocksItsInput) {
    RecordingDialog outer;
    RecordingDialog inner;
    bool innerRan = false;
    outer.hook = [&](uint32_t code, void*) {
        if (code == kWindowCreatedEventCode) {
            // The inner dialog is started from a timer and not from the created event, since a
            // dialog is refused while another window is being created.
            later(10, [&] {
                WindowDescription description = describe(100, 100);
                description.parent = &outer;
                // Blocks this timer callback until the inner dialog has ended, so outer.end() runs
                // strictly after it.
                innerRan = runDialogFromDescription(inner, description);
                outer.end();
            });
        }
    };
    inner.hook = [&](uint32_t code, void*) {
        if (code == kWindowCreatedEventCode) {
            // Aimed at the outer dialog while the inner one runs. The 150 ms before the inner
            // dialog ends give the request time to get through if it were not blocked.
            headless().scriptCloseRequest(outer.nativeHandle());
            EXPECT_EQ(headless().options(inner.nativeHandle()).owner, outer.nativeHandle());
            later(150, [&] { inner.end(); });
        }
    };
    ASSERT_TRUE(runDialogFromDescription(outer, describe(300, 200)));
    EXPECT_TRUE(innerRan);
    EXPECT_FALSE(outer.received(kCloseRequestEventCode));
}

TEST_F(DialogTests, QuitDuringTheDialogEndsItAndTheOuterLoop) {
    RecordingDialog dialog;
    dialog.hook = [&](uint32_t code, void*) {
        if (code == kWindowCreatedEventCode) {
            // The quit has to pass through two loops: it ends the dialog's loop, with the run
            // still reported as true, and stays in force for the application's loop, whose run()
            // then returns 0.
            later(10, [&] { m_application->requestQuit(); });
        }
    };
    ASSERT_TRUE(runDialogFromDescription(dialog, describe(100, 100)));
    EXPECT_EQ(dialog.nativeHandle(), 0u);
    // The outer loop sees the quit at once.
    EXPECT_EQ(m_application->run(), 0);
}

TEST_F(DialogTests, AFacadeHandedToItsWindowGoesWithIt) {
    // Deriving gives the test access to m_deleteWithWindow, which makes the window delete the
    // facade when it goes.
    class OwnedDialog : public RecordingDialog {
    public:
        void handToWindow() { m_deleteWithWindow = 1; }
    };
    int destructions = 0;
    auto owned = std::make_unique<OwnedDialog>();
    OwnedDialog* dialog = owned.get();
    dialog->destructions = &destructions;
    dialog->handToWindow();
    dialog->hook = [dialog](uint32_t code, void*) {
        if (code == kWindowCreatedEventCode) {
            dialog->end();
        }
    };
    owned.release(); // the window owns it now
    // The facade is deleted during this call, so the pointer must not be used afterwards. The
    // counter, which lives in the test, is what can still be read.
    ASSERT_TRUE(runDialogFromDescription(*dialog, describe(100, 100)));
    EXPECT_EQ(destructions, 1);
}

TEST_F(DialogTests, DeletingTheFacadeInsideTheRunEndsIt) {
    auto dialog = std::make_unique<RecordingDialog>();
    int destructions = 0;
    dialog->destructions = &destructions;
    RecordingDialog* raw = dialog.get();
    raw->hook = [&](uint32_t code, void*) {
        if (code == kWindowCreatedEventCode) {
            // Deletion happens in a timer callback rather than in the hook, because the hook is a
            // member of the facade and would be destroyed while it executes.
            later(10, [&] { dialog.reset(); });
        }
    };
    // The run returns true although its facade no longer exists, and raw dangles from here on.
    EXPECT_TRUE(runDialogFromDescription(*raw, describe(100, 100)));
    EXPECT_EQ(destructions, 1);
}

} // namespace
} // namespace OV::UIA
