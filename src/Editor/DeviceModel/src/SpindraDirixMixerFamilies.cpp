// The Spindra Dirix Z1 and Z2 mixers' models: their default controls, the Z2's encoder pushes linked to their turns,
// the Z1's three device properties and the Z2's two LED brightness setters.

#include "DirixDeviceSettings.h"

#include "OV/Editor/ControlNames.h"
#include "OV/Editor/SpindraDirixModels.h"

#include <array>
#include <string>

namespace OV {

using DirixDeviceSettings::PairReport;
using DirixDeviceSettings::PropertyRoute;
using DirixDeviceSettings::Route;

namespace {

constexpr uint32_t kMixerOffState = QHL2::makeFourCC('L', 'E', 'D', '0');
constexpr uint32_t kMixerOnState = QHL2::makeFourCC('L', 'E', 'D', '1');

constexpr std::array kZ1Properties{
    PropertyRoute{kMixerOffState, Route::Value, kMixerOffState},
    PropertyRoute{kMixerOnState, Route::Value, kMixerOnState},
    PropertyRoute{QHL2::makeFourCC('S', 't', 'M', 'M'), Route::StartMode},
};

DirixDeviceSettings::DeviceProperties<SpindraDirixZ1ModelBase::ControllerType>
z1PropertiesOf(SpindraDirixZ1ModelBase& model) {
    return {model, model.getMapHandler(), kZ1Properties};
}

namespace Z2 = ControlNames::SpindraDirixZ2;

// Each group is itself a control and holds one further control.
constexpr std::array<DirixDeviceSettings::Link, 3> kZ2Links = {{
    {Z2::LoopAC, Z2::LoopPushAC},
    {Z2::Browse, Z2::BrowsePush},
    {Z2::LoopBD, Z2::LoopPushBD},
}};

} // namespace

void SpindraDirixZ1ModelBase::selectDefaultControl() {
    selectControl(std::string(ControlNames::SpindraDirixZ1::PotiGain1));
}

bool SpindraDirixZ1ModelBase::initLinkedControls() {
    return true;
}

void SpindraDirixZ1ModelBase::setDeviceProperty(const PropertyRecord& property) {
    z1PropertiesOf(*this).write(property, PairReport::None);
}

bool SpindraDirixZ1ModelBase::getDeviceProperty(PropertyRecord& property) {
    return z1PropertiesOf(*this).read(property);
}

bool SpindraDirixZ1ModelBase::hasDeviceProperty(uint32_t key) const {
    return DirixDeviceSettings::findRoute(kZ1Properties, key) != nullptr;
}

void SpindraDirixZ2ModelBase::selectDefaultControl() {
    selectControl(std::string(Z2::Browse));
}

bool SpindraDirixZ2ModelBase::initLinkedControls() {
    DirixDeviceSettings::addLinks(*this, kZ2Links);
    return true;
}

void SpindraDirixZ2ModelBase::setOnStateBrightness(uint32_t value) {
    DirixDeviceSettings::writeDeviceValue<ControllerType>(*this, kMixerOnState, value);
}

void SpindraDirixZ2ModelBase::setOffStateBrightness(uint32_t value) {
    DirixDeviceSettings::writeDeviceValue<ControllerType>(*this, kMixerOffState, value);
}

} // namespace OV
