/*
 * Runs the bar that shows the selected controller, with a menu to choose another, a connect switch
 * and a submit button. Model signals are passed to the shared event state, whose callback starts
 * the header's timer; the timer then calls refresh(), which reads the current state from
 * ControllerManager instead of trusting what the signal carried. The first refresh with a
 * selection also connects those signals and makes the menu usable. The menu's contents are built
 * anew at each opening, and the connection marks are worked out when its rows are decorated.
 */
#include "OV/Assignery/DeviceHeader.h"

#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/Model.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/Switcher.h"
#include "OV/UIA/AppModule.h"
#include "OV/UIA/Application.h"

#include <string>
#include <utility>

namespace OV {

namespace {

// The device menu's title of a product family.
const char* familyTitle(int family) {
    // The numbers are the family keys of ControllerManager::controllerGroups. An unknown family
    // still gets its sub-menu, with an empty title.
    switch (family) {
    case 0:
        return "Plenara";
    case 1:
        return "Brakka";
    case 2:
        return "Spindra";
    default:
        return "";
    }
}

bool isModelConnected(IController* controller) {
    Model* model = controller != nullptr ? controller->getModel() : nullptr;
    return model != nullptr && model->isConnected();
}

void markRow(QWL::Button& row, bool connected) {
    if (connected)
        row.setProperty(WidgetPropertyNames::isMarked, "true");
}

// Whether any controller of the family's model group has a connected model.
bool isKindConnected(const ControllerManager& manager, int family, std::uint32_t kind) {
    // Looked up by key when a row is decorated, so a family or kind that is absent by then simply
    // counts as not connected.
    const auto group = manager.controllerGroups.find(family);
    if (group == manager.controllerGroups.end())
        return false;
    const auto found = group->second.find(kind);
    if (found == group->second.end())
        return false;
    for (IController* controller : found->second) {
        if (isModelConnected(controller))
            return true;
    }
    return false;
}

// What a row of a family's sub-menu stands for: a model group (its own sub-menu) or one controller.
struct FamilyRow {
    std::uint32_t kind = 0;
    // Null for a row that opens a sub-menu of units; the row's mark then depends on the whole
    // group named by kind.
    IController* controller = nullptr;
};

// Without an application the work is dropped, not run on the calling thread.
void postWithApplication(std::function<void()> work) {
    if (UIA::IApplication* application = UIA::getApplication())
        application->postToUIThread(std::move(work));
}

} // namespace

// Only builds the controls, in their state for no selection. The model signals wait for refresh(),
// because weak_from_this() yields nothing usable inside a constructor.
LargeHeader::LargeHeader() {
    initBar(QWL::kDirectionLeftToRight, "Group");
    m_poster = postWithApplication;

    controllerSelectionMenu = std::make_shared<QWL::ButtonMenu>();
    controllerSelectionMenu->initTextPanel("", "LargeControllerSelectionStyle");
    // Inactive also means "not set up yet": refresh() tests it to decide whether its first-time
    // setup is due.
    controllerSelectionMenu->setActive(false);
    addChild(controllerSelectionMenu, "ControllerSelectionMenu");
    // The slot is stored in the button's own signal, so a shared pointer here would make the
    // button keep itself alive.
    controllerSelectionMenu->aboutToOpen.connect(
        [this, menu = std::weak_ptr<QWL::ButtonMenu>(controllerSelectionMenu)] { onControllerMenu(menu); });

    connectButton = std::make_shared<QWL::Switcher>();
    connectButton->initSwitcher("Connect", 0, 2, nullptr);
    connectButton->setEnabled(false);
    addChild(connectButton, "ConnectHWButton");

    submitButton = std::make_shared<QWL::Button>();
    submitButton->initTextPanel("Submit Changes", nullptr);
    submitButton->setVisible(false);
    addChild(submitButton, "SubmitButton");

    spacer = std::make_shared<QWL::Label>();
    spacer->initLabel("", "Spacer");
    addChild(spacer, "Spacer");
    setFlexChild(spacer.get());
}

LargeHeader::~LargeHeader() {
    // The model signals may still hold the event state; it forgets the header.
    m_modelConnections.clear();
    if (m_events)
        m_events->show(nullptr);
    // These slots hold a bare this, and the controls are shared objects that may outlive the
    // header, so they must not keep a way to call it.
    controllerSelectionMenu->aboutToOpen.disconnectAll();
    connectButton->valueChanged.disconnectAll();
    submitButton->clicked.disconnectAll();
}

void LargeHeader::connectModelSignals() {
    ControllerManager* manager = ControllerManager::existingInstance();
    if (manager == nullptr)
        return;
    // The callback holds the header weakly, so one that runs after the header is gone does
    // nothing.
    m_events = std::make_shared<EventGate>(m_poster, [header = weak_from_this()] {
        if (const auto widget = header.lock())
            widget->startTimer(kRefreshTicks);
    });
    // The families' models built so far, and each one built later.
    m_modelConnections.emplace_back(manager->forEachModel([this](Model& model) {
        // Captures the shared event state and not the header, so a signal running while the header
        // is destroyed touches only memory it keeps alive itself. The flag is ignored because
        // refresh() asks the model again.
        auto handler = [events = m_events](Model* changed, bool) { events->onEvent(changed); };
        m_modelConnections.emplace_back(model.connectedSignal.connect(handler));
        m_modelConnections.emplace_back(model.focusedSignal.connect(handler));
    }));
}

void LargeHeader::onModelEvent(Model* model, bool /*flag*/) {
    if (m_events)
        m_events->onEvent(model);
}

void LargeHeader::onTimer() {
    if (m_events && m_events->take())
        refresh();
}

void LargeHeader::refresh() {
    ControllerManager* manager = ControllerManager::existingInstance();
    IController* selected = manager != nullptr ? manager->getSelectedController() : nullptr;
    if (selected == nullptr) {
        if (m_events)
            m_events->show(nullptr);
        connectButton->setEnabled(false);
        // Disconnected before the index is reset, so the reset cannot reach onConnect().
        connectButton->valueChanged.disconnectAll();
        connectButton->setIndex(0, false);
        connectButton->invalidate();
        requestLayout();
        return;
    }
    if (!controllerSelectionMenu->isActive()) {
        // Tested apart from the menu's state, so repeating this block does not connect the model
        // signals a second time.
        if (!m_events)
            connectModelSignals();
        controllerSelectionMenu->setActive(manager->getControllerCount() > 0);
        submitButton->clicked.disconnectAll();
        submitButton->clicked.connect([this](QWL::Button::tSignalData*) { onSubmit(); });
    }
    controllerSelectionMenu->setText(selected->getName());

    Model* model = manager->getSelectedModel();
    if (m_events)
        m_events->show(model);
    if (model != nullptr) {
        connectButton->setEnabled(model->isConnected());
        // refresh() runs many times; without this, each run would add another slot and one click
        // would call onConnect() several times.
        connectButton->valueChanged.disconnectAll();
        connectButton->valueChanged.connect([this](int index) { onConnect(index); });
        // Position 1 needs a model that is both connected and focused; a connected model without
        // focus shows 0, ready to be switched.
        connectButton->setIndex(model->isConnected() && model->isFocused() ? 1 : 0, false);
        connectButton->invalidate();
        requestLayout();
    }
    submitButton->setVisible(selected->hasHeaderAction());
    submitButton->setEnabled(selected->isHeaderActionEnabled());
    submitButton->invalidate();
    requestLayout();
}

void LargeHeader::onConnect(std::int32_t index) {
    // Puts the switch back to where it was: a click to 1 shows 0 again. It moves to 1 only when a
    // later refresh() finds the model focused. A click to 0 is undone in the same way and sends
    // nothing.
    connectButton->setIndex(1 - index, false);
    if (index != 1)
        return;
    ControllerManager* manager = ControllerManager::existingInstance();
    if (Model* model = manager != nullptr ? manager->getSelectedModel() : nullptr)
        model->sendToController(kUserClientMode);
}

void LargeHeader::onSubmit() {
    ControllerManager* manager = ControllerManager::existingInstance();
    if (IController* selected = manager != nullptr ? manager->getSelectedController() : nullptr)
        selected->runHeaderAction();
}

void LargeHeader::onControllerMenu(const std::weak_ptr<QWL::ButtonMenu>& menuButton) {
    ControllerManager* manager = ControllerManager::existingInstance();
    const auto button = menuButton.lock();
    if (manager == nullptr || !button)
        return;
    QWL::MenuBar& top = *button->getMenu();
    top.items.clear();

    // Must stay in step with the top menu's rows, because the decorator below gets only a row's
    // index.
    std::vector<int> families;
    for (const auto& [family, kinds] : manager->controllerGroups) {
        families.push_back(family);
        const std::shared_ptr<QWL::MenuBar> familyMenu = top.addSubMenu(familyTitle(family));
        std::vector<FamilyRow> familyRows;
        for (const auto& [kind, controllers] : kinds) {
            if (controllers.empty())
                continue;
            // The first controller speaks for its group: its model decides whether the group gets
            // a sub-menu, and its display name is the title. The check for an empty group above
            // makes this dereference valid.
            IController* first = *controllers.begin();
            Model* model = first->getModel();
            QWL::MenuBar* target = familyMenu.get();
            std::shared_ptr<QWL::MenuBar> unitMenu;
            // A group with its own sub-menu adds one row to the family menu, otherwise each
            // controller adds one. With two units in a first group of this sort and one controller
            // in a second, plain group, familyRows has two entries.
            if (family != 0 && model != nullptr && model->getMaxUnitCount() > 1) {
                unitMenu = familyMenu->addSubMenu(first->getDisplayName());
                familyRows.push_back({kind, nullptr});
                target = unitMenu.get();
            }
            std::vector<IController*> units;
            for (IController* controller : controllers) {
                target->addItem(controller->getName(), [this, controller] {
                    if (ControllerManager* current = ControllerManager::existingInstance()) {
                        // The index is looked up at the click, since the order may have changed
                        // since the menu was filled. A negative index leaves the selection alone.
                        const int index = current->indexOfController(controller);
                        if (index >= 0)
                            current->selectController(size_t(index));
                    }
                    refresh();
                });
                if (unitMenu)
                    units.push_back(controller);
                else
                    familyRows.push_back({kind, controller});
            }
            if (unitMenu) {
                // Keeps its own copy of the units, because it is called after this function has
                // returned.
                unitMenu->decorateRow = [units](QWL::Button& row, std::uint64_t index) {
                    if (index < units.size())
                        markRow(row, isModelConnected(units[index]));
                };
            }
        }
        familyMenu->decorateRow = [manager, family = family, familyRows](QWL::Button& row, std::uint64_t index) {
            if (index >= familyRows.size())
                return;
            const FamilyRow& entry = familyRows[index];
            if (entry.controller != nullptr) {
                markRow(row, isModelConnected(entry.controller));
                return;
            }
            markRow(row, isKindConnected(*manager, family, entry.kind));
        };
    }
    top.decorateRow = [manager, families](QWL::Button& row, std::uint64_t index) {
        if (index < families.size())
            markRow(row, manager->isGroupConnected(families[index]));
    };
}

} // namespace OV
