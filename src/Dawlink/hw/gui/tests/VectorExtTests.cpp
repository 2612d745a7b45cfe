#include "GuiTestSupport.h"

#include "OV/GP/ResourceRegistry.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Pane.h"
#include "OV/QWL/ScrollbarExt.h"
#include "OV/QWL/VectorExt.h"
#include "OV/UIA/KeyTranslation.h"
#include "OV/UIA/WindowEvents.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace OV::QWL {
namespace {

using dawcontrol::hw::gui::testing::property;

// The list's own settings of a sheet of this test.
const char kTunedSheet[] = "@import url(\"HW/PageInstanceSelection.txt\");\n"
                           "Vector.Tuned { wheel-speed: 2; dragscroll-speed: 4; dragscroll-threshold: 12; "
                           "focus-delay: 7; focus-anim: 3; focus-margin: 10; }\n";

void registerTunedSheet() {
    static const bool registered = [] {
        GP::ResourceRegistry::add(GP::InternedString::fromString("STYLESHEET"),
                                  GP::InternedString::fromString("Tests/TunedList.txt"), 9002,
                                  {reinterpret_cast<const std::uint8_t*>(kTunedSheet), sizeof kTunedSheet - 1});
        return true;
    }();
    static_cast<void>(registered);
}

// A vertical list of labels as the instance page styles it (rows 21 high with 5 below: 26 a row), filling a pane
// of 480 x 222, over rows that show their index.
class VectorExtTest : public dawcontrol::hw::gui::testing::QuietLibraryTest {
protected:
    explicit VectorExtTest(const char* sheet = "HW/PageInstanceSelection.txt", const char* styleName = nullptr) {
        m_pane.setSize(480, 222);
        m_pane.setStyleSheet(sheet);
        list->init(false, styleName);
        list->setCallbacks([this] { return rows; },
                           [] {
                               auto row = std::make_shared<Label>();
                               row->initLabel("", "List");
                               return row;
                           },
                           [this](Label& row, std::uint64_t index) {
                               row.setText(std::to_string(index));
                               filled.push_back(index);
                           });
    }
    ~VectorExtTest() override { m_pane.setRootWidget(nullptr, "list"); }

    void layOut() {
        if (m_pane.getRootWidget() == nullptr)
            m_pane.setRootWidget(list, "list");
        GP::Region dirty;
        m_pane.update(dirty);
    }

    bool key(std::uint32_t code) {
        UIA::KeyDownEventData data;
        data.keyCode = code;
        return list->onKey(UIA::kKeyDownEventCode, &data);
    }

    std::uint64_t rows = 0;
    std::vector<std::uint64_t> filled;
    std::shared_ptr<VectorExt<Label>> list = std::make_shared<VectorExt<Label>>();

private:
    Pane m_pane;
};

TEST_F(VectorExtTest, NamesItselfAsTheEditorsListDoes) {
    EXPECT_EQ(list->getTypeName().view(), "Vector<Label>");
    ASSERT_EQ(list->getChildren().size(), 4u);
    const char* ids[] = {"widgets", "m_pScrollbar", "dragBetweenItemsLabel", "dragOnItemsLabel"};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(list->getChildren()[i]->getId().view(), ids[i]);
    EXPECT_FALSE(list->dropBetweenLabel->isVisible());
    EXPECT_FALSE(list->dropOnLabel->isVisible());
}

TEST_F(VectorExtTest, NoRowsMakesNoRowWidgetAndAnEmptyRange) {
    layOut();
    EXPECT_TRUE(list->rows->getChildren().empty());
    EXPECT_EQ(list->scrollbar->getTotal(), 0);
    EXPECT_TRUE(filled.empty());
}

TEST_F(VectorExtTest, AScrolledListFillsOnlyTheRowsInView) {
    rows = 100;
    layOut();
    ASSERT_EQ(list->rowLength, 26);
    EXPECT_EQ(list->scrollbar->getTotal(), 2600);
    list->scrollbar->setPosition(30, true);
    filled.clear();
    layOut();

    EXPECT_EQ(list->firstShown, 1u);
    EXPECT_EQ(list->scrollOffset, -4);
    EXPECT_EQ(list->shownRows, 10u);
    const auto& widgets = list->rows->getChildren();
    ASSERT_EQ(widgets.size(), 10u);
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        EXPECT_EQ(widgets[i]->getId().view(), "generic_Label_" + std::to_string(i));
        EXPECT_EQ(static_cast<const Label&>(*widgets[i]).getText(), std::to_string(i + 1));
    }
    EXPECT_EQ(list->rows->getPosition().y, -4);
    EXPECT_EQ(property(*widgets[0], "HasFocus"), "false"); // row 0 is current, and out of view
}

TEST_F(VectorExtTest, DragScrollingStepsOnlyWhereTheListCanStillMove) {
    rows = 100;
    layOut();
    const std::int32_t length = list->getSize().height;
    ASSERT_EQ(length, 222);
    struct Case {
        std::int32_t position; // the scroll bar's; -1 for its maximum
        std::int32_t y;
        std::int32_t step;
    };
    const Case cases[] = {
        {0, length - 2, 3},  // 16 pixels deep into the far zone of 18
        {0, length - 4, 2},  //
        {0, length - 16, 0}, // less than 5 pixels deep: no step
        {-1, length - 2, 0}, // at the maximum nothing is left to scroll
        {0, 1, 0},           // at the start the near zone does nothing
        {100, 1, -3},        //
        {100, 100, 0},       // the middle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.position) + " at " + std::to_string(c.y));
        list->scrollbar->setPosition(c.position < 0 ? list->scrollbar->maximumPosition() : c.position, false);
        list->dragScrollAt({100, c.y}, true);
        EXPECT_EQ(list->dragScrollStep, c.step);
    }
    list->scrollbar->setPosition(0, false);
    list->dragScrollAt({100, length - 2}, false);
    EXPECT_EQ(list->dragScrollStep, 1);
}

TEST_F(VectorExtTest, ADragThatLeavesOrEndsHidesTheDropLabels) {
    rows = 100;
    layOut();
    for (const bool leave : {true, false}) {
        list->dropBetweenLabel->setVisible(true);
        list->dropOnLabel->setVisible(true);
        if (leave) {
            list->dragScrollAt({100, 222}, true); // one pixel below the list
        } else {
            list->dragScrollAt({100, 220}, true);
            list->endDrag();
            EXPECT_EQ(list->dragScrollStep, 0);
        }
        EXPECT_FALSE(list->dropBetweenLabel->isVisible()) << leave;
        EXPECT_FALSE(list->dropOnLabel->isVisible()) << leave;
    }
}

TEST_F(VectorExtTest, KeysMoveTheCurrentRowWithinTheRows) {
    rows = 100;
    layOut();
    ASSERT_EQ(list->pageRows, 8u);
    struct Case {
        std::uint32_t key;
        std::uint64_t from;
        std::uint64_t to;
    };
    const Case cases[] = {
        {UIA::kKeyHome, 50, 0},  {UIA::kKeyEnd, 50, 99},      {UIA::kKeyUp, 50, 49},
        {UIA::kKeyDown, 50, 51}, {UIA::kKeyPageUp, 50, 42},   {UIA::kKeyPageDown, 50, 58},
        {UIA::kKeyDown, 99, 99}, {UIA::kKeyPageDown, 95, 99}, {UIA::kKeyPageUp, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " from " + std::to_string(c.from));
        list->currentIndex = c.from;
        EXPECT_TRUE(key(c.key));
        EXPECT_EQ(list->currentIndex, c.to);
    }
    EXPECT_FALSE(key(UIA::kKeyEnter));
    list->currentIndex = 0;
    EXPECT_FALSE(key(UIA::kKeyUp)) << "a step back from the first item goes to the parent";
    EXPECT_EQ(list->currentIndex, 0u);
    EXPECT_FALSE(key(UIA::kKeyLeft)) << "left and right belong to a horizontal list";
    list->horizontal = true;
    list->currentIndex = 5;
    EXPECT_TRUE(key(UIA::kKeyRight));
    EXPECT_EQ(list->currentIndex, 6u);
    EXPECT_TRUE(key(UIA::kKeyLeft));
    EXPECT_EQ(list->currentIndex, 5u);
    EXPECT_FALSE(key(UIA::kKeyDown)) << "up and down belong to a vertical list";
    list->horizontal = false;
    rows = 0;
    EXPECT_FALSE(key(UIA::kKeyHome));
}

TEST_F(VectorExtTest, TheCurrentRowScrollsIntoViewAndCarriesTheFocusAttribute) {
    rows = 100;
    layOut();
    list->setCurrentIndex(40, 0, 0, true);
    layOut();
    EXPECT_LE(list->firstShown, 40u);
    EXPECT_GT(list->firstShown + list->shownRows, 40u);
    const auto& widgets = list->rows->getChildren();
    for (std::uint64_t i = 0; i < list->shownRows; ++i)
        EXPECT_EQ(property(*widgets[i], "HasFocus"), list->firstShown + i == 40 ? "true" : "false") << i;
    list->setCurrentIndex(500, 0, 0, false);
    EXPECT_EQ(list->currentIndex, 99u);
}

TEST_F(VectorExtTest, StyleDefaults) {
    layOut();
    EXPECT_EQ(list->wheelSpeed, 1);
    EXPECT_EQ(list->dragScrollSpeed, 3);
    EXPECT_EQ(list->dragScrollThreshold, 18);
    EXPECT_EQ(list->focusDelay, 5);
    EXPECT_EQ(list->focusAnimation, 1);
    EXPECT_EQ(list->focusMargin, 0);
}

class TunedVectorExtTest : public VectorExtTest {
protected:
    TunedVectorExtTest() : VectorExtTest((registerTunedSheet(), "Tests/TunedList.txt"), "Tuned") {}
};

TEST_F(TunedVectorExtTest, TheSheetSetsTheListsOwnSettings) {
    layOut();
    EXPECT_EQ(list->wheelSpeed, 2);
    EXPECT_EQ(list->dragScrollSpeed, 4);
    EXPECT_EQ(list->dragScrollThreshold, 12);
    EXPECT_EQ(list->focusDelay, 7);
    EXPECT_EQ(list->focusAnimation, 3);
    EXPECT_EQ(list->focusMargin, 10);
}

} // namespace
} // namespace OV::QWL
