#include "OV/QHL2/Models/Plenara.h"

#include "OV/DeviceIds.h"

namespace OV::QHL2::Plenara::DirixMK1 {

namespace {

using namespace Interfaces;

constexpr ModelProfile kDirixMK1{.description = {289, 37, 1, 8, 0, 1, 0, 2},
                                 .productId = DeviceIds::Product::kPlenaraDirixS49MK1,
                                 .attachesThroughAgent = true,
                                 .leds = {&LEDTables::PlenaraDirixMK1, &Palettes::Plenara, 127},
                                 .screens = {1, kSettingsOnlyFormat, 0, 0},
                                 .hasUnitNumber = true};

} // namespace

Controller::Controller() : ModelProxy(kDirixMK1) {}

bool Controller::getValueUHelper(uint32_t& keys) {
    return getValueU(FourCC::Keys, keys);
}

} // namespace OV::QHL2::Plenara::DirixMK1

namespace OV::QHL2::Plenara {

namespace {

using namespace Interfaces;

constexpr ScreenLayout kSmallKeyboardScreen{1, kMonoPagesFormat, 128, 32};

constexpr ModelProfile kDirixA{.description = {21, 37, 1, 8, 2, 1, 0, 0},
                               .productId = DeviceIds::Product::kPlenaraDirixA25,
                               .attachesThroughAgent = true,
                               .leds = {&LEDTables::PlenaraDirixAM},
                               .screens = kSmallKeyboardScreen};

constexpr ModelProfile kDirixM{.description = {21, 37, 1, 8, 0, 1, 0, 2},
                               .productId = DeviceIds::Product::kPlenaraDirixM,
                               .attachesThroughAgent = true,
                               .leds = {&LEDTables::PlenaraDirixAM},
                               .screens = kSmallKeyboardScreen};

} // namespace

DirixA::Controller::Controller() : ModelProxy(kDirixA) {}

DirixM::Controller::Controller() : ModelProxy(kDirixM) {}

} // namespace OV::QHL2::Plenara
