#pragma once

// What the template, page-set and assignment keywords read of a model beyond its own queries: the assignments of
// the current template by action (collected by OV::AssignmentVisitor while the map handler walks them), the control
// names of the selection by action, and one page name of a page set. Actions: 0 default, 1 special, 2 extra, 3 all.
// UI thread; the map handler takes its own lock.

#include "OV/QHL2/AssignmentMap.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace OV {

class IAssignmentSupport;
class Model;

inline constexpr uint8_t kAllActions = 3;

// Collects (control name, control kind text) of every assignment it visits that is neither an LED's nor unset and
// whose action (its 1-based place in a linked-control group, 0 outside any) is the filter, or any with kAllActions.
// A name seen before keeps its first entry.
class AssignmentVisitor : public QHL2::AssignmentModifier {
public:
    AssignmentVisitor(const IAssignmentSupport& model, uint8_t action) : m_model(model), m_action(action) {}
    void visit(QHL2::Assignment& assignment) override;

    const std::map<std::string, std::string>& assignments() const { return m_assignments; }

private:
    const IAssignmentSupport& m_model;
    uint8_t m_action;
    std::map<std::string, std::string> m_assignments;
};

// Control name -> control kind text of the current template's assignments of the action, by name.
std::map<std::string, std::string> availableAssignments(Model& model, uint8_t action);

// The control names of the current section's selection, in selection order: per entry the set default, special and
// extra actions (kAllActions), or that action's when set.
std::vector<std::string> selectedAssignmentNames(Model& model, uint8_t action);

// The page index that stands for the page set's selected page.
inline constexpr uint32_t kSelectedPage = 0xFFFFFFFFu;

// The name of page `page` (or the selected page) of the page set in the current template; false when the set has no
// page at that place or the template has no such page set.
bool getPageNameOfSet(const Model& model, uint32_t pageSet, uint32_t page, std::string& name);

} // namespace OV
