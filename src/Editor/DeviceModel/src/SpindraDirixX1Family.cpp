// The Spindra Dirix X1 and X1 MK2 models: their default controls, the buttons linked to their encoders (and the X1
// MK2's touch strip), the controls without a resolution setting, and their four device properties.

#include "DirixDeviceSettings.h"

#include "OV/Editor/ControlNames.h"
#include "OV/Editor/SpindraDirixModels.h"

#include <array>
#include <string>

namespace OV {

using DirixDeviceSettings::Link;
using DirixDeviceSettings::PairReport;

namespace {

template <class Family>
DirixDeviceSettings::DeviceProperties<typename Family::ControllerType> unitPropertiesOf(Family& model) {
    return {model, model.getMapHandler(), DirixDeviceSettings::kUnitLedAndStartModeProperties};
}

bool isUnitProperty(uint32_t key) {
    return DirixDeviceSettings::findRoute(DirixDeviceSettings::kUnitLedAndStartModeProperties, key) != nullptr;
}

} // namespace

// ---- X1 ----

void SpindraDirixX1ModelBase::selectDefaultControl() {
    selectControl(std::string(ControlNames::SpindraDirixX1::LeftOn));
}

bool SpindraDirixX1ModelBase::initLinkedControls() {
    using namespace ControlNames::SpindraDirixX1;
    // Each encoder carries the button pressed at its place, upper row and lower row, side A left and side B right.
    static constexpr std::array<Link, 4> kLinks{{
        {LeftBrowse, BtnUpperA},
        {RightBrowse, BtnUpperB},
        {LeftSize, BtnLowerA},
        {RightSize, BtnLowerB},
    }};
    DirixDeviceSettings::addLinks(*this, kLinks);
    // The effect knobs send absolute positions only.
    for (const std::string_view knob : {LeftDW, LeftP1, LeftP2, LeftP3, RightDW, RightP1, RightP2, RightP3})
        excludedControlNames.emplace(knob);
    selectControl(std::string(LeftOn));
    return true;
}

void SpindraDirixX1ModelBase::setDeviceProperty(const PropertyRecord& property) {
    unitPropertiesOf(*this).write(property, PairReport::ToMapHandler);
}

bool SpindraDirixX1ModelBase::getDeviceProperty(PropertyRecord& property) {
    return unitPropertiesOf(*this).read(property);
}

bool SpindraDirixX1ModelBase::hasDeviceProperty(uint32_t key) const {
    return isUnitProperty(key);
}

// ---- X1 MK2 ----

void SpindraDirixX1MK2Model::selectDefaultControl() {
    selectControl(std::string(ControlNames::SpindraDirixX1MK2::ButtonFxonLeft));
}

bool SpindraDirixX1MK2Model::initLinkedControls() {
    using namespace ControlNames::SpindraDirixX1MK2;
    static constexpr std::array<Link, 4> kLinks{{
        {DialLooptLeft, ButtonLooppLeft, ButtonLooptcLeft},
        {DialBrowset, ButtonBrowsep, ButtonBrowsetc},
        {DialLooptRight, ButtonLooppRight, ButtonLooptcRight},
        {Touchstrip, ButtonTouchstrip},
    }};
    DirixDeviceSettings::addLinks(*this, kLinks);
    excludedControlNames.emplace(Touchstrip);
    return true;
}

void SpindraDirixX1MK2Model::setDeviceProperty(const PropertyRecord& property) {
    unitPropertiesOf(*this).write(property, PairReport::ToMapHandler);
}

bool SpindraDirixX1MK2Model::getDeviceProperty(PropertyRecord& property) {
    return unitPropertiesOf(*this).read(property);
}

bool SpindraDirixX1MK2Model::hasDeviceProperty(uint32_t key) const {
    return isUnitProperty(key);
}

} // namespace OV
