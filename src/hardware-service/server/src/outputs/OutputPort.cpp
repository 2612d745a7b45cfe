/*
 * Carries reports, vendor commands and data blocks from the output code to whichever USB device is
 * current. The device is asked from the source at each call, so a port can outlive a device and
 * follow its replacement. Each call then checks that the device is open and of the fitting kind;
 * if not, it returns false and sends nothing.
 */
#include "outputs/OutputPort.h"

#include "devices/FX2Device.h"
#include "devices/HIDDevice.h"

#include <algorithm>

namespace OV::QHL2::SERVER::Outputs {

namespace {

// The kind is compared before the cast, and a null result stands for no device, a closed one or
// one of another kind.
HIDDevice* asHID(USBDevice* device) {
    if (!device || !device->isOpened() || device->kind() != USBDevice::kHIDKind)
        return nullptr;
    return dynamic_cast<HIDDevice*>(device);
}

FX2Device* asFX2(USBDevice* device) {
    if (!device || !device->isOpened() || device->kind() != USBDevice::kFX2Kind)
        return nullptr;
    return dynamic_cast<FX2Device*>(device);
}

} // namespace

bool DeviceOutputPort::isOpen() const {
    USBDevice* const device = m_source ? m_source() : nullptr;
    return device && device->isOpened();
}

// The first byte is the report ID and the rest the payload: 4 bytes in give an ID and 3 data
// bytes. An empty report has no ID and is refused.
bool DeviceOutputPort::writeOutputReport(std::span<const uint8_t> report) {
    const auto hid = asHID(m_source ? m_source() : nullptr);
    if (!hid || report.empty())
        return false;
    return hid->writeOutputReport(HIDReport(report[0], report.data() + 1, report.size() - 1));
}

bool DeviceOutputPort::setFeatureReport(std::span<const uint8_t> report) {
    const auto hid = asHID(m_source ? m_source() : nullptr);
    if (!hid || report.empty())
        return false;
    return hid->setFeature(HIDReport(report[0], report.data() + 1, report.size() - 1));
}

bool DeviceOutputPort::vendorCommand(VendorCommand command, std::span<const uint8_t> data) {
    const auto fx2 = asFX2(m_source ? m_source() : nullptr);
    if (!fx2)
        return false;
    switch (command) {
    case VendorCommand::LEDsAndDigits:
        return fx2->vendorCommand5(data.data(), data.size());
    case VendorCommand::LEDBytes:
        return fx2->vendorCommand(data.data(), data.size());
    case VendorCommand::DeviceSettings:
        // vendorCommand15 gets no length, so the size must match the block exactly before the
        // pointer is passed on.
        return data.size() == FX2Device::kBlockSize && fx2->vendorCommand15(data.data());
    }
    return false;
}

bool DeviceOutputPort::getFeatureReport(uint8_t reportId, std::span<uint8_t> data) {
    const auto hid = asHID(m_source ? m_source() : nullptr);
    if (!hid)
        return false;
    HIDReport report(data.size(), reportId);
    // A reply under another ID counts as a failure, and data is written only after this test, so
    // the caller's bytes stay unchanged on failure.
    if (!hid->getWholeFeature(report) || report.reportId() != reportId)
        return false;
    std::copy(report.data(), report.data() + data.size(), data.begin());
    return true;
}

bool DeviceOutputPort::readBlocks(uint8_t first, std::span<uint8_t> data) {
    const auto fx2 = asFX2(m_source ? m_source() : nullptr);
    return fx2 && fx2->readBlock(first, data.data(), data.size());
}

bool DeviceOutputPort::writeBlocks(uint8_t first, std::span<const uint8_t> data) {
    const auto fx2 = asFX2(m_source ? m_source() : nullptr);
    return fx2 && fx2->writeBlock(first, data.data(), data.size());
}

} // namespace OV::QHL2::SERVER::Outputs
