// The picture seam: a family's controllers make their picture and preference panel through the family's maker (the
// caller owns the picture, the controller keeps it weakly), families without a maker and controllers without a table
// make none; and the laid-out widget tree as text.

#include "PictureTestSupport.h"

#include "OV/DevicePictures/PreferencePanel.h"
#include "OV/DevicePictures/WidgetTreeText.h"
#include "OV/Editor/BrakkaControllers.h"
#include "OV/Editor/DevicePictureMakers.h"
#include "OV/QWL/Bar.h"
#include "OV/QWL/Label.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace OV {
namespace {

using PictureTesting::GrooveBoxPicture;

// Runs controllers against a local DevicePictureMakers table and checks what createWidget and
// createPreferencePanel hand back, then checks the text that describeWidgetTree writes for a small
// laid-out tree. The table maps a family name to a pair of callables, and a controller reaches it
// through the pointer given to setPictureMakers. Each test declares the table before the
// controllers that point at it, so it outlives them. The makers record their calls in captured
// locals.
TEST(FamilyPictureMakers, AFamilysControllerMakesItsPictureAndPanelThroughItsMakerOnly) {
    DevicePictureMakers makers;
    IController* pictured = nullptr;
    int panels = 0;
    // The first callable makes the picture, the second the panel. Only this name is registered, so
    // mk2 below has a table but no entry in it.
    makers.add("Brakka Controller", {[&](IController& controller) -> std::shared_ptr<ControllerWidget> {
                                         pictured = &controller;
                                         return std::make_shared<GrooveBoxPicture>(*controller.getModel());
                                     },
                                     [&](IController&) -> std::shared_ptr<PreferencePanel> {
                                         ++panels;
                                         // A null panel is enough here, because the test only
                                         // counts the calls.
                                         return nullptr;
                                     }});
    BrakkaController mk1;
    BrakkaMK2Controller mk2;
    EXPECT_EQ(mk1.createWidget(), nullptr) << "no table yet";
    mk1.setPictureMakers(&makers);
    mk2.setPictureMakers(&makers);

    std::shared_ptr<ControllerWidget> picture = mk1.createWidget();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(pictured, &mk1);
    // Compares addresses: the picture shows the controller's own model, not a copy of it.
    EXPECT_EQ(&picture->getModel(), mk1.getModel());
    EXPECT_EQ(mk1.getWidget().lock(), picture);
    (void)mk1.createPreferencePanel();
    EXPECT_EQ(panels, 1);
    // This was the last strong reference; a controller that shared ownership would keep its weak
    // pointer from expiring.
    picture.reset();
    EXPECT_TRUE(mk1.getWidget().expired()) << "the caller owns the picture";

    EXPECT_EQ(mk2.createWidget(), nullptr) << "a family without a maker";
    EXPECT_EQ(mk2.createPreferencePanel(), nullptr);
    EXPECT_TRUE(mk2.getWidget().expired());
}

TEST(FamilyPictureMakers, ASecondMakerForAFamilyReplacesTheFirstAndUnknownNamesFindNone) {
    DevicePictureMakers makers;
    makers.add("Brakka Controller", {});
    // The first entry had neither callable and this one has only a panel maker, so the checks
    // below can tell which of the two is stored.
    makers.add("Brakka Controller", {nullptr, [](IController&) { return std::shared_ptr<PreferencePanel>(); }});
    ASSERT_NE(makers.find("Brakka Controller"), nullptr);
    EXPECT_FALSE(makers.find("Brakka Controller")->picture);
    EXPECT_TRUE(makers.find("Brakka Controller")->preferencePanel);
    // A leading part of a registered name is not a match.
    EXPECT_EQ(makers.find("Brakka"), nullptr);
    BrakkaController mk1;
    mk1.setPictureMakers(&makers);
    // The entry is found but its picture callable is empty, so it has to be tested before it is
    // called.
    EXPECT_EQ(mk1.createWidget(), nullptr) << "a maker without a picture";
}

TEST(WidgetTreeText, LinesCarryIdTypeStyleSortedPropertiesCaptionPlaceAndFlags) {
    auto root = std::make_shared<QWL::Bar>();
    root->initBar(QWL::kDirectionTopToBottom, nullptr);
    root->setStyleName("Panel");
    auto label = std::make_shared<QWL::Label>();
    label->setText("Note\n\"Repeat\"");
    root->addChild(label, "Caption");
    // Set in reverse alphabetical order, so that the expected alpha before zeta can only come from
    // sorting.
    label->setProperty(GP::InternedString::fromString("zeta"), "1");
    label->setProperty(GP::InternedString::fromString("alpha"), "2");
    auto hidden = std::make_shared<QWL::Bar>();
    hidden->initBar(QWL::kDirectionLeftToRight, nullptr);
    // An empty id is written as "-" in the child's line.
    root->addChild(hidden, "");
    hidden->setVisible(false);
    hidden->setEnabled(false);
    PictureTesting::Stage stage(root, {120, 80});
    stage.settle();

    const std::string text = describeWidgetTree(*root);
    const std::string::size_type firstBreak = text.find('\n');
    ASSERT_NE(firstBreak, std::string::npos);
    EXPECT_EQ(text.substr(0, firstBreak), "picture Bar style=\"Panel\" (0, 0, 120 x 80)");
    // The newline and two spaces pin the label to the first level below the root. The caption's
    // own line break and quotes appear escaped, which keeps a widget on one line. The match stops
    // before the width and height, so it does not depend on the label's laid-out size.
    EXPECT_NE(text.find("\n  Caption Label style=\"\" alpha=\"2\" zeta=\"1\" text=\"Note\\n\\\"Repeat\\\"\" (0, 0, "),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\n  - Bar style=\"\" ("), std::string::npos) << text;
    EXPECT_NE(text.find(") hidden disabled\n"), std::string::npos) << text;
}

} // namespace
} // namespace OV
