#pragma once

// The design tool's pages about the selected widget: the style-rule entries of the loaded sheets that apply to it
// (a click on a row opens the rule's sheet in the external editor), its description with its state values and
// properties, and a search of the inspected tree by a selector of the style-sheet language. UI thread only.

#include "OV/GP/Signal.h"
#include "OV/QWL/Bar.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/StyleSheet.h"
#include "OV/QWL/Vector.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace OV::QWL {

class DesignWidget;
class MultilineTextEdit;
class TextEdit;

namespace DETAIL {

// Page "tab0": one row per style-rule entry that applies to the selected widget.
class DesignWidgetStyleInspector : public Bar {
public:
    explicit DesignWidgetStyleInspector(DesignWidget& tool);
    ~DesignWidgetStyleInspector() override;

    static GP::InternedString classSymbol();
    GP::InternedString getTypeName() const override { return classSymbol(); }

    // The entries of the selected widget: by property, the most specific first; only the first of each property
    // unless showAll, which also lists entries whose attribute or state conditions do not hold now.
    void update();
    void updateRow(Button& row, std::uint64_t index);

    const std::vector<StyleSheet::tRuleEntry>& getEntries() const { return m_entries; }
    Vector<Button>& getResultList() const { return *m_resultList; }

    bool showAll = false;

private:
    DesignWidget* m_tool;
    std::shared_ptr<Vector<Button>> m_resultList;
    std::vector<StyleSheet::tRuleEntry> m_entries;
    GP::ScopedConnection m_selection;
};

// Page "tab1": the selected widget's description, state values and properties as read-only text.
class DesignWidgetStateInspector : public Bar {
public:
    explicit DesignWidgetStateInspector(DesignWidget& tool);
    ~DesignWidgetStateInspector() override;

    static GP::InternedString classSymbol();
    GP::InternedString getTypeName() const override { return classSymbol(); }

    void showProperties();
    // Name to value, in byte order of the names, for the kinds the widget is.
    static std::map<std::string, std::string> collectStateValues(const std::shared_ptr<Widget>& widget);

    MultilineTextEdit& getText() const { return *m_text; }

private:
    DesignWidget* m_tool;
    std::shared_ptr<MultilineTextEdit> m_text;
    GP::ScopedConnection m_selection;
};

// Page "tab2": a selector field ("selector_entry") and the widgets below the inspected root that it matches.
class DesignWidgetSelectorSearch : public Bar {
public:
    explicit DesignWidgetSelectorSearch(DesignWidget& tool);
    ~DesignWidgetSelectorSearch() override;

    // The matches of the selector text; an unparseable one empties the list and is reported.
    void updateSelectorResultVector(const std::string& text);

    // Held weakly: a match may be the tool or one of its ancestors, which own this panel.
    const std::vector<std::weak_ptr<Widget>>& getMatches() const { return m_matches; }
    TextEdit& getField() const { return *m_field; }
    Vector<Button>* getResultList() const { return m_resultList.get(); }

private:
    void updateRow(Button& row, std::uint64_t index);

    std::shared_ptr<Vector<Button>> m_resultList;
    std::vector<std::weak_ptr<Widget>> m_matches;
    DesignWidget* m_tool;
    std::shared_ptr<TextEdit> m_field;
    GP::ScopedConnection m_changed;
};

} // namespace DETAIL
} // namespace OV::QWL
