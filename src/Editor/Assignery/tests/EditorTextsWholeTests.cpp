// What the editor shows whole, headless with its own sheets and pictures: the inspector's captions on the key zone
// page of the keyboard show their texts uncut, and no label of a picture lies under the "Show all labels" switch
// that the window lays over the picture's top right corner.

#include "LookTestSupport.h"
#include "MainWidgetTestSupport.h"

#include "OV/Assignery/Inspector/MidiAssignmentPanel.h"
#include "OV/DevicePictures/ControllerWidget.h"
#include "OV/Editor/PlenaraDirixModels.h"
#include "OV/UIA/Font.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <set>
#include <string>

namespace OV::AssigneryTesting {
namespace {

using namespace LookTesting;

QWL::Rect screenRect(const QWL::Widget& widget) {
    const QWL::Point& at = widget.getAbsolutePosition();
    const QWL::Size& size = widget.getSize();
    return {at.x, at.y, at.x + size.width, at.y + size.height};
}

class EditorTextsWhole : public ::testing::Test {
protected:
    void SetUp() override {
        m_start.emplace();
        ASSERT_TRUE(m_start->started());
        window = m_start->app().mainWindow();
        ASSERT_NE(window, nullptr);
        widget = window->mainWidget();
        manager = AssigneryApp::controllerManager();
        m_start->app().onServiceStatus(true);
        widget->hideErrorOverlay();
    }
    void TearDown() override { m_start.reset(); }

    bool pick(const std::string& family) {
        const int index = manager->indexOfDisplayName(family);
        if (index < 0)
            return false;
        widget->selectControllerByIndex(index);
        settle();
        return true;
    }
    void settle() {
        for (int pass = 0; pass < 3; ++pass) {
            GP::Region dirty;
            window->update(dirty);
        }
    }

    EditorWorld world;
    AssigneryWindow* window = nullptr;
    MainWidget* widget = nullptr;
    ControllerManager* manager = nullptr;

private:
    std::optional<EditorStart> m_start;
};

TEST_F(EditorTextsWhole, TheKeyZonePagesCaptionsShowTheirTextsWhole) {
    ASSERT_TRUE(pick("Plenara Dirix S"));
    auto* keyboard = dynamic_cast<PlenaraDirixModelBase*>(manager->getSelectedModel());
    ASSERT_NE(keyboard, nullptr);
    keyboard->setSelectedKeyZones({0});
    widget->showTab(2);
    settle();
    int captions = 0;
    forEachShownWidget(*widget->midiAssignmentPanel, [&](QWL::Widget& shown) {
        const auto* label = dynamic_cast<const QWL::Label*>(&shown);
        if (label == nullptr || label->getText().empty())
            return;
        const UIA::Font* font = label->getFont();
        ASSERT_NE(font, nullptr);
        const QWL::Margins& margin = label->getMargin();
        EXPECT_LE(font->measureLines(label->getText()), label->getSize().width - margin.left - margin.right)
            << pathOf(shown) << " \"" << label->getText() << "\" is cut";
        captions += label->getText().find(" Key") != std::string::npos ? 1 : 0;
    });
    EXPECT_EQ(captions, 2) << "the \"Low Key\" and \"High Key\" rows are shown";
}

// The families whose pictures offer the switch.
constexpr const char* kSwitchFamilies[] = {
    "Brakka Controller MK3", "Brakka Plus",          "Brakka Studio",        "Brakka Rove",
    "Brakka Quill MK3",      "Spindra Dirix S2 MK2", "Spindra Dirix S4 MK2", "Spindra Dirix S5",
    "Spindra Dirix S8",      "Spindra Dirix D2",     "Spindra Dirix X1 MK2", "Spindra Dirix Z1",
};

// With all labels shown, the switch covers none of them, on the picture of each family that offers the switch as the
// editor first shows it (the window fitted to it).
class ShowAllLabelsSwitch : public EditorTextsWhole, public ::testing::WithParamInterface<const char*> {};

TEST_P(ShowAllLabelsSwitch, CoversNoLabelOfThePicture) {
    ASSERT_TRUE(pick(GetParam()));
    ControllerWidget* picture = widget->shownControllerWidget();
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(widget->showLabelsBar->isActive()) << "the picture offers the switch";
    widget->showLabelsSwitcher->setIndex(1, true);
    settle();
    const QWL::Rect bar = screenRect(*widget->showLabelsBar);
    forEachShownWidget(*picture, [&](QWL::Widget& shown) {
        const std::string* text = shownText(shown);
        if (text == nullptr || text->empty())
            return;
        EXPECT_FALSE(screenRect(shown).intersects(bar)) << pathOf(shown) << " \"" << *text << "\"";
    });
}

INSTANTIATE_TEST_SUITE_P(Families, ShowAllLabelsSwitch, ::testing::ValuesIn(kSwitchFamilies),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

// The list above misses no family: every controller whose picture offers the switch is in it.
TEST_F(EditorTextsWhole, EveryFamilyThatOffersTheSwitchIsChecked) {
    std::set<std::string> listed(std::begin(kSwitchFamilies), std::end(kSwitchFamilies));
    int offering = 0;
    for (std::size_t index = 0; index < manager->getControllerCount(); ++index) {
        widget->selectControllerByIndex(std::int32_t(index));
        settle();
        if (widget->shownControllerWidget() == nullptr || !widget->showLabelsBar->isActive())
            continue;
        ++offering;
        const std::string name = manager->getController(index)->getDisplayName();
        EXPECT_TRUE(listed.count(name) != 0) << name << " offers the switch";
    }
    EXPECT_GE(offering, std::ssize(kSwitchFamilies)) << "each listed family offers the switch";
}

} // namespace
} // namespace OV::AssigneryTesting
