// The design tool's inspectors: the style-rule entries of a widget, its state text and the selector search.

#include "DesignTestSupport.h"

#include "OV/QWL/Dragger.h"
#include "OV/QWL/MultilineTextEdit.h"
#include "OV/QWL/Stack.h"
#include "OV/QWL/TextEdit.h"

#include <gtest/gtest.h>

#include <set>

namespace OV::QWL {
namespace {

using DETAIL::describeWidget;
using DETAIL::DesignWidgetStateInspector;
using Testing::CollectedMessages;
using Testing::DesignFixture;

std::string stateText(const DesignFixture& f) {
    return f.tool->getStateInspector().getText().getText();
}

TEST(StateInspector, SaysSoWithoutASelection) {
    DesignFixture f;
    f.tool->selectWidget(f.leaf);
    f.tool->selectWidget(nullptr);
    EXPECT_EQ(stateText(f), "invalid ptr to highlight widget");
    EXPECT_TRUE(f.tool->getStyleInspector().getEntries().empty());
}

TEST(StateInspector, DescriptionStateValuesInByteOrderAndProperties) {
    DesignFixture f;
    f.leaf->setProperty(GP::InternedString::fromString("colour"), "red");
    f.tool->selectWidget(f.leaf);
    EXPECT_EQ(stateText(f), describeWidget(*f.leaf) + "\n\nProperties:\n"
                                                      "    getText = leaf text\n"
                                                      "    isActive = true\n"
                                                      "    isEnabled = true\n"
                                                      "    isSelected = false\n"
                                                      "    isVisible = true\n"
                                                      "\nAttributes :\n"
                                                      "    colour = red\n");
}

TEST(StateInspector, StateValuesByKindOfWidget) {
    DesignFixture f;
    auto dragger = std::make_shared<Dragger>();
    dragger->initDragger("level", 10, 5, kDirectionLeftToRight, nullptr, false);
    dragger->setValue(12, false);
    auto edit = std::make_shared<TextEdit>();
    edit->initTextEdit("typed", nullptr, false);
    f.root->addChild(edit, "edit");
    f.off->setSelected(true);
    f.settle();

    using Values = std::map<std::string, std::string>;
    struct Case {
        const char* label;
        std::shared_ptr<Widget> widget;
        Values expected;
    };
    const Values common{{"isActive", "true"}, {"isEnabled", "true"}, {"isSelected", "false"}, {"isVisible", "true"}};
    const auto with = [&](Values extra) {
        Values all = common;
        for (auto& [name, value] : extra)
            all[name] = value;
        return all;
    };
    const Case cases[] = {
        {"bar without a flexible child", f.root->getChildren()[0]->getChildren()[0]->getChildren()[0],
         with({{"getFlex", "-1"}, {"isLengthByExtend", "false"}})},
        {"inactive selected button", f.off, with({{"getText", "off"}, {"isActive", "false"}, {"isSelected", "true"}})},
        {"text edit", edit, with({{"getText", "typed"}})},
        {"dragger", dragger,
         with(
             {{"getValue", "12"}, {"getStep", "1"}, {"getMin", "10"}, {"getMax", "14"}, {"getStepFloat", "0.000000"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(DesignWidgetStateInspector::collectStateValues(c.widget), c.expected);
    }
    f.tool->selectWidget(f.root->getChildren()[0]);
    EXPECT_NE(stateText(f).find("\n    getFlex = -1\n"), std::string::npos);
}

TEST(StateInspector, OnTheToolsOwnPaneACollapserShowsItsState) {
    DesignFixture f;
    auto& tree = f.tree();
    tree.toggleNode(*tree.visibleNodes().front());
    f.settle();
    f.tool->selectWidget(f.row(0).getCollapser().shared_from_this());
    EXPECT_NE(stateText(f).find("\nAttributes :\n    state = expanded\n"), std::string::npos) << stateText(f);
}

// ---------------------------------------------------------------------------------------------------------------
// Style inspector

// The fixture's inspected pane styled by a sheet with two rules for a label's font-size, one more specific, and a
// state rule.
struct StyledDesign : DesignFixture {
    StyledDesign() {
        f().tool->selectTab(0);
        // Room for every row of the list.
        designPane.setSize(400, 1200);
        tool->setSize({400, 1200});
        tool->getPages().getParent()->setMinimumSize({128, 900});
        ManagerContainer::instance()->styleSheets().mainSheet().loadText("Label { font-size: 9px; spacing: 2; }\n"
                                                                         "Label#leaf { font-size: 11px; }\n"
                                                                         "Label[colour=blue] { spacing: 5; }\n"
                                                                         "Label:selected { font-size: 30px; }\n");
        root->markStyleDirty();
        settle();
    }
    DesignFixture& f() { return *this; }
};

TEST(StyleInspector, OneRowPerPropertyTheMostSpecificUnlessAllAreShown) {
    StyledDesign f;
    // Per row: the property, the printed value, whether the row's rule holds now.
    const auto rows = [&] {
        f.settle();
        std::multiset<std::string> shown;
        auto& list = f.tool->getStyleInspector().getResultList();
        for (std::int32_t i = 0; i < list.getUsedRows(); ++i) {
            const auto& row = static_cast<const Button&>(*list.getRows().getChildren()[std::size_t(i)]);
            const std::string& text = row.getText();
            shown.insert(text.substr(0, text.find(" (")) + " " +
                         *row.findProperty(GP::InternedString::fromString("isActive")));
        }
        return shown;
    };
    const auto fontSizeRow = [&]() -> std::string {
        for (const auto& entry : f.tool->getStyleInspector().getEntries())
            if (entry.declaration.name.view() == "font-size")
                return entry.rule.describe();
        return "(none)";
    };

    f.tool->selectWidget(f.leaf);
    const std::multiset<std::string> one = rows();
    EXPECT_EQ(one.size(), 3u) << ::testing::PrintToString(one);
    EXPECT_EQ(one.count("font-size: 11px true"), 1u) << ::testing::PrintToString(one);
    EXPECT_EQ(one.count("spacing: 2 true"), 1u) << ::testing::PrintToString(one);
    // The sheet folds a font-size into a font of the same rule.
    EXPECT_EQ(std::count_if(one.begin(), one.end(), [](const std::string& row) { return row.rfind("font: ", 0) == 0; }),
              1);
    EXPECT_EQ(fontSizeRow().rfind("Label#leaf", 0), 0u);

    f.tool->getStyleInspector().showAll = true;
    f.tool->selectWidget(f.leaf);
    const std::multiset<std::string> all = rows();
    EXPECT_EQ(all.size(), f.tool->getStyleInspector().getEntries().size());
    for (const char* expected : {"font-size: 11px true", "font-size: 9px true", "font-size: 30px false",
                                 "spacing: 2 true", "spacing: 5 false"})
        EXPECT_EQ(all.count(expected), 1u) << expected << " in " << ::testing::PrintToString(all);
    // The entries of one property are adjacent, the most specific first.
    const auto& entries = f.tool->getStyleInspector().getEntries();
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (entries[i].declaration.name == entries[i - 1].declaration.name) {
            EXPECT_GE(entries[i - 1].rule.specificity(), entries[i].rule.specificity());
        } else {
            for (std::size_t j = 0; j + 1 < i; ++j)
                EXPECT_NE(entries[j].declaration.name, entries[i].declaration.name) << "not adjacent";
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Selector search

DETAIL::DesignWidgetSelectorSearch& searchOf(DesignFixture& f) {
    return f.tool->getSelectorSearch();
}

TEST(SelectorSearch, StartsEmptyThenListsMatchesDepthFirstWithoutTheRoot) {
    DesignFixture f;
    auto& search = searchOf(f);
    EXPECT_EQ(search.getField().getText(), "*");
    EXPECT_TRUE(search.getMatches().empty()) << "the first text finds no list";

    f.tool->selectTab(2);
    search.getField().setText("Bar", true);
    f.settle();
    const Widget& chain = *f.root->getChildren()[0];
    ASSERT_EQ(search.getMatches().size(), 3u) << "the root bar is not listed";
    EXPECT_EQ(search.getMatches()[0].lock().get(), &chain);
    EXPECT_EQ(search.getMatches()[1].lock().get(), chain.getChildren()[0].get());
    EXPECT_EQ(search.getMatches()[2].lock().get(), chain.getChildren()[0]->getChildren()[0].get());
    ASSERT_EQ(search.getResultList()->getUsedRows(), 3);
    auto& first = static_cast<Button&>(*search.getResultList()->getRows().getChildren()[0]);
    EXPECT_EQ(first.getText(), describeWidget(chain));

    search.getField().setText("*#off", true);
    f.settle();
    ASSERT_EQ(search.getMatches().size(), 1u) << "inactive widgets are found too";
    static_cast<Button&>(*search.getResultList()->getRows().getChildren()[0]).clicked(nullptr);
    EXPECT_EQ(f.tool->getSelectedWidget(), f.off);
    EXPECT_EQ(f.tool->getPages().getCurrentIndex(), 2) << "the page stays";
}

TEST(SelectorSearch, AnUnparseableSelectorEmptiesTheListAndIsReportedOncePerChange) {
    DesignFixture f;
    auto& search = searchOf(f);
    f.tool->selectTab(2);
    search.getField().setText("Label", true);
    ASSERT_EQ(search.getMatches().size(), 2u);
    CollectedMessages messages;
    search.getField().setText("Label[", true);
    search.getField().setText("Label[[", true);
    EXPECT_TRUE(search.getMatches().empty());
    EXPECT_EQ(std::count(messages.messages().begin(), messages.messages().end(),
                         "DesignWidget::updateSelectorResultVector - invalid Selector"),
              2);
    f.settle();
    EXPECT_EQ(search.getResultList()->getUsedRows(), 0);
}

} // namespace
} // namespace OV::QWL
