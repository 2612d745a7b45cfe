// The templates bar and the page-set panels of TemplatesAndPages: building them, the template property rows, the
// factory templates menu with its badge, and showing and refreshing the four page sets.

#include "OV/Assignery/TemplatesAndPages.h"

#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/Model.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/GP/Localizer.h"
#include "OV/QHL2/TemplateProperties.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/Switcher.h"
#include "OV/UIA/DragDrop.h"

#include <cstdio>

namespace OV {

namespace {

using QHL2::PropertyKey::HandleTransport;
using QHL2::PropertyKey::MidiPort;
using QHL2::PropertyKey::ShiftMode;
using QHL2::PropertyKey::VelocityCurve;

// Looks up the English text as the key and returns a reference to the localizer's string, so no
// copy is made here. Captions in the helpers below and in the menus pass through it.
const std::string& tr(const char* english) {
    return GP::applicationStrings().translate(english);
}

// Creates a default-constructed widget and parents it under the given id before returning it. The
// init call therefore runs afterwards, on a widget that is already in the tree, as addBar, addMenu
// and addLabel do.
template <class T> std::shared_ptr<T> addTo(QWL::Widget& parent, const char* id) {
    auto widget = std::make_shared<T>();
    parent.addChild(widget, id);
    return widget;
}

std::shared_ptr<QWL::Bar> addBar(QWL::Widget& parent, const char* id, std::int32_t direction) {
    auto bar = addTo<QWL::Bar>(parent, id);
    bar->initBar(direction, nullptr);
    return bar;
}

std::shared_ptr<QWL::ButtonMenu> addMenu(QWL::Widget& parent, const char* id, const char* text, const char* style) {
    auto menu = addTo<QWL::ButtonMenu>(parent, id);
    menu->initTextPanel(tr(text), style);
    return menu;
}

// The label is sized after initLabel because the size comes from the translated text, which
// differs between languages.
std::shared_ptr<QWL::Label> addLabel(QWL::Widget& parent, const char* id, const char* text) {
    auto label = addTo<QWL::Label>(parent, id);
    label->initLabel(tr(text), nullptr);
    label->sizeToText();
    return label;
}

// Widget properties are written as text here, so a flag becomes "true" or "false". Both are string
// literals, so the returned pointer stays valid.
const char* onOff(bool on) {
    return on ? "true" : "false";
}

} // namespace

// --- the templates bar ---

void TemplatesAndPages::buildTemplatesBar(QWL::Widget& area) {
    // Builds the tree from the top down: templatesBar holds templatesPanel (the list plus its menu
    // row), then the badge, then the property rows. The row widgets must exist before the menus
    // are filled and the transport state is shown at the end.
    m_bar.templatesBar = addBar(area, "TemplatesBar", QWL::kDirectionTopToBottom);
    m_bar.templatesPanel = addBar(*m_bar.templatesBar, "TemplatesPanel", QWL::kDirectionTopToBottom);

    auto list = addTo<TemplateList>(*m_bar.templatesPanel, "TemplateList");
    list->initVector(false, nullptr);
    list->rowCount = [this] { return templateRowCount(); };
    // Nothing is done when a row is created; setupTemplateRow does the work when a row is bound to
    // an index.
    list->rowCreated = [](ListBar&) {};
    list->bindRow = [this](ListBar& row, std::uint64_t index) { setupTemplateRow(row, index); };
    // The model is looked up at the time of use rather than captured, so the list follows a change
    // of the selected model without being wired again.
    list->items.model = [this] { return selectedModel(); };
    list->items.currentItem = [](Model& model) { return model.getSelectedTemplateIndex(); };
    list->items.selectPrevious = [](Model& model) { model.selectPreviousTemplate(); };
    list->items.selectNext = [](Model& model) { model.selectNextTemplate(); };
    list->enableRowDragging(
        [this](UIA::DragDropReceiveEventData* drop, std::int32_t row) { dropTemplateRow(drop, row); });
    list->addFileDropHandler([this](UIA::DragDropRequestEventData* request) { return acceptTemplateFileDrag(request); },
                             [this](UIA::DragDropReceiveEventData* drop, const std::vector<std::string>& paths) {
                                 return dropTemplateFiles(drop, paths);
                             },
                             [this] { endTemplateFileDrag(); });

    m_bar.templatesMenuPanel = addBar(*m_bar.templatesPanel, "TemplatesMenuPanel", QWL::kDirectionLeftToRight);
    m_bar.templatesMenuPanel->setBreadthFromChildren();
    m_bar.templateEditMenu = addMenu(*m_bar.templatesMenuPanel, "TemplateEditMenu", "Edit", "TemplateEditStyle");
    // The slot is stored in the menu's own signal, so it captures a plain pointer. Capturing the
    // shared_ptr would make the menu own itself and never be released.
    QWL::ButtonMenu* editMenu = m_bar.templateEditMenu.get();
    // This menu and the factory menu are filled again each time they are about to open, because
    // their entries depend on the current state. The velocity curve and MIDI port menus have fixed
    // entries and are filled once, further down.
    m_bar.templateEditMenu->aboutToOpen.connect([this, editMenu] { fillTemplateEditMenu(*editMenu); });
    m_bar.templateFactoryMenu =
        addMenu(*m_bar.templatesMenuPanel, "TemplateFactoryMenu", "Factory Templates", "TemplateEditStyle");
    QWL::ButtonMenu* factoryMenu = m_bar.templateFactoryMenu.get();
    m_bar.templateFactoryMenu->aboutToOpen.connect([this, factoryMenu] { fillFactoryTemplatesMenu(*factoryMenu); });

    // The badge is a child of the outer bar with a free position, so it is not laid out in line
    // with the panel and the property rows. It starts empty and hidden until
    // showFactoryTemplateCount finds a count above zero.
    m_bar.factoryIndicator = addTo<QWL::Label>(*m_bar.templatesBar, "TemplatesFactoryIndicator");
    m_bar.factoryIndicator->initLabel("", nullptr);
    m_bar.factoryIndicator->setFreePosition(true);
    m_bar.factoryIndicator->setMinimumSize({16, 16});
    m_bar.factoryIndicator->setActive(false);

    m_bar.templatesPanel->setFlexChild(list.get());
    // The list takes the height the property rows leave.
    m_bar.templatesBar->setFlexChild(m_bar.templatesPanel.get());
    // m_templates is locked before use in watchModel, so those handlers simply skip the layout
    // request once the list is gone.
    m_templates = list;
    templateList = list;

    m_bar.templateProperties = addBar(*m_bar.templatesBar, "TemplateProperties", QWL::kDirectionTopToBottom);
    m_bar.templateProperties->setLengthFromChildren();
    m_bar.veloCurveBar = addBar(*m_bar.templateProperties, "VeloCurveBar", QWL::kDirectionLeftToRight);
    m_bar.veloCurveBar->setBreadthFromChildren();
    m_bar.veloCurveLabel = addLabel(*m_bar.veloCurveBar, "VeloCurveLabel", "Pad Velocity Curve");
    m_bar.veloCurveEditMenu = addMenu(*m_bar.veloCurveBar, "VeloCurveEditMenu", "VeloCurve", "VeloCurveEditStyle");
    // The menu is the flexible child, so it takes the width left over by the label, which was
    // sized to its text. The MIDI port row works the same way.
    m_bar.veloCurveBar->setFlexChild(m_bar.veloCurveEditMenu.get());
    m_bar.midiPortBar = addBar(*m_bar.templateProperties, "MidiPortBar", QWL::kDirectionLeftToRight);
    m_bar.midiPortBar->setBreadthFromChildren();
    m_bar.midiPortLabel = addLabel(*m_bar.midiPortBar, "MidiPortLabel", "MIDI Port");
    m_bar.midiPortMenu = addMenu(*m_bar.midiPortBar, "MidiPortMenu", "MIDI Port", "MidiPortStyle");
    m_bar.midiPortBar->setFlexChild(m_bar.midiPortMenu.get());
    m_bar.transportModeBar = addBar(*m_bar.templateProperties, "TransportModeBar", QWL::kDirectionLeftToRight);
    m_bar.transportModeBar->setBreadthFromChildren();
    m_bar.transportModeLabel = addLabel(*m_bar.transportModeBar, "TransportModeLabel", "Host Transport Control");
    m_bar.transSwitch = addTo<QWL::Switcher>(*m_bar.transportModeBar, "TransSwitch");
    m_bar.transSwitch->initSwitcher("", 0, 2, nullptr);

    // These entries do not capture a model. The setters they call look up the selected one when an
    // entry is chosen, so filling the menus once is enough.
    fillVelocityCurveMenu(*m_bar.veloCurveEditMenu);
    fillMidiPortMenu(*m_bar.midiPortMenu);
    m_bar.transSwitch->valueChanged.connect([this](int index) { setHostTransport(index); });

    // Sets the initial highlight only. The switch position and the menu captions get their stored
    // values from showTemplateProperties. The property is tested for presence before it is read,
    // as in the methods below.
    if (Model* model = selectedModel())
        showTransportState(model->templateProperties().hasProperty(HandleTransport, 0) &&
                           model->templateProperties().getIntProperty(HandleTransport, 0) != 0);
}

// Changes the highlight of the switch and its label together, but does not move the switch.
// Callers that change the value also call setIndex.
void TemplatesAndPages::showTransportState(bool on) {
    m_bar.transSwitch->setProperty(WidgetPropertyNames::isHighlighted, onOff(on));
    m_bar.transportModeLabel->setProperty(WidgetPropertyNames::isHighlighted, onOff(on));
}

// Decides which property rows are visible for the selected model; their values are filled in by
// showTemplateProperties. The null test on templateProperties covers calls made before the bar is
// built.
void TemplatesAndPages::refreshTemplateOptions() {
    Model* model = selectedModel();
    if (model == nullptr || m_bar.templateProperties == nullptr)
        return;
    const auto& properties = model->templateProperties();
    const bool curve = properties.hasProperty(VelocityCurve, 0);
    // Unlike the other two rows, this one depends on what the model offers, not on whether the
    // template holds a MidiPort property.
    const bool port = model->offersMidiPortChoice();
    const bool transport = properties.hasProperty(HandleTransport, 0);
    m_bar.veloCurveBar->setActive(curve);
    m_bar.midiPortBar->setActive(port);
    m_bar.transportModeBar->setActive(transport);
    // The container is hidden when no row is left, which gives its height to the list. With curve
    // and port false and transport true, it stays visible with the transport row alone.
    m_bar.templateProperties->setActive(curve || port || transport);
}

// Copies the stored values into the widgets without writing to the model. A property the template
// lacks leaves its widget as it was, and refreshTemplateOptions handles the visibility.
void TemplatesAndPages::showTemplateProperties() {
    Model* model = selectedModel();
    if (model == nullptr || m_bar.templateProperties == nullptr)
        return;
    const auto& properties = model->templateProperties();
    // Shift mode belongs to page set 0, so its menu sits in that set's panel and not in this bar.
    // The lookup may return null, hence the test.
    if (properties.hasProperty(ShiftMode, 0))
        if (const std::shared_ptr<QWL::ButtonMenu> menu = getShiftModeMenu(0))
            menu->setText(tr(shiftModeName(properties.getIntProperty(ShiftMode, 0))));
    if (properties.hasProperty(VelocityCurve, 0))
        m_bar.veloCurveEditMenu->setText(tr(velocityCurveName(properties.getIntProperty(VelocityCurve, 0))));
    if (properties.hasProperty(MidiPort, 0))
        m_bar.midiPortMenu->setText(tr(midiPortName(properties.getIntProperty(MidiPort, 0))));
    if (properties.hasProperty(HandleTransport, 0)) {
        const std::uint32_t on = properties.getIntProperty(HandleTransport, 0);
        m_bar.transSwitch->setIndex(std::int32_t(on), false);
        showTransportState(on != 0);
        m_bar.transportModeBar->requestLayout();
    }
}

void TemplatesAndPages::fillVelocityCurveMenu(QWL::ButtonMenu& menu) {
    QWL::MenuBar& items = *menu.getMenu();
    items.items.clear();
    // Offers the values 0 to 6. Each entry captures its value by copy, because it runs long after
    // the loop variable is gone.
    for (std::uint32_t value = 0; value < 7; ++value)
        items.addItem(tr(velocityCurveName(value)), [this, value] { setVelocityCurve(value); });
}

// Stores the value and updates the caption at once. Without a model or without the property
// nothing changes, so a template never gains a property it did not have.
void TemplatesAndPages::setVelocityCurve(std::uint32_t value) {
    Model* model = selectedModel();
    if (model == nullptr || !model->templateProperties().hasProperty(VelocityCurve, 0))
        return;
    model->templateProperties().setIntProperty(VelocityCurve, value, 0);
    m_bar.veloCurveEditMenu->setText(tr(velocityCurveName(value)));
}

void TemplatesAndPages::fillMidiPortMenu(QWL::ButtonMenu& menu) {
    QWL::MenuBar& items = *menu.getMenu();
    items.items.clear();
    // The stored numbers are 1 for internal and 2 for external. setMidiPort and setHostTransport
    // compare against these same numbers, so they must change together.
    items.addItem(tr("Internal"), [this] { setMidiPort(1); });
    items.addItem(tr("External"), [this] { setMidiPort(2); });
}

void TemplatesAndPages::setMidiPort(std::uint32_t port) {
    Model* model = selectedModel();
    if (model == nullptr || !model->templateProperties().hasProperty(MidiPort, 0))
        return;
    auto& properties = model->templateProperties();
    properties.setIntProperty(MidiPort, port, 0);
    m_bar.midiPortMenu->setText(tr(midiPortName(port)));
    // The external port and host transport control exclude each other.
    if (port == 2 && properties.hasProperty(HandleTransport, 0) && properties.getIntProperty(HandleTransport, 0) != 0) {
        // Choosing port 2 while transport is 1 stores transport 0, moves the switch to 0 and
        // clears the highlight. Choosing port 1 leaves the transport setting alone.
        properties.setIntProperty(HandleTransport, 0, 0);
        m_bar.transSwitch->setIndex(0, false);
        showTransportState(false);
    }
}

// Applies the switch index, where 0 is off and any other value is on, to the property, the switch
// and the highlight. It also keeps the other half of the exclusion rule found in setMidiPort.
void TemplatesAndPages::setHostTransport(std::int32_t on) {
    Model* model = selectedModel();
    if (model == nullptr || !model->templateProperties().hasProperty(HandleTransport, 0))
        return;
    auto& properties = model->templateProperties();
    properties.setIntProperty(HandleTransport, std::uint32_t(on), 0);
    m_bar.transSwitch->setIndex(on, false);
    showTransportState(on != 0);
    m_bar.transportModeBar->requestLayout();
    if (m_hooks.refreshPicture)
        m_hooks.refreshPicture();
    // Turning transport on while the port is 2 moves the port back to 1 and updates its caption.
    // Turning it off leaves the port as it is.
    if (on != 0 && properties.hasProperty(MidiPort, 0) && properties.getIntProperty(MidiPort, 0) == 2) {
        properties.setIntProperty(MidiPort, 1, 0);
        m_bar.midiPortMenu->setText(tr(midiPortName(1)));
    }
}

// The two counts drive different widgets: added controls the badge, total controls the menu. With
// added 0 and total 12 the badge is hidden and the menu enabled; with added 3 the badge shows "3".
void TemplatesAndPages::showFactoryTemplateCount() {
    Model* model = selectedModel();
    if (model == nullptr || m_bar.factoryIndicator == nullptr)
        return;
    const FactoryContentCounts& counts = model->getFactoryContentCounts();
    // A 32-bit int needs at most 11 characters with its sign, plus the terminator, so 24 bytes are
    // enough.
    char text[24];
    std::snprintf(text, sizeof text, "%d", int(counts.added));
    m_bar.factoryIndicator->setText(text);
    m_bar.factoryIndicator->setActive(counts.added > 0);
    m_bar.templateFactoryMenu->setEnabled(counts.total > 0);
}

// Rebuilds the menu from the model's template files as it opens. Old entries are cleared before
// the model test, so without a model the menu is empty and the badge is left untouched.
void TemplatesAndPages::fillFactoryTemplatesMenu(QWL::ButtonMenu& menu) {
    QWL::MenuBar& items = *menu.getMenu();
    items.items.clear();
    Model* model = selectedModel();
    if (model == nullptr)
        return;
    // The path is copied into the entry, so it remains usable if templateFiles changes after the
    // menu is filled. The init capture also avoids capturing a structured binding directly, which
    // C++17 does not allow.
    for (const auto& [name, path] : model->templateFiles)
        items.addItem(name, [this, file = path] {
            // The file opens in the model that is selected when the entry is chosen, which need
            // not be the one whose files filled the menu.
            if (Model* m = selectedModel())
                m->openTemplateFile(file, true, true);
        });
    // Opening the menu counts as having seen the new content: the model is told, and the badge is
    // hidden right away without counting again.
    model->acknowledgeFactoryContent();
    m_bar.factoryIndicator->setActive(false);
}

// --- the page-set panels ---

void TemplatesAndPages::buildPagePanels(QWL::Widget& area) {
    // Both containers are emptied first so that a panel's index equals its page set number after a
    // rebuild. Appending to old entries would break that match.
    pageSetPanels.clear();
    m_panels.clear();
    for (std::uint32_t pageSet = 0; pageSet < kPageSetCount; ++pageSet) {
        auto panel = std::make_shared<SimplePagePanel>(this, "ShiftMode", tr("Gate"), pageSet);
        // Panels start hidden; refreshPageSetPanel shows those that the selected model uses.
        panel->setActive(false);
        area.addChild(panel, "PagesPanel");
        PageList& list = *panel->pageList();
        list.items.model = [this] { return selectedModel(); };
        // pageSet is captured by value, so each list keeps asking about its own page set after the
        // loop has ended.
        list.items.currentItem = [pageSet](Model& model) { return model.getSelectedPageIndex(pageSet); };
        list.items.selectPrevious = [pageSet](Model& model) { model.selectPreviousPage(pageSet); };
        list.items.selectNext = [pageSet](Model& model) { model.selectNextPage(pageSet); };
        // Earlier wheel listeners are removed first, so a wheel movement on the list goes to the
        // hook alone. If the hook is not set, the movement has no effect here.
        list.wheelMoved.disconnectAll();
        list.wheelMoved.connect([this](UIA::MouseWheelEventData* e) {
            if (m_hooks.pageWheel)
                m_hooks.pageWheel(e);
        });
        // The first container takes a copy of the pointer and the second takes it by move, so this
        // order matters: after the move, panel is empty.
        pageSetPanels.push_back(panel);
        m_panels.push_back(std::move(panel));
    }
}

// Drops the connections to the previous model before making new ones, so a model that is no longer
// watched stops driving these panels. Passing null just stops watching.
void TemplatesAndPages::watchModel(Model* model) {
    m_modelConnections.clear();
    if (model == nullptr)
        return;
    // A template change can alter the selection, the available properties, their values and the
    // page sets, so all of them are brought up to date. The guarded rebuild leaves the marked
    // pages alone while a command is in progress.
    m_modelConnections.emplace_back(model->templateChanged.connect([this](bool) {
        syncTemplateListSelection(true);
        refreshTemplateOptions();
        showTemplateProperties();
        rebuildPageSetPanels(true);
        if (const std::shared_ptr<TemplateList> list = m_templates.lock())
            list->requestLayout();
    }));
    m_modelConnections.emplace_back(model->templateListChanged.connect([this] {
        if (const std::shared_ptr<TemplateList> list = m_templates.lock())
            list->requestLayout();
        rebuildPageSetPanels(true);
    }));
    // A page change refreshes just the page set it names. It is guarded but does not keep marks,
    // so the mark moves to the new page unless a command is in progress.
    m_modelConnections.emplace_back(model->currentPageChanged.connect(
        [this](std::uint32_t pageSet, bool) { refreshPageSet(pageSet, true, false); }));
}

// Refreshes all page sets and connects their panels to the selected model's page list signal. The
// old connections are dropped first, since otherwise each rebuild would add another refresh per
// panel.
void TemplatesAndPages::rebuildPageSetPanels(bool guarded) {
    Model* model = selectedModel();
    if (model == nullptr)
        return;
    // Only the panels' own connections go: others may listen to the model's page notifications too.
    m_pageListConnections.clear();
    for (std::uint32_t pageSet = 0; pageSet < kPageSetCount; ++pageSet) {
        refreshPageSetPanel(pageSet, guarded);
        const std::shared_ptr<SimplePagePanel> panel = getPagePanel(pageSet);
        if (panel == nullptr)
            continue;
        SimplePagePanel* raw = panel.get();
        // The slot ignores the page set carried by the signal, so one page list change refreshes
        // every connected panel.
        m_pageListConnections.emplace_back(
            model->pageListChanged.connect([raw](std::uint32_t, bool) { raw->refresh(); }));
    }
}

// Shows the panel if the model has this page set visible and allows at least one page in it, and
// hides it otherwise. The contents are left to refreshPageSet.
void TemplatesAndPages::refreshPageSetPanel(std::uint32_t pageSet, bool guarded) {
    Model* model = selectedModel();
    const std::shared_ptr<SimplePagePanel> panel = getPagePanel(pageSet);
    if (model == nullptr || panel == nullptr)
        return;
    if (model->isPageSetVisible(pageSet) && model->getMaxPageCount(pageSet) != 0) {
        panel->setActive(true);
        // The connection goes into the slot for this page set instead of being appended, so
        // repeated refreshes hold one per set. A size change reloads the list but keeps the marks,
        // because resizing must not alter what the user has marked.
        m_panelSizeConnections[pageSet] =
            panel->sizeChanged.connect([this, pageSet] { refreshPageSet(pageSet, false, true); });
        refreshPageSet(pageSet, guarded, false);
    } else {
        panel->setActive(false);
    }
}

// Brings one panel in line with the model. With guarded set, the marks are left alone while a
// command is in progress; with keepMarks set, they are left alone in any case. Nothing happens if
// the hook reports that there is no assignment panel; an unset hook does not block the refresh.
void TemplatesAndPages::refreshPageSet(std::uint32_t pageSet, bool guarded, bool keepMarks) {
    Model* model = selectedModel();
    const std::shared_ptr<SimplePagePanel> panel = getPagePanel(pageSet);
    if (model == nullptr || panel == nullptr || (m_hooks.hasAssignmentPanel && !m_hooks.hasAssignmentPanel()))
        return;
    // Tested here as well as in refreshPageSetPanel, because the model's page signal and the
    // panel's size signal call this method directly.
    if (!model->isPageSetVisible(pageSet) || model->getMaxPageCount(pageSet) == 0)
        return;
    const bool enabled = model->isPageSetEnabled(pageSet);
    PageList& list = *panel->pageList();
    // This is a first setting only. refreshPageSetShiftMode, called further down, decides again
    // with the shift mode and the page limit taken into account.
    if (list.isActive() != enabled)
        list.setActive(enabled);
    panel->heading()->setEnabled(enabled);
    panel->heading()->setText(model->getPageSetName(pageSet) + "s");
    QWL::Switcher& enable = *panel->enableSwitch();
    // The enable switch is offered only where the model answers that a page of this set can be
    // deleted.
    enable.setActive(model->canDeletePage(std::int32_t(pageSet)));
    enable.setIndex(enabled ? 1 : 0, false);
    m_enableConnections[pageSet] = enable.valueChanged.connect([this, pageSet](int value) {
        if (Model* m = selectedModel())
            m->setPageSetEnabled(pageSet, value != 0, 0);
    });
    list.reload(*model);
    // Resets the marks to the selected page after the reload. For example, guarded true with a
    // command in progress leaves them as they are, while guarded false sets them even then.
    if (enabled && !keepMarks && !(guarded && m_commandInProgress))
        list.setMarked(std::int64_t(model->getSelectedPageIndex(pageSet)));
    // Runs after the reload so that the enabled state reaches the rows the list now holds.
    for (const auto& row : list.getRows().getChildren())
        row->setEnabled(enabled);
    refreshPageSetShiftMode(pageSet);
    if (m_hooks.refreshAssignmentPanel)
        m_hooks.refreshAssignmentPanel();
    if (m_hooks.showPageState) {
        // An index past the end of the names, such as 4 with four names or 0 with none, passes an
        // empty string instead of reading out of bounds.
        const std::vector<std::string>& names = list.getPageNames();
        m_hooks.showPageState(pageSet, enabled,
                              list.getCurrentPage() < names.size() ? names[list.getCurrentPage()] : std::string());
    }
    panel->setProperty(WidgetPropertyNames::PageEnabled, onOff(enabled));
    // The product id becomes an X and at least four uppercase hex digits, so 0x12 gives "X0012".
    // That takes six bytes with the terminator.
    char productId[8];
    std::snprintf(productId, sizeof productId, "X%04X", unsigned(model->getProductId()));
    panel->setProperty(WidgetPropertyNames::DeviceModel, productId);
    panel->requestLayout();
    m_host.requestLayout();
}

// Decides which of the page list, the page edit menu and the shift mode option are active. A set
// with a maximum of 0 or 1 pages has nothing to edit, so it counts as few.
void TemplatesAndPages::refreshPageSetShiftMode(std::uint32_t pageSet) {
    Model* model = selectedModel();
    const std::shared_ptr<SimplePagePanel> panel = getPagePanel(pageSet);
    if (model == nullptr || panel == nullptr)
        return;
    const auto maximum = std::uint64_t(model->getMaxPageCount(pageSet));
    const bool few = maximum < 2;
    const bool editable = model->isPageCountEditable();
    const bool enabled = model->isPageSetEnabled(pageSet);
    PageList& list = *panel->pageList();
    if (pageSet == 0) {
        const bool shift = model->templateProperties().hasProperty(ShiftMode, 0);
        // With a shift mode, the list of page set 0 stays active even if the set is disabled or
        // its page count is fixed, and the option replaces the page edit menu. Without one, a
        // maximum of 4 with an editable count shows the edit menu, and the list too if the set is
        // enabled.
        list.setActive(shift || (enabled && editable && !few));
        panel->pageEditMenu()->setActive(!shift && editable && !few);
        panel->optionLabel()->setActive(shift);
        panel->optionMenu()->setActive(shift);
        const std::string& text = tr("Shift Mode");
        if (panel->optionLabel()->getText() != text)
            panel->optionLabel()->setText(text);
        panel->optionLabel()->sizeToText();
        list.requestLayout();
    } else {
        // Page sets other than 0 have no shift mode option, so the list and the edit menu appear
        // and vanish together.
        const bool active = enabled && editable && !few;
        list.setActive(active);
        panel->pageEditMenu()->setActive(active);
        panel->optionLabel()->setActive(false);
        panel->optionMenu()->setActive(false);
        if (active)
            list.requestLayout();
    }
}

void TemplatesAndPages::fillPageEditMenu(QWL::ButtonMenu& menu, std::uint32_t pageSet) {
    fillPageListMenu(*menu.getMenu(), pageSet);
}

// Fills the menu for page set 0 when the template has a shift mode. In any other case it returns
// before clearing, so the existing entries remain.
void TemplatesAndPages::fillShiftModeMenu(QWL::ButtonMenu& menu, std::uint32_t pageSet) {
    Model* model = selectedModel();
    if (pageSet != 0 || model == nullptr || !model->templateProperties().hasProperty(ShiftMode, 0))
        return;
    QWL::MenuBar& items = *menu.getMenu();
    items.items.clear();
    // The two modes are stored as 0 and 1, the same numbers that shiftModeName turns into
    // captions. The model is looked up again when an entry is chosen.
    for (std::uint32_t mode = 0; mode < 2; ++mode)
        items.addItem(tr(shiftModeName(mode)), [this, mode] {
            if (Model* m = selectedModel())
                m->templateProperties().setIntProperty(ShiftMode, mode, 0);
        });
}

} // namespace OV
