/*
 * Writes LED bytes to a HID device as one output report per segment. When a copy is kept, it holds
 * the bytes of the last successful writes, and a segment that matches it is skipped unless forced.
 * One mutex guards the segment list and the copy, and it stays held during the device writes.
 */
#include "devices/LEDReports.h"

#include "devices/HIDDevice.h"

#include <algorithm>
#include <cstring>

namespace OV::QHL2 {

LEDReportSender::LEDReportSender(std::span<const LEDReportSegment> segments, Copy copy, size_t copySize)
    : m_segments(segments.begin(), segments.end()), m_keepCopy(copy == Copy::Kept) {
    size_t covered = 0;
    for (const auto& segment : m_segments) {
        covered = std::max(covered, size_t(segment.first) + segment.count);
    }
    if (m_keepCopy) {
        // The copy reaches the end of the furthest segment: segments 0+60 and 60+40 need 100 bytes
        // even if copySize is smaller.
        m_copy.assign(std::max(covered, copySize), 0xFF);
    }
}

void LEDReportSender::invalidate() {
    std::lock_guard lock(m_mutex);
    std::fill(m_copy.begin(), m_copy.end(), 0xFF);
}

void LEDReportSender::setSegments(std::span<const LEDReportSegment> segments) {
    std::lock_guard lock(m_mutex);
    m_segments.assign(segments.begin(), segments.end());
}

bool LEDReportSender::send(HIDDevice& device, std::span<const uint8_t> bytes, bool force) {
    std::lock_guard lock(m_mutex);
    bool allSent = true;
    for (const auto& segment : m_segments) {
        if (size_t(segment.first) + segment.count > bytes.size()) {
            continue; // a segment past the LED bytes has nothing to send
        }
        const uint8_t* values = bytes.data() + segment.first;
        // Segments set later may end past the copy, which is never resized; those are sent without
        // comparing.
        const bool compare = m_keepCopy && size_t(segment.first) + segment.count <= m_copy.size();
        if (compare && !force && std::equal(values, values + segment.count, m_copy.begin() + segment.first)) {
            continue;
        }
        const HIDReport report(segment.reportId, values, segment.count);
        if (!device.writeOutputReport(report)) {
            // The copy keeps its old bytes after a failed write, and the remaining segments still
            // go out.
            allSent = false;
            continue;
        }
        if (compare) {
            std::memcpy(m_copy.data() + segment.first, values, segment.count);
        }
    }
    return allSent;
}

} // namespace OV::QHL2
