// The automation keywords of the selected device's templates, page sets and assignments, and the helpers that read
// the assignments and page names they answer (AssignmentVisitor.h). Every keyword works on the selected model: its
// current template, and the selection of its current device section.

#include "OV/Assignery/AssignmentVisitor.h"

#include "KeywordSupport.h"
#include "OV/Assignery/AutomationKeywords.h"
#include "OV/Editor/Model.h"
#include "OV/QHL2/MapHandler.h"
#include "OV/QHL2/TemplateFileLimits.h"

#include <algorithm>
#include <array>
#include <set>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace OV {

// Called once for each assignment the map handler walks. LEDs and unset entries are dropped first,
// so the answer never lists them whatever action is asked for.
void AssignmentVisitor::visit(QHL2::Assignment& assignment) {
    if (assignment.kind == QHL2::KindLed || assignment.kind == QHL2::KindUnset)
        return;
    std::string mainControl;
    // The returned position says which action of a control the assignment serves: 0 is the default
    // one, 1 special and 2 extra, the numbers actionOf gives. The call also fills mainControl,
    // which is not used here.
    const uint8_t position = m_model.findLinkedGroup(assignment.id, mainControl);
    // kAllActions lets every position through; any other action must match exactly, so with action
    // 1 an assignment at position 0 is left out. emplace keeps the first entry when an id turns up
    // twice.
    if (m_action == kAllActions || m_action == position)
        m_assignments.emplace(assignment.id, controlKindName(assignment.kind));
}

// Gets its result by handing a visitor to the model's map handler, which calls visit for the
// assignments. The map is returned by value because the visitor ends with this function. Its keys
// are assignment ids, so the answer is ordered by id and not by place in the template.
std::map<std::string, std::string> availableAssignments(Model& model, uint8_t action) {
    AssignmentVisitor visitor(model, action);
    model.getMapHandler().forEachAssignment(visitor);
    return visitor.assignments();
}

// Walks the selection entry by entry and, within each entry, action by action, so the names of one
// control stay together. With two entries and all actions the order is entry 0 with actions 0, 1
// and up, then entry 1 the same way. An empty selection gives an empty list.
std::vector<std::string> selectedAssignmentNames(Model& model, uint8_t action) {
    std::vector<std::string> names;
    const uint64_t count = model.getSelectionCount();
    for (uint64_t n = 0; n < count; ++n) {
        // The numbers below kAllActions are the single actions, which is why it serves both as the
        // loop's end and as the value that turns the filter off.
        for (uint8_t a = 0; a < kAllActions; ++a) {
            if (action != kAllActions && action != a)
                continue;
            const QHL2::Assignment* assignment = model.getSelectedAssignment(uint32_t(n), a);
            // Null means that the entry has nothing for this action. Unset assignments are skipped
            // as in AssignmentVisitor::visit, but LEDs are kept here.
            if (assignment != nullptr && assignment->kind != QHL2::KindUnset)
                names.push_back(assignment->id);
        }
    }
    return names;
}

// Returns false and leaves name untouched when the page set or the page is out of range, so
// callers must check the result before they use the text.
bool getPageNameOfSet(const Model& model, uint32_t pageSet, uint32_t page, std::string& name) {
    // A family may answer any page-set number with one of its own sets: only the template's sets have pages.
    if (pageSet >= model.getMapHandler().getPageCollectionCount())
        return false;
    // kSelectedPage is a marker and not an index, so it is replaced by the set's current page
    // before the range check below. That check then covers both cases: with four names, page 3 is
    // answered and page 4 is refused.
    const uint64_t index = page == kSelectedPage ? model.getSelectedPageIndex(pageSet) : page;
    std::vector<std::string> names;
    model.getPageNames(pageSet, names);
    if (index >= names.size())
        return false;
    name = names[index];
    return true;
}

namespace Keywords {
namespace {

using ov::robot::detail::keyword_answer;

// The integer template properties a robot may read, by name in byte order.
constexpr std::array<std::pair<std::string_view, uint32_t>, 6> kTemplateProperties = {{
    {"fsw-continuous", 0x4D704643}, // 'MpFC'
    {"midi-port", 0x4D704D70},      // 'MpMp'
    {"shift-mode", 0x4D70536D},     // 'MpSm'
    {"transport-mode", 0x4D70546D}, // 'MpTm'
    {"velocity-curve", 0x4D705076}, // 'MpPv'
    {"wrap-mode", 0x4D70576D},      // 'MpWm'
}};

// The action of an action text: only "special" and "extra" name the linked actions.
uint8_t actionOf(const std::string& text) {
    // The match is exact and case-sensitive. Any other text, "default", "Special" and an empty one
    // included, falls through to 0, the default action, and is not reported as an error.
    if (text == "special")
        return 1;
    if (text == "extra")
        return 2;
    return 0;
}

// The default action of selected entry `index`; FAIL kIndexOutOfRange past the selection.
const QHL2::Assignment& selectedEntry(anyrpc::Value& arguments) {
    const uint32_t index = number(arguments, 0);
    // The action is fixed at 0, so the keywords built on this helper describe the default action
    // even when the control also has a special or extra one.
    const QHL2::Assignment* assignment = selectedModel().getSelectedAssignment(index, 0);
    if (assignment == nullptr)
        throw std::runtime_error(kIndexOutOfRange);
    // The caller gets a reference to the model's own entry, not a copy. The keywords below read it
    // at once and do not keep it.
    return *assignment;
}

// Shared by the keywords for a given page and for the selected page, so both fail with the same
// kIndexOutOfRange text when getPageNameOfSet finds no name.
keyword_answer pageName(uint32_t pageSet, uint32_t page) {
    std::string name;
    if (!getPageNameOfSet(selectedModel(), pageSet, page, name))
        throw std::runtime_error(kIndexOutOfRange);
    return answer(name);
}

// ---- templates ----

keyword_answer templateSelect(anyrpc::Value& arguments) {
    const uint32_t index = number(arguments, 0);
    Model& model = selectedModel();
    // Selecting the template that is already current is skipped, so repeating the keyword does not
    // run the model's selection again. The index is not checked here but handed to the model as it
    // is.
    if (index != model.getSelectedTemplateIndex())
        model.selectTemplate(index);
    return done();
}

keyword_answer templateAdd(anyrpc::Value& arguments) {
    const std::string& name = text(arguments, 0);
    // The refusal text is declared inside the if so that it is still alive for the throw. Every
    // failed add is raised as an error here, whereas pageAdd lets a failure with no text pass.
    if (std::string refusal; !selectedModel().addTemplate(name, &refusal))
        throw std::runtime_error(refusal);
    return done();
}

keyword_answer templateDelete(anyrpc::Value&) {
    Model& model = selectedModel();
    // The model takes a set of indexes, and the braces build a set of one. Only the current
    // template is deleted, whatever rows are marked in the editor's list.
    model.deleteSelectedTemplate({model.getSelectedTemplateIndex()});
    return done();
}

keyword_answer templateEditName(anyrpc::Value& arguments) {
    const std::string& name = text(arguments, 0);
    Model& model = selectedModel();
    // The model renames by index, so the current index is looked up first. The keyword has no
    // index argument of its own; a robot selects the template before renaming it.
    model.setTemplateName(model.getSelectedTemplateIndex(), name);
    return done();
}

keyword_answer templateProperties(anyrpc::Value&) {
    std::vector<std::string> names;
    // The table holds string views, while the answer needs owned strings, so each name is copied.
    // The codes stay internal, and a robot uses the names with templateProperty.
    for (const auto& [name, code] : kTemplateProperties)
        names.emplace_back(name);
    return ov::robot::stringListToRpcValue(names);
}

keyword_answer templateCount(anyrpc::Value&) {
    return answer(selectedModel().getTemplateCount());
}

keyword_answer templateName(anyrpc::Value& arguments) {
    const uint32_t index = number(arguments, 0);
    Model& model = selectedModel();
    // An index past the last template answers an empty string and does not fail, unlike a page
    // name out of range. With three templates, index 3 gives an empty answer.
    return answer(index < model.getTemplateCount() ? model.getTemplateName(index) : std::string());
}

keyword_answer templateProperty(anyrpc::Value& arguments) {
    const std::string& name = text(arguments, 0);
    Model& model = selectedModel();
    // A linear search is enough for a table this short, so the lookup does not depend on the rows
    // being sorted.
    const auto found = std::find_if(kTemplateProperties.begin(), kTemplateProperties.end(),
                                    [&](const auto& row) { return row.first == name; });
    // An unknown name answers 0, the same answer as for a known property whose value is 0. A robot
    // that must tell them apart can ask templateProperties for the supported names.
    if (found == kTemplateProperties.end())
        return answer(uint64_t(0));
    return answer(uint64_t(model.templateProperties().getIntProperty(found->second, 0)));
}

keyword_answer templateSelectedIndex(anyrpc::Value&) {
    return answer(selectedModel().getSelectedTemplateIndex());
}
keyword_answer templateSelectedName(anyrpc::Value&) {
    return answer(selectedModel().getSelectedTemplateName());
}

// ---- page sets ("Set", the last argument of each); the model ignores a page set the template does not have ----

keyword_answer pageAdd(anyrpc::Value& arguments) {
    // Arguments are read by position, in the order the keyword's row in kTemplateKeywords names
    // them: the name is 0 and the page set is 1.
    const std::string& name = text(arguments, 0);
    const uint32_t pageSet = number(arguments, 1);
    // A page set the template does not have is ignored; a page the configuration file cannot hold fails.
    if (std::string refusal; !selectedModel().addPage(pageSet, name, &refusal) && !refusal.empty())
        throw std::runtime_error(refusal);
    return done();
}

keyword_answer pageDelete(anyrpc::Value& arguments) {
    const uint32_t pageSet = number(arguments, 0);
    // Only the page set is passed on; which of its pages goes is left to the model.
    selectedModel().deletePage(pageSet);
    return done();
}

keyword_answer pageSelect(anyrpc::Value& arguments) {
    const uint32_t page = number(arguments, 0);
    const uint32_t pageSet = number(arguments, 1);
    // The keyword takes the page first and the page set second, while the model wants them the
    // other way round. Both are 32-bit numbers, so the compiler would not notice a swap.
    selectedModel().selectPage(pageSet, page);
    return done();
}

keyword_answer pageEditName(anyrpc::Value& arguments) {
    const std::string& name = text(arguments, 0);
    const uint32_t pageSet = number(arguments, 1);
    Model& model = selectedModel();
    // The page to rename is the one selected in the given page set, not one from the arguments.
    // The index is narrowed because setPageName takes 32 bits.
    model.setPageName(pageSet, uint32_t(model.getSelectedPageIndex(pageSet)), name);
    return done();
}

keyword_answer pageSetCount(anyrpc::Value&) {
    // This count comes from the model itself, while getPageNameOfSet checks its page set against
    // the map handler's page collections.
    return answer(uint64_t(selectedModel().getPageSetCount()));
}

keyword_answer pageSetEnabled(anyrpc::Value& arguments) {
    const uint32_t pageSet = number(arguments, 0);
    return answerFlag(selectedModel().isPageSetEnabled(pageSet));
}

keyword_answer pageSetName(anyrpc::Value& arguments) {
    const uint32_t pageSet = number(arguments, 0);
    return answer(selectedModel().getPageSetName(pageSet));
}

keyword_answer pageCount(anyrpc::Value& arguments) {
    const uint32_t pageSet = number(arguments, 0);
    return answer(selectedModel().getPageCount(pageSet));
}

keyword_answer pageCountEditable(anyrpc::Value& arguments) {
    (void)number(arguments, 0); // the count of every page set is editable alike
    return answerFlag(selectedModel().isPageCountEditable());
}

keyword_answer pageCountMax(anyrpc::Value& arguments) {
    const uint32_t pageSet = number(arguments, 0);
    // No limit (-1) reads as the largest unsigned 64-bit number.
    return answer(uint64_t(selectedModel().getMaxPageCount(pageSet)));
}

// Fails when the page or the page set is out of range. A page equal to kSelectedPage is read as
// the set's selected page, since getPageNameOfSet treats that number as a marker.
keyword_answer pageNameKeyword(anyrpc::Value& arguments) {
    const uint32_t page = number(arguments, 0);
    const uint32_t pageSet = number(arguments, 1);
    return pageName(pageSet, page);
}

keyword_answer selectedPageIndex(anyrpc::Value& arguments) {
    const uint32_t pageSet = number(arguments, 0);
    return answer(selectedModel().getSelectedPageIndex(pageSet));
}

keyword_answer selectedPageName(anyrpc::Value& arguments) {
    const uint32_t pageSet = number(arguments, 0);
    // Passes the marker and not an index, so the current page is looked up inside
    // getPageNameOfSet, after the page set has been checked.
    return pageName(pageSet, kSelectedPage);
}

// ---- assignments ----

keyword_answer assignmentSelect(anyrpc::Value& arguments) {
    const std::string& name = text(arguments, 0);
    selectedModel().selectControl(name);
    return done();
}

keyword_answer assignmentEnable(anyrpc::Value& arguments) {
    const bool enable = flag(arguments, 0);
    // A text that actionOf does not know acts on the default action, so a misspelt "extra" enables
    // or disables that one instead.
    const uint8_t action = actionOf(text(arguments, 1));
    selectedModel().setSelectedActionEnabled(enable, action, true);
    return done();
}

keyword_answer assignmentEditName(anyrpc::Value& arguments) {
    const std::string& name = text(arguments, 0);
    selectedModel().setSelectedAssignmentName(name);
    return done();
}

// The action is a template parameter so that each of the four table rows gets a plain function
// with the same signature as the other keywords, with no argument to read at run time.
template <uint8_t Action> keyword_answer available(anyrpc::Value&) {
    return ov::robot::assignmentMapToRpcValue(availableAssignments(selectedModel(), Action));
}

template <uint8_t Action> keyword_answer selected(anyrpc::Value&) {
    // Answers a list and not a map as available does, so the order of the selection is kept.
    return ov::robot::stringListToRpcValue(selectedAssignmentNames(selectedModel(), Action));
}

keyword_answer selectedCount(anyrpc::Value&) {
    // This number is the bound for the Index argument of the keywords that use selectedEntry: with
    // a count of 2, indexes 0 and 1 are in range.
    return answer(selectedModel().getSelectionCount());
}
keyword_answer selectedEnabled(anyrpc::Value& arguments) {
    return answerFlag(selectedEntry(arguments).enabled);
}
keyword_answer selectedId(anyrpc::Value& arguments) {
    return answer(selectedEntry(arguments).id);
}
keyword_answer selectedType(anyrpc::Value& arguments) {
    return answer(controlKindName(selectedEntry(arguments).kind));
}

keyword_answer selectedLabel(anyrpc::Value& arguments) {
    std::string label;
    // getName writes into a string the caller owns, which starts out empty.
    selectedEntry(arguments).getName(label);
    return answer(label);
}

// Each row ties a keyword to its help text, its argument names and its function. The names must
// stand in the order in which the function reads them by position: {"Page", "Set"} goes with
// number(arguments, 0) for the page and number(arguments, 1) for the set. Nothing in the compiler
// ties the two together, so change them as one.
constexpr KeywordRow kTemplateKeywords[] = {
    {"template.select", "Select template (Param: Index)", {"Index"}, templateSelect},
    {"template.add", "Add template (Param: Name)", {"Name"}, templateAdd},
    {"template.delete", "Delete selected template", {}, templateDelete},
    {"template.edit.selected.name", "Selected template: Edit name (Param: Name)", {"Name"}, templateEditName},
    {"template.query.properties", "List all supported template property names", {}, templateProperties},
    {"template.query.count", "Selected device: Query number of templates", {}, templateCount},
    {"template.query.name", "Query template name (Param: Index)", {"Index"}, templateName},
    {"template.query.selected.property",
     "Selected template: Query value of property (Param: Name)",
     {"Name"},
     templateProperty},
    {"template.query.selected.index", "Selected template: Query index", {}, templateSelectedIndex},
    {"template.query.selected.name", "Selected template: Query name", {}, templateSelectedName},
    {"pageset.add.page",
     "Selected template: Add page (Param: Name) in pageset (Param: Index)",
     {"Name", "Set"},
     pageAdd},
    {"pageset.delete.page", "Selected template: Delete selected page in pageset (Param: Index)", {"Set"}, pageDelete},
    {"pageset.select.page",
     "Selected template: Select page (Param: Index) in pageset (Param: Index)",
     {"Page", "Set"},
     pageSelect},
    {"pageset.edit.selected.page.name",
     "Selected template: Edit selected page's name (Param: Name) in pageset (Param: Index)",
     {"Name", "Set"},
     pageEditName},
    {"pageset.query.count", "Selected template: Query number of pagesets", {}, pageSetCount},
    {"pageset.query.enabled", "Selected template: Query if pageset (Param: Index) is enabled", {"Set"}, pageSetEnabled},
    {"pageset.query.name", "Selected template: Query name of pageset (Param: Index)", {"Set"}, pageSetName},
    {"pageset.query.page.count",
     "Selected template: Query number of pages in pageset (Param: Index)",
     {"Set"},
     pageCount},
    {"pageset.query.page.count.editable",
     "Selected template: Query if count of pages in pageset (Param: Index) is editable",
     {"Set"},
     pageCountEditable},
    {"pageset.query.page.count.max",
     "Selected template: Query max. pages in pageset (Param: Index)",
     {"Set"},
     pageCountMax},
    {"pageset.query.page.name",
     "Selected template: Query page name (Param: Index) in pageset (Param: Index)",
     {"Index", "Set"},
     pageNameKeyword},
    {"pageset.query.selected.page.index",
     "Selected template: Query selected page index in pageset (Param: Index)",
     {"Set"},
     selectedPageIndex},
    {"pageset.query.selected.page.name",
     "Selected template: Query selected page name in pageset (Param: Index)",
     {"Set"},
     selectedPageName},
    {"assignment.select", "Selected template: Select assignment (Param: Name)", {"Name"}, assignmentSelect},
    {"assignment.edit.enabled",
     "Selected template: Enable/disable (Param: Enable) selected assignment action (Param: Action)",
     {"Enable", "Action"},
     assignmentEnable},
    {"assignment.edit.name",
     "Selected template: Edit selected assignment name (Param: Name)",
     {"Name"},
     assignmentEditName},
    {"assignment.query.available",
     "Selected template: Query available assignments, with [Name, ID, Type]",
     {},
     available<kAllActions>},
    {"assignment.query.available.default",
     "Selected template: Query available assignments (default action), with [Name, ID, Type]",
     {},
     available<0>},
    {"assignment.query.available.special",
     "Selected template: Query available assignments (special action), with [Name, ID, Type]",
     {},
     available<1>},
    {"assignment.query.available.extra",
     "Selected template: Query available assignments (extra action), with [Name, ID, Type]",
     {},
     available<2>},
    {"assignment.query.selected", "Selected template: Query selected assignments", {}, selected<kAllActions>},
    {"assignment.query.selected.default",
     "Selected template: Query selected assignments (default action)",
     {},
     selected<0>},
    {"assignment.query.selected.special",
     "Selected template: Query selected assignments (special action)",
     {},
     selected<1>},
    {"assignment.query.selected.extra",
     "Selected template: Query selected assignments (extra action)",
     {},
     selected<2>},
    {"assignment.query.selected.count", "Selected template: Query number of selected assignments", {}, selectedCount},
    {"assignment.query.selected.enabled",
     "Selected template: Query if selected assignment (Param: Index) is enabled",
     {"Index"},
     selectedEnabled},
    {"assignment.query.selected.name",
     "Selected template: Query name of selected assignment (Param: Index)",
     {"Index"},
     selectedId},
    {"assignment.query.selected.type",
     "Selected template: Query type of selected assignment (Param: Index)",
     {"Index"},
     selectedType},
    {"assignment.query.selected.label",
     "Selected template: Query label of selected assignment (Param: Index)",
     {"Index"},
     selectedLabel},
    {"assignment.query.selected.id",
     "Selected template: Query id of selected assignment (Param: Index)",
     {"Index"},
     selectedId},
};

} // namespace

// The span points straight at the table, which lives as long as the program, so callers may keep
// it and nothing is copied.
std::span<const KeywordRow> templateKeywords() {
    return kTemplateKeywords;
}

} // namespace Keywords
} // namespace OV
