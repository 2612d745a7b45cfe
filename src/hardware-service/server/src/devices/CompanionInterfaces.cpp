/*
 * Both searches work the same way: a callback that captures the caller's locals by reference is
 * installed, one enumeration runs, and the function returns what the callback left in those
 * locals. The result is read as soon as enumerate returns, so nothing is reported for a device
 * that turns up later. The serial number picks the companion out of the interfaces the filter lets
 * through.
 */
#include "devices/CompanionInterfaces.h"

namespace OV::QHL2 {

namespace {

constexpr uint8_t kFirmwareUpdateState = 3;
constexpr uint32_t kDisplayInterfaceVersion = 2;

} // namespace

bool openMIDICompanion(USBDevice& device, const USBDeviceFilter& filter, const std::string& serial) {
    bool opened = false;
    USBDeviceFactory factory;
    factory.setCallbacks(
        [&](const USBDeviceOSHandle& path, const USBDeviceFilter&) {
            USBDeviceInfo info;
            if (!readDeviceInfoByPath(path, info, true) || queryDeviceMode(path) != 0 || info.serialNumber != serial) {
                return;
            }
            {
                // The block ends the probe's lifetime before the same path is opened for the
                // device below.
                DFUDevice probe;
                if (probe.open(path) && probe.status().valid != 0 && probe.status().state == kFirmwareUpdateState) {
                    return; // the interface is updating its firmware: keep things as they are
                }
            }
            if (device.isOpened()) {
                device.close();
            }
            // Each match reopens the device, so with several matches the last one decides the
            // answer.
            opened = device.open(path);
        },
        nullptr);
    factory.enumerate(filter, false);
    return opened;
}

std::unique_ptr<OVUCDevice> findDisplayCompanion(const USBDeviceFilter& filter, const std::string& serial) {
    std::unique_ptr<OVUCDevice> found;
    USBDeviceFactory factory;
    factory.setCallbacks(
        [&](const USBDeviceOSHandle& path, const USBDeviceFilter&) {
            // The first match wins; later paths are not even queried.
            if (found) {
                return;
            }
            USBDeviceInfo info;
            if (!readDeviceInfoByPath(path, info, true) || info.serialNumber != serial) {
                return;
            }
            auto candidate = std::make_unique<OVUCDevice>();
            if (candidate->open(path) &&
                candidate->supportsInterface(OVUCDevice::kDisplayInterface, kDisplayInterfaceVersion)) {
                found = std::move(candidate);
            }
        },
        nullptr);
    factory.enumerate(filter, false);
    return found;
}

} // namespace OV::QHL2
