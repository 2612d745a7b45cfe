#pragma once

// What the assignment-panel tests share: a groove-box model on its default template whose capabilities the tests
// can change (MCU support, the editing target, key zones, the colour value), the panel bound to it as the main
// widget binds it, and lookups of the panel's widgets by their ids.

#include "OV/Assignery/Inspector/MidiAssignmentPanel.h"
#include "OV/Editor/BrakkaModels.h"
#include "OV/Editor/KeyZoneEditing.h"
#include "OV/GP/Signal.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Menu.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace OV::PanelTesting {

// One key zone of the fake keyboard side.
struct FakeZone {
    bool off = false;
    std::string name = "Zone";
    int32_t low = 36;
    int32_t high = 60;
    int32_t channel = 0;
    int32_t transpose = 0;
    int32_t curve = 3;
    int32_t colour = 4;
};

// The Brakka MK2 with switchable capabilities and key zones that are all selected; the key-zone setters record
// what they were given.
class FakeModel : public BrakkaMK2ModelBase, public IKeyZoneEditing {
public:
    bool supportsMcu() const override { return mcu; }
    uint32_t getEditingTarget() const override { return target; }
    bool supportsColorValue(uint8_t) const override { return colorValue; }
    SelectionState<int32_t> getSelectedColorValueState() const override { return colorValueState; }
    void setSelectedColorValue(int32_t index) override { calls.push_back("color value " + std::to_string(index)); }

    uint64_t selectedKeyZoneCount() const override { return zones.size(); }
    SelectionState<int32_t> selectedKeyZonesEnabledState() const override {
        return scan([](const FakeZone& z) { return z.off ? 1 : 0; });
    }
    void switchOffSelectedKeyZones() override { record("off", 1); }
    void switchOnSelectedKeyZones() override { record("on", 1); }
    SelectionState<std::string> selectedKeyZonesName() const override {
        SelectionState<std::string> result;
        for (const FakeZone& z : zones)
            result.accumulate(z.name);
        return result;
    }
    void renameSelectedKeyZones(const std::string& name) override { calls.push_back("rename " + name); }
    SelectionState<int32_t> getSelectedKeyZonesChannelState() const override {
        return scan([](const FakeZone& z) { return z.channel; });
    }
    void setSelectedKeyZonesChannel(int32_t v) override { record("channel", v); }
    SelectionState<int32_t> getSelectedKeyZonesColorState() const override {
        return scan([](const FakeZone& z) { return z.colour; });
    }
    void setSelectedKeyZonesColour(int32_t v) override { record("colour", v); }
    SelectionState<int32_t> getSelectedKeyZonesLowKeyState() const override {
        return scan([](const FakeZone& z) { return z.low; });
    }
    SelectionState<int32_t> getSelectedKeyZonesHighKeyState() const override {
        return scan([](const FakeZone& z) { return z.high; });
    }
    SelectionState<int32_t> selectedKeyZonesTranspose() const override {
        return scan([](const FakeZone& z) { return z.transpose; });
    }
    void setSelectedKeyZonesTranspose(int32_t v) override { record("transpose", v); }
    SelectionState<int32_t> selectedKeyZonesVelocityCurve() const override {
        return scan([](const FakeZone& z) { return z.curve; });
    }
    void setSelectedKeyZonesVelocityCurve(int32_t v) override { record("curve", v); }

    bool mcu = true;
    uint32_t target = 0;
    bool colorValue = false;
    SelectionState<int32_t> colorValueState{0, SelectionState<int32_t>::kOne};
    std::vector<FakeZone> zones;
    std::vector<std::string> calls;

private:
    template <class Read> SelectionState<int32_t> scan(Read read) const {
        SelectionState<int32_t> result;
        for (const FakeZone& z : zones)
            result.accumulate(read(z));
        return result;
    }
    void record(const std::string& what, int32_t v) { calls.push_back(what + " " + std::to_string(v)); }
};

// The panel over a model, refreshed by the model's editing notification as the main widget connects it.
template <class M = FakeModel> struct PanelOver {
    PanelOver() {
        panel = std::make_shared<MidiAssignmentPanel>([this]() -> Model* { return &model; });
        connection = model.selectionContentUpdated.connect([this](SelectionContentUpdateScope scope) {
            panel->onSelectionContentUpdated(static_cast<uint8_t>(scope));
        });
    }
    // Selects the controls in this order (whatever their kinds), the first as the current entry, and rebuilds.
    void select(std::initializer_list<const char*> ids) {
        model.clearSelection();
        SelectionList& list = model.currentSelection.at(model.getCurrentSection());
        for (const char* id : ids) {
            QHL2::Assignment found;
            if (model.getAssignment(id, found))
                model.appendEntry(found, list);
        }
        model.currentEntryIndex.at(model.getCurrentSection()) = list.empty() ? -1 : 0;
        panel->refresh();
    }
    // The action of the selection entry, for changing the copies the panel reads.
    QHL2::Assignment& entry(uint32_t n, uint8_t action = 0) { return *model.getSelectedAssignment(n, action); }

    M model;
    std::shared_ptr<MidiAssignmentPanel> panel;
    GP::ScopedConnection connection;
};

inline std::string idOf(const QWL::Widget& widget) {
    return std::string(widget.getId().view());
}

// The first child with the id, or null.
inline QWL::Widget* childById(const QWL::Widget& parent, const std::string& id) {
    for (const auto& child : parent.getChildren())
        if (idOf(*child) == id)
            return child.get();
    return nullptr;
}

// Down a path of child ids; null when a step is missing.
inline QWL::Widget* findPath(const QWL::Widget& from, std::initializer_list<const char*> path) {
    const QWL::Widget* at = &from;
    for (const char* id : path) {
        at = childById(*at, id);
        if (at == nullptr)
            return nullptr;
    }
    return const_cast<QWL::Widget*>(at);
}

// The first descendant with the id, depth first, or null.
inline QWL::Widget* findDeep(const QWL::Widget& from, const std::string& id) {
    for (const auto& child : from.getChildren()) {
        if (idOf(*child) == id)
            return child.get();
        if (QWL::Widget* found = findDeep(*child, id))
            return found;
    }
    return nullptr;
}

inline std::vector<std::string> childIds(const QWL::Widget* parent) {
    std::vector<std::string> ids;
    if (parent != nullptr)
        for (const auto& child : parent->getChildren())
            ids.push_back(idOf(*child));
    return ids;
}

// The tab of the action (the n-th child of the tab stack).
inline QWL::Widget* tabOf(const MidiAssignmentPanel& panel, std::size_t n) {
    QWL::Widget* stack = childById(panel.getValueEditWidget(), "AssignmentTabStack");
    if (stack == nullptr || n >= stack->getChildren().size())
        return nullptr;
    return stack->getChildren()[n].get();
}

inline QWL::Widget* parametersOf(const MidiAssignmentPanel& panel, std::size_t tab = 0) {
    QWL::Widget* t = tabOf(panel, tab);
    return t == nullptr ? nullptr : childById(*t, "ParameterPanel");
}

inline QWL::ButtonMenu* typeMenuOf(const MidiAssignmentPanel& panel, std::size_t tab = 0) {
    QWL::Widget* t = tabOf(panel, tab);
    return t == nullptr ? nullptr
                        : dynamic_cast<QWL::ButtonMenu*>(findPath(*t, {"TypePanel", "MessageTypePanel", "TypeMenu"}));
}

inline std::vector<std::string> menuTexts(const QWL::ButtonMenu* menu) {
    std::vector<std::string> texts;
    if (menu != nullptr)
        for (const QWL::MenuItem& item : menu->getMenu()->items)
            texts.push_back(item.label);
    return texts;
}

// Runs the menu's item of that text as a pick does; false when there is none.
inline bool chooseItem(QWL::ButtonMenu* menu, const std::string& text) {
    if (menu == nullptr)
        return false;
    for (const QWL::MenuItem& item : menu->getMenu()->items)
        if (item.label == text) {
            const auto action = item.action;
            action();
            return true;
        }
    return false;
}

} // namespace OV::PanelTesting
