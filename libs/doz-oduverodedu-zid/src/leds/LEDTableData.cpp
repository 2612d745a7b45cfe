/*
 * Holds constant data that says, for each controller model, which LED bytes exist and which byte
 * belongs to which button, pad, key, knob, encoder or touch strip. Each model has a list of ranges
 * and a list of elements; makeLookups derives lookup arrays from the two, and a Table gathers
 * everything for the LEDs class, which reads it through describe and findElement. An index is a
 * byte offset, so an RGB LED takes three indices in a row. A change to one list has to stay in
 * step with the model's LED count, its second LEDs and its RGB buttons.
 */
#include "OV/QHL2/LEDTables.h"

// The LED layouts of the supported models: ranges of LED bytes, the first LED of each element, second LEDs of
// buttons and the offsets of RGB buttons.

namespace OV::QHL2::LEDTables {

namespace {

using namespace OV::QHL2::Interfaces;

// BrakkaMK1: 57 LEDs.
constexpr Range kBrakkaMK1Ranges[] = {
    leds(0, 56, kMonoLED),
};
// A run names the first element, the last element, the LED of the first one and, if it is not 1,
// the step between LEDs. The pads count down with step -1: pad 0 has LED 15, pad 1 has LED 14 and
// pad 15 has LED 0. Buttons 32-40 count up from 48 and so reach LED 56, the last one. An entry
// made with one() stands for a single element. All LEDs are single-colour here, so neighbouring
// indices are separate LEDs.
constexpr ElementRun kBrakkaMK1Elements[] = {
    run(kButtonElement, 0, 8, 16), one(kButtonElement, 9, 28),      one(kButtonElement, 10, 25),
    one(kButtonElement, 11, 24),   run(kButtonElement, 12, 13, 26), run(kButtonElement, 14, 15, 30),
    one(kButtonElement, 16, 37),   one(kButtonElement, 17, 36),     one(kButtonElement, 18, 33),
    one(kButtonElement, 19, 32),   run(kButtonElement, 20, 21, 34), run(kButtonElement, 22, 23, 38),
    one(kButtonElement, 24, 47),   one(kButtonElement, 25, 45),     one(kButtonElement, 26, 43),
    one(kButtonElement, 27, 41),   one(kButtonElement, 28, 40),     one(kButtonElement, 29, 42),
    one(kButtonElement, 30, 44),   one(kButtonElement, 31, 46),     run(kButtonElement, 32, 40, 48),
    one(kButtonElement, 41, 29),   run(kPadElement, 0, 15, 15, -1),
};

// BrakkaMK2: 135 LEDs.
constexpr Range kBrakkaMK2Ranges[] = {
    leds(0, 47, kRGBLED),
    grouped(leds(48, 95, kRGBLED), kSmallGroup, 2),
    leds(96, 134, kMonoLED),
};
// The pads use bytes 0-47 with three bytes each, hence the step of 3: pad 1 starts at 3 and pad 15
// at 45. Buttons 24-31 each own a group of two RGB LEDs, which makes six bytes, so their indices
// climb by six from 48 to 90. The entry names the first byte of the first LED; the other LED of
// button 24 starts at 51. From byte 96 on each index is a single-colour LED of its own, and the
// button runs there use the plain step of 1.
constexpr ElementRun kBrakkaMK2Elements[] = {
    run(kButtonElement, 0, 7, 112),  run(kButtonElement, 8, 15, 104),  run(kButtonElement, 16, 22, 128),
    one(kButtonElement, 23, 104),    one(kButtonElement, 24, 48),      one(kButtonElement, 25, 54),
    one(kButtonElement, 26, 60),     one(kButtonElement, 27, 66),      one(kButtonElement, 28, 72),
    one(kButtonElement, 29, 78),     one(kButtonElement, 30, 84),      one(kButtonElement, 31, 90),
    run(kButtonElement, 32, 39, 96), run(kButtonElement, 40, 47, 120), run(kPadElement, 0, 15, 0, 3),
};

// BrakkaMK3: 103 LEDs.
constexpr Range kBrakkaMK3Ranges[] = {
    leds(0, 4, kMonoLED),
    leds(5, 5, kIndexedLED),
    leds(6, 28, kMonoLED),
    leds(29, 36, kIndexedLED),
    leds(37, 57, kMonoLED),
    grouped(leds(58, 61, kIndexedLED), kSmallGroup, 4),
    grouped(leds(62, 86, kIndexedLED), kLEDChain, 25),
    leds(87, 102, kIndexedLED),
};
// Button 2 and encoder 0 both name LED 58, the start of the small group 58-61. Buttons 5, 3 and 4
// name its other members, 59, 60 and 61. LEDs 0-11 interleave two button series: buttons 48-53
// take the odd indices from 11 down to 1, buttons 56-61 the even ones from 0 up to 10. Among them
// only LED 5, button 51, is an indexed-colour LED, which is why it has a range of its own. Pads
// have indexed colours too, with one byte per LED, so they need no step. The touch strip names
// only the first of its 25 LEDs.
constexpr ElementRun kBrakkaMK3Elements[] = {
    one(kButtonElement, 2, 58),      run(kButtonElement, 3, 4, 60),   one(kButtonElement, 5, 59),
    one(kButtonElement, 6, 44),      one(kButtonElement, 7, 19),      run(kButtonElement, 8, 15, 29),
    one(kButtonElement, 16, 28),     run(kButtonElement, 17, 18, 20), one(kButtonElement, 19, 23),
    one(kButtonElement, 20, 22),     one(kButtonElement, 21, 24),     run(kButtonElement, 24, 27, 46),
    one(kButtonElement, 28, 45),     run(kButtonElement, 29, 31, 50), run(kButtonElement, 33, 37, 53),
    run(kButtonElement, 38, 40, 25), run(kButtonElement, 41, 47, 37), one(kButtonElement, 48, 11),
    one(kButtonElement, 49, 9),      one(kButtonElement, 50, 7),      one(kButtonElement, 51, 5),
    one(kButtonElement, 52, 3),      one(kButtonElement, 53, 1),      one(kButtonElement, 56, 0),
    one(kButtonElement, 57, 2),      one(kButtonElement, 58, 4),      one(kButtonElement, 59, 6),
    one(kButtonElement, 60, 8),      one(kButtonElement, 61, 10),     run(kButtonElement, 64, 70, 12),
    one(kEncoderElement, 0, 58),     run(kPadElement, 0, 15, 87),     one(kTouchStripElement, 0, 62),
};

// BrakkaQuillMK1: 60 LEDs.
constexpr Range kBrakkaQuillMK1Ranges[] = {
    leds(0, 27, kMonoLED),  positions(grouped(leds(28, 35, kMonoLED), kSmallGroup, 2), {1, 1, 1, 1, 1, 1, 1, 1}),
    leds(36, 43, kMonoLED), positions(grouped(leds(44, 51, kMonoLED), kSmallGroup, 2), {0, 0, 0, 0, 0, 0, 0, 0}),
    leds(52, 59, kMonoLED),
};
// Both pad runs count down: pads 0-7 have LEDs 51-44 and pads 8-15 have LEDs 27-20. LEDs 44-51 are
// position 0 of their pairs and LEDs 28-35 position 1. As each of these ranges holds just one half
// of the pairs, the ranges spell the positions out instead of having them counted from the range
// start. An element names the first LED of its group, so 44-51 appear here and 28-35 do not. LEDs
// 52-59 are named by no element either.
constexpr ElementRun kBrakkaQuillMK1Elements[] = {
    one(kButtonElement, 0, 11),      one(kButtonElement, 1, 7),       run(kButtonElement, 2, 3, 9),
    one(kButtonElement, 4, 6),       one(kButtonElement, 5, 5),       one(kButtonElement, 6, 4),
    one(kButtonElement, 7, 0),       one(kButtonElement, 12, 1),      one(kButtonElement, 13, 8),
    run(kButtonElement, 14, 15, 2),  one(kButtonElement, 16, 43),     one(kButtonElement, 17, 42),
    one(kButtonElement, 18, 41),     one(kButtonElement, 19, 40),     run(kButtonElement, 20, 23, 36),
    one(kButtonElement, 24, 19),     one(kButtonElement, 25, 18),     one(kButtonElement, 26, 17),
    one(kButtonElement, 27, 16),     run(kButtonElement, 28, 31, 12), run(kPadElement, 0, 7, 51, -1),
    run(kPadElement, 8, 15, 27, -1),
};

// BrakkaQuillMK2: 78 LEDs.
constexpr Range kBrakkaQuillMK2Ranges[] = {
    leds(0, 7, kMonoLED),
    leds(8, 10, kRGBLED),
    leds(11, 29, kMonoLED),
    leds(30, 77, kRGBLED),
};
// Indices fall as button numbers rise: buttons 0-7 have LEDs 21-14, buttons 16-23 have 7-0 and
// buttons 24-31 have 29-22. From button 14 to button 15 the index drops from 11 to 8, because 8-10
// are the three bytes of one RGB LED; 9 and 10 must not be given to another button. The pads start
// at 30 and need three bytes each, so pad 15 takes 75-77 and ends the table.
constexpr ElementRun kBrakkaQuillMK2Elements[] = {
    one(kButtonElement, 0, 21),  one(kButtonElement, 1, 20),     one(kButtonElement, 2, 19),
    one(kButtonElement, 3, 18),  one(kButtonElement, 4, 17),     one(kButtonElement, 5, 16),
    one(kButtonElement, 6, 15),  one(kButtonElement, 7, 14),     one(kButtonElement, 12, 13),
    one(kButtonElement, 13, 12), one(kButtonElement, 14, 11),    one(kButtonElement, 15, 8),
    one(kButtonElement, 16, 7),  one(kButtonElement, 17, 6),     one(kButtonElement, 18, 5),
    one(kButtonElement, 19, 4),  one(kButtonElement, 20, 3),     one(kButtonElement, 21, 2),
    one(kButtonElement, 22, 1),  one(kButtonElement, 23, 0),     one(kButtonElement, 24, 29),
    one(kButtonElement, 25, 28), one(kButtonElement, 26, 27),    one(kButtonElement, 27, 26),
    one(kButtonElement, 28, 25), one(kButtonElement, 29, 24),    one(kButtonElement, 30, 23),
    one(kButtonElement, 31, 22), run(kPadElement, 0, 15, 30, 3),
};

// BrakkaQuillMK3: 80 LEDs.
constexpr Range kBrakkaQuillMK3Ranges[] = {
    leds(0, 38, kMonoLED),
    leds(39, 54, kIndexedLED),
    grouped(leds(55, 79, kIndexedLED), kLEDChain, 25),
};
// Button number and LED index are the same here, so one run serves all 39 buttons. The pads follow
// at 39 with one byte per indexed-colour LED, which puts pad 15 at 54, and the touch strip's chain
// of 25 LEDs fills 55-79. Adding a button LED in front would shift the start of both the pads and
// the strip.
constexpr ElementRun kBrakkaQuillMK3Elements[] = {
    run(kButtonElement, 0, 38, 0),
    run(kPadElement, 0, 15, 39),
    one(kTouchStripElement, 0, 55),
};

// BrakkaStudio: 213 LEDs.
constexpr Range kBrakkaStudioRanges[] = {
    positions(grouped(leds(0, 23, kRGBLED), kSmallGroup, 2), {0, 0, 0, 0, 0, 0, 0, 0}),
    positions(grouped(leds(24, 31, kMonoLED), kSmallGroup, 2), {1, 1, 1, 1, 1, 1, 1, 1}),
    leds(32, 61, kMonoLED),
    positions(grouped(leds(62, 85, kRGBLED), kSmallGroup, 2), {0, 0, 0, 0, 0, 0, 0, 0}),
    positions(grouped(leds(86, 93, kMonoLED), kSmallGroup, 2), {1, 1, 1, 1, 1, 1, 1, 1}),
    leds(94, 105, kMonoLED),
    positions(grouped(leds(106, 129, kRGBLED), kSmallGroup, 2), {0, 0, 0, 0, 0, 0, 0, 0}),
    positions(grouped(leds(130, 137, kMonoLED), kSmallGroup, 2), {1, 1, 1, 1, 1, 1, 1, 1}),
    leds(138, 157, kMonoLED),
    grouped(leds(158, 189, kMonoLED), kLEDChain, 16),
    leds(191, 197, kMonoLED),
    grouped(leds(198, 212, kMonoLED), kLEDMatrix, 15),
};
// The pads lie in blocks of four whose order is reversed: pads 0-3 start at 74, pads 4-7 at 62,
// pads 8-11 at 12 and pads 12-15 at 0, three bytes apart within a block. Each of these RGB LEDs is
// position 0 of a pair whose position 1 is a single-colour LED in a later range, 24-31 or 86-93.
// Buttons 16-23 are built the same way from 106-129 and 130-137, in mixed order. No element names
// a position 1 LED. Encoder 0 names 198, the start of a matrix of 15. Byte 190 lies in no range.
constexpr ElementRun kBrakkaStudioElements[] = {
    one(kButtonElement, 0, 41),    one(kButtonElement, 1, 43),     one(kButtonElement, 2, 45),
    one(kButtonElement, 3, 47),    one(kButtonElement, 4, 46),     one(kButtonElement, 5, 44),
    one(kButtonElement, 6, 42),    one(kButtonElement, 7, 40),     run(kButtonElement, 8, 11, 138),
    one(kButtonElement, 12, 49),   one(kButtonElement, 13, 48),    one(kButtonElement, 16, 106),
    one(kButtonElement, 17, 118),  one(kButtonElement, 18, 121),   one(kButtonElement, 19, 109),
    one(kButtonElement, 20, 112),  one(kButtonElement, 21, 124),   one(kButtonElement, 22, 127),
    one(kButtonElement, 23, 115),  one(kButtonElement, 24, 144),   run(kButtonElement, 25, 26, 148),
    one(kButtonElement, 27, 145),  one(kButtonElement, 28, 142),   run(kButtonElement, 29, 30, 146),
    one(kButtonElement, 31, 143),  one(kButtonElement, 32, 153),   one(kButtonElement, 33, 152),
    one(kButtonElement, 34, 151),  one(kButtonElement, 35, 150),   one(kButtonElement, 36, 157),
    one(kButtonElement, 37, 156),  one(kButtonElement, 38, 155),   one(kButtonElement, 39, 154),
    one(kButtonElement, 40, 95),   one(kButtonElement, 41, 99),    one(kButtonElement, 42, 98),
    one(kButtonElement, 43, 94),   one(kButtonElement, 44, 97),    one(kButtonElement, 45, 101),
    one(kButtonElement, 46, 100),  one(kButtonElement, 47, 96),    one(kButtonElement, 52, 105),
    one(kButtonElement, 53, 104),  one(kButtonElement, 54, 103),   one(kButtonElement, 55, 102),
    one(kButtonElement, 64, 32),   one(kButtonElement, 65, 35),    one(kButtonElement, 66, 37),
    one(kButtonElement, 67, 39),   one(kButtonElement, 68, 38),    one(kButtonElement, 69, 36),
    one(kButtonElement, 70, 34),   one(kButtonElement, 71, 33),    run(kButtonElement, 72, 75, 54),
    one(kButtonElement, 76, 61),   one(kButtonElement, 77, 60),    one(kButtonElement, 78, 59),
    one(kButtonElement, 79, 58),   one(kEncoderElement, 0, 198),   run(kPadElement, 0, 3, 74, 3),
    run(kPadElement, 4, 7, 62, 3), run(kPadElement, 8, 11, 12, 3), run(kPadElement, 12, 15, 0, 3),
};

// BrakkaRove: 221 LEDs.
constexpr Range kBrakkaRoveRanges[] = {
    leds(0, 36, kMonoLED),
    grouped(leds(37, 52, kMonoLED), kLEDChain, 8),
    leds(53, 132, kIndexedLED),
    grouped(leds(133, 220, kIndexedLED), kLEDChain, 11),
};
// The indexed-colour LEDs 53-132 serve two runs, buttons 1-8 and buttons 18-89, 80 LEDs in all.
// The other buttons have single-colour LEDs below 37; LEDs 13 and 15 belong to no button, which is
// why button 93 stands between two runs. The strips step by 11 because each owns a chain of 11
// LEDs: strip 0 starts at 133 and strip 7 at 133 + 7 * 11 = 210, ending at 220. The step and the
// chain length in the ranges have to change together.
constexpr ElementRun kBrakkaRoveElements[] = {
    one(kButtonElement, 0, 0),        run(kButtonElement, 1, 8, 53),          run(kButtonElement, 9, 17, 1),
    run(kButtonElement, 18, 89, 61),  run(kButtonElement, 90, 92, 10),        one(kButtonElement, 93, 14),
    run(kButtonElement, 94, 114, 16), run(kTouchStripElement, 0, 7, 133, 11),
};

// DirixMK1: 289 LEDs.
constexpr Range kPlenaraDirixMK1Ranges[] = {
    leds(0, 20, kMonoLED),
    grouped(leds(21, 24, kMonoLED), kSmallGroup, 2),
    leds(25, 288, kRGBLED),
};
// The 88 keys fill bytes 25-288 with one RGB LED each: key k starts at 25 + 3 * k, so key 87 takes
// 286-288. Since the keys start at 25, the colour component of a byte follows from its distance to
// 25 and not from the index itself. Buttons 6 and 7 name 21 and 23, the first LEDs of their pairs;
// the partners are in the list of second LEDs. Button 0 has no entry.
constexpr ElementRun kPlenaraDirixMK1Elements[] = {
    one(kButtonElement, 1, 12),     one(kButtonElement, 2, 17),      one(kButtonElement, 3, 14),
    one(kButtonElement, 4, 11),     one(kButtonElement, 5, 13),      one(kButtonElement, 6, 21),
    one(kButtonElement, 7, 23),     one(kButtonElement, 8, 8),       one(kButtonElement, 9, 7),
    one(kButtonElement, 10, 6),     one(kButtonElement, 11, 20),     one(kButtonElement, 12, 19),
    one(kButtonElement, 13, 18),    run(kButtonElement, 14, 15, 15), run(kButtonElement, 16, 19, 0),
    one(kButtonElement, 20, 10),    one(kButtonElement, 21, 9),      run(kButtonElement, 22, 23, 4),
    run(kKeyElement, 0, 87, 25, 3),
};
// Entries are a button and its second LED. Button 6 owns LEDs 21 and 22 and button 7 owns 23 and
// 24; the lower one of each pair comes from the element list. If the range 21-24 moves, both lists
// have to move with it.
constexpr ButtonLED kPlenaraDirixMK1SecondLEDs[] = {{6, 22}, {7, 24}};

// Dirix A and M: 21 single-colour LEDs, one per button 0-20.
constexpr Range kPlenaraDirixAMRanges[] = {leds(0, 20, kMonoLED)};
constexpr ElementRun kPlenaraDirixAMElements[] = {run(kButtonElement, 0, 20, 0)};

// DirixD2: 122 LEDs.
constexpr Range kSpindraDirixD2Ranges[] = {
    leds(0, 23, kRGBLED),
    leds(24, 43, kMonoLED),
    grouped(leds(44, 51, kMonoLED), kSmallGroup, 2),
    leds(52, 52, kMonoLED),
    grouped(leds(53, 54, kMonoLED), kSmallGroup, 2),
    leds(55, 55, kMonoLED),
    grouped(leds(56, 57, kMonoLED), kSmallGroup, 2),
    leds(58, 59, kMonoLED),
    grouped(leds(60, 67, kMonoLED), kLEDMatrix, 4, 2),
    grouped(leds(68, 117, kMonoLED), kLEDChain, 25, 2),
    leds(118, 121, kMonoLED),
};
// The RGB buttons share bytes 0-23, but their numbers are spread out: 43 is at 0, 40 at 3, 32 at 6
// and 41 at 21. Buttons with two LEDs, such as 48 with LED 50, name the lower one. Encoder 0 names
// the first of eight matrix LEDs, 60-67, in two rows of four, and the touch strip the first of 50
// LEDs, 68-117, in two rows of 25. Some button numbers, such as 1-3 and 15, have no entry. The
// runs do not have to be sorted by LED.
constexpr ElementRun kSpindraDirixD2Elements[] = {
    one(kButtonElement, 0, 31),     one(kButtonElement, 4, 30),       one(kButtonElement, 5, 29),
    run(kButtonElement, 6, 7, 24),  one(kButtonElement, 8, 28),       one(kButtonElement, 9, 27),
    one(kButtonElement, 10, 26),    run(kButtonElement, 11, 14, 33),  one(kButtonElement, 16, 39),
    one(kButtonElement, 17, 43),    one(kButtonElement, 18, 42),      one(kButtonElement, 19, 41),
    one(kButtonElement, 20, 40),    one(kButtonElement, 21, 38),      one(kButtonElement, 22, 32),
    one(kButtonElement, 23, 37),    run(kButtonElement, 24, 27, 118), one(kButtonElement, 32, 6),
    one(kButtonElement, 33, 9),     one(kButtonElement, 40, 3),       one(kButtonElement, 41, 21),
    one(kButtonElement, 42, 53),    one(kButtonElement, 43, 0),       one(kButtonElement, 44, 52),
    one(kButtonElement, 45, 12),    one(kButtonElement, 46, 15),      one(kButtonElement, 47, 18),
    one(kButtonElement, 48, 50),    one(kButtonElement, 49, 48),      one(kButtonElement, 50, 46),
    one(kButtonElement, 51, 44),    one(kButtonElement, 52, 59),      one(kButtonElement, 53, 58),
    one(kButtonElement, 54, 56),    one(kButtonElement, 55, 55),      one(kEncoderElement, 0, 60),
    one(kTouchStripElement, 0, 68),
};
// The second LED directly follows the first: button 42 has 53 in the element list and 54 here,
// button 51 has 44 and 45. The entry {49, 49} is no self-reference: it gives button 49 the LED 49,
// next to its first LED 48.
constexpr ButtonLED kSpindraDirixD2SecondLEDs[] = {{42, 54}, {48, 51}, {49, 49}, {50, 47}, {51, 45}, {54, 57}};

// DirixF1: 80 LEDs.
constexpr Range kSpindraDirixF1Ranges[] = {
    grouped(leds(0, 15, kMonoLED), kDigitLEDs, 8, 2),
    leds(16, 23, kMonoLED),
    leds(24, 71, kRGBLED),
    grouped(leds(72, 79, kMonoLED), kSmallGroup, 2),
};
// Buttons 0-15 are RGB and count down in two blocks of eight: buttons 0-7 start at 45 and fall by
// three to 24, buttons 8-15 start at 69 and fall to 48. So the lower button numbers have the lower
// block, yet within a block the highest number comes first. Buttons 28-31 name the first LEDs of
// the pairs in 72-79. The 16 digit LEDs at 0-15, eight to a digit, are named by no element and can
// only be found through their range.
constexpr ElementRun kSpindraDirixF1Elements[] = {
    one(kButtonElement, 0, 45),  one(kButtonElement, 1, 42),      one(kButtonElement, 2, 39),
    one(kButtonElement, 3, 36),  one(kButtonElement, 4, 33),      one(kButtonElement, 5, 30),
    one(kButtonElement, 6, 27),  one(kButtonElement, 7, 24),      one(kButtonElement, 8, 69),
    one(kButtonElement, 9, 66),  one(kButtonElement, 10, 63),     one(kButtonElement, 11, 60),
    one(kButtonElement, 12, 57), one(kButtonElement, 13, 54),     one(kButtonElement, 14, 51),
    one(kButtonElement, 15, 48), run(kButtonElement, 19, 23, 16), run(kButtonElement, 25, 27, 21),
    one(kButtonElement, 28, 72), one(kButtonElement, 29, 74),     one(kButtonElement, 30, 76),
    one(kButtonElement, 31, 78),
};
// The pairs alternate: the even LEDs 72-78 stand in the element list and the odd ones 73-79 here.
// Button 28 therefore has 72 and 73, button 31 has 78 and 79.
constexpr ButtonLED kSpindraDirixF1SecondLEDs[] = {{28, 73}, {29, 75}, {30, 77}, {31, 79}};

// DirixS2MK1: 61 LEDs.
constexpr Range kSpindraDirixS2MK1Ranges[] = {
    positions(grouped(leds(0, 0, kMonoLED), kLEDChain, 5), {4}),
    leds(1, 7, kMonoLED),
    positions(grouped(leds(8, 15, kMonoLED), kSmallGroup, 2), {0, 0, 0, 0, 1, 1, 1, 1}),
    positions(grouped(leds(16, 23, kMonoLED), kLEDChain, 5), {0, 1, 2, 3, 0, 1, 2, 3}),
    leds(24, 35, kMonoLED),
    positions(grouped(leds(36, 36, kMonoLED), kLEDChain, 5), {4}),
    leds(37, 39, kMonoLED),
    positions(grouped(leds(40, 47, kMonoLED), kSmallGroup, 2), {0, 0, 0, 0, 1, 1, 1, 1}),
    leds(48, 60, kMonoLED),
};
// Neither of the two chains of five lies in one piece. LEDs 16-19 and 20-23 are positions 0-3 of
// each, and the fifth LEDs are 0 and 36, in one-LED ranges with position 4. Knob 20 names 16 and
// knob 19 names 20, their position 0. The pairs are split as well: 8-11 and 40-43 are first LEDs,
// 12-15 and 44-47 the second ones. That lets buttons 24-27 and 32-35 be runs with a step of 1,
// although each of these buttons has two LEDs.
constexpr ElementRun kSpindraDirixS2MK1Elements[] = {
    run(kButtonElement, 0, 3, 24),   one(kButtonElement, 4, 5),       one(kButtonElement, 5, 4),
    one(kButtonElement, 6, 1),       one(kButtonElement, 7, 31),      run(kButtonElement, 8, 9, 59),
    run(kButtonElement, 10, 11, 57), run(kButtonElement, 12, 15, 53), run(kButtonElement, 16, 17, 51),
    run(kButtonElement, 18, 19, 29), one(kButtonElement, 20, 37),     run(kButtonElement, 21, 22, 32),
    one(kButtonElement, 23, 28),     run(kButtonElement, 24, 27, 40), one(kButtonElement, 28, 34),
    one(kButtonElement, 29, 38),     one(kButtonElement, 30, 35),     one(kButtonElement, 31, 39),
    run(kButtonElement, 32, 35, 8),  one(kButtonElement, 36, 2),      one(kButtonElement, 37, 6),
    one(kButtonElement, 38, 3),      one(kButtonElement, 39, 7),      one(kKnobElement, 19, 20),
    one(kKnobElement, 20, 16),
};
// First and second LED are four apart: button 24 has 40 and 44, button 35 has 11 and 15. Adding
// one to the first LED, which would do for DirixF1, leads here to the LED of the next button, for
// instance from 40 to 41, which is button 25.
constexpr ButtonLED kSpindraDirixS2MK1SecondLEDs[] = {{24, 44}, {25, 45}, {26, 46}, {27, 47},
                                                      {32, 12}, {33, 13}, {34, 14}, {35, 15}};

// DirixS2MK2: 69 LEDs.
constexpr Range kSpindraDirixS2MK2Ranges[] = {
    grouped(leds(0, 9, kMonoLED), kLEDChain, 5),
    leds(10, 36, kMonoLED),
    leds(37, 60, kRGBLED),
    leds(61, 68, kMonoLED),
};
// Buttons 4-7 and 20-23 are RGB and fall in steps of three, 58 to 49 and 46 to 37, together
// filling bytes 37-60. Knobs 7 and 8 start the two chains of five in 0-9; unlike in DirixS2MK1
// each chain lies in one piece, so a single range covers both. Buttons 0-3 and 16-19 take the last
// eight single-colour LEDs from 68 down to 61. Buttons 8-11, 32, 33, 38 and 39 have no entry.
constexpr ElementRun kSpindraDirixS2MK2Elements[] = {
    one(kButtonElement, 0, 68),      one(kButtonElement, 1, 67),      one(kButtonElement, 2, 66),
    one(kButtonElement, 3, 65),      one(kButtonElement, 4, 58),      one(kButtonElement, 5, 55),
    one(kButtonElement, 6, 52),      one(kButtonElement, 7, 49),      one(kButtonElement, 12, 30),
    one(kButtonElement, 13, 36),     run(kButtonElement, 14, 15, 34), one(kButtonElement, 16, 64),
    one(kButtonElement, 17, 63),     one(kButtonElement, 18, 62),     one(kButtonElement, 19, 61),
    one(kButtonElement, 20, 46),     one(kButtonElement, 21, 43),     one(kButtonElement, 22, 40),
    one(kButtonElement, 23, 37),     one(kButtonElement, 24, 23),     one(kButtonElement, 25, 22),
    one(kButtonElement, 26, 25),     one(kButtonElement, 27, 24),     one(kButtonElement, 28, 26),
    run(kButtonElement, 29, 31, 31), one(kButtonElement, 34, 18),     one(kButtonElement, 35, 21),
    one(kButtonElement, 36, 20),     one(kButtonElement, 37, 19),     one(kButtonElement, 40, 17),
    one(kButtonElement, 41, 16),     one(kButtonElement, 42, 15),     one(kButtonElement, 43, 14),
    one(kButtonElement, 44, 10),     one(kButtonElement, 45, 13),     one(kButtonElement, 46, 12),
    one(kButtonElement, 47, 11),     one(kKnobElement, 7, 0),         one(kKnobElement, 8, 5),
};
// These indices are not separate LEDs but the middle bytes of RGB LEDs: button 4 starts at 58 in
// the element list, its bytes are 58-60, and 59 is listed here. The same holds for the other seven
// buttons, so an entry is the button's first LED plus one. No range in 37-60 is a small group, in
// contrast to the models whose second LEDs are real partners.
constexpr ButtonLED kSpindraDirixS2MK2SecondLEDs[] = {{4, 59},  {5, 56},  {6, 53},  {7, 50},
                                                      {20, 47}, {21, 44}, {22, 41}, {23, 38}};

// DirixS4MK1: 192 LEDs.
constexpr Range kSpindraDirixS4MK1Ranges[] = {
    leds(0, 7, kMonoLED),
    leds(10, 15, kMonoLED),
    grouped(leds(16, 23, kMonoLED), kSmallGroup, 2),
    leds(24, 39, kMonoLED),
    leds(44, 47, kMonoLED),
    rowRule(grouped(leds(48, 63, kMonoLED), kDigitLEDs, 8, 2), RowRule::PairsInBlock),
    leds(64, 71, kMonoLED),
    grouped(leds(72, 79, kMonoLED), kSmallGroup, 2),
    grouped(leds(81, 87, kMonoLED), kLEDChain, 7),
    grouped(leds(89, 95, kMonoLED), kLEDChain, 7),
    grouped(leds(97, 103, kMonoLED), kLEDChain, 7),
    grouped(leds(105, 111, kMonoLED), kLEDChain, 7),
    leds(112, 127, kMonoLED),
    leds(129, 133, kMonoLED),
    positions(grouped(leds(136, 143, kMonoLED), kLEDChain, 5), {0, 1, 2, 3, 0, 1, 2, 3}),
    leds(144, 151, kMonoLED),
    leds(153, 157, kMonoLED),
    positions(grouped(leds(158, 159, kMonoLED), kLEDChain, 5), {4, 4}),
    rowRule(grouped(leds(160, 175, kMonoLED), kDigitLEDs, 8, 2), RowRule::PairsInBlock),
    leds(180, 191, kMonoLED),
};
// Indices are byte positions in the message that LEDs::sendUpdate fills, so those without an LED,
// such as 8-9, 40-43 and 80, are left out of the ranges but must not be closed up. The knobs step
// by 8 although their chains have seven LEDs: knob 0 takes 81-87, 88 is in no range, and knob 1
// starts at 89. The two chains of five in 136-143 have their fifth LEDs at 158 and 159, with
// position 4. No element names these chains or the digit LEDs in 48-63 and 160-175.
constexpr ElementRun kSpindraDirixS4MK1Elements[] = {
    one(kButtonElement, 0, 22),       one(kButtonElement, 1, 24),     one(kButtonElement, 2, 20),
    one(kButtonElement, 3, 27),       one(kButtonElement, 4, 18),     one(kButtonElement, 5, 26),
    one(kButtonElement, 6, 16),       one(kButtonElement, 7, 25),     one(kButtonElement, 8, 36),
    one(kButtonElement, 9, 31),       one(kButtonElement, 10, 47),    one(kButtonElement, 11, 30),
    one(kButtonElement, 12, 46),      one(kButtonElement, 13, 29),    one(kButtonElement, 14, 44),
    one(kButtonElement, 15, 28),      one(kButtonElement, 16, 33),    one(kButtonElement, 17, 32),
    one(kButtonElement, 24, 119),     one(kButtonElement, 25, 118),   one(kButtonElement, 26, 127),
    one(kButtonElement, 27, 126),     one(kButtonElement, 28, 121),   one(kButtonElement, 29, 113),
    one(kButtonElement, 30, 112),     one(kButtonElement, 31, 120),   one(kButtonElement, 32, 117),
    one(kButtonElement, 33, 116),     one(kButtonElement, 34, 125),   one(kButtonElement, 35, 124),
    one(kButtonElement, 40, 185),     one(kButtonElement, 41, 184),   one(kButtonElement, 48, 188),
    one(kButtonElement, 49, 71),      one(kButtonElement, 50, 183),   one(kButtonElement, 51, 70),
    one(kButtonElement, 52, 182),     one(kButtonElement, 53, 69),    one(kButtonElement, 54, 180),
    one(kButtonElement, 55, 68),      one(kButtonElement, 56, 78),    one(kButtonElement, 57, 64),
    one(kButtonElement, 58, 76),      one(kButtonElement, 59, 67),    one(kButtonElement, 60, 74),
    one(kButtonElement, 61, 66),      one(kButtonElement, 62, 72),    one(kButtonElement, 63, 65),
    run(kButtonElement, 65, 69, 153), one(kButtonElement, 72, 151),   one(kButtonElement, 73, 150),
    one(kButtonElement, 74, 149),     one(kButtonElement, 75, 148),   one(kButtonElement, 76, 147),
    one(kButtonElement, 77, 146),     one(kButtonElement, 78, 145),   one(kButtonElement, 79, 144),
    run(kButtonElement, 89, 93, 129), run(kKnobElement, 0, 3, 81, 8),
};
// Each entry is the upper LED of a pair whose lower LED is in the element list: button 0 has 22
// there and 23 here, button 62 has 72 and 73. Only this model's table combines its list with
// SecondLEDRule::ListedIsFirst, so entries cannot be carried over to another model without looking
// at the rule as well.
constexpr ButtonLED kSpindraDirixS4MK1SecondLEDs[] = {{0, 23},  {2, 21},  {4, 19},  {6, 17},
                                                      {56, 79}, {58, 77}, {60, 75}, {62, 73}};

// DirixS4MK2: 174 LEDs.
constexpr Range kSpindraDirixS4MK2Ranges[] = {
    grouped(leds(0, 6, kMonoLED), kLEDChain, 7),
    leds(7, 7, kMonoLED),
    grouped(leds(8, 14, kMonoLED), kLEDChain, 7),
    leds(15, 15, kMonoLED),
    grouped(leds(16, 22, kMonoLED), kLEDChain, 7),
    leds(23, 23, kMonoLED),
    grouped(leds(24, 30, kMonoLED), kLEDChain, 7),
    leds(31, 51, kMonoLED),
    leds(52, 75, kRGBLED),
    leds(76, 139, kMonoLED),
    rowRule(grouped(leds(140, 171, kMonoLED), kDigitLEDs, 8, 2), RowRule::AlternateFours),
    leds(172, 173, kMonoLED),
};
// The knob chains start at 8, 16, 0 and 24 for knobs 24, 25, 26 and 27; only the first two are in
// order, so only they form a run. The step of 8 is a chain of seven plus one index, but here that
// index (7, 15, 23 or 31) is a single-colour LED and not a gap. The digits in 140-171 take 32
// LEDs, two blocks of two rows of eight, and carry a row rule of their own. Buttons 56-63 fall
// from 129 to 122 and buttons 72-79 from 121 to 114. Buttons 0-7 have no entry.
constexpr ElementRun kSpindraDirixS4MK2Elements[] = {
    one(kButtonElement, 8, 50),       run(kButtonElement, 9, 11, 46),   run(kButtonElement, 12, 13, 134),
    run(kButtonElement, 14, 15, 138), one(kButtonElement, 16, 111),     one(kButtonElement, 17, 110),
    run(kButtonElement, 18, 19, 94),  one(kButtonElement, 20, 87),      one(kButtonElement, 21, 86),
    one(kButtonElement, 22, 85),      one(kButtonElement, 23, 84),      one(kButtonElement, 24, 91),
    one(kButtonElement, 25, 90),      one(kButtonElement, 26, 89),      one(kButtonElement, 27, 88),
    one(kButtonElement, 28, 73),      one(kButtonElement, 29, 70),      one(kButtonElement, 30, 67),
    one(kButtonElement, 31, 64),      one(kButtonElement, 32, 83),      one(kButtonElement, 33, 82),
    one(kButtonElement, 34, 81),      one(kButtonElement, 35, 80),      one(kButtonElement, 36, 61),
    one(kButtonElement, 37, 58),      one(kButtonElement, 38, 55),      one(kButtonElement, 39, 52),
    one(kButtonElement, 40, 109),     one(kButtonElement, 41, 108),     run(kButtonElement, 42, 43, 92),
    one(kButtonElement, 44, 79),      one(kButtonElement, 45, 78),      one(kButtonElement, 46, 77),
    one(kButtonElement, 47, 76),      run(kButtonElement, 48, 49, 112), one(kButtonElement, 50, 51),
    one(kButtonElement, 51, 49),      one(kButtonElement, 52, 133),     one(kButtonElement, 53, 132),
    one(kButtonElement, 54, 137),     one(kButtonElement, 55, 136),     one(kButtonElement, 56, 129),
    one(kButtonElement, 57, 128),     one(kButtonElement, 58, 127),     one(kButtonElement, 59, 126),
    one(kButtonElement, 60, 125),     one(kButtonElement, 61, 124),     one(kButtonElement, 62, 123),
    one(kButtonElement, 63, 122),     one(kButtonElement, 66, 131),     one(kButtonElement, 67, 130),
    one(kButtonElement, 72, 121),     one(kButtonElement, 73, 120),     one(kButtonElement, 74, 119),
    one(kButtonElement, 75, 118),     one(kButtonElement, 76, 117),     one(kButtonElement, 77, 116),
    one(kButtonElement, 78, 115),     one(kButtonElement, 79, 114),     run(kKnobElement, 24, 25, 8, 8),
    one(kKnobElement, 26, 0),         one(kKnobElement, 27, 24),
};

// DirixS5: 281 LEDs.
constexpr Range kSpindraDirixS5Ranges[] = {
    leds(0, 23, kRGBLED),
    leds(24, 35, kMonoLED),
    grouped(leds(36, 47, kMonoLED), kSmallGroup, 2),
    leds(48, 49, kMonoLED),
    grouped(leds(50, 51, kMonoLED), kSmallGroup, 2),
    leds(52, 53, kMonoLED),
    grouped(leds(54, 103, kMonoLED), kLEDChain, 25, 2),
    leds(104, 127, kRGBLED),
    leds(128, 139, kMonoLED),
    grouped(leds(140, 151, kMonoLED), kSmallGroup, 2),
    leds(152, 153, kMonoLED),
    grouped(leds(154, 155, kMonoLED), kSmallGroup, 2),
    leds(156, 157, kMonoLED),
    grouped(leds(158, 207, kMonoLED), kLEDChain, 25, 2),
    leds(208, 226, kMonoLED),
    grouped(leds(227, 270, kMonoLED), kLEDChain, 11),
    leds(271, 272, kMonoLED),
    grouped(leds(273, 280, kMonoLED), kLEDChain, 4),
};
// Bytes 104-207 repeat the layout of bytes 0-103, so a place in the first half has its match 104
// higher: strip 0 starts at 54 and strip 1 at 158. Button numbers follow no such fixed distance:
// LEDs 0 and 104 belong to buttons 52 and 99, LEDs 3 and 107 to buttons 51 and 101. Each button
// therefore needs its own entry. LEDs 208-226 are single-colour buttons outside both halves. Above
// 226, including the chains of 11 in 227-270 and of four in 273-280, no element names an LED.
constexpr ElementRun kSpindraDirixS5Elements[] = {
    one(kButtonElement, 8, 212),      one(kButtonElement, 9, 210),      one(kButtonElement, 10, 209),
    one(kButtonElement, 11, 208),     one(kButtonElement, 12, 222),     one(kButtonElement, 13, 218),
    one(kButtonElement, 14, 211),     one(kButtonElement, 15, 213),     one(kButtonElement, 16, 223),
    one(kButtonElement, 17, 219),     one(kButtonElement, 18, 24),      run(kButtonElement, 19, 20, 26),
    one(kButtonElement, 21, 25),      one(kButtonElement, 24, 36),      one(kButtonElement, 26, 35),
    one(kButtonElement, 27, 33),      one(kButtonElement, 28, 32),      one(kButtonElement, 29, 34),
    one(kButtonElement, 31, 38),      one(kButtonElement, 32, 31),      one(kButtonElement, 33, 29),
    one(kButtonElement, 38, 28),      one(kButtonElement, 39, 30),      one(kButtonElement, 40, 21),
    one(kButtonElement, 41, 15),      one(kButtonElement, 42, 53),      one(kButtonElement, 43, 50),
    one(kButtonElement, 44, 49),      one(kButtonElement, 45, 52),      one(kButtonElement, 46, 12),
    one(kButtonElement, 47, 18),      one(kButtonElement, 48, 48),      one(kButtonElement, 49, 44),
    one(kButtonElement, 50, 9),       one(kButtonElement, 51, 3),       one(kButtonElement, 52, 0),
    one(kButtonElement, 53, 6),       one(kButtonElement, 54, 42),      one(kButtonElement, 55, 46),
    one(kButtonElement, 58, 220),     one(kButtonElement, 59, 224),     one(kButtonElement, 60, 226),
    one(kButtonElement, 61, 225),     one(kButtonElement, 62, 221),     one(kButtonElement, 65, 154),
    one(kButtonElement, 66, 156),     one(kButtonElement, 68, 153),     one(kButtonElement, 69, 157),
    run(kButtonElement, 72, 75, 214), run(kButtonElement, 76, 79, 132), run(kButtonElement, 80, 83, 128),
    one(kButtonElement, 89, 140),     one(kButtonElement, 90, 142),     one(kButtonElement, 96, 152),
    one(kButtonElement, 97, 110),     one(kButtonElement, 98, 119),     one(kButtonElement, 99, 104),
    one(kButtonElement, 100, 116),    one(kButtonElement, 101, 107),    one(kButtonElement, 102, 122),
    one(kButtonElement, 103, 150),    one(kButtonElement, 104, 146),    one(kButtonElement, 105, 139),
    one(kButtonElement, 106, 137),    one(kButtonElement, 107, 125),    one(kButtonElement, 108, 113),
    one(kButtonElement, 109, 136),    one(kButtonElement, 110, 138),    one(kButtonElement, 111, 148),
    one(kTouchStripElement, 0, 54),   one(kTouchStripElement, 1, 158),
};
// An entry is the first LED of the button plus one: button 24 has 36 and 37, button 111 has 148
// and 149. The first six entries belong to the lower half of the bytes, the last six to the upper
// one. The pairs at 40 and 144 have no button, neither here nor in the element list.
constexpr ButtonLED kSpindraDirixS5SecondLEDs[] = {{24, 37},  {31, 39},  {43, 51},  {49, 45},   {54, 43},   {55, 47},
                                                   {65, 155}, {89, 141}, {90, 143}, {103, 151}, {104, 147}, {111, 149}};

// DirixS8: 309 LEDs.
constexpr Range kSpindraDirixS8Ranges[] = {
    leds(0, 23, kRGBLED),
    leds(24, 43, kMonoLED),
    grouped(leds(44, 51, kMonoLED), kSmallGroup, 2),
    leds(52, 52, kMonoLED),
    grouped(leds(53, 54, kMonoLED), kSmallGroup, 2),
    leds(55, 55, kMonoLED),
    grouped(leds(56, 57, kMonoLED), kSmallGroup, 2),
    leds(58, 59, kMonoLED),
    grouped(leds(60, 67, kMonoLED), kLEDMatrix, 4, 2),
    grouped(leds(68, 117, kMonoLED), kLEDChain, 25, 2),
    leds(118, 141, kRGBLED),
    leds(142, 161, kMonoLED),
    grouped(leds(162, 169, kMonoLED), kSmallGroup, 2),
    leds(170, 170, kMonoLED),
    grouped(leds(171, 172, kMonoLED), kSmallGroup, 2),
    leds(173, 173, kMonoLED),
    grouped(leds(174, 175, kMonoLED), kSmallGroup, 2),
    leds(176, 177, kMonoLED),
    grouped(leds(178, 185, kMonoLED), kLEDMatrix, 4, 2),
    grouped(leds(186, 235, kMonoLED), kLEDChain, 25, 2),
    grouped(leds(236, 279, kMonoLED), kLEDChain, 11),
    leds(280, 299, kMonoLED),
    grouped(leds(300, 307, kMonoLED), kSmallGroup, 2),
};
// Two blocks of buttons share one pattern: buttons 64-111 are buttons 0-47 plus 64, and their LEDs
// lie 118 higher. Button 0 has LED 31 and button 64 has 149; button 24 has 6 and button 88 has
// 124. A correction in one block usually has a twin in the other. Bytes 0-117 are laid out as in
// DirixD2, whose buttons 32-55 are 24-47 here. Buttons from 128 up use 280-307. The four chains of
// 11 belong, from 236 on, to knobs 18, 16, 17 and 19.
constexpr ElementRun kSpindraDirixS8Elements[] = {
    one(kButtonElement, 0, 31),         one(kButtonElement, 4, 30),         one(kButtonElement, 5, 29),
    run(kButtonElement, 6, 7, 24),      one(kButtonElement, 8, 28),         one(kButtonElement, 9, 27),
    one(kButtonElement, 10, 26),        run(kButtonElement, 11, 14, 33),    one(kButtonElement, 16, 39),
    one(kButtonElement, 17, 43),        one(kButtonElement, 18, 42),        one(kButtonElement, 19, 41),
    one(kButtonElement, 20, 40),        one(kButtonElement, 21, 38),        one(kButtonElement, 22, 32),
    one(kButtonElement, 23, 37),        one(kButtonElement, 24, 6),         one(kButtonElement, 25, 9),
    one(kButtonElement, 32, 3),         one(kButtonElement, 33, 21),        one(kButtonElement, 34, 53),
    one(kButtonElement, 35, 0),         one(kButtonElement, 36, 52),        one(kButtonElement, 37, 12),
    one(kButtonElement, 38, 15),        one(kButtonElement, 39, 18),        one(kButtonElement, 40, 50),
    one(kButtonElement, 41, 48),        one(kButtonElement, 42, 46),        one(kButtonElement, 43, 44),
    one(kButtonElement, 44, 59),        one(kButtonElement, 45, 58),        one(kButtonElement, 46, 56),
    one(kButtonElement, 47, 55),        one(kButtonElement, 64, 149),       one(kButtonElement, 68, 148),
    one(kButtonElement, 69, 147),       run(kButtonElement, 70, 71, 142),   one(kButtonElement, 72, 146),
    one(kButtonElement, 73, 145),       one(kButtonElement, 74, 144),       run(kButtonElement, 75, 78, 151),
    one(kButtonElement, 80, 157),       one(kButtonElement, 81, 161),       one(kButtonElement, 82, 160),
    one(kButtonElement, 83, 159),       one(kButtonElement, 84, 158),       one(kButtonElement, 85, 156),
    one(kButtonElement, 86, 150),       one(kButtonElement, 87, 155),       one(kButtonElement, 88, 124),
    one(kButtonElement, 89, 127),       one(kButtonElement, 96, 121),       one(kButtonElement, 97, 139),
    one(kButtonElement, 98, 171),       one(kButtonElement, 99, 118),       one(kButtonElement, 100, 170),
    one(kButtonElement, 101, 130),      one(kButtonElement, 102, 133),      one(kButtonElement, 103, 136),
    one(kButtonElement, 104, 168),      one(kButtonElement, 105, 166),      one(kButtonElement, 106, 164),
    one(kButtonElement, 107, 162),      one(kButtonElement, 108, 177),      one(kButtonElement, 109, 176),
    one(kButtonElement, 110, 174),      one(kButtonElement, 111, 173),      run(kButtonElement, 128, 129, 290),
    run(kButtonElement, 130, 131, 294), one(kButtonElement, 144, 300),      one(kButtonElement, 145, 302),
    one(kButtonElement, 146, 298),      run(kButtonElement, 147, 151, 280), run(kButtonElement, 155, 156, 292),
    run(kButtonElement, 157, 158, 296), one(kButtonElement, 168, 299),      one(kButtonElement, 169, 304),
    one(kButtonElement, 170, 306),      run(kButtonElement, 171, 175, 285), run(kKnobElement, 16, 17, 247, 11),
    one(kKnobElement, 18, 236),         one(kKnobElement, 19, 269),         one(kEncoderElement, 0, 60),
    one(kEncoderElement, 2, 178),       one(kTouchStripElement, 0, 68),     one(kTouchStripElement, 1, 186),
};
// The distances of the element list hold here as well: button 34 has the second LED 54, and button
// 98, 64 higher, has 172, which is 118 higher. The last four entries, buttons 144, 145, 169 and
// 170, stand outside that pattern and take the odd LEDs of the pairs in 300-307.
constexpr ButtonLED kSpindraDirixS8SecondLEDs[] = {
    {34, 54},   {40, 51},   {41, 49},   {42, 47},   {43, 45},   {46, 57},   {98, 172},  {104, 169},
    {105, 167}, {106, 165}, {107, 163}, {110, 175}, {144, 301}, {145, 303}, {169, 305}, {170, 307}};

// DirixX1MK1: 31 LEDs.
constexpr Range kSpindraDirixX1MK1Ranges[] = {
    leds(0, 28, kMonoLED),
    grouped(leds(29, 30, kMonoLED), kSmallGroup, 2),
};
// Buttons 28-35 count down from LED 7 to LED 0; the others are mixed. Each of the single-colour
// LEDs 0-28 belongs to exactly one button, so moving a button means swapping two entries. Button
// 39 names 29, the first LED of the only pair. Its partner 30 appears in no list of second LEDs,
// only in the range that groups the two. Button numbers 4-7, 10, 11 and 24-27 have no entry.
constexpr ElementRun kSpindraDirixX1MK1Elements[] = {
    one(kButtonElement, 0, 23),      one(kButtonElement, 1, 21),  one(kButtonElement, 2, 19),
    one(kButtonElement, 3, 16),      one(kButtonElement, 8, 25),  one(kButtonElement, 9, 24),
    one(kButtonElement, 12, 15),     one(kButtonElement, 13, 12), one(kButtonElement, 14, 10),
    run(kButtonElement, 15, 16, 8),  one(kButtonElement, 17, 11), run(kButtonElement, 18, 19, 13),
    run(kButtonElement, 20, 21, 17), one(kButtonElement, 22, 20), one(kButtonElement, 23, 22),
    one(kButtonElement, 28, 7),      one(kButtonElement, 29, 6),  one(kButtonElement, 30, 5),
    one(kButtonElement, 31, 4),      one(kButtonElement, 32, 3),  one(kButtonElement, 33, 2),
    one(kButtonElement, 34, 1),      one(kButtonElement, 35, 0),  one(kButtonElement, 36, 28),
    one(kButtonElement, 37, 27),     one(kButtonElement, 38, 26), one(kButtonElement, 39, 29),
};

// DirixX1MK2: 141 LEDs.
constexpr Range kSpindraDirixX1MK2Ranges[] = {
    leds(0, 18, kMonoLED),
    leds(19, 42, kRGBLED),
    leds(43, 50, kMonoLED),
    grouped(leds(51, 98, kMonoLED), kDigitLEDs, 8, 3),
    rowRule(pairedPositions(grouped(leds(99, 140, kMonoLED), kLEDChain, 21, 2)), RowRule::Alternate),
};
// Buttons 20-23 and 28-31 are RGB; their starts 40, 37, 28, 25 and 34, 31, 22, 19 are three bytes
// apart in two interleaved sets that fill 19-42. The touch strip names 99, the first of 42 LEDs in
// two rows of 21. Their range sets paired positions and RowRule::Alternate, so position and row
// should be taken from the lookups and not worked out from the distance to 99. No element names
// the 48 digit LEDs in 51-98, and button 8 has no entry.
constexpr ElementRun kSpindraDirixX1MK2Elements[] = {
    one(kButtonElement, 0, 7),   one(kButtonElement, 1, 6),      one(kButtonElement, 2, 5),
    one(kButtonElement, 3, 4),   one(kButtonElement, 4, 3),      one(kButtonElement, 5, 2),
    one(kButtonElement, 6, 1),   one(kButtonElement, 7, 0),      one(kButtonElement, 9, 18),
    one(kButtonElement, 10, 17), one(kButtonElement, 11, 16),    one(kButtonElement, 12, 15),
    one(kButtonElement, 13, 14), one(kButtonElement, 14, 9),     one(kButtonElement, 15, 8),
    one(kButtonElement, 16, 50), one(kButtonElement, 17, 49),    one(kButtonElement, 18, 46),
    one(kButtonElement, 19, 45), one(kButtonElement, 20, 40),    one(kButtonElement, 21, 37),
    one(kButtonElement, 22, 28), one(kButtonElement, 23, 25),    one(kButtonElement, 24, 48),
    one(kButtonElement, 25, 47), one(kButtonElement, 26, 44),    one(kButtonElement, 27, 43),
    one(kButtonElement, 28, 34), one(kButtonElement, 29, 31),    one(kButtonElement, 30, 22),
    one(kButtonElement, 31, 19), one(kTouchStripElement, 0, 99),
};

// DirixZ1: 21 LEDs.
constexpr Range kSpindraDirixZ1Ranges[] = {
    grouped(leds(0, 13, kMonoLED), kLEDChain, 7),    leds(14, 15, kMonoLED),
    grouped(leds(16, 17, kMonoLED), kSmallGroup, 2), leds(18, 18, kMonoLED),
    grouped(leds(19, 20, kMonoLED), kSmallGroup, 2),
};
// One range covers both chains of seven, and position counting starts again at LED 7: knob 11 owns
// 0-6, knob 12 owns 7-13. Buttons 2 and 3 name the first LEDs of the pairs 16-17 and 19-20, with
// button 1 between them at 18. LEDs 17 and 20 are named by no element.
constexpr ElementRun kSpindraDirixZ1Elements[] = {
    one(kButtonElement, 0, 15), one(kButtonElement, 1, 18), one(kButtonElement, 2, 16), one(kButtonElement, 3, 19),
    one(kButtonElement, 4, 14), one(kKnobElement, 11, 0),   one(kKnobElement, 12, 7),
};

// DirixZ2: 134 LEDs.
constexpr Range kSpindraDirixZ2Ranges[] = {
    leds(0, 16, kMonoLED),
    grouped(leds(17, 18, kMonoLED), kSmallGroup, 2),
    leds(19, 24, kMonoLED),
    grouped(leds(25, 26, kMonoLED), kSmallGroup, 2),
    leds(27, 27, kMonoLED),
    leds(28, 51, kRGBLED),
    grouped(leds(52, 93, kMonoLED), kDigitLEDs, 7, 3),
    leds(94, 94, kMonoLED),
    grouped(leds(95, 101, kMonoLED), kLEDChain, 7),
    leds(102, 102, kMonoLED),
    grouped(leds(103, 109, kMonoLED), kLEDChain, 7),
    leds(110, 110, kMonoLED),
    grouped(leds(111, 117, kMonoLED), kLEDChain, 7),
    leds(118, 118, kMonoLED),
    grouped(leds(119, 125, kMonoLED), kLEDChain, 7),
    leds(126, 133, kMonoLED),
};
// Buttons 26-29 and 35-38 are RGB and together fill bytes 28-51 without a break, although their
// numbers jump from 29 to 35. Buttons 12 and 13 name 17 and 25, the first LEDs of their pairs. No
// element names the digits in 52-93 or the chains of seven starting at 95, 103, 111 and 119, so
// code that wants them has to go through the groups of the ranges. A digit has seven LEDs here,
// where the other models with digits have eight.
constexpr ElementRun kSpindraDirixZ2Elements[] = {
    run(kButtonElement, 0, 1, 130),   one(kButtonElement, 2, 2),       one(kButtonElement, 3, 4),
    one(kButtonElement, 4, 3),        one(kButtonElement, 8, 16),      one(kButtonElement, 9, 24),
    run(kButtonElement, 10, 11, 128), one(kButtonElement, 12, 17),     one(kButtonElement, 13, 25),
    one(kButtonElement, 14, 19),      one(kButtonElement, 15, 27),     one(kButtonElement, 16, 127),
    one(kButtonElement, 17, 12),      run(kButtonElement, 18, 19, 14), one(kButtonElement, 24, 8),
    one(kButtonElement, 25, 6),       one(kButtonElement, 26, 28),     one(kButtonElement, 27, 31),
    one(kButtonElement, 28, 34),      one(kButtonElement, 29, 37),     one(kButtonElement, 30, 13),
    one(kButtonElement, 32, 5),       one(kButtonElement, 33, 7),      one(kButtonElement, 34, 9),
    one(kButtonElement, 35, 40),      one(kButtonElement, 36, 43),     one(kButtonElement, 37, 46),
    one(kButtonElement, 38, 49),      one(kButtonElement, 39, 21),     one(kButtonElement, 40, 20),
    run(kButtonElement, 41, 42, 22),
};

// Each entry is a button and the offset of its first RGB byte, sorted by offset: 0, 3, 6 and so on
// to 21. The same pairs are in the element list, for example button 43 at 0, so a change has to be
// made in both places.
constexpr ButtonLED kSpindraDirixD2RGBButtons[] = {{43, 0},  {40, 3},  {32, 6},  {33, 9},
                                                   {45, 12}, {46, 15}, {47, 18}, {41, 21}};
// The offsets start at 52, behind the chains and single-colour LEDs. Button numbers fall while
// offsets rise, 39-36 and then 31-28, so the last entry, button 28 at 73, covers bytes 73-75.
constexpr ButtonLED kSpindraDirixS4MK2RGBButtons[] = {{39, 52}, {38, 55}, {37, 58}, {36, 61},
                                                      {31, 64}, {30, 67}, {29, 70}, {28, 73}};
// The first eight entries cover bytes 0-23 and the last eight bytes 104-127. The offsets of the
// second half are those of the first plus 104, but the buttons have to be listed, as their numbers
// follow no rule.
constexpr ButtonLED kSpindraDirixS5RGBButtons[] = {{52, 0},    {51, 3},   {53, 6},    {50, 9},    {46, 12},  {41, 15},
                                                   {47, 18},   {40, 21},  {99, 104},  {101, 107}, {97, 110}, {108, 113},
                                                   {100, 116}, {98, 119}, {102, 122}, {107, 125}};
// Here the second half can be checked against the first: button plus 64, offset plus 118. {35, 0}
// becomes {99, 118} and {33, 21} becomes {97, 139}. The first half has the offsets of DirixD2 with
// button numbers 8 lower.
constexpr ButtonLED kSpindraDirixS8RGBButtons[] = {{35, 0},    {32, 3},    {24, 6},    {25, 9},   {37, 12},  {38, 15},
                                                   {39, 18},   {33, 21},   {99, 118},  {96, 121}, {88, 124}, {89, 127},
                                                   {101, 130}, {102, 133}, {103, 136}, {97, 139}};

} // namespace

// makeLookups works at compile time and derives its arrays from the two lists, so they are never
// edited by hand. Its template number is the LED count, one more than the highest index: 57 for
// LEDs 0-56. It has to equal ledCount in the table below.
constexpr auto kBrakkaMK1Lookups = makeLookups<57>(kBrakkaMK1Ranges, kBrakkaMK1Elements);
// With constinit the build fails if the table would need code at start-up, so it is ready before
// any dynamic initialisation. The designated initialisers have to follow the order in which Table
// declares its members; members left out, such as secondLEDs here, keep their defaults.
constinit const Table BrakkaMK1{.ledCount = 57,
                                .ranges = kBrakkaMK1Ranges,
                                .elements = kBrakkaMK1Elements,
                                .rangeOfLED = kBrakkaMK1Lookups.rangeOfLED,
                                .positionOfLED = kBrakkaMK1Lookups.positionOfLED,
                                .rowOfLED = kBrakkaMK1Lookups.rowOfLED,
                                .runOfButton = kBrakkaMK1Lookups.runOfButton};
// The count is in bytes, not in lamps: 96 bytes for 32 RGB LEDs and 39 for single-colour ones make
// 135.
constexpr auto kBrakkaMK2Lookups = makeLookups<135>(kBrakkaMK2Ranges, kBrakkaMK2Elements);
constinit const Table BrakkaMK2{.ledCount = 135,
                                .ranges = kBrakkaMK2Ranges,
                                .elements = kBrakkaMK2Elements,
                                .rangeOfLED = kBrakkaMK2Lookups.rangeOfLED,
                                .positionOfLED = kBrakkaMK2Lookups.positionOfLED,
                                .rowOfLED = kBrakkaMK2Lookups.rowOfLED,
                                .runOfButton = kBrakkaMK2Lookups.runOfButton};
// Indexed-colour LEDs take one byte like mono ones, so 103 is the number of LEDs as well.
constexpr auto kBrakkaMK3Lookups = makeLookups<103>(kBrakkaMK3Ranges, kBrakkaMK3Elements);
constinit const Table BrakkaMK3{.ledCount = 103,
                                .ranges = kBrakkaMK3Ranges,
                                .elements = kBrakkaMK3Elements,
                                .rangeOfLED = kBrakkaMK3Lookups.rangeOfLED,
                                .positionOfLED = kBrakkaMK3Lookups.positionOfLED,
                                .rowOfLED = kBrakkaMK3Lookups.rowOfLED,
                                .runOfButton = kBrakkaMK3Lookups.runOfButton};
// The Plus lays its LEDs out as the MK3 does.
constexpr auto kBrakkaPlusLookups = makeLookups<103>(kBrakkaMK3Ranges, kBrakkaMK3Elements);
// Points at the MK3 lists themselves, so an edit there changes both models. A layout that differs
// needs its own lists and lookups.
constinit const Table BrakkaPlus{.ledCount = 103,
                                 .ranges = kBrakkaMK3Ranges,
                                 .elements = kBrakkaMK3Elements,
                                 .rangeOfLED = kBrakkaPlusLookups.rangeOfLED,
                                 .positionOfLED = kBrakkaPlusLookups.positionOfLED,
                                 .rowOfLED = kBrakkaPlusLookups.rowOfLED,
                                 .runOfButton = kBrakkaPlusLookups.runOfButton};
constexpr auto kBrakkaQuillMK1Lookups = makeLookups<60>(kBrakkaQuillMK1Ranges, kBrakkaQuillMK1Elements);
constinit const Table BrakkaQuillMK1{.ledCount = 60,
                                     .ranges = kBrakkaQuillMK1Ranges,
                                     .elements = kBrakkaQuillMK1Elements,
                                     .rangeOfLED = kBrakkaQuillMK1Lookups.rangeOfLED,
                                     .positionOfLED = kBrakkaQuillMK1Lookups.positionOfLED,
                                     .rowOfLED = kBrakkaQuillMK1Lookups.rowOfLED,
                                     .runOfButton = kBrakkaQuillMK1Lookups.runOfButton};
// 27 single-colour LEDs and 17 RGB LEDs with three bytes each give 27 + 51 = 78.
constexpr auto kBrakkaQuillMK2Lookups = makeLookups<78>(kBrakkaQuillMK2Ranges, kBrakkaQuillMK2Elements);
constinit const Table BrakkaQuillMK2{.ledCount = 78,
                                     .ranges = kBrakkaQuillMK2Ranges,
                                     .elements = kBrakkaQuillMK2Elements,
                                     .rangeOfLED = kBrakkaQuillMK2Lookups.rangeOfLED,
                                     .positionOfLED = kBrakkaQuillMK2Lookups.positionOfLED,
                                     .rowOfLED = kBrakkaQuillMK2Lookups.rowOfLED,
                                     .runOfButton = kBrakkaQuillMK2Lookups.runOfButton};
constexpr auto kBrakkaQuillMK3Lookups = makeLookups<80>(kBrakkaQuillMK3Ranges, kBrakkaQuillMK3Elements);
constinit const Table BrakkaQuillMK3{.ledCount = 80,
                                     .ranges = kBrakkaQuillMK3Ranges,
                                     .elements = kBrakkaQuillMK3Elements,
                                     .rangeOfLED = kBrakkaQuillMK3Lookups.rangeOfLED,
                                     .positionOfLED = kBrakkaQuillMK3Lookups.positionOfLED,
                                     .rowOfLED = kBrakkaQuillMK3Lookups.rowOfLED,
                                     .runOfButton = kBrakkaQuillMK3Lookups.runOfButton};
// 213 also counts byte 190, which no range covers; leaving it out would cut off LED 212.
constexpr auto kBrakkaStudioLookups = makeLookups<213>(kBrakkaStudioRanges, kBrakkaStudioElements);
constinit const Table BrakkaStudio{.ledCount = 213,
                                   .ranges = kBrakkaStudioRanges,
                                   .elements = kBrakkaStudioElements,
                                   .rangeOfLED = kBrakkaStudioLookups.rangeOfLED,
                                   .positionOfLED = kBrakkaStudioLookups.positionOfLED,
                                   .rowOfLED = kBrakkaStudioLookups.rowOfLED,
                                   .runOfButton = kBrakkaStudioLookups.runOfButton};
// 37 mono LEDs, two chains of 8, 80 button LEDs and eight chains of 11 add up to 221.
constexpr auto kBrakkaRoveLookups = makeLookups<221>(kBrakkaRoveRanges, kBrakkaRoveElements);
constinit const Table BrakkaRove{.ledCount = 221,
                                 .ranges = kBrakkaRoveRanges,
                                 .elements = kBrakkaRoveElements,
                                 .rangeOfLED = kBrakkaRoveLookups.rangeOfLED,
                                 .positionOfLED = kBrakkaRoveLookups.positionOfLED,
                                 .rowOfLED = kBrakkaRoveLookups.rowOfLED,
                                 .runOfButton = kBrakkaRoveLookups.runOfButton};
constexpr auto kPlenaraDirixMK1Lookups = makeLookups<289>(kPlenaraDirixMK1Ranges, kPlenaraDirixMK1Elements);
// Has RGB keys but sets no rgbButtons, as none of its buttons is RGB; the keys are found through
// the element list.
constinit const Table PlenaraDirixMK1{.ledCount = 289,
                                      .ranges = kPlenaraDirixMK1Ranges,
                                      .elements = kPlenaraDirixMK1Elements,
                                      .secondLEDs = kPlenaraDirixMK1SecondLEDs,
                                      .secondRule = SecondLEDRule::FalseWhenMissing,
                                      .rangeOfLED = kPlenaraDirixMK1Lookups.rangeOfLED,
                                      .positionOfLED = kPlenaraDirixMK1Lookups.positionOfLED,
                                      .rowOfLED = kPlenaraDirixMK1Lookups.rowOfLED,
                                      .runOfButton = kPlenaraDirixMK1Lookups.runOfButton};
// 21 is also the count of DirixZ1, but the lists differ, so the two lookups must not be exchanged.
constexpr auto kPlenaraDirixAMLookups = makeLookups<21>(kPlenaraDirixAMRanges, kPlenaraDirixAMElements);
constinit const Table PlenaraDirixAM{.ledCount = 21,
                                     .ranges = kPlenaraDirixAMRanges,
                                     .elements = kPlenaraDirixAMElements,
                                     .rangeOfLED = kPlenaraDirixAMLookups.rangeOfLED,
                                     .positionOfLED = kPlenaraDirixAMLookups.positionOfLED,
                                     .rowOfLED = kPlenaraDirixAMLookups.rowOfLED,
                                     .runOfButton = kPlenaraDirixAMLookups.runOfButton};
constexpr auto kSpindraDirixD2Lookups = makeLookups<122>(kSpindraDirixD2Ranges, kSpindraDirixD2Elements);
// Sets both secondLEDs and rgbButtons. No button is in both lists, and the same is true of DirixS5
// and DirixS8.
constinit const Table SpindraDirixD2{.ledCount = 122,
                                     .ranges = kSpindraDirixD2Ranges,
                                     .elements = kSpindraDirixD2Elements,
                                     .secondLEDs = kSpindraDirixD2SecondLEDs,
                                     .secondRule = SecondLEDRule::FalseWhenMissing,
                                     .rgbButtons = kSpindraDirixD2RGBButtons,
                                     .rangeOfLED = kSpindraDirixD2Lookups.rangeOfLED,
                                     .positionOfLED = kSpindraDirixD2Lookups.positionOfLED,
                                     .rowOfLED = kSpindraDirixD2Lookups.rowOfLED,
                                     .runOfButton = kSpindraDirixD2Lookups.runOfButton};
constexpr auto kSpindraDirixF1Lookups = makeLookups<80>(kSpindraDirixF1Ranges, kSpindraDirixF1Elements);
// The only table that sets buttonLookupAnswersRGB. It has no rgbButtons list, although buttons
// 0-15 are RGB.
constinit const Table SpindraDirixF1{.ledCount = 80,
                                     .ranges = kSpindraDirixF1Ranges,
                                     .elements = kSpindraDirixF1Elements,
                                     .secondLEDs = kSpindraDirixF1SecondLEDs,
                                     .secondRule = SecondLEDRule::FirstWhenMissing,
                                     .buttonLookupAnswersRGB = true,
                                     .rangeOfLED = kSpindraDirixF1Lookups.rangeOfLED,
                                     .positionOfLED = kSpindraDirixF1Lookups.positionOfLED,
                                     .rowOfLED = kSpindraDirixF1Lookups.rowOfLED,
                                     .runOfButton = kSpindraDirixF1Lookups.runOfButton};
constexpr auto kSpindraDirixS2MK1Lookups = makeLookups<61>(kSpindraDirixS2MK1Ranges, kSpindraDirixS2MK1Elements);
constinit const Table SpindraDirixS2MK1{.ledCount = 61,
                                        .ranges = kSpindraDirixS2MK1Ranges,
                                        .elements = kSpindraDirixS2MK1Elements,
                                        .secondLEDs = kSpindraDirixS2MK1SecondLEDs,
                                        .secondRule = SecondLEDRule::FirstWhenMissing,
                                        .rangeOfLED = kSpindraDirixS2MK1Lookups.rangeOfLED,
                                        .positionOfLED = kSpindraDirixS2MK1Lookups.positionOfLED,
                                        .rowOfLED = kSpindraDirixS2MK1Lookups.rowOfLED,
                                        .runOfButton = kSpindraDirixS2MK1Lookups.runOfButton};
constexpr auto kSpindraDirixS2MK2Lookups = makeLookups<69>(kSpindraDirixS2MK2Ranges, kSpindraDirixS2MK2Elements);
// Has eight RGB buttons without an rgbButtons list; their middle bytes are given as second LEDs
// instead.
constinit const Table SpindraDirixS2MK2{.ledCount = 69,
                                        .ranges = kSpindraDirixS2MK2Ranges,
                                        .elements = kSpindraDirixS2MK2Elements,
                                        .secondLEDs = kSpindraDirixS2MK2SecondLEDs,
                                        .secondRule = SecondLEDRule::FalseWhenMissing,
                                        .rangeOfLED = kSpindraDirixS2MK2Lookups.rangeOfLED,
                                        .positionOfLED = kSpindraDirixS2MK2Lookups.positionOfLED,
                                        .rowOfLED = kSpindraDirixS2MK2Lookups.rowOfLED,
                                        .runOfButton = kSpindraDirixS2MK2Lookups.runOfButton};
// 192 includes the indices that no range covers. The LEDs constructor marks an index that describe
// does not know as having no LED.
constexpr auto kSpindraDirixS4MK1Lookups = makeLookups<192>(kSpindraDirixS4MK1Ranges, kSpindraDirixS4MK1Elements);
constinit const Table SpindraDirixS4MK1{.ledCount = 192,
                                        .ranges = kSpindraDirixS4MK1Ranges,
                                        .elements = kSpindraDirixS4MK1Elements,
                                        .secondLEDs = kSpindraDirixS4MK1SecondLEDs,
                                        .secondRule = SecondLEDRule::ListedIsFirst,
                                        .rangeOfLED = kSpindraDirixS4MK1Lookups.rangeOfLED,
                                        .positionOfLED = kSpindraDirixS4MK1Lookups.positionOfLED,
                                        .rowOfLED = kSpindraDirixS4MK1Lookups.rowOfLED,
                                        .runOfButton = kSpindraDirixS4MK1Lookups.runOfButton};
constexpr auto kSpindraDirixS4MK2Lookups = makeLookups<174>(kSpindraDirixS4MK2Ranges, kSpindraDirixS4MK2Elements);
// Sets rgbButtons but no second LEDs, as none of its ranges is a small group.
constinit const Table SpindraDirixS4MK2{.ledCount = 174,
                                        .ranges = kSpindraDirixS4MK2Ranges,
                                        .elements = kSpindraDirixS4MK2Elements,
                                        .rgbButtons = kSpindraDirixS4MK2RGBButtons,
                                        .rangeOfLED = kSpindraDirixS4MK2Lookups.rangeOfLED,
                                        .positionOfLED = kSpindraDirixS4MK2Lookups.positionOfLED,
                                        .rowOfLED = kSpindraDirixS4MK2Lookups.rowOfLED,
                                        .runOfButton = kSpindraDirixS4MK2Lookups.runOfButton};
// Two halves of 104 bytes, 19 buttons, 44 and 8 chain LEDs and two single ones give 208 + 73 =
// 281.
constexpr auto kSpindraDirixS5Lookups = makeLookups<281>(kSpindraDirixS5Ranges, kSpindraDirixS5Elements);
constinit const Table SpindraDirixS5{.ledCount = 281,
                                     .ranges = kSpindraDirixS5Ranges,
                                     .elements = kSpindraDirixS5Elements,
                                     .secondLEDs = kSpindraDirixS5SecondLEDs,
                                     .secondRule = SecondLEDRule::FalseWhenMissing,
                                     .rgbButtons = kSpindraDirixS5RGBButtons,
                                     .rangeOfLED = kSpindraDirixS5Lookups.rangeOfLED,
                                     .positionOfLED = kSpindraDirixS5Lookups.positionOfLED,
                                     .rowOfLED = kSpindraDirixS5Lookups.rowOfLED,
                                     .runOfButton = kSpindraDirixS5Lookups.runOfButton};
// The ranges end at 307, while the count of 309 takes in byte 308 as well, so it cannot be read
// off the last range.
constexpr auto kSpindraDirixS8Lookups = makeLookups<309>(kSpindraDirixS8Ranges, kSpindraDirixS8Elements);
constinit const Table SpindraDirixS8{.ledCount = 309,
                                     .ranges = kSpindraDirixS8Ranges,
                                     .elements = kSpindraDirixS8Elements,
                                     .secondLEDs = kSpindraDirixS8SecondLEDs,
                                     .secondRule = SecondLEDRule::FalseWhenMissing,
                                     .rgbButtons = kSpindraDirixS8RGBButtons,
                                     .rangeOfLED = kSpindraDirixS8Lookups.rangeOfLED,
                                     .positionOfLED = kSpindraDirixS8Lookups.positionOfLED,
                                     .rowOfLED = kSpindraDirixS8Lookups.rowOfLED,
                                     .runOfButton = kSpindraDirixS8Lookups.runOfButton};
constexpr auto kSpindraDirixX1MK1Lookups = makeLookups<31>(kSpindraDirixX1MK1Ranges, kSpindraDirixX1MK1Elements);
constinit const Table SpindraDirixX1MK1{.ledCount = 31,
                                        .ranges = kSpindraDirixX1MK1Ranges,
                                        .elements = kSpindraDirixX1MK1Elements,
                                        .rangeOfLED = kSpindraDirixX1MK1Lookups.rangeOfLED,
                                        .positionOfLED = kSpindraDirixX1MK1Lookups.positionOfLED,
                                        .rowOfLED = kSpindraDirixX1MK1Lookups.rowOfLED,
                                        .runOfButton = kSpindraDirixX1MK1Lookups.runOfButton};
// 141 is 19 mono, 24 RGB bytes, 8 mono, 48 digit and 42 strip LEDs.
constexpr auto kSpindraDirixX1MK2Lookups = makeLookups<141>(kSpindraDirixX1MK2Ranges, kSpindraDirixX1MK2Elements);
constinit const Table SpindraDirixX1MK2{.ledCount = 141,
                                        .ranges = kSpindraDirixX1MK2Ranges,
                                        .elements = kSpindraDirixX1MK2Elements,
                                        .rangeOfLED = kSpindraDirixX1MK2Lookups.rangeOfLED,
                                        .positionOfLED = kSpindraDirixX1MK2Lookups.positionOfLED,
                                        .rowOfLED = kSpindraDirixX1MK2Lookups.rowOfLED,
                                        .runOfButton = kSpindraDirixX1MK2Lookups.runOfButton};
constexpr auto kSpindraDirixZ1Lookups = makeLookups<21>(kSpindraDirixZ1Ranges, kSpindraDirixZ1Elements);
// Buttons 2 and 3 have pairs, yet no secondLEDs are set, as in DirixX1MK1 and DirixZ2.
constinit const Table SpindraDirixZ1{.ledCount = 21,
                                     .ranges = kSpindraDirixZ1Ranges,
                                     .elements = kSpindraDirixZ1Elements,
                                     .rangeOfLED = kSpindraDirixZ1Lookups.rangeOfLED,
                                     .positionOfLED = kSpindraDirixZ1Lookups.positionOfLED,
                                     .rowOfLED = kSpindraDirixZ1Lookups.rowOfLED,
                                     .runOfButton = kSpindraDirixZ1Lookups.runOfButton};
constexpr auto kSpindraDirixZ2Lookups = makeLookups<134>(kSpindraDirixZ2Ranges, kSpindraDirixZ2Elements);
// The RGB buttons 26-29 and 35-38 are known only from the element list and the ranges, since
// rgbButtons is not set.
constinit const Table SpindraDirixZ2{.ledCount = 134,
                                     .ranges = kSpindraDirixZ2Ranges,
                                     .elements = kSpindraDirixZ2Elements,
                                     .rangeOfLED = kSpindraDirixZ2Lookups.rangeOfLED,
                                     .positionOfLED = kSpindraDirixZ2Lookups.positionOfLED,
                                     .rowOfLED = kSpindraDirixZ2Lookups.rowOfLED,
                                     .runOfButton = kSpindraDirixZ2Lookups.runOfButton};

} // namespace OV::QHL2::LEDTables
