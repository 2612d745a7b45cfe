// Selector chains against widgets: specificity, template type names, the two relations, attribute operators on
// properties and accessors, states, and the described form.

#include "OV/TestSupport/StyleSheetTestSupport.h"

#include "OV/QWL/Bar.h"

#include <gtest/gtest.h>

#include <string>

namespace OV::QWL {
namespace {

using Testing::NamedWidget;

// Builds a StyleRule from bare selector text through the parser's static entry, so most tests need
// no sheet or declaration block around it. The tests ask the rule for its specificity or match it
// against small widget trees made on the spot. Matching works in layers: names and relations count
// in each match, attribute conditions only when the flag of matches is true, and states only
// through matchesWithStates or matchStates. The last test runs the whole parser instead, because
// it checks the location a rule gets from its sheet.
StyleRule selector(const std::string& text) {
    return StyleParser2::parseSelector(text);
}

// The rows fix the weights: a type name adds 1, an attribute 16, a state 256, a style name 65536,
// an id 16777216, and * nothing. Button.ok is 1 + 65536 = 65537. The elements of a chain are
// summed, but only the last element's states count, so A:focus B:focus is 1 + 1 + 256 = 258. Two
// conditions on one attribute count once, which keeps A[x=y][x!=z] at 17.
TEST(StyleRule, Specificity) {
    struct SpecificityCase {
        const char* selector;
        std::uint32_t specificity;
    };
    const SpecificityCase cases[] = {
        {"*", 0},
        {"Button", 1},
        {"Button.ok", 65537},
        {"*#id", 16777216},
        {"A[x=y]", 17},
        {"A[x=y][x!=z]", 17},
        {"A[x=y][z=w]", 33},
        {"Bar:over", 257},
        {"Bar:over:!enabled", 513},
        {"A B", 2},
        {"A.b::C#d", 65537 + 16777217},
        {"A:focus B:focus", 258},
    };
    for (const SpecificityCase& row : cases) {
        SCOPED_TRACE(row.selector);
        EXPECT_EQ(selector(row.selector).specificity(), row.specificity);
    }
    // Sums wrap: 256 ids.
    std::string many;
    // Each *#i adds 2^24, so 256 of them reach 2^32, which is 0 in 32 unsigned bits. Saturating or
    // widening the sum would fail here.
    for (int i = 0; i < 256; ++i)
        many += "*#i ";
    EXPECT_EQ(selector(many).specificity(), 0u);
}

// A selector without an argument is compared with the whole name before the widget's <, so Vector
// fits Vector<Button> but Vec does not. With an argument both must agree, and plain Vector is no
// match for Vector<Button>. After * the argument has no effect.
TEST(StyleRule, TemplateTypeNamesMatchByTheirBase) {
    struct TypeCase {
        const char* selector;
        const char* widgetType;
        bool matches;
    };
    const TypeCase cases[] = {
        {"Vector", "Vector<Button>", true},
        {"Vec", "Vector<Button>", false},
        {"Vector<Button>", "Vector", false},
        {"Vec", "Vector", false},
        {"Vector", "Vector", true},
        {"Vector<Button>", "Vector<Button>", true},
        {"Vector<Label>", "Vector<Button>", false},
        {"*<Label>", "Vector<Button>", true},
    };
    for (const TypeCase& row : cases) {
        SCOPED_TRACE(std::string(row.selector) + " / " + row.widgetType);
        const auto widget = NamedWidget::make(row.widgetType);
        EXPECT_EQ(selector(row.selector).matches(*widget, true), row.matches);
    }
}

TEST(StyleRule, ChildAndDescendantRelations) {
    // root Bar > (direct Button) and Bar > Panel > (deep Button); and A > B > X > B > C for the retry from a
    // higher start.
    auto root = NamedWidget::make("Bar");
    NamedWidget* direct = root->add("Button", "direct");
    // Each add returns the new child, so a chain of calls builds one level deeper per call.
    NamedWidget* deep = root->add("Panel", "panel")->add("Button", "deep");
    EXPECT_TRUE(selector("Bar::Button").matches(*direct, true));
    EXPECT_FALSE(selector("Bar::Button").matches(*deep, true));
    EXPECT_TRUE(selector("Bar Button").matches(*deep, true));
    EXPECT_TRUE(selector("Bar :: Panel :: Button").matches(*deep, true));
    EXPECT_FALSE(selector("Panel Bar Button").matches(*deep, true));

    auto a = NamedWidget::make("A");
    NamedWidget* c = a->add("B", "outer")->add("X", "x")->add("B", "inner")->add("C", "c");
    // The nearest B above c is inner, whose parent is X, so the :: to A fails there. The match
    // must go on upwards to outer, whose parent is A; stopping at the first B found would give
    // false.
    EXPECT_TRUE(selector("A :: B C").matches(*c, true));
    EXPECT_FALSE(selector("A :: X C").matches(*c, true));
    EXPECT_FALSE(selector("X :: C").matches(*c, true));
    EXPECT_TRUE(selector("X C").matches(*c, true));
    // The style name belongs to the names, so it is required even with attribute tests switched
    // off.
    EXPECT_FALSE(selector("B.none C").matches(*c, false));
}

TEST(StyleRule, AttributeOperatorsOnPropertiesAndAccessors) {
    const auto value = GP::InternedString::fromString("value");
    struct AttributeCase {
        const char* selector;
        const char* property; // the widget's "value" property, or none
        const char* id;
        bool matches;
    };
    // A name that the widget can't answer fails the condition whatever the operator is: unknown!=x
    // is false, and so is isHorizontal on a Label with either = or !=. Several conditions must all
    // hold.
    const AttributeCase cases[] = {
        {"*[value=abc]", "abc", "w", true},
        {"*[value=abc]", "abcd", "w", false},
        {"*[value^=ab]", "abab", "w", true},
        {"*[value^=ba]", "abab", "w", false},
        {"*[value$=ab]", "abab", "w", true},
        {"*[value$=ba]", "abab", "w", false},
        {"*[value*=bab]", "ababa", "w", true},
        {"*[value*=bb]", "abab", "w", false},
        {"*[value!=abc]", "abd", "w", true},
        {"*[value!=abc]", "abc", "w", false},
        {"*[value=abc][value!=abd]", "abc", "w", true},
        {"*[value=abc]", nullptr, "w", false},
        {"*[getId^=row]", nullptr, "row", true},
        {"*[getId^=row]", nullptr, "row3", true},
        {"*[getId^=row]", nullptr, "arrow", false},
        {"*[getClass=Label]", nullptr, "w", true},
        {"*[getStyle=ok]", nullptr, "w", true},
        {"*[getStyle=ok][getId=w]", nullptr, "w", true},
        {"*[getId=w]", nullptr, "w", true},
        {"*[isHorizontal=true]", nullptr, "w", false},
        {"*[isHorizontal!=true]", nullptr, "w", false},
        {"*[unknown!=x]", nullptr, "w", false},
    };
    for (const AttributeCase& row : cases) {
        SCOPED_TRACE(std::string(row.selector) + " on " + (row.property ? row.property : "-") + " #" + row.id);
        auto parent = NamedWidget::make("Bar");
        NamedWidget* widget = parent->add("Label", row.id, "ok");
        if (row.property != nullptr)
            widget->setProperty(value, row.property);
        const StyleRule rule = selector(row.selector);
        EXPECT_EQ(rule.matches(*widget, true), row.matches);
        // Without attributes only the names count.
        EXPECT_TRUE(rule.matches(*widget, false));
    }
    auto parent = NamedWidget::make("Bar");
    NamedWidget* hidden = parent->add("Label", "w");
    // A property set on the widget hides the accessor of the same name: getId now answers other,
    // although the widget's id is still w.
    hidden->setProperty(GP::InternedString::fromString("getId"), "other");
    EXPECT_FALSE(selector("*[getId=w]").matches(*hidden, true));
    EXPECT_TRUE(selector("*[getId=other]").matches(*hidden, true));
    // Attribute conditions on ancestors are tested against the ancestor.
    EXPECT_FALSE(selector("Bar[getId=x] Label").matches(*hidden, true));
    EXPECT_TRUE(selector("Bar[getClass=Bar] Label").matches(*hidden, true));
    // Bars answer isHorizontal by their direction (the operator is not looked at for a truth value).
    struct BarCase {
        std::int32_t direction;
        const char* selector;
        bool matches;
    };
    // The value is read as a truth value, not compared with the text true: yes fits a
    // right-to-left bar, and false fits a vertical one.
    const BarCase bars[] = {
        {kDirectionLeftToRight, "*[isHorizontal=true]", true},  {kDirectionRightToLeft, "*[isHorizontal=yes]", true},
        {kDirectionTopToBottom, "*[isHorizontal=true]", false}, {kDirectionBottomToTop, "*[isHorizontal=false]", true},
        {kDirectionLeftToRight, "*[isHorizontal!=true]", true},
    };
    for (const BarCase& row : bars) {
        SCOPED_TRACE(std::string(row.selector) + " on direction " + std::to_string(row.direction));
        auto bar = std::make_shared<Bar>();
        bar->setDirection(row.direction);
        EXPECT_EQ(selector(row.selector).matches(*bar, true), row.matches);
    }
}

TEST(StyleRule, StatesAreTestedOnlyWhenAsked) {
    auto parent = NamedWidget::make("Bar");
    NamedWidget* widget = parent->add("Button", "b");
    const StyleRule selected = selector("Button:selected");
    const StyleRule disabled = selector("Button:!enabled");
    const StyleRule dormant = selector("Button:dormant:!focus");
    EXPECT_TRUE(selected.matches(*widget, true));
    // The first flag switches the state test on. With it off, the same unselected widget matches
    // Button:selected.
    EXPECT_FALSE(selected.matchesWithStates(*widget, true, true));
    EXPECT_TRUE(selected.matchesWithStates(*widget, false, true));
    widget->setSelected(true);
    EXPECT_TRUE(selected.matchesWithStates(*widget, true, true));

    EXPECT_FALSE(disabled.matchesWithStates(*widget, true, true));
    widget->setEnabled(false);
    EXPECT_TRUE(disabled.matchesWithStates(*widget, true, true));

    // matchStates takes the conditions alone and looks at no names. The widget has no focus, so
    // dormant decides the result, and the selected and disabled states left from above do not
    // matter because the rule doesn't name them.
    EXPECT_FALSE(StyleRule::matchStates(dormant.states(), *widget));
    widget->dormant = true;
    EXPECT_TRUE(StyleRule::matchStates(dormant.states(), *widget));
}

TEST(StyleRule, DescribesItsSelectorAndLocation) {
    StyleParser2 parser;
    ASSERT_TRUE(parser.processString("\n\nA.s#i[b=c][a=d] :: *#x B:!enabled:over:selected { p: 1; }"));
    const StyleRule& rule = parser.rules().at(0).selectors.at(0);
    EXPECT_EQ(rule.location(), "(StyleParser2::processString):3");
    // The text follows a fixed order, not the written one: attribute b was written before a, and
    // over before selected. States share a single colon and run together, with ! in front of a
    // negated one.
    EXPECT_EQ(rule.describe(), "A.s#i[a:TODO][b:TODO]::*#x B:!enabledselectedover((StyleParser2::processString):3)");
}

} // namespace
} // namespace OV::QWL
