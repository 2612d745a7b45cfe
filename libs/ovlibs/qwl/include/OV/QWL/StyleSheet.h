#pragma once

// Loaded style sheets: per property, every (selector, declaration) pair in matching order (descending specificity,
// then first declared), and per widget a cache of the pairs whose selector structurally matches it, so that a query
// only filters a short list by attributes and states. The list of sheets keeps the computed style of every styled
// widget. UI thread only.

#include "OV/GP/InternedString.h"
#include "OV/QWL/StyleParser2.h"
#include "OV/QWL/StyleRule.h"
#include "OV/QWL/Widget.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace OV::QWL {

class ComputedStyle;
class ManagerContainer;

class StyleSheet {
public:
    struct tRuleEntry {
        StyleRule rule;
        StyleParser2::tDeclaration declaration;
    };
    using tEntries = std::vector<tRuleEntry>;
    using tIndex = std::map<GP::InternedString, tEntries, InternedHandleOrder>;
    using tCandidates = std::vector<const tRuleEntry*>;

    explicit StyleSheet(ManagerContainer& owner);
    ~StyleSheet();
    StyleSheet(const StyleSheet&) = delete;
    StyleSheet& operator=(const StyleSheet&) = delete;

    // --- queries ---

    // The declaration of the first entry of the property whose selector, attributes and states hold now.
    const StyleParser2::tDeclaration* findDeclaration(const Widget& widget, GP::InternedString property);
    // The entries of the property whose selector matches the widget's type, names and ancestors, cached.
    const tCandidates& candidateRules(const Widget& widget, GP::InternedString property);
    // The candidates whose attribute conditions hold; states are left to the caller. Empty without a pane.
    tCandidates matchingRules(const Widget& widget, GP::InternedString property);
    // The same entries, each handed to the visitor in matching order, without collecting them.
    template <class Visit> void forEachMatchingRule(const Widget& widget, GP::InternedString property, Visit&& visit);
    // The candidate holds with attributes too: checked again only when its selector has attribute conditions.
    static bool attributesHold(const tRuleEntry& candidate, const Widget& widget);
    // Copies of every entry of every property that matches the widget (with attributes, with states when asked).
    std::vector<tRuleEntry> allMatchingEntries(const Widget& widget, bool withStates) const;

    // --- building ---

    // One entry per selector into the staging index; postProcess orders each property's entries by descending
    // specificity, the first added first among equals.
    void addDeclaration(const std::vector<StyleRule>& selectors, const StyleParser2::tDeclaration& declaration);
    // Reads, parses and folds the named sheet resource; false (previous rules kept) when it cannot be opened or
    // parsed. The candidate cache is cleared either way. Its imports scoped to the widgets they style
    // ("when-shown") wait until one of those widgets is shown, except those read before, which are read again.
    bool load(const std::string& name);
    // The same for a sheet given as text.
    bool loadText(std::string_view text);
    // Keeps the parser's rules and rebuilds both indexes from them, folding compound declarations.
    void postProcess(StyleParser2& parser);

    // --- imports read when shown ---

    // Called by the parser: the import of the path waits, at its place after the first rules read so far.
    void deferImport(const std::string& path, const std::vector<std::string>& scope, std::size_t position,
                     const std::string& source, std::int32_t line);
    // Reads the waiting imports scoped to the id, with every rule in its place; true when the rules changed (the
    // candidate cache is then cleared). Cheap for an id no import waits for.
    bool readImportsShownWith(GP::InternedString id);
    // The waiting imports' paths, and those read.
    std::vector<std::string> deferredImports(bool read) const;

    // --- cache ---

    void forgetWidget(const Widget* widget) { m_candidates.erase(widget); }
    bool hasCandidatesOf(const Widget* widget) const { return m_candidates.count(widget) != 0; }

    // Whether a rule reads the attribute on an ancestor of the widget it styles, so that a change of the attribute
    // restyles the widget's descendants too.
    bool readsOnAncestors(GP::InternedString attribute) const { return m_ancestorAttributes.contains(attribute); }

    ManagerContainer& owner() const { return m_owner; }
    const tIndex& ruleIndex() const { return m_index; }
    const std::set<std::string>& imported() const { return m_imported; }
    // The colour a "@define" of the sheet (or of a sheet it imports) names, by the name without "$"; nothing for a
    // name it does not define or defines as another kind of value. For what draws outside the widgets in the
    // sheet's look (a window's menu bar).
    std::optional<std::uint32_t> colourConstant(const std::string& name) const;

private:
    struct tStaged {
        std::uint32_t specificity;
        tRuleEntry entry;
    };

    // Per property, the positions of its entries in the index: those whose subject names no id, and per id those
    // that name it, each in matching order. A widget's candidates come from the first list merged with its id's
    // list, so that the thousands of entries a family sheet gives single controls are not tried on every widget.
    struct tIdBuckets {
        std::vector<std::uint32_t> anyId;
        std::unordered_map<GP::InternedString, std::vector<std::uint32_t>> byId;
    };

    // An import read when one of the scope's ids is shown; its rules, once read, follow the sheet's first
    // `position` rules.
    struct tDeferredImport {
        std::string path;
        std::vector<GP::InternedString> scope;
        std::size_t position = 0;
        std::string source;
        std::int32_t line = 0;
        bool read = false;
        std::vector<StyleParser2::tRule> rules;
    };

    void indexIds();
    void keepColourConstants(const StyleParser2& parser);
    bool readDeferred(tDeferredImport& deferred);
    void foldRules(std::vector<StyleParser2::tRule>::const_iterator begin,
                   std::vector<StyleParser2::tRule>::const_iterator end);
    void rebuildIndex();

    ManagerContainer& m_owner;
    tIndex m_index;
    std::map<GP::InternedString, tIdBuckets, InternedHandleOrder> m_idBuckets;
    std::map<GP::InternedString, std::vector<tStaged>, InternedHandleOrder> m_staging;
    std::set<std::string> m_imported;
    std::map<std::string, std::uint32_t, std::less<>> m_colourConstants;
    std::vector<StyleParser2::tRule> m_rules;
    std::vector<tDeferredImport> m_deferred;
    std::unordered_map<GP::InternedString, std::vector<std::size_t>> m_deferredByScope;
    std::set<GP::InternedString, InternedHandleOrder> m_ancestorAttributes;
    std::unordered_map<const Widget*, std::map<GP::InternedString, tCandidates, InternedHandleOrder>> m_candidates;
};

template <class Visit>
void StyleSheet::forEachMatchingRule(const Widget& widget, GP::InternedString property, Visit&& visit) {
    if (widget.getPane() == nullptr)
        return;
    for (const tRuleEntry* entry : candidateRules(widget, property)) {
        if (attributesHold(*entry, widget))
            visit(*entry);
    }
}

class StyleSheetList {
public:
    explicit StyleSheetList(ManagerContainer& owner);
    ~StyleSheetList();
    StyleSheetList(const StyleSheetList&) = delete;
    StyleSheetList& operator=(const StyleSheetList&) = delete;

    // Loads the named sheet into the main slot unless that name is loaded there already.
    void setMainStyleSheet(const std::string& name);
    // Loads every named sheet again, in list order.
    void reloadAll();

    StyleSheet& mainSheet() { return *m_sheets.front().second; }
    const std::string& mainSheetName() const { return m_sheets.front().first; }
    const std::list<std::pair<std::string, std::unique_ptr<StyleSheet>>>& sheets() const { return m_sheets; }

    // The widget's computed style, made empty when it has none.
    ComputedStyle& computedStyleFor(const Widget& widget) {
        return widget.m_computedStyle != nullptr ? *widget.m_computedStyle : makeComputedStyle(widget);
    }
    ComputedStyle* findComputedStyle(const Widget* widget);
    // A widget that goes away: its computed style and its entries in every sheet's cache.
    void forgetWidget(const Widget* widget);
    // Only the cache entries, from every sheet.
    void forgetMatches(const Widget* widget);

private:
    // The widget's entry, made empty, and its pointer to it.
    ComputedStyle& makeComputedStyle(const Widget& widget);

    ManagerContainer& m_owner;
    std::list<std::pair<std::string, std::unique_ptr<StyleSheet>>> m_sheets;
    std::unordered_map<const Widget*, std::unique_ptr<ComputedStyle>> m_computedStyles;
};

// The property names the library reads, interned once.
namespace StyleProperty {
GP::InternedString name(const char* text);
} // namespace StyleProperty

} // namespace OV::QWL
