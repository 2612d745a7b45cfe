#include "OV/QHL2/Models/Spindra.h"

#include "OV/DeviceIds.h"

namespace OV::QHL2::Spindra {

namespace {

using namespace Interfaces;
namespace Product = DeviceIds::Product;

constexpr ScreenLayout kOneColourScreen{1, kColourRunsFormat, 480, 272};
constexpr ScreenLayout kTwoColourScreens{2, kColourRunsFormat, 480, 272};

constexpr MeterLayout countMeter(uint16_t firstLED, uint8_t ledCount, uint8_t stride = 1) {
    return MeterLayout{.style = MeterStyle::Count, .firstLED = firstLED, .ledCount = ledCount, .stride = stride};
}
template <std::size_t N> constexpr MeterLayout thresholdMeter(uint16_t firstLED, const float (&thresholds)[N]) {
    return MeterLayout{.style = MeterStyle::Threshold,
                       .firstLED = firstLED,
                       .ledCount = uint8_t(N),
                       .peak = PeakLED::LastLED,
                       .thresholds = thresholds};
}
constexpr MeterLayout clippedMeter(uint16_t firstLED, uint16_t clipLED) {
    return MeterLayout{.style = MeterStyle::Threshold,
                       .firstLED = firstLED,
                       .ledCount = 4,
                       .peak = PeakLED::ClipLED,
                       .clipLED = clipLED,
                       .thresholds = MeterThresholds::kFour};
}

// --- D2 ---
constexpr uint16_t kD2Group0[] = {4, 5, 6, 7};
constexpr uint16_t kD2Group1[] = {0, 1, 2, 3};
constexpr PotGroup kD2Groups[] = {{kD2Group0}, {kD2Group1}};
constexpr MeterLayout kD2Meters[] = {countMeter(68, 25), countMeter(93, 25)};
constexpr ModelProfile kD2{.description = {122, 72, 0, 4, 8, 2, 0, 1},
                           .productId = Product::kSpindraDirixD2,
                           .leds = {&LEDTables::SpindraDirixD2, &Palettes::C, 127},
                           .screens = kOneColourScreen,
                           .meters = kD2Meters,
                           .hasUnitNumber = true,
                           .potGroups = kD2Groups};

// --- F1 ---
constexpr uint16_t kF1Group0[] = {0, 1, 2, 3};
constexpr uint16_t kF1Group1[] = {4, 5, 6, 7};
constexpr PotGroup kF1Groups[] = {{kF1Group0}, {kF1Group1}};
constexpr uint16_t kF1Digits[] = {8, 0};
constexpr ModelProfile kF1{.description = {80, 32, 0, 0, 8, 1, 0, 0},
                           .productId = Product::kSpindraDirixF1,
                           .leds = {&LEDTables::SpindraDirixF1, &Palettes::Default, 127},
                           .digits = {kF1Digits},
                           .hasUnitNumber = true,
                           .potGroups = kF1Groups};

// --- S2 MK1 ---
constexpr uint16_t kS2MK1Group0[] = {3, 2, 1, 0, 11, 10, 9, 8};
constexpr uint16_t kS2MK1Group1[] = {6, 14, 16, 15, 17, 18, 7};
constexpr uint16_t kS2MK1Group2[] = {19, 20};
constexpr uint16_t kS2MK1Group3[] = {21};
constexpr PotGroup kS2MK1Groups[] = {{kS2MK1Group0}, {kS2MK1Group1}, {kS2MK1Group2}, {kS2MK1Group3}};
constexpr MeterLayout kS2MK1Meters[] = {clippedMeter(20, 0), clippedMeter(16, 36)};
constexpr ModelProfile kS2MK1{.description = {61, 50, 0, 0, 23, 7, 0, 0},
                              .productId = Product::kSpindraDirixS2MK1,
                              .leds = {&LEDTables::SpindraDirixS2MK1, &Palettes::Default, 31},
                              .meters = kS2MK1Meters,
                              .potGroups = kS2MK1Groups};

// --- S2 MK2 ---
constexpr uint16_t kS2MK2Group0[] = {9, 10, 11, 12, 13, 14, 15, 16};
constexpr uint16_t kS2MK2Group1[] = {17, 20, 18, 21, 19, 22, 5, 4};
constexpr uint16_t kS2MK2Group2[] = {1, 7, 8, 2};
constexpr uint16_t kS2MK2Group3[] = {0};
constexpr PotGroup kS2MK2Groups[] = {{kS2MK2Group0}, {kS2MK2Group1}, {kS2MK2Group2}, {kS2MK2Group3}};
constexpr MeterLayout kS2MK2Meters[] = {thresholdMeter(0, MeterThresholds::kFive),
                                        thresholdMeter(5, MeterThresholds::kFive)};
constexpr ModelProfile kS2MK2{.description = {69, 53, 0, 0, 23, 7, 0, 0},
                              .productId = Product::kSpindraDirixS2MK2,
                              .leds = {&LEDTables::SpindraDirixS2MK2, &Palettes::D, 127},
                              .meters = kS2MK2Meters,
                              .potGroups = kS2MK2Groups};

// --- S4 MK1 ---
constexpr uint16_t kS4MK1Group0[] = {39, 38, 37, 36, 23, 22, 21, 20};
constexpr uint16_t kS4MK1Group1[] = {31, 27, 35, 19, 30, 26, 34, 18, 29, 25, 33, 17, 28, 24, 32, 16};
constexpr uint16_t kS4MK1Group2[] = {2, 1, 3, 0, 10, 9};
constexpr uint16_t kS4MK1Group3[] = {6};
constexpr PotGroup kS4MK1Groups[] = {{kS4MK1Group0}, {kS4MK1Group1}, {kS4MK1Group2}, {kS4MK1Group3}};
constexpr uint16_t kS4MK1Digits[] = {48, 56, 168, 160};
constexpr MeterLayout kS4MK1Meters[] = {
    thresholdMeter(97, MeterThresholds::kSeven), thresholdMeter(89, MeterThresholds::kSeven),
    thresholdMeter(105, MeterThresholds::kSeven), thresholdMeter(81, MeterThresholds::kSeven)};
constexpr ModelProfile kS4MK1{.description = {192, 96, 0, 0, 40, 12, 0, 0},
                              .productId = Product::kSpindraDirixS4MK1,
                              .leds = {&LEDTables::SpindraDirixS4MK1, &Palettes::Default, 31},
                              .digits = {kS4MK1Digits},
                              .meters = kS4MK1Meters,
                              .potGroups = kS4MK1Groups};

// --- S4 MK2 ---
constexpr uint16_t kS4MK2Group0[] = {28, 29, 30, 31, 32, 33, 34, 35};
constexpr uint16_t kS4MK2Group1[] = {8, 12, 16, 20, 9, 13, 17, 21, 10, 14, 18, 22, 11, 15, 19, 23};
constexpr uint16_t kS4MK2Group2[] = {24, 25, 26, 27, 1, 2};
constexpr uint16_t kS4MK2Group3[] = {0};
constexpr PotGroup kS4MK2Groups[] = {{kS4MK2Group0}, {kS4MK2Group1}, {kS4MK2Group2}, {kS4MK2Group3}};
constexpr uint16_t kS4MK2Digits[] = {140, 148, 156, 164};
constexpr MeterLayout kS4MK2Meters[] = {
    thresholdMeter(8, MeterThresholds::kSeven), thresholdMeter(16, MeterThresholds::kSeven),
    thresholdMeter(0, MeterThresholds::kSeven), thresholdMeter(24, MeterThresholds::kSeven)};
constexpr ModelProfile kS4MK2{.description = {174, 85, 0, 0, 36, 9, 0, 0},
                              .productId = Product::kSpindraDirixS4MK2,
                              .leds = {&LEDTables::SpindraDirixS4MK2, &Palettes::D, 127},
                              .digits = {kS4MK2Digits},
                              .meters = kS4MK2Meters,
                              .potGroups = kS4MK2Groups};

// --- S5 ---
constexpr uint16_t kS5Group0[] = {29, 30, 31, 32, 33, 34, 35, 36};
constexpr uint16_t kS5Group1[] = {5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                  17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28};
constexpr uint16_t kS5Group2[] = {0, 1, 2, 3};
constexpr uint16_t kS5Group3[] = {4};
constexpr PotGroup kS5Groups[] = {{kS5Group0}, {kS5Group1}, {kS5Group2}, {kS5Group3}};
constexpr MeterLayout kS5Meters[] = {thresholdMeter(238, MeterThresholds::kEleven),
                                     thresholdMeter(249, MeterThresholds::kEleven),
                                     thresholdMeter(227, MeterThresholds::kEleven),
                                     thresholdMeter(260, MeterThresholds::kEleven),
                                     countMeter(54, 25),
                                     countMeter(79, 25),
                                     countMeter(158, 25),
                                     countMeter(183, 25)};
constexpr ModelProfile kS5{.description = {281, 112, 0, 0, 39, 5, 0, 2},
                           .productId = Product::kSpindraDirixS5,
                           .leds = {&LEDTables::SpindraDirixS5, &Palettes::S5, 127},
                           .screens = kTwoColourScreens,
                           .meters = kS5Meters,
                           .potGroups = kS5Groups};

// --- S8 ---
constexpr uint16_t kS8Group0[] = {13, 14, 15, 16, 17, 18, 19, 20};
constexpr uint16_t kS8Group1[] = {21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33,
                                  34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45};
constexpr uint16_t kS8Group2[] = {0, 1, 2, 3, 4, 5, 6, 7};
constexpr uint16_t kS8Group3[] = {8, 9, 10, 11};
constexpr uint16_t kS8Group4[] = {12};
constexpr PotGroup kS8Groups[] = {{kS8Group0}, {kS8Group1}, {kS8Group2}, {kS8Group3}, {kS8Group4}};
constexpr MeterLayout kS8Meters[] = {thresholdMeter(247, MeterThresholds::kEleven),
                                     thresholdMeter(258, MeterThresholds::kEleven),
                                     thresholdMeter(236, MeterThresholds::kEleven),
                                     thresholdMeter(269, MeterThresholds::kEleven),
                                     countMeter(68, 25),
                                     countMeter(93, 25),
                                     countMeter(186, 25),
                                     countMeter(211, 25)};
constexpr ModelProfile kS8{.description = {309, 176, 0, 8, 46, 5, 0, 2},
                           .productId = Product::kSpindraDirixS8,
                           .leds = {&LEDTables::SpindraDirixS8, &Palettes::C, 127},
                           .screens = kTwoColourScreens,
                           .meters = kS8Meters,
                           .potGroups = kS8Groups};

// --- X1 MK1, X1 MK2 ---
constexpr ModelProfile kX1MK1{.description = {31, 40, 0, 0, 8, 4, 0, 0},
                              .productId = Product::kSpindraDirixX1MK1,
                              .leds = {&LEDTables::SpindraDirixX1MK1, &Palettes::Default, 127},
                              .hasUnitNumber = true};

constexpr uint16_t kX1MK2Digits[] = {51, 59, 67, 75, 83, 91};
// The two meters are the interleaved rows of the touch strip.
constexpr MeterLayout kX1MK2Meters[] = {countMeter(99, 21, 2), countMeter(100, 21, 2)};
constexpr ModelProfile kX1MK2{.description = {141, 37, 0, 0, 8, 3, 0, 1},
                              .productId = Product::kSpindraDirixX1MK2,
                              .leds = {&LEDTables::SpindraDirixX1MK2, &Palettes::X1MK2, 127},
                              .digits = {kX1MK2Digits},
                              .meters = kX1MK2Meters,
                              .hasUnitNumber = true};

// --- Z1, Z2 ---
constexpr uint16_t kZ1Group0[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
constexpr uint16_t kZ1Group1[] = {11, 12};
constexpr uint16_t kZ1Group2[] = {13};
constexpr PotGroup kZ1Groups[] = {{kZ1Group0}, {kZ1Group1}, {kZ1Group2}};
constexpr MeterLayout kZ1Meters[] = {thresholdMeter(0, MeterThresholds::kSeven),
                                     thresholdMeter(7, MeterThresholds::kSeven)};
constexpr ModelProfile kZ1{.description = {21, 5, 0, 0, 14, 0, 0, 0},
                           .productId = Product::kSpindraDirixZ1,
                           .leds = {&LEDTables::SpindraDirixZ1, &Palettes::Default, 127},
                           .meters = kZ1Meters,
                           .potGroups = kZ1Groups};

constexpr uint16_t kZ2Group0[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 25};
constexpr uint16_t kZ2Group1[] = {22, 23};
constexpr uint16_t kZ2Group2[] = {24};
constexpr PotGroup kZ2Groups[] = {{kZ2Group0}, {kZ2Group1}, {kZ2Group2}};
constexpr uint16_t kZ2Digits[] = {52, 59, 66, 73, 80, 87};
constexpr MeterLayout kZ2Meters[] = {
    thresholdMeter(95, MeterThresholds::kSeven), thresholdMeter(103, MeterThresholds::kSeven),
    thresholdMeter(111, MeterThresholds::kSeven), thresholdMeter(119, MeterThresholds::kSeven)};
constexpr ModelProfile kZ2{.description = {134, 48, 0, 0, 26, 3, 0, 0},
                           .productId = Product::kSpindraDirixZ2,
                           .leds = {&LEDTables::SpindraDirixZ2, &Palettes::Default, 127},
                           // Seven LEDs per digit for the segment bits 1-7; bit 0 has no LED.
                           .digits = {kZ2Digits, 7, 1},
                           .meters = kZ2Meters,
                           .potGroups = kZ2Groups};

} // namespace

DirixD2::Controller::Controller() : ModelProxy(kD2) {}
DirixF1::Controller::Controller() : ModelProxy(kF1) {}
DirixS2MK1::Controller::Controller() : ModelProxy(kS2MK1) {}
DirixS2MK2::Controller::Controller() : ModelProxy(kS2MK2) {}
DirixS4MK1::Controller::Controller() : ModelProxy(kS4MK1) {}
DirixS4MK2::Controller::Controller() : ModelProxy(kS4MK2) {}
DirixS5::Controller::Controller() : ModelProxy(kS5) {}
DirixS8::Controller::Controller() : ModelProxy(kS8) {}
DirixX1MK1::Controller::Controller() : ModelProxy(kX1MK1) {}
DirixX1MK2::Controller::Controller() : ModelProxy(kX1MK2) {}
DirixZ1::Controller::Controller() : ModelProxy(kZ1) {}
DirixZ2::Controller::Controller() : ModelProxy(kZ2) {}

bool DirixF1::Controller::setRGB(uint32_t index, uint8_t red, uint8_t green, uint8_t blue) {
    // The RGB pads 24-71 store blue, red, green, at the full levels given.
    constexpr uint32_t kFirst = 24;
    constexpr uint32_t kLast = 71;
    if (index < kFirst || index > kLast)
        return false;
    const uint32_t start = kFirst + 3 * ((index - kFirst) / 3);
    bool changed = setLED(start, blue);
    changed |= setLED(start + 1, red);
    changed |= setLED(start + 2, green);
    return changed;
}

bool DirixS2MK1::Controller::nextInRange(LEDInfo& info) const {
    uint32_t next = 0;
    const uint32_t index = info.index;
    if ((index >= 8 && index <= 11) || (index >= 40 && index <= 43))
        next = index + 4; // to the button's second LED
    else if ((index >= 16 && index <= 18) || (index >= 20 && index <= 22))
        next = index + 1;
    else if (index == 19)
        next = 36; // the fifth LEDs of the two five-LED chains
    else if (index == 23)
        next = 0;
    else
        return false;
    LEDInfo stepped{next};
    if (!getLEDRange(stepped))
        return false;
    info = stepped;
    return true;
}

bool DirixS4MK1::Controller::nextInRange(LEDInfo& info) const {
    // The fifth LEDs of the two five-LED chains.
    if (info.index == 139 || info.index == 143) {
        LEDInfo stepped{info.index == 139 ? 158u : 159u};
        if (!getLEDRange(stepped))
            return false;
        info = stepped;
        return true;
    }
    return ModelProxy::nextInRange(info);
}

namespace {
// The touch strip's two rows interleave: row 0 on the odd bytes 99, 101, ... 139, row 1 on 100, 102, ... 140.
constexpr uint32_t kStripFirst = 99;
constexpr uint32_t kStripLast = 140;
} // namespace

bool DirixX1MK2::Controller::nextInRange(LEDInfo& info) const {
    if (info.index < kStripFirst || info.index + 2 > kStripLast)
        return false;
    info.index += 2;
    return true;
}

bool DirixX1MK2::Controller::nextRow(LEDInfo& info) const {
    if (info.index < kStripFirst || info.index >= kStripLast || (info.index & 1) == 0)
        return false;
    info.index += 1;
    return true;
}

} // namespace OV::QHL2::Spindra
