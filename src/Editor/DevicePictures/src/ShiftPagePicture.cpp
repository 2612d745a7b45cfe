/*
 * Links one page set to a page menu and a Shift button. The menu is filled each time it is about
 * to open, and the button switches the model between page 0 and page 1. The model alone holds the
 * page index; showShiftState copies it to the button, which shows as selected on any page but 0.
 * Calls for page sets other than kPageSet have no effect.
 */
#include "OV/DevicePictures/ShiftPagePicture.h"

#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/DevicePictures/PageSetMenu.h"
#include "OV/Editor/Model.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/Switcher.h"

namespace OV {

ShiftPagePicture::~ShiftPagePicture() {
    // The handler captures this, so it must not stay connected if the button outlives the picture.
    if (shiftButton)
        shiftButton->valueChanged.disconnectAll();
}

void ShiftPagePicture::connectPageMenu() {
    // Captured weakly, because the menu's own signal keeps the handler and a shared pointer would
    // make the menu own itself.
    pageSelectionMenu->aboutToOpen.connect(
        [this, menu = std::weak_ptr<QWL::ButtonMenu>(pageSelectionMenu)] { fillPageSetMenu(*this, kPageSet, menu); });
}

void ShiftPagePicture::connectShiftSwitch() {
    // Marked as taking the pointer itself, so that the picture's selection box lets its clicks through.
    shiftButton->setProperty(WidgetPropertyNames::mouseInput, "true");
    shiftButton->valueChanged.connect([this](int) { toggleShift(); });
    showShiftState();
}

// Renews all labels whatever the group, and the button as well.
void ShiftPagePicture::updateLabels(std::int32_t /*group*/) {
    for (auto& [name, control] : pageSupportMap)
        control->setLabelText(getAssignmentLabel(name));
    showShiftState();
}

void ShiftPagePicture::showShiftState() {
    if (shiftButton)
        shiftButton->setSelected(m_model.getSelectedPageIndex(kPageSet) != 0);
}

void ShiftPagePicture::toggleShift() {
    // Page 0 goes to 1, and any other page, such as 3, goes back to 0.
    m_model.selectPage(kPageSet, m_model.getSelectedPageIndex(kPageSet) == 0 ? 1 : 0);
}

void ShiftPagePicture::setPageName(std::uint32_t pageSet, const std::string& name) {
    if (pageSet == kPageSet && pageSelectionMenu)
        pageSelectionMenu->setText(name.empty() ? std::string(kUnnamedPage) : name);
}

void ShiftPagePicture::setPageWidgetVisible(std::uint32_t pageSet, bool visible) {
    if (pageSet == kPageSet && pageSelectionMenu)
        pageSelectionMenu->setVisible(visible);
}

std::shared_ptr<QWL::Widget> ShiftPagePicture::getPageWidget(std::uint32_t pageSet) {
    return pageSet == kPageSet ? pageSelectionMenu : nullptr;
}

void ShiftPagePicture::setPageWidget(std::shared_ptr<QWL::Widget> widget, std::uint32_t pageSet,
                                     std::uint32_t /*section*/, bool active) {
    if (pageSet != kPageSet || !widget)
        return;
    // The widget is not stored: getPageWidget goes on returning pageSelectionMenu.
    widget->setActive(active);
}

} // namespace OV
