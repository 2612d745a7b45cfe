// The "lists" page, left to right: a vertical scroll bar "scroll" (100 positions, page 10), an eased scroll bar
// "eased" (1000 positions, page 100), a column with a slider "slider" (0 .. 1 in steps of 0.01), a bright slider
// "bright" in jump mode (11 positions), a dormant horizontal scroll bar "dormant" (5 positions, page 10), the box
// "animate", whose click eases "eased" to its other end in 10 ticks, the button menu "menu" (One, Two, Three, a
// separator and the sub-menu More with Four and Five; its label follows the choice) and the panel "context", whose
// right click opens a context menu (Copy, Paste) at the pointer; then the list "list" of 10,000 items, with a current
// row (click, keys) and rows dragged to another place in the list. Every change prints a line: "slider position 12
// 0.12", "scroll position 3", "eased position 430", "eased finished", "menu shown" (its rows are laid out),
// "menu chose Three", "context open", "context shown", "context chose Paste", "list position 3", "list current 5",
// "list drag 2" and "list moved 2 to 6".
#include "ListsPage.h"

#include "DemoBox.h"

#include "OV/QWL/BrightSlider.h"
#include "OV/QWL/Grip.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/ScrollbarExt.h"
#include "OV/QWL/Slider.h"
#include "OV/QWL/Vector.h"
#include "OV/UIA/DragDrop.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace OV::QwlDemo {

namespace {

constexpr const char* kStyle = "demo";
constexpr const char* kMenuStyle = "menu";
constexpr const char* kRowStyle = "listrow";
constexpr std::size_t kListItems = 10000;

void print(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void reportSlider(QWL::Slider& slider, const std::string& name) {
    slider.positionChanged.connect([name](std::int32_t position, float fraction) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", double(fraction));
        print(name + " position " + std::to_string(position) + " " + text);
    });
}

void reportScrollbar(QWL::Scrollbar& bar, const std::string& name) {
    bar.positionChanged.connect(
        [name](std::int32_t position) { print(name + " position " + std::to_string(position)); });
}

std::shared_ptr<QWL::Bar> column() {
    auto bar = std::make_shared<QWL::Bar>();
    bar->initBar(QWL::kDirectionTopToBottom, nullptr);
    bar->setMinimumSize({0, 0});
    bar->setSize({200, 10});
    bar->setSpacing(12);
    return bar;
}

// Prints "<name> shown" when the menu's rows are first bound after the returned function ran: from then on the
// rows are laid out and take the pointer.
std::function<void()> announceWhenShown(QWL::MenuBar& menu, const std::string& name) {
    auto pending = std::make_shared<bool>(false);
    menu.decorateRow = [pending, name](QWL::Button&, std::uint64_t) {
        if (std::exchange(*pending, false))
            print(name + " shown");
    };
    return [pending] { *pending = true; };
}

std::shared_ptr<QWL::ButtonMenu> buttonMenu() {
    auto button = std::make_shared<QWL::ButtonMenu>();
    button->initTextPanel("Choose", kMenuStyle);
    button->setSize({10, 24});
    button->setLabelFollowsChoice(true);
    QWL::MenuBar& menu = *button->getMenu();
    button->aboutToOpen.connect(announceWhenShown(menu, "menu"));
    const auto choose = [](const std::string& label) { return [label] { print("menu chose " + label); }; };
    for (const char* label : {"One", "Two", "Three"})
        menu.addItem(label, choose(label));
    menu.addSeparator();
    const std::shared_ptr<QWL::MenuBar> more = menu.addSubMenu("More");
    for (const char* label : {"Four", "Five"})
        more->addItem(label, choose(label));
    return button;
}

// A panel whose right click opens a context menu at the pointer.
std::shared_ptr<QWL::Button> contextPanel() {
    auto panel = std::make_shared<QWL::Button>();
    panel->initTextPanel("Right-click here", kStyle);
    panel->setSize({10, 56});
    panel->secondClicked.connect([weak = std::weak_ptr<QWL::Button>(panel)](UIA::MouseEventData* event) {
        const auto owner = weak.lock();
        if (owner == nullptr || event == nullptr)
            return;
        auto menu = std::make_shared<QWL::PopupMenu>(true);
        menu->initPopupMenu(kMenuStyle);
        for (const char* label : {"Copy", "Paste"})
            menu->getMenu()->addItem(label, [label = std::string(label)] { print("context chose " + label); });
        announceWhenShown(*menu->getMenu(), "context")();
        menu->setAnchorPoint({event->x, event->y});
        owner->addChild(menu, "contextmenu");
        print("context open");
    });
    return panel;
}

// The 10,000 items of the list in their current order, and the list that shows them.
struct ListModel {
    std::vector<int> items;
    std::weak_ptr<QWL::Vector<QWL::Button>> list;
};

// The item a row widget of the list shows.
std::int32_t itemOfRow(const QWL::VectorBase& list, const QWL::Widget& row) {
    const auto& rows = list.getRows().getChildren();
    const auto at = std::find_if(rows.begin(), rows.end(), [&row](const auto& r) { return r.get() == &row; });
    return std::int32_t(at - rows.begin()) + list.firstShownItem();
}

std::shared_ptr<QWL::Vector<QWL::Button>> itemList() {
    auto model = std::make_shared<ListModel>();
    model->items.resize(kListItems);
    std::iota(model->items.begin(), model->items.end(), 0);
    auto list = std::make_shared<QWL::Vector<QWL::Button>>();
    model->list = list;
    QWL::Vector<QWL::Button>& self = *list;
    list->rowCount = [model] { return std::uint64_t(model->items.size()); };
    list->rowCreated = [&self](QWL::Button& row) {
        row.initTextPanel("", kRowStyle);
        row.setSize({10, 20});
        row.setFocusable(true);
        row.clicked.connect([&self, &row](QWL::Button::tSignalData*) {
            self.setCurrentRow(itemOfRow(self, row), false, true, true);
            self.requestLayout();
        });
        // A press and a move drag the row inside the list.
        row.setDragCallbacks([](const GP::Point&) { return true; },
                             [&self, &row](UIA::MouseEventData*) {
                                 const std::int32_t item = itemOfRow(self, row);
                                 print("list drag " + std::to_string(item));
                                 self.startRowDrag(UIA::DragDropSupport::kDropEffectMove, item);
                             });
    };
    list->bindRow = [model, &self](QWL::Button& row, std::uint64_t item) {
        row.setText("Item " + std::to_string(model->items[std::size_t(item)]));
        row.setSelected(std::int64_t(item) == self.getCurrentRow());
    };
    list->initVector(false, kStyle);
    list->getScrollbar().positionChanged.connect(
        [](std::int32_t position) { print("list position " + std::to_string(position)); });
    list->currentRowChanged.connect([](std::int32_t row, bool) { print("list current " + std::to_string(row)); });
    list->enableRowDragging([model, &self](UIA::DragDropReceiveEventData*, std::int32_t dragged) {
        const std::int32_t target = self.getDropRow() + self.firstShownItem();
        const auto count = std::int32_t(model->items.size());
        if (dragged < 0 || dragged >= count || target < 0 || target > count)
            return;
        const int item = model->items[std::size_t(dragged)];
        model->items.erase(model->items.begin() + dragged);
        const std::int32_t to = target > dragged ? target - 1 : target;
        model->items.insert(model->items.begin() + to, item);
        print("list moved " + std::to_string(dragged) + " to " + std::to_string(to));
        self.requestLayout();
    });
    return list;
}

} // namespace

std::shared_ptr<QWL::Bar> listsPage() {
    auto page = std::make_shared<QWL::Bar>();
    page->initBar(QWL::kDirectionLeftToRight, nullptr);
    page->setMinimumSize({0, 0});
    page->setMargin(8, 8, 8, 8);
    page->setSpacing(12);

    auto scroll = std::make_shared<QWL::Scrollbar>();
    scroll->initScrollbar(false, 100, 10, kStyle);
    reportScrollbar(*scroll, "scroll");
    page->addChild(scroll, "scroll");

    auto eased = std::make_shared<QWL::ScrollbarExt>();
    eased->initScrollbar(false, 1000, 100, kStyle);
    eased->setStep(10);
    reportScrollbar(*eased, "eased");
    eased->onFinished = [] { print("eased finished"); };
    page->addChild(eased, "eased");

    auto controls = column();
    auto slider = std::make_shared<QWL::Slider>();
    slider->initSlider(true, 0, 1, kStyle);
    slider->setStepRange(1.0, 0.01);
    slider->setSize({10, 20});
    reportSlider(*slider, "slider");
    controls->addChild(slider, "slider");

    auto bright = std::make_shared<QWL::BrightSlider>();
    bright->initSlider(true, 11, 1, kStyle);
    bright->setJumpMode(true);
    bright->setSize({10, 20});
    reportSlider(*bright, "bright");
    controls->addChild(bright, "bright");

    auto dormant = std::make_shared<QWL::Scrollbar>();
    dormant->initScrollbar(true, 5, 10, kStyle);
    dormant->setDormantWhenFull(true);
    dormant->updateVisibility();
    controls->addChild(dormant, "dormant");

    auto animate = DemoBox::make("animate", 0xFF8060C0, {10, 28});
    animate->onClick([weak = std::weak_ptr<QWL::ScrollbarExt>(eased)] {
        if (const auto bar = weak.lock())
            bar->scrollTo(bar->getPosition() == 0 ? bar->maximumPosition() : 0, 10, QWL::kEaseInOut, 0);
    });
    controls->addChild(animate, "animate");
    controls->addChild(buttonMenu(), "menu");
    controls->addChild(contextPanel(), "context");
    page->addChild(controls, "controls");

    auto list = itemList();
    page->addChild(list, "list");
    page->setFlexChild(list.get());
    return page;
}

} // namespace OV::QwlDemo
