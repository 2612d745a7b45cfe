#include "OV/Drivers/KeyboardDevice.h"

#include "OV/Drivers/DebugPrint.h"

namespace OV::Drivers {

NTSTATUS USBAudioClassDevice::prepareHardware() {
    const NTSTATUS status = USBAudioDevice::prepareHardware();
    if (!ntSuccess(status)) {
        return status;
    }
    if (m_deviceMode == DeviceMode::kFirmwareUpdate || m_deviceMode == DeviceMode::kDisplay ||
        m_dfuState == DFUState::kDfuMode || m_dfuState == DFUState::kRunTimeOnly) {
        selectConfig(Selection::SingleInterface);
        if (m_deviceMode == DeviceMode::kDisplay && !initBulkDataPipe()) {
            return NtStatus::kInvalidParameter;
        }
        return NtStatus::kSuccess;
    }
    const NTSTATUS selected = selectConfig(Selection::MultipleInterfaces);
    if (!ntSuccess(selected)) {
        driverPrint("USBAudioClassDevice::prepareHardware: UsbTargetDeviceSelectConfig() failed with status %X "
                    "(%s)!\n",
                    selected, statusName(selected));
    }
    return selected;
}

NTSTATUS USBAudioClassDevice::startAudioStreamingOnDevice(const StreamSettings&) {
    const NTSTATUS status = NtStatus::kInvalidDeviceRequest;
    driverPrint("USBAudioClassDevice::startAudioStreamingOnDevice: setSampleRate failed with status %X (%s)!\n",
                status, statusName(status));
    return status;
}

KeyboardDevice::~KeyboardDevice() = default;

std::unique_ptr<Device> KeyboardDriver::createDevice() {
    // The device object comes from the driver pool: an allocation failure means no device.
    void* probe = poolAllocate(sizeof(KeyboardDevice));
    if (probe == nullptr) {
        return nullptr;
    }
    poolFree(probe);
    return std::make_unique<KeyboardDevice>(m_build);
}

} // namespace OV::Drivers
