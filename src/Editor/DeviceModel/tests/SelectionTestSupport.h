#pragma once

// What the selection, inspector and template tests share: real family models with their default templates, counters
// of the model's signals, and button events as the device proxy delivers them.

#include "OV/TestSupport/ModelTestSupport.h"

#include "OV/Editor/Model.h"
#include "OV/QHL2/Message.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace OV::EditorTesting {

// Records the order in which the model's selection, page and template signals were emitted.
class SignalLog {
public:
    explicit SignalLog(Model& model) {
        m_connections.emplace_back(model.selectionChanged.connect([this] { m_names.push_back("selection"); }));
        m_connections.emplace_back(model.selectionContentUpdated.connect([this](SelectionContentUpdateScope scope) {
            m_names.push_back(scope == SelectionContentUpdateScope::Assignments ? "content 0" : "content 1");
        }));
        m_connections.emplace_back(model.pageListChanged.connect([this](uint32_t pageSet, bool fromDevice) {
            m_names.push_back("page list " + std::to_string(pageSet) + (fromDevice ? " device" : ""));
        }));
        m_connections.emplace_back(model.currentPageChanged.connect([this](uint32_t pageSet, bool fromDevice) {
            m_names.push_back("current page " + std::to_string(pageSet) + (fromDevice ? " device" : ""));
        }));
        m_connections.emplace_back(model.templateListChanged.connect([this] { m_names.push_back("template list"); }));
        m_connections.emplace_back(model.templateChanged.connect(
            [this](bool fromDevice) { m_names.push_back(fromDevice ? "template device" : "template"); }));
    }

    const std::vector<std::string>& names() const { return m_names; }
    size_t count(const std::string& name) const {
        return static_cast<size_t>(std::count(m_names.begin(), m_names.end(), name));
    }
    void clear() { m_names.clear(); }

private:
    std::vector<std::string> m_names;
    std::vector<GP::ScopedConnection> m_connections;
};

// The action-0 ids of the current section's selection, in order.
inline std::vector<std::string> selectedIds(const Model& model) {
    std::vector<std::string> ids;
    for (const SelectionEntry& entry : model.currentSelection.at(model.getCurrentSection()))
        ids.push_back(entry.actions[0].id);
    return ids;
}

// The control id of the named control in the model's current template, or 0.
class ControlIdFinder : public QHL2::AssignmentModifier {
public:
    explicit ControlIdFinder(std::string name) : m_name(std::move(name)) {}
    void visit(QHL2::Assignment& assignment) override {
        if (assignment.id == m_name && controlId == 0)
            controlId = assignment.controlId;
    }
    uint32_t controlId = 0;

private:
    std::string m_name;
};

inline uint32_t controlIdOf(Model& model, const std::string& name) {
    ControlIdFinder finder(name);
    model.getMapHandler().forEachAssignment(finder);
    return finder.controlId;
}

// The links of family F as it registers them: group, linked[, second linked], in registration order.
template <class F> std::vector<std::vector<std::string>> registeredLinks() {
    struct Recording : F {
        void addLinkedControl(const std::string& group, const std::string& linked, const std::string& second) override {
            std::vector<std::string> row{group, linked};
            if (!second.empty())
                row.push_back(second);
            rows.push_back(row);
            F::addLinkedControl(group, linked, second);
        }
        std::vector<std::vector<std::string>> rows;
    };
    Recording model;
    EXPECT_TRUE(model.initLinkedControls());
    return model.rows;
}

// A button event message with one (control id, pressed) pair.
inline QHL2::Message buttonPress(uint32_t controlId) {
    constexpr size_t kEntry = QHL2::EventFrame::kButtonEntrySize;
    QHL2::Message message(QHL2::Codes::ButtonEvents, QHL2::EventFrame::kEntriesOffset + kEntry);
    message.setRequestSize(static_cast<uint32_t>(16 + kEntry));
    message.setWord(QHL2::EventFrame::kCountOffset, 1);
    message.setWord(QHL2::EventFrame::kEntriesOffset, controlId);
    message.setByte(QHL2::EventFrame::kEntriesOffset + 4, 1);
    return message;
}

} // namespace OV::EditorTesting
