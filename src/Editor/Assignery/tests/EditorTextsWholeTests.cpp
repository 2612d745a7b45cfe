// What the editor shows whole, headless with its own sheets and pictures: the inspector's captions on the key zone
// page of the keyboard show their texts uncut, no label of a picture lies under the "Show all labels" switch
// that the window lays over the picture's top right corner, and every text of every family's picture fits its box at
// scale 1 and at scale 2, as does the switch's text inside its ring with the look's padding.

#include "DialogTestSupport.h"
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

// The text of a one-text panel that paints it along its width as it is (no shortening of its own), or null.
template <class T> const std::string* wholeText(const QWL::Widget& widget) {
    const auto* panel = dynamic_cast<const T*>(&widget);
    if (panel == nullptr || panel->verticalText != 0 || panel->getPanelDrawer().textTransformer)
        return nullptr;
    return &panel->getText();
}

const std::string* paintedWhole(const QWL::Widget& widget) {
    if (const std::string* text = wholeText<QWL::Label>(widget))
        return text;
    if (const std::string* text = wholeText<QWL::Button>(widget))
        return text;
    return wholeText<QWL::Switcher>(widget);
}

// The editor started at a scale (the system DPI set before its window exists), each picture shown with all its
// labels. A glyph's advance is rounded to whole pixels at each pixel size, so that a text could be wider at scale 2
// than twice its width at scale 1; a text too wide for its box is cut at the box's edge, which the user reads as a
// wrong name ("AUTO WRITE" shown as "AUTO WRITI").
class ScaledTextsWhole : public EditorTextsWhole, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        headless().setSystemDpi(96 * std::uint32_t(GetParam()));
        EditorTextsWhole::SetUp();
    }
    void TearDown() override {
        EditorTextsWhole::TearDown();
        headless().setSystemDpi(96);
    }
    void showAtScale(std::int32_t index) {
        widget->selectControllerByIndex(index);
        if (widget->showLabelsSwitcher)
            widget->showLabelsSwitcher->setIndex(1, true);
        float factor = float(GetParam());
        window->onEvent(UIA::kScaleFactorChangedEventCode, &factor);
        settle();
    }
};

TEST_P(ScaledTextsWhole, EveryFamilysPictureShowsItsTextsWhole) {
    const int scale = GetParam();
    std::set<std::string> seen;
    int pictures = 0;
    for (std::size_t index = 0; index < manager->getControllerCount(); ++index) {
        const std::string family = manager->getController(index)->getDisplayName();
        if (!seen.insert(family).second)
            continue; // a further unit of a family shows the same picture
        showAtScale(std::int32_t(index));
        ControllerWidget* picture = widget->shownControllerWidget();
        if (picture == nullptr)
            continue;
        ++pictures;
        forEachShownWidget(*picture, [&](QWL::Widget& shown) {
            const std::string* text = paintedWhole(shown);
            if (text == nullptr || text->empty())
                return;
            UIA::Font* font = shown.getFont();
            ASSERT_NE(font, nullptr) << pathOf(shown);
            font->setScale(float(scale));
            const QWL::Margins& margin = shown.getMargin();
            const std::int32_t box = (shown.getSize().width - margin.left - margin.right) * scale;
            EXPECT_LE(font->measureLines(*text), box)
                << family << ": " << pathOf(shown) << " \"" << *text << "\" is cut at scale " << scale;
        });
    }
    EXPECT_GT(pictures, 20) << "every family's picture was shown";
}

// The "Show all labels" switch keeps the look's 8 pixels between its text and its ring on either side, inside its bar.
TEST_P(ScaledTextsWhole, TheShowAllLabelsSwitchsTextKeepsItsPaddingInsideTheRing) {
    const int scale = GetParam();
    const int index = manager->indexOfDisplayName("Spindra Dirix Z1");
    ASSERT_GE(index, 0);
    showAtScale(index);
    ASSERT_TRUE(widget->showLabelsBar->isActive()) << "the picture offers the switch";
    QWL::Switcher& switcher = *widget->showLabelsSwitcher;
    UIA::Font* font = switcher.getFont();
    ASSERT_NE(font, nullptr);
    font->setScale(float(scale));
    const QWL::Margins& margin = switcher.getMargin();
    const std::int32_t ring = (switcher.getSize().width - margin.left - margin.right) * scale;
    EXPECT_GE(ring - font->textWidth(switcher.getText()), 2 * 8 * scale);
    EXPECT_LE(switcher.getSize().width, widget->showLabelsBar->getSize().width);
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledTextsWhole, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Scale" + std::to_string(info.param);
                         });

} // namespace
} // namespace OV::AssigneryTesting
