#pragma once

// A HID device: input reports read on the device's worker thread and handed, with their arrival time, to one
// report callback; the synchronous report calls; output reports written with a bounded wait.

#include "OV/QHL2/SERVER/devices/USBDevice.h"

#include "platform/devices/HidReportDescriptor.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace OV::QHL2 {

// A HID report buffer: byte 0 is the report id, the data bytes follow. size() counts the data bytes only.
class HIDReport {
public:
    HIDReport(size_t size, uint8_t reportId);
    HIDReport(uint8_t reportId, const uint8_t* data, size_t size);

    uint8_t reportId() const { return m_bytes[0]; }
    size_t size() const { return m_bytes.size() - 1; }
    // Keeps byte 0; new data bytes are zero. Shrinking and growing back within what the report held before
    // allocates nothing.
    void resize(size_t size) { m_bytes.resize(size + 1); }

    uint8_t* data() { return m_bytes.data() + 1; }
    const uint8_t* data() const { return m_bytes.data() + 1; }
    // The whole buffer, id first, as the HID calls send and receive it.
    uint8_t* buffer() { return m_bytes.data(); }
    const uint8_t* buffer() const { return m_bytes.data(); }
    size_t bufferSize() const { return m_bytes.size(); }

private:
    std::vector<uint8_t> m_bytes;
};

class HIDDevice : public USBDevice {
public:
    // The report and its arrival time (Timestamp::now nanoseconds).
    using ReportCallback = std::function<void(const HIDReport& report, int64_t timestamp)>;

    class OSImpl;

    HIDDevice();
    ~HIDDevice() override;

    // Starts the reading thread; the caller stops a running one first. Non-zero on success.
    virtual uintptr_t startReading();
    virtual void stopReading();
    virtual bool getInputReport(HIDReport& report);
    // Reads the feature report named by report's id into report; received gets the data bytes the device answered
    // (a short answer leaves the report's further bytes as they were).
    virtual bool readFeature(HIDReport& report, size_t& received);
    // readFeature, whatever the length of the answer.
    bool getFeature(HIDReport& report);
    // readFeature, succeeding only when the device answered every data byte of the report.
    bool getWholeFeature(HIDReport& report);
    // Pads a report shorter than the device's output report length with zeros. Waits at most 500 ms, then
    // cancels the write and answers false.
    virtual bool writeOutputReport(const HIDReport& report);
    // Writes the reports laid back to back in reports, reportSize bytes each (id first), in order, each as
    // writeOutputReport writes one; every report is tried, also after one failed. The caller may reuse the bytes
    // once the call returns. Answers whether all were written; false without a report or for a size that does not
    // divide the bytes.
    virtual bool writeOutputReports(std::span<const uint8_t> reports, size_t reportSize);
    virtual bool setFeature(const HIDReport& report);

    // Set before startReading: the callback runs on the reading thread.
    void setReportCallback(ReportCallback callback);

    OSImpl* hidImpl() const { return m_hidImpl; }

    // One pass of the reading loop, for the loop itself and its measurement: reads one report into `report`
    // (resized to the input report length first) and hands it on. Answers the read's status.
    uint32_t readOneReport(Platform::DeviceHandle& handle, HIDReport& report, uint32_t inputLength);

private:
    OSImpl* m_hidImpl;
    ReportCallback m_reportCallback;
};

class HIDDevice::OSImpl : public USBDevice::OSImpl {
public:
    explicit OSImpl(HIDDevice& owner);
    ~OSImpl() override;

    bool open(const std::string& path) override;
    void close() override;
    bool readDeviceInfo(USBDeviceInfo& info) override;
    bool getDriverInfo(uint32_t& version) override;

    // The report lengths from the descriptor; none when the descriptor did not parse (capabilities not readable).
    // Read by the reading thread, which runs only between open and close.
    const std::optional<Platform::HidReportLengths>& capabilities() const { return m_capabilities; }
    // The output report length of the open device (0 while closed); writers on any thread may ask while another
    // thread opens or closes the device.
    uint32_t outputReportLength() const { return m_outputLength.load(); }

    HIDDevice& hidOwner() const { return m_hidOwner; }

private:
    HIDDevice& m_hidOwner;
    std::optional<Platform::HidReportLengths> m_capabilities;
    std::atomic<uint32_t> m_outputLength{0};
};

// HID attributes (vendor, product, version) and, with strings, the manufacturer, product and serial-number texts
// of an open HID handle; a text that cannot be read is left empty.
bool readHIDStrings(Platform::DeviceHandle* handle, USBDeviceInfo& info, bool withStrings);

} // namespace OV::QHL2
