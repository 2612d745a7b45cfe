/*
 * Builds the Z1 picture as a main panel around a page panel, which holds the page menu and one
 * label button per control. createPagePanel() files each button in buttonMap under its control
 * name, and the methods for marks, visibility and labels then work through that map alone. The
 * "selected" property links them: markSelected() and clearSelectedMarks() write it,
 * showAllLabels() reads it.
 */
#include "SpindraDirixZ1/SpindraDirixZ1Widget.h"

#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/DevicePictures/PageSetMenu.h"
#include "OV/Editor/ControlNames.h"
#include "OV/Editor/Model.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QWL/Menu.h"

#include <string_view>

namespace OV {

namespace {

namespace Names = ControlNames::SpindraDirixZ1;

constexpr QWL::Size kPanelSize{337, 725};
constexpr std::int32_t kDown = QWL::kDirectionTopToBottom;
constexpr std::uint32_t kPageSet = 0;
constexpr std::uint32_t kOnlySection = 0;
// Written by markSelected() and compared in showAllLabels(), so both use the same text.
const std::string kTrue = "true";

// In the order the picture creates their buttons: the left channel, the middle, the right channel.
constexpr std::string_view kControls[] = {
    Names::PotiGain1,
    Names::PotiHi1,
    Names::PotiMid1,
    Names::PotiLow1,
    Names::PotiFilter1,
    Names::ButtonFx1,
    Names::PotiFader1,
    Names::PotiCueMix,
    Names::ButtonCue1,
    Names::ButtonCue2,
    Names::LedchainLevelmeter1,
    Names::LedchainLevelmeter2,
    Names::PotiXfader,
    Names::PotiGain2,
    Names::PotiHi2,
    Names::PotiMid2,
    Names::PotiLow2,
    Names::PotiFilter2,
    Names::ButtonFx2,
    Names::PotiFader2,
};

} // namespace

SpindraDirixZ1Widget::SpindraDirixZ1Widget(Model& model) : m_model(model) {
    initBar(kDown, "Group");
    mainPanel = std::make_shared<QWL::Bar>();
    addChild(mainPanel, "MainPanel");
    mainPanel->initBar(kDown, "SubPanel");
    // Must come before the box draggers: they take the main panel's first child, and front() on an
    // empty list is undefined.
    createPagePanel();
    // The picture has no owner yet while it is constructed: the box's parent, the page panel, is held by the main
    // panel.
    createBoxDraggersFor(mainPanel->getChildren().front());
}

// Lets go of the panel, the menu and the buttons while the picture's members and base are still
// alive. Only the picture's own shares are dropped; a widget held elsewhere lives on.
SpindraDirixZ1Widget::~SpindraDirixZ1Widget() {
    mainPanel.reset();
    pageSelectionMenu.reset();
    buttonMap.clear();
}

void SpindraDirixZ1Widget::createPagePanel() {
    mainPanel->initBar(kDown, "SubPanel");
    mainPanel->setSize(kPanelSize);
    mainPanel->setFreePosition(true);

    auto pagePanel = std::make_shared<QWL::Bar>();
    mainPanel->addChild(pagePanel, "PagePanel");
    pagePanel->initBar(kDown, "SubPanel");
    pagePanel->setFreePosition(true);
    pagePanel->setPosition({0, 0});
    pagePanel->setSize(kPanelSize);

    pageSelectionMenu = std::make_shared<QWL::ButtonMenu>();
    pagePanel->addChild(pageSelectionMenu, "PageSelectionMenu");
    pageSelectionMenu->initTextPanel("Page", "PageSelectionStyle");
    // The menu owns the signal, so a shared pointer captured in it would keep the menu alive for
    // good.
    const std::weak_ptr<QWL::ButtonMenu> weakMenu = pageSelectionMenu;
    pageSelectionMenu->aboutToOpen.connect([this, weakMenu] { fillPageSetMenu(*this, kPageSet, weakMenu); });
    // Unlimited (-1) counts as more than one page.
    const bool paged = static_cast<std::uint64_t>(m_model.getMaxPageCount(kPageSet)) > 1;
    // The unsigned cast turns -1 into a huge value, so paged is true for -1 and 2, false for 0 or
    // 1.
    setPageWidget(pageSelectionMenu, kPageSet, kOnlySection, paged);

    // The button is both a child of the page panel and an entry in the map, keyed by a copy of its
    // control name.
    for (const std::string_view name : kControls)
        buttonMap[std::string(name)] = addStyledAssignableButton(
            *this, kOnlySection, static_cast<std::int32_t>(kPageSet), pagePanel, name, "Page");
}

void SpindraDirixZ1Widget::markSelected(const std::string& controlName) {
    // Uses find() because operator[] would insert a null button for an unknown name, and the loops
    // below would then dereference it.
    if (const auto found = buttonMap.find(controlName); found != buttonMap.end())
        found->second->setProperty(WidgetPropertyNames::selected, kTrue);
}

void SpindraDirixZ1Widget::clearSelectedMarks() {
    for (const auto& [name, button] : buttonMap)
        button->setProperty(WidgetPropertyNames::selected, "false");
}

// A button without the property keeps its present visibility. With all false, a mark of "true"
// shows the button and "false" hides it.
void SpindraDirixZ1Widget::showAllLabels(bool all) {
    for (const auto& [name, button] : buttonMap)
        if (const std::string* mark = button->findProperty(WidgetPropertyNames::selected))
            button->setVisible(all || *mark == kTrue);
}

// The map's key doubles as the control name for the label lookup. The group is ignored, since the
// buttons are all filed under page set 0.
void SpindraDirixZ1Widget::updateLabels(std::int32_t /*group*/) {
    for (const auto& [name, button] : buttonMap)
        button->setLabelText(getAssignmentLabel(name));
}

} // namespace OV
