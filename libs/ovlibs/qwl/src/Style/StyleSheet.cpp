// Style sheets: the per-property index in matching order, the candidate cache and the list of sheets.

#include "OV/QWL/StyleSheet.h"

#include "OV/GP/Stream.h"
#include "OV/QWL/ComputedStyle.h"
#include "OV/QWL/ManagerContainer.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

namespace OV::QWL {

namespace {

// The sheet every list starts with: grey panels, lighter while hovered, darker while pressed, dark bars.
constexpr const char* kDefaultSheet = "* {\n"
                                      "  background-color: rgb(192, 192, 192);\n"
                                      "  background-border-color: rgb(128, 128, 128);\n"
                                      "  foreground-color: rgb(0, 0, 0);\n"
                                      "}\n"
                                      "*:down { background-color: rgb(176, 176, 176); }\n"
                                      "*:over { background-color: rgb(208, 208, 208); }\n"
                                      "Bar { background-color: rgb(32, 32, 32); }\n";

} // namespace

// Measures the text up to its terminating null, so it has to be a non-null, null-terminated
// string.
GP::InternedString StyleProperty::name(const char* text) {
    return GP::InternedString::fromText(text, std::char_traits<char>::length(text));
}

StyleSheet::StyleSheet(ManagerContainer& owner) : m_owner(owner) {}
StyleSheet::~StyleSheet() = default;

// ---------------------------------------------------------------------------------------------------------------
// Queries

const StyleSheet::tCandidates& StyleSheet::candidateRules(const Widget& widget, GP::InternedString property) {
    // Most properties a widget asks for are declared nowhere in the sheet: they need no cache entry.
    static const tCandidates none;
    // The reference handed back points into the cache (or to the shared empty list), so it must
    // not be kept across a load or the reading of a deferred import, which clear the cache.
    const auto entries = m_index.find(property);
    if (entries == m_index.end())
        return none;
    auto& perProperty = m_candidates[&widget];
    // One lookup both finds and reserves the slot. An empty list is cached too, so a widget that
    // no rule matches is not tested against the sheet again.
    const auto [found, inserted] = perProperty.try_emplace(property);
    if (!inserted)
        return found->second;
    const tEntries& all = entries->second;
    // at() throws for a property without buckets: indexIds has to have run since a property was
    // last added to m_index.
    const tIdBuckets& buckets = m_idBuckets.at(property);
    static const std::vector<std::uint32_t> noneNamed;
    const auto named = buckets.byId.find(widget.getId());
    const std::vector<std::uint32_t>& sameId = named != buckets.byId.end() ? named->second : noneNamed;
    // Both lists ascend: merged, they keep the index's matching order.
    auto any = buckets.anyId.begin();
    auto same = sameId.begin();
    while (any != buckets.anyId.end() || same != sameId.end()) {
        // With anyId {0, 3} and sameId {1, 4} the entries are visited as 0, 1, 3, 4. An index lies
        // in one of the two lists, never in both, so equal values need no handling.
        const bool takeAny = same == sameId.end() || (any != buckets.anyId.end() && *any < *same);
        // The cache stores pointers to these entries. Whatever changes the vectors in m_index must
        // clear m_candidates as well.
        const tRuleEntry& entry = all[takeAny ? *any++ : *same++];
        // With false, attribute conditions are left out, and states are not tested here either.
        // Both are checked at each query, so the cached list need not be dropped when they change.
        if (entry.rule.matches(widget, false))
            found->second.push_back(&entry);
    }
    return found->second;
}

// Splits each property's entries by the id their subject asks for, so that candidateRules skips
// rules meant for other ids. The buckets hold positions in the entry vectors and are stale as soon
// as those are reordered.
void StyleSheet::indexIds() {
    m_idBuckets.clear();
    for (const auto& [property, entries] : m_index) {
        tIdBuckets& buckets = m_idBuckets[property];
        for (std::uint32_t i = 0; i < entries.size(); ++i) {
            const GP::InternedString id = entries[i].rule.subject().id;
            if (id == GP::InternedString::empty())
                buckets.anyId.push_back(i);
            else
                buckets.byId[id].push_back(i);
        }
    }
}

// Second half of the match begun in candidateRules. The full test is repeated only if the subject
// or an ancestor has attribute conditions; an ancestor's condition alone is enough to need it.
bool StyleSheet::attributesHold(const tRuleEntry& candidate, const Widget& widget) {
    const StyleRule& rule = candidate.rule;
    bool conditions = !rule.subject().attributes.empty();
    for (const StyleRule::tAncestor& ancestor : rule.ancestors())
        conditions = conditions || !ancestor.element.attributes.empty();
    // Without conditions the structural match that made it a candidate is the whole match.
    return !conditions || rule.matches(widget, true);
}

// The candidates come in matching order, so the first whose attributes and states hold wins and
// the rest are not looked at. The pointer goes into the index; null means that no rule sets the
// property for the widget as it is now.
const StyleParser2::tDeclaration* StyleSheet::findDeclaration(const Widget& widget, GP::InternedString property) {
    for (const tRuleEntry* entry : candidateRules(widget, property)) {
        if (attributesHold(*entry, widget) && StyleRule::matchStates(entry->rule.states(), widget))
            return &entry->declaration;
    }
    return nullptr;
}

StyleSheet::tCandidates StyleSheet::matchingRules(const Widget& widget, GP::InternedString property) {
    tCandidates matching;
    forEachMatchingRule(widget, property, [&matching](const tRuleEntry& entry) { matching.push_back(&entry); });
    return matching;
}

// Scans the whole index without reading or filling the cache. The entries are copied, so the
// result stays usable after a reload; a selector whose block sets three properties shows up once
// under each.
std::vector<StyleSheet::tRuleEntry> StyleSheet::allMatchingEntries(const Widget& widget, bool withStates) const {
    std::vector<tRuleEntry> all;
    for (const auto& [property, entries] : m_index) {
        for (const tRuleEntry& entry : entries) {
            if (entry.rule.matchesWithStates(widget, withStates, true))
                all.push_back(entry);
        }
    }
    return all;
}

// ---------------------------------------------------------------------------------------------------------------
// Building

void StyleSheet::addDeclaration(const std::vector<StyleRule>& selectors,
                                const StyleParser2::tDeclaration& declaration) {
    std::vector<tStaged>& staged = m_staging[declaration.name];
    // Appended in declaration order; postProcess sorts each property's entries once (a sorted insert per entry
    // moved every less specific entry again, which a family sheet's thousands of entries made quadratic).
    for (const StyleRule& selector : selectors)
        staged.push_back(tStaged{selector.specificity(), tRuleEntry{selector, declaration}});
}

void StyleSheet::keepColourConstants(const StyleParser2& parser) {
    m_colourConstants.clear();
    for (const auto& [name, value] : parser.constants()) {
        // The value's type and its kind must both say colour; constants of other kinds are left
        // out, and colourConstant then answers nullopt for them.
        if (const auto* colour = std::get_if<std::uint32_t>(&value.value);
            colour != nullptr && value.kind == Property::kColor)
            m_colourConstants.emplace(name, *colour);
    }
}

std::optional<std::uint32_t> StyleSheet::colourConstant(const std::string& name) const {
    const auto found = m_colourConstants.find(name);
    if (found == m_colourConstants.end())
        return std::nullopt;
    return found->second;
}

bool StyleSheet::load(const std::string& name) {
    // The imports shown before are read again with the sheet.
    std::set<std::string> shown;
    for (const tDeferredImport& deferred : m_deferred)
        if (deferred.read)
            shown.insert(deferred.path);
    // The old list is set aside for two reasons: the parse collects the new sheet's imports in
    // m_deferred, and a failed load can put the old ones back.
    std::vector<tDeferredImport> previous = std::move(m_deferred);
    m_deferred.clear();
    bool loaded = false;
    if (const std::shared_ptr<GP::Stream> stream = m_owner.getResourceStream(name, kStyleSheetResource, true)) {
        StyleParser2 parser(this, true);
        if (parser.parseStream(stream.get(), name)) {
            // Done before postProcess, so the rules of imports already in use are at hand when the
            // index is built, and their widgets do not have to be shown again.
            for (tDeferredImport& deferred : m_deferred)
                if (shown.contains(deferred.path))
                    readDeferred(deferred);
            postProcess(parser);
            m_imported = parser.imports();
            keepColourConstants(parser);
            loaded = true;
        }
    }
    if (!loaded)
        m_deferred = std::move(previous);
    // Rebuilt after success and failure alike, because the map holds positions in m_deferred. An
    // import scoped to two ids is listed under both.
    m_deferredByScope.clear();
    for (std::size_t i = 0; i < m_deferred.size(); ++i)
        for (const GP::InternedString id : m_deferred[i].scope)
            m_deferredByScope[id].push_back(i);
    m_candidates.clear();
    return loaded;
}

bool StyleSheet::loadText(std::string_view text) {
    StyleParser2 parser(this);
    const bool parsed = parser.processString(text);
    // If the text does not parse, the deferred imports, the import list and the colour constants
    // stay as they were.
    if (parsed) {
        m_deferred.clear();
        m_deferredByScope.clear();
        postProcess(parser);
        m_imported = parser.imports();
        keepColourConstants(parser);
    }
    m_candidates.clear();
    return parsed;
}

// Only records the import; readDeferred opens it later. The source and line are kept for that
// moment, so that a failure can still be reported at the import statement.
void StyleSheet::deferImport(const std::string& path, const std::vector<std::string>& scope, std::size_t position,
                             const std::string& source, std::int32_t line) {
    tDeferredImport deferred;
    deferred.path = path;
    for (const std::string& id : scope)
        deferred.scope.push_back(GP::InternedString::fromString(id));
    deferred.position = position;
    deferred.source = source;
    deferred.line = line;
    m_deferred.push_back(std::move(deferred));
}

bool StyleSheet::readDeferred(tDeferredImport& deferred) {
    // Set before the attempt, so an import that fails is reported once and not tried again until
    // the sheet is loaded anew.
    deferred.read = true;
    StyleParser2 parser(this);
    const std::shared_ptr<GP::Stream> stream = m_owner.getResourceStream(deferred.path, kStyleSheetResource, true);
    if (!stream || !parser.parseStream(stream.get(), deferred.path)) {
        StyleParser2::reportError(
            deferred.source, deferred.line,
            fmt::format("PARSER ERROR at line {}: Failed to import stylesheet {}", deferred.line, deferred.path));
        return false;
    }
    deferred.rules = parser.takeRules();
    return true;
}

// Returns true only if new rules were read, which tells the caller that styles may have changed.
// An import shared by two ids is read for the first one shown; the second finds it read and
// changes nothing.
bool StyleSheet::readImportsShownWith(GP::InternedString id) {
    const auto waiting = m_deferredByScope.find(id);
    if (waiting == m_deferredByScope.end())
        return false;
    bool changed = false;
    for (const std::size_t index : waiting->second) {
        tDeferredImport& deferred = m_deferred[index];
        // The call stands left of the "||" on purpose: the other way round, the first success
        // would keep the remaining imports from being read.
        if (!deferred.read)
            changed = readDeferred(deferred) || changed;
    }
    // Each import is read once: the id asks no more.
    m_deferredByScope.erase(waiting);
    if (changed) {
        // Rebuilding replaces index entries that cached candidates point to, so the cache has to
        // be cleared along with it.
        rebuildIndex();
        m_candidates.clear();
    }
    return changed;
}

std::vector<std::string> StyleSheet::deferredImports(bool read) const {
    std::vector<std::string> paths;
    // An import that was tried and failed counts as read.
    for (const tDeferredImport& deferred : m_deferred)
        if (deferred.read == read)
            paths.push_back(deferred.path);
    return paths;
}

// ---------------------------------------------------------------------------------------------------------------
// The list

StyleSheetList::StyleSheetList(ManagerContainer& owner) : m_owner(owner) {
    // The first entry is the main sheet. It exists from here on, which is why front() can be used
    // without a check.
    m_sheets.emplace_back(std::string(), std::make_unique<StyleSheet>(owner));
    m_sheets.front().second->loadText(kDefaultSheet);
}

StyleSheetList::~StyleSheetList() {
    // Every key is a live widget (a widget drops its entry when it goes): none keeps a pointer to a freed style.
    for (const auto& [widget, style] : m_computedStyles)
        widget->m_computedStyle = nullptr;
    // Computed styles refer to the sheets' fonts and pictures.
    m_computedStyles.clear();
}

void StyleSheetList::setMainStyleSheet(const std::string& name) {
    if (m_sheets.front().first == name)
        return;
    // The name is kept even if the load fails, so reloadAll tries it again, while setting the same
    // name again does nothing.
    m_sheets.front().first = name;
    m_sheets.front().second->load(name);
}

void StyleSheetList::reloadAll() {
    for (auto& [name, sheet] : m_sheets) {
        // A sheet without a name was made from text and has no resource to read again.
        if (!name.empty())
            sheet->load(name);
    }
}

ComputedStyle& StyleSheetList::makeComputedStyle(const Widget& widget) {
    std::unique_ptr<ComputedStyle>& style = m_computedStyles[&widget];
    if (!style)
        style = std::make_unique<ComputedStyle>(widget, m_owner);
    // The widget keeps a plain pointer as a shortcut. It stays valid while the map grows, because
    // the map owns the style through a unique_ptr and the style itself does not move.
    widget.m_computedStyle = style.get();
    return *style;
}

ComputedStyle* StyleSheetList::findComputedStyle(const Widget* widget) {
    const auto found = m_computedStyles.find(widget);
    return found != m_computedStyles.end() ? found->second.get() : nullptr;
}

// Must be called before the widget is gone: both maps are keyed by its address, and a later widget
// at the same address would otherwise take over its style and matches.
void StyleSheetList::forgetWidget(const Widget* widget) {
    if (m_computedStyles.erase(widget) != 0)
        widget->m_computedStyle = nullptr;
    forgetMatches(widget);
}

// Drops what the sheets hold for the widget but leaves its computed style in place.
void StyleSheetList::forgetMatches(const Widget* widget) {
    for (auto& entry : m_sheets)
        entry.second->forgetWidget(widget);
}

} // namespace OV::QWL
