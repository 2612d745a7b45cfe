#include "OV/QHL2/Models/Brakka.h"

#include "OV/DeviceIds.h"

namespace OV::QHL2 {

namespace {

using namespace Interfaces;
namespace Product = DeviceIds::Product;

constexpr ScreenLayout kGreyScreens{2, kGrey3In16Format, 255, 64};
constexpr ScreenLayout kRowScreens{2, kMonoRowsFormat, 256, 64};
constexpr ScreenLayout kColourScreens{2, kColourRunsFormat, 480, 272};
constexpr ScreenLayout kPageScreen{1, kMonoPagesFormat, 128, 64};
constexpr ScreenLayout kLowPageScreen{1, kMonoPagesFormat, 128, 32};

constexpr MeterLayout kStudioMeters[] = {
    {.style = MeterStyle::Count, .firstLED = 158, .ledCount = 15, .peak = PeakLED::ClipLED, .clipLED = 173},
    {.style = MeterStyle::Count, .firstLED = 174, .ledCount = 15, .peak = PeakLED::ClipLED, .clipLED = 189},
};

constexpr ModelProfile kBrakkaMK1{.description = {57, 42, 0, 11, 0, 0, 16, 0},
                                  .productId = Product::kBrakkaMK1,
                                  .leds = {&LEDTables::BrakkaMK1, &Palettes::Default, 127},
                                  .screens = kGreyScreens};
constexpr ModelProfile kBrakkaMK2{.description = {135, 48, 0, 8, 0, 1, 16, 0},
                                  .productId = Product::kBrakkaMK2,
                                  .leds = {&LEDTables::BrakkaMK2, &Palettes::B, 127},
                                  .screens = kRowScreens};
constexpr ModelProfile kBrakkaMK3{.description = {103, 80, 1, 8, 3, 1, 16, 1},
                                  .productId = Product::kBrakkaMK3,
                                  .attachesThroughAgent = true,
                                  .leds = {&LEDTables::BrakkaMK3},
                                  .screens = kColourScreens};
constexpr ModelProfile kBrakkaPlus{.description = {103, 80, 1, 8, 3, 1, 16, 1},
                                   .productId = Product::kBrakkaPlus,
                                   .attachesThroughAgent = true,
                                   .leds = {&LEDTables::BrakkaPlus},
                                   .screens = kColourScreens};
constexpr ModelProfile kBrakkaQuillMK1{.description = {60, 32, 0, 0, 0, 1, 16, 0},
                                       .productId = Product::kBrakkaQuillMK1,
                                       .leds = {&LEDTables::BrakkaQuillMK1, &Palettes::Default, 31},
                                       .screens = kPageScreen};
constexpr ModelProfile kBrakkaQuillMK2{.description = {78, 32, 0, 0, 0, 1, 16, 0},
                                       .productId = Product::kBrakkaQuillMK2,
                                       .leds = {&LEDTables::BrakkaQuillMK2, &Palettes::B, 127},
                                       .screens = kPageScreen};
constexpr ModelProfile kBrakkaQuillMK3{.description = {80, 41, 0, 0, 0, 1, 16, 1},
                                       .productId = Product::kBrakkaQuillMK3,
                                       .attachesThroughAgent = true,
                                       .leds = {&LEDTables::BrakkaQuillMK3},
                                       .screens = kLowPageScreen};
constexpr ModelProfile kBrakkaStudio{.description = {213, 96, 0, 9, 0, 1, 16, 0},
                                     .productId = Product::kBrakkaStudio,
                                     .leds = {&LEDTables::BrakkaStudio, &Palettes::Studio, 127},
                                     .screens = kColourScreens,
                                     .meters = kStudioMeters};
constexpr ModelProfile kBrakkaRove{.description = {221, 119, 0, 0, 0, 1, 0, 8},
                                   .productId = Product::kBrakkaRove,
                                   .leds = {&LEDTables::BrakkaRove, &Palettes::Default, 127},
                                   .meters = ModelMeters::kBrakkaRove,
                                   .hasUnitNumber = true};

} // namespace

BrakkaMK1::Controller::Controller() : ModelProxy(kBrakkaMK1) {}
BrakkaMK2::Controller::Controller() : ModelProxy(kBrakkaMK2) {}
BrakkaMK3::Controller::Controller() : ModelProxy(kBrakkaMK3) {}
BrakkaPlus::Controller::Controller() : ModelProxy(kBrakkaPlus) {}
BrakkaQuillMK1::Controller::Controller() : ModelProxy(kBrakkaQuillMK1) {}
BrakkaQuillMK2::Controller::Controller() : ModelProxy(kBrakkaQuillMK2) {}
BrakkaQuillMK3::Controller::Controller() : ModelProxy(kBrakkaQuillMK3) {}
BrakkaStudio::Controller::Controller() : ModelProxy(kBrakkaStudio) {}
BrakkaRove::Controller::Controller() : ModelProxy(kBrakkaRove) {}

bool BrakkaQuillMK1::Controller::nextInRange(LEDInfo& info) const {
    // The pad LEDs 44-51 continue with the second LED of their pad.
    constexpr uint16_t kSecondOfPad[] = {29, 31, 35, 34, 28, 30, 32, 33};
    if (info.groupKind == kSmallGroup && info.index >= 44 && info.index <= 51) {
        info.index = kSecondOfPad[info.index - 44];
        info.kind = kMonoLED;
        info.groupKind = kSmallGroup;
        info.groupSize = 2;
        info.position = 1;
        return true;
    }
    return ModelProxy::nextInRange(info);
}

bool BrakkaStudio::Controller::nextRow(LEDInfo& info) const {
    // The three RGB blocks of eight triples and their mono partner ranges of eight: triple t pairs with LED t.
    struct Block {
        uint32_t first;
        uint32_t last;
        uint32_t partner;
    };
    constexpr Block kBlocks[] = {{0, 23, 24}, {62, 85, 86}, {106, 129, 130}};
    for (const Block& block : kBlocks) {
        if (info.index >= block.first && info.index <= block.last) {
            LEDInfo partner{block.partner + (info.index - block.first) / 3};
            if (!getLEDRange(partner))
                return false;
            info = partner;
            return true;
        }
    }
    return ModelProxy::nextRow(info);
}

} // namespace OV::QHL2
