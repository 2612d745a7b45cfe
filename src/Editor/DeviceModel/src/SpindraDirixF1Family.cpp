// The Spindra Dirix F1 model: its default control, the encoder's push linked to its turn, and its four device
// properties.

#include "DirixDeviceSettings.h"

#include "OV/Editor/ControlNames.h"
#include "OV/Editor/EditorController.h"
#include "OV/Editor/SpindraDirixModels.h"

#include <array>
#include <string>

namespace OV {

using DirixDeviceSettings::PairReport;

namespace {

constexpr const auto& kF1Properties = DirixDeviceSettings::kUnitLedAndStartModeProperties;

DirixDeviceSettings::DeviceProperties<SpindraDirixF1ModelBase::ControllerType>
f1PropertiesOf(SpindraDirixF1ModelBase& model) {
    return {model, model.getMapHandler(), kF1Properties};
}

} // namespace

void SpindraDirixF1ModelBase::selectDefaultControl() {
    selectControl(std::string(ControlNames::SpindraDirixF1::Filter1));
}

bool SpindraDirixF1ModelBase::initLinkedControls() {
    namespace Names = ControlNames::SpindraDirixF1;
    addLinkedControl(std::string(Names::DialTurn), std::string(Names::DialPush));
    return true;
}

void SpindraDirixF1ModelBase::setDeviceProperty(const PropertyRecord& property) {
    f1PropertiesOf(*this).write(property, PairReport::ToMapHandler);
}

bool SpindraDirixF1ModelBase::getDeviceProperty(PropertyRecord& property) {
    return f1PropertiesOf(*this).read(property);
}

bool SpindraDirixF1ModelBase::hasDeviceProperty(uint32_t key) const {
    return DirixDeviceSettings::findRoute(kF1Properties, key) != nullptr;
}

} // namespace OV
