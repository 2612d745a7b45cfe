#pragma once

// One selector chain of a style sheet: the subject (the rightmost simple selector, which the styled widget itself
// must match, with its state conditions) and its ancestors, nearest first, each tied to the element on its right
// either as the direct parent ("::") or as any ancestor (white space). The parser fills it; style sheets and the
// design tools match it against widgets.

#include "OV/GP/InternedString.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace OV::QWL {

class Widget;

struct AttibuteSelector {
    // The comparison of an attribute condition, by its operator.
    enum eRule : std::int32_t {
        kEquals = 2,     // "="
        kBeginsWith = 3, // "^="
        kEndsWith = 4,   // "$="
        kContains = 5,   // "*="
        kDiffers = 6,    // "!="
    };
    // What reading an attribute of a widget gives when it has no value.
    struct tDoesntExist {
        friend bool operator==(tDoesntExist, tDoesntExist) { return true; }
    };
    using tValue = std::variant<tDoesntExist, bool, std::string>;
};

// Orders interned names by their text, so that everything written in map order reads the same in every run.
struct InternedTextOrder {
    bool operator()(GP::InternedString a, GP::InternedString b) const { return a.view() < b.view(); }
};

class StyleRule {
public:
    // Per attribute name: per operator, the text to compare with (one text per operator).
    using tConditions = std::map<AttibuteSelector::eRule, std::string>;
    using tAttributeConditions = std::map<GP::InternedString, tConditions, InternedTextOrder>;

    // The parts of one simple selector that matching looks at; the empty text means "any".
    struct tElement {
        GP::InternedString type = GP::InternedString::empty();
        GP::InternedString style = GP::InternedString::empty();
        GP::InternedString id = GP::InternedString::empty();
        tAttributeConditions attributes;
    };
    struct tAncestor {
        tElement element;
        // The relation to the element on the right is the child relation: this one must match the direct parent.
        bool directParent = false;
    };

    // Per state of widgetStates(): 0 must be off, 1 must be on, 2 either.
    static constexpr std::size_t kStateCount = 7;
    static constexpr std::int32_t kStateOff = 0;
    static constexpr std::int32_t kStateOn = 1;
    static constexpr std::int32_t kStateAny = 2;
    using tStates = std::array<std::int32_t, kStateCount>;

    StyleRule(GP::InternedString sourceName, std::int32_t line);

    // --- filled by the parser ---

    void setSubjectNames(GP::InternedString type, GP::InternedString style, GP::InternedString id);
    void setSubjectAttributes(tAttributeConditions attributes) { m_subject.attributes = std::move(attributes); }
    void setState(std::size_t index, std::int32_t condition) { m_states.at(index) = condition; }
    void addAncestor(tAncestor ancestor) { m_ancestors.push_back(std::move(ancestor)); }
    // A later condition with the same attribute and operator replaces the earlier text.
    static void addAttributeCondition(tAttributeConditions& conditions, GP::InternedString attribute,
                                      AttibuteSelector::eRule rule, const std::string& value);

    // --- matching ---

    // The subject against the widget: id, style name, type name (a template type matches by its base name), and
    // the attribute conditions when asked.
    bool matchSimpleSelector(const Widget& widget, bool withAttributes) const;
    static bool matchSimpleSelector(const tElement& element, const Widget& widget, bool withAttributes);
    // Subject and ancestor chain; states are not looked at.
    bool matches(const Widget& widget, bool withAttributes) const;
    static bool matchStates(const tStates& states, const Widget& widget);
    static bool matchAttributes(const tAttributeConditions& conditions, const Widget& widget);
    bool matchesWithStates(const Widget& widget, bool withStates, bool withAttributes) const;
    // The root's descendants that match with attributes (states ignored), each before its own children; the root
    // itself is not looked at.
    static void collectMatchingWidgets(const StyleRule& rule, const Widget& root,
                                       std::vector<std::shared_ptr<Widget>>& out);
    // --- description ---

    // "source:line".
    std::string location() const;
    // The selector as text followed by the location in parentheses.
    std::string describe() const;
    // Ids count 0x1000000, style names 0x10000, each attribute name with conditions 16, type names 1, over the
    // subject and every ancestor; each state condition of the subject 256. Sums wrap.
    std::uint32_t specificity() const;

    // --- fields ---

    const tElement& subject() const { return m_subject; }
    const std::vector<tAncestor>& ancestors() const { return m_ancestors; }
    const tStates& states() const { return m_states; }
    GP::InternedString sourceName() const { return m_sourceName; }
    std::int32_t line() const { return m_line; }

private:
    // An attribute of the widget: its property of that name, else the accessor of that name; known is false when
    // there is neither.
    static AttibuteSelector::tValue readAttribute(const Widget& widget, GP::InternedString name, bool& known);

    tElement m_subject;
    std::vector<tAncestor> m_ancestors;
    tStates m_states{kStateAny, kStateAny, kStateAny, kStateAny, kStateAny, kStateAny, kStateAny};
    GP::InternedString m_sourceName;
    std::int32_t m_line;
};

} // namespace OV::QWL
