/*
 * Builds a picture whose controls sit in a main panel and are divided into sections. Placed above
 * the main panel, the strip makes its own navigation widget, whose signal leads through
 * selectSection to the model; otherwise it has no navigation and carries the section property
 * itself. Controls and the page menu are added to the main panel, and the menu is stored as the
 * page widget of both deck sections. finishConstruction then adds the selection boxes and forces a
 * refresh, so that what was added before it takes on the state of the current section.
 */
#include "OV/DevicePictures/SectionStripPicture.h"

#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/DevicePictures/PageSetMenu.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/GP/StringUtils.h"
#include "OV/QWL/Menu.h"

namespace OV {

namespace {

constexpr std::uint32_t kPageSet = 0;
// The deck sections, which share the page selection menu; the mixer has none.
constexpr std::uint32_t kDeckSections[] = {0, 2};

} // namespace

SectionStripPicture::SectionStripPicture(Model& model, StripPlacement placement)
    : m_model(model), m_placement(placement) {
    initBar(QWL::kDirectionTopToBottom, "Group");
    if (m_placement == StripPlacement::aboveMainPanel)
        buildNavigation();
    m_mainPanel = std::make_shared<QWL::Bar>();
    addChild(m_mainPanel, "MainPanel");
}

SectionStripPicture::~SectionStripPicture() {
    m_mainPanel.reset();
    // The handler captures this, so it is cut off before the navigation goes. The selector was
    // built on *m_navigation and is therefore released ahead of it.
    m_sectionChosen.disconnect();
    m_selector.reset();
    m_navigation.reset();
}

void SectionStripPicture::setSectionProperty() {
    const std::string name = "S" + std::to_string(currentSection + 1);
    if (m_placement == StripPlacement::aboveMainPanel) {
        // The constructor makes the panel after the navigation and the destructor resets it first,
        // so it can be null here.
        if (m_mainPanel != nullptr)
            m_mainPanel->setProperty(WidgetPropertyNames::section, name);
        return;
    }
    setProperty(WidgetPropertyNames::section, name);
    invalidate();
    requestLayout();
}

void SectionStripPicture::createBoxDraggers() {
    ControllerWidget::createBoxDraggers();
    // Forced, because the section has not changed and selectSection would otherwise skip setting
    // visibility and enabled state again.
    refreshSection(true, true);
}

void SectionStripPicture::updateLabels(std::int32_t group) {
    updateGroupLabels(*this, group);
    // Not forced: new label texts leave the shown widgets as they are, so just the section
    // property and the navigation are renewed.
    refreshSection(true, false);
}

std::shared_ptr<QWL::Widget> SectionStripPicture::getPageWidget(std::uint32_t pageSet) {
    return pageWidgetOfModelSection(*this, pageSet);
}

void SectionStripPicture::setPageWidget(std::shared_ptr<QWL::Widget> widget, std::uint32_t pageSet,
                                        std::uint32_t section, bool active) {
    storePageWidget(*this, std::move(widget), pageSet, section, active);
}

void SectionStripPicture::styleMainPanel(QWL::Size size) {
    m_mainPanel->initBar(QWL::kDirectionTopToBottom, "SubPanel");
    // After initBar, which resets the size to the minimum.
    m_mainPanel->setSize(size);
    m_mainPanel->setFreePosition(true);
}

// Does the same as styleMainPanel except that it does not turn on the free position.
void SectionStripPicture::styleMainPanelBelowStrip(QWL::Size size) {
    m_mainPanel->initBar(QWL::kDirectionTopToBottom, "SubPanel");
    // After initBar, which resets the size to the minimum.
    m_mainPanel->setSize(size);
}

void SectionStripPicture::buildNavigation() {
    m_navigation = std::make_shared<ThreeEqualSectionsNavigationWidget>();
    addChild(m_navigation, "WidgetNavi");
    m_navigation->initBar(QWL::kDirectionTopToBottom, nullptr);
    m_selector = std::make_unique<NavigationSectionSelector>(*m_navigation);
    // The choice comes from the navigation, so it goes on to the model but is not sent back to the
    // selector. Choosing the section already shown does nothing.
    m_sectionChosen = m_navigation->sectionSignal.connect(
        [this](std::uint32_t section) { selectSection(section, true, false, false); });
}

std::shared_ptr<AssignableWidgetBase> SectionStripPicture::addControl(std::uint32_t section, std::int32_t group,
                                                                      std::string_view name) {
    return addStyledAssignableButton(*this, section, group, m_mainPanel, name, "<Page>");
}

void SectionStripPicture::addControls(std::uint32_t section, std::int32_t group,
                                      std::span<const std::string_view> names) {
    for (const std::string_view name : names)
        addControl(section, group, name);
}

void SectionStripPicture::addPageSelectionMenu() {
    auto menu = std::make_shared<QWL::ButtonMenu>();
    m_mainPanel->addChild(menu, "PageSelectionMenu");
    menu->initTextPanel("Page", "PageSelectionStyle");
    // The handler is stored in the menu's own signal; a shared pointer captured there would form a
    // cycle and keep the menu alive for good.
    const std::weak_ptr<QWL::ButtonMenu> weakMenu = menu;
    menu->aboutToOpen.connect([this, weakMenu] { fillPageSetMenu(*this, kPageSet, weakMenu); });
    // One menu serves both sections, so each pass overwrites the property: "S1" first, then "S3",
    // which stays. selectSection sets it again for the section it switches to.
    for (const std::uint32_t section : kDeckSections) {
        menu->setProperty(WidgetPropertyNames::section, "S" + std::to_string(section + 1));
        setPageWidget(menu, kPageSet, section, true);
    }
}

void SectionStripPicture::finishConstruction() {
    // The picture has no owner yet while it is constructed: the box is added through a pointer that owns nothing
    // (the parent is only held while the box is added).
    ControllerWidget::createBoxDraggersFor(std::shared_ptr<QWL::Widget>(std::shared_ptr<void>(), this));
    // Runs after the boxes exist and is forced, since currentSection still has its starting value
    // and would count as no change.
    refreshSection(true, true);
    if (m_placement == StripPlacement::aboveMainPanel)
        m_navigation->bringToFront();
}

} // namespace OV
