#pragma once

// The LED output reports of the newer controllers: the LED bytes cut into consecutive reports, each sent as one
// output report whose byte 0 is its id. With a copy of what was last sent, a report goes out only when one of its
// bytes differs from that copy, and the copy takes the bytes once the write succeeded; without one every report
// is sent at every flush.

#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace OV::QHL2 {

class HIDDevice;

struct LEDReportSegment {
    uint8_t reportId = 0;
    uint16_t first = 0; // first LED byte
    uint16_t count = 0; // bytes after the report id
};

class LEDReportSender {
public:
    enum class Copy { None, Kept };

    // copySize: how many bytes the copy holds (at least the bytes the segments cover).
    LEDReportSender(std::span<const LEDReportSegment> segments, Copy copy, size_t copySize = 0);

    // Sends the segments of bytes; false when a write failed (its copy bytes stay as they were). Forced, every
    // segment goes out whatever the copy holds.
    bool send(HIDDevice& device, std::span<const uint8_t> bytes, bool force = false);
    // Makes every report go out at the next send.
    void invalidate();
    void setSegments(std::span<const LEDReportSegment> segments);

private:
    std::mutex m_mutex; // flushes may come from several request threads
    std::vector<LEDReportSegment> m_segments;
    bool m_keepCopy;
    std::vector<uint8_t> m_copy;
};

} // namespace OV::QHL2
