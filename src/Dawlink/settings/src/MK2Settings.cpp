/*
 * Converts key zones between their record and the eight-byte word of the device, and fills
 * fixed-size name fields.
 */
#include "OV/Dawlink/Settings/MK2Settings.h"

#include "OV/GP/StringUtils.h"

#include <algorithm>
#include <cstring>

namespace OV::dawcontrol::hw::plenara_dirix::mk2::cmm {

namespace {

constexpr uint8_t kZoneOff = 0x80;
constexpr uint8_t kZoneOn = 0x30;
constexpr uint8_t kCurveBits = 0x0F;
constexpr uint8_t kFallbackHue = 11;

} // namespace

DeviceKeyZone toDeviceKeyZone(const KeyZone& zone, uint64_t velocityCurve) {
    // Colours outside 1 to 16 become 11.
    const uint8_t hue = zone.colour >= 1 && zone.colour <= 16 ? zone.colour : kFallbackHue;
    // The fourth byte joins the zone state with the low four bits of the curve: curve 2 gives 0x32
    // for a zone that is on and 0x82 for one that is off.
    return {zone.upperKey,
            uint8_t(zone.transpose),
            zone.channel,
            uint8_t((zone.off ? kZoneOff : kZoneOn) | (velocityCurve & kCurveBits)),
            colourByte(hue, 0),
            colourByte(hue, 2),
            0,
            0};
}

KeyZone keyZoneFromDevice(const DeviceKeyZone& word) {
    // Bit 0x80 alone tells off from on; the curve bits are dropped.
    return {word[0], int8_t(word[1]), word[2], (word[3] & kZoneOff) != 0, uint8_t(word[5] >> 2)};
}

KeyZone defaultKeyZone() {
    return keyZoneFromDevice(defaultDeviceKeyZone());
}

// The size must be at least 1: one byte is kept for the terminating zero, and the memset supplies
// it.
void storeName(std::string_view text, char* name, std::size_t size) {
    // A cut inside a UTF-8 sequence would leave a name that no JSON reader takes back: cut before the sequence.
    const std::size_t length = GP::wholeUtf8PrefixLength(text, size - 1);
    std::memset(name, 0, size);
    std::memcpy(name, text.data(), length);
}

} // namespace OV::dawcontrol::hw::plenara_dirix::mk2::cmm
