#include "SpindraDirixD2/SpindraDirixD2Widget.h"

#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/DevicePictures/PageSetMenu.h"
#include "OV/Editor/ControlNames.h"
#include "OV/Editor/Model.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QWL/Menu.h"

#include <string_view>

namespace OV {

namespace {

namespace Names = ControlNames::SpindraDirixD2;

constexpr QWL::Size kMainPanelSize{415, 800};
constexpr std::uint32_t kDeckPageSet = 0;
constexpr std::uint32_t kOnlySection = 0;

// The effect section: knobs, their buttons, the four letter buttons and the effect select, on no page.
constexpr std::string_view kEffectControls[] = {
    Names::PotiFx1,   Names::PotiFx2,   Names::PotiFx3,        Names::PotiFx4, Names::ButtonFx1,
    Names::ButtonFx2, Names::ButtonFx3, Names::ButtonFx4,      Names::ButtonA, Names::ButtonB,
    Names::ButtonC,   Names::ButtonD,   Names::ButtonFxSelect,
};
// The deck, on the pages of page set 0.
constexpr std::string_view kDeckControls[] = {
    Names::Erp1,       Names::Erp2,          Names::Erp3,        Names::Erp4,        Names::ButtonOn1,
    Names::ButtonOn2,  Names::ButtonOn3,     Names::ButtonOn4,   Names::Fader1,      Names::Fader2,
    Names::Fader3,     Names::Fader4,        Names::ButtonPad1,  Names::ButtonPad2,  Names::ButtonPad3,
    Names::ButtonPad4, Names::ButtonPad5,    Names::ButtonPad6,  Names::ButtonPad7,  Names::ButtonPad8,
    Names::Touchstrip, Names::ButtonSync,    Names::ButtonCue,   Names::ButtonPlay,  Names::EncoderBrowse,
    Names::ButtonBack, Names::ButtonCapture, Names::ButtonEdit,  Names::EncoderLoop, Names::ButtonHotcue,
    Names::ButtonLoop, Names::ButtonFreeze,  Names::ButtonRemix, Names::ButtonFlux,
};

} // namespace

SpindraDirixD2Widget::SpindraDirixD2Widget(Model& model) : m_model(model) {
    initBar(QWL::kDirectionTopToBottom, "Group");
    mainPanel = std::make_shared<QWL::Bar>();
    addChild(mainPanel, "MainPanel");
    buildPicture();
    // The picture has no owner yet while it is constructed: the box is added to it through a pointer that owns
    // nothing (the parent is only held while the box is added).
    createBoxDraggersFor(std::shared_ptr<QWL::Widget>(std::shared_ptr<void>(), this));
}

void SpindraDirixD2Widget::buildPicture() {
    mainPanel->initBar(QWL::kDirectionTopToBottom, "SubPanel");
    mainPanel->setSize(kMainPanelSize);
    for (const std::string_view name : kEffectControls)
        addStyledAssignableButton(*this, kOnlySection, kCreatedGroup, mainPanel, name, "<Page>");

    auto menu = std::make_shared<QWL::ButtonMenu>();
    mainPanel->addChild(menu, "PageSelectionMenu");
    menu->initTextPanel("Page", "PageSelectionStyle");
    const std::weak_ptr<QWL::ButtonMenu> weakMenu = menu;
    menu->aboutToOpen.connect([this, weakMenu] { fillPageSetMenu(*this, kDeckPageSet, weakMenu); });
    menu->setProperty(WidgetPropertyNames::section, "S1");
    // Unlimited (-1) counts as more than one page.
    const bool paged = static_cast<std::uint64_t>(m_model.getMaxPageCount(kDeckPageSet)) > 1;
    setPageWidget(menu, kDeckPageSet, kOnlySection, paged);

    for (const std::string_view name : kDeckControls)
        addStyledAssignableButton(*this, kOnlySection, static_cast<std::int32_t>(kDeckPageSet), mainPanel, name,
                                  "Page");
}

} // namespace OV
