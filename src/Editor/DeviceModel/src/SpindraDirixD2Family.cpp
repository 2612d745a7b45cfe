// The Spindra Dirix D2 model: its default control, the controls linked to its knobs, faders, encoders and strip, its
// nine device properties and the screen brightness that its preference panel sets.

#include "DirixDeviceSettings.h"

#include "OV/Editor/ControlNames.h"
#include "OV/Editor/EditorController.h"
#include "OV/Editor/SpindraDirixModels.h"
#include "OV/QHL2/Interfaces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

namespace OV {

using DirixDeviceSettings::Link;
using DirixDeviceSettings::PairReport;
using DirixDeviceSettings::PropertyRoute;
using DirixDeviceSettings::Route;

namespace {

constexpr uint32_t kD2ScreenBrightness = QHL2::makeFourCC('D', 'i', 's', 'B');
constexpr uint32_t kD2Screen = 0;

// In the order of their codes.
constexpr std::array kD2Properties{
    PropertyRoute{kD2ScreenBrightness, Route::Screen},
    PropertyRoute{QHL2::makeFourCC('E', 'T', '0', 't'), Route::Reported, QHL2::makeFourCC('E', 'T', '0', 't')},
    PropertyRoute{QHL2::makeFourCC('F', 'T', '0', 't'), Route::Reported, QHL2::makeFourCC('F', 'T', '0', 't')},
    PropertyRoute{kUnitNumberPropertyKey, Route::UnitNumber},
    PropertyRoute{QHL2::makeFourCC('L', 'E', 'D', '0'), Route::Value, QHL2::makeFourCC('L', 'E', 'D', '0')},
    PropertyRoute{QHL2::makeFourCC('L', 'E', 'D', '1'), Route::Value, QHL2::makeFourCC('L', 'E', 'D', '1')},
    PropertyRoute{QHL2::makeFourCC('N', 'T', '0', 't'), Route::Reported, QHL2::makeFourCC('N', 'T', '0', 't')},
    PropertyRoute{QHL2::makeFourCC('P', 'T', '0', 't'), Route::Reported, QHL2::makeFourCC('P', 'T', '0', 't')},
    PropertyRoute{QHL2::makeFourCC('S', 't', 'M', 'M'), Route::StartMode},
};

DirixDeviceSettings::DeviceProperties<SpindraDirixD2ModelBase::ControllerType>
d2PropertiesOf(SpindraDirixD2ModelBase& model) {
    return {model, model.getMapHandler(), kD2Properties};
}

// The brightness: 1 plus 99 times the fraction, cut, at least 1.
constexpr float kD2ScreenSpan = 99.0f;
constexpr uint32_t kD2ScreenLowest = 1;

} // namespace

void SpindraDirixD2ModelBase::selectDefaultControl() {
    selectControl(std::string(ControlNames::SpindraDirixD2::PotiFx1));
}

bool SpindraDirixD2ModelBase::initLinkedControls() {
    using namespace ControlNames::SpindraDirixD2;
    static constexpr std::array<Link, 15> kLinks{{
        {PotiFx1, TouchFx1},
        {PotiFx2, TouchFx2},
        {PotiFx3, TouchFx3},
        {PotiFx4, TouchFx4},
        {Erp1, TouchErp1},
        {Erp2, TouchErp2},
        {Erp3, TouchErp3},
        {Erp4, TouchErp4},
        {Fader1, TouchFader1},
        {Fader2, TouchFader2},
        {Fader3, TouchFader3},
        {Fader4, TouchFader4},
        {EncoderBrowse, PushBrowse, TouchBrowse},
        {EncoderLoop, PushLoop, TouchLoop},
        {Touchstrip, TouchTouchstrip},
    }};
    DirixDeviceSettings::addLinks(*this, kLinks);
    return true;
}

void SpindraDirixD2ModelBase::setDeviceProperty(const PropertyRecord& property) {
    d2PropertiesOf(*this).write(property, PairReport::ToMapHandler);
}

bool SpindraDirixD2ModelBase::getDeviceProperty(PropertyRecord& property) {
    return d2PropertiesOf(*this).read(property);
}

bool SpindraDirixD2ModelBase::hasDeviceProperty(uint32_t key) const {
    return DirixDeviceSettings::findRoute(kD2Properties, key) != nullptr;
}

void SpindraDirixD2ModelBase::setDisplayBrightness(float fraction) {
    const float within = std::isnan(fraction) ? 0.0f : std::clamp(fraction, 0.0f, 1.0f);
    const uint32_t value = std::max(kD2ScreenLowest, kD2ScreenLowest + static_cast<uint32_t>(kD2ScreenSpan * within));
    if (const std::shared_ptr<QHL2::Controller> proxy = getControllerShared()) {
        // The outcome is not shown: the panel shows the unit's value when it refreshes.
        if (QHL2::Interfaces::LCDDisplay* screens = proxy->getLCDDisplay())
            static_cast<void>(screens->setBrightness(kD2Screen, value));
    }
    getMapHandler().onValueChangedU(kD2ScreenBrightness, value);
}

} // namespace OV
