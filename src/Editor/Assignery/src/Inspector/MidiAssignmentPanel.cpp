/*
 * Shows and edits the assignment of the selected controls, or of the selected key zones, of the
 * current model. refresh() picks the mode by editing target, updates the header, throws away the
 * old bodies and builds one tab per action, with a type menu, a channel field and the parameter
 * widgets for the control kind. Edits go straight to the model. A content update with the template
 * scope comes back as a full rebuild, and other scopes refresh just the name field. Tabs, buttons
 * and type menus are matched by action number, so their order matters.
 */
#include "OV/Assignery/Inspector/MidiAssignmentPanel.h"

#include "AssignmentSubPanels.h"

#include "OV/Assignery/AssigneryApp.h"
#include "OV/Assignery/AssigneryWindow.h"
#include "OV/Assignery/Inspector/ColorValueEdit.h"
#include "OV/Assignery/Inspector/ValueEdits.h"
#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/KeyZoneEditing.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QHL2/Controller.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/MultilineText.h"
#include "OV/QWL/Pane.h"
#include "OV/QWL/Switcher.h"
#include "OV/QWL/TextEdit.h"
#include "OV/UIA/TextTransform.h"
#include "OV/UIA/WindowEvents.h"

#include <algorithm>
#include <cctype>

namespace OV {

using Inspector::makeBar;
using Inspector::makeLabel;
using Inspector::Sizing;
using Scope = SelectionContentUpdateScope;

namespace {

constexpr uint32_t kKeyZoneTarget = 1;
// The width of the empty label left of three action tabs.
constexpr int32_t kThreeTabLabelWidth = 6;

// The families whose pages have a colour and options of their own.
bool hasPageColour(const Model& model) {
    switch (model.kind) {
    case 5:
    case 6:
    case 8:
    case 9:
    case 11:
        return true;
    default:
        return false;
    }
}

// The default source of the firmware version; it reports false when the model has no controller,
// leaving the version unset.
bool defaultFirmwareVersion(Model& model, uint32_t& version) {
    QHL2::Controller* controller = model.getController();
    return controller != nullptr && controller->getFirmwareVersion(version);
}

} // namespace

// Creates the parts that last as long as the panel: the header with name and page colour, and the
// two empty bodies for values and LEDs. The content of the bodies is replaced on each rebuild, so
// pointers to widgets inside them must not be kept across one.
MidiAssignmentPanel::MidiAssignmentPanel(ModelSource source)
    : m_nameFitter(GP::kTextTransformBalancedMiddle, ".."), m_source(std::move(source)),
      m_firmware(&defaultFirmwareVersion) {
    m_messageTypeNames = {{144, "Note"},
                          {160, "Poly Pressure"},
                          {176, "Control Change"},
                          {192, "Program Change"},
                          {208, "Channel Pressure"},
                          {224, "Pitchbend"},
                          {0, "Off"},
                          {250, "Start"},
                          {252, "Stop"},
                          {251, "Continue"},
                          {242, "Song Position"},
                          {16, "MCU Button"},
                          {17, "MCU V-Pot"},
                          {18, "MCU Channel"},
                          {19, "MCU Master"},
                          {20, "MCU Wheel"}};
    initBar(QWL::kDirectionTopToBottom, nullptr);

    m_namePanel = makeBar(QWL::kDirectionTopToBottom, Sizing::Length);
    addChild(m_namePanel, "AssignNamePanel");
    auto groupHeader = makeBar(QWL::kDirectionLeftToRight, Sizing::None);
    m_namePanel->addChild(groupHeader, "GroupHeader");
    m_groupPrefix = makeLabel(std::string(), nullptr);
    m_currentGroup = makeLabel(std::string(), nullptr);
    groupHeader->addChild(m_groupPrefix, "GroupPrefix");
    groupHeader->addChild(m_currentGroup, "CurrentGroup");

    m_pageColorPanel = makeBar(QWL::kDirectionLeftToRight, Sizing::Breadth);
    m_pageColorPanel->setFlexIndex(0);
    m_pageColorPanel->setVisible(false);
    m_namePanel->addChild(m_pageColorPanel, "PageColorPanel");
    m_pageColor = std::make_shared<ColorValueEdit>("Color");
    m_pageColorPanel->addChild(m_pageColor, "ButtonColorMenu");
    m_pageOptions = makeBar(QWL::kDirectionLeftToRight, Sizing::None);
    m_pageOptions->setFlexIndex(0);
    m_pageOptions->setActive(false);
    m_pageColorPanel->addChild(m_pageOptions, "PageOptions");
    m_pageOptions->addChild(makeLabel("MCU Mode", nullptr), "PageOptionsLabel");
    m_pageWrapSwitch = std::make_shared<QWL::Switcher>();
    m_pageWrapSwitch->initSwitcher(std::string(), 0, 2, nullptr);
    m_pageOptions->addChild(m_pageWrapSwitch, "WrapSwitch");

    auto editNamePanel = makeBar(QWL::kDirectionLeftToRight, Sizing::Size);
    m_namePanel->addChild(editNamePanel, "EditNamePanel");
    m_controlName = makeLabel("Name", nullptr);
    // Both labels keep their full text; the transformer shortens it to the width it is given,
    // putting ".." in the middle. It captures the panel, whose fitter the two labels share.
    for (QWL::Label* fitted : {m_groupPrefix.get(), m_controlName.get()})
        fitted->getPanelDrawer().textTransformer = [this](std::string_view text, UIA::Font& font, std::int32_t width) {
            return m_nameFitter.apply(std::string(text), font, width);
        };
    editNamePanel->addChild(m_controlName, "ControlName");
    m_nameEdit = std::make_shared<QWL::TextEdit>();
    m_nameEdit->initTextEdit(std::string(), nullptr, false);
    m_nameEdit->setFocusable(true);
    editNamePanel->addChild(m_nameEdit, "NameEdit");
    m_nameEdit->editingStarted.connect([this] { onNameEditingStarted(); });
    m_nameEdit->textCommitted.connect([this](const std::string& text) { onNameCommitted(text); });
    // When editing ends the field is read again from the model, so text that was not committed
    // gives way to the stored name.
    m_nameEdit->editingEnded.connect([this] { refreshName(); });

    m_valueEditWidget = makeBar(QWL::kDirectionTopToBottom, Sizing::Length);
    addChild(m_valueEditWidget, "ValueEditWidget");
    m_visualPanel = makeBar(QWL::kDirectionTopToBottom, Sizing::Length);
    addChild(m_visualPanel, "VisualPanel");
    // This first call builds nothing while the panel is invisible or there is no model.
    refresh();
}

MidiAssignmentPanel::~MidiAssignmentPanel() {
    // These handlers capture the panel. The widgets are shared, so one held elsewhere could
    // outlive it and would otherwise call into a destroyed object.
    m_nameEdit->editingStarted.disconnectAll();
    m_nameEdit->textCommitted.disconnectAll();
    m_nameEdit->editingEnded.disconnectAll();
    m_pageWrapSwitch->valueChanged.disconnectAll();
}

Model* MidiAssignmentPanel::currentModel() const {
    // A source given to the constructor takes the place of the controller manager. The result may
    // be null, and the handlers check for that each time instead of storing the model.
    if (m_source)
        return m_source();
    ControllerManager* manager = ControllerManager::existingInstance();
    return manager != nullptr ? manager->getSelectedModel() : nullptr;
}

bool MidiAssignmentPanel::firmwareVersion(Model& model, uint32_t& version) const {
    return m_firmware && m_firmware(model, version);
}

const std::string& MidiAssignmentPanel::messageTypeName(int32_t type) {
    // Looking up a type that is not in the map adds an empty name for it, so the returned
    // reference is valid for any type and an unknown one shows as blank.
    return m_messageTypeNames[type];
}

std::string MidiAssignmentPanel::formatControlName(const SelectionState<std::string>& name) {
    if (name.mixed())
        return "multi";
    std::string text = name.value;
    // Puts a space between a known prefix and the number after it: "Knob12" becomes "Knob 12",
    // while "Knob" and "Knob A" stay as they are. The cast is needed because std::isdigit is
    // undefined for negative char values.
    for (const std::string prefix : {"Knob", "Button", "Pad"}) {
        if (text.rfind(prefix, 0) != 0)
            continue;
        if (text.size() > prefix.size() && std::isdigit(static_cast<unsigned char>(text[prefix.size()])) != 0)
            text.insert(prefix.size(), " ");
        break;
    }
    return text;
}

// --- refresh ---

void MidiAssignmentPanel::refresh() {
    // While the panel is hidden, changes are not followed, so it needs another refresh once it is
    // visible. An editing target other than 0 and the key-zone target leaves the current content
    // standing.
    if (!isVisible())
        return;
    Model* model = currentModel();
    if (model == nullptr)
        return;
    const uint32_t target = model->getEditingTarget();
    if (target == 0) {
        rebuildForControls(*model);
    } else if (target == kKeyZoneTarget) {
        updateKeyZoneHeader(*model);
        buildKeyZoneTab(*model);
    }
}

void MidiAssignmentPanel::onSelectionContentUpdated(uint8_t scope) {
    // A rebuild replaces the widgets, so it is kept for the scope that can change which ones are
    // needed; other scopes leave the open fields in place.
    if (scope == static_cast<uint8_t>(Scope::Templates))
        refresh();
    else
        refreshName();
}

void MidiAssignmentPanel::clearBodies() {
    if (AssigneryApp* application = getAssigneryApp()) {
        AssigneryWindow* window = application->mainWindow();
        if (window != nullptr && window->valueDragActive) {
            // A release at the origin ends the drag before its field goes.
            // Straight to the pane's dispatch: the window's own handler would run the job pump.
            UIA::MouseEventData release{0, 0, 0, UIA::kMouseButtonLeft, UIA::kMouseRelease};
            window->QWL::Pane::onEvent(UIA::kPointerButtonEventCode, &release);
            window->valueDragActive = false;
        }
    }
    // The removed widgets are kept until the next clear, because a rebuild can start inside a
    // handler of one of them, such as a click on an action tab. Freeing them at once would destroy
    // the widget while its signal is still running. The previous set is released first.
    m_retired.clear();
    for (QWL::Bar* body : {m_valueEditWidget.get(), m_visualPanel.get()}) {
        m_retired.insert(m_retired.end(), body->getChildren().begin(), body->getChildren().end());
        body->removeAllChildren();
    }
    m_visualPanel->setActive(false);
    m_visualPanel->setVisible(false);
    m_typeMenus.clear();
    m_tabStack.reset();
}

void MidiAssignmentPanel::rebuildForControls(Model& model) {
    ++m_rebuilds;
    m_visualRule = {};
    m_rebuilding = true;
    // Ends the rebuild state on each way out, including the early return for an empty selection. A
    // cached LED rule that outlived the rebuild would give stale answers after the next edit.
    struct EndOfRebuild {
        MidiAssignmentPanel& panel;
        ~EndOfRebuild() {
            panel.m_rebuilding = false;
            panel.m_visualRule = {};
        }
    } end{*this};
    // The rebuild asks the LED queries many times over with nothing edited meanwhile.
    const Model::LedChildrenReadingScope ledReading(model);
    updateHeader(model);
    clearBodies();
    // With nothing selected the old bodies are already gone, and the name field and value area are
    // switched off. updateHeader() switches both on again when a selection returns.
    if (model.getSelectionCount() == 0) {
        m_nameEdit->setEnabled(false);
        m_valueEditWidget->setActive(false);
        return;
    }
    // The first test decides whether there are action tabs at all, the second whether a third one
    // joins them. The third also needs action 2 to be available in the model.
    const bool special = model.allSelectedHaveSpecialAction();
    const bool extra = model.allSelectedHaveExtraAction() && model.isActionAvailable(2);

    std::shared_ptr<QWL::Bar> tabBar;
    if (special) {
        tabBar = makeBar(QWL::kDirectionLeftToRight, Sizing::None);
        m_valueEditWidget->addChild(tabBar, "TabBar");
        auto caption = makeLabel("Action", "Panel");
        tabBar->addChild(caption, "TabPanel");
        // The button is a child of this bar, so a strong pointer in its handler would form a cycle
        // in which bar and button keep each other alive.
        const std::weak_ptr<QWL::Bar> weakBar = tabBar;
        for (uint8_t action = 0; action < (extra ? 3 : 2); ++action) {
            auto button = std::make_shared<QWL::Button>();
            button->initTextPanel(model.getActionName(action), "Panel");
            button->clicked.connect(
                [this, action, weakBar](QWL::Button::tSignalData*) { selectAction(action, weakBar); });
            tabBar->addChild(button, "PushButton");
        }
        // Three tabs need the caption's room, so its text goes and its width drops to 6. The
        // minimum width is lowered too: a minimum of 40 becomes 6, and one of 4 stays 4.
        if (extra) {
            caption->setText(std::string());
            const QWL::Size minimum = caption->getMinimumSize();
            caption->setMinimumSize({std::min(minimum.width, kThreeTabLabelWidth), minimum.height});
            caption->setSize({kThreeTabLabelWidth, caption->getSize().height});
        }
        tabBar->setFlexIndex(0);
    } else {
        m_valueEditWidget->addChild(makeLabel(std::string(), nullptr), "TabLabel");
    }
    m_tabStack = makeBar(QWL::kDirectionTopToBottom, Sizing::Length);
    m_valueEditWidget->addChild(m_tabStack, "AssignmentTabStack");

    m_pageColor->setAllowWhite(true);
    m_pageColor->setAllowBlack(false);
    if (hasPageColour(model)) {
        Model* target = &model;
        m_pageColor->setColorChosenHandler(
            [target](int32_t index) { target->setCurrentGroupColor(static_cast<uint32_t>(index)); });
        const uint32_t colour = model.getCurrentGroupColor();
        // A group colour above the last palette index leaves the button showing what it showed
        // before.
        if (colour <= static_cast<uint32_t>(ColorValueEdit::kLastColour))
            m_pageColor->setCurrentColor(static_cast<int32_t>(colour), false);
    }

    // One slot per action, made before the tabs are built, because buildActionTab() stores its
    // menu just when the slot exists.
    m_typeMenus.resize(1 + (special ? 1 : 0) + (extra ? 1 : 0));
    uint8_t current = model.currentAction;
    // The action remembered from an earlier selection may not exist for this one. If action 2 was
    // current and the new selection has two actions, the model goes back to action 0.
    if ((current == 1 && !special) || (current == 2 && !extra) || current > 2)
        current = model.currentAction = 0;
    showVisualPanelFor(model, current);

    // The tabs are added in action order, since selectAction() activates the child whose position
    // equals the action number.
    buildActionTab(model, 0, *m_tabStack);
    if (special)
        buildActionTab(model, 1, *m_tabStack);
    if (extra)
        buildActionTab(model, 2, *m_tabStack);

    if (special) {
        // The model's current action already equals this value, so selectAction() marks the tab
        // and button without announcing a change. An announcement here could start another rebuild
        // inside this one.
        selectAction(current, tabBar);
    } else {
        m_currentTab = 0;
        bool first = true;
        for (const auto& child : m_tabStack->getChildren()) {
            child->setActive(first);
            first = false;
        }
    }
}

void MidiAssignmentPanel::updateHeader(Model& model) {
    std::string pageName;
    std::string ownName;
    const bool onePage = model.getSelectionPageName(pageName, ownName);
    m_groupPrefix->setVisible(onePage);
    m_currentGroup->setVisible(onePage);
    if (onePage) {
        m_groupPrefix->setText(pageName);
        m_currentGroup->setText(ownName);
    }
    if (hasPageColour(model)) {
        m_pageColorPanel->setActive(true);
        m_pageColorPanel->setVisible(false);
        if (onePage) {
            // Selected controls on one page with LED children get the colour menu. Failing that,
            // models that support a colour value get the MCU mode switch. If neither applies, the
            // row stays invisible.
            if (model.allSelectedHaveLedChildren(0)) {
                m_pageColor->setActive(true);
                m_pageOptions->setActive(false);
                m_pageColorPanel->setVisible(true);
            } else if (model.supportsColorValue(0)) {
                m_pageColor->setActive(false);
                m_pageOptions->setActive(true);
                // The switch survives rebuilds, unlike the widgets in the bodies. Without this
                // each header update would add another handler, and earlier ones might still point
                // to a different model.
                m_pageWrapSwitch->valueChanged.disconnectAll();
                Model* target = &model;
                m_pageWrapSwitch->valueChanged.connect([target](int index) { target->setPageMcuMode(index != 0); });
                m_pageWrapSwitch->setIndex(model.getPageMcuMode() ? 1 : 0, false);
                m_pageColorPanel->setVisible(true);
            }
        }
        m_namePanel->setProperty(WidgetPropertyNames::dimension, "large");
    } else {
        m_pageColorPanel->setActive(false);
        m_namePanel->setProperty(WidgetPropertyNames::dimension, "normal");
    }
    if (model.getSelectionCount() != 0) {
        m_valueEditWidget->setActive(true);
        m_controlName->setText(formatControlName(model.getSelectionName()));
        m_nameEdit->setEnabled(true);
        refreshName();
    } else {
        m_controlName->setText("(none)");
        m_nameEdit->setText(std::string(), false);
    }
}

void MidiAssignmentPanel::buildActionTab(Model& model, uint8_t action, QWL::Bar& stack) {
    // An action that has no assignment or is not available gets no tab at all, whereas one that
    // exists but cannot be edited gets a disabled tab below.
    const QHL2::Assignment* entry = model.getCurrentSelectedAssignment(action);
    if (entry == nullptr || model.getSelectionCount() == 0 || !model.isActionAvailable(action))
        return;
    auto tab = makeBar(QWL::kDirectionTopToBottom, Sizing::Length);
    stack.addChild(tab, "AssignmentTab");
    auto typePanel = makeBar(QWL::kDirectionTopToBottom, Sizing::Length);
    tab->addChild(typePanel, "TypePanel");
    auto messageTypePanel = makeBar(QWL::kDirectionLeftToRight, Sizing::Breadth);
    messageTypePanel->setFlexIndex(1);
    typePanel->addChild(messageTypePanel, "MessageTypePanel");
    auto typeLabel = makeLabel("Type", "LeftColumn");
    messageTypePanel->addChild(typeLabel, "TypeLabel");
    auto menu = std::make_shared<QWL::ButtonMenu>();
    menu->initTextPanel("Off", "AssignMenuStyle");
    messageTypePanel->addChild(menu, "TypeMenu");
    if (action < m_typeMenus.size())
        m_typeMenus[action] = menu;

    auto parameters = makeBar(QWL::kDirectionTopToBottom, Sizing::Length);
    // A locked action shows its type row greyed out and, if the model offers a hint, the hint in
    // place of the parameters. The menu is left without entries.
    if (!model.isActionEditable(action)) {
        typeLabel->setEnabled(false);
        menu->setEnabled(false);
        tab->addChild(parameters, "ParameterPanel");
        std::string notice;
        if (model.getActionHint(action, notice)) {
            auto message = std::make_shared<QWL::MultilineLabel>();
            message->initStyleName("Attention");
            message->setText(notice);
            parameters->addChild(message, "MessageLabel");
            parameters->setFlexIndex(1);
        }
        return;
    }
    fillTypeMenu(model, action, *menu);
    const int32_t kind = model.getFirstSelectedControlKind(action);
    tab->addChild(parameters, "ParameterPanel");
    std::shared_ptr<QWL::Bar> touchstrip;
    // The touch-strip bar is added before the exits for an action that is off or has mixed types,
    // so the tab then has the bar but leaves it empty.
    if (kind == QHL2::KindTouchstrip) {
        touchstrip = makeBar(QWL::kDirectionTopToBottom, Sizing::Length);
        touchstrip->setActive(true);
        tab->addChild(touchstrip, "TouchstripPanel");
    }

    const SelectionState<uint8_t> enabled = model.getSelectedEnabledState(action);
    // When the whole selection is off there is nothing to set but the type. If just some entries
    // are off, the menu shows the mixed marker and the parameters are still built, provided the
    // message types agree.
    if (!enabled.mixed() && enabled.value == 0) {
        menu->setText("Off");
        return;
    }
    const SelectionState<int32_t> type = model.getSelectedMessageTypeState(action);
    menu->setText(enabled.mixed() || type.mixed() ? std::string(kMixedText) : messageTypeName(type.value));
    // Different message types have no common set of parameters, so the tab ends with the type
    // menu, where picking a type gives the selection one again.
    if (type.mixed())
        return;
    const int32_t t = type.value;
    // MCU, Song Position and transport messages carry no channel that the user could choose, so
    // they get no channel field.
    if (!Inspector::isMcuType(t) && t != QHL2::MsgSongPosition && !Inspector::isTransportType(t)) {
        auto channel = std::make_shared<OneValueEdit>("Channel", std::string(), false);
        channel->setRange(1, 16, false);
        const SelectionState<uint8_t> stored = model.getSelectedChannelState(action);
        // The model counts channels from 0 and the field from 1: a stored 9 shows as 10, and
        // typing 10 writes 9. The mixed state is passed on unchanged.
        channel->setValue({stored.value + 1, stored.state}, false);
        Model* target = &model;
        channel->valueChanged.connect(
            [target, action](int v) { target->setSelectedChannel(static_cast<uint8_t>(v - 1), action); });
        parameters->addChild(channel, "AssignChannel");
    }
    // This builder object exists just for the length of the call, so handlers connected by the
    // sub-panels must not capture it; the panel and the model are what they can refer to.
    AssignmentSubPanels panels(*this, model, action, *parameters);
    switch (kind) {
    case QHL2::KindKnob:
    case QHL2::KindPedal:
        panels.knobAndPedalPanel(t);
        break;
    case QHL2::KindButton:
    case QHL2::KindFootswitch:
        panels.buttonPanel(t);
        break;
    case QHL2::KindWheel:
        panels.encoderPanel(t);
        break;
    case QHL2::KindPadTrigger:
        panels.padTriggerPanel(t);
        break;
    case QHL2::KindPadPressure:
        panels.padPressurePanel(t);
        break;
    case QHL2::KindTouchstrip:
        panels.touchstripPanel(t, *touchstrip);
        break;
    default:
        break;
    }
}

// Collects the types that fit the control kind, in menu order. Those in the second list are added
// after the others when the model supports MCU, and "Off" closes the list.
void MidiAssignmentPanel::fillTypeMenu(Model& model, uint8_t action, QWL::ButtonMenu& menu) {
    const int32_t kind = model.getFirstSelectedControlKind(action);
    const QHL2::Assignment* current = model.getCurrentSelectedAssignment(action);
    std::vector<int32_t> types;
    std::vector<int32_t> mcu;
    bool relativeNote = false;
    switch (kind) {
    case QHL2::KindKnob:
        // Knobs with this flag are offered Note and Control Change alone, and the second list
        // stays empty for them even when the model supports MCU.
        if (current != nullptr && (current->controlFlags & QHL2::FlagLedRing) != 0) {
            types = {144, 176};
        } else {
            types = {176, 160, 208, 192, 224};
            // V-Pot messages are left out for knob type 1; Channel and Master remain.
            if (current == nullptr || current->knob.knobType != 1)
                mcu.push_back(17);
            mcu.insert(mcu.end(), {18, 19});
        }
        break;
    case QHL2::KindPedal:
        types = {176, 160, 208, 192, 224};
        mcu = {18, 19};
        break;
    case QHL2::KindButton:
    case QHL2::KindFootswitch:
    case QHL2::KindPadTrigger:
        types = {144, 176, 160, 208, 192, 224};
        mcu = {250, 252, 251, 242, 16};
        break;
    case QHL2::KindWheel:
        relativeNote = true;
        types = {144, 176, 160, 208, 192};
        mcu = {242, 20};
        break;
    case QHL2::KindPadPressure:
        types = {144, 176, 160, 208, 224};
        break;
    case QHL2::KindTouchstrip:
        types = {176, 224};
        break;
    default:
        break;
    }
    if (model.supportsMcu())
        types.insert(types.end(), mcu.begin(), mcu.end());
    types.push_back(0);
    QWL::MenuBar& items = *menu.getMenu();
    for (const int32_t type : types) {
        // The position is taken before the item is added, so it equals the new item's index. On a
        // wheel type 144 is item 0 with the text "Note (Relative)", and the handler can show that
        // exact label instead of the general name "Note".
        const std::size_t index = items.items.size();
        const std::string text = relativeNote && type == 144 ? "Note (Relative)" : messageTypeName(type);
        items.addItem(text, [this, type, index, action] { onMessageTypeChosen(type, index, action); });
    }
}

// --- the handlers ---

void MidiAssignmentPanel::onMessageTypeChosen(int32_t type, std::size_t itemIndex, uint8_t action) {
    Model* model = currentModel();
    if (model == nullptr)
        return;
    // The label is shown before the model is changed, because the change may lead to a rebuild
    // that clears the list of type menus.
    if (action < m_typeMenus.size() && m_typeMenus[action]) {
        const auto& items = m_typeMenus[action]->getMenu()->items;
        if (itemIndex < items.size())
            m_typeMenus[action]->setText(items[itemIndex].label);
    }
    // Choosing "Off", type 0, disables the action and does not send a message type, so 0 is never
    // passed to the model as a type from here.
    model->setSelectedActionEnabled(type != 0, action, true);
    if (type != 0)
        model->setSelectedMessageType(type, action);
}

void MidiAssignmentPanel::onControllerModeChosen(int32_t mode, uint8_t action) {
    Model* model = currentModel();
    // A controller mode is accepted for action 0; a call for another action is ignored.
    if (model != nullptr && action == 0)
        model->setSelectedControllerMode(mode, 0);
}

void MidiAssignmentPanel::onWrapChanged(QWL::Switcher& switcher, int32_t index, uint8_t action) {
    Model* model = currentModel();
    // A third switch position counts as the first: index 2 moves the switch back to 0 and turns
    // wrap off, just as index 0 does.
    if (index == 2) {
        switcher.setIndex(0, false);
        index = 0;
    }
    if (model != nullptr)
        model->setSelectedWrap(index != 0, action);
}

void MidiAssignmentPanel::selectAction(uint8_t action, std::weak_ptr<QWL::Bar> tabBar) {
    Model* model = currentModel();
    if (model == nullptr)
        return;
    // The new action is stored before the announcement. A rebuild started by it then opens the
    // right tab, and its own call to this method finds no difference and does not announce again.
    if (model->currentAction != action) {
        model->currentAction = action;
        model->selectionContentUpdated(Scope::Templates);
    }
    showVisualPanelFor(*model, action);
    const std::shared_ptr<QWL::Bar> bar = tabBar.lock();
    // The bar may have expired, or the stack may be gone after a clear. The model already has the
    // new action by then, so there is just nothing left to mark.
    if (!bar || !m_tabStack)
        return;
    m_currentTab = action;
    int32_t index = 0;
    for (const auto& child : m_tabStack->getChildren())
        child->setActive(index++ == action);
    // Counting starts at -1 because the first child of the bar is the caption. The button after it
    // gets index 0, which is action 0.
    index = -1;
    for (const auto& child : bar->getChildren()) {
        if (index >= 0)
            child->setSelected(index == action);
        ++index;
    }
}

bool MidiAssignmentPanel::visualPanelApplies(Model& model, uint8_t action) {
    // During a rebuild the answer for each action is worked out once and reused. An empty optional
    // means not asked yet; clearing the flag for the inner call makes it run the real checks below
    // instead of coming back here. Outside a rebuild nothing is cached, since an edit may change
    // the answer.
    if (m_rebuilding && action < m_visualRule.size()) {
        std::optional<bool>& known = m_visualRule[action];
        if (!known) {
            m_rebuilding = false;
            known = visualPanelApplies(model, action);
            m_rebuilding = true;
        }
        return *known;
    }
    // The LED panel needs a selection that agrees: LEDs that are all editable, one LED kind and
    // one message type other than Song Position or transport. Beyond that, the LEDs must all be
    // driven or the kind must be 2. An empty or mixed state for editability or kind hides it.
    const SelectionState<bool> editable = model.getSelectedLedEditableState(action);
    if (editable.state != SelectionState<bool>::kOne || !editable.value)
        return false;
    const SelectionState<int32_t> kind = model.getSelectedLedTypeState(action);
    if (kind.state != SelectionState<int32_t>::kOne)
        return false;
    const SelectionState<int32_t> type = model.getSelectedMessageTypeState(action);
    if (type.mixed() || type.value == QHL2::MsgSongPosition || Inspector::isTransportType(type.value))
        return false;
    const SelectionState<bool> driven = model.getSelectedLedDrivenState(action);
    return (driven.state == SelectionState<bool>::kOne && driven.value) || kind.value == 2;
}

void MidiAssignmentPanel::showVisualPanelFor(Model& model, uint8_t action) {
    const bool shown = visualPanelApplies(model, action);
    // Both flags follow the rule together, matching clearBodies(), which switches both off.
    m_visualPanel->setVisible(shown);
    m_visualPanel->setActive(shown);
}

// --- the name field ---

void MidiAssignmentPanel::refreshName() {
    Model* model = currentModel();
    if (model == nullptr)
        return;
    SelectionState<std::string> name;
    // Key-zone names come from the optional key-zone interface. A model without it leaves the name
    // at its default, so the field is not filled with the name of a control.
    if (model->getEditingTarget() == kKeyZoneTarget) {
        if (auto* zones = dynamic_cast<IKeyZoneEditing*>(model))
            name = zones->selectedKeyZonesName();
    } else {
        name = model->getSelectedNameState();
    }
    m_nameEdit->setText(name.mixed() ? std::string(kMixedText) : name.value, false);
}

void MidiAssignmentPanel::onNameEditingStarted() {
    refreshName();
    // The mixed marker is taken out when editing starts, so that it cannot be committed as the
    // name of the whole selection. A shared name stays and can be edited in place.
    if (m_nameEdit->getText() == kMixedText)
        m_nameEdit->setText(std::string(), false);
}

void MidiAssignmentPanel::onNameCommitted(const std::string& text) {
    Model* model = currentModel();
    if (model == nullptr)
        return;
    // The target is read again at commit time, so the text goes to key zones or controls according
    // to the mode at that moment. With nothing selected the commit is dropped.
    if (model->getEditingTarget() == kKeyZoneTarget) {
        if (auto* zones = dynamic_cast<IKeyZoneEditing*>(model); zones != nullptr && zones->selectedKeyZoneCount() != 0)
            zones->renameSelectedKeyZones(text);
    } else if (model->getSelectionCount() != 0) {
        model->setSelectedAssignmentName(text);
    }
}

// --- key zones ---

void MidiAssignmentPanel::updateKeyZoneHeader(Model& model) {
    m_groupPrefix->setVisible(false);
    m_currentGroup->setVisible(false);
    m_pageColorPanel->setActive(false);
    m_namePanel->setProperty(WidgetPropertyNames::dimension, "normal");
    m_controlName->setText("Key Zone");
    auto* zones = dynamic_cast<IKeyZoneEditing*>(&model);
    // A model without the key-zone interface gives a null pointer and is handled like an empty
    // selection: the name is cleared, and the field and value area are switched off.
    if (zones != nullptr && zones->selectedKeyZoneCount() != 0) {
        m_valueEditWidget->setActive(true);
        m_nameEdit->setEnabled(true);
        refreshName();
    } else {
        m_nameEdit->setText(std::string(), false);
        m_nameEdit->setEnabled(false);
        m_valueEditWidget->setActive(false);
    }
}

void MidiAssignmentPanel::buildKeyZoneTab(Model& model) {
    ++m_rebuilds;
    // The old bodies are cleared before the selection is checked, so an empty selection does not
    // leave the widgets of an earlier one behind.
    clearBodies();
    auto* zones = dynamic_cast<IKeyZoneEditing*>(&model);
    m_currentTab = 0;
    if (zones == nullptr || zones->selectedKeyZoneCount() == 0)
        return;
    m_valueEditWidget->addChild(makeLabel(std::string(), nullptr), "TabLabel");
    m_tabStack = makeBar(QWL::kDirectionTopToBottom, Sizing::Length);
    m_valueEditWidget->addChild(m_tabStack, "AssignmentTabStack");
    auto tab = makeBar(QWL::kDirectionTopToBottom, Sizing::Length);
    m_tabStack->addChild(tab, "AssignmentTab");
    auto typePanel = makeBar(QWL::kDirectionTopToBottom, Sizing::Length);
    tab->addChild(typePanel, "TypePanel");
    // Static because the button keeps a pointer to this table and reads it on later updates; a
    // local table would be gone when this method returns.
    static const SelectionOptions kZoneTypes{{0, "Off"}, {1, "Note Range"}};
    auto type = std::make_shared<SelectionButton>("Type", &kZoneTypes);
    const TriState off = zones->selectedKeyZonesEnabledState();
    // The getter's value is nonzero for zones that are off, so it is turned around to match the
    // menu: 1 becomes entry 0, "Off", and 0 becomes entry 1, "Note Range".
    type->setValue({off.value != 0 ? 0 : 1, off.state});
    // The handler holds a plain pointer into the model, so the model must stay alive as long as
    // this button can fire.
    type->valueChanged.connect([zones](uint32_t index) {
        if (index == 0)
            zones->switchOffSelectedKeyZones();
        else
            zones->switchOnSelectedKeyZones();
    });
    typePanel->addChild(type, "MessageTypePanel");
    // The range widgets are left out when all selected zones are off. A mixed selection still gets
    // them, because some of its zones are on.
    if (!(off.state == TriState::kOne && off.value != 0))
        AssignmentSubPanels::keyZonePanel(*zones, *tab);
}

} // namespace OV
