#pragma once

// The top of the class chain. USBAudioDevice (isochronous streaming) and USBAudioClassDevice (the MIDI child and
// USB-MIDI) carry their slots here and pass every call down to the firmware-update layer, except what the display
// mode needs at prepare hardware (the single-interface configuration and the bulk display pipe); the streaming
// and MIDI parts fill them in. KeyboardDevice fixes the build's interface GUID.

#include "OV/Drivers/USBDFUDevice.h"

namespace OV::Drivers {

struct StreamSettings {
    uint32_t sampleRate = 48000;
    uint32_t format = 0;
    uint32_t channels = 0;
};

class USBAudioDevice : public USBDFUDevice {
public:
    explicit USBAudioDevice(const DriverBuild& build) : USBDFUDevice(build) {}

    NTSTATUS init(DeviceInit* deviceInit) override { return USBDFUDevice::init(deviceInit); }
    NTSTATUS deviceD0Entry(PowerState previous) override { return USBDFUDevice::deviceD0Entry(previous); }
    NTSTATUS deviceD0Exit(PowerState target) override { return USBDFUDevice::deviceD0Exit(target); }
    NTSTATUS selfManagedIoSuspend() override { return USBDFUDevice::selfManagedIoSuspend(); }
    NTSTATUS selfManagedIoRestart() override { return USBDFUDevice::selfManagedIoRestart(); }
    void ioDeviceControl(IoQueue& queue, const RequestPtr& request, size_t outputLength, size_t inputLength,
                         uint32_t code) override {
        USBDFUDevice::ioDeviceControl(queue, request, outputLength, inputLength, code);
    }

    // Slots 20-22.
    virtual NTSTATUS startAudioStreamingOnDevice(const StreamSettings& settings) = 0;
    virtual NTSTATUS stopAudioStreamingOnDevice() = 0;
    virtual bool processKernelClient(const void* inBuffer, void* outBuffer, uint32_t sampleRate, uint32_t frames) = 0;

protected:
    StreamSettings m_streamSettings;
};

class USBAudioClassDevice : public USBAudioDevice {
public:
    explicit USBAudioClassDevice(const DriverBuild& build) : USBAudioDevice(build) {}

    NTSTATUS init(DeviceInit* deviceInit) override { return USBAudioDevice::init(deviceInit); }
    NTSTATUS prepareHardware() override;
    NTSTATUS releaseHardware() override { return USBAudioDevice::releaseHardware(); }
    NTSTATUS deviceD0Entry(PowerState previous) override { return USBAudioDevice::deviceD0Entry(previous); }
    NTSTATUS deviceD0Exit(PowerState target) override { return USBAudioDevice::deviceD0Exit(target); }
    void ioDeviceControl(IoQueue& queue, const RequestPtr& request, size_t outputLength, size_t inputLength,
                         uint32_t code) override {
        USBAudioDevice::ioDeviceControl(queue, request, outputLength, inputLength, code);
    }
    void onFileCleanup(FileObject& fileObject) override { USBAudioDevice::onFileCleanup(fileObject); }
    NTSTATUS selfManagedIoSuspend() override { return USBAudioDevice::selfManagedIoSuspend(); }
    void onContinuousReaderData(const UsbPipe& pipe, std::span<const uint8_t> data, uint64_t timestamp) override {
        USBAudioDevice::onContinuousReaderData(pipe, data, timestamp);
    }

    NTSTATUS startAudioStreamingOnDevice(const StreamSettings& settings) override;
    NTSTATUS stopAudioStreamingOnDevice() override { return NtStatus::kSuccess; }
    bool processKernelClient(const void*, void*, uint32_t, uint32_t) override { return true; }
};

class KeyboardDevice : public USBAudioClassDevice {
public:
    explicit KeyboardDevice(const DriverBuild& build) : USBAudioClassDevice(build) {}
    ~KeyboardDevice() override;

    std::string deviceInterfaceGuid() const override { return std::string(m_build.interfaceGuid); }
};

// The driver of a build: creates one KeyboardDevice per keyboard.
class KeyboardDriver : public Driver {
public:
    explicit KeyboardDriver(const DriverBuild& build) : m_build(build) {}
    std::unique_ptr<Device> createDevice() override;
    const DriverBuild& build() const { return m_build; }

private:
    const DriverBuild& m_build;
};

} // namespace OV::Drivers
