#pragma once

// A real USB device through libusb. Opening claims every interface of the active configuration, detaching a kernel
// driver bound to it (and giving it back when the target closes); each continuous reader is a thread that reads its
// endpoint and stamps each read with CLOCK_MONOTONIC nanoseconds.

#include "platform/threads/OwnedThread.h"
#include "platform/usb/UsbTarget.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

struct libusb_context;
struct libusb_device;
struct libusb_device_handle;

namespace OV::Platform {

struct UsbDeviceAddress {
    uint8_t bus = 0;
    uint8_t address = 0;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
};

class LibusbTarget : public UsbTarget {
public:
    // The present devices of the vendor whose product id is one of productIds (all of the vendor's when empty).
    static std::vector<UsbDeviceAddress> list(uint16_t vendorId, const std::vector<uint16_t>& productIds);
    // Opens and claims the device; null when it is not there or cannot be opened (error receives libusb's text).
    static std::unique_ptr<LibusbTarget> open(const UsbDeviceAddress& address, std::string* error = nullptr);
    ~LibusbTarget() override;
    LibusbTarget(const LibusbTarget&) = delete;
    LibusbTarget& operator=(const LibusbTarget&) = delete;

    std::vector<uint8_t> deviceDescriptor() override;
    UsbResult<std::vector<uint8_t>> configurationDescriptor() override;
    size_t interfaceCount() override;
    UsbResult<size_t> controlTransfer(const UsbSetupPacket& setup, std::span<uint8_t> data, int timeoutMs) override;
    UsbResult<size_t> bulkWrite(uint8_t endpoint, std::span<const uint8_t> data, int timeoutMs) override;
    UsbResult<void> startContinuousReader(uint8_t endpoint, size_t transferLength, ReaderCallback callback) override;
    void stop() override;
    void start() override;
    void deconfigure() override;
    bool isConnected() override;

private:
    LibusbTarget(libusb_context* context, libusb_device_handle* handle);
    void readLoop(uint8_t endpoint, size_t transferLength, bool interrupt, const ReaderCallback& callback);
    bool isInterruptEndpoint(uint8_t endpoint);

    libusb_context* m_context;
    libusb_device_handle* m_handle;
    std::vector<int> m_claimed;
    std::atomic<bool> m_stopped{false};
    std::atomic<bool> m_gone{false};
    std::mutex m_readerMutex;
    std::vector<std::unique_ptr<OwnedThread>> m_readers;
};

} // namespace OV::Platform
