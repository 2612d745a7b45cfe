// The device header and its device menu in the started editor: the menu's families, model groups and units with
// their marks, the Connect switch that snaps back, the Submit button, and the refresh that model events from another
// thread bring once through the UI thread.

#include "MainWidgetTestSupport.h"

#include "OV/Assignery/DeviceHeader.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QWL/Menu.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace OV;
using namespace OV::AssigneryTesting;

namespace {

std::vector<std::string> labels(const QWL::MenuBar& menu) {
    std::vector<std::string> out;
    for (const QWL::MenuItem& item : menu.items)
        out.push_back(item.label);
    return out;
}

// The pointer leads into menu.items, so it holds only as long as the menu is not filled again.
// Null means that no item has the label.
const QWL::MenuItem* itemNamed(const QWL::MenuBar& menu, const std::string& label) {
    for (const QWL::MenuItem& item : menu.items) {
        if (item.label == label)
            return &item;
    }
    return nullptr;
}

// Whether the menu's decorator marks its row n.
bool marked(const QWL::MenuBar& menu, std::size_t n) {
    // The decorator writes its mark as a property on the row's button, so a throwaway button is
    // enough to read it. A menu without a decorator, a missing property and a value other than
    // "true" all count as unmarked.
    auto row = std::make_shared<QWL::Button>();
    if (menu.decorateRow)
        menu.decorateRow(*row, n);
    const std::string* mark = row->findProperty(WidgetPropertyNames::isMarked);
    return mark != nullptr && *mark == "true";
}

// Gives the number of items, one past the last row, when the label is absent.
std::size_t rowOf(const QWL::MenuBar& menu, const std::string& label) {
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        if (menu.items[i].label == label)
            return i;
    }
    return menu.items.size();
}

class DeviceHeaderTest : public MainWidgetTest {
protected:
    LargeHeader& header() { return *widget->header; }
    // Calls the button's menu handler directly instead of clicking. The handler fills the menu
    // from the present state of the models, so a test calls this again after a change and takes
    // its references anew.
    QWL::MenuBar& openMenu() {
        header().onControllerMenu(header().controllerSelectionMenu);
        return *header().controllerSelectionMenu->getMenu();
    }
};

TEST_F(DeviceHeaderTest, TheMenuGroupsTheControllersByFamilyAndModelAndMarksConnectedOnes) {
    QWL::MenuBar& top = openMenu();
    ASSERT_EQ(labels(top), (std::vector<std::string>{"Plenara", "Brakka", "Spindra"}));
    std::size_t items = 0;
    // Counts the leaves at any depth. It is a std::function because the lambda has to call itself
    // by name.
    std::function<void(const QWL::MenuBar&)> count = [&](const QWL::MenuBar& menu) {
        for (const QWL::MenuItem& item : menu.items) {
            if (item.subMenu)
                count(*item.subMenu);
            else
                ++items;
        }
    };
    count(top);
    EXPECT_EQ(items, manager->getControllerCount()) << "every controller once";

    // The keyboards are listed directly; a DJ controller of four units is a sub-menu of its units.
    const QWL::MenuBar& plenara = *top.items[0].subMenu;
    for (const QWL::MenuItem& item : plenara.items)
        EXPECT_EQ(item.kind, QWL::kMenuItemAction) << item.label;
    // Row 2 is the Spindra family, as the labels asserted above fix the order.
    const QWL::MenuBar& spindra = *top.items[2].subMenu;
    const QWL::MenuItem* x1 = itemNamed(spindra, "Spindra Dirix X1");
    ASSERT_NE(x1, nullptr);
    ASSERT_TRUE(x1->subMenu);
    EXPECT_EQ(labels(*x1->subMenu), (std::vector<std::string>{"Spindra Dirix X1 - 1", "Spindra Dirix X1 - 2",
                                                              "Spindra Dirix X1 - 3", "Spindra Dirix X1 - 4"}));

    // A connected unit marks its family, its model group and itself, and nothing else.
    IController* unit = manager->findControllerByDisplayName("Spindra Dirix X1", 1);
    ASSERT_NE(unit, nullptr);
    // Checked before the unit connects, so that the mark found later is known to come from the
    // connection.
    EXPECT_FALSE(marked(top, 2));
    // Instance 1 is not the unit named "- 1": further down the unit's own row is marked while that
    // one is not.
    unit->getModel()->setConnected(true);
    const QWL::MenuBar& refilled = openMenu();
    const QWL::MenuBar& family = *refilled.items[2].subMenu;
    const QWL::MenuBar& units = *itemNamed(family, "Spindra Dirix X1")->subMenu;
    EXPECT_TRUE(marked(refilled, 2));
    EXPECT_FALSE(marked(refilled, 0));
    EXPECT_FALSE(marked(refilled, 1));
    EXPECT_TRUE(marked(family, rowOf(family, "Spindra Dirix X1")));
    // The family's other entries must stay unmarked, so a mark for one unit does not spread to its
    // neighbours.
    for (std::size_t i = 0; i < family.items.size(); ++i) {
        if (family.items[i].label != "Spindra Dirix X1") {
            EXPECT_FALSE(marked(family, i)) << family.items[i].label;
        }
    }
    EXPECT_TRUE(marked(units, rowOf(units, unit->getName())));
    EXPECT_FALSE(marked(units, rowOf(units, "Spindra Dirix X1 - 1")));

    // Choosing an item selects its controller and names it on the button.
    const QWL::MenuItem* choice = itemNamed(units, unit->getName());
    ASSERT_NE(choice, nullptr);
    choice->action();
    EXPECT_EQ(manager->getSelectedController(), unit);
    EXPECT_EQ(header().controllerSelectionMenu->getText(), unit->getName());
    // Puts the model back as it was found, disconnected.
    unit->getModel()->setConnected(false);
}

// The switch is a view of the model: connected decides whether it can be used and focused which
// side it shows. A click on the off side sends a request, and the index changes only when the
// model reports focus.
TEST_F(DeviceHeaderTest, ConnectAsksForTheDeviceOnceAndAlwaysShowsTheModelsState) {
    const int index = addTestController();
    manager->selectController(size_t(index));
    QWL::Switcher& connect = *header().connectButton;
    EXPECT_FALSE(connect.isEffectivelyEnabled()) << "not connected";

    // The test model's flags are set directly, so the header learns of them through the explicit
    // refresh().
    test->model.connected.store(true);
    header().refresh();
    ASSERT_TRUE(connect.isEffectivelyEnabled());
    EXPECT_EQ(connect.getIndex(), 0);
    // The request goes out, but the test model does not take focus by itself, so the switch falls
    // back to 0.
    click(connect);
    EXPECT_EQ(test->model.sentModes, (std::vector<uint32_t>{0x75736572})) << "'user' once";
    EXPECT_EQ(connect.getIndex(), 0) << "the switch shows the model, not the click";

    test->model.focused.store(true);
    header().refresh();
    EXPECT_EQ(connect.getIndex(), 1);
    // The switch shows 1, so this click asks for off. The count of sent modes stays at 1 and the
    // index returns to 1, since the model is still focused.
    click(connect);
    EXPECT_EQ(test->model.sentModes.size(), 1u) << "off sends nothing";
    EXPECT_EQ(connect.getIndex(), 1);

    // Submit shows for a controller with the action, enabled while it has changes.
    EXPECT_FALSE(header().submitButton->isVisible());
    // Two separate flags: the first makes the button visible, the second lets it be clicked. Each
    // takes effect with the next refresh.
    test->headerAction = true;
    header().refresh();
    EXPECT_TRUE(header().submitButton->isVisible());
    EXPECT_FALSE(header().submitButton->isEffectivelyEnabled());
    test->headerActionEnabled = true;
    header().refresh();
    click(*header().submitButton);
    EXPECT_EQ(test->headerActionRuns, 1);
    test->model.connected.store(false);
    test->model.focused.store(false);
}

TEST_F(DeviceHeaderTest, ModelEventsFromAnotherThreadRefreshTheHeaderOnceOnTheUIThread) {
    // The watcher's events go to a queue that this thread runs, as the application's UI-thread queue would.
    std::mutex mutex;
    std::deque<std::function<void()>> posted;
    std::size_t armings = 0;
    // A second header with its own poster, so that the test holds the posted work back and can
    // look at the state before it runs.
    auto header = std::make_shared<LargeHeader>();
    // Called on the watcher's thread, hence the lock. The counter stays after the queue is
    // cleared.
    header->setUIThreadPoster([&](std::function<void()> work) {
        std::lock_guard<std::mutex> hold(mutex);
        posted.push_back(std::move(work));
        ++armings;
    });
    widget->controllerPanel->addChild(header, "SecondHeader");
    settle();
    header->refresh();
    Model* shown = header->shownModel();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown, manager->getSelectedModel());
    // Any model but the shown one will do; its events must not reach this header.
    Model* other = nullptr;
    for (size_t i = 0; i < manager->getControllerCount() && other == nullptr; ++i) {
        if (manager->getController(i)->getModel() != shown)
            other = manager->getController(i)->getModel();
    }
    ASSERT_NE(other, nullptr);

    // A marker text: a refresh overwrites it with the selected controller's name, so "stale" means
    // that none has run.
    header->controllerSelectionMenu->setText("stale");
    // Three events, one post: the other model's is ignored, the shown model's connection posts,
    // and its focus finds that post still pending.
    std::thread watcher([&] {
        other->setConnected(true);
        shown->setConnected(true);
        shown->setFocused(true);
    });
    // After the join no other thread posts, so the queue and the counter can be read below without
    // the lock.
    watcher.join();
    EXPECT_EQ(armings, 1u) << "the other model's event and the second event arm nothing";
    EXPECT_EQ(header->getPendingTimerTicks(), 0) << "nothing touched the timers off the UI thread";
    EXPECT_EQ(window->getWidgetTimers().count(header.get()), 0u);
    // Running the posted work is what registers the header's timer with the window: the count goes
    // from 0 to 1.
    for (auto& work : posted)
        work();
    posted.clear();
    EXPECT_EQ(window->getWidgetTimers().count(header.get()), 1u);
    // The refresh waits for a number of ticks. One more than kRefreshTicks is enough for it to
    // have run.
    for (int tick = 0; tick < LargeHeader::kRefreshTicks + 1; ++tick)
        window->fireTimers();
    EXPECT_EQ(header->controllerSelectionMenu->getText(), manager->getSelectedController()->getName()) << "refreshed";
    EXPECT_EQ(header->connectButton->getIndex(), 1) << "connected and focused";

    header->controllerSelectionMenu->setText("stale");
    for (int tick = 0; tick < LargeHeader::kRefreshTicks + 1; ++tick)
        window->fireTimers();
    EXPECT_EQ(header->controllerSelectionMenu->getText(), "stale") << "one refresh for both events";
    shown->setFocused(false);
    shown->setConnected(false);
    other->setConnected(false);
    // The panel would otherwise keep the header, whose poster refers to locals of this test, after
    // they are gone.
    header->removeFromParent();
}

} // namespace
