#include "OV/Dawlink/Settings/MK2SettingsBytes.h"

#include "platform/devices/LittleEndian.h"

#include <algorithm>

namespace OV::dawcontrol::hw::plenara_dirix::mk2::cmm {

namespace {

using A = AssignmentLayout;
using Platform::loadLE16;
using Platform::storeLE16;

template <std::size_t N> void putWord(std::span<uint8_t, N> bytes, std::size_t at, int16_t value) {
    storeLE16(bytes.data() + at, uint16_t(value));
}

template <std::size_t N> int16_t signedWord(std::span<const uint8_t, N> bytes, std::size_t at) {
    return int16_t(loadLE16(bytes.data() + at));
}

// The four bytes every assignment record begins with.
template <class Record, std::size_t N> void putAssignment(const Record& record, std::span<uint8_t, N> bytes) {
    bytes[A::kMessageType] = record.messageType;
    bytes[A::kNumber] = record.number;
    bytes[A::kChannel] = record.channel;
    bytes[A::kFlags] = record.flags;
}

template <class Record, std::size_t N> Record assignmentOf(std::span<const uint8_t, N> bytes) {
    Record record;
    record.messageType = bytes[A::kMessageType];
    record.number = bytes[A::kNumber];
    record.channel = bytes[A::kChannel];
    record.flags = bytes[A::kFlags];
    return record;
}

template <std::size_t Size, std::size_t N> std::span<uint8_t, Size> part(std::span<uint8_t, N> bytes, std::size_t at) {
    return bytes.subspan(at).template first<Size>();
}

template <std::size_t Size, std::size_t N>
std::span<const uint8_t, Size> part(std::span<const uint8_t, N> bytes, std::size_t at) {
    return bytes.subspan(at).template first<Size>();
}

std::span<uint8_t, A::kSize> slot(std::span<uint8_t, PageLayout::kSize> bytes, std::size_t first, std::size_t index) {
    return part<A::kSize>(bytes, first + index * A::kSize);
}

std::span<const uint8_t, A::kSize> slot(std::span<const uint8_t, PageLayout::kSize> bytes, std::size_t first,
                                        std::size_t index) {
    return part<A::kSize>(bytes, first + index * A::kSize);
}

void putNames(const std::array<SlotName, Page::kSlotCount>& names, std::span<uint8_t, PageLayout::kSize> bytes,
              std::size_t first) {
    for (std::size_t index = 0; index < names.size(); ++index)
        std::copy(names[index].begin(), names[index].end(), bytes.begin() + first + index * sizeof(SlotName));
}

void takeNames(std::span<const uint8_t, PageLayout::kSize> bytes, std::size_t first,
               std::array<SlotName, Page::kSlotCount>& names) {
    for (std::size_t index = 0; index < names.size(); ++index) {
        const auto name = bytes.subspan(first + index * sizeof(SlotName), sizeof(SlotName));
        std::transform(name.begin(), name.end(), names[index].begin(), [](uint8_t byte) { return char(byte); });
    }
}

} // namespace

void encode(const Knob& knob, std::span<uint8_t, A::kSize> bytes) {
    std::fill(bytes.begin(), bytes.end(), 0);
    putAssignment(knob, bytes);
    putWord(bytes, A::kMinimum, knob.minimum);
    putWord(bytes, A::kMaximum, knob.maximum);
    putWord(bytes, A::kCurrentValue, knob.currentValue);
    putWord(bytes, A::kIncrement, knob.increment);
}

void encode(const Button& button, std::span<uint8_t, A::kSize> bytes) {
    std::fill(bytes.begin(), bytes.end(), 0);
    putAssignment(button, bytes);
    putWord(bytes, A::kMinimum, button.offValue);
    putWord(bytes, A::kMaximum, button.onValue);
    putWord(bytes, A::kCurrentValue, button.currentValue);
    putWord(bytes, A::kIncrement, button.increment);
}

void encode(const Pedal& pedal, std::span<uint8_t, A::kSize> bytes) {
    std::fill(bytes.begin(), bytes.end(), 0);
    putAssignment(pedal, bytes);
    putWord(bytes, A::kMinimum, pedal.minimum);
    putWord(bytes, A::kMaximum, pedal.maximum);
    putWord(bytes, A::kCurrentValue, pedal.currentValue);
}

void encode(const PedalConfig& config, std::span<uint8_t, PedalConfigLayout::kSize> bytes) {
    bytes[PedalConfigLayout::kContinuousMode] = config.continuousMode ? 1 : 0;
    bytes[PedalConfigLayout::kInvert] = config.invert ? 1 : 0;
    bytes[PedalConfigLayout::kSwapTipAndRing] = config.swapTipAndRing ? 1 : 0;
}

void encode(const KeyZone& zone, std::span<uint8_t, KeyZoneLayout::kSize> bytes) {
    bytes[KeyZoneLayout::kUpperKey] = zone.upperKey;
    bytes[KeyZoneLayout::kTranspose] = uint8_t(zone.transpose);
    bytes[KeyZoneLayout::kChannel] = zone.channel;
    bytes[KeyZoneLayout::kOff] = zone.off ? 1 : 0;
    bytes[KeyZoneLayout::kColour] = zone.colour;
}

void encode(const TouchStrip& strip, std::span<uint8_t, TouchStripLayout::kSize> bytes) {
    using L = TouchStripLayout;
    std::fill(bytes.begin(), bytes.end(), 0);
    putAssignment(strip, bytes);
    putWord(bytes, L::kMinimum, strip.minimum);
    putWord(bytes, L::kMaximum, strip.maximum);
    putWord(bytes, L::kCurrentValue, strip.currentValue);
    bytes[L::kPhysicsModel] = strip.physicsModel;
    bytes[L::kParameter] = strip.parameter;
    storeLE16(bytes.data() + L::kCentreValue, strip.centreValue);
    storeLE16(bytes.data() + L::kTrailingWord, strip.trailingWord);
    bytes[L::kTrailingByte] = strip.trailingByte;
}

void encode(const Page& page, std::span<uint8_t, PageLayout::kSize> bytes) {
    using L = PageLayout;
    for (std::size_t index = 0; index < Page::kSlotCount; ++index) {
        encode(page.buttons[index], slot(bytes, L::kButtons, index));
        encode(page.knobs[index], slot(bytes, L::kKnobs, index));
    }
    std::copy(page.slotBytes.begin(), page.slotBytes.end(), bytes.begin() + L::kSlotBytes);
    putWord(bytes, L::kPageWord, page.pageWord);
    bytes[L::kPageNumber] = page.pageNumber;
    putNames(page.knobNames, bytes, L::kKnobNames);
    putNames(page.buttonNames, bytes, L::kButtonNames);
}

void encodePedalBlock(const Settings& settings, std::span<uint8_t, PedalBlockLayout::kSize> bytes) {
    using L = PedalBlockLayout;
    encode(settings.pedalA, part<A::kSize>(bytes, L::kPedalA));
    encode(settings.pedalB, part<A::kSize>(bytes, L::kPedalB));
    encode(settings.fsTipA, part<A::kSize>(bytes, L::kFsTipA));
    encode(settings.fsRingA, part<A::kSize>(bytes, L::kFsRingA));
    encode(settings.fsTipB, part<A::kSize>(bytes, L::kFsTipB));
    encode(settings.fsRingB, part<A::kSize>(bytes, L::kFsRingB));
}

Knob decodeKnob(std::span<const uint8_t, A::kSize> bytes) {
    auto knob = assignmentOf<Knob>(bytes);
    knob.minimum = signedWord(bytes, A::kMinimum);
    knob.maximum = signedWord(bytes, A::kMaximum);
    knob.currentValue = signedWord(bytes, A::kCurrentValue);
    knob.increment = signedWord(bytes, A::kIncrement);
    return knob;
}

Button decodeButton(std::span<const uint8_t, A::kSize> bytes) {
    auto button = assignmentOf<Button>(bytes);
    button.offValue = signedWord(bytes, A::kMinimum);
    button.onValue = signedWord(bytes, A::kMaximum);
    button.currentValue = signedWord(bytes, A::kCurrentValue);
    button.increment = signedWord(bytes, A::kIncrement);
    return button;
}

Pedal decodePedal(std::span<const uint8_t, A::kSize> bytes) {
    auto pedal = assignmentOf<Pedal>(bytes);
    pedal.minimum = signedWord(bytes, A::kMinimum);
    pedal.maximum = signedWord(bytes, A::kMaximum);
    pedal.currentValue = signedWord(bytes, A::kCurrentValue);
    return pedal;
}

PedalConfig decodePedalConfig(std::span<const uint8_t, PedalConfigLayout::kSize> bytes) {
    return {bytes[PedalConfigLayout::kContinuousMode] != 0, bytes[PedalConfigLayout::kInvert] != 0,
            bytes[PedalConfigLayout::kSwapTipAndRing] != 0};
}

KeyZone decodeKeyZone(std::span<const uint8_t, KeyZoneLayout::kSize> bytes) {
    return {bytes[KeyZoneLayout::kUpperKey], int8_t(bytes[KeyZoneLayout::kTranspose]), bytes[KeyZoneLayout::kChannel],
            bytes[KeyZoneLayout::kOff] != 0, bytes[KeyZoneLayout::kColour]};
}

TouchStrip decodeTouchStrip(std::span<const uint8_t, TouchStripLayout::kSize> bytes) {
    using L = TouchStripLayout;
    auto strip = assignmentOf<TouchStrip>(bytes);
    strip.minimum = signedWord(bytes, L::kMinimum);
    strip.maximum = signedWord(bytes, L::kMaximum);
    strip.currentValue = signedWord(bytes, L::kCurrentValue);
    strip.physicsModel = bytes[L::kPhysicsModel];
    strip.parameter = bytes[L::kParameter];
    strip.centreValue = loadLE16(bytes.data() + L::kCentreValue);
    strip.trailingWord = loadLE16(bytes.data() + L::kTrailingWord);
    strip.trailingByte = bytes[L::kTrailingByte];
    return strip;
}

Page decodePage(std::span<const uint8_t, PageLayout::kSize> bytes) {
    using L = PageLayout;
    Page page;
    for (std::size_t index = 0; index < Page::kSlotCount; ++index) {
        page.buttons[index] = decodeButton(slot(bytes, L::kButtons, index));
        page.knobs[index] = decodeKnob(slot(bytes, L::kKnobs, index));
    }
    std::copy_n(bytes.begin() + L::kSlotBytes, Page::kSlotCount, page.slotBytes.begin());
    page.pageWord = signedWord(bytes, L::kPageWord);
    page.pageNumber = bytes[L::kPageNumber];
    takeNames(bytes, L::kKnobNames, page.knobNames);
    takeNames(bytes, L::kButtonNames, page.buttonNames);
    return page;
}

void decodePedalBlock(std::span<const uint8_t, PedalBlockLayout::kSize> bytes, Settings& settings) {
    using L = PedalBlockLayout;
    settings.pedalA = decodePedal(part<A::kSize>(bytes, L::kPedalA));
    settings.pedalB = decodePedal(part<A::kSize>(bytes, L::kPedalB));
    settings.fsTipA = decodeButton(part<A::kSize>(bytes, L::kFsTipA));
    settings.fsRingA = decodeButton(part<A::kSize>(bytes, L::kFsRingA));
    settings.fsTipB = decodeButton(part<A::kSize>(bytes, L::kFsTipB));
    settings.fsRingB = decodeButton(part<A::kSize>(bytes, L::kFsRingB));
}

} // namespace OV::dawcontrol::hw::plenara_dirix::mk2::cmm
