#pragma once

// One screen of a display implementation: its settings report, the output report buffer its pictures go out in,
// its chunk size, and the bulk device and frame buffer of a bulk screen. The unit's mutex is held by every write
// to its screen (pictures, pre-encoded data, settings), so that update threads and request threads take turns.

#include "devices/HIDDevice.h"
#include "devices/OVUCDevice.h"
#include "devices/ScreenReports.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace OV::QHL2 {

// An output report waiting for its turn. It remembers the header its buffer holds and where the buffer's 0xCD
// filler begins, so that framing it again as it was writes nothing: a picture written again and again over the
// same region (the usual case) then stores only its pixels, and each store into a line the cache has lost waits.
class PendingReport {
public:
    // A zeroed buffer of the model's size and id.
    explicit PendingReport(const HIDReport& model)
        : m_report(model.size(), model.reportId()), m_fillerFrom(m_report.bufferSize()) {}

    HIDReport& report() { return m_report; }
    const HIDReport& report() const { return m_report; }
    uint8_t* pixels() { return m_report.buffer() + ScreenOutputReport::kPixelsOffset; }

    // The header (x, y, width, rows) and the 0xCD filler after pixelBytes of pixels; only bytes that change are
    // written.
    void frame(uint32_t x, uint32_t y, uint32_t width, uint32_t rows, std::size_t pixelBytes) {
        static_assert(ScreenOutputReport::kYOffset == ScreenOutputReport::kXOffset + 2 &&
                      ScreenOutputReport::kWidthOffset == ScreenOutputReport::kXOffset + 4 &&
                      ScreenOutputReport::kRowsOffset == ScreenOutputReport::kXOffset + 6);
        const uint64_t header = uint64_t(x & 0xFFFF) | uint64_t(y & 0xFFFF) << 16 | uint64_t(width & 0xFFFF) << 32 |
                                uint64_t(rows & 0xFFFF) << 48;
        uint8_t* bytes = m_report.buffer();
        if (header != m_header) {
            uint8_t little[8];
            for (std::size_t i = 0; i < sizeof little; ++i)
                little[i] = uint8_t(header >> (8 * i));
            std::memcpy(bytes + ScreenOutputReport::kXOffset, little, sizeof little);
            m_header = header;
        }
        const std::size_t pixelsEnd = ScreenOutputReport::kPixelsOffset + pixelBytes;
        if (pixelsEnd != m_fillerFrom) {
            if (pixelsEnd < m_fillerFrom)
                std::memset(bytes + pixelsEnd, ScreenOutputReport::kFiller, m_fillerFrom - pixelsEnd);
            m_fillerFrom = pixelsEnd;
        }
    }

private:
    HIDReport m_report;
    uint64_t m_header = 0; // x, y, width and rows from the low bits: zero in a new buffer
    std::size_t m_fillerFrom;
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
    std::vector<PendingReport>& pendingReports() { return m_pending; }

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
    std::vector<PendingReport> m_pending;
    uint32_t m_chunkSize = 0;
    std::unique_ptr<OVUCDevice> m_ownedBulk;
    OVUCDevice* m_bulk = nullptr;
    std::vector<uint8_t> m_bulkFrame;
};

} // namespace OV::QHL2
