#include "OV/DevicePictures/GrooveBoxPictures.h"

#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/Model.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QHL2/MapHandler.h"
#include "OV/QHL2/TemplateProperties.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/Stack.h"

#include <algorithm>

namespace OV {

namespace {

const char* trueOrFalse(bool value) {
    return value ? "true" : "false";
}

// Whether the current template lets the transport buttons drive the host: 'MpTm' present and not 0, read under the
// map handler's lock.
bool isHostTransportOn(const Model& model) {
    QHL2::TemplateProperty property =
        QHL2::TemplateProperty::ofUnsigned(QHL2::PropertyKey::HandleTransport, 0, QHL2::PropertyFlagLocked);
    return model.getMapHandler().getTemplateProperty(property) && property.value != 0;
}

} // namespace

// ---- IGuiTransportSupport ----

template <class Base> IGuiTransportSupport<Base>::~IGuiTransportSupport() {
    transportPanel.reset();
    transportWidgets.clear();
}

template <class Base>
void IGuiTransportSupport<Base>::addTransportWidget(const std::weak_ptr<QWL::Widget>& widget, bool asTransport) {
    if (const std::shared_ptr<QWL::Widget> shown = widget.lock())
        shown->setProperty(WidgetPropertyNames::asTransport, trueOrFalse(asTransport));
    transportWidgets.push_back(widget);
}

template <class Base> bool IGuiTransportSupport<Base>::isTransportControl(const std::string& controlName) const {
    return std::any_of(transportWidgets.begin(), transportWidgets.end(), [&](const std::weak_ptr<QWL::Widget>& entry) {
        const std::shared_ptr<QWL::Widget> widget = entry.lock();
        const auto* assignable = dynamic_cast<const AssignableWidgetBase*>(widget.get());
        return assignable != nullptr && assignable->getControlName() == controlName;
    });
}

template <class Base>
std::shared_ptr<QWL::Widget> IGuiTransportSupport<Base>::getContainerFor(const std::string& controlName) {
    if (transportPanel != nullptr && isTransportControl(controlName))
        return transportPanel;
    return Base::getContainerFor(controlName);
}

template <class Base> void IGuiTransportSupport<Base>::refresh() {
    if (hardwareServiceVersion() < kFirstTransportServiceVersion)
        return;
    const char* const hostTransport = trueOrFalse(isHostTransportOn(this->getModel()));
    for (const std::weak_ptr<QWL::Widget>& entry : transportWidgets)
        if (const std::shared_ptr<QWL::Widget> widget = entry.lock()) {
            widget->setProperty(WidgetPropertyNames::asTransport, hostTransport);
            widget->requestLayout();
        }
    if (transportPanel != nullptr) {
        transportPanel->setProperty(WidgetPropertyNames::isTransport, hostTransport);
        if (QWL::Widget* parent = transportPanel->getParent())
            parent->requestLayout();
    }
}

template <class Base> std::uint32_t IGuiTransportSupport<Base>::hardwareServiceVersion() const {
    const ControllerManager* manager = ControllerManager::existingInstance();
    return manager != nullptr ? manager->serviceVersion.load() : 0;
}

template class IGuiTransportSupport<ControllerWidget>;

// ---- GrooveBoxPageSupport ----

void GrooveBoxPageSupport::updateTableLabels(const std::map<std::string, std::shared_ptr<IAssignable>>& table) {
    for (const auto& [controlName, widget] : table)
        widget->setLabelText(m_picture.getAssignmentLabel(controlName));
}

void GrooveBoxPageSupport::updateLabels(std::int32_t group) {
    if (group == 0) {
        updateTableLabels(pageSet0Widgets);
        return;
    }
    if (group != 1)
        return;
    updateTableLabels(pageSet1Widgets);
    const std::uint64_t pageCount = model->getPageCount(1);
    const std::uint64_t selectedPage = model->getSelectedPageIndex(1);
    for (std::uint32_t index = 0; index < kGroupCount; ++index) {
        const std::shared_ptr<QWL::Button>& button = groupSelectionButtons[index];
        if (button == nullptr)
            continue;
        const bool exists = index < pageCount;
        button->setEnabled(exists);
        button->setSelected(exists && index == selectedPage);
    }
}

void GrooveBoxPageSupport::setPageName(std::uint32_t pageSet, const std::string& name) {
    if (const auto menu = std::dynamic_pointer_cast<QWL::ButtonMenu>(getPageWidget(pageSet)))
        menu->setText(name.empty() ? std::string("<unnamed>") : name);
}

std::shared_ptr<QWL::Widget> GrooveBoxPageSupport::getPageWidget(std::uint32_t pageSet) {
    if (pageSet == 0)
        return pageMenu;
    return groupMenu;
}

void GrooveBoxPageSupport::setPageWidget(std::shared_ptr<QWL::Widget> widget, std::uint32_t pageSet,
                                         std::uint32_t section, bool active) {
    storePageWidget(m_picture, std::move(widget), pageSet, section, active);
}

void GrooveBoxPageSupport::releasePageWidgets() {
    groupMenu.reset();
    pageMenu.reset();
    groupPanel.reset();
    for (std::shared_ptr<QWL::Button>& button : groupSelectionButtons)
        button.reset();
    groupMenuStack.reset();
    assignableGroupBar.reset();
    groupSelectionBar.reset();
    groupButtonStack.reset();
    pageSet1Widgets.clear();
    pageSet0Widgets.clear();
}

} // namespace OV
