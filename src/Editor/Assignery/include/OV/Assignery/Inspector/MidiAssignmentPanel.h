#pragma once

// The content of the inspector's "Assign" tab: what is selected in the selected device model, either controls (one
// tab per action with its message-type menu, the channel and the parameter widgets chosen by the control's kind and
// message type, plus the LED widgets of the "VisualPanel") or key zones. The panel owns no data: every value is read
// from the model's tri-state getters over the selection and every edit goes straight to one of the model's
// selection setters, whose notification (scope 1) rebuilds the panel from scratch.
//
// A rebuild while an inspector drag field is dragged ends the drag first; the widgets a rebuild removes are kept
// until the next rebuild, so that a widget whose own signal caused the rebuild is not destroyed under it.
// UI thread only; the model source's model must outlive each call that reaches it.

#include "OV/Assignery/Inspector/ChoiceEdits.h"
#include "OV/GP/TextTransform.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OV::QWL {
class Bar;
class ButtonMenu;
class Label;
class Switcher;
class TextEdit;
} // namespace OV::QWL

namespace OV {

class ColorValueEdit;
class Model;

class MidiAssignmentPanel : public QWL::Bar, public IWidgetCreator {
public:
    // Where the panel finds the model it shows; by default the controller manager's selected model (none while
    // there is no manager).
    using ModelSource = std::function<Model*()>;
    // How the panel learns a controller's firmware version; by default from the model's device proxy.
    using FirmwareSource = std::function<bool(Model&, uint32_t&)>;

    explicit MidiAssignmentPanel(ModelSource source = {});
    ~MidiAssignmentPanel() override;

    // Rebuilds from the selected model; nothing while the panel is not visible or no model is selected.
    void refresh();
    // The main widget's handler of the model's editing notification: scope 1 rebuilds, scope 0 refreshes the name
    // field only.
    void onSelectionContentUpdated(uint8_t scope);

    void selectAction(uint8_t action, std::weak_ptr<QWL::Bar> tabBar);
    void onMessageTypeChosen(int32_t type, std::size_t itemIndex, uint8_t action);
    void onControllerModeChosen(int32_t mode, uint8_t action);
    void onWrapChanged(QWL::Switcher& switcher, int32_t index, uint8_t action);
    // The name field's three signals.
    void onNameEditingStarted();
    void onNameCommitted(const std::string& text);
    void refreshName();

    void setFirmwareSource(FirmwareSource source) { m_firmware = std::move(source); }

    // The display text of a message type; a type not in the table is added with an empty text.
    const std::string& messageTypeName(int32_t type);
    // The selection's control name as the header shows it: "multi" for differing names, a blank after a leading
    // "Knob", "Button" or "Pad" that a digit follows.
    static std::string formatControlName(const SelectionState<std::string>& name);

    // The widgets of the last build, for the main widget and tests.
    QWL::Bar& getValueEditWidget() const { return *m_valueEditWidget; }
    QWL::Bar& getVisualPanel() const { return *m_visualPanel; }
    QWL::Label& getControlName() const { return *m_controlName; }
    QWL::TextEdit& getNameEdit() const { return *m_nameEdit; }
    QWL::Label& getGroupPrefix() const { return *m_groupPrefix; }
    QWL::Label& getCurrentGroup() const { return *m_currentGroup; }
    QWL::Bar& getPageColorPanel() const { return *m_pageColorPanel; }
    QWL::Bar& getNamePanel() const { return *m_namePanel; }
    const std::vector<std::shared_ptr<QWL::ButtonMenu>>& getTypeMenus() const { return m_typeMenus; }
    int32_t getCurrentTab() const { return m_currentTab; }
    uint64_t getRebuildCount() const { return m_rebuilds; }

private:
    friend class AssignmentSubPanels;

    void rebuildForControls(Model& model);
    void updateHeader(Model& model);
    void buildActionTab(Model& model, uint8_t action, QWL::Bar& stack);
    void fillTypeMenu(Model& model, uint8_t action, QWL::ButtonMenu& menu);
    void updateKeyZoneHeader(Model& model);
    void buildKeyZoneTab(Model& model);
    // The visual-panel rule for the action; within a rebuild each action's answer is read from the model once.
    bool visualPanelApplies(Model& model, uint8_t action);
    void showVisualPanelFor(Model& model, uint8_t action);
    // Ends a running value drag, then keeps the old widgets of the two bodies until the next rebuild.
    void clearBodies();
    Model* currentModel() const;
    bool firmwareVersion(Model& model, uint32_t& version) const;

    // Shortens the group and control names to their labels' width: head, "..", tail.
    GP::TextTransform m_nameFitter;
    ModelSource m_source;
    FirmwareSource m_firmware;
    std::map<int32_t, std::string> m_messageTypeNames;
    std::shared_ptr<QWL::Bar> m_namePanel;
    std::shared_ptr<QWL::Label> m_groupPrefix;
    std::shared_ptr<QWL::Label> m_currentGroup;
    std::shared_ptr<QWL::Bar> m_pageColorPanel;
    std::shared_ptr<ColorValueEdit> m_pageColor;
    std::shared_ptr<QWL::Bar> m_pageOptions;
    std::shared_ptr<QWL::Switcher> m_pageWrapSwitch;
    std::shared_ptr<QWL::Label> m_controlName;
    std::shared_ptr<QWL::TextEdit> m_nameEdit;
    std::shared_ptr<QWL::Bar> m_valueEditWidget;
    std::shared_ptr<QWL::Bar> m_visualPanel;
    std::shared_ptr<QWL::Bar> m_tabStack;
    std::vector<std::shared_ptr<QWL::ButtonMenu>> m_typeMenus;
    std::vector<std::shared_ptr<QWL::Widget>> m_retired;
    // The rule's answers of the rebuild that runs (each action's, once asked); empty outside a rebuild.
    std::array<std::optional<bool>, 3> m_visualRule;
    bool m_rebuilding = false;
    int32_t m_currentTab = 0;
    uint64_t m_rebuilds = 0;
};

} // namespace OV
