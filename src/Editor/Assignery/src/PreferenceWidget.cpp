/*
 * Builds the preferences page and keeps it in step with the connected devices. A tab stack holds
 * the General page as child 0 and the device page as child 1; the device page holds a second stack
 * with one panel for each controller that supplies one. Tab button 0 is General and button i + 1
 * belongs to controller i, while m_pageOfController translates a controller index into a panel
 * index. Connection changes show or hide tabs and may switch the page. After a layout the panel's
 * content height is measured, which sizes the device stack and decides whether the scroll bar
 * appears.
 */
#include "OV/Assignery/PreferenceWidget.h"

#include "OV/Assignery/AssigneryApp.h"
#include "OV/Assignery/AssigneryWindow.h"
#include "OV/Assignery/EditorDocuments.h"
#include "OV/DevicePictures/LinkLabel.h"
#include "OV/DevicePictures/PreferencePanel.h"
#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/EditorController.h"
#include "OV/Editor/Model.h"
#include "OV/QHL2/TemplateProperties.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Dialog.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Scrollbar.h"
#include "OV/QWL/Stack.h"
#include "OV/QWL/Switcher.h"

#include <algorithm>

namespace OV {

namespace {

constexpr const char* kUserDataInfos[] = {
    "This product can track and send information about how you use", "it to help improve our products.",
    "This pseudonymized data is collected according to our Privacy", "Policy and will not affect performance."};
// The dialog's result when "OK" ended it.
constexpr std::int32_t kOkResult = 1;

// The name is interned once, on the first call, and the same object is returned from then on.
const GP::InternedString& topButtonProperty() {
    static const GP::InternedString name = GP::InternedString::fromString("isTopButton");
    return name;
}

std::shared_ptr<QWL::Label> addLabel(QWL::Widget& parent, const std::string& id, const std::string& text) {
    auto label = std::make_shared<QWL::Label>();
    parent.addChild(label, id);
    label->initLabel(text, nullptr);
    return label;
}

// The slot is the application's handler for the new index; its result tells whether the value was
// put in force. Without an application the switch starts off at the callers below and later
// changes go nowhere.
std::shared_ptr<QWL::Switcher> addSwitch(QWL::Widget& parent, const std::string& id, const std::string& text, bool on,
                                         bool (AssigneryApp::*slot)(std::int32_t)) {
    auto switcher = std::make_shared<QWL::Switcher>();
    parent.addChild(switcher, id);
    switcher->initSwitcher(text, 0, 2, nullptr);
    switcher->setIndex(on ? 1 : 0, false);
    // A value that could not be put in force (not stored) goes back on the switch: it shows what is in force.
    switcher->valueChanged.connect([slot, weak = std::weak_ptr<QWL::Switcher>(switcher)](int index) {
        AssigneryApp* application = getAssigneryApp();
        if (application == nullptr || (application->*slot)(index))
            return;
        // There are two positions, so the previous one is the other one: a refused 1 goes back to
        // 0 and a refused 0 to 1.
        if (const auto shown = weak.lock())
            shown->setIndex(index > 0 ? 0 : 1, false);
    });
    return switcher;
}

// A null widget counts as not shown, so callers can pass members that may not be built yet.
bool isShown(const QWL::Widget* widget) {
    return widget != nullptr && widget->isActive() && widget->isVisible();
}

// A family never built has no device.
bool isModelConnected(IController& controller) {
    Model* model = controller.builtModel();
    return model != nullptr && model->isConnected();
}

// Null when there is no application, no main window or no open preferences page; the static entry
// points below then do nothing.
PreferenceWidget* openPreferences() {
    AssigneryApp* application = getAssigneryApp();
    AssigneryWindow* window = application != nullptr ? application->mainWindow() : nullptr;
    return window != nullptr ? window->preferencesWidget() : nullptr;
}

} // namespace

// Without a registry the application's controller manager is used, and that may be null too, which
// leaves General as the only tab. The device page is built before the tab buttons, so the refresh
// at the end of buildDevicePanels() finds no buttons and cannot switch pages yet.
PreferenceWidget::PreferenceWidget(QWL::Dialog& dialog, ControllerManager* registry)
    : m_dialog(dialog), m_registry(registry != nullptr ? registry : AssigneryApp::controllerManager()) {
    initBar(QWL::kDirectionTopToBottom, "Preferences");
    addLabel(*this, "Header", "Preferences");

    auto tabSection = std::make_shared<QWL::Bar>();
    addChild(tabSection, "TabSection");
    tabSection->initBar(QWL::kDirectionRightToLeft, nullptr);
    m_tabStack = std::make_shared<QWL::Stack>();
    tabSection->addChild(m_tabStack, "TabStack");
    m_tabStack->initPanel(nullptr);
    m_tabStack->addChild(buildGeneralPage(), "GeneralPrefs");
    m_tabStack->addChild(buildDevicePage(), "ControllerPrefs");
    auto tabButtons = std::make_shared<QWL::Bar>();
    tabSection->addChild(tabButtons, "TabButtons");
    tabButtons->initBar(QWL::kDirectionTopToBottom, nullptr);

    auto addTab = [&](const std::string& text, bool top) {
        auto button = std::make_shared<QWL::Button>();
        tabButtons->addChild(button, "Button");
        button->initTextPanel(text, nullptr);
        // Taken before push_back, this is the button's own index in m_tabButtons; the click
        // handler copies it, as the local is gone by then.
        const std::size_t n = m_tabButtons.size();
        button->clicked.connect([this, n](QWL::Button::tSignalData*) { selectDeviceButton(n); });
        button->setProperty(topButtonProperty(), top ? "true" : "false");
        m_tabButtons.push_back(button);
        return button;
    };
    addTab("General", true);
    const std::size_t count = m_registry != nullptr ? m_registry->getControllerCount() : 0;
    for (std::size_t i = 0; i < count; ++i) {
        IController& controller = *m_registry->getController(i);
        // A controller without a device still gets a button, only an inactive one. Leaving it out
        // would shift the later buttons and break the rule that controller i has button i + 1.
        addTab(controller.getName(), false)->setActive(isModelConnected(controller));
    }
    tabSection->setFlexChild(m_tabStack.get());

    auto bottom = std::make_shared<QWL::Bar>();
    addChild(bottom, "Bottom");
    bottom->initBar(QWL::kDirectionRightToLeft, nullptr);
    auto ok = std::make_shared<QWL::Button>();
    bottom->addChild(ok, "OK");
    ok->initTextPanel("OK", nullptr);
    ok->clicked.connect([this](QWL::Button::tSignalData*) {
        m_dialog.result = kOkResult;
        m_dialog.end();
    });

    // The bar is a child of this widget and not of the device page, so placeScrollBar() has to
    // position it by hand. It stays inactive until updateScrollBar() finds a panel that is too
    // high.
    m_scrollBar = std::make_shared<QWL::Scrollbar>();
    addChild(m_scrollBar, "ControllerScrollBar");
    m_scrollBar->initScrollbar(false, 100, 0, nullptr);
    m_scrollBar->setFreePosition(true);
    m_scrollBar->setStep(kScrollStep);
    m_scrollBar->setActive(false);
    m_scrollBar->setHideWhenFull(false);
    m_scrollBar->setDormantWhenFull(false);
    m_scrollBar->setShowButtons(false);
    m_scrollBar->positionChanged.connect([this](std::int32_t position) { onScroll(position); });

    setFlexChild(tabSection.get());
    showFirstPage();
}

PreferenceWidget::~PreferenceWidget() = default;

std::shared_ptr<QWL::Bar> PreferenceWidget::buildGeneralPage() {
    AssigneryApp* application = getAssigneryApp();
    auto page = std::make_shared<QWL::Bar>();
    page->initBar(QWL::kDirectionTopToBottom, nullptr);
    addLabel(*page, "GlobalHeading", "Global Editor Options");
    addSwitch(*page, "SelectByHW", "Touch Select", application != nullptr && application->isSelectByHardware(),
              &AssigneryApp::onSelectByHardwarePreference);
    addSwitch(*page, "WrapMode", "Wrap Template and Page Lists",
              application != nullptr && application->isWrapTemplateAndPageLists(),
              &AssigneryApp::onWrapListsPreference);
    addLabel(*page, "GlobalHeading", "Usage Data Tracking");
    for (const char* line : kUserDataInfos)
        addLabel(*page, "UserDataInfos", line);
    // "Read more..." opens the help article on usage data tracking in the user's support language; the link keeps
    // the row's size instead of fitting itself to its text.
    auto link = std::make_shared<LinkLabel>();
    page->addChild(link, "OverlayLink");
    link->setLink(usageTrackingArticleAddress());
    link->setText("Read more...");
    link->autoSize = false;
    addSwitch(*page, "WrapMode", "Allow usage data tracking",
              application != nullptr && application->isUsageTrackingActive(), &AssigneryApp::onUsageTrackingPreference);
    return page;
}

std::string PreferenceWidget::usageTrackingArticleAddress() {
    return kHelpCentreAddress + supportLocale() + kUsageTrackingArticle;
}

// Creates m_deviceStack, which the panel methods test for null because they may run before this.
std::shared_ptr<QWL::Bar> PreferenceWidget::buildDevicePage() {
    auto page = std::make_shared<QWL::Bar>();
    page->initBar(QWL::kDirectionTopToBottom, nullptr);
    m_deviceStack = std::make_shared<QWL::Stack>();
    page->addChild(m_deviceStack, "Controller");
    m_deviceStack->initPanel(nullptr);
    buildDevicePanels(true);
    return page;
}

// Only addPanels == true creates panels, fills m_pageOfController and picks the current child;
// with false the existing panels stay and just the closing refresh has an effect. For three
// controllers of which the second supplies no panel, the map becomes 0, -1, 1.
void PreferenceWidget::buildDevicePanels(bool addPanels) {
    if (m_registry == nullptr || !m_deviceStack)
        return;
    IController* selected = m_registry->getSelectedController();
    std::int32_t index = 0;
    std::int32_t count = 0;
    // Every entry starts at -1, so a controller skipped below for want of a panel is already
    // marked as having no page.
    if (addPanels)
        m_pageOfController.assign(m_registry->getControllerCount(), -1);
    for (std::size_t i = 0; i < m_registry->getControllerCount(); ++i) {
        IController* controller = m_registry->getController(i);
        std::string name = controller->getDisplayName() + "PreferencePanel";
        std::erase(name, ' ');
        if (addPanels) {
            std::shared_ptr<PreferencePanel> panel = controller->createPreferencePanel();
            if (!panel)
                continue;
            panel->computeLengthFromChildren();
            m_deviceStack->addChild(panel, name);
            m_pageOfController[i] = count;
        } else if (pageOfController(i) < 0) {
            continue;
        }
        // If the selected controller has no panel, index stays 0 and the first panel becomes the
        // current one.
        if (controller == selected)
            index = count;
        ++count;
    }
    if (addPanels && count > 0)
        m_deviceStack->setCurrentWidget(m_deviceStack->getChildren()[std::size_t(index)].get());
    refreshControllerViews();
}

// -1 means no page; an index beyond the map gets the same answer, so callers need no range check
// of their own.
std::int32_t PreferenceWidget::pageOfController(std::size_t index) const {
    return index < m_pageOfController.size() ? m_pageOfController[index] : -1;
}

// The pointers are borrowed from the device stack and stay valid only while it holds the panels.
std::vector<PreferencePanel*> PreferenceWidget::devicePanels() const {
    std::vector<PreferencePanel*> panels;
    if (m_deviceStack) {
        for (const auto& child : m_deviceStack->getChildren()) {
            if (auto* panel = dynamic_cast<PreferencePanel*>(child.get()))
                panels.push_back(panel);
        }
    }
    return panels;
}

// Null when the stack is missing, has no current child, or its current child is not a
// PreferencePanel. A non-null result therefore also proves that m_deviceStack exists and its
// current index is in range.
PreferencePanel* PreferenceWidget::currentPanel() const {
    if (!m_deviceStack)
        return nullptr;
    const std::int32_t index = m_deviceStack->getCurrentIndex();
    const auto& children = m_deviceStack->getChildren();
    if (index < 0 || std::size_t(index) >= children.size())
        return nullptr;
    return dynamic_cast<PreferencePanel*>(children[std::size_t(index)].get());
}

// An n beyond the last button leaves all of them unselected.
void PreferenceWidget::selectOnlyButton(std::size_t n) {
    for (std::size_t i = 0; i < m_tabButtons.size(); ++i)
        m_tabButtons[i]->setSelected(i == n);
}

// The device stack keeps its current panel; only the outer stack turns to General, and the scroll
// bar, which serves device panels alone, is put away.
void PreferenceWidget::showFirstPage() {
    if (m_tabStack && !m_tabStack->getChildren().empty())
        m_tabStack->setCurrentWidget(m_tabStack->getChildren().front().get());
    selectOnlyButton(0);
    if (m_scrollBar && m_scrollBar->isActive())
        m_scrollBar->setActive(false);
}

// n counts tab buttons, so the controller is n - 1. With the map 0, -1, 1, button 3 shows panel 1,
// while buttons 0 and 2 show General. The check for two children protects the access to child 1
// below.
void PreferenceWidget::selectDeviceButton(std::size_t n) {
    if (n >= m_tabButtons.size() || !m_tabStack || m_tabStack->getChildren().size() < 2)
        return;
    // A controller whose family gives no panel has no page: its tab shows General.
    const std::int32_t page = n > 0 ? pageOfController(n - 1) : -1;
    if (page < 0) {
        showFirstPage();
        return;
    }
    m_tabStack->setCurrentWidget(m_tabStack->getChildren()[1].get());
    selectOnlyButton(n);
    showDevicePanel(m_tabButtons[n]->getText(), page);
    // Comes after showDevicePanel() because it measures the panel that is current now.
    updateScrollBar();
}

// The panel accepts input only while its model is focused; a panel without a model keeps its
// enabled state, but its rows are still updated.
void PreferenceWidget::refreshPanel(PreferencePanel& panel, bool withTitle) {
    if (Model* model = panel.getModel()) {
        panel.setEnabled(model->isFocused());
        panel.invalidate();
    }
    if (withTitle)
        panel.showUnitTitle();
    panel.updateRows();
}

void PreferenceWidget::showDevicePanel(const std::string& /*name*/, std::int32_t index) {
    if (!m_deviceStack || index < 0 || std::size_t(index) >= m_deviceStack->getChildren().size())
        return;
    // Clears the offset that onScroll() left behind, so the panel starts at its top.
    m_deviceStack->setReservedSpace(0, 0);
    const std::shared_ptr<QWL::Widget>& child = m_deviceStack->getChildren()[std::size_t(index)];
    m_deviceStack->setCurrentWidget(child.get());
    if (auto* panel = dynamic_cast<PreferencePanel*>(child.get())) {
        refreshPanel(*panel, false);
        panel->requestLayout();
        // Focus is taken only once this widget belongs to a pane.
        if (getPane() != nullptr)
            panel->setFocus();
    }
    // The stack takes its current child's size.
    m_deviceStack->setSize(child->getSize());
    requestLayout();
}

// The first controller whose getName() equals the name is used, and an unknown name changes
// nothing. A controller without a panel is still selected or restored, but showDevicePanel()
// ignores its page of -1.
void PreferenceWidget::selectDevicePage(const std::string& name, bool select) {
    if (m_registry == nullptr)
        return;
    for (std::size_t i = 0; i < m_registry->getControllerCount(); ++i) {
        if (m_registry->getController(i)->getName() != name)
            continue;
        if (select)
            m_registry->selectController(i);
        else
            m_registry->restoreSelectedController(name);
        showDevicePanel(name, pageOfController(i));
        return;
    }
}

void PreferenceWidget::showModelName(Model& model) {
    PreferenceWidget* page = openPreferences();
    if (page == nullptr)
        return;
    std::string name = model.getDisplayName();
    // Units count from 0 but are shown from 1: the second of two units gets " - 2", while a model
    // with a single unit keeps its plain name.
    if (model.getUnitCount() >= 2)
        name += " - " + std::to_string(std::uint64_t(model.getUnitIndex()) + 1);
    page->selectDevicePage(name, true);
    page->setAcceptsInput(true);
    page->setFocusable(true);
}

void PreferenceWidget::refreshListSelection() {
    if (PreferenceWidget* page = openPreferences())
        page->onLiveChanged(true);
}

// Showing the current panel again refreshes its rows and resets its scroll offset, so that path
// needs nothing more. The general refresh runs only while the device stack has no current child.
void PreferenceWidget::onLiveChanged(bool live) {
    if (!live)
        return;
    if (m_deviceStack && m_deviceStack->getCurrentIndex() != -1) {
        showDevicePanel({}, m_deviceStack->getCurrentIndex());
        return;
    }
    refreshControllerViews();
    invalidate();
    requestLayout();
}

// Brings the tabs in line with the connected devices. Losing any device leads back to General,
// even if another tab was open; a device that appears while no device tab is shown gets its tab
// opened. If neither applies, the current panel is refreshed in place.
void PreferenceWidget::refreshControllerViews() {
    if (!m_deviceStack || m_closing || m_registry == nullptr)
        return;
    if (m_tabButtons.size() >= 2) {
        // Must be read before the loop changes any button. If it is true, no tab can be lost in
        // this pass, so the two page switches below exclude each other.
        const bool allHidden = std::none_of(m_tabButtons.begin() + 1, m_tabButtons.end(),
                                            [](const auto& button) { return button->isActive(); });
        bool hidden = false;
        std::int64_t remembered = -1;
        const std::size_t count = std::min(m_registry->getControllerCount(), m_tabButtons.size() - 1);
        for (std::size_t d = 0; d < count; ++d) {
            const bool connected = isModelConnected(*m_registry->getController(d));
            QWL::Button& button = *m_tabButtons[d + 1];
            if (connected == button.isActive())
                continue;
            button.setActive(connected);
            // With several new devices the last one wins: if controllers 0 and 2 appear together,
            // remembered ends at 2 and button 3 is selected.
            if (connected && allHidden)
                remembered = std::int64_t(d);
            if (!connected)
                hidden = true;
        }
        if (hidden) {
            showFirstPage();
            return;
        }
        if (remembered >= 0) {
            selectDeviceButton(std::size_t(remembered) + 1);
            return;
        }
    }
    if (PreferencePanel* panel = currentPanel())
        refreshPanel(*panel, true);
}

// Only the current panel is updated, and only if the changed model belongs to the controller that
// owns it. Other panels can wait, since showDevicePanel() updates their rows when they are opened.
void PreferenceWidget::refreshPreferencePanel(Model& model, const QHL2::TemplateProperty& property) {
    if (!m_deviceStack || m_closing || m_registry == nullptr)
        return;
    PreferencePanel* panel = currentPanel();
    if (panel == nullptr)
        return;
    // Not negative here, because currentPanel() found a child, so controllers marked -1 cannot
    // match it.
    const std::int32_t page = m_deviceStack->getCurrentIndex();
    for (std::size_t i = 0; i < m_registry->getControllerCount(); ++i) {
        if (pageOfController(i) == page) {
            if (m_registry->getController(i)->builtModel() == &model)
                panel->refreshProperty(property.value, property.key);
            return;
        }
    }
}

void PreferenceWidget::onAnyCapacitiveTouch(bool touched) {
    if (PreferencePanel* panel = currentPanel())
        panel->onAnyCapacitiveTouch(touched);
}

// The lower edge of the lowest shown child plus spacing, or 0 if the panel is not shown. With
// spacing 4, a child at y 100 with height 20 and margins of 2 and 2 reaches 124, which gives 128;
// with no shown child the result is twice the spacing, 8. Sums are made in 64 bits so that large
// positions cannot overflow on the way.
std::int32_t PreferenceWidget::panelContentHeight(const PreferencePanel& panel) {
    if (!isShown(&panel))
        return 0;
    const std::int32_t spacing = panel.getSpacing();
    std::int64_t lowest = 0;
    for (const auto& child : panel.getChildren()) {
        if (!isShown(child.get()))
            continue;
        const QWL::Margins& outer = child->getOuterMargin();
        lowest = std::max<std::int64_t>(lowest, std::int64_t(child->getPosition().y) + child->getSize().height +
                                                    outer.top + outer.bottom);
    }
    return std::int32_t(spacing + std::max<std::int64_t>(spacing, lowest));
}

void PreferenceWidget::afterLayout() {
    if (isShown(m_deviceStack.get())) {
        if (PreferencePanel* panel = currentPanel()) {
            const std::int32_t height = panelContentHeight(*panel);
            // The new layout requested here can lead back to this method, so the size is touched
            // only if it differs; otherwise the layout would keep asking for another.
            if (height > 0 && height != m_deviceStack->getSize().height) {
                m_deviceStack->setSize({m_deviceStack->getSize().width, height});
                panel->restyle();
                panel->requestLayout();
            }
        }
    }
    updateScrollBar();
}

void PreferenceWidget::updateScrollBar() {
    if (!isShown(m_tabStack.get()) || !m_scrollBar)
        return;
    PreferencePanel* panel = currentPanel();
    if (panel == nullptr)
        return;
    const std::int32_t height = panelContentHeight(*panel);
    // A panel of exactly the maximum height still does without the bar.
    const bool needed = height > kMaximumPanelHeight;
    if (needed == m_scrollBar->isActive()) {
        // A bar shown before the device page was laid out moves to where the page is now.
        if (needed)
            placeScrollBar();
        return;
    }
    m_scrollBar->setActive(needed);
    if (!needed)
        return;
    // Reached only when the bar has just appeared: the panel gets its full height, the range is
    // set to match, and scrolling starts from the top.
    panel->setSize({panel->getSize().width, height});
    m_scrollBar->restyle();
    placeScrollBar();
    m_scrollBar->setRange(height, kScrollBarHeight);
    m_scrollBar->setPosition(0, true);
    m_scrollBar->bringToFront();
}

// Aligns the bar with the right edge of the tab stack and the top of the device stack. Positions
// are absolute until the origin is subtracted: tabs at 250 with width 400, a bar 12 wide with left
// margin 2 and an origin of 100 give 640 - 100 = 540. Both stacks must exist, which
// updateScrollBar() has checked.
void PreferenceWidget::placeScrollBar() {
    const QWL::Point origin = getAbsolutePosition();
    const QWL::Point tabs = m_tabStack->getAbsolutePosition();
    const std::int32_t x =
        tabs.x + m_tabStack->getSize().width - m_scrollBar->getSize().width + m_scrollBar->getOuterMargin().left;
    const std::int32_t y = m_deviceStack->getAbsolutePosition().y;
    // The scroll bar's own getPosition and setPosition are its slider's.
    QWL::Widget& bar = *m_scrollBar;
    const QWL::Point place{x - origin.x, y - origin.y};
    if (bar.getPosition().x != place.x || bar.getPosition().y != place.y)
        bar.setPosition(place);
    if (m_scrollBar->getSize().height != kScrollBarHeight)
        m_scrollBar->setSize({m_scrollBar->getSize().width, kScrollBarHeight});
}

// The offset is negative so that the panel moves up as the bar moves down: position 30 reserves
// -30.
void PreferenceWidget::onScroll(std::int32_t position) {
    if (!isShown(m_scrollBar.get()) || !m_deviceStack)
        return;
    m_deviceStack->setReservedSpace(0, -position);
    if (PreferencePanel* panel = currentPanel())
        panel->requestLayout();
}

// One wheel notch is 120 units, so a delta of -240 scrolls two steps down.
void PreferenceWidget::onWheel(UIA::MouseWheelEventData* data) {
    // A notch down (a negative delta) scrolls one step down.
    if (isShown(m_scrollBar.get()) && data != nullptr)
        m_scrollBar->scrollBy(-data->delta / 120);
}

} // namespace OV
