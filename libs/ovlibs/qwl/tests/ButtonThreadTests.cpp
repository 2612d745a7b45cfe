// A button's signals while another thread connects and drops slots: the UI thread clicks the button through its
// pane, the other thread keeps connecting and disconnecting slots of clicked. Built also into the ThreadSanitizer
// binary.

#include "InputTestSupport.h"
#include "OV/QWL/Button.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace OV::QWL {
namespace {

TEST(ButtonThreads, SlotsComeAndGoOnAnotherThreadWhileTheUiThreadClicks) {
    Testing::Tree tree;
    auto button = std::make_shared<Button>();
    button->initTextPanel("OK", nullptr);
    tree.root->addChild(button, "button");
    button->setSize({40, 20});
    tree.settle();

    std::atomic<int> steadyCalls{0};
    std::atomic<int> passingCalls{0};
    GP::ScopedConnection steady = button->clicked.connect([&](Button::tSignalData*) { steadyCalls.fetch_add(1); });

    constexpr int kClicks = 3000;
    std::atomic<bool> clicking{true};
    std::atomic<int> connections{0};
    std::thread slots([&] {
        // Connects go on until the UI thread has finished its clicks, however the threads are scheduled.
        while (clicking.load() || connections.load() < 100) {
            GP::ScopedConnection passing =
                button->clicked.connect([&](Button::tSignalData* data) { passingCalls.fetch_add(data->firstPress); });
            GP::Connection plain = button->pressed.connect([](Button::tSignalData*, GP::Point&) {});
            connections.fetch_add(1);
            plain.disconnect();
        }
    });
    for (int i = 0; i < kClicks; ++i) {
        UIA::MouseEventData press = Testing::mouse(5, 5, UIA::kMouseButtonLeft, UIA::kMousePress);
        UIA::MouseEventData release = Testing::mouse(5, 5, UIA::kMouseButtonLeft, UIA::kMouseRelease);
        tree.pane.onEvent(UIA::kPointerButtonEventCode, &press);
        tree.pane.onEvent(UIA::kPointerButtonEventCode, &release);
    }
    clicking.store(false);
    slots.join();

    EXPECT_EQ(steadyCalls.load(), kClicks) << "a slot connected throughout sees every click";
    EXPECT_LE(passingCalls.load(), kClicks);
    EXPECT_EQ(button->clicked.slotCount(), 1u) << "the passing slots are gone";
    EXPECT_EQ(button->pressed.slotCount(), 0u);
}

} // namespace
} // namespace OV::QWL
