/*
 * Forwards report and query calls to the controller device, splitting raw report bytes into an id
 * and a payload on the way.
 */
#include "maps/KeyboardDeviceLink.h"

#include "devices/ControllerDevice.h"

namespace OV::QHL2::SERVER::KeyboardMK1 {

namespace {

// Reads bytes[0] unconditionally, so callers must rule out an empty span first, as both writers
// do. A one-byte report yields a payload of size 0.
HIDReport reportOf(std::span<const uint8_t> bytes) {
    return HIDReport(bytes[0], bytes.data() + 1, bytes.size() - 1);
}

} // namespace

bool KeyboardDeviceLink::writeOutputReport(std::span<const uint8_t> report) {
    return !report.empty() && m_device.writeOutputReport(reportOf(report));
}

bool KeyboardDeviceLink::writeFeatureReport(std::span<const uint8_t> report) {
    return !report.empty() && m_device.setFeature(reportOf(report));
}

bool KeyboardDeviceLink::getFirmwareVersion(uint32_t& version) {
    return m_device.getFirmwareVersion(version);
}

bool KeyboardDeviceLink::getHardwareRevision(uint32_t& revision) {
    return m_device.getHardwareRevision(revision);
}

bool KeyboardDeviceLink::getKeyCount(uint32_t& keys) {
    return m_device.getValueU(FourCC::Keys, keys);
}

} // namespace OV::QHL2::SERVER::KeyboardMK1
