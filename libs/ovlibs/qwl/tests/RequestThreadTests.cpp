// Repaint and layout requests from another thread while the UI thread updates: no request is lost between the
// passes reading a word and clearing it, and one more update after the other thread stops takes every one. Built
// also as its own binary under ThreadSanitizer.

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace OV::QWL {
namespace {

using Testing::TestWidget;

TEST(RequestThreads, UpdatesTakeEveryRequestOfAnotherThread) {
    Pane pane;
    pane.setSize(200, 20);
    auto root = TestWidget::make({200, 20});
    pane.setRootWidget(root, "root");
    std::vector<std::shared_ptr<TestWidget>> widgets;
    for (int i = 0; i < 8; ++i) {
        auto child = TestWidget::make({20, 20});
        root->addChild(child, "w");
        child->setPosition({i * 25, 0});
        widgets.push_back(child);
    }
    GP::Region settled;
    pane.update(settled);

    std::atomic<bool> done{false};
    std::atomic<int> updates{0};
    std::vector<int> layoutsBefore;
    for (const auto& w : widgets)
        layoutsBefore.push_back(w->layouts);
    std::thread requester([&] {
        // Requests go on until the UI thread has run a number of updates beside them, however the threads are
        // scheduled.
        for (int n = 0; n < 4000 || updates.load() < 50; ++n) {
            TestWidget& w = *widgets[n % widgets.size()];
            if (n % 3 == 0)
                w.requestLayout();
            else
                w.invalidate(1u << (n % 32));
        }
        done.store(true);
    });

    GP::Region seen;
    while (!done.load()) {
        GP::Region dirty;
        pane.update(dirty);
        GP::Region::unite(seen, seen, dirty);
        updates.fetch_add(1);
    }
    requester.join();
    GP::Region last;
    pane.update(last);
    GP::Region::unite(seen, seen, last);

    EXPECT_EQ(pane.getFlags(), 0u);
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        const TestWidget& w = *widgets[i];
        EXPECT_EQ(w.getDirtyBits(), 0u) << i;
        EXPECT_FALSE(w.isRelayoutPending()) << i;
        EXPECT_GT(w.layouts, layoutsBefore[i]) << i;
        EXPECT_EQ(seen.classifyRect(w.getClipRect()), GP::RectCoverage::Inside) << i;
    }
    EXPECT_GE(updates.load(), 50);
}

} // namespace
} // namespace OV::QWL
