// The Spindra Dirix S4 picture on the headless pane with the family's style sheet: the three decks' trees against
// the device's tables, the controls that mark their own selection or take no part, and the decks' page-selection
// menus over the model's page set 0.

#include "PictureTestSupport.h"

#include "SpindraDirixS4/SpindraDirixS4Widget.h"

#include "OV/Editor/SpindraDirixModels.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/SelectableTextEdit.h"
#include "OV/QWL/StyleSheet.h"
#include "OV/TestSupport/StyleTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace OV {
namespace S4PictureTesting {
namespace {

using PictureTesting::Stage;
using Ids = std::vector<std::string>;

constexpr QWL::Size kPaneSize{1200, 900};

Ids childIds(const QWL::Widget& parent) {
    Ids ids;
    for (const auto& child : parent.getChildren())
        ids.emplace_back(child->getId().view());
    return ids;
}

class S4Picture : public ::testing::Test {
protected:
    S4Picture() {
        EXPECT_TRUE(library.mainSheet().loadText("@import url(\"SpindraDirixS4.txt\");\n"));
        picture = std::make_shared<SpindraDirixS4Widget>(model);
        stage.emplace(picture, kPaneSize, "SpindraDirixS4Panel");
        stage->settle();
    }
    ~S4Picture() override {
        stage.reset();
        picture.reset();
    }

    AssignableLabel& control(const std::string& name) {
        for (std::uint32_t section = 0; section < 3; ++section) {
            const auto& map = picture->getControlMap(section);
            if (const auto found = map.find(name); found != map.end())
                return static_cast<AssignableLabel&>(*found->second->getWidget());
        }
        throw std::out_of_range(name);
    }
    std::vector<std::string> menuItems(QWL::ButtonMenu& menu) {
        std::vector<std::string> labels;
        for (const auto& item : menu.getMenu()->items)
            labels.push_back(item.label);
        return labels;
    }

    QWL::Testing::LibraryScope library;
    SpindraDirixS4ModelBase model;
    std::shared_ptr<SpindraDirixS4Widget> picture;
    std::optional<Stage> stage;
};

TEST_F(S4Picture, TheDecksHoldTheDevicesControlsInTheirSectionsAndOrder) {
    EXPECT_EQ(std::string(picture->getTypeName().view()), "SpindraDirixS4Widget");
    EXPECT_EQ(picture->getControlMap(0).size(), 32u);
    EXPECT_EQ(picture->getControlMap(1).size(), 48u);
    EXPECT_EQ(picture->getControlMap(2).size(), 33u);
    for (const auto* deck : {picture->getDeck(0).get(), picture->getDeck(1).get(), picture->getDeck(2).get()})
        EXPECT_TRUE(deck->arePagesBuilt());

    const QWL::Bar& master = *picture->getDeck(1)->getPageBar();
    EXPECT_EQ(childIds(master), (Ids{"PageRowUpper", "PageRowLower", "BoxDragger"}));
    EXPECT_EQ(childIds(*master.getChildren().at(0)),
              (Ids{"ChannelStrip", "ChannelStrip", "MasterStrip", "ChannelStrip", "ChannelStrip"}));
    // Each strip's first control names its channel: C, A, the master strip's tempo, B, D.
    Ids firstControls;
    for (const auto& strip : master.getChildren().at(0)->getChildren())
        firstControls.push_back(static_cast<const AssignableWidgetBase&>(*strip->getChildren().at(0)).controlName);
    EXPECT_EQ(firstControls, (Ids{"GainT_C", "GainT_A", "TempoT", "GainT_B", "GainT_D"}));
    Ids lower;
    for (const auto& child : master.getChildren().at(1)->getChildren())
        lower.push_back(static_cast<const AssignableWidgetBase&>(*child).controlName);
    EXPECT_EQ(lower, (Ids{"LED_C", "Fader_C", "LED_A", "Fader_A", "XFader", "LED_B", "Fader_B", "LED_D", "Fader_D"}));
    const auto& masterStrip = *master.getChildren().at(0)->getChildren().at(2);
    EXPECT_EQ(childIds(masterStrip), (Ids{"Tempo", "DW", "PageAssign", "PageAssign", "Copy"}));
    EXPECT_EQ(childIds(*masterStrip.getChildren().at(2)), (Ids{"Size", "Delete"}));

    EXPECT_EQ(childIds(*picture->getDeck(0)->getPageBar()),
              (Ids{"PageFootpedal", "PageFXKnobs", "PageFXButtons", "PageSelectionMenu", "PageUpper", "PageLower",
                   "BoxDragger"}));
    EXPECT_EQ(childIds(*picture->getDeck(2)->getPageBar()),
              (Ids{"PageFXKnobs", "PageFXButtons", "PageSelectionMenu", "PageUpper", "PageLower", "PageCueMic",
                   "BoxDragger"}));
    EXPECT_EQ(control("FootSw").inner->getText(), "FOOTPEDAL");
    EXPECT_EQ(control("HPMix").inner->getText(), "HP MIX");
    EXPECT_EQ(control("MicVol").inner->getText(), "MIC VOL");
}

TEST_F(S4Picture, OnlyTheJogPitchRangeFxAssignAndLevelControlsAreSelectableAndLayerButtonsTakeNoPart) {
    Ids order;
    for (const auto& widget : picture->getSelectableList())
        order.push_back(static_cast<const AssignableWidgetBase&>(*widget).controlName);
    EXPECT_EQ(order, (Ids{"JogTurn_AC", "PitchDn_AC", "PitchUp_AC", "FX1_C", "FX2_C", "FX1_A", "FX2_A", "FX1_B",
                          "FX2_B", "FX1_D", "FX2_D", "LED_C", "LED_A", "LED_B", "LED_D", "JogTurn_BD", "PitchDn_BD",
                          "PitchUp_BD"}));
    for (const char* name : {"Assign_AC", "Assign_BD", "Shift_AC", "Shift_BD"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(control(name).isEffectivelyEnabled());
        EXPECT_FALSE(control(name).getLabelEditor()->isVisible());
    }
    EXPECT_TRUE(control("JogMode_AC").isEffectivelyEnabled());
    EXPECT_TRUE(control("JogMode_AC").getLabelEditor()->isVisible());
}

TEST_F(S4Picture, ADecksMenuListsThePagesOfPageSetZeroEachTimeItOpensAndPicksOne) {
    for (std::uint32_t section : {0u, 2u}) {
        SCOPED_TRACE(section);
        QWL::ButtonMenu& menu = *picture->getDeck(section)->getPageSelectionMenu();
        EXPECT_EQ(menu.getText(), section == 0 ? "Deck A - Basic" : "Deck B - Basic");
        EXPECT_EQ(std::string(menu.getStyleName().view()), "AD1PageSelectionStyle");
    }
    EXPECT_EQ(picture->getDeck(1)->getPageSelectionMenu(), nullptr);

    model.addPage(0, "");
    std::vector<std::string> names;
    model.getPageNames(0, names);
    ASSERT_GE(names.size(), 2u);
    QWL::ButtonMenu& menu = *picture->getDeck(0)->getPageSelectionMenu();
    menu.aboutToOpen();
    menu.aboutToOpen();
    const auto items = menuItems(menu);
    ASSERT_EQ(items.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(items[i], names[i].empty() ? "<unnamed>" : names[i]);
    menu.getMenu()->items.at(1).action();
    EXPECT_EQ(model.getSelectedPageIndex(0), 1u);
    menu.getMenu()->items.at(0).action();
    EXPECT_EQ(model.getSelectedPageIndex(0), 0u);
}

} // namespace
} // namespace S4PictureTesting
} // namespace OV
