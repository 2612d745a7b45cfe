/*
 * Describes, model by model, where each setting lies in the device's user data block and how that
 * block is identified, transferred and logged. Small builder functions fill one UserBlockLayout
 * each, starting from its defaults; several share spindraId for their common part. table()
 * collects the results once, and the two public functions give access to that list. The pot arrays
 * tie storage order to pot numbers: position in the array sets the offset, the value names the
 * pot. Offsets and array lengths must therefore change together, or calibration fields overlap.
 */
#include "userdata/UserBlockLayouts.h"

#include "OV/DeviceIds.h"

#include <vector>

namespace OV::QHL2::SERVER::UserData {

namespace {

namespace P = DeviceIds::Product;

constexpr uint8_t kFirst4[] = {0, 1, 2, 3};
constexpr uint8_t kSecond4[] = {4, 5, 6, 7};
constexpr uint8_t kFirst8[] = {0, 1, 2, 3, 4, 5, 6, 7};
constexpr uint8_t kS2MK1Pairs[] = {5, 13, 19, 20, 21};
constexpr uint8_t kS2MK1Triples[] = {3, 2, 1, 0, 6, 16, 17, 14, 15, 18, 7, 11, 10, 9, 8};
constexpr uint8_t kS2MK2Triples[] = {9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 4, 5};
constexpr uint8_t kS2MK2Pairs[] = {1, 2, 7, 8, 0};
constexpr uint8_t kS4MK1Pairs[] = {2, 1, 3, 0, 10, 9, 6};
// Pots 38, 37 and 36 occur twice, at positions 1 to 3 and 5 to 7. When decoding, fields present in
// the later slot win; when encoding, both slots receive the same values.
constexpr uint8_t kS4MK1Triples[] = {39, 38, 37, 36, 23, 38, 37, 36, 28, 24, 32, 16, 29,
                                     25, 33, 17, 30, 26, 34, 18, 31, 27, 35, 19, 4};
constexpr uint8_t kS4MK2Triples[] = {28, 29, 30, 31, 32, 33, 34, 35, 11, 15, 19, 23, 10,
                                     14, 18, 22, 9,  13, 17, 21, 8,  12, 16, 20, 7};
constexpr uint8_t kS4MK2Pairs[] = {24, 25, 26, 27, 1, 2, 0};
constexpr uint8_t kS5Pairs[] = {0, 1, 2, 3, 4};
constexpr uint8_t kS5Triples[] = {5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                  21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36};
constexpr uint8_t kS8Pairs[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
constexpr uint8_t kS8Triples[] = {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
                                  30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45};
constexpr uint8_t kZ1Triples[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
constexpr uint8_t kZ1Pairs[] = {11, 12, 13};
constexpr uint8_t kZ2Triples[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 25};
constexpr uint8_t kZ2Pairs[] = {22, 23, 24};

// Shared by two models that differ in name, product and the second contrast byte.
UserBlockLayout grooveMK2(std::string_view name, uint16_t product, bool secondContrast) {
    UserBlockLayout l;
    l.className = name;
    l.productId = product;
    l.size = 32;
    // The last field, pad sensitivity, fills bytes 10 and 11, so 12 bytes cover all fields. Adding
    // one further on requires raising this, or its value is zeroed on reading.
    l.keptSize = 12;
    l.backlightOffset = 4;
    l.backlightStart = 80;
    l.contrast1Offset = 5;
    l.contrast2Offset = secondContrast ? 6 : kNone;
    l.padFlagOffset = 8;
    l.padCurveOffset = 9;
    l.padSensitivityOffset = 10;
    return l;
}

UserBlockLayout studio() {
    UserBlockLayout l;
    l.className = "BrakkaStudio";
    l.productId = P::kBrakkaStudio;
    l.size = 96;
    l.emptyMeansNoData = true;
    // Part 1 is still read and kept in the copy, but write never sends it.
    l.unwrittenPart = 1;
    l.backlightOffset = 4;
    l.backlightStart = 85;
    l.padFlagOffset = 5;
    l.padCurveOffset = 6;
    l.etsnOffset = 7;
    l.padSensitivityOffset = 8;
    // Two screens at three bytes each occupy bytes 64 to 69.
    l.displayCalibrationOffset = 64;
    l.displayCalibrationScreens = 2;
    return l;
}

// Common start for the layouts that keep their identity form at the default and treat a leading
// 0xFF 0xFF as no data. The callers add the fields and may override what is set here.
UserBlockLayout spindraId(std::string_view name, uint16_t product, uint8_t version, uint16_t size) {
    UserBlockLayout l;
    l.className = name;
    l.productId = product;
    l.version = version;
    l.size = size;
    l.emptyMeansNoData = true;
    return l;
}

UserBlockLayout d2() {
    auto l = spindraId("SpindraDirixD2", P::kSpindraDirixD2, 1, 64);
    l.rejectVersionZero = true;
    l.unitOffset = 4;
    // Units 0 and 1 are accepted; decodeBlock turns a larger stored number into 0.
    l.unitMaximum = 1;
    l.ledLevels = LEDLevelForm::Scaled;
    l.ledOnOffset = 5;
    l.ledOffOffset = 6;
    l.ledFactor = 1.0f;
    l.screenBacklightOffset = 7;
    l.displayCalibrationOffset = 8;
    l.displayCalibrationScreens = 2;
    // Four pairs fill bytes 16 to 31 and four triples bytes 32 to 55, just behind them.
    l.pairs = {kFirst4, 16};
    l.triples = {kSecond4, 32};
    return l;
}

UserBlockLayout f1() {
    UserBlockLayout l;
    l.className = "SpindraDirixF1";
    l.productId = P::kSpindraDirixF1;
    l.identity = Identity::Header;
    l.size = 63;
    // Equal to size, so the whole block travels as a single feature report.
    l.partSize = 63;
    l.unitOffset = 2;
    l.unitMaximum = 3;
    // Here pots 0 to 3 are the triples and 4 to 7 the pairs, the reverse of d2. The triples end at
    // byte 29 and the pairs follow at 30.
    l.triples = {kFirst4, 6};
    l.pairs = {kSecond4, 30};
    l.readFailure = ReadFailureText::None;
    l.writeFailure = WriteFailureText::ToDevice;
    l.unchanged = UnchangedText::None;
    return l;
}

UserBlockLayout s2mk1() {
    UserBlockLayout l;
    l.className = "SpindraDirixS2MK1";
    l.productId = P::kSpindraDirixS2MK1;
    l.identity = Identity::Header;
    l.size = 160;
    l.emptyMeansNoData = true;
    // With no unit number, this makes encodeBlock write the 32-bit value 1 as the header, in bytes
    // 0 to 3; the pairs start right behind it at 4.
    l.buildFromFF = true;
    l.pairs = {kS2MK1Pairs, 4};
    l.triples = {kS2MK1Triples, 32};
    l.jogOffset = 128;
    // One marker byte per deck, directly after the two 4-byte threshold entries at 128 to 135.
    l.jogMarkerOffset = 136;
    l.readFailure = ReadFailureText::Data;
    l.writeFailure = WriteFailureText::ToDevice;
    l.unchanged = UnchangedText::None;
    l.badHeaderLogged = true;
    return l;
}

UserBlockLayout s2mk2() {
    auto l = spindraId("SpindraDirixS2MK2", P::kSpindraDirixS2MK2, 0, 128);
    // 16 triples take 96 bytes and end at 107; the five pairs fill 108 to 127, the end of the
    // block.
    l.triples = {kS2MK2Triples, 12};
    l.pairs = {kS2MK2Pairs, 108};
    return l;
}

UserBlockLayout s4mk1() {
    UserBlockLayout l;
    l.className = "SpindraDirixS4MK1";
    l.productId = P::kSpindraDirixS4MK1;
    l.identity = Identity::Header;
    l.transport = Transport::MemoryBlocks;
    l.size = 192;
    l.bigEndian = true;
    l.buildFromFF = true;
    l.pairs = {kS4MK1Pairs, 4};
    l.triples = {kS4MK1Triples, 32};
    // The block is packed without gaps: 25 triples from 32 reach byte 181, the jog thresholds take
    // 182 to 189 and the markers 190 and 191. Another triple would shift everything after it.
    l.jogOffset = 182;
    l.jogMarkerOffset = 190;
    l.readFailure = ReadFailureText::Data;
    l.unchanged = UnchangedText::None;
    l.badHeaderLogged = true;
    return l;
}

UserBlockLayout s4mk2() {
    auto l = spindraId("SpindraDirixS4MK2", P::kSpindraDirixS4MK2, 1, 192);
    // 25 triples from 14 end at 163, and seven pairs from 164 end exactly at the block's 192
    // bytes.
    l.triples = {kS4MK2Triples, 14};
    l.pairs = {kS4MK2Pairs, 164};
    return l;
}

UserBlockLayout s5() {
    auto l = spindraId("SpindraDirixS5", P::kSpindraDirixS5, 1, 256);
    l.partSize = 256;
    l.ledLevels = LEDLevelForm::Scaled;
    l.ledOnOffset = 4;
    l.ledOffOffset = 5;
    // decodeBlock and encodeBlock do not apply this factor; they move the raw LED bytes.
    l.ledFactor = 0.64f;
    l.screenBacklightOffset = 6;
    l.displayCalibrationOffset = 8;
    l.displayCalibrationScreens = 2;
    // The display calibration ends at byte 13, so the pairs can begin at 14; five of them lead up
    // to the triples at 34.
    l.pairs = {kS5Pairs, 14};
    l.triples = {kS5Triples, 34};
    return l;
}

UserBlockLayout s8() {
    auto l = spindraId("SpindraDirixS8", P::kSpindraDirixS8, 2, 512);
    // Two parts of 256 bytes, sent as reports 0xD0 and 0xD1.
    l.partSize = 256;
    l.rejectVersionZero = true;
    l.ledLevels = LEDLevelForm::Scaled;
    l.ledOnOffset = 4;
    l.ledOffOffset = 5;
    l.ledFactor = 0.64f;
    l.screenBacklightOffset = 6;
    l.displayCalibrationOffset = 8;
    l.displayCalibrationScreens = 2;
    l.pairs = {kS8Pairs, 32};
    // The 33 triples cross the part boundary. Pot 41, at position 28, starts at 84 + 6 * 28 = 252,
    // so its minimum and centre lie in the first part and its maximum in the second.
    l.triples = {kS8Triples, 84};
    return l;
}

UserBlockLayout x1mk1() {
    UserBlockLayout l;
    l.className = "SpindraDirixX1MK1";
    l.productId = P::kSpindraDirixX1MK1;
    l.identity = Identity::Header;
    l.transport = Transport::MemoryBlocks;
    l.size = 64;
    l.bigEndian = true;
    l.buildFromFF = true;
    // Relies on the MemoryBlocks transport, because write then calls writeBlocks directly without
    // going through writePart.
    l.writeEveryTime = true;
    l.unitOffset = 2;
    l.unitMaximum = 3;
    // Bytes 0 to 5 belong to the header, with the unit number at 2, so the pots cannot start
    // earlier than 6.
    l.triples = {kFirst8, 6};
    l.readFailure = ReadFailureText::None;
    l.unchanged = UnchangedText::None;
    return l;
}

UserBlockLayout x1mk2() {
    auto l = spindraId("SpindraDirixX1MK2", P::kSpindraDirixX1MK2, 0, 64);
    l.unitOffset = 4;
    l.unitMaximum = 3;
    // Eight triples from 16 use the block up to its last byte, 63.
    l.triples = {kFirst8, 16};
    return l;
}

UserBlockLayout z1() {
    auto l = spindraId("SpindraDirixZ1", P::kSpindraDirixZ1, 1, 96);
    l.triples = {kZ1Triples, 18};
    l.pairs = {kZ1Pairs, 84};
    // A write without changes is traced as a warning for this model, though it still succeeds.
    l.unchanged = UnchangedText::Error;
    return l;
}

UserBlockLayout z2() {
    auto l = spindraId("SpindraDirixZ2", P::kSpindraDirixZ2, 1, 224);
    l.ledLevels = LEDLevelForm::FromRange;
    l.ledOnOffset = 4;
    l.ledOffOffset = 6;
    // The deck mode byte lies between the two LED levels, so the pair is not contiguous here.
    l.deckModeOffset = 5;
    l.triples = {kZ2Triples, 32};
    l.pairs = {kZ2Pairs, 170};
    return l;
}

// Built on the first call and const afterwards, so pointers and spans into it stay valid while the
// program runs normally.
const std::vector<UserBlockLayout>& table() {
    static const std::vector<UserBlockLayout> layouts = {
        grooveMK2("BrakkaMK2", P::kBrakkaMK2, true),
        grooveMK2("BrakkaQuillMK2", P::kBrakkaQuillMK2, false),
        studio(),
        d2(),
        f1(),
        s2mk1(),
        s2mk2(),
        s4mk1(),
        s4mk2(),
        s5(),
        s8(),
        x1mk1(),
        x1mk2(),
        z1(),
        z2(),
    };
    return layouts;
}

} // namespace

std::span<const UserBlockLayout> userBlockLayouts() {
    return table();
}

// Compares the full class name exactly and returns nullptr for a class without a layout. The
// result points into the shared table and must not be deleted.
const UserBlockLayout* findUserBlockLayout(std::string_view className) {
    for (const auto& layout : table()) {
        if (layout.className == className)
            return &layout;
    }
    return nullptr;
}

} // namespace OV::QHL2::SERVER::UserData
