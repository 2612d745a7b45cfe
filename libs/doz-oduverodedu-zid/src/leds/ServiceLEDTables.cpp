// The LED tables of the DJ models that only the hardware service drives: which LEDs are single, palette or meter
// LEDs, and which button lights which LED.

#include "OV/QHL2/LEDTables.h"

namespace OV::QHL2::LEDTables {

namespace {

using namespace Interfaces;

// S2 MK3: 61 LEDs, two six-LED meters.
constexpr Range kS2MK3Ranges[] = {
    leds(0, 11, kMonoLED),  leds(12, 19, kIndexedLED),
    leds(20, 26, kMonoLED), grouped(leds(27, 38, kMonoLED), kLEDChain, 6),
    leds(39, 50, kMonoLED), leds(51, 58, kIndexedLED),
    leds(59, 60, kMonoLED),
};
constexpr ElementRun kS2MK3Elements[] = {
    run(kButtonElement, 0, 19, 0),
    run(kButtonElement, 20, 25, 21),
    run(kButtonElement, 26, 47, 39),
};

// S3: 160 LEDs, two rows of eight palette LEDs, four 15-LED and two 9-LED meters.
constexpr Range kS3Ranges[] = {
    leds(0, 6, kMonoLED),
    leds(7, 10, kIndexedLED),
    leds(11, 14, kMonoLED),
    leds(15, 24, kIndexedLED),
    leds(25, 31, kMonoLED),
    leds(32, 35, kIndexedLED),
    leds(36, 39, kMonoLED),
    leds(40, 49, kIndexedLED),
    leds(50, 50, kMonoLED),
    leds(51, 54, kIndexedLED),
    leds(55, 58, kMonoLED),
    leds(59, 63, kIndexedLED),
    leds(64, 65, kMonoLED),
    grouped(leds(66, 73, kIndexedLED), kLEDMatrix, 8),
    grouped(leds(74, 81, kIndexedLED), kLEDMatrix, 8),
    grouped(leds(82, 141, kMonoLED), kLEDChain, 15),
    grouped(leds(142, 159, kMonoLED), kLEDChain, 9),
};
constexpr ElementRun kS3Elements[] = {
    run(kButtonElement, 0, 63, 0),
    one(5, 0, 66),
    one(5, 1, 74),
};

// V4 AD3: 180 LEDs; LEDs 172-179 light no control.
constexpr Range kS4MK3Ranges[] = {
    leds(0, 54, kIndexedLED),
    leds(55, 93, kMonoLED),
    grouped(leds(94, 153, kMonoLED), kLEDChain, 15),
    grouped(leds(154, 171, kMonoLED), kLEDChain, 9),
    leds(172, 179, kMonoLED),
};
constexpr ElementRun kS4MK3Elements[] = {
    one(kButtonElement, 0, 15),
    run(kButtonElement, 4, 5, 21),
    run(kButtonElement, 8, 9, 19),
    one(kButtonElement, 10, 65),
    one(kButtonElement, 11, 64),
    run(kButtonElement, 12, 15, 60),
    one(kButtonElement, 16, 86),
    one(kButtonElement, 17, 88),
    one(kButtonElement, 18, 87),
    run(kButtonElement, 19, 20, 78),
    run(kButtonElement, 21, 22, 82),
    one(kButtonElement, 23, 90),
    run(kButtonElement, 24, 27, 7, -1),
    run(kButtonElement, 28, 29, 1, -1),
    run(kButtonElement, 30, 31, 3, -1),
    one(kButtonElement, 32, 55),
    run(kButtonElement, 33, 34, 8),
    run(kButtonElement, 35, 37, 56),
    one(kButtonElement, 40, 10),
    one(kButtonElement, 41, 59),
    run(kButtonElement, 42, 43, 12),
    run(kButtonElement, 44, 46, 16),
    one(kButtonElement, 47, 14),
    one(kButtonElement, 56, 46),
    one(kButtonElement, 57, 48),
    one(kButtonElement, 58, 85),
    one(kButtonElement, 59, 77),
    one(kButtonElement, 60, 49),
    one(kButtonElement, 61, 47),
    one(kButtonElement, 62, 81),
    one(kButtonElement, 63, 89),
    one(kButtonElement, 64, 53),
    one(kButtonElement, 65, 51),
    one(kButtonElement, 69, 50),
    one(kButtonElement, 70, 52),
    one(kButtonElement, 71, 54),
    one(kButtonElement, 72, 42),
    run(kButtonElement, 73, 74, 44),
    one(kButtonElement, 75, 43),
    run(kButtonElement, 76, 79, 73),
    one(kButtonElement, 80, 38),
    run(kButtonElement, 84, 85, 71),
    one(kButtonElement, 88, 80),
    one(kButtonElement, 89, 84),
    one(kButtonElement, 90, 92),
    one(kButtonElement, 94, 93),
    one(kButtonElement, 95, 91),
    one(kButtonElement, 96, 66),
    one(kButtonElement, 97, 33),
    one(kButtonElement, 98, 32),
    run(kButtonElement, 99, 101, 67),
    run(kButtonElement, 104, 107, 30, -1),
    run(kButtonElement, 108, 109, 24, -1),
    run(kButtonElement, 110, 111, 26, -1),
    one(kButtonElement, 112, 39),
    one(kButtonElement, 113, 70),
    run(kButtonElement, 114, 116, 35),
    one(kButtonElement, 117, 31),
    run(kButtonElement, 118, 119, 40),
};

// X1 MK3: 49 LEDs.
constexpr Range kX1MK3Ranges[] = {
    leds(0, 2, kMonoLED),
    leds(3, 48, kIndexedLED),
};
constexpr ElementRun kX1MK3Elements[] = {
    one(kButtonElement, 0, 0),
    run(kButtonElement, 1, 33, 3),
};

} // namespace

constexpr auto kS2MK3Lookups = makeLookups<61>(kS2MK3Ranges, kS2MK3Elements);
constinit const Table SpindraDirixS2MK3{.ledCount = 61,
                                        .ranges = kS2MK3Ranges,
                                        .elements = kS2MK3Elements,
                                        .rangeOfLED = kS2MK3Lookups.rangeOfLED,
                                        .positionOfLED = kS2MK3Lookups.positionOfLED,
                                        .rowOfLED = kS2MK3Lookups.rowOfLED,
                                        .runOfButton = kS2MK3Lookups.runOfButton};
constexpr auto kS3Lookups = makeLookups<160>(kS3Ranges, kS3Elements);
constinit const Table SpindraDirixS3{.ledCount = 160,
                                     .ranges = kS3Ranges,
                                     .elements = kS3Elements,
                                     .rangeOfLED = kS3Lookups.rangeOfLED,
                                     .positionOfLED = kS3Lookups.positionOfLED,
                                     .rowOfLED = kS3Lookups.rowOfLED,
                                     .runOfButton = kS3Lookups.runOfButton};
constexpr auto kS4MK3Lookups = makeLookups<180>(kS4MK3Ranges, kS4MK3Elements);
constinit const Table SpindraDirixS4MK3{.ledCount = 180,
                                        .ranges = kS4MK3Ranges,
                                        .elements = kS4MK3Elements,
                                        .rangeOfLED = kS4MK3Lookups.rangeOfLED,
                                        .positionOfLED = kS4MK3Lookups.positionOfLED,
                                        .rowOfLED = kS4MK3Lookups.rowOfLED,
                                        .runOfButton = kS4MK3Lookups.runOfButton};
constexpr auto kX1MK3Lookups = makeLookups<49>(kX1MK3Ranges, kX1MK3Elements);
constinit const Table SpindraDirixX1MK3{.ledCount = 49,
                                        .ranges = kX1MK3Ranges,
                                        .elements = kX1MK3Elements,
                                        .rangeOfLED = kX1MK3Lookups.rangeOfLED,
                                        .positionOfLED = kX1MK3Lookups.positionOfLED,
                                        .rowOfLED = kX1MK3Lookups.rowOfLED,
                                        .runOfButton = kX1MK3Lookups.runOfButton};

} // namespace OV::QHL2::LEDTables
