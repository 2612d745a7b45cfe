/*
 * Decides whether a widget satisfies a style rule and how much that rule weighs against others. A
 * rule holds a subject element, a chain of ancestor elements ordered from the nearest outwards,
 * and a list of wanted states. matchesWithStates is the widest test: matches checks the subject
 * and then climbs the parents, and matchStates looks at the subject's states last. Names are
 * interned, and the empty name means that a part of an element is left open, which matching,
 * describe and specificity all respect.
 */
#include "OV/QWL/StyleRule.h"

#include "OV/QWL/Bar.h"
#include "OV/QWL/Widget.h"

#include <fmt/format.h>

#include <string_view>

namespace OV::QWL {

namespace {

GP::InternedString internRuleText(const char* text) {
    return GP::InternedString::fromText(text, std::char_traits<char>::length(text));
}

std::string textOf(GP::InternedString name) {
    const GP::CharSequence<char> view = name.view();
    return std::string(view.data(), view.size());
}

bool isSet(GP::InternedString name) {
    return !(name == GP::InternedString::empty());
}

// What an attribute accessor reads of a widget.
using AttributeAccessor = AttibuteSelector::tValue (*)(const Widget&);

struct AccessorEntry {
    GP::InternedString name;
    AttributeAccessor read;
};

// Widgets that run along an axis answer it (bars, by their direction); every other widget has no such value.
AttibuteSelector::tValue readIsHorizontal(const Widget& widget) {
    if (const auto* bar = dynamic_cast<const Bar*>(&widget))
        return bar->isHorizontal();
    // The name is known but has no value here, so an isHorizontal condition fails on a widget that
    // is not a Bar, whatever text it asks for.
    return AttibuteSelector::tDoesntExist{};
}

const std::vector<AccessorEntry>& attributeAccessors() {
    // Built on the first call and kept, so the names are interned once and later look-ups only
    // compare them.
    static const std::vector<AccessorEntry> accessors{
        {internRuleText("getClass"), [](const Widget& w) { return AttibuteSelector::tValue(textOf(w.getTypeName())); }},
        {internRuleText("getStyle"),
         [](const Widget& w) { return AttibuteSelector::tValue(textOf(w.getStyleName())); }},
        {internRuleText("getId"), [](const Widget& w) { return AttibuteSelector::tValue(textOf(w.getId())); }},
        {internRuleText("isHorizontal"), readIsHorizontal},
    };
    return accessors;
}

// Compares byte by byte, so case counts. An empty text is contained in, begins and ends any value:
// find returns 0 and rfind returns value.size().
bool conditionHolds(AttibuteSelector::eRule rule, std::string_view value, std::string_view text) {
    switch (rule) {
    case AttibuteSelector::kEquals:
        return value == text;
    case AttibuteSelector::kBeginsWith:
        return value.find(text) == 0;
    case AttibuteSelector::kEndsWith: {
        const std::size_t last = value.rfind(text);
        // The npos test has to come first. With value "ab" and text "xyz", npos + 3 wraps round to
        // 2, the size of the value, and would pass as a match. For "main-button" and "button",
        // rfind gives 5, and 5 + 6 is 11, the full length.
        return last != std::string_view::npos && last + text.size() == value.size();
    }
    case AttibuteSelector::kContains:
        return value.find(text) != std::string_view::npos;
    case AttibuteSelector::kDiffers:
        return value != text;
    }
    // A rule outside the listed ones puts no limit on the value.
    return true;
}

// The type name of a selector against a widget's: equal, or the widget's is a template type whose base name (the
// part before the first "<") is exactly the selector's.
bool typeMatches(GP::InternedString selectorType, GP::InternedString widgetType) {
    if (selectorType == widgetType)
        return true;
    const std::string_view wanted = selectorType.view();
    const std::string_view actual = widgetType.view();
    const std::size_t bracket = actual.find('<');
    // For "List<int>" the bracket is at 4, so "List" is compared with the selector. A selector
    // that spells out "List<int>" can only pass the equality test above.
    return bracket != std::string_view::npos && actual.substr(0, bracket) == wanted;
}

void describeElement(const StyleRule::tElement& element, std::string& out) {
    out += isSet(element.type) ? textOf(element.type) : "*";
    if (isSet(element.style))
        out += "." + textOf(element.style);
    if (isSet(element.id))
        out += "#" + textOf(element.id);
    for (const auto& [attribute, conditions] : element.attributes) {
        if (!conditions.empty())
            out += fmt::format("[{0}:TODO]", textOf(attribute));
    }
}

// An id weighs 0x1000000, a style 0x10000, each attribute name 16 and a type 1. An element with a
// type, a style and one attribute name gives 1 + 65536 + 16 = 65553.
std::uint32_t elementSpecificity(const StyleRule::tElement& element) {
    std::uint32_t sum = 0;
    if (isSet(element.id))
        sum += 0x1000000u;
    if (isSet(element.style))
        sum += 0x10000u;
    std::uint32_t attributeNames = 0;
    // An attribute counts once, however many conditions it carries, and not at all when its map of
    // conditions is empty.
    for (const auto& entry : element.attributes) {
        if (!entry.second.empty())
            ++attributeNames;
    }
    sum += 16u * attributeNames;
    if (isSet(element.type))
        sum += 1u;
    return sum;
}

} // namespace

StyleRule::StyleRule(GP::InternedString sourceName, std::int32_t line) : m_sourceName(sourceName), m_line(line) {}

// Replaces all three names at once; the empty name leaves a part open to any widget. Attributes,
// ancestors and states stay as they are.
void StyleRule::setSubjectNames(GP::InternedString type, GP::InternedString style, GP::InternedString id) {
    m_subject.type = type;
    m_subject.style = style;
    m_subject.id = id;
}

void StyleRule::addAttributeCondition(tAttributeConditions& conditions, GP::InternedString attribute,
                                      AttibuteSelector::eRule rule, const std::string& value) {
    // One value is kept for each pair of attribute and rule: a second kEquals for the same
    // attribute overwrites the first, while a kBeginsWith beside it is kept too, and
    // matchAttributes then demands both.
    conditions[attribute][rule] = value;
}

bool StyleRule::matchSimpleSelector(const Widget& widget, bool withAttributes) const {
    return matchSimpleSelector(m_subject, widget, withAttributes);
}

// Open parts accept any widget, so an element with nothing set matches everything. With
// withAttributes false the answer tells only that the names fit.
bool StyleRule::matchSimpleSelector(const tElement& element, const Widget& widget, bool withAttributes) {
    if (isSet(element.id) && !(element.id == widget.getId()))
        return false;
    if (isSet(element.style) && !(element.style == widget.getStyleName()))
        return false;
    if (isSet(element.type) && !typeMatches(element.type, widget.getTypeName()))
        return false;
    return !withAttributes || matchAttributes(element.attributes, widget);
}

bool StyleRule::matches(const Widget& widget, bool withAttributes) const {
    if (!matchSimpleSelector(widget, withAttributes))
        return false;
    if (m_ancestors.empty())
        return true;
    // Each attempt walks up from its start, finding every ancestor element in turn; when one fails, the next
    // attempt starts one level higher, unless the nearest ancestor must be the direct parent.
    for (const Widget* start = &widget; start != nullptr; start = start->getParent()) {
        const Widget* cursor = start;
        bool attempt = true;
        for (const tAncestor& ancestor : m_ancestors) {
            for (;;) {
                // The step up comes before the test, so a widget is not taken for its own
                // ancestor, and each element looks strictly above the one found before it.
                cursor = cursor->getParent();
                // Running out of parents ends the whole search, not just this attempt, because a
                // higher start would have only some of the same parents left.
                if (cursor == nullptr)
                    return false;
                if (matchSimpleSelector(ancestor.element, *cursor, withAttributes))
                    break;
                if (ancestor.directParent) {
                    attempt = false;
                    break;
                }
            }
            if (!attempt)
                break;
        }
        if (attempt)
            return true;
        if (m_ancestors.front().directParent)
            return false;
    }
    return false;
}

// states[i] belongs to entry i of widgetStates(), so both must keep the same order. Entries beyond
// the shorter list are not checked, and an empty list accepts any widget.
bool StyleRule::matchStates(const tStates& states, const Widget& widget) {
    const std::vector<WidgetState>& table = widgetStates();
    for (std::size_t i = 0; i < states.size() && i < table.size(); ++i) {
        if (states[i] != kStateAny && table[i].holds(widget) != (states[i] == kStateOn))
            return false;
    }
    return true;
}

// A property set on the widget hides a built-in accessor of the same name. known says whether the
// name was found at all; a known name can still yield tDoesntExist.
AttibuteSelector::tValue StyleRule::readAttribute(const Widget& widget, GP::InternedString name, bool& known) {
    known = true;
    if (const std::string* property = widget.findProperty(name))
        return *property;
    for (const AccessorEntry& accessor : attributeAccessors()) {
        if (accessor.name == name)
            return accessor.read(widget);
    }
    known = false;
    return AttibuteSelector::tDoesntExist{};
}

bool StyleRule::matchAttributes(const tAttributeConditions& conditions, const Widget& widget) {
    for (const auto& [attribute, rules] : conditions) {
        bool known = false;
        const AttibuteSelector::tValue value = readAttribute(widget, attribute, known);
        // An unknown name fails even when its map of conditions is empty, whereas a known one with
        // an empty map passes.
        if (!known)
            return false;
        for (const auto& [rule, text] : rules) {
            if (std::holds_alternative<AttibuteSelector::tDoesntExist>(value))
                return false;
            if (const bool* flag = std::get_if<bool>(&value)) {
                // Bools ignore the operator.
                if (*flag != (text == "true" || text == "yes"))
                    return false;
            } else if (!conditionHolds(rule, std::get<std::string>(value), text)) {
                return false;
            }
        }
    }
    return true;
}

// States are asked of the subject alone; ancestors are tested by names and attributes only.
bool StyleRule::matchesWithStates(const Widget& widget, bool withStates, bool withAttributes) const {
    return matches(widget, withAttributes) && (!withStates || matchStates(m_states, widget));
}

// Appends to out in tree order, a parent before its children, and goes on below widgets that
// matched. The root itself is not tested, and states are ignored.
void StyleRule::collectMatchingWidgets(const StyleRule& rule, const Widget& root,
                                       std::vector<std::shared_ptr<Widget>>& out) {
    for (const std::shared_ptr<Widget>& child : root.getChildren()) {
        if (rule.matches(*child, true))
            out.push_back(child);
        collectMatchingWidgets(rule, *child, out);
    }
}

std::string StyleRule::location() const {
    return fmt::format("{0}:{1}", textOf(m_sourceName), m_line);
}

std::string StyleRule::describe() const {
    std::string selector;
    for (auto it = m_ancestors.rbegin(); it != m_ancestors.rend(); ++it) {
        describeElement(it->element, selector);
        selector += it->directParent ? "::" : " ";
    }
    describeElement(m_subject, selector);
    const std::vector<WidgetState>& table = widgetStates();
    bool first = true;
    for (std::size_t i = 0; i < m_states.size() && i < table.size(); ++i) {
        if (m_states[i] == kStateAny)
            continue;
        if (first)
            selector += ":";
        first = false;
        if (m_states[i] == kStateOff)
            selector += "!";
        selector += textOf(table[i].name);
    }
    return fmt::format("{0}({1})", selector, location());
}

// Adds up the subject, every ancestor and 256 for each state asked for, on or off. A subject with
// only a type and one state, below an ancestor with only an id, gives 1 + 256 + 0x1000000 =
// 0x1000101.
std::uint32_t StyleRule::specificity() const {
    std::uint32_t sum = elementSpecificity(m_subject);
    for (const tAncestor& ancestor : m_ancestors)
        sum += elementSpecificity(ancestor.element);
    for (const std::int32_t state : m_states) {
        if (state != kStateAny)
            sum += 256u;
    }
    return sum;
}

} // namespace OV::QWL
