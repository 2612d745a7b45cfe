// The design tool's style inspector, state inspector and selector search.

#include "OV/QWL/DesignWidgetInspectors.h"

#include "OV/QWL/DesignWidget.h"
#include "OV/QWL/DesignWidgetTree.h"
#include "OV/QWL/Dragger.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/ManagerContainer.h"
#include "OV/QWL/MultilineTextEdit.h"
#include "OV/QWL/Pane.h"
#include "OV/QWL/StyleParser2.h"
#include "OV/QWL/TextEdit.h"
#include "OV/QWL/WidgetLibrary.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace OV::QWL::DETAIL {

namespace {

// A list row: sized by its text, no style name.
void setUpResultRow(Button& row) {
    row.autoSize = true;
    row.initTextPanel("", nullptr);
}

// Binding a row again to the same text makes no setText() call.
void showResultText(Button& row, const std::string& text) {
    if (row.getText() != text)
        row.setText(text);
}

// The sheet the widget takes its style from: its pane's, else the library's main sheet.
StyleSheet* sheetOf(const Widget& widget) {
    // The pointer is not owned and can be null, when the widget has no sheet through its pane and
    // there is no ManagerContainer. update() then shows an empty list.
    if (widget.getPane() != nullptr && widget.getPane()->getStyleSheet() != nullptr)
        return widget.getPane()->getStyleSheet();
    ManagerContainer* resources = ManagerContainer::instance();
    return resources != nullptr ? &resources->styleSheets().mainSheet() : nullptr;
}

const char* truthText(bool value) {
    return value ? "true" : "false";
}

std::string printedValue(const StyleParser2::tDeclaration& declaration) {
    std::ostringstream out;
    StyleParser2::tDeclaration::print(out, declaration);
    return out.str();
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Style inspector

DesignWidgetStyleInspector::DesignWidgetStyleInspector(DesignWidget& tool)
    : m_tool(&tool), m_resultList(std::make_shared<Vector<Button>>()) {
    // The callbacks read m_entries when the list calls them, so update() has to do no more than
    // refill the vector and request a layout.
    m_resultList->rowCount = [this] { return std::uint64_t(m_entries.size()); };
    m_resultList->rowCreated = &setUpResultRow;
    m_resultList->bindRow = [this](Button& row, std::uint64_t index) { updateRow(row, index); };
    addChild(m_resultList, "result");
    m_resultList->initVector(false, nullptr);
    setFlexChild(m_resultList.get());
    m_selection = tool.selectionChanged.connect([this] { update(); });
}

DesignWidgetStyleInspector::~DesignWidgetStyleInspector() = default;

GP::InternedString DesignWidgetStyleInspector::classSymbol() {
    static const GP::InternedString symbol = GP::InternedString::fromString("DesignWidgetStyleInspector");
    return symbol;
}

// Collects the matching declarations, sorts them by property and specificity, and, unless showAll
// is set, keeps the strongest one per property. If two rules set "color" with specificity 10 and
// 20, the order is 20, 10; the normal view keeps the 20 and showAll lists both.
void DesignWidgetStyleInspector::update() {
    m_entries.clear();
    const std::shared_ptr<Widget>& widget = m_tool->getSelectedWidget();
    // Without a selection or a sheet the entries stay empty, and the layout request at the end
    // still runs so the list follows.
    StyleSheet* sheet = widget ? sheetOf(*widget) : nullptr;
    if (sheet != nullptr) {
        for (const auto& [property, entries] : sheet->ruleIndex()) {
            for (const StyleSheet::tRuleEntry& entry : entries) {
                // showAll uses the plain match, so rules that do not apply in the widget's current
                // state are listed too; updateRow() tells them apart through the isActive
                // property. The normal view takes just those that pass matchesWithStates().
                const bool matches =
                    showAll ? entry.rule.matches(*widget, false) : entry.rule.matchesWithStates(*widget, true, true);
                if (matches)
                    m_entries.push_back(entry);
            }
        }
        // The name comes first to bring the declarations of one property together, which
        // std::unique below relies on. Within a property the higher specificity leads, and equal
        // ones keep the order of the rule index because the sort is stable.
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [](const StyleSheet::tRuleEntry& a, const StyleSheet::tRuleEntry& b) {
                             if (a.declaration.name != b.declaration.name)
                                 return InternedHandleOrder()(a.declaration.name, b.declaration.name);
                             return a.rule.specificity() > b.rule.specificity();
                         });
        if (!showAll) {
            // std::unique keeps the first of each run of equal names, which after the sort is the
            // most specific one.
            const auto last = std::unique(m_entries.begin(), m_entries.end(),
                                          [](const StyleSheet::tRuleEntry& a, const StyleSheet::tRuleEntry& b) {
                                              return a.declaration.name == b.declaration.name;
                                          });
            m_entries.erase(last, m_entries.end());
        }
    }
    m_resultList->requestLayout();
}

// Binds a list row to one entry. An index past the end, possible when the entries shrink before
// the next layout, leaves the row as it is.
void DesignWidgetStyleInspector::updateRow(Button& row, std::uint64_t index) {
    if (index >= m_entries.size())
        return;
    const StyleSheet::tRuleEntry& entry = m_entries[index];
    showResultText(row, fmt::format("{}: {} ({})", entry.declaration.name.view(), printedValue(entry.declaration),
                                    entry.rule.describe()));
    const std::shared_ptr<Widget>& widget = m_tool->getSelectedWidget();
    static const GP::InternedString isActive = GP::InternedString::fromString("isActive");
    // Evaluated at binding time against the current selection; with no widget selected the row
    // counts as inactive.
    row.setProperty(isActive, truthText(widget && entry.rule.matchesWithStates(*widget, true, true)));
    // A row can be bound many times. Without the disconnect each binding would add a handler, and
    // one click would open the editor once for each of them.
    row.clicked.disconnectAll();
    // Captures the index and not the entry, so the click looks into the list as it is then;
    // launchEditor() checks the range.
    row.clicked.connect([this, index](Button::tSignalData*) { m_tool->launchEditor(m_entries, std::size_t(index)); });
}

// ---------------------------------------------------------------------------------------------------------------
// State inspector

DesignWidgetStateInspector::DesignWidgetStateInspector(DesignWidget& tool)
    : m_tool(&tool), m_text(std::make_shared<MultilineTextEdit>()) {
    m_text->initMultilineTextEdit(nullptr);
    // Input is turned off on the edit and on its content separately, as the text is for display.
    m_text->setAcceptsInput(false);
    m_text->getContent().setAcceptsInput(false);
    addChild(m_text, "selector_result_inspector");
    setFlexChild(m_text.get());
    m_selection = tool.selectionChanged.connect([this] { showProperties(); });
}

DesignWidgetStateInspector::~DesignWidgetStateInspector() = default;

GP::InternedString DesignWidgetStateInspector::classSymbol() {
    static const GP::InternedString symbol = GP::InternedString::fromString("DesignWidgetStateInspector");
    return symbol;
}

// Gathers state under the names of the getters it comes from. The map sorts by name, so the
// listing is alphabetical and not in the order of the calls below. A null widget gives an empty
// map.
std::map<std::string, std::string>
DesignWidgetStateInspector::collectStateValues(const std::shared_ptr<Widget>& widget) {
    std::map<std::string, std::string> values;
    if (!widget)
        return values;
    const std::uint32_t flags = widget->getFlags();
    // Every bit in the mask must be set. A widget with kWidgetActive but without
    // kWidgetInheritedActive gives isActive = false, where a test for any bit would give true.
    const auto all = [flags](std::uint32_t bits) { return (flags & bits) == bits; };
    // A later value for a name already there is ignored.
    const auto add = [&values](const char* name, std::string value) { values.emplace(name, std::move(value)); };
    add("isActive", truthText(all(kWidgetActive | kWidgetInheritedActive)));
    add("isEnabled", truthText(all(kWidgetEnabled | kWidgetInheritedEnabled)));
    add("isSelected", truthText(all(kWidgetSelected)));
    // Looks at the widget's own bit, so a visible widget under a hidden parent can still read
    // true.
    add("isVisible", truthText(all(kWidgetVisible)));
    // The type tests are independent, not alternatives. A widget that passes several of them
    // contributes to each, and the first getText is the one kept.
    if (const auto* label = dynamic_cast<const Label*>(widget.get()))
        add("getText", label->getText());
    if (const auto* bar = dynamic_cast<const Bar*>(widget.get())) {
        add("getFlex", std::to_string(bar->getFlex()));
        add("isLengthByExtend", truthText(bar->isLengthByExtend()));
    }
    if (const auto* button = dynamic_cast<const Button*>(widget.get()))
        add("getText", button->getText());
    if (const auto* edit = dynamic_cast<const TextEdit*>(widget.get()))
        add("getText", edit->getText());
    if (const auto* dragger = dynamic_cast<const Dragger*>(widget.get())) {
        add("getValue", dragger->getValueText());
        add("getStep", std::to_string(dragger->getStep()));
        add("getMin", std::to_string(dragger->getFirst()));
        // The last value of the range: first 10 with count 5 gives 14, and a count of 0 gives one
        // less than the first. The sum is made in 64 bits so that a range near the 32-bit limit
        // does not overflow.
        add("getMax", std::to_string(std::int64_t(dragger->getFirst()) + dragger->getCount() - 1));
        // %f prints six decimals, so a step of 0.5 reads "0.500000".
        add("getStepFloat", fmt::sprintf("%f", double(dragger->getStepSize())));
    }
    return values;
}

// Writes a snapshot of the selection: the description line, the collected state, then the
// properties set on the widget. Later changes to the widget do not show until selectionChanged
// fires again.
void DesignWidgetStateInspector::showProperties() {
    const std::shared_ptr<Widget>& widget = m_tool->getSelectedWidget();
    if (!widget) {
        m_text->setText("invalid ptr to highlight widget", false);
        return;
    }
    std::string text = describeWidget(*widget) + "\n\nProperties:\n";
    for (const auto& [name, value] : collectStateValues(widget))
        text += "    " + name + " = " + value + "\n";
    text += "\nAttributes :\n";
    for (const auto& [name, value] : widget->getProperties())
        text += "    " + fmt::format("{0} = {1}", name.view(), value) + "\n";
    m_text->setText(text, false);
}

// ---------------------------------------------------------------------------------------------------------------
// Selector search

DesignWidgetSelectorSearch::DesignWidgetSelectorSearch(DesignWidget& tool)
    : m_tool(&tool), m_field(std::make_shared<TextEdit>()) {
    initBar(kDirectionTopToBottom, nullptr);
    m_field->initTextEdit("", nullptr, false);
    m_changed = m_field->textChanged.connect([this](const std::string& text) { updateSelectorResultVector(text); });
    addChild(m_field, "selector_entry");
    // The list does not exist yet: the first text searches nothing.
    m_field->setText("*", true);
    m_resultList = std::make_shared<Vector<Button>>();
    m_resultList->rowCount = [this] { return std::uint64_t(m_matches.size()); };
    m_resultList->rowCreated = &setUpResultRow;
    m_resultList->bindRow = [this](Button& row, std::uint64_t index) { updateRow(row, index); };
    addChild(m_resultList, "selector_result");
    m_resultList->initVector(false, nullptr);
    setFlexChild(m_resultList.get());
}

DesignWidgetSelectorSearch::~DesignWidgetSelectorSearch() = default;

// Runs the selector over the tree's current root and keeps the matches as weak pointers, so a
// result list does not keep widgets alive. It runs at each change of the text, not when the root
// changes.
void DesignWidgetSelectorSearch::updateSelectorResultVector(const std::string& text) {
    if (!m_resultList)
        return;
    m_matches.clear();
    // Without a living root there is nothing to walk.
    if (const std::shared_ptr<Widget> root = m_tool->getTree().getRootWidget()) {
        try {
            for (const std::shared_ptr<Widget>& match : StyleParser2::selectWidgets(text, *root))
                m_matches.push_back(match);
        } catch (const std::runtime_error&) {
            // An invalid selector leaves an empty list rather than the matches of the previous
            // text. Exceptions that are not runtime errors pass through.
            m_matches.clear();
            reportWidgetLibraryError("DesignWidget::updateSelectorResultVector - invalid Selector");
        }
    }
    m_resultList->requestLayout();
}

void DesignWidgetSelectorSearch::updateRow(Button& row, std::uint64_t index) {
    if (index >= m_matches.size())
        return;
    // The widget may have been destroyed since the search. Such a row stays in the list with an
    // empty text, and with its old handler removed it does nothing when clicked.
    const std::shared_ptr<Widget> match = m_matches[index].lock();
    showResultText(row, match ? describeWidget(*match) : std::string());
    row.clicked.disconnectAll();
    if (!match)
        return; // gone since the search
    // Holds the weak pointer itself and not the index, so the click selects the widget the row was
    // bound to even when m_matches has been replaced meanwhile.
    row.clicked.connect([this, weak = m_matches[index]](Button::tSignalData*) {
        if (const std::shared_ptr<Widget> widget = weak.lock())
            m_tool->selectWidget(widget);
    });
}

} // namespace OV::QWL::DETAIL
