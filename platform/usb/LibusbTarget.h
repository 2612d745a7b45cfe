#pragma once

// A real USB device through libusb. Opening claims every interface of the active configuration, detaching a kernel
// driver bound to it (and giving it back when the target closes); each continuous reader is a thread that reads its
// endpoint and stamps each read with CLOCK_MONOTONIC nanoseconds. Isochronous transfers are libusb's asynchronous
// ones; their completions run on the target's event thread, made with the first isochronous transfer. libusb
// schedules isochronous packets as soon as possible: the start frame of a transfer is not used, and the frame number
// is the monotonic clock in milliseconds.

#include "platform/threads/OwnedThread.h"
#include "platform/usb/UsbTarget.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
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
    std::unique_ptr<UsbIsoTransfer> allocateIsoTransfer(uint8_t endpoint, uint32_t maxPackets) override;
    UsbResult<void> submitIsoTransfer(UsbIsoTransfer& transfer) override;
    UsbResult<uint32_t> currentFrameNumber() override;
    UsbResult<void> resetPipe(uint8_t endpoint) override;

    class IsoTransfer;

private:
    friend class IsoTransfer;
    void runEvents();
    void onIsoCompleted(IsoTransfer& transfer);
    // Cancels the endpoint's transfers in flight (all with 0xFF) and waits, off the event thread, until they ended.
    void cancelIsoTransfers(uint8_t endpoint);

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

    std::mutex m_isoMutex;
    std::condition_variable m_isoChanged;
    std::set<IsoTransfer*> m_isoInFlight;
    uint32_t m_isoCompleting = 0; // completions taken off the set that have not returned yet
    std::atomic<bool> m_eventsQuit{false};
    OwnedThread m_events;
};

} // namespace OV::Platform
