// Style sheets against widget trees: which declaration wins, what the candidate cache keeps, what folding makes and
// what the computed style and the getters read.

#include "OV/QWL/Bar.h"
#include "OV/QWL/StyleSheet.h"
#include "OV/TestSupport/StyleTestSupport.h"
#include "OV/UIA/Font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace OV::QWL {
namespace {

using Testing::LibraryScope;
using Testing::NamedWidget;
using Testing::StyledTree;

// Loads small style sheets into a live widget tree and checks what the widgets then read back. A
// test adds widgets under the tree's root, gives the tree a sheet, and asks in one of three ways:
// through the widget's own getters, through the rules and entries the main sheet matches, or
// through the widget's computed style. State changes such as selecting a widget are often made
// between two reads of one loaded sheet, so that the answer must follow the widget without a
// reload. The framework builds a new fixture for each test, so neither sheets nor widgets carry
// over.
class StyleModel : public ::testing::Test {
protected:
    // Declared before the tree because members are built in this order and destroyed in reverse:
    // the library is there before the first widget and outlives the last one.
    LibraryScope library;
    StyledTree tree;

    // The fallback is a colour that no sheet here declares, so a declaration that is missing or of
    // the wrong kind shows up as a mismatch instead of passing for 0.
    std::uint32_t colorOf(const Widget& widget, const char* property = "foreground-color") const {
        return widget.getStyleColor(property, 0xDEADBEEF);
    }
};

// Colours are packed with alpha in the top byte, then red, green and blue: rgb(1,2,3) is opaque
// and becomes 0xFF010203.
constexpr std::uint32_t kRgb1 = 0xFF010203;
constexpr std::uint32_t kRgb2 = 0xFF040506;

// ---------------------------------------------------------------------------------------------------------------
// Matching order

TEST_F(StyleModel, MoreSpecificWinsWhateverTheOrderAndFirstDeclaredWinsAmongEquals) {
    // The third argument is the style name that ".ok" matches. The second button has none, so only
    // the plain Button rule reaches it.
    NamedWidget* ok = tree.root->add("Button", "b1", "ok");
    NamedWidget* plain = tree.root->add("Button", "b2");
    NamedWidget* label = tree.root->add("Label", "l");
    // The same two rules in both orders. If position counted before specificity, one of the two
    // rounds would give b1 the colour rgb(1,2,3).
    for (const char* sheet : {"Button.ok { foreground-color: rgb(4,5,6); } Button { foreground-color: rgb(1,2,3); }",
                              "Button { foreground-color: rgb(1,2,3); } Button.ok { foreground-color: rgb(4,5,6); }"}) {
        ASSERT_TRUE(tree.load(std::string(sheet) + " Label { font-size: 14; } Label { font-size: 9; }"
                                                   " Label { line-spacing: 3; line-spacing: 4; }"));
        EXPECT_EQ(colorOf(*ok), kRgb2) << sheet;
        EXPECT_EQ(colorOf(*plain), kRgb1) << sheet;
        // Among declarations of equal weight the first one stands, unlike in CSS on the web: 14
        // beats the later 9 from a second rule, and 3 beats the later 4 inside one rule.
        EXPECT_EQ(label->getStyleInt("font-size", 0), 14);
        EXPECT_EQ(label->getStyleInt("line-spacing", 0), 3);
    }
}

TEST_F(StyleModel, StatesDecideAtQueryTime) {
    auto bar = std::make_shared<Bar>();
    bar->initBar(1, nullptr);
    tree.root->addChild(bar, "bar");
    // Each later rule hangs on a state, so the three declarations of this one sheet give different
    // answers as the bar is selected and disabled below.
    ASSERT_TRUE(tree.load("Bar { spacing: 1; } Bar:selected { spacing: 2; } Bar:!enabled { margin: 7; }"));
    EXPECT_EQ(bar->getStyleInt("spacing", 0), 1);
    EXPECT_EQ(bar->getStyleInt("margin", 0), 0);
    // Nothing is reloaded or settled between the state change and the next read; the state is
    // tested when the value is asked for.
    bar->setSelected(true);
    EXPECT_EQ(bar->getStyleInt("spacing", 0), 2);
    bar->setEnabled(false);
    EXPECT_EQ(bar->getStyleInt("margin", 0), 7);
    // The bar is still selected here, so both spacing rules apply. They come back with the more
    // specific one first, which is the one the getter answers with.
    const auto rules = library.mainSheet().matchingRules(*bar, StyleProperty::name("spacing"));
    ASSERT_EQ(rules.size(), 2u);
    // A type name weighs 1 and a state adds 256, so "Bar:selected" comes to 257 and "Bar" to 1.
    EXPECT_EQ(rules[0]->rule.specificity(), 257u);
    EXPECT_EQ(rules[1]->rule.specificity(), 1u);
}

TEST_F(StyleModel, ChildAndDescendantRelations) {
    NamedWidget* bar = tree.root->add("Bar", "bar");
    NamedWidget* child = bar->add("Button", "child");
    NamedWidget* grandchild = bar->add("Panel", "p")->add("Button", "grandchild");
    // "::" asks for a direct parent, while a space accepts an ancestor at any depth.
    ASSERT_TRUE(tree.load("Bar::Button { spacing: 1; } Bar Button { margin: 2; }"));
    EXPECT_EQ(child->getStyleInt("spacing", 0), 1);
    // The Panel between bar and button breaks the direct relation, so only the descendant rule,
    // margin 2, reaches the grandchild.
    EXPECT_EQ(grandchild->getStyleInt("spacing", 0), 0);
    EXPECT_EQ(child->getStyleInt("margin", 0), 2);
    EXPECT_EQ(grandchild->getStyleInt("margin", 0), 2);
}

TEST_F(StyleModel, AttributeConditions) {
    auto horizontal = std::make_shared<Bar>();
    // The first argument decides the direction: a bar made with 4096 reads as horizontal in the
    // conditions below, one made with 16 does not.
    horizontal->initBar(4096, nullptr);
    auto vertical = std::make_shared<Bar>();
    vertical->initBar(16, nullptr);
    tree.root->addChild(horizontal, "row");
    tree.root->addChild(vertical, "row3");
    NamedWidget* label = tree.root->add("Label", "arrow");
    // The sheet tests a bool reading, a bool reading against a word that is neither true nor
    // false, a text prefix, and an inequality on a property that the widget may not have.
    ASSERT_TRUE(tree.load("*[isHorizontal=true] { spacing: 1; } *[isHorizontal=maybe] { margin: 1; }"
                          "*[getId^=row] { x: 5; } *[tag!=a] { z-index: 3; }"));
    EXPECT_EQ(horizontal->getStyleInt("spacing", 0), 1);
    EXPECT_EQ(vertical->getStyleInt("spacing", 0), 0);
    EXPECT_EQ(label->getStyleInt("spacing", 0), 0);
    // A bool reading ignores the operator: any other text tests for false.
    EXPECT_EQ(vertical->getStyleInt("margin", 0), 1);
    // "maybe" tests for false, so it fits the vertical bar above and not this one, whose reading
    // is true.
    EXPECT_EQ(horizontal->getStyleInt("margin", 0), 0);
    // "^=" compares the start of the text: "row" and "row3" both begin with "row", whereas the
    // label's id "arrow" merely contains it and gets no x.
    EXPECT_EQ(horizontal->getStyleInt("x", 0), 5);
    EXPECT_EQ(vertical->getStyleInt("x", 0), 5);
    EXPECT_EQ(label->getStyleInt("x", 0), 0);
    // "!=" holds when the texts differ; a missing property fails the condition.
    EXPECT_EQ(label->getStyleInt("z-index", 0), 0);
    // Setting the property is enough to change the next answer: "a" equals the text in the
    // condition and still fails it, and "b" then differs from it and lets z-index 3 through.
    label->setProperty(GP::InternedString::fromString("tag"), "a");
    EXPECT_EQ(label->getStyleInt("z-index", 0), 0);
    label->setProperty(GP::InternedString::fromString("tag"), "b");
    EXPECT_EQ(label->getStyleInt("z-index", 0), 3);
}

// A property that rules read only on the widget itself restyles that widget alone; one that a rule reads on an
// ancestor restyles the descendants too, which then take the rule's value.
TEST_F(StyleModel, APropertyRestylesTheSubtreeOnlyWhenARuleReadsItOnAnAncestor) {
    NamedWidget* panel = tree.root->add("Panel", "p");
    NamedWidget* label = panel->add("Label", "l");
    // "mode" stands on the widget that the rule styles. "zone" stands on the Panel above the Label
    // that the rule styles, which makes a change of it matter to the label.
    ASSERT_TRUE(tree.load("Panel[mode=a] { margin: 2; } Panel[zone=x] Label { font-size: 17; }"));
    const GP::InternedString mode = GP::InternedString::fromString("mode");
    const GP::InternedString zone = GP::InternedString::fromString("zone");
    // This answer separates the two cases below: false keeps a change on the widget itself, true
    // carries it down to the descendants.
    EXPECT_FALSE(library.mainSheet().readsOnAncestors(mode));
    EXPECT_TRUE(library.mainSheet().readsOnAncestors(zone));

    panel->setProperty(mode, "a");
    EXPECT_TRUE(panel->getFlags() & kWidgetStyleDirty);
    // The label must be clean when the property is set, or this check could not tell a narrow
    // restyle from a wide one.
    EXPECT_FALSE(label->getFlags() & kWidgetStyleDirty);
    tree.settle();
    EXPECT_EQ(panel->getStyleInt("margin", 0), 2);

    panel->setProperty(zone, "x");
    // The property was set on the panel, yet the label is marked, since its font-size now depends
    // on the panel's zone.
    EXPECT_TRUE(label->getFlags() & kWidgetStyleDirty);
    tree.settle();
    EXPECT_EQ(label->getStyleInt("font-size", 0), 17);
}

TEST_F(StyleModel, QueriesWithoutAPaneGiveTheDefault) {
    // This label is never added to the tree, so no pane stands behind it, although the loaded
    // sheet has a rule for its type.
    auto loose = NamedWidget::make("Label");
    ASSERT_TRUE(tree.load("Label { font-size: 14; }"));
    // Starts as true so that the check below proves the getter writes false, and does not just
    // leave the flag alone.
    bool found = true;
    EXPECT_EQ(loose->getStyleInt("font-size", 77, &found), 77);
    EXPECT_FALSE(found);
    EXPECT_TRUE(library.mainSheet().matchingRules(*loose, StyleProperty::name("font-size")).empty());
}

TEST_F(StyleModel, DefaultSheetGivesGreyPanelsAndDarkBars) {
    NamedWidget* panel = tree.root->add("Panel", "p");
    NamedWidget* bar = tree.root->add("Bar", "b");
    // No sheet is loaded in this test, so the colours read after settling are those of the default
    // sheet.
    tree.settle();
    EXPECT_EQ(colorOf(*panel, "background-color"), 0xFFC0C0C0u);
    EXPECT_EQ(colorOf(*panel, "background-border-color"), 0xFF808080u);
    EXPECT_EQ(colorOf(*bar, "background-color"), 0xFF202020u);
}

TEST_F(StyleModel, AllMatchingEntriesWithAndWithoutStates) {
    NamedWidget* panel = tree.root->add("Panel", "p");
    // The panel is not selected, so the second rule fits it by structure alone, and the Label rule
    // does not fit it at all.
    ASSERT_TRUE(tree.load("Panel { margin: 1; spacing: 2; } Panel:selected { margin: 3; } Label { margin: 4; }"));
    // Turns each entry into "name/weight", such as "margin/257", and sorts the texts, so the
    // comparison does not rest on the order in which the sheet lists its entries.
    const auto names = [](const std::vector<StyleSheet::tRuleEntry>& entries) {
        std::vector<std::string> texts;
        for (const StyleSheet::tRuleEntry& entry : entries)
            texts.push_back(std::string(entry.declaration.name.view()) + "/" +
                            std::to_string(entry.rule.specificity()));
        std::sort(texts.begin(), texts.end());
        return texts;
    };
    // Each "margin" also stands as its four sides.
    const auto withSides = [](std::vector<std::string> texts, const std::string& weight) {
        // Adds the shorthand and its four sides at one weight. Nested calls add up: "spacing/1",
        // five margin texts at 1 and five at 257 make the eleven expected without the state test.
        for (const char* side : {"margin-bottom/", "margin-left/", "margin-right/", "margin-top/", "margin/"})
            texts.push_back(side + weight);
        std::sort(texts.begin(), texts.end());
        return texts;
    };
    EXPECT_EQ(names(library.mainSheet().allMatchingEntries(*panel, false)),
              withSides(withSides({"spacing/1"}, "1"), "257"));
    // With true, an entry must also have its states fulfilled. The panel is not selected, so the
    // five entries of weight 257 drop out and six remain.
    EXPECT_EQ(names(library.mainSheet().allMatchingEntries(*panel, true)), withSides({"spacing/1"}, "1"));
}

// ---------------------------------------------------------------------------------------------------------------
// The candidate cache

TEST_F(StyleModel, CandidateCacheFollowsTheTree) {
    NamedWidget* bar = tree.root->add("Bar", "bar");
    NamedWidget* other = tree.root->add("Panel", "panel");
    NamedWidget* button = bar->add("Button", "button");
    ASSERT_TRUE(tree.load("Bar::Button { spacing: 1; } Button.big { spacing: 2; }"));
    StyleSheet& sheet = library.mainSheet();
    // This read is also what fills the cache; the checks that follow need candidates to be present
    // before they can show them being dropped.
    EXPECT_EQ(button->getStyleInt("spacing", 0), 1);
    ASSERT_TRUE(sheet.hasCandidatesOf(button));

    // Moved out of the bar: the structural match is made anew.
    other->addChild(button->shared_from_this(), "button");
    EXPECT_FALSE(sheet.hasCandidatesOf(button));
    // Under a Panel the "Bar::Button" rule no longer fits, so the default comes back. The read
    // also fills the cache again, which gives the next check something to see dropped.
    EXPECT_EQ(button->getStyleInt("spacing", 0), 0);

    // The style name takes part in matching, so a new one has to throw the candidates away. Kept
    // ones would hide the "Button.big" rule that now gives 2.
    button->setStyleName("big");
    EXPECT_FALSE(sheet.hasCandidatesOf(button));
    EXPECT_EQ(button->getStyleInt("spacing", 0), 2);
}

TEST_F(StyleModel, WidgetRemadeAtAFreedAddressStartsWithoutCacheOrComputedStyle) {
    ASSERT_TRUE(tree.load("Button { spacing: 1; } Label { spacing: 2; }"));
    auto first = NamedWidget::make("Button");
    tree.root->addChild(first, "w");
    // Gives the first widget its computed style, and the read below its candidates, so that there
    // are entries under its address to be cleared.
    tree.settle();
    // Kept only as a key for the lookups below. The widget is let go before they run, so this
    // pointer must not be dereferenced.
    const Widget* address = first.get();
    EXPECT_EQ(first->getStyleInt("spacing", 0), 1);
    ASSERT_NE(tree.pane.getRootWidget(), nullptr);
    tree.root->removeChild(first);
    // Gives up the test's own reference after the tree has given up its own.
    first.reset();
    StyleSheetList& list = library.container().styleSheets();
    // Both stores are keyed by address, so each must forget a widget when it goes, or a later
    // widget at the same address would inherit its entries.
    EXPECT_EQ(list.findComputedStyle(address), nullptr);
    EXPECT_FALSE(library.mainSheet().hasCandidatesOf(address));
    // Whatever the allocator gives back, no entry survives under the old address.
    auto second = NamedWidget::make("Label");
    // Same id but another type: were the button's entries still in use, this label would read
    // spacing 1 instead of 2.
    tree.root->addChild(second, "w");
    tree.settle();
    EXPECT_EQ(second->getStyleInt("spacing", 0), 2);
}

// ---------------------------------------------------------------------------------------------------------------
// Folding and computed style

TEST_F(StyleModel, ComputedColourVariantsInMatchingOrder) {
    NamedWidget* panel = tree.root->add("Panel", "p");
    NamedWidget* hidden = tree.root->add("Panel", "hidden", "hidden");
    ASSERT_TRUE(tree.load("Panel { background-color: rgb(1,2,3); } Panel:selected { background-color: rgb(4,5,6); }"
                          "Panel.hidden { background-color: no; }"));
    // The same reference serves before and after the selection below. The style holds every
    // variant with its states and picks among them when asked.
    const ComputedStyle& style = tree.styleOf(*panel);
    ASSERT_EQ(style.colors()[kBackgroundColor].size(), 2u);
    // Variants stand with the most specific first, so the selected colour leads even while the
    // panel is not selected; resolving skips it and takes the second, rgb(1,2,3).
    EXPECT_EQ(style.colors()[kBackgroundColor][0].value, kRgb2);
    EXPECT_EQ(style.resolveColor(kBackgroundColor, false, 0), kRgb1);
    panel->setSelected(true);
    EXPECT_EQ(style.resolveColor(kBackgroundColor, false, 0), kRgb2);
    // "no" resolves to colour 0. It comes from the more specific rule and so hides the rgb(1,2,3)
    // that the plain Panel rule gives.
    EXPECT_EQ(tree.styleOf(*hidden).resolveColor(kBackgroundColor, false, 0), 0u);
}

// The answers painting reads from the style itself (kept at each refresh when they do not hang on the state) are
// those of the lists, in every state: a first variant with a state, a first without, a palette, "no", nothing.
TEST_F(StyleModel, PaintAnswersAgreeWithTheVariantListsInEveryState) {
    NamedWidget* panel = tree.root->add("Panel", "p");
    // The sheets differ in what the first variant needs: no state, a state with a fallback behind
    // it, a state mixed with a palette, a colour that is there only when not selected, and none of
    // these properties.
    const char* sheets[] = {
        "Panel { background-color: rgb(1,2,3); background-border-color: rgb(4,5,6); animation-index: 2;"
        " relative-top: 3; foreground-relative-left: 4; picture-includes-margin: true; }",
        "Panel:selected { background-color: rgb(4,5,6); animation-index: 1; relative-top: 1;"
        " picture-includes-margin: false; } Panel { background-color: rgb(1,2,3); animation-index: 3;"
        " relative-top: 2; picture-includes-margin: true; }",
        "Panel:selected { background-border-color: no; dye-mask-animation-index: 4; }"
        " Panel { dye-color: rgb(9,9,9); dye-color-palette: 2; background-border-color: rgb(1,2,3); }",
        "Panel:!selected { dye-color: rgb(9,9,9); } Root { palette2-color0: rgb(4,5,6); }"
        " Panel { dye-color-palette: 2; }",
        "Panel { margin: 1; }",
    };
    for (const char* sheet : sheets) {
        ASSERT_TRUE(tree.load(sheet)) << sheet;
        // Fetched again after each load, so that the comparison runs on the style made from the
        // current sheet.
        const ComputedStyle& style = tree.styleOf(*panel);
        // The third round returns to the first state, so an answer wrongly kept from the selected
        // round would show.
        for (const bool selected : {false, true, false}) {
            panel->setSelected(selected);
            SCOPED_TRACE(testing::Message() << sheet << (selected ? " selected" : " not selected"));
            for (std::int32_t k = 0; k < std::int32_t(kColorCount); ++k) {
                // The list's own answer: the first variant whose states hold, or 0 if there is
                // none, which is also what resolving a colour gives when nothing is declared.
                const std::uint32_t colour = style.findVariant(style.colors()[std::size_t(k)]).value_or(0u);
                const std::int32_t palette = style.findVariant(style.palettes()[std::size_t(k)]).value_or(0);
                // With a palette in force the root's colours may answer instead of the declared
                // one, so the plain list is no measure and the comparison is left out.
                if (palette == 0) {
                    EXPECT_EQ(style.resolveColor(k, false, 0), colour) << k;
                }
            }
            // Each pair sets the style's direct answer against a walk through the matching variant
            // list in the current state. A new kept answer needs its own pair here.
            EXPECT_EQ(style.picture(), style.findPictureVariant(style.pictures()));
            EXPECT_EQ(style.dyeMask(), style.findPictureVariant(style.dyeMasks()));
            EXPECT_EQ(style.animationIndex(), style.findIntVariant(style.animationIndexes()));
            EXPECT_EQ(style.dyeMaskAnimationIndex(), style.findIntVariant(style.dyeMaskAnimationIndexes()));
            EXPECT_EQ(style.pictureDisplacement(), style.findPointVariant(style.pictureDisplacements()));
            EXPECT_EQ(style.textDisplacement(), style.findPointVariant(style.textDisplacements()));
            EXPECT_EQ(style.pictureIncludesMargin(),
                      style.findVariant(style.pictureIncludesMarginVariants()).value_or(false));
        }
    }
    // The values themselves, state by state, for the sheet whose first variants hang on the state.
    ASSERT_TRUE(tree.load(sheets[1]));
    const ComputedStyle& style = tree.styleOf(*panel);
    panel->setSelected(false);
    // The leading variants ask for "selected", which does not hold yet, so the Panel rule behind
    // them answers each of these reads.
    EXPECT_EQ(style.resolveColor(kBackgroundColor, false, 0), kRgb1);
    EXPECT_EQ(style.animationIndex(), 3);
    // "relative-top" fills only the y part of the displacement; x stays 0 when no left offset is
    // declared.
    EXPECT_EQ(style.pictureDisplacement(), (GP::Point{0, 2}));
    EXPECT_TRUE(style.pictureIncludesMargin());
    panel->setSelected(true);
    EXPECT_EQ(style.resolveColor(kBackgroundColor, false, 0), kRgb2);
    EXPECT_EQ(style.animationIndex(), 1);
    EXPECT_EQ(style.pictureDisplacement(), (GP::Point{0, 1}));
    EXPECT_FALSE(style.pictureIncludesMargin());
    // A palette colour keeps following the root's colour.
    ASSERT_TRUE(tree.load(sheets[3]));
    panel->setSelected(true);
    // While the panel is selected, its dye-color does not apply, so the answer can come only from
    // colour 0 of palette 2 on the Root: rgb(4,5,6).
    EXPECT_EQ(tree.styleOf(*panel).resolveColor(kDyeColor, false, 0), kRgb2);
}

// One sheet and the font that its separate font declarations must fold into. A negative resource
// number marks a sheet that must yield no font at all.
struct FontCase {
    const char* sheet;
    UIA::FontDescription description; // resource id -1: no "font" declaration
};

TEST_F(StyleModel, FontFolding) {
    NamedWidget* label = tree.root->add("Label", "l");
    // Omitted parts are filled in: a size alone gets resource 1, a resource alone gets size 12.
    // Styles add up instead of the first one winning, so bold and italic give 3, and hinting
    // contributes 16. An unknown style word or a fractional size makes no font.
    const FontCase cases[] = {
        {"Label { font-size: 14; }", {"", 1, 14, 0, nullptr}},
        {"Label { font-size: 14px; font-style: bold; font-style: italic; }", {"", 1, 14, 3, nullptr}},
        {"Label { font-resid: 2; font-hinting: true; }", {"", 2, 12, 16, nullptr}},
        {"Label { font-style: heavy; }", {"", -1, 0, 0, nullptr}},
        {"Label { font-size: 12.5; }", {"", -1, 0, 0, nullptr}},
        {"Label { margin: 3; }", {"", -1, 0, 0, nullptr}},
    };
    // None of the sheets writes "font" itself; the declaration found under this name is the one
    // that folding made from the parts.
    const GP::InternedString font = StyleProperty::name("font");
    for (const FontCase& c : cases) {
        ASSERT_TRUE(tree.load(c.sheet)) << c.sheet;
        const auto rules = library.mainSheet().matchingRules(*label, font);
        if (c.description.resourceNumber < 0) {
            EXPECT_TRUE(rules.empty()) << c.sheet;
            // There is no rule to index in this case, so the checks on the first rule must not
            // run.
            continue;
        }
        ASSERT_EQ(rules.size(), 1u) << c.sheet;
        EXPECT_EQ(rules[0]->declaration.kind, Property::kFont);
        // Equal descriptions share one font.
        EXPECT_EQ(std::get<UIA::Font*>(rules[0]->declaration.value), library.container().getFont(c.description))
            << c.sheet;
    }
}

TEST_F(StyleModel, DisplacementsAlignmentsAndIntegerLists) {
    NamedWidget* label = tree.root->add("Label", "l");
    ASSERT_TRUE(tree.load("Label { relative-top: 2; foreground-relative-left: 3px; horizontal-alignment: middle;"
                          " vertical-alignment: middle; animation-index: 1.5; animation-index: 2; }"));
    const ComputedStyle& style = tree.styleOf(*label);
    // Each displacement is folded from its own properties: relative-top gives the picture (0, 2)
    // and foreground-relative-left gives the text (3, 0). A part that is not declared is 0.
    EXPECT_EQ(style.findPointVariant(style.pictureDisplacements()), (GP::Point{0, 2}));
    EXPECT_EQ(style.findPointVariant(style.textDisplacements()), (GP::Point{3, 0}));
    // The word "middle" is stored as 4096 on both axes, but only the horizontal axis knows it as
    // an alignment.
    EXPECT_EQ(style.horizontalAlignments().at(0).value, 4096);
    EXPECT_EQ(style.verticalAlignments().at(0).value, 4096);
    // An unknown vertical word keeps the text left-aligned and centred, not shifted by its 4096.
    EXPECT_EQ(style.alignmentFlags(), UIA::kAlignLeft);
    // 1.5 is not a whole number and leaves no variant behind. Were it kept, being declared first,
    // it would come before the 2.
    ASSERT_EQ(style.animationIndexes().size(), 1u);
    EXPECT_EQ(style.animationIndexes()[0].value, 2);

    ASSERT_TRUE(tree.load("Label { horizontal-alignment: right; vertical-alignment: bottom; }"));
    // The reference taken before this load is read again, so the reload has to refresh the label's
    // computed style in place.
    EXPECT_EQ(style.alignmentFlags(), UIA::kAlignRight | UIA::kAlignBottom);
}

TEST_F(StyleModel, PaletteColoursComeFromTheRoot) {
    NamedWidget* panel = tree.root->add("Panel", "p");
    // The Root declares colours 5 and 0 of palette 2 and no others. The panel picks palette 2 for
    // its dye colour and palette 0 for its background.
    ASSERT_TRUE(tree.load("Root { palette2-color5: rgb(1,2,3); palette2-color0: rgb(4,5,6); }"
                          "Panel { dye-color: rgb(9,9,9); dye-color-palette: 2; background-color: rgb(7,7,7);"
                          " background-color-palette: 0; }"));
    const ComputedStyle& style = tree.styleOf(*panel);
    // The last argument is the index within the palette: 5 leads to the Root's "palette2-color5",
    // which is rgb(1,2,3).
    EXPECT_EQ(style.resolveColor(kDyeColor, false, 5), kRgb1);
    EXPECT_EQ(style.resolveColor(kDyeColor, false, 0), kRgb2);
    // Palette 2 has no colour 1, so the panel's own dye-color answers.
    EXPECT_EQ(style.resolveColor(kDyeColor, false, 1), 0xFF090909u);
    // Palette 0 means that no palette is used: the declared background stands, whatever index is
    // asked for.
    EXPECT_EQ(style.resolveColor(kBackgroundColor, false, 5), 0xFF070707u);
}

TEST_F(StyleModel, StyleApplicationReadsMarginsSizesAndPosition) {
    NamedWidget* panel = tree.root->add("Panel", "p");
    ASSERT_TRUE(tree.load("Panel { margin: 4; margin-left: no; outer-margin-top: 2; width: 30; min-height: 12;"
                          " x: 3; z-index: 2; draw_foreground: yes; }"));
    // Margins are listed as left, top, right, bottom. "no" counts as 0 and clears the left side
    // that "margin: 4" would give.
    EXPECT_EQ(panel->getMargin(), (Margins{0, 4, 4, 4}));
    EXPECT_EQ(panel->getOuterMargin(), (Margins{0, 2, 0, 0}));
    EXPECT_EQ(panel->getSize(), (Size{30, 18}));
    // The declared width also serves as the minimum width, while min-height sets only the minimum:
    // the actual height above is 18, not 12.
    EXPECT_EQ(panel->getMinimumSize(), (Size{30, 12}));
    EXPECT_EQ(panel->getPosition(), (Point{3, 0}));
    // Giving x alone is enough to take the widget out of its parent's arrangement; the missing y
    // is 0.
    EXPECT_TRUE(panel->getFlags() & kWidgetFreePosition);
    EXPECT_EQ(panel->getZIndex(), 2);
    EXPECT_TRUE(panel->getFlags() & kWidgetPaintForeground);
    EXPECT_FALSE(panel->getFlags() & kWidgetPaintBackground);
}

// A shorthand stands for its four sides with its own rule's weight: a more specific rule's "margin: 0" clears the
// sides a generic rule gives, in either order, and a generic shorthand leaves a more specific rule's side alone.
// Within one rule a side it names wins over its shorthand.
TEST_F(StyleModel, ASideShorthandWeighsAsItsRuleAgainstTheSidesOfOthers) {
    NamedWidget* plain = tree.root->add("Button", "plain");
    NamedWidget* special = tree.root->add("Button", "special");
    NamedWidget* label = tree.root->add("Label", "l");
    NamedWidget* panel = tree.root->add("Panel", "p");
    // Type rules of weight 1 that name single sides. The rule below names one widget by id and
    // gives only shorthands, so the two meet on different property names.
    const std::string generic = "Button { margin-left: 8; margin-right: 8; outer-margin-top: 5; }";
    const std::string specific = "Button#special { margin: 0; outer-margin: 1; }";
    // The label turns the case round, with sides in the specific rule and shorthands in the
    // generic one. The panel mixes both within a single rule.
    const std::string rest =
        " Label#l { margin-left: 3; outer-margin-bottom: 6; } Label { margin: 9; outer-margin: 2; }"
        " Panel { margin-top: 7; margin: 2; outer-margin: 4; outer-margin-right: no; }";
    for (const std::string& sheet : {generic + " " + specific + rest, specific + " " + generic + rest}) {
        SCOPED_TRACE(sheet);
        ASSERT_TRUE(tree.load(sheet));
        EXPECT_EQ(plain->getMargin(), (Margins{8, 0, 8, 0}));
        EXPECT_EQ(plain->getOuterMargin(), (Margins{0, 5, 0, 0}));
        // "margin: 0" has to reach the left and right sides as values of 0. Treated as mere
        // absence, it would let the generic 8 through on both.
        EXPECT_EQ(special->getMargin(), (Margins{0, 0, 0, 0}));
        EXPECT_EQ(special->getOuterMargin(), (Margins{1, 1, 1, 1}));
        // Side by side: the left 3 comes from "Label#l" and outweighs the generic shorthand, which
        // fills the other three with 9.
        EXPECT_EQ(label->getMargin(), (Margins{3, 9, 9, 9}));
        EXPECT_EQ(label->getOuterMargin(), (Margins{2, 2, 2, 6}));
        EXPECT_EQ(panel->getMargin(), (Margins{2, 7, 2, 2}));
        // "outer-margin-right: no" is declared after its shorthand and still wins, so this is not
        // the rule that the first declaration stands.
        EXPECT_EQ(panel->getOuterMargin(), (Margins{4, 4, 0, 4}));
        // The default of -1 tells a declared 0 apart from no declaration.
        EXPECT_EQ(special->getStyleInt("margin", -1), 0) << "the shorthand itself still reads";
    }
}

TEST_F(StyleModel, GettersByKind) {
    NamedWidget* label = tree.root->add("Label", "l");
    ASSERT_TRUE(tree.load("Label { foreground-color: 7; spacing: 1.5; cursor-width: no; image: no;"
                          " line-spacing: left; }"));
    bool found = true;
    // 7 is a number and not a colour, so the declaration counts as not found and the default comes
    // back.
    EXPECT_EQ(label->getStyleColor("foreground-color", 9, &found), 9u);
    EXPECT_FALSE(found);
    EXPECT_EQ(label->getStyleInt("spacing", 9, &found), 9);
    EXPECT_FALSE(found);
    // "no" is a real answer of 0 for an integer, with the flag set, and the same declaration can
    // also be read as the text "no".
    EXPECT_EQ(label->getStyleInt("cursor-width", 9, &found), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(label->getStyleString("cursor-width", "", &found), "no");
    EXPECT_TRUE(found);
    EXPECT_EQ(label->getStyleString("line-spacing", ""), "left");
    // A default that is not null, so the null result below can only come from the sheet's "image:
    // no", which answers under the name "picture".
    UIA::Picture other;
    EXPECT_EQ(label->getStylePicture("picture", &other, &found), nullptr);
    EXPECT_TRUE(found);
    // Without a "font" declaration the default font answers.
    EXPECT_EQ(label->getFont(), library.container().getFont(defaultFontDescription()));
}

TEST_F(StyleModel, ColourConstantsOfTheSheetAreKeptByName) {
    // The sheet mixes opaque, aliased and translucent colours with a constant that is a size, to
    // show which of them can be asked for later.
    ASSERT_TRUE(tree.load("@define $face #33373e; @define $alias $face; @define $size 4; @define $faint rgba(1,2,3,4);"
                          " Label { width: $size; }"));
    // Held across the second load below, where the same sheet object must answer for the new
    // content.
    const StyleSheet& sheet = library.container().styleSheets().mainSheet();
    EXPECT_EQ(sheet.colourConstant("face"), std::optional<std::uint32_t>(0xFF33373E));
    // An alias takes the value of the constant it names and can be looked up like any other
    // colour.
    EXPECT_EQ(sheet.colourConstant("alias"), std::optional<std::uint32_t>(0xFF33373E));
    // The fourth number of rgba is the alpha and lands in the top byte: rgba(1,2,3,4) becomes
    // 0x04010203.
    EXPECT_EQ(sheet.colourConstant("faint"), std::optional<std::uint32_t>(0x04010203));
    EXPECT_EQ(sheet.colourConstant("size"), std::nullopt) << "a number is no colour";
    EXPECT_EQ(sheet.colourConstant("missing"), std::nullopt);
    // A sheet loaded anew keeps only its own constants.
    ASSERT_TRUE(tree.load("@define $other #010203;"));
    EXPECT_EQ(sheet.colourConstant("face"), std::nullopt);
    EXPECT_EQ(sheet.colourConstant("other"), std::optional<std::uint32_t>(0xFF010203));
}

} // namespace
} // namespace OV::QWL
