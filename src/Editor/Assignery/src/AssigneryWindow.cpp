#include "OV/Assignery/AssigneryWindow.h"

#include "AppInternals.h"
#include "MainWidgetContent.h"
#include "OV/Assignery/AssigneryApp.h"
#include "OV/Assignery/EditorOverlays.h"
#include "OV/Assignery/InspectorHeader.h"
#include "OV/Assignery/MainWidget.h"
#include "OV/DevicePictures/ControllerWidget.h"
#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/Model.h"
#include "OV/GP/Registry.h"
#include "OV/QWL/ManagerContainer.h"
#include "OV/QWL/Stack.h"
#include "OV/QWL/StyleSheet.h"
#include "OV/UIA/AppModule.h"
#include "OV/UIA/Application.h"
#include "OV/UIA/EventTimerManager.h"
#include "OV/UIA/Monitors.h"
#include "OV/UIA/WindowEvents.h"
#include "OV/UIA/WindowImpl.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

namespace OV {

namespace {

// The menu bar and its drop-downs in the sheet's look: the colours its "$menu..." constants name, the window
// layer's own for any it leaves out.
UIA::MenuColours menuColoursOf(const QWL::StyleSheet& sheet) {
    UIA::MenuColours colours;
    const auto take = [&sheet](const char* name, std::uint32_t& colour) {
        if (const std::optional<std::uint32_t> given = sheet.colourConstant(name))
            colour = *given;
    };
    take("menuFace", colours.face);
    take("menuFrame", colours.frame);
    take("menuSeparator", colours.separator);
    take("menuText", colours.text);
    take("menuGreyedText", colours.greyedText);
    take("menuHotFace", colours.hotFace);
    take("menuHotText", colours.hotText);
    return colours;
}

} // namespace

AssigneryWindow::AssigneryWindow() = default;

AssigneryWindow::~AssigneryWindow() {
    if (AssigneryApp* application = getAssigneryApp()) {
        application->cancelJobs();
        application->forgetMainWindow(this);
    }
    // Nothing of the controllers and models reaches the widgets any more.
    m_connections.clear();
    // The design tool inspects this window's widgets: it goes with them, unless it was closed before.
    if (UIA::WindowBase* tool = UIA::WindowBase::fromNative(m_designWindow))
        tool->destroyWindow();
}

void AssigneryWindow::setContent(std::unique_ptr<MainWindowContent> content) {
    m_content = content ? std::move(content) : std::make_unique<MainWindowContent>();
}

void AssigneryWindow::build() {
    m_root = std::make_shared<QWL::Stack>();
    setRootWidget(m_root, kRootId);
    m_mainWidget = std::make_shared<MainWidget>(this);
    m_root->addChild(m_mainWidget, "MainWidget");
    m_root->setCurrentWidget(m_mainWidget.get());
    setStyleSheet(kStyleSheet);
    // The bar the window is given when it is made is drawn in the sheet's look.
    UIA::Application* application = UIA::getApplication();
    QWL::ManagerContainer* container = QWL::ManagerContainer::instance();
    if (application != nullptr && container != nullptr)
        application->setMenuColours(menuColoursOf(container->styleSheets().mainSheet()));

    UIA::WindowDescription description;
    description.setTitle(kTitle);
    description.style |= kWindowOptions;
    description.left = 0;
    description.top = 0;
    description.right = kClientWidth;
    description.bottom = kClientHeight;
    description.flags |= UIA::kDescSizeGiven | UIA::kDescClientSize;
    UIA::createWindowFromDescription(*this, description);
    setIcon(kIconResource);

    m_mainWidget->buildControllerAndInspectorPanels();
    connectControllers();
    m_mainWidget->buildInspector();
    m_mainWidget->buildShowLabelsBar();
    m_mainWidget->buildControllerScrollBar();
    m_mainWidget->buildAboutPanel();
    connectModels();
    setContent(std::make_unique<MainWidgetContent>(*this));

    bool designer = false;
    GP::registryGetBool(kDesignerSetting, false, designer, GP::kRegistryScopeUser);
    if (designer)
        m_designWindow = showDesignWidget(*this, kStyleSheet);
}

void AssigneryWindow::connectControllers() {
    ControllerManager* manager = AssigneryApp::controllerManager();
    if (manager == nullptr)
        return;
    // A controller's picture is made when the controller is first selected (MainWidget::onSelectedControllerChanged),
    // the selected one's now when the selection is settled: the pictures of the families never shown take no memory
    // and no time. The start's provisional selection (the list's first controller) waits for the start to settle it,
    // on a unit, the stored selection or the first of the list, and to show the window with it.
    if (manager->isSelectionSettled())
        connectController(*manager->getSelectedController());
    MainWidget* widget = m_mainWidget.get();
    m_connections.emplace_back(manager->selectedControllerChanged.connect(
        [widget](int index) { widget->onSelectedControllerChanged(index); }));
}

void AssigneryWindow::connectController(IController& controller) {
    if (!m_mainWidget)
        return;
    if (const std::shared_ptr<ControllerWidget> made = controller.getWidget().lock();
        made && m_mainWidget->controllerStack->indexOf(made.get()) >= 0)
        return; // built at an earlier selection

    const std::shared_ptr<ControllerWidget> picture = controller.createWidget();
    if (!picture)
        return; // a family without a picture of its own
    MainWidget* widget = m_mainWidget.get();
    widget->controllerStack->addChild(picture, controller.getPanelName());
    m_connections.emplace_back(picture->editRequested.connect([widget] { widget->showAssignTab(); }));
    m_connections.emplace_back(picture->boxSelectionChanged.connect(
        [widget](const std::vector<std::string>& names) { widget->showSelection(names); }));
    m_connections.emplace_back(
        picture->boxSelectionEmpty.connect([widget] { widget->refreshAssignmentSelection(false); }));
}

void AssigneryWindow::connectModels() {
    ControllerManager* manager = AssigneryApp::controllerManager();
    if (manager == nullptr)
        return;
    // The families' models built so far, and each one built later.
    m_connections.emplace_back(manager->forEachModel([this](Model& model) { connectModel(model); }));
}

void AssigneryWindow::connectModel(Model& model) {
    MainWidget* widget = m_mainWidget.get();
    if (widget == nullptr)
        return;
    m_connections.emplace_back(model.selectionChanged.connect([widget] { widget->refreshAssignmentSelection(false); }));
    m_connections.emplace_back(model.selectionContentUpdated.connect(
        [widget](SelectionContentUpdateScope scope) { widget->onSelectionContentUpdated(scope); }));
    m_connections.emplace_back(model.sectionChanged.connect([widget](bool keep) { widget->onSectionChanged(keep); }));
    m_connections.emplace_back(model.templateChanged.connect([widget](bool) { widget->refreshAll(false); }));
    m_connections.emplace_back(
        model.templateListChanged.connect([widget] { widget->syncTemplateListSelection(false); }));
    m_connections.emplace_back(model.currentPageChanged.connect(
        [widget](std::uint32_t pageSet, bool) { widget->refreshPageSet(pageSet, true, false); }));
}

void AssigneryWindow::onMidiActivity(uint32_t midiIn, uint32_t midiOut) {
    if (m_mainWidget && m_mainWidget->inspectorHeader)
        m_mainWidget->inspectorHeader->showMidiActivity(midiIn != 0, midiOut != 0);
    ControllerManager* manager = AssigneryApp::controllerManager();
    Model* model = manager != nullptr ? manager->getSelectedModel() : nullptr;
    if (model == nullptr)
        return;
    QHL2::Assignment* assignment = model->getCurrentSelectedAssignment(0);
    if (assignment == nullptr)
        return;
    // A knob shows a live value only as an absolute potentiometer; a pedal always does.
    const bool live =
        assignment->kind == QHL2::KindPedal || (assignment->kind == QHL2::KindKnob && assignment->knob.knobType == 1);
    if (live)
        model->refreshSelectedAssignment(*assignment);
}

bool AssigneryWindow::needsTick() const {
    if (Window::needsTick() || m_firstTick)
        return true;
    const AssigneryApp* application = getAssigneryApp();
    return application != nullptr && application->hasWorkForTick();
}

bool AssigneryWindow::onEvent(std::uint32_t code, void* data) {
    switch (code) {
    case UIA::kTickEventCode:
    case UIA::kPointerButtonEventCode:
    case UIA::kKeyDownEventCode:
        if (AssigneryApp* application = getAssigneryApp()) {
            application->processJobs();
            // The start-up splash runs the loop (and the device events, which its wait for a device needs)
            // before the application finished its start; the first tick's check comes after the start.
            if (!application->initialised)
                break;
        }
        if (code == UIA::kTickEventCode && m_firstTick) {
            m_firstTick = false;
            if (ControllerManager* manager = AssigneryApp::controllerManager()) {
                manager->showConnectionErrors();
                manager->checkServiceState(true);
            }
        }
        break;
    case UIA::kSizeChangedEventCode:
        if (m_mainWidget && nativeHandle() != 0) {
            // The room the picture has is the client area's: the frame's height counts the title and the menu bar
            // too, which took a picture a little taller than the client area for one that fits.
            m_mainWidget->updateControllerScrollBar(size(UIA::kRectClient).height);
            m_mainWidget->requestLayout();
        }
        break;
    case UIA::kSizeLimitsEventCode:
        if (data != nullptr) {
            auto* query = static_cast<UIA::SizeLimitsQuery*>(data);
            const UIA::MonitorRect work = UIA::monitorOfForegroundWindow().workArea;
            query->flags |= UIA::kSizeLimitMaximum;
            query->maxWidth = std::max(work.right - work.left, kMinimumTrackingWidth);
            query->maxHeight = work.bottom - work.top;
            return true;
        }
        break;
    default:
        break;
    }
    return Window::onEvent(code, data);
}

} // namespace OV
