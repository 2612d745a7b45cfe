/*
 * Drives a Context through its public calls and checks what its views, its pages and the log show
 * afterwards. The fixture sets up two views side by side, and a RecordingPage writes down the
 * hooks called on it as strings, which the tests compare as one ordered list. Calls that hand back
 * a future are mostly waited for with get(), which also raises their failure. Text and value
 * changes are not waited for one by one, so a test calls drain before it looks at their effect.
 */
#include "LogCapture.h"
#include "RecordingPage.h"

#include "ov/pic/Context.h"
#include "ov/pic/Exception.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace ov::pic::testing {
namespace {

// The code and detail of the exception that waiting on the future raises.
template <class Future> std::pair<int, std::string> failureOf(Future future) {
    // Waits for the task. Only the framework's own Exception is turned into a pair; another type,
    // such as std::invalid_argument, passes through and fails the test.
    try {
        future.get();
    } catch (const Exception& failure) {
        return {failure.code(), failure.detail()};
    }
    // The callers expect code 2 or 3, so a future that succeeds against expectation gives -1 and
    // cannot match.
    return {-1, "no failure"};
}

// what() and detail() stay apart: the detail ": page.mixer" given to the constructor must not show
// up in the message.
TEST(ExceptionTest, WhatAnswersTheCodesMessageWithoutTheDetail) {
    struct Case {
        int code;
        const char* message;
    };
    // Codes 7 and -1 both give the general text, so a code without a message of its own still
    // yields a usable string.
    for (const Case& c : {Case{0, "Min is equal to max"}, Case{1, "Min is greater than max"},
                          Case{2, "ID already exists"}, Case{3, "ID does not exist"}, Case{4, "Data type mismatch"},
                          Case{7, "An unknown error occurred"}, Case{-1, "An unknown error occurred"}}) {
        const Exception failure(c.code, ": page.mixer");
        EXPECT_STREQ(failure.what(), c.message);
        EXPECT_EQ(failure.code(), c.code);
        EXPECT_EQ(failure.detail(), ": page.mixer");
    }
}

// A context with two views that touch at x = 480. Each test gets a new one, so ids pushed in one
// test are never duplicates in the next.
class ContextTest : public ::testing::Test {
protected:
    ContextTest() {
        // Each get() waits until the view exists and raises a failure here, before a test could
        // use a null view pointer.
        m_context.addView(id("left_screen"), {0, 0, 480, 272}).get();
        // The numbers are left, top, right and bottom, not a width and height: 960 - 480 gives a
        // picture 480 wide.
        m_context.addView(id("rightDisplay"), {480, 0, 960, 272}).get();
        m_left = m_context.getView(id("left_screen")).get();
        m_right = m_context.getView(id("rightDisplay")).get();
    }

    // Hands the page to the context but keeps a reference to it. Moving the unique_ptr does not
    // move the page itself, so the reference holds as long as the context keeps the page. If the
    // push fails, get() throws and no reference is returned.
    RecordingPage& push(const char* pageId) {
        auto page = std::make_unique<RecordingPage>(pageId);
        RecordingPage& pushed = *page;
        m_context.pushPage(std::move(page)).get();
        return pushed;
    }

    Context m_context;
    const View* m_left = nullptr;
    const View* m_right = nullptr;
};

TEST_F(ContextTest, ANewViewIsDarkGreyAtItsSizeAndShowsNothing) {
    EXPECT_EQ(m_right->id(), id("rightDisplay"));
    EXPECT_EQ(m_right->rectangle(), (OV::GP::Rect{480, 0, 960, 272}));
    // Filled with four different numbers, so that a write to any one of them would be noticed.
    OV::GP::Rect rectangle{1, 2, 3, 4};
    const OV::UIA::Picture& picture = m_right->render(rectangle);
    EXPECT_EQ(rectangle, (OV::GP::Rect{1, 2, 3, 4})) << "nothing rendered: the rectangle keeps what was there";
    ASSERT_EQ(picture.width(), 480);
    ASSERT_EQ(picture.height(), 272);
    // ASSERT stops at the first wrong pixel; EXPECT could print up to 480 * 272 = 130560 failures.
    for (int i = 0; i < 480 * 272; ++i)
        ASSERT_EQ(picture.pixels()[i], 0xFF131313u) << "pixel " << i;
}

TEST_F(ContextTest, AViewRectangleThatNoPictureCanHoldIsRefused) {
    // Left 10 lies beyond right 0. This raises std::invalid_argument and not Exception, so
    // failureOf could not report it.
    EXPECT_THROW(m_context.addView(id("inverted"), {10, 0, 0, 10}).get(), std::invalid_argument);
    EXPECT_EQ(failureOf(m_context.addView(id("left_screen"), {0, 0, 1, 1})), std::make_pair(2, std::string()));
}

TEST_F(ContextTest, ANullPageIsRefusedOnTheCallersThread) {
    try {
        // There is no get(): the call itself has to throw, not the future it would return.
        static_cast<void>(m_context.pushPage(nullptr));
        FAIL() << "pushed";
    } catch (const std::invalid_argument& failure) {
        EXPECT_STREQ(failure.what(), "page is nullptr");
    }
}

TEST_F(ContextTest, ADuplicatePageIsDestroyedAndTheFirstStays) {
    RecordingPage& first = push("page.mixer");
    // Shared with the page, so the flag can still be read once the page is gone.
    auto destroyed = std::make_shared<std::atomic<bool>>(false);
    EXPECT_EQ(failureOf(m_context.pushPage(std::make_unique<RecordingPage>("page.mixer", destroyed))),
              std::make_pair(2, std::string()));
    // No drain is needed: the refused page is already destroyed when its future reports the
    // failure.
    EXPECT_TRUE(destroyed->load());
    // The id still leads to the first page, which the events below prove.
    m_context.setPageText(id("page.mixer"), id("title"), "Mixer");
    drain(m_context);
    EXPECT_EQ(first.events(), (Events{"textAdded title Mixer", "changed"}));
}

TEST_F(ContextTest, ShowingAPageMarksTheViewDirtyAndRenderDrawsItOnce) {
    RecordingPage& page = push("page.mixer");
    // Atomic because the context's worker may call the listener while this thread reads the count.
    std::atomic<int> leftChanged{0};
    OV::GP::ScopedConnection counting = m_left->connectChanged([&] { ++leftChanged; });
    m_context.showPage(id("page.mixer"), id("left_screen")).get();
    m_context.showPage(id("page.mixer"), id("rightDisplay")).get();
    m_context.showPage(id("page.mixer"), id("left_screen")).get(); // the same page again: nothing
    // Of the three calls only the first counts: the second concerns the other view, and the third
    // changes nothing.
    EXPECT_EQ(leftChanged, 1);
    EXPECT_EQ(page.events(), (Events{"shown", "shown"}));

    OV::GP::Rect rectangle{};
    const OV::UIA::Picture& picture = m_left->render(rectangle);
    EXPECT_EQ(rectangle, RecordingPage::kRedrawn);
    EXPECT_EQ(picture.pixels()[0], 0xFF2080C0u);
    EXPECT_FALSE(m_left->isDirty());

    OV::GP::Rect untouched{};
    m_left->render(untouched); // clean: nothing drawn
    EXPECT_EQ(untouched, (OV::GP::Rect{}));

    // The page is shown in both views, so one text change marks both dirty and raises the left
    // count from 1 to 2.
    m_context.setPageText(id("page.mixer"), id("title"), "Mixer");
    drain(m_context);
    EXPECT_EQ(leftChanged, 2);
    EXPECT_TRUE(m_left->isDirty());
    EXPECT_TRUE(m_right->isDirty());
    m_left->render(rectangle);
    // Only the first render after showing the page is a full redraw.
    EXPECT_EQ(page.events(), (Events{"shown", "shown", "render full", "textAdded title Mixer", "changed", "render"}));
}

TEST_F(ContextTest, AnOperationSeesTheOnesSubmittedBeforeItFromTheSameThread) {
    for (int round = 0; round < 50; ++round) {
        const std::string pageId = "page.round" + std::to_string(round);
        // If the order were not kept, the showPage below could run first and fail with code 3, as
        // the page would be unknown. Fifty rounds give such a race many chances to show.
        static_cast<void>(m_context.pushPage(std::make_unique<RecordingPage>(pageId.c_str()))); // not waited for
        m_context.showPage(id(pageId.c_str()), id("left_screen")).get();
        EXPECT_EQ(m_left->page()->id(), id(pageId.c_str()));
    }
}

TEST_F(ContextTest, UnknownViewsAndPagesFailWithCode3AndTheIdAsDetail) {
    RecordingPage& page = push("page.mixer");
    m_context.showPage(id("page.mixer"), id("left_screen")).get();
    // The detail starts with a colon and a space so that it can directly follow the message, as in
    // "ID does not exist: page.gone".
    EXPECT_EQ(failureOf(m_context.getView(id("centre"))), std::make_pair(3, std::string(": centre")));
    EXPECT_EQ(failureOf(m_context.showPage(id("page.mixer"), id("centre"))),
              std::make_pair(3, std::string(": centre")));
    // The view is looked up first.
    EXPECT_EQ(failureOf(m_context.showPage(id("page.none"), id("centre"))), std::make_pair(3, std::string(": centre")));
    EXPECT_EQ(failureOf(m_context.showPage(id("page.none"), id("left_screen"))),
              std::make_pair(3, std::string(": page.none")));
    // None of the failed calls took the shown page out of its view.
    EXPECT_EQ(m_left->page(), &page);
}

TEST_F(ContextTest, TextsTellThePageOnlyWhenTheyChange) {
    RecordingPage& page = push("page.mixer");
    // Three calls make two notices: the first text is added, the equal second one is dropped, and
    // the third is a change.
    for (const char* text : {"Track 1", "Track 1", "Track 2"})
        m_context.setPageText(id("page.mixer"), id("track"), text);
    drain(m_context);
    EXPECT_EQ(page.events(), (Events{"textAdded track Track 1", "changed", "textChanged track Track 2", "changed"}));
    EXPECT_EQ(*page.text(id("track")), "Track 2");
}

TEST(PageTest, AValueOfAnotherTypeIsRefusedAndTheStoredOneStays) {
    RecordingPage page("page.mixer");
    // The first value stored under an id fixes its type; later ones have to be std::int64_t too.
    page.setValue(id("bank"), boost::any(std::int64_t{3}));
    try {
        page.setValue(id("bank"), boost::any(std::string("three")));
        FAIL() << "stored";
    } catch (const Exception& failure) {
        EXPECT_EQ(failure.code(), Exception::kDataTypeMismatch);
        EXPECT_EQ(failure.detail(), "");
    }
    EXPECT_THROW(page.setValue(id("bank"), boost::any()), Exception) << "an empty value is of type void";
    EXPECT_EQ(boost::any_cast<std::int64_t>(*page.value(id("bank"))), 3);
    page.setValue(id("bank"), boost::any(std::int64_t{4}));
    EXPECT_EQ(boost::any_cast<std::int64_t>(*page.value(id("bank"))), 4);
    EXPECT_EQ(page.events(), (Events{"valueAdded bank", "changed", "valueChanged bank", "changed"}));
}

TEST_F(ContextTest, AValueChangeThatAsksForNoRedrawLeavesTheViewsClean) {
    RecordingPage& page = push("page.mixer");
    page.m_redrawOnValueChange = false;
    m_context.setPageValue(id("page.mixer"), id("bank"), std::int64_t{1});
    m_context.showPage(id("page.mixer"), id("left_screen")).get();
    OV::GP::Rect rectangle{};
    // Rendering clears the dirty mark left by showing the page, so only the second value could set
    // it again.
    m_left->render(rectangle);
    m_context.setPageValue(id("page.mixer"), id("bank"), std::int64_t{2});
    drain(m_context);
    EXPECT_FALSE(m_left->isDirty());
    EXPECT_EQ(boost::any_cast<std::int64_t>(*page.value(id("bank"))), 2);
}

class LoggedContextTest : public ContextTest {
protected:
    // Belongs to the derived class, so capturing starts after the context and its views are made
    // and ends before the context is destroyed.
    LogCapture m_log;
};

TEST_F(LoggedContextTest, FailingFireAndForgetTasksAreLoggedAndTheWorkerGoesOn) {
    RecordingPage& page = push("page.mixer");
    // Five changes are sent and the first, second and fourth fail. The valid ones between and
    // after them must still arrive, in order.
    m_context.setPageText(id("page.gone"), id("title"), "lost");
    m_context.setPageValue(id("page.gone"), id("bank"), std::int64_t{1});
    m_context.setPageValue(id("page.mixer"), id("bank"), std::int64_t{1});
    m_context.setPageValue(id("page.mixer"), id("bank"), std::string("one"));
    m_context.setPageText(id("page.mixer"), id("title"), "kept");
    drain(m_context);
    EXPECT_EQ(page.events(), (Events{"valueAdded bank", "changed", "textAdded title kept", "changed"}));
    EXPECT_EQ(boost::any_cast<std::int64_t>(*page.value(id("bank"))), 1);
    // Each line is the message followed by the detail; a type mismatch has no detail, so its line
    // ends after the message.
    EXPECT_EQ(m_log.text(), "Dlnk.pic: a task failed: ID does not exist: page.gone\n"
                            "Dlnk.pic: a task failed: ID does not exist: page.gone\n"
                            "Dlnk.pic: a task failed: Data type mismatch\n");
}

} // namespace
} // namespace ov::pic::testing
