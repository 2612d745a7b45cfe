// Widget trees as modal dialogs on the headless window system: the dialog's size from its root, the content
// window, Escape and the cancel button of the progress dialog, its parts, and a timer job that runs inside it.

#include "HostTestSupport.h"
#include "InputTestSupport.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Dialog.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/ProgressBar.h"
#include "OV/QWL/ProgressDialog.h"
#include "OV/TestSupport/StyleTestSupport.h"
#include "OV/UIA/Application.h"
#include "OV/UIA/TimerJob.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace OV::QWL {
namespace {

using Testing::headless;
using Testing::HostModule;
using Testing::mouse;

constexpr std::uint32_t kEscapeKeycode = 9;
// Ten seconds, the longest that a dialog which fails to close can hold up the run.
constexpr std::int64_t kGuardMicroseconds = 10'000'000;

class WidgetDialogTests : public ::testing::Test {
protected:
    // The plain pointer is read before the application is registered and is the tests' way to its
    // timers. The DPI is set for each test, so one that changed it cannot affect the next.
    void SetUp() override {
        std::unique_ptr<UIA::IApplication> application = std::make_unique<UIA::Application>();
        m_application = static_cast<UIA::Application*>(application.get());
        ASSERT_TRUE(m_module.registerApplication(application));
        headless().setSystemDpi(96);
    }
    void TearDown() override {
        // Input still waiting in the headless system goes to a sink that ignores it, so that none
        // of it reaches the windows of a later test. This happens before the application is
        // unregistered.
        class Discard : public Platform::WindowInputSink {
            void onWindowInput(const Platform::WindowInput&) override {}
        } discard;
        headless().dispatch(discard);
        m_module.unregisterApplication();
    }
    // Runs the work inside the dialog's loop once it is up; a guard ends a dialog that never ends.
    void whenUp(UIA::Dialog& dialog, std::function<void()> work) {
        // Called before show(), which does not return until the dialog ends. The timer is due
        // after one millisecond and so fires inside the dialog's own loop.
        m_application->startTimer(1000, std::move(work));
        // Keeps a reference to the dialog, so the guard has to be stopped before the dialog goes
        // out of scope; each test calls stopGuard right after show().
        m_guard = m_application->startTimer(kGuardMicroseconds, [&dialog] {
            ADD_FAILURE() << "the dialog did not end in time";
            dialog.close();
        });
    }
    void stopGuard() { m_application->stopTimer(m_guard); }
    // Presses and releases two pixels inside the widget's top left corner. The events are handed
    // to the pane directly and are handled before this returns, without a trip through the window
    // system.
    static void click(WindowingPane& pane, const Widget& widget) {
        const Point at = widget.getAbsolutePosition();
        UIA::MouseEventData press = mouse(at.x + 2, at.y + 2, 1, UIA::kMousePress);
        pane.onEvent(UIA::kPointerButtonEventCode, &press);
        UIA::MouseEventData release = mouse(at.x + 2, at.y + 2, 1, UIA::kMouseRelease);
        pane.onEvent(UIA::kPointerButtonEventCode, &release);
    }

    Testing::LibraryScope m_library;
    HostModule m_module;
    UIA::Application* m_application = nullptr;
    std::uint64_t m_guard = 0;
};

// Width and height fall back separately: a sheet that sets just a width of 240 still gets the
// default height, giving 240 x 100.
TEST_F(WidgetDialogTests, TheDialogTakesItsRootsSizeAnd400By100WithoutOne) {
    struct Row {
        const char* name;
        const char* sheet;
        UIA::WindowSize expected;
    };
    const Row rows[] = {{"no size", "", {400, 100}},
                        {"styled", "DialogRoot { width: 300; height: 200; }", {300, 200}},
                        {"width only", "DialogRoot { width: 240; }", {240, 100}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_library.mainSheet().loadText(row.sheet);
        auto root = Testing::NamedWidget::make("DialogRoot");
        // The root's own sizes are cleared, so what the dialog takes can come from the style sheet
        // or from the fallback alone.
        root->setMinimumSize({0, 0});
        root->setSize({0, 0});
        Dialog dialog;
        dialog.setContent(root, "root");
        dialog.prepareContent();
        UIA::WindowSize client;
        Size pane;
        Size shownRoot;
        bool contentIsChild = false;
        // The sizes and the parent are read while the dialog is up, because its content window is
        // gone once show() has returned.
        whenUp(dialog, [&] {
            client = dialog.size(UIA::kRectClient);
            pane = dialog.getContentHost().getSize();
            shownRoot = root->getSize();
            contentIsChild = dialog.getContentHost().parent() == &dialog;
            dialog.close();
        });
        EXPECT_TRUE(dialog.show(UIA::WindowDescription{}));
        stopGuard();
        EXPECT_EQ(client, row.expected);
        EXPECT_EQ(pane, (Size{row.expected.width, row.expected.height})) << "the content fills the dialog";
        EXPECT_EQ(shownRoot, pane);
        EXPECT_TRUE(contentIsChild);
        EXPECT_EQ(dialog.getContent(), root);
        EXPECT_EQ(dialog.getContentHost().nativeHandle(), 0u) << "the content window went with the dialog";
    }
    // A given size wins over the root's.
    Dialog sized;
    // The sheet of the last row, with its width of 240, is still loaded, so 180 x 60 shows the
    // given size winning over a styled root.
    sized.setContent(Testing::NamedWidget::make("DialogRoot"), "root");
    UIA::WindowSize client;
    whenUp(sized, [&] {
        client = sized.size(UIA::kRectClient);
        sized.close();
    });
    UIA::WindowDescription given;
    given.flags = UIA::kDescSizeGiven | UIA::kDescClientSize;
    given.right = 180;
    given.bottom = 60;
    EXPECT_TRUE(sized.show(given));
    stopGuard();
    EXPECT_EQ(client, (UIA::WindowSize{180, 60}));
}

// The button and Escape share one handler but differ in what follows: a click leaves the dialog
// open so that the work can wind down, while Escape also closes it.
TEST_F(WidgetDialogTests, EscapeCallsTheCancelHandlerAndEndsTheDialogWhileCancelOnlyCallsIt) {
    struct Row {
        const char* name;
        bool onContent; // Escape typed in the content window, else on the dialog window itself
    };
    for (const Row row : {Row{"Escape in the content", true}, Row{"Escape on the dialog", false}}) {
        SCOPED_TRACE(row.name);
        ProgressDialog dialog(nullptr, kProgressPartText | kProgressPartBar | kProgressPartCancel);
        int cancels = 0;
        dialog.setCancelHandler([&] { ++cancels; });
        // Starts at -1, so work that never ran cannot pass for a click that called nothing.
        int cancelsAfterClick = -1;
        bool upAfterClick = false;
        whenUp(dialog, [&] {
            WindowingPane& pane = dialog.getContentHost();
            // With no title the first child of the dialog's root is the body and the second the
            // footer, whose second child is the button. Asking for a title would shift these
            // indexes, so the id is checked before the click. A failed check leaves just this
            // function, and the guard then ends the dialog.
            const auto* button = pane.getRootWidget()->getChildren()[0]->getChildren()[1]->getChildren()[1].get();
            ASSERT_EQ(button->getId(), GP::InternedString::fromString("cancel"));
            click(pane, *button);
            cancelsAfterClick = cancels;
            upAfterClick = dialog.isVisible();
            // Escape is sent to a native window through the headless system, so both windows have
            // to be tried: the content window has a handle of its own and could otherwise keep the
            // key from the dialog.
            const std::uint64_t target = row.onContent ? dialog.getContentHost().nativeHandle() : dialog.nativeHandle();
            headless().scriptKeycode(target, kEscapeKeycode, true);
            headless().scriptKeycode(target, kEscapeKeycode, false);
        });
        dialog.show();
        stopGuard();
        EXPECT_EQ(cancelsAfterClick, 1) << "the button calls the handler";
        EXPECT_TRUE(upAfterClick) << "and leaves the dialog open";
        EXPECT_EQ(cancels, 2) << "Escape calls it too";
        EXPECT_FALSE(dialog.isOpen()) << "and ends the dialog";
    }
}

// A part that was not asked for has no widget at all, not a hidden one, so the child indexes
// depend on the mask. Which parts exist is also written as "true" or "false" properties on both
// the content and its root.
TEST_F(WidgetDialogTests, OnlyThePartsAskedForAreMade) {
    ProgressDialog barOnly(nullptr, kProgressPartBar);
    const std::shared_ptr<Widget> content = barOnly.getContent();
    ASSERT_TRUE(content);
    EXPECT_EQ(content->getId(), GP::InternedString::fromString("Progress"));
    const Widget& root = *content->getChildren()[0];
    ASSERT_EQ(root.getChildren().size(), 1u) << "only the body";
    const Widget& body = *root.getChildren()[0];
    ASSERT_EQ(body.getChildren().size(), 1u);
    const auto* bar = dynamic_cast<const ProgressBar*>(body.getChildren()[0].get());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getTotal(), 1000);
    // The first three calls are for parts that were not made and have to pass without effect; the
    // value still reaches the bar.
    barOnly.setText("text");
    barOnly.setTitle("title");
    barOnly.setCancelText("Stop");
    barOnly.setValue(250);
    EXPECT_EQ(bar->getValue(), 250);
    for (const char* property : {"has_title", "has_text", "has_value", "cancelable"}) {
        const GP::InternedString name = GP::InternedString::fromString(property);
        const std::string expected = std::string(property) == "has_value" ? "true" : "false";
        ASSERT_NE(content->findProperty(name), nullptr);
        EXPECT_EQ(*content->findProperty(name), expected) << property;
        EXPECT_EQ(*root.findProperty(name), expected) << property;
    }

    ProgressDialog everything(nullptr, kProgressPartTitle | kProgressPartText | kProgressPartBar |
                                           kProgressPartMarquee | kProgressPartCancel);
    const Widget& full = *everything.getContent()->getChildren()[0];
    ASSERT_EQ(full.getChildren().size(), 3u) << "title, body and footer";
    auto* title = dynamic_cast<Label*>(full.getChildren()[0].get());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getText(), "Progress");
    everything.setTitle("Loading");
    EXPECT_EQ(title->getText(), "Loading");
    auto* text = dynamic_cast<Label*>(full.getChildren()[1]->getChildren()[0].get());
    ASSERT_NE(text, nullptr);
    everything.setText("file 3 of 9");
    EXPECT_EQ(text->getText(), "file 3 of 9");
    // Bar and marquee together make one bar in marquee mode, placed behind the text in the body.
    const auto* marquee = dynamic_cast<const ProgressBar*>(full.getChildren()[1]->getChildren()[1].get());
    ASSERT_NE(marquee, nullptr);
    EXPECT_EQ(marquee->getMode(), kProgressMarquee);
}

// The dialog is never shown: sizing the pane and updating it by hand is enough to lay out and
// paint. After that no dirty bit may be left, or the checks below could not tell what
// setCancelText did.
TEST_F(WidgetDialogTests, TheCurrentCancelCaptionRepaintsNothing) {
    ProgressDialog dialog(nullptr, kProgressPartCancel);
    WindowingPane& pane = dialog.getContentHost();
    pane.setSize(300, 100);
    pane.getRootWidget()->invalidate();
    GP::Region dirty;
    pane.update(dirty);
    // Even with neither text nor bar the body comes first, so the footer is still the second
    // child.
    auto* button =
        dynamic_cast<Button*>(pane.getRootWidget()->getChildren()[0]->getChildren()[1]->getChildren()[1].get());
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->getDirtyBits(), 0u);
    EXPECT_GT(button->getSize().width, 18) << "the button fits its caption";
    // The caption is "CANCEL" from the start, so setting it again must change nothing; a new text
    // marks the button dirty.
    dialog.setCancelText("CANCEL");
    EXPECT_EQ(button->getDirtyBits(), 0u);
    dialog.setCancelText("Stop");
    EXPECT_EQ(button->getText(), "Stop");
    EXPECT_NE(button->getDirtyBits(), 0u);
}

// A drag puts the pointer back where mapToScreen placed its start: the round trip holds at any DPI.
TEST_F(WidgetDialogTests, ThePointerGoesBackToTheScreenPointOfAPaneAtAnyDpi) {
    // At 192 DPI one pane unit is two screen pixels, so (10, 7) has to end up 20 and 14 pixels
    // from the client origin; at 96 it is 10 and 7. A conversion missing in one direction would
    // show at 192 but not at 96.
    for (const std::uint32_t dpi : {96u, 192u}) {
        SCOPED_TRACE(dpi);
        headless().setSystemDpi(dpi);
        Window<UIA::PopupWindow> host;
        UIA::WindowDescription description;
        description.flags = UIA::kDescSizeGiven | UIA::kDescClientSize | UIA::kDescPositionGiven;
        description.left = 30;
        description.top = 20;
        description.right = 130;
        description.bottom = 80;
        description.dpiAware = 1;
        description.setScaleByDpi(true);
        UIA::createPopupWindowFromDescription(host, description);
        ASSERT_NE(host.nativeHandle(), 0u);
        // The origin is asked of the window system, not taken from the description, whose position
        // is scaled as well.
        const auto origin = headless().clientOrigin(host.nativeHandle());
        ASSERT_TRUE(origin);
        Pane& pane = host;
        pane.setCursorPos(pane.mapToScreen({10, 7}));
        const std::int32_t scale = std::int32_t(dpi / 96);
        EXPECT_EQ(headless().pointerPosition(), (Platform::ScreenPoint{origin->x + 10 * scale, origin->y + 7 * scale}));
    }
    headless().setSystemDpi(96);
}

// Steps until its count runs out, noting whether the dialog was up at each step.
class CountingJob : public UIA::TimerJob {
public:
    // The dialog is passed to the base as the job's owner, which is what makes the job open and
    // close it. The reference kept here means that the dialog has to outlive the job.
    CountingJob(ProgressDialog& dialog, int steps) : TimerJob(&dialog), m_dialog(dialog), m_left(steps) {}
    void step() override {
        ++steps;
        // The first step runs from start() before the dialog is shown, so it counts in steps but
        // not here.
        if (m_dialog.isVisible())
            ++stepsWhileUp;
        m_dialog.setValue(std::uint32_t(steps * 100));
    }
    // Counts down before it compares: from 5 it returns true four times and then false. With the
    // step made by the start that gives five steps in all.
    bool advance() override { return --m_left > 0; }

    int steps = 0;
    int stepsWhileUp = 0;

private:
    ProgressDialog& m_dialog;
    int m_left;
};

TEST_F(WidgetDialogTests, ATimerJobOwnedByTheDialogOpensItStepsWhileItIsUpAndClosesIt) {
    ProgressDialog dialog(nullptr, kProgressPartBar);
    CountingJob job(dialog, 5);
    // Set up by hand, since whenUp would also start a work timer and the job is what drives the
    // dialog here.
    m_guard = m_application->startTimer(kGuardMicroseconds, [&dialog] {
        ADD_FAILURE() << "the job did not end in time";
        dialog.close();
    });
    // Blocks like show(): the dialog's loop runs inside this call, and the guard has to be started
    // before it.
    EXPECT_TRUE(job.start()) << "returns once the job ended and closed the dialog";
    stopGuard();
    EXPECT_FALSE(dialog.isOpen());
    EXPECT_FALSE(job.running());
    EXPECT_EQ(job.steps, 5) << "the start's step, then one per tick while advancing";
    EXPECT_EQ(job.stepsWhileUp, 4) << "the first step comes before the dialog";
    EXPECT_FALSE(dialog.mayStep(UIA::kTickEventCode, nullptr)) << "no steps while the dialog is down";
}

} // namespace
} // namespace OV::QWL
