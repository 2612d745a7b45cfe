#pragma once

// The streaming layer of the class chain (isochronous audio): stream settings, buffer presets, streaming clients
// and the status I/O controls of the 0x8087 family.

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
    virtual bool processKernelClient(const int32_t* inBuffer, int32_t* outBuffer, uint32_t sampleRate,
                                     uint32_t frames) = 0;

protected:
    // Waits for the streaming requests and frees the streaming resources (release hardware).
    void releaseStreaming() {}
    NTSTATUS setKernelClient(uint32_t) { return NtStatus::kSuccess; }

    StreamSettings m_streamSettings;
};

} // namespace OV::Drivers
