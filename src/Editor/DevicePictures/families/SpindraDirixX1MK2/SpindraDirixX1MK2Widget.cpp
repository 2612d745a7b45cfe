/*
 * Builds the MK2 picture as a single fixed-size main panel holding the page menu and one button
 * per entry of kControls. The constructor adds the panel to the picture first, then buildLayout()
 * fills it, and the box draggers come last. The buttons are filed under kCreatedGroup although
 * they show page set 0, so updateLabels() translates the page set into that group before it calls
 * the base class.
 */
#include "SpindraDirixX1MK2/SpindraDirixX1MK2Widget.h"

#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/DevicePictures/PageSetMenu.h"
#include "OV/Editor/ControlNames.h"
#include "OV/Editor/Model.h"
#include "OV/QWL/Menu.h"

namespace OV {

namespace {

namespace Names = ControlNames::SpindraDirixX1MK2;

constexpr QWL::Size kMainPanelSize{327, 799};
constexpr std::uint32_t kPageSet = 0;
constexpr std::uint32_t kOnlySection = 0;

} // namespace

// The size is fixed by kControlCount. A name too many does not compile, but a name too few leaves
// an empty one at the end, and buildLayout() would still ask for a button for it.
const std::array<std::string_view, SpindraDirixX1MK2Widget::kControlCount> SpindraDirixX1MK2Widget::kControls = {
    Names::ButtonFxonLeft,       Names::ButtonFx1bLeft,        Names::ButtonFx2bLeft,      Names::ButtonFx3bLeft,
    Names::PotiDrywetkLeft,      Names::PotiFx1kLeft,          Names::PotiFx2kLeft,        Names::PotiFx3kLeft,
    Names::ButtonFxassign1Left,  Names::ButtonFxassign2Left,   Names::LedchainFx1ledLeft,  Names::LedchainFx2ledLeft,
    Names::Ledchain7SegmentLeft, Names::DialLooptLeft,         Names::ButtonLoadLeft,      Names::ButtonHotcue1Left,
    Names::ButtonHotcue2Left,    Names::ButtonHotcue3Left,     Names::ButtonHotcue4Left,   Names::ButtonMacroLeft,
    Names::ButtonSyncLeft,       Names::ButtonCueLeft,         Names::ButtonPlayLeft,      Names::DialBrowset,
    Names::Touchstrip,           Names::PotiDrywetkRight,      Names::PotiFx1kRight,       Names::PotiFx2kRight,
    Names::PotiFx3kRight,        Names::ButtonFxonRight,       Names::ButtonFx1bRight,     Names::ButtonFx2bRight,
    Names::ButtonFx3bRight,      Names::LedchainFx1ledRight,   Names::LedchainFx2ledRight, Names::ButtonFxassign1Right,
    Names::ButtonFxassign2Right, Names::Ledchain7SegmentRight, Names::ButtonLoadRight,     Names::DialLooptRight,
    Names::ButtonHotcue1Right,   Names::ButtonHotcue2Right,    Names::ButtonHotcue3Right,  Names::ButtonHotcue4Right,
    Names::ButtonMacroRight,     Names::ButtonSyncRight,       Names::ButtonCueRight,      Names::ButtonPlayRight,
};

SpindraDirixX1MK2Widget::SpindraDirixX1MK2Widget(Model& model) : m_model(model) {
    initBar(QWL::kDirectionTopToBottom, "Group");
    mainPanel = std::make_shared<QWL::Bar>();
    addChild(mainPanel, "MainPanel");
    buildLayout();
    // The picture has no owner yet while it is constructed: the box is added to it through a pointer that owns
    // nothing (the parent is only held while the box is added).
    createBoxDraggersFor(std::shared_ptr<QWL::Widget>(std::shared_ptr<void>(), this));
}

void SpindraDirixX1MK2Widget::buildLayout() {
    mainPanel->initBar(QWL::kDirectionTopToBottom, "SubPanel");
    mainPanel->setSize(kMainPanelSize);

    auto menu = std::make_shared<QWL::ButtonMenu>();
    mainPanel->addChild(menu, "PageSelectionMenu");
    menu->initTextPanel("Page", "PageSelectionStyle");
    const std::weak_ptr<QWL::ButtonMenu> weakMenu = menu;
    // The menu owns this signal, so capturing the menu itself by shared pointer would be a cycle
    // that keeps it alive for good; hence the weak pointer. The picture is captured bare and must
    // outlive any opening of the menu.
    menu->aboutToOpen.connect([this, weakMenu] { fillPageSetMenu(*this, kPageSet, weakMenu); });
    // Unlimited (-1) counts as more than one page.
    const bool paged = static_cast<std::uint64_t>(m_model.getMaxPageCount(kPageSet)) > 1;
    // As an unsigned number -1 becomes a huge value, so paged is true for it and for 2, and false
    // for 0 or 1.
    setPageWidget(menu, kPageSet, kOnlySection, paged);

    // Filed once, under the created widgets' group, so that the marks and the label switch visit each button once.
    for (const std::string_view name : kControls)
        addStyledAssignableButton(*this, kOnlySection, kCreatedGroup, mainPanel, name, "Page");
}

// updateLabels(0) relabels the buttons through kCreatedGroup, not through the number passed in;
// updateLabels(1) does nothing.
void SpindraDirixX1MK2Widget::updateLabels(std::int32_t group) {
    if (group == static_cast<std::int32_t>(kPageSet))
        PagedSingleSectionPicture::updateLabels(kCreatedGroup);
}

} // namespace OV
