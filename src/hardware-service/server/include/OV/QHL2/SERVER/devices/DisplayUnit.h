#pragma once

// One screen of a display implementation: its settings report, the output report buffer its pictures go out in,
// its chunk size, and the bulk device and frame buffer of a bulk screen. The unit's mutex is held by every write
// to its screen (pictures, pre-encoded data, settings), so that update threads and request threads take turns.

#include "OV/QHL2/SERVER/devices/HIDDevice.h"
#include "OV/QHL2/SERVER/devices/OVUCDevice.h"
#include "OV/QHL2/SERVER/devices/ScreenReports.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace OV::QHL2 {

// How a region of several strips goes out: the region (x, y and width in the report's units, rows), the strip
// width and the rows of a report, and the bytes of a unit. Strips are as wide as stripWidth, the last one what is
// left; row groups as tall as rowsPerReport, the last one what is left.
struct StripLayout {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t rows = 0;
    uint32_t stripWidth = 0;
    uint32_t rowsPerReport = 0;
    uint32_t unitBytes = 0;

    bool operator==(const StripLayout&) const = default;
    uint32_t strips() const { return (width + stripWidth - 1) / stripWidth; }
    uint32_t groups() const { return (rows + rowsPerReport - 1) / rowsPerReport; }
    uint32_t widthOf(uint32_t strip) const { return std::min(stripWidth, width - strip * stripWidth); }
    uint32_t rowsOf(uint32_t group) const { return std::min(rowsPerReport, rows - group * rowsPerReport); }
};

// The output reports of a region of several strips, laid back to back in the order they go out (strip after strip,
// each strip's row groups in order), so that the device takes them in one call. The queue remembers the layout its
// reports are framed for: a picture written again over the same region (the usual case) then stores only its
// pixels, and each store into a line the cache has lost waits.
class ReportQueue {
public:
    // Report slot s * groups + g holds strip s, row group g: its header and its 0xCD filler after the pixels are
    // written unless the queue holds that layout already.
    void prepare(uint8_t reportId, std::size_t reportSize, const StripLayout& layout) {
        const std::size_t count = std::size_t(layout.strips()) * layout.groups();
        if (reportSize == m_reportSize && reportId == m_reportId && layout == m_layout && count == m_count)
            return;
        m_reportId = reportId;
        m_reportSize = reportSize;
        m_layout = layout;
        m_count = count;
        m_bytes.resize(count * reportSize);
        for (uint32_t s = 0, slot = 0; s < layout.strips(); ++s) {
            for (uint32_t g = 0; g < layout.groups(); ++g, ++slot)
                frame(m_bytes.data() + slot * reportSize, layout.x + s * layout.stripWidth,
                      layout.y + g * layout.rowsPerReport, layout.widthOf(s), layout.rowsOf(g),
                      std::size_t(layout.rowsOf(g)) * layout.widthOf(s) * layout.unitBytes);
        }
    }

    uint8_t* pixels(std::size_t slot) {
        return m_bytes.data() + slot * m_reportSize + ScreenOutputReport::kPixelsOffset;
    }
    // The reports, as the device takes them.
    std::span<const uint8_t> reports() const { return m_bytes; }
    std::size_t reportSize() const { return m_reportSize; }

private:
    // The id, the header (x, y, width, rows; 16-bit little-endian each) and the filler after pixelBytes of pixels.
    void frame(uint8_t* report, uint32_t x, uint32_t y, uint32_t width, uint32_t rows, std::size_t pixelBytes) const {
        report[0] = m_reportId;
        const uint32_t fields[] = {x, y, width, rows};
        for (std::size_t i = 0; i < 4; ++i) {
            report[ScreenOutputReport::kXOffset + 2 * i] = uint8_t(fields[i]);
            report[ScreenOutputReport::kXOffset + 2 * i + 1] = uint8_t(fields[i] >> 8);
        }
        const std::size_t pixelsEnd = ScreenOutputReport::kPixelsOffset + pixelBytes;
        std::memset(report + pixelsEnd, ScreenOutputReport::kFiller, m_reportSize - pixelsEnd);
    }

    std::vector<uint8_t> m_bytes;
    uint8_t m_reportId = 0;
    std::size_t m_reportSize = 0;
    std::size_t m_count = 0;
    StripLayout m_layout;
};

class DisplayUnit {
public:
    // The settings start from what the display implementation was created with, until the device's are read.
    DisplayUnit(uint32_t index, uint16_t width, uint16_t height, uint8_t pixelFormat);
    ~DisplayUnit();
    DisplayUnit(const DisplayUnit&) = delete;
    DisplayUnit& operator=(const DisplayUnit&) = delete;

    uint32_t index() const { return m_index; }
    std::mutex& mutex() { return m_mutex; }

    // Settings bytes (offsets of ScreenSettingsReport).
    uint16_t width() const;
    uint16_t height() const;
    uint8_t pixelFormat() const { return settingsByte(ScreenSettingsReport::kPixelFormatOffset); }
    uint8_t settingsByte(std::size_t offset) const { return m_settings.buffer()[offset]; }
    void setSettingsByte(std::size_t offset, uint8_t value) { m_settings.buffer()[offset] = value; }
    const HIDReport& settings() const { return m_settings; }
    // Writes the settings report to the device; false without one or when the write fails.
    bool writeSettings(HIDDevice* device) const;

    // 0 until initialisation sets it (or a caller did).
    uint32_t chunkSize() const { return m_chunkSize; }
    void setChunkSize(uint32_t chunkSize) { m_chunkSize = chunkSize; }
    HIDReport& reportBuffer() { return m_report; }
    // The output reports of a picture region of several strips, filled row after row and then sent strip by strip;
    // as many as the largest such region took, each the size of the report buffer.
    ReportQueue& reportQueue() { return m_queue; }

    // Reads the settings report, sets the chunk size when unset (240 for the listed products of the maker, else
    // 256), and sizes the bulk frame buffer (with a bulk device) or the report buffer (without).
    void initialize(HIDDevice* device, std::span<const uint16_t> firstKeyboardProducts);

    OVUCDevice* bulkDevice() const { return m_bulk; }
    bool ownsBulkDevice() const { return m_ownedBulk != nullptr; }
    void takeBulkDevice(std::unique_ptr<OVUCDevice> device);
    void shareBulkDevice(OVUCDevice* device);
    // Closes and releases an owned bulk device; forgets a shared one.
    void releaseBulkDevice();
    std::vector<uint8_t>& bulkFrame() { return m_bulkFrame; }

private:
    const uint32_t m_index;
    std::mutex m_mutex;
    HIDReport m_settings;
    HIDReport m_report;
    ReportQueue m_queue;
    uint32_t m_chunkSize = 0;
    std::unique_ptr<OVUCDevice> m_ownedBulk;
    OVUCDevice* m_bulk = nullptr;
    std::vector<uint8_t> m_bulkFrame;
};

} // namespace OV::QHL2
