/*
 * Serialises the two message kinds into complete SysEx byte strings, from 0xF0 through the
 * manufacturer id, the fixed fields and the text to 0xF7.
 */
#include "dawremote/AMSysexMessage.h"
#include "dawremote/DawSysexMessage.h"

#include "OV/DeviceIds.h"

namespace OV::DawRemote {

namespace {

void appendManufacturer(std::vector<uint8_t>& bytes) {
    constexpr uint32_t id = DeviceIds::kSysExManufacturerId;
    bytes.push_back(uint8_t(id >> 16));
    bytes.push_back(uint8_t(id >> 8));
    bytes.push_back(uint8_t(id));
}

} // namespace

std::vector<uint8_t> DawSysexMessage::toBytes() const {
    std::vector<uint8_t> bytes;
    // Fifteen bytes surround the text: start, three of manufacturer, four letters, two of id, four
    // of value, end.
    bytes.reserve(15 + text.size());
    bytes.push_back(0xF0);
    appendManufacturer(bytes);
    bytes.insert(bytes.end(), {'c', 'u', 'b', 'a'});
    bytes.push_back(uint8_t(id));
    bytes.push_back(uint8_t(id >> 8));
    // Made unsigned so that the shifts work on the plain bit pattern of negative values. The low
    // byte goes first: 0x01020304 is written as 04 03 02 01.
    const uint32_t word = uint32_t(value);
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(uint8_t(word >> shift));
    }
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0xF7);
    return bytes;
}

std::vector<uint8_t> AMSysexMessage::toBytes() const {
    std::vector<uint8_t> bytes;
    bytes.reserve(14 + text.size());
    bytes.push_back(0xF0);
    appendManufacturer(bytes);
    bytes.insert(bytes.end(), {0x00, 0x00, 'D', 'C', versionMajor, versionMinor, command, parameter1, parameter2});
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0xF7);
    return bytes;
}

} // namespace OV::DawRemote
