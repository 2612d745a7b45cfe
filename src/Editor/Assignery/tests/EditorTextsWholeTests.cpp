// What the editor shows whole, headless with its own sheets and pictures: the inspector's captions on the key zone
// page of the keyboard show their texts uncut, the "Show all labels" switch covers no part of any picture, every
// family's picture fits the window or scrolls to its foot, and every text of every family's picture fits its box at
// scale 1 and at scale 2, as does the switch's text inside its ring with the look's padding.

#include "DialogTestSupport.h"
#include "LookTestSupport.h"
#include "MainWidgetTestSupport.h"

#include "OV/Assignery/Inspector/MidiAssignmentPanel.h"
#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/DevicePictures/ControllerWidget.h"
#include "OV/DevicePictures/DeckPicture.h"
#include "OV/DevicePictures/SectionPictures.h"
#include "OV/Editor/PlenaraDirixModels.h"
#include "OV/QWL/Scrollbar.h"
#include "OV/UIA/Font.h"
#include "OV/UIA/Monitors.h"
#include "OV/UIA/WindowEvents.h"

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

// With all labels shown, the switch covers no part of the picture (it stands in the device header), on the picture of
// each family that offers the switch as the editor first shows it (the window fitted to it).
class ShowAllLabelsSwitch : public EditorTextsWhole, public ::testing::WithParamInterface<const char*> {};

TEST_P(ShowAllLabelsSwitch, CoversNoLabelOfThePicture) {
    ASSERT_TRUE(pick(GetParam()));
    ControllerWidget* picture = widget->shownControllerWidget();
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(widget->showLabelsBar->isActive()) << "the picture offers the switch";
    widget->showLabelsSwitcher->setIndex(1, true);
    settle();
    const QWL::Rect bar = screenRect(*widget->showLabelsBar);
    EXPECT_FALSE(bar.intersects(screenRect(*picture))) << "the switch lies over the picture";
    EXPECT_FALSE(bar.intersects(screenRect(*widget->controllerStack)));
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

// Every family's picture is seen whole in the window the editor fits to it: on a 1920 by 1080 work area it fits the
// window or its scroll bar brings its foot into view, and it is as wide as the window shows it; on a 1366 by 768
// work area the tall ones scroll to their foot and the wide ones to their right edge.
struct WorkArea {
    std::int32_t width;
    std::int32_t height;
    bool wholeWidth; // the window is wide enough for every picture
};

class PictureInView : public EditorTextsWhole, public ::testing::WithParamInterface<WorkArea> {
protected:
    void SetUp() override {
        const WorkArea& area = GetParam();
        auto& headless = Platform::headlessWindowSystem();
        const Platform::ScreenRect work{0, 0, area.width, area.height};
        const Platform::ScreenRect screen{0, 0, area.width, area.height + 28};
        headless.setMonitors({{screen, work}}, screen, work);
        UIA::clearMonitorList();
        EditorTextsWhole::SetUp();
    }
    void TearDown() override {
        EditorTextsWhole::TearDown();
        const Platform::ScreenRect work{0, 0, 1920, 1080};
        const Platform::ScreenRect screen{0, 0, 1920, 1108};
        Platform::headlessWindowSystem().setMonitors({{screen, work}}, screen, work);
        UIA::clearMonitorList();
    }
    // The wheel turned down by notches at a point of the window's pane, the pointer moved there first.
    void wheelAt(QWL::Point at, std::int32_t notches) {
        UIA::MouseEventData move{at.x, at.y, 0, 0, 0};
        window->onEvent(UIA::kPointerMoveEventCode, &move);
        UIA::MouseWheelEventData data{at.x, at.y, 0, -notches * UIA::kWheelStep, 1};
        window->onEvent(UIA::kWheelEventCode, &data);
        settle();
    }
    // The layout passes, and the size notice that a window system sends after the fit resized the window (the
    // headless one sends none).
    void settleResized() {
        settle();
        const UIA::WindowSize client = window->size(UIA::kRectClient);
        const QWL::Size& content = window->getRootWidget()->getSize();
        if (content.width != client.width || content.height != client.height) {
            std::int32_t state = 0;
            window->onEvent(UIA::kSizeChangedEventCode, &state);
        }
        settle();
    }
};

TEST_P(PictureInView, EveryFamilysPictureFitsOrScrollsToItsFoot) {
    int seen = 0;
    for (std::size_t index = 0; index < manager->getControllerCount(); ++index) {
        const std::string name = manager->getController(index)->getDisplayName();
        SCOPED_TRACE(name);
        widget->selectControllerByIndex(std::int32_t(index));
        settleResized();
        settleResized();
        ControllerWidget* picture = widget->shownControllerWidget();
        if (picture == nullptr)
            continue;
        ++seen;
        const UIA::WindowSize client = window->size(UIA::kRectClient);
        const QWL::Rect shown = screenRect(*picture);
        ASSERT_GT(shown.bottom - shown.top, 200) << "the picture has its size";
        EXPECT_GE(shown.top, screenRect(*widget->header).bottom) << "below the device header";
        // Across: the picture fits the panel's inside, or its horizontal bar along the foot of what the window shows
        // brings its right edge into view beside the vertical bar, and the vertical bar stays inside the panel.
        const QWL::Margins& inside = widget->controllerPanel->getMargin();
        const std::int32_t right = screenRect(*widget->controllerPanel).right - inside.right;
        QWL::Scrollbar& bar = *widget->controllerScrollBar;
        QWL::Scrollbar& across = *widget->controllerHorizontalScrollBar;
        const bool down = bar.isActive();
        const std::int32_t downBar = down ? screenRect(bar).right - screenRect(bar).left : 0;
        const std::int32_t acrossBar = across.isActive() ? screenRect(across).bottom - screenRect(across).top : 0;
        if (GetParam().wholeWidth) {
            EXPECT_LE(shown.right, right) << "the window is wide enough for the picture";
        }
        if (shown.right <= right) {
            EXPECT_FALSE(across.isActive()) << "a horizontal bar below a picture that fits across";
        } else {
            ASSERT_TRUE(across.isActive() && across.isVisible())
                << "the right edge at " << shown.right << " lies beyond the panel's " << right
                << " with no horizontal scroll bar";
            EXPECT_EQ(screenRect(across).right, right - downBar) << "the bar runs to the panel's inside";
            across.setPosition(across.getTotal() - across.getPage(), true);
            settleResized();
            EXPECT_LE(screenRect(*picture).right, right - downBar) << "the bar's end shows the right edge";
            EXPECT_GE(screenRect(*picture).right, right - downBar - 24) << "and goes no further";
            across.setPosition(0, true);
            settleResized();
        }
        if (down) {
            EXPECT_LE(screenRect(bar).right, right) << "the vertical bar lies inside the panel";
        }
        // Down: the main widget's margin below the panel stays clear, and the horizontal bar keeps its room.
        const std::int32_t foot = client.height - widget->getMargin().bottom - acrossBar;
        if (shown.bottom <= foot) {
            EXPECT_FALSE(down) << "a scroll bar beside a picture that fits";
            continue;
        }
        ASSERT_TRUE(down && bar.isVisible()) << "the foot at " << shown.bottom << " lies below the client area's "
                                             << client.height << " with no scroll bar";
        const QWL::Rect track = screenRect(bar);
        EXPECT_EQ(track.bottom, foot) << "the bar runs to the foot of what the window shows";
        bar.setPosition(bar.getTotal() - bar.getPage(), true);
        settleResized();
        EXPECT_LE(screenRect(*picture).bottom, foot) << "the bar's end shows the picture's foot";
        bar.setPosition(0, true);
        settleResized();
    }
    EXPECT_GE(seen, 20) << "every family's picture was looked at";
}

// The wheel scrolls a picture that does not fit wherever the pointer lies over it, in each section of the decks:
// over the bare plate and over every control's face and label alike (the picture's controls take no wheel of their
// own).
TEST_P(PictureInView, TheWheelOverAnyControlScrollsAPictureThatDoesNotFit) {
    if (GetParam().wholeWidth)
        GTEST_SKIP() << "the deck pictures fit this work area";
    int scrolled = 0;
    for (const char* family : {"Spindra Dirix S2", "Spindra Dirix S4", "Spindra Dirix S8"}) {
        SCOPED_TRACE(family);
        ASSERT_TRUE(pick(family));
        Model* model = manager->getSelectedModel();
        ASSERT_NE(model, nullptr);
        for (std::uint32_t section = 0; section < std::max<std::uint32_t>(1, model->getSectionCount()); ++section) {
            SCOPED_TRACE("section " + std::to_string(section));
            ControllerWidget* picture = widget->shownControllerWidget();
            ASSERT_NE(picture, nullptr);
            // As the picture's section strip chooses it.
            if (auto* decks = dynamic_cast<DeckPicture*>(picture))
                decks->selectSection(section, true, true);
            else if (auto* sections = dynamic_cast<IGuiMultipleSectionSupport*>(picture))
                sections->selectSection(section, true, true, false);
            settleResized();
            settleResized();
            ASSERT_EQ(picture->currentSection, section) << "the picture shows the section";
            QWL::Scrollbar& bar = *widget->controllerScrollBar;
            if (!bar.isActive())
                continue;
            ++scrolled;
            // The middle of every shown widget of the picture in the part the window shows, above the bars.
            const std::int32_t top = screenRect(*picture).top;
            const std::int32_t right = screenRect(*widget->controllerPanel).right - 16;
            const std::int32_t foot = window->size(UIA::kRectClient).height - widget->getMargin().bottom - 16;
            std::vector<std::pair<std::string, QWL::Point>> points;
            forEachShownWidget(*picture, [&](QWL::Widget& shown) {
                const QWL::Rect r = screenRect(shown);
                const QWL::Point middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
                if (middle.y > top && middle.y < foot && middle.x < right)
                    points.emplace_back(pathOf(shown), middle);
            });
            ASSERT_GT(points.size(), 10u);
            for (const auto& [name, at] : points) {
                bar.setPosition(0, true);
                settle();
                wheelAt(at, 1);
                EXPECT_EQ(bar.getPosition(), 8) << "the wheel over " << name << " at (" << at.x << ", " << at.y << ")";
            }
            bar.setPosition(0, true);
            settle();
        }
    }
    EXPECT_GT(scrolled, 0) << "a picture scrolls on this work area";
}

INSTANTIATE_TEST_SUITE_P(WorkAreas, PictureInView,
                         ::testing::Values(WorkArea{1920, 1080, true}, WorkArea{1366, 768, false}),
                         [](const ::testing::TestParamInfo<WorkArea>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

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
    // The ring lies along the switch's edge, 3 pixels deep; the text, in the middle of its margins, keeps 8 pixels
    // from the ring's inside on either side.
    const QWL::Margins& margin = switcher.getMargin();
    const std::int32_t text = font->textWidth(switcher.getText());
    const std::int32_t insideRing = (switcher.getSize().width - 2 * 3) * scale;
    EXPECT_LE(text, (switcher.getSize().width - margin.left - margin.right) * scale) << "the text fits its margins";
    EXPECT_GE(insideRing - text, 2 * 8 * scale);
    EXPECT_LE(switcher.getSize().width, widget->showLabelsBar->getSize().width);
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledTextsWhole, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Scale" + std::to_string(info.param);
                         });

} // namespace
} // namespace OV::AssigneryTesting
