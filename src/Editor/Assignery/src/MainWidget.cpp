/*
 * Lays out the editor's main area: the device picture with its header on one side, the tabbed
 * inspector on the other, and the about panel and error overlay above both. The build methods
 * create the widgets, and the handlers push changes of the selected controller into picture, lists
 * and assignment panel. Work that needs final sizes is deferred through pending flags, which
 * layout passes and a timer consume. afterLayout then fits the window, places the scroll bars and
 * centres the overlays. Most other methods begin from shownControllerWidget, which is null while
 * no picture is there.
 */
#include "OV/Assignery/MainWidget.h"

#include "OV/Assignery/AssigneryApp.h"
#include "OV/Assignery/AssigneryWindow.h"
#include "OV/Assignery/DeviceHeader.h"
#include "OV/Assignery/EditorOverlays.h"
#include "OV/Assignery/Inspector/MidiAssignmentPanel.h"
#include "OV/Assignery/InspectorHeader.h"
#include "OV/Assignery/TemplatesAndPages.h"
#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/DevicePictures/ControllerWidget.h"
#include "OV/DevicePictures/PageSetStates.h"
#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/Model.h"
#include "OV/GP/InternedString.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Pane.h"
#include "OV/QWL/Scrollbar.h"
#include "OV/QWL/Stack.h"
#include "OV/QWL/Switcher.h"
#include "OV/UIA/Monitors.h"
#include "OV/UIA/Picture.h"
#include "OV/UIA/TextTransform.h"
#include "OV/UIA/WindowImpl.h"

#include <algorithm>
#include <utility>

namespace OV {

namespace {

// The style property that names the control a selection frame surrounds.
const GP::InternedString& controlNameProperty() {
    // Interned on the first call and reused, so setting the property on each selection frame does
    // not intern the string again.
    static const GP::InternedString name = GP::InternedString::fromString("controlName");
    return name;
}

UIA::MonitorRect workAreaOfForegroundMonitor() {
    return UIA::monitorOfForegroundWindow().workArea;
}

template <class T> std::shared_ptr<T> makeBar(std::int32_t direction, const char* style) {
    auto bar = std::make_shared<T>();
    bar->initBar(direction, style);
    return bar;
}

std::shared_ptr<QWL::Stack> makeStack() {
    auto stack = std::make_shared<QWL::Stack>();
    stack->initPanel(nullptr);
    return stack;
}

std::shared_ptr<QWL::Scrollbar> makeScrollBar(bool horizontal) {
    auto bar = std::make_shared<QWL::Scrollbar>();
    bar->initScrollbar(horizontal, 100, 0, nullptr);
    return bar;
}
std::shared_ptr<QWL::Scrollbar> makeVerticalScrollBar() {
    return makeScrollBar(false);
}

// A scroll bar of the picture: free-positioned, inactive until the picture needs it, 8 pixels a wheel notch; it
// keeps its slider while the page covers the range, and shows no arrow buttons.
void setUpPictureScrollBar(QWL::Scrollbar& bar, std::int32_t step) {
    // A free-positioned bar is left out of the row layout; placeControllerScrollBar gives it its
    // place and size.
    bar.setFreePosition(true);
    bar.setActive(false);
    bar.setStep(step);
    bar.setHideWhenFull(false);
    bar.setDormantWhenFull(false);
    bar.setShowButtons(false);
    bar.updateVisibility();
}

} // namespace

// Sets up only the bar itself. The children come from the build methods, and
// buildControllerAndInspectorPanels must run before buildInspector, which fills the tab stack and
// selects a tab button made there.
MainWidget::MainWidget(AssigneryWindow* owner) : m_owner(owner) {
    initBar(QWL::kDirectionLeftToRight, "Group");
}

// The children are held by shared pointers and may outlive this object, while many of their
// handlers capture this. Each signal is cut here, with null checks for widgets that were never
// built.
MainWidget::~MainWidget() {
    m_errorOverlayClose.disconnect();
    for (const auto& button : tabButtons) {
        if (button)
            button->clicked.disconnectAll();
    }
    if (showLabelsSwitcher)
        showLabelsSwitcher->valueChanged.disconnectAll();
    if (controllerScrollBar)
        controllerScrollBar->positionChanged.disconnectAll();
    if (controllerHorizontalScrollBar)
        controllerHorizontalScrollBar->positionChanged.disconnectAll();
    if (aboutPanel)
        aboutPanel->clicked.disconnectAll();
    if (inspectorHeader)
        inspectorHeader->logoPressed.disconnectAll();
}

// Text wider than kVersionWidth loses its end and gains "..."; without a font nothing can be
// measured, and the text comes back whole.
std::string MainWidget::fitVersionText(const QWL::Label& label, const std::string& text) {
    UIA::Font* font = label.getFont();
    if (font == nullptr)
        return text;
    const GP::TextTransform transform(GP::kTextTransformCutEnd, "...");
    return transform.apply(text, *font, kVersionWidth);
}

// Accepts null, so callers can pass an unbuilt widget. Only the widget's own flags are looked at,
// not those of its parents.
bool MainWidget::isShown(const QWL::Widget* widget) {
    return widget != nullptr && widget->isActive() && widget->isVisible();
}

// One shown bar is enough, but with the controller panel hidden the answer is false whatever the
// bars say.
bool MainWidget::controllerScrollBarShown() const {
    return isShown(controllerPanel.get()) &&
           (isShown(controllerScrollBar.get()) || isShown(controllerHorizontalScrollBar.get()));
}

// Returns null when there is no stack, when no child is current, and when the current child is not
// a ControllerWidget. The negative index is rejected before the cast to size_t, which would turn
// it into a huge number.
ControllerWidget* MainWidget::shownControllerWidget() const {
    if (!controllerStack)
        return nullptr;
    const std::int32_t index = controllerStack->getCurrentIndex();
    const auto& children = controllerStack->getChildren();
    if (index < 0 || std::size_t(index) >= children.size())
        return nullptr;
    return dynamic_cast<ControllerWidget*>(children[std::size_t(index)].get());
}

// ---------------------------------------------------------------------------------------------------------------
// Builders

void MainWidget::buildControllerAndInspectorPanels() {
    controllerPanel = makeBar<QWL::Bar>(QWL::kDirectionTopToBottom, "Panel");
    addChild(controllerPanel, "ControllerPanel");
    header = std::make_shared<LargeHeader>();
    header->initBar(QWL::kDirectionLeftToRight, "SubPanel");
    controllerPanel->addChild(header, "Header");
    controllerStack = makeStack();
    controllerPanel->addChild(controllerStack, "Controller");

    inspectorPanel = makeBar<QWL::Bar>(QWL::kDirectionTopToBottom, "Panel");
    addChild(inspectorPanel, "InspectorPanel");
    // The inspector is the row's flexible child, while the width of the controller panel is set
    // explicitly by fitWindowToController.
    setFlexChild(inspectorPanel.get());
    inspectorHeaderStack = makeStack();
    inspectorPanel->addChild(inspectorHeaderStack, "InspectorHeaderStack");
    inspectorHeader = std::make_shared<InspectorHeader>();
    inspectorHeaderStack->addChild(inspectorHeader, "InspectorHeader");
    inspectorHeaderStack->setCurrentWidget(inspectorHeader.get());
    inspectorHeader->logoPressed.connect([this] { showAbout(); });

    inspectorTabPanel = makeBar<QWL::Bar>(QWL::kDirectionTopToBottom, "Group");
    inspectorTabPanel->setBreadthLimitsFromChildren();
    inspectorPanel->addChild(inspectorTabPanel, "InspectorTabPanel");
    inspectorPanel->setFlexChild(inspectorTabPanel.get());

    inspectorTabs = makeBar<QWL::Bar>(QWL::kDirectionLeftToRight, nullptr);
    inspectorTabs->setSizeLimitsFromChildren();
    inspectorTabs->setLengthFromChildren();
    inspectorTabPanel->addChild(inspectorTabs, "InspectorTabs");
    static constexpr const char* kTabTexts[] = {"Templates", "Pages", "Assign"};
    static constexpr const char* kTabIds[] = {"TemplatesTabButton", "PagesTabButton", "AssignTabButton"};
    // The order of the buttons is a contract: showTab uses one index for the button and for the
    // page in inspectorTabStack. buildInspector must therefore add the templates bar, the pages
    // panel and the assignment panel in this same order.
    for (std::int32_t i = 0; i < 3; ++i) {
        auto button = std::make_shared<QWL::Button>();
        button->initTextPanel(kTabTexts[i], nullptr);
        inspectorTabs->addChild(button, kTabIds[i]);
        button->clicked.connect([this, i](QWL::Button::tSignalData*) { showTab(i); });
        tabButtons[std::size_t(i)] = std::move(button);
    }

    inspectorTabStack = makeStack();
    inspectorTabPanel->addChild(inspectorTabStack, "InspectorTabStack");
    inspectorTabPanel->setFlexChild(inspectorTabStack.get());
}

// The order matters twice: it fixes the page indexes that showTab relies on, and buildTemplatesBar
// creates m_lists, from which buildPagesPanel takes its panels. The first page is selected
// directly and not through showTab, which would also move the focus to the template list.
void MainWidget::buildInspector() {
    buildTemplatesBar();
    buildPagesPanel();
    midiAssignmentPanel = std::make_shared<MidiAssignmentPanel>();
    inspectorTabStack->addChild(midiAssignmentPanel, "MidiAssignmentPanel");
    inspectorTabStack->setCurrentWidget(templatesBar.get());
    tabButtons[kTemplatesTab]->setSelected(true);
}

void MainWidget::buildTemplatesBar() {
    TemplatesAndPages::Hooks hooks;
    // The application is looked up when the hook runs, so a call made without one does nothing.
    hooks.openTemplate = [](bool intoNewTemplate) {
        if (AssigneryApp* application = getAssigneryApp())
            application->openTemplate(intoNewTemplate);
    };
    hooks.saveTemplate = [](std::uint64_t index) {
        if (AssigneryApp* application = getAssigneryApp())
            application->saveTemplate(index);
    };
    // Answered at call time, because the assignment panel is built after this bar and a value
    // taken now would be false for good.
    hooks.hasAssignmentPanel = [this] { return midiAssignmentPanel != nullptr; };
    hooks.refreshPicture = [this] { refreshControllerWidget(); };
    hooks.showPageState = [this](std::uint32_t pageSet, bool enabled, const std::string& pageName) {
        if (ControllerWidget* picture = shownControllerWidget())
            showPageSetState(*picture, pageSet, enabled, pageName);
    };
    // Wheel events from the page rows return to onWheel, which decides by the pointer's place what
    // scrolls.
    hooks.pageWheel = [this](UIA::MouseWheelEventData* data) { onWheel(data); };
    hooks.askStandaloneDefault = [this](Model&) { showStandaloneDefaultPrompt(*this); };
    // The manager is passed as a function, so the lists ask for the current instance instead of
    // keeping a pointer that might be null at this moment.
    m_lists = std::make_unique<TemplatesAndPages>([] { return ControllerManager::existingInstance(); }, *this,
                                                  std::move(hooks));
    m_lists->buildTemplatesBar(*inspectorTabStack);
    const TemplatesAndPages::TemplatesBarWidgets& bar = m_lists->templatesBarWidgets();
    templatesBar = bar.templatesBar;
    templatesMenuPanel = bar.templatesMenuPanel;
    templateFactoryMenu = bar.templateFactoryMenu;
    templatesFactoryIndicator = bar.factoryIndicator;
    templateList = m_lists->getTemplateList();
}

void MainWidget::buildPagesPanel() {
    pagesPanelBackground = makeBar<QWL::Bar>(QWL::kDirectionLeftToRight, nullptr);
    inspectorTabStack->addChild(pagesPanelBackground, "PagesPanelBackground");
    pagesPanelLeft = makeBar<QWL::Bar>(QWL::kDirectionTopToBottom, nullptr);
    pagesPanelBackground->addChild(pagesPanelLeft, "PagesPanelLeft");
    if (m_lists) {
        m_lists->buildPagePanels(*pagesPanelLeft);
        // These entries are what contentLength sums and what getPageList indexes by page set, so
        // they are rebuilt from empty and in page set order.
        pageSetPanels.clear();
        for (std::size_t pageSet = 0; pageSet < kPageSetCount; ++pageSet)
            pageSetPanels.push_back(m_lists->getPagePanel(pageSet));
    }
    auto pageBar = makeVerticalScrollBar();
    pagesPanelBackground->addChild(pageBar, "ControllerScrollBar");
    // From here on pageScrollBar and pageViewport are set; updateScrollBar, onScroll and the page
    // part of onWheel do nothing useful before that.
    attachScrollBar(pageBar, pagesPanelLeft);
    pagesPanelBackground->setFlexChild(pagesPanelLeft.get());
}

void MainWidget::buildShowLabelsBar() {
    showLabelsBar = makeBar<QWL::Bar>(QWL::kDirectionLeftToRight, nullptr);
    showLabelsBar->setBreadthFromChildren();
    // Taken out of the row layout, because placeShowLabelsBar lays it over the device header after
    // each fit.
    showLabelsBar->setFreePosition(true);
    showLabelsBar->setSize({120, 24});
    showLabelsBar->setActive(true);
    addChild(showLabelsBar, "ShowLabelsBar");

    showLabelsSwitcher = std::make_shared<QWL::Switcher>();
    showLabelsSwitcher->initSwitcher("Show all labels", 0, 2, nullptr);
    const AssigneryApp* application = getAssigneryApp();
    showLabelsSwitcher->setIndex(application != nullptr && application->showAllLabels ? 1 : 0, false);
    showLabelsBar->addChild(showLabelsSwitcher, "ShowLabelsSwitcher");
    showLabelsSwitcher->valueChanged.connect([](int index) {
        if (AssigneryApp* current = getAssigneryApp())
            current->toggleLabels(index != 0);
    });
}

void MainWidget::buildControllerScrollBar() {
    controllerScrollBar = makeVerticalScrollBar();
    setUpPictureScrollBar(*controllerScrollBar, kControllerScrollStep);
    addChild(controllerScrollBar, "ControllerScrollBar");
    // Both bars call the same handler, which reads both positions, so moving one keeps the offset
    // of the other. They are children of this widget and not of the controller panel, which is why
    // shownStackArea converts coordinates.
    controllerScrollBar->positionChanged.connect([this](std::int32_t) { onControllerScroll(); });
    controllerHorizontalScrollBar = makeScrollBar(true);
    setUpPictureScrollBar(*controllerHorizontalScrollBar, kControllerScrollStep);
    addChild(controllerHorizontalScrollBar, "ControllerHorizontalScrollBar");
    controllerHorizontalScrollBar->positionChanged.connect([this](std::int32_t) { onControllerScroll(); });
}

void MainWidget::buildAboutPanel() {
    aboutPanel = std::make_shared<QWL::Button>();
    aboutPanel->initTextPanel("", nullptr);
    aboutPanel->setFreePosition(true);
    aboutPanel->setActive(false);
    addChild(aboutPanel, "AboutPanel");
    // The panel is one large button, so a click on it closes it. Its labels are disabled and take
    // no pointer input, which leaves clicks on the text to the panel.
    aboutPanel->clicked.connect([this](QWL::Button::tSignalData*) { aboutPanel->setActive(false); });

    aboutLabel = std::make_shared<QWL::Label>();
    aboutLabel->initLabel(kVersionText, nullptr);
    aboutLabel->setEnabled(false);
    aboutPanel->addChild(aboutLabel, "AboutLabel");
    aboutLabel->setText(fitVersionText(*aboutLabel, kVersionText));

    aboutCopyright = std::make_shared<QWL::Label>();
    aboutCopyright->initLabel(kCopyrightText, nullptr);
    aboutCopyright->setEnabled(false);
    aboutPanel->addChild(aboutCopyright, "AboutCopyright");
}

// ---------------------------------------------------------------------------------------------------------------
// Tabs

void MainWidget::showTab(std::int32_t index) {
    // Ignores an index outside the tab buttons. It does not ask whether the tab is enabled;
    // showTabIfAvailable does that for the public show methods.
    if (!inspectorTabStack || index < 0 || index >= std::int32_t(tabButtons.size()))
        return;
    const auto& pages = inspectorTabStack->getChildren();
    if (std::size_t(index) < pages.size())
        inspectorTabStack->setCurrentWidget(pages[std::size_t(index)].get());
    for (std::size_t i = 0; i < tabButtons.size(); ++i)
        tabButtons[i]->setSelected(std::int32_t(i) == index);
    if (index == kTemplatesTab) {
        if (const auto list = templateList.lock())
            list->setFocus();
    } else if (index == kPagesTab) {
        if (const auto list = getPageList(0))
            list->setFocus();
        // The layout pass ends in updateScrollBar, which sizes the page bar for the panels now on
        // view.
        requestLayout();
    }
}

void MainWidget::showTabIfAvailable(Tab tab) {
    const auto& button = tabButtons[std::size_t(tab)];
    // The effective state also covers disabled parents. The pages tab, for one, is disabled by
    // refreshTemplateOptions when the model's first page set is not visible.
    if (button && button->isActive() && button->isEffectivelyEnabled())
        showTab(tab);
}

void MainWidget::showTemplatesTab() {
    showTabIfAvailable(kTemplatesTab);
}
void MainWidget::showPagesTab() {
    showTabIfAvailable(kPagesTab);
}
void MainWidget::showAssignTab() {
    showTabIfAvailable(kAssignTab);
}

std::int32_t MainWidget::currentTab() const {
    return inspectorTabStack ? inspectorTabStack->getCurrentIndex() : -1;
}

// ---------------------------------------------------------------------------------------------------------------
// Application operations

void MainWidget::showAbout() {
    if (!aboutPanel)
        return;
    // Open popups are closed first so that none is left over the panel, which is then stretched to
    // the size of the main widget. afterLayout centres its first child.
    if (QWL::Pane* pane = getPane())
        pane->closePopups();
    aboutPanel->setPosition(getPosition());
    aboutPanel->setSize(getSize());
    aboutPanel->setActive(true);
    requestLayout();
}

void MainWidget::applyShowAllLabels() {
    const AssigneryApp* application = getAssigneryApp();
    // Without an application the labels count as switched on.
    const bool showAll = application == nullptr || application->showAllLabels;
    ControllerWidget* picture = shownControllerWidget();
    if (picture == nullptr || !showLabelsBar)
        return;
    const bool supported = picture->supportsShowAllLabels();
    // A picture that cannot show all its labels hides the switch as well, and its labels are left
    // alone.
    showLabelsBar->setActive(supported);
    if (!supported)
        return;
    picture->showAllLabels(showAll);
    if (showLabelsSwitcher)
        showLabelsSwitcher->setIndex(showAll ? 1 : 0, false);
}

void MainWidget::selectControllerByIndex(std::int32_t index) {
    // While the about panel covers the editor, selection by index is ignored.
    if (isShown(aboutPanel.get()))
        return;
    ControllerManager* manager = ControllerManager::existingInstance();
    if (manager == nullptr || index < 0 || std::size_t(index) >= manager->getControllerCount())
        return;
    manager->selectController(std::size_t(index));
    // Without a picture the method stops with the pending flags as they are, so the timer can
    // finish the refresh once the picture exists.
    if (shownControllerWidget() == nullptr)
        return;
    // Cleared because the refresh happens right here; the next layout of the picture need not
    // repeat it.
    assignmentRefreshPending = false;
    refreshAssignmentSelection(true);
    if (controllerScrollBarShown())
        placeControllerScrollBar();
}

void MainWidget::showErrorOverlay(std::shared_ptr<QWL::Widget> overlay) {
    // One overlay at a time: while one is up, a further one is dropped and not queued.
    if (!overlay || errorOverlay)
        return;
    errorOverlay = makeBar<QWL::Bar>(QWL::kDirectionTopToBottom, "ControllerWidgetOverlayBar");
    errorOverlay->setFreePosition(true);
    errorOverlay->setPosition({0, 0});
    errorOverlay->setSize(getSize());
    // An overlay that implements IClosingOverlay can dismiss itself through its signal; another
    // kind stays until hideErrorOverlay is called. The cast comes before the pointer is moved into
    // the bar.
    if (auto* closing = dynamic_cast<IClosingOverlay*>(overlay.get()))
        m_errorOverlayClose = closing->closed.connect([this] { hideErrorOverlay(); });
    errorOverlay->addChild(std::move(overlay), "ErrorWidgetOverlay");
    addChild(errorOverlay, "ControllerWidgetOverlayBackground");
    errorOverlay->setActive(true);
    requestLayout();
}

void MainWidget::hideErrorOverlay() {
    if (!errorOverlay)
        return;
    m_errorOverlayClose.disconnect();
    // Held for the call: the close signal that asks for it may run inside the overlay.
    const std::shared_ptr<QWL::Bar> overlay = std::move(errorOverlay);
    // errorOverlay is already null here, so a nested call returns at its first check and
    // isErrorOverlayShown answers false.
    overlay->setActive(false);
    removeChild(overlay);
    requestLayout();
}

bool MainWidget::isErrorOverlayShown() const {
    return isShown(errorOverlay.get());
}

void MainWidget::requestFitToController() {
    if (m_owner == nullptr || m_owner->nativeHandle() == 0)
        return;
    // Only a request: the next layout pass reaches fitWindowToController, which consumes the flag
    // once a picture is shown.
    fitPending = true;
    requestLayout();
}

// ---------------------------------------------------------------------------------------------------------------
// Handlers

void MainWidget::onSelectedControllerChanged(std::int32_t index) {
    if (header)
        header->refresh();
    // The stack still shows the old picture at this point, so this is the moment to take its hook
    // away. Otherwise a later layout of the hidden picture would still call onControllerLayout.
    if (ControllerWidget* before = shownControllerWidget())
        before->setAfterLayoutHook(nullptr);
    ControllerManager* manager = ControllerManager::existingInstance();
    // A negative index stands for no controller. The picture is then null too, and the stack is
    // given no current widget.
    IController* controller = manager != nullptr && index >= 0 ? manager->getController(std::size_t(index)) : nullptr;
    if (controller != nullptr && m_owner != nullptr)
        m_owner->connectController(*controller);
    const auto picture = controller != nullptr ? controller->getWidget().lock() : nullptr;
    if (controllerStack) {
        controllerStack->setCurrentWidget(picture.get());
        // Clears the scroll offset left by the previous picture.
        controllerStack->setReservedSpace(0, 0);
    }
    // The next picture starts at its top left, its bars with it.
    for (QWL::Scrollbar* bar : {controllerScrollBar.get(), controllerHorizontalScrollBar.get()})
        if (bar != nullptr)
            bar->setPosition(0, false);
    AssigneryApp* application = getAssigneryApp();
    if (Model* model = manager != nullptr ? manager->getSelectedModel() : nullptr) {
        if (inspectorHeader)
            inspectorHeader->midiInOut->setActive(model->showsMidiActivity());
        if (ControllerWidget* shown = shownControllerWidget()) {
            // The hook runs after the picture's own layout, when its label rectangles are settled
            // and the selection frames can be placed on them.
            shown->setAfterLayoutHook([this] { onControllerLayout(false); });
            shown->requestLayout();
            if (application != nullptr)
                application->labelsAvailable = shown->supportsShowAllLabels();
        } else if (application != nullptr) {
            application->labelsAvailable = false;
        }
        refreshTemplateOptions();
        showFactoryTemplateCount();
        model->templateChanged(false);
    }
    // Three jobs are left for later: fitWindowToController consumes the fit, the first layout of
    // the picture or the timer consumes the selection refresh, and onTimer consumes the scroll bar
    // check. The timer covers a picture that is not there yet.
    fitPending = true;
    assignmentRefreshPending = true;
    scrollBarCheckPending = true;
    requestLayout();
    startTimer(kTimerTicks);
}

void MainWidget::onControllerLayout(bool force) {
    if (shownControllerWidget() == nullptr)
        return;
    if (assignmentRefreshPending || force) {
        // Cleared before the refresh, so that a layout pass set off by it does not start the same
        // work again.
        assignmentRefreshPending = false;
        refreshAssignmentSelection(true);
    }
    if (controllerScrollBarShown())
        placeControllerScrollBar();
}

void MainWidget::onSectionChanged(bool keepSelection) {
    // The selection is refreshed below at once, and again after the picture's next layout, since
    // the labels that the frames surround may move in it.
    assignmentRefreshPending = true;
    refreshTemplateOptions();
    rebuildPageSetPanels(keepSelection);
    refreshAssignmentSelection(false);
    refreshControllerWidget();
    requestLayout();
}

// Brings each view in line with the model, the lists first and the picture last. Unlike
// onSectionChanged it neither arms a refresh after layout nor asks for a layout itself.
void MainWidget::refreshAll(bool keepSelection) {
    syncTemplateListSelection(keepSelection);
    rebuildPageSetPanels(keepSelection);
    showTemplateProperties();
    refreshAssignmentSelection(false);
    refreshControllerWidget();
}

void MainWidget::refreshControllerWidget() {
    if (ControllerWidget* picture = shownControllerWidget())
        picture->refresh();
}

// With keepPanel true only the frames and marks in the picture follow the selection; with false
// the assignment panel is refreshed as well. Without a selected model the name list is empty,
// which clears the frames.
void MainWidget::refreshAssignmentSelection(bool keepPanel) {
    std::vector<std::string> names;
    ControllerManager* manager = ControllerManager::existingInstance();
    if (Model* model = manager != nullptr ? manager->getSelectedModel() : nullptr) {
        const std::uint64_t count = model->getSelectionCount();
        for (std::uint64_t n = 0; n < count; ++n) {
            if (const QHL2::Assignment* assignment = model->getSelectedAssignment(std::uint32_t(n), 0))
                names.push_back(assignment->id);
        }
    }
    showSelection(names);
    if (!keepPanel && midiAssignmentPanel)
        midiAssignmentPanel->refresh();
}

void MainWidget::onSelectionContentUpdated(SelectionContentUpdateScope scope) {
    // The panel hears of the update in any case, before the checks below can end the method for
    // lack of a model or picture.
    if (midiAssignmentPanel)
        midiAssignmentPanel->onSelectionContentUpdated(static_cast<std::uint8_t>(scope));
    ControllerManager* manager = ControllerManager::existingInstance();
    Model* model = manager != nullptr ? manager->getSelectedModel() : nullptr;
    ControllerWidget* picture = shownControllerWidget();
    // The labels in the picture are changed only while the editing target is 0; for another target
    // the panel alone is updated.
    if (model == nullptr || picture == nullptr || model->getEditingTarget() != 0)
        return;
    // The picture's labels follow renames of the selected controls.
    for (std::uint64_t n = 0; n < model->getSelectionCount(); ++n) {
        const QHL2::Assignment* assignment = model->getSelectedAssignment(std::uint32_t(n), 0);
        if (assignment == nullptr)
            continue;
        if (const auto widget = picture->findAssignableWidget(assignment->id)) {
            std::string name;
            assignment->getName(name);
            widget->setLabelText(name);
        }
    }
}

// This and the other short methods down to fillShiftModeMenu pass the call to m_lists. It is null
// until buildTemplatesBar has run, and calls before that do nothing.
void MainWidget::syncTemplateListSelection(bool guarded) {
    if (m_lists)
        m_lists->syncTemplateListSelection(guarded);
}

void MainWidget::refreshTemplateOptions() {
    ControllerManager* manager = ControllerManager::existingInstance();
    Model* model = manager != nullptr ? manager->getSelectedModel() : nullptr;
    if (model == nullptr || !tabButtons[kPagesTab])
        return;
    // The first page set decides for the whole tab. If it is not visible, the pages tab is
    // disabled, and an editor showing that tab moves to the templates so that it does not stay on
    // a page whose button is disabled.
    const bool pagesVisible = model->isPageSetVisible(0);
    tabButtons[kPagesTab]->setEnabled(pagesVisible);
    if (!pagesVisible && currentTab() == kPagesTab)
        showTab(kTemplatesTab);
    if (inspectorTabs)
        inspectorTabs->requestLayout();
    if (m_lists)
        m_lists->refreshTemplateOptions();
}

void MainWidget::showTemplateProperties() {
    if (m_lists)
        m_lists->showTemplateProperties();
}

void MainWidget::rebuildPageSetPanels(bool keepSelection) {
    if (m_lists)
        m_lists->rebuildPageSetPanels(keepSelection);
}

void MainWidget::showFactoryTemplateCount() {
    if (m_lists)
        m_lists->showFactoryTemplateCount();
}

void MainWidget::setupPageRow(PageList& list, ListBar& row, std::uint64_t index) {
    if (m_lists)
        m_lists->setupPageRow(list, row, index);
}

void MainWidget::refreshPageSetPanel(std::uint32_t pageSet, bool guarded) {
    if (m_lists)
        m_lists->refreshPageSetPanel(pageSet, guarded);
}

void MainWidget::refreshPageSet(std::uint32_t pageSet, bool guarded, bool keepMarks) {
    if (m_lists)
        m_lists->refreshPageSet(pageSet, guarded, keepMarks);
}

void MainWidget::dropPageRow(UIA::DragDropReceiveEventData* drop, std::int32_t draggedRow, PageList& list) {
    if (m_lists)
        m_lists->dropPageRow(drop, draggedRow, list);
}

void MainWidget::fillPageEditMenu(QWL::ButtonMenu& menu, std::uint32_t pageSet) {
    if (m_lists)
        m_lists->fillPageEditMenu(menu, pageSet);
}

void MainWidget::fillShiftModeMenu(QWL::ButtonMenu& menu, std::uint32_t pageSet) {
    if (m_lists)
        m_lists->fillShiftModeMenu(menu, pageSet);
}

void MainWidget::showSelection(const std::vector<std::string>& controlNames) {
    ControllerWidget* picture = shownControllerWidget();
    if (picture == nullptr)
        return;
    // The frames form a pool that grows on demand and is reused. Hiding them all first means that
    // after a selection of five, a selection of two leaves the frames at 2, 3 and 4 hidden.
    for (const auto& frame : selectionFrames)
        frame->setVisible(false);
    if (picture->isVisible()) {
        picture->clearSelectedMarks();
        for (std::size_t i = 0; i < controlNames.size(); ++i) {
            const std::string& name = controlNames[i];
            // The index passes the end of the pool by at most one, because each round adds the
            // frame it lacks before any continue. So selectionFrames[i] below always exists.
            if (i == selectionFrames.size()) {
                auto frame = std::make_shared<QWL::Label>();
                frame->initLabel("", "SubPanel");
                frame->setVisible(false);
                frame->setEnabled(false);
                // Placed by its own position: the container may be a bar, which would otherwise line the frame up
                // after its other children.
                frame->setFreePosition(true);
                // Frames follow the label rectangles, however small.
                frame->setMinimumSize({0, 0});
                frame->setPosition({100, 100});
                frame->setSize({200, 200});
                selectionFrames.push_back(std::move(frame));
            }
            const std::shared_ptr<QWL::Label>& frame = selectionFrames[i];
            // The frame may still hang in the layer of another control or of an earlier picture,
            // so it is detached before it gets its new parent. If no layer is found it stays
            // detached and hidden.
            frame->removeFromParent();
            const std::shared_ptr<QWL::Widget> layer = picture->getContainerFor(name);
            if (!layer)
                continue;
            layer->addChild(frame, "SelectionWidget");
            // Above the picture's panels, which paint their faces over whatever lies behind them: the frame draws
            // only its edge round the label, and as a disabled widget it takes no pointer input from the controls.
            frame->bringToFront();
            // Three outcomes: framesSelection gives a frame alone, framesMarkedSelection gives a
            // frame and a mark, and with neither true the control is only marked.
            const bool frames = picture->framesSelection(name);
            if (frames || picture->framesMarkedSelection(name)) {
                const QWL::Rect rect = picture->getControlLabelRect(name);
                // The frame stands out by the same growth on each side. With a growth of 2, a
                // label from 10 to 50 gets a frame at 8 with a width of 44.
                frame->setPosition({rect.left - kSelectionFrameGrowth, rect.top - kSelectionFrameGrowth});
                frame->setSize({rect.right - rect.left + 2 * kSelectionFrameGrowth,
                                rect.bottom - rect.top + 2 * kSelectionFrameGrowth});
                frame->setProperty(controlNameProperty(), name);
                frame->setVisible(true);
            }
            if (!frames)
                picture->markSelected(name);
        }
    }
    if (!showLabelsBar)
        return;
    // Repeated on each selection change, because the marks and frames above belong to whichever
    // picture is shown now, and that picture may differ in its support for labels.
    const bool supported = picture->supportsShowAllLabels();
    showLabelsBar->setActive(supported);
    if (supported) {
        const AssigneryApp* application = getAssigneryApp();
        const bool showAll = application == nullptr || application->showAllLabels;
        picture->showAllLabels(showAll);
        if (showLabelsSwitcher)
            showLabelsSwitcher->setIndex(showAll ? 1 : 0, false);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Fitting and scrolling

void MainWidget::fitWindowToController() {
    // Runs in every layout pass. The picture is measured only when a fit is pending, but panel
    // width, window size and scroll bars are worked out each time from the stored
    // m_pictureBreadth.
    if (isShown(controllerPanel.get()) && m_owner != nullptr && m_owner->nativeHandle() != 0) {
        ControllerWidget* picture = shownControllerWidget();
        if (fitPending && picture != nullptr) {
            fitPending = false;
            // The style is applied first, since the size read below comes from it.
            picture->applyStyle();
            // A picture that the sheet gives no size (a skin without the family's rules) leaves the stack as it is,
            // and the panel at its least breadth.
            m_pictureBreadth = 0;
            // m_pictureBreadth was just set to 0 and stays so for a picture without a size;
            // centreControllerPicture and pictureWiderThanPanel then treat it as not wider than
            // its place.
            if (picture->getSize().width > 0 && picture->getSize().height > 0) {
                const QWL::Margins& outer = picture->getOuterMargin();
                const QWL::Margins& margin = controllerStack->getMargin();
                m_pictureBreadth = picture->getSize().width + outer.left + outer.right;
                // The stack's side margins are the centring's (centreControllerPicture).
                controllerStack->setSize({m_pictureBreadth, picture->getSize().height + outer.top + outer.bottom +
                                                                margin.top + margin.bottom});
                // The panel's length follows the stack; its breadth is the fit's (below).
                controllerPanel->setLengthFromChildren();
                // The panel takes its new size in the next pass, whose after-layout step fits the window to it.
                controllerPanel->requestLayout();
            }
        }
        const UIA::MonitorRect work = workAreaOfForegroundMonitor();
        // The client and frame sizes are both needed: their difference in height is what the
        // window's border and title take from the work area.
        const UIA::WindowSize client = m_owner->size(UIA::kRectClient);
        const UIA::WindowSize outer = m_owner->size(UIA::kRectFrame);
        // On a monitor narrower than the minimum the minimum wins, so the window may then be wider
        // than the work area.
        const std::int32_t workWidth = std::max(work.right - work.left, kMinimumClientWidth);
        // The window is as wide as the picture and the inspector's least breadth need, at least 1266 pixels and at
        // most the work area; the panel takes what the inspector leaves.
        const std::int32_t chrome = getMargin().left + getMargin().right + getSpacing();
        const std::int32_t inspectorLeast = inspectorPanel ? inspectorPanel->getMinimumSize().width : 0;
        const std::int32_t panelLeast = controllerPanel->getMinimumSize().width;
        const std::int32_t wanted = std::max(panelLeast, m_pictureBreadth);
        // With chrome 20, a picture of 1400 and an inspector of 300, the sum is 1720, which a work
        // area of 1920 can hold. On one of 1600 the width is cut to 1600.
        const std::int32_t width = std::min(std::max(kMinimumClientWidth, chrome + wanted + inspectorLeast), workWidth);
        // In the same example the panel gets 1400 in the wide case and 1600 - 20 - 300 = 1280 in
        // the narrow one, where the picture then needs its horizontal bar. The panel's own least
        // width is kept even if the inspector has to give way.
        const std::int32_t panelWidth = std::max(panelLeast, std::min(wanted, width - chrome - inspectorLeast));
        // Set before pictureWiderThanPanel is asked below, since that compares the picture with
        // the panel's current width.
        controllerPanel->setWidth(panelWidth);
        // A picture wider than the panel has its horizontal scroll bar below it.
        const std::int32_t acrossBar =
            pictureWiderThanPanel() && controllerScrollBar ? controllerScrollBar->getSize().width : 0;
        // The window is as high as its content but no higher than the work area less the frame.
        // With a work area of 1040, a frame taking 39 and content of 1100 the client height is
        // 1001, and the vertical bar makes up for the rest.
        const std::int32_t height =
            std::min(work.bottom - work.top - (outer.height - client.height),
                     controllerPanel->getSize().height + acrossBar + getMargin().top + getMargin().bottom);
        m_owner->setSize({width, height}, UIA::kRectClient);
        updateControllerScrollBar(height);
    }
    // Done even when the fit above was skipped, so the picture and the label switch follow each
    // layout pass.
    centreControllerPicture();
    placeShowLabelsBar();
}

void MainWidget::placeShowLabelsBar() {
    if (!showLabelsBar || !controllerPanel || !header)
        return;
    // At the right end of the device header, in the room its buttons leave, so that it covers no part of any
    // device picture, however wide, and stays in view while a tall picture scrolls.
    const QWL::Point& panelAt = controllerPanel->getPosition();
    const QWL::Point& headerAt = header->getPosition();
    const QWL::Size& headerSize = header->getSize();
    const QWL::Size& barSize = showLabelsBar->getSize();
    // The header's position is relative to the panel while this bar is a child of the main widget,
    // so both offsets are added. A bar 24 high in a header 48 high starts 12 below the header's
    // top.
    showLabelsBar->setPosition({panelAt.x + headerAt.x + headerSize.width - header->getMargin().right - barSize.width,
                                panelAt.y + headerAt.y + (headerSize.height - barSize.height) / 2});
}

void MainWidget::centreControllerPicture() {
    if (!controllerStack || shownControllerWidget() == nullptr)
        return;
    // The stack's side margins take the room the picture leaves, half on each side; a picture wider than the
    // stack, or one without a size of its own, starts at its left edge.
    const QWL::Margins& margin = controllerStack->getMargin();
    const std::int32_t room =
        m_pictureBreadth > 0 ? std::max(0, controllerStack->getSize().width - m_pictureBreadth) : 0;
    // The right side takes the remainder, so an odd room is used up exactly: 101 becomes 50 and
    // 51.
    const std::int32_t left = room / 2;
    // This runs after every layout, so a new pass is requested only when the margins change; an
    // unconditional request would keep the layout going without end.
    if (margin.left != left || margin.right != room - left) {
        controllerStack->setMargin(left, margin.top, room - left, margin.bottom);
        controllerStack->requestLayout();
    }
}

bool MainWidget::pictureWiderThanPanel() const {
    if (!controllerPanel || shownControllerWidget() == nullptr)
        return false;
    // Measured against the inside of the panel, without its side margins. A picture that just fits
    // is not wider.
    const QWL::Margins& margin = controllerPanel->getMargin();
    return m_pictureBreadth > controllerPanel->getSize().width - margin.left - margin.right;
}

void MainWidget::updateControllerScrollBar(std::int32_t availableHeight) {
    ControllerWidget* picture = shownControllerWidget();
    if (m_owner == nullptr || m_owner->nativeHandle() == 0 || availableHeight <= 0 || picture == nullptr ||
        !controllerScrollBar || !controllerHorizontalScrollBar)
        return;
    const QWL::Margins& outer = picture->getOuterMargin();
    std::int32_t pictureHeight = 0;
    // The style's image is the first choice for the height, then the style's height value, then
    // the widget's present size. The outer margins are added in each case.
    if (UIA::Picture* image = picture->getStylePicture("picture", nullptr)) {
        pictureHeight = image->height() + outer.top + outer.bottom;
    } else {
        // Without a style height the picture's own height counts (the controller panel's would count the header
        // twice, and every picture would scroll).
        const std::int32_t styled = picture->getStyleInt("height", 0);
        pictureHeight = (styled < 1 ? picture->getSize().height : styled) + outer.top + outer.bottom;
    }
    const std::int32_t headerHeight = header ? header->getSize().height : 0;
    // The horizontal bar lies along the foot of what the window shows: the picture's foot is in view above it.
    const bool across = pictureWiderThanPanel();
    // Both bars share one thickness, so the vertical bar's width stands for the height of the
    // horizontal one, as in placeControllerScrollBar.
    const std::int32_t acrossBar = across ? controllerScrollBar->getSize().width : 0;
    // With 900 pixels available, a header of 60, a picture of 860 and margins of 10 and 10, the
    // need is 940 and the vertical bar appears. An exact fit needs none. The thickness of the
    // horizontal bar counts, so it can be what makes the vertical one necessary.
    const bool down = availableHeight < headerHeight + pictureHeight + acrossBar + getMargin().bottom + getMargin().top;
    std::vector<QWL::Scrollbar*> shown;
    for (auto [bar, needed] :
         {std::pair{controllerScrollBar.get(), down}, {controllerHorizontalScrollBar.get(), across}})
        if (needed != bar->isActive()) {
            bar->setActive(needed);
            if (needed)
                shown.push_back(bar);
        }
    // The ranges are set here, before the new bars are moved to 0, so the move works on the
    // current range.
    placeControllerScrollBar();
    for (QWL::Scrollbar* bar : shown) {
        bar->markStyleDirty();
        bar->setPosition(0, true);
    }
}

QWL::Rect MainWidget::shownStackArea() const {
    // In the main widget's coordinates, which start inside its margins (the bars are its children, the stack the
    // controller panel's): from the stack's top left to the stack's or the panel's inner right edge, whichever is
    // nearer, and down to the foot of the client area less the margins below the stack.
    const QWL::Point& panelAt = controllerPanel->getPosition();
    const QWL::Point& stackAt = controllerStack->getPosition();
    const QWL::Size& stackSize = controllerStack->getSize();
    const UIA::WindowSize client = m_owner->size(UIA::kRectClient);
    const std::int32_t left = panelAt.x + stackAt.x;
    const std::int32_t top = panelAt.y + stackAt.y;
    const std::int32_t right = std::min(left + stackSize.width, panelAt.x + controllerPanel->getSize().width -
                                                                    controllerPanel->getMargin().right);
    const std::int32_t foot =
        client.height - getMargin().top - getMargin().bottom - controllerPanel->getMargin().bottom;
    // The lower bounds keep the rectangle from turning inside out when the window is too small to
    // show any of the stack; its width or height is then 0.
    return {left, top, std::max(left, right), std::max(top, foot)};
}

void MainWidget::placeControllerScrollBar() {
    if (!controllerStack || !controllerPanel || !controllerHorizontalScrollBar || m_owner == nullptr ||
        m_owner->nativeHandle() == 0)
        return;
    const bool down = isShown(controllerScrollBar.get());
    const bool across = isShown(controllerHorizontalScrollBar.get());
    // Positions and ranges of hidden bars are left alone; updateControllerScrollBar calls this
    // again when one appears.
    if (!down && !across)
        return;
    // Down the right edge of the part of the stack the window shows, and along its foot, each short of the other;
    // each bar's range is the stack's whole extent and its page its own length, so that its end shows the
    // picture's foot or right edge beside the other bar.
    const QWL::Rect area = shownStackArea();
    const std::int32_t breadth = controllerScrollBar->getSize().width;
    const bool picture = shownControllerWidget() != nullptr;
    if (down) {
        // Where both bars are shown, each gives up one thickness at the shared corner. For an area
        // from 100 to 800 and a breadth of 12 the height is 688.
        const std::int32_t height = std::max(0, area.bottom - area.top - (across ? breadth : 0));
        controllerScrollBar->setPosition(QWL::Point{area.right - breadth, area.top});
        controllerScrollBar->setSize({breadth, height});
        // With a stack 1200 high and a page of 688, the last position is 512, which brings the
        // picture's foot just above the horizontal bar.
        controllerScrollBar->setRange(picture ? controllerStack->getSize().height : 0, height);
        controllerScrollBar->bringToFront();
    }
    if (across) {
        const std::int32_t width = std::max(0, area.right - area.left - (down ? breadth : 0));
        controllerHorizontalScrollBar->setPosition(QWL::Point{area.left, area.bottom - breadth});
        // The sheet makes scroll bars 12 wide, the breadth of a vertical one; this one is as long as its place.
        controllerHorizontalScrollBar->setMinimumSize({0, breadth});
        controllerHorizontalScrollBar->setMaximumSize({width, breadth});
        controllerHorizontalScrollBar->setSize({width, breadth});
        // The range uses the picture's breadth and not the stack's width, which is the size of the
        // place and not of what scrolls in it.
        controllerHorizontalScrollBar->setRange(picture ? m_pictureBreadth : 0, width);
        controllerHorizontalScrollBar->bringToFront();
    }
}

void MainWidget::onControllerScroll() {
    if (!controllerStack)
        return;
    // A hidden bar counts as 0, so the picture returns to its edge on an axis that no longer
    // scrolls, whatever position the bar still holds.
    const std::int32_t x =
        isShown(controllerHorizontalScrollBar.get()) ? controllerHorizontalScrollBar->getPosition() : 0;
    const std::int32_t y = isShown(controllerScrollBar.get()) ? controllerScrollBar->getPosition() : 0;
    controllerStack->setReservedSpace(-x, -y);
}

// ---------------------------------------------------------------------------------------------------------------
// Widget slots

void MainWidget::onWheel(UIA::MouseWheelEventData* data) {
    // The pointer comes from the pane of the page list, so without that viewport the event goes
    // straight to the bar's own handling at the end.
    const auto viewport = pageViewport.lock();
    QWL::Pane* pane = viewport ? viewport->getPane() : nullptr;
    if (shownControllerWidget() != nullptr && pane != nullptr) {
        const QWL::Point& pointer = pane->getLastPointer();
        auto inside = [&pointer](const QWL::Widget& widget) {
            const QWL::Rect& rect = widget.getClipRect();
            // Left and top edges count as inside, right and bottom ones do not, so a pointer on a
            // shared edge belongs to one widget only. The clip rectangle limits the test to the
            // part on view.
            return pointer.x >= rect.left && pointer.x < rect.right && pointer.y >= rect.top && pointer.y < rect.bottom;
        };
        // Over the part of the picture the window shows, the wheel scrolls it down, and with Shift across.
        if (data != nullptr && controllerStack && controllerStack->isVisible() && inside(*controllerStack)) {
            // An event without a vertical part goes to the horizontal bar.
            QWL::Scrollbar* bar = data->vertical == 0 ? controllerHorizontalScrollBar.get() : controllerScrollBar.get();
            if (isShown(bar)) {
                bar->onWheel(data);
                return;
            }
            // A sideways turn over a picture that scrolls only vertically ends here; it must not
            // reach the handling further down.
            if (isShown(controllerScrollBar.get()))
                return;
        }
        const auto bar = pageScrollBar.lock();
        if (viewport->isVisible() && isShown(bar.get()) && inside(*viewport)) {
            bar->onWheel(data);
            return;
        }
    }
    Bar::onWheel(data);
}

void MainWidget::onTimer() {
    // Armed when a controller is shown (refreshControllerWidget); it checks every kTimerTicks until the controller's
    // widget is there, then rests, so that an idle editor has no widget timer running.
    if (!scrollBarCheckPending)
        return;
    if (shownControllerWidget() != nullptr) {
        // The refresh is done now, so the picture's next layout need not do it again.
        assignmentRefreshPending = false;
        refreshAssignmentSelection(true);
        if (controllerScrollBarShown())
            placeControllerScrollBar();
        scrollBarCheckPending = false;
        return;
    }
    // onSelectedControllerChanged starts the first wait, and each pass without a picture starts
    // the next. The pending flag stays set until a picture is found.
    startTimer(kTimerTicks);
}

void MainWidget::afterLayout() {
    // The base class goes first; the steps below read sizes and positions that its layout has
    // settled.
    Bar::afterLayout();
    if (m_owner == nullptr || m_owner->nativeHandle() == 0 || !controllerPanel)
        return;
    if (isShown(aboutPanel.get()) && !aboutPanel->getChildren().empty()) {
        const QWL::Widget& first = *aboutPanel->getChildren().front();
        const QWL::Size& panel = aboutPanel->getSize();
        const QWL::Size& child = first.getSize();
        const QWL::Margins& outer = first.getOuterMargin();
        const std::int32_t left = (panel.width - child.width) / 2;
        const std::int32_t top = (panel.height - child.height) / 2;
        // The right and bottom margins take what is left after the child and its outer margins.
        // With a panel 1000 wide, a child of 400 and outer margins of 5 and 5, the left margin is
        // 300 and the right one 290.
        aboutPanel->setMargin(left, top, panel.width - child.width - left - outer.left - outer.right,
                              panel.height - child.height - top - outer.top - outer.bottom);
        aboutPanel->requestLayout();
    }
    fitWindowToController();
    if (isShown(templatesFactoryIndicator.get()) && templatesBar && templatesMenuPanel && templateFactoryMenu) {
        const QWL::Widget& indicator = *templatesFactoryIndicator;
        const QWL::Margins& outer = indicator.getOuterMargin();
        const QWL::Margins& padding = templatesBar->getMargin();
        // The positions of bar, menu panel and menu are each relative to their parent, so they are
        // summed. Subtracting half the indicator's width puts its centre near the menu's right
        // edge, and y does the same for the top edge.
        const std::int32_t x = templatesBar->getPosition().x + templatesMenuPanel->getPosition().x +
                               templateFactoryMenu->getPosition().x + templateFactoryMenu->getSize().width +
                               (padding.left + padding.right) / 2 + outer.left + outer.right -
                               indicator.getSize().width / 2;
        const std::int32_t y = templatesBar->getPosition().y + templatesMenuPanel->getPosition().y +
                               templateFactoryMenu->getPosition().y + outer.top + outer.bottom -
                               indicator.getSize().height / 2;
        templatesFactoryIndicator->setPosition(QWL::Point{x, y});
    }
    // Comes after the layout because it compares the heights of the page panels with the height of
    // the viewport.
    updateScrollBar();
    if (errorOverlay) {
        errorOverlay->setPosition(QWL::Point{0, 0});
        // The overlay is free-positioned and does not follow the window by itself, so it is
        // stretched again on each pass and its content centred: 400 wide content in 1000 starts at
        // 300.
        errorOverlay->setSize(getSize());
        if (!errorOverlay->getChildren().empty()) {
            QWL::Widget& content = *errorOverlay->getChildren().front();
            const QWL::Size& size = errorOverlay->getSize();
            content.setPosition(
                QWL::Point{(size.width - content.getSize().width) / 2, (size.height - content.getSize().height) / 2});
        }
    }
}

} // namespace OV
